#include "app/results/result_row_data.h"

#include <algorithm>

#include "datastore/data_module.h"
#include "vocabulary/display_names.h"

const std::string& PhaseNameOf(int MoonIndex) {
    return MoonPhaseNames[static_cast<std::size_t>(std::clamp(MoonIndex, 1, 8) - 1)];
}

const std::string& ChanceNameOf(int Chance) {
    return ChanceNames[static_cast<std::size_t>(std::clamp(Chance, 0, 4))];
}

TResultRowData ReadResultRow(TdmQuorvane& dm, int Activity, int Hours, int Weather) {
    qv::Table& t = dm.tblResults;
    TResultRowData d;
    const auto time = [&t](const char* name) {
        qv::Field& f = t.FieldByName(name);
        return f.IsNull() ? -1.0 : f.AsDateTime();
    };
    d.Date = t.FieldByName("Date").AsDateTime();
    d.SunRise = time("SunRise");
    d.SunSet = time("SunSet");
    d.MoonRise = time("MoonRise");
    d.MoonSet = time("MoonSet");
    d.Major1 = time("Major1");
    d.Major2 = time("Major2");
    d.Minor1 = time("Minor1");
    d.Minor2 = time("Minor2");
    d.SunUp = t.FieldByName("SunUp").AsBoolean();
    d.ReverseMoon = t.FieldByName("ReverseMoon").AsBoolean();
    d.Chance = std::clamp(dm.GetResultCell(Activity, Hours, Weather) & 0xFF, 0, 4);

    d.LocationText = t.FieldByName("LocationName").AsString() + ", " + dm.FormatDisplayDate(d.Date);
    const std::string weather = Weather == 2 ? dm.GetResultWeatherName() : std::string("?");
    const std::string& phase = PhaseNameOf(t.FieldByName("MoonIndex").AsInteger());
    const std::string& chance = ChanceNameOf(d.Chance);
    d.EvaluationText = weather == "?" ? phase + " moon: " + chance + " day"
                                      : phase + " moon, " + weather + ": " + chance + " day";
    d.SunUpText = dm.FormatTimeSpan(d.SunRise, d.SunSet);
    d.MoonUpText = dm.FormatTimeSpan(d.MoonRise, d.MoonSet);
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
