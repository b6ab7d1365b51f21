#include "app/results/result_row_data.h"

#include "datastore/data_module.h"

TResultRowData RowData(const TStoredDay& Day, const TDisplayFormat& Format, int Weather) {
    TResultRowData d;
    d.Date = Day.Date;
    d.SunRise = Day.SunRise;
    d.SunSet = Day.SunSet;
    d.MoonRise = Day.MoonRise;
    d.MoonSet = Day.MoonSet;
    d.Major1 = Day.Major1;
    d.Major2 = Day.Major2;
    d.Minor1 = Day.Minor1;
    d.Minor2 = Day.Minor2;
    d.SunUp = Day.SunUp;
    d.ReverseMoon = Day.ReverseMoon;
    d.Chance = Day.Chance;

    d.LocationText = Day.LocationName + ", " + Format.Date(Day.Date);
    const std::string weather = Weather == 2 ? Day.WeatherName : std::string("?");
    d.EvaluationText =
        weather == "?" ? Day.PhaseName() + " moon: " + Day.ChanceName() + " day"
                       : Day.PhaseName() + " moon, " + weather + ": " + Day.ChanceName() + " day";
    d.SunUpText = Format.Span(Day.SunRise, Day.SunSet);
    d.MoonUpText = Format.Span(Day.MoonRise, Day.MoonSet);
    return d;
}

TRowOptions ReadRowOptions(TdmQuorvane& dm, int Activity) {
    TRowOptions o;
    o.Background = dm.GetOptBool("Background", true);
    o.Hr24 = dm.GetOptBool("Hr24", false);
    o.Grid = dm.GetOptBool("Grid", false);
    o.MoonTimes = dm.GetOptBool("MoonTimes", false);
    if (Activity != 0) {
        o.NightPeaks = dm.GetOptBool("NightPeaks", false);
        o.MinorPeaks = dm.GetOptBool("MinorPeaks", Activity != 1);
    }
    return o;
}
