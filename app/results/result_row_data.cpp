/*
 * Turns one stored day into the data the day chart paints: it copies the day's times and rating
 * and builds its location, evaluation, sun and moon texts in the display format. It also reads the
 * chart's paint options from the stored options, depending on the activity.
 */
#include "app/results/result_row_data.h"

#include "datastore/options.h"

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

    d.LocationText = Day.LocationName + ", " + Day.DateText(Format);
    // The weather name is used only when Weather is 2. When Weather is anything else, or when the
    // day's own weather name is "?", the shorter text without weather is built.
    const std::string weather = Weather == 2 ? Day.WeatherName : std::string("?");
    d.EvaluationText =
        weather == "?" ? Day.PhaseName() + " moon: " + Day.ChanceName() + " day"
                       : Day.PhaseName() + " moon, " + weather + ": " + Day.ChanceName() + " day";
    d.Sun = Day.Sun();
    // "Sun up: all day" or "Sun down: all day" (the chart picks the word
    // before) on a day on which the sun neither rises nor sets.
    d.SunUpText = d.Sun == TSunDay::RisesOrSets ? Format.Span(Day.SunRise, Day.SunSet)
                                                : std::string("all day");
    d.MoonUpText = Format.Span(Day.MoonRise, Day.MoonSet);
    return d;
}

TRowOptions ReadRowOptions(const TOptions& Options, int Activity) {
    TRowOptions o;
    o.Background = Options.Get(TBoolOption::Background);
    o.Hr24 = Options.Get(TBoolOption::Hr24);
    o.Grid = Options.Get(TBoolOption::Grid);
    o.MoonTimes = Options.Get(TBoolOption::MoonTimes);
    // Activity 0 leaves NightPeaks and MinorPeaks at TRowOptions' defaults. Activity 1 reads
    // MinorPeaks with the big-game site, and any other nonzero activity with the small-game site.
    if (Activity != 0) {
        o.NightPeaks = Options.Get(TBoolOption::NightPeaks);
        o.MinorPeaks =
            Options.Get(TBoolOption::MinorPeaks, Activity == 1 ? TOptionSite::RowPictureBigGame
                                                               : TOptionSite::RowPictureSmallGame);
    }
    return o;
}
