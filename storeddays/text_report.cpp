/*
 * Builds the plain-text report of the stored days: a head of title, date, hours and sorting texts,
 * then a block of lines for each day, then a count of entries. WriteTextReport hands each line to
 * the caller's handler as soon as it is made, through the TLines adapter, while
 * TStoredDays::ForEach walks the days under the rating choice and reports progress.
 * TextReportLines gathers the same lines into a vector instead.
 */
#include "storeddays/text_report.h"

#include <algorithm>

#include "storeddays/stored_days.h"

namespace {

// Clamped at zero, so a negative count gives no stars instead of becoming a huge length once cast
// to size_t.
std::string Stars(int Count) {
    return std::string(static_cast<std::size_t>(std::max(Count, 0)), '*');
}

// Sunrise and sunset, or on a day without either whether the sun stays up.
std::string SunLine(const TStoredDay& Day, const TDisplayFormat& Format) {
    switch (Day.Sun()) {
        case TSunDay::UpAllDay:
            return "Sun up: all day";
        case TSunDay::DownAllDay:
            return "Sun down: all day";
        case TSunDay::RisesOrSets:
            break;
    }
    return "Sunrise: " + Format.Time(Day.SunRise) + " Sunset: " + Format.Time(Day.SunSet);
}

// Where the report's lines go: each, as it is made, to the line handler.
struct TLines {
    const std::function<void(const std::string&)>& Line;
    // Keeps only a reference to the handler, so a TLines must not outlive the std::function it was
    // built from.
    void push_back(const std::string& Text) const { Line(Text); }
};

}  // namespace

std::optional<std::vector<std::string>> TextReportLines(
    TStoredDays& Days, const TTextReportChoices& Choices,
    const std::function<bool(int, int)>& Progress) {
    std::vector<std::string> lines;
    if (!WriteTextReport(
            Days, Choices, [&lines](const std::string& Line) { lines.push_back(Line); },
            Progress)) {
        // The lines gathered before the walk stopped are dropped, so the caller never gets a
        // partial report.
        return std::nullopt;
    }
    return lines;
}

bool WriteTextReport(TStoredDays& Days, const TTextReportChoices& Choices,
                     const std::function<void(const std::string&)>& Line,
                     const std::function<bool(int, int)>& Progress) {
    const TRatingChoice& rating = Choices.Rating;
    const TDisplayFormat& f = Choices.Format;
    std::string hoursText = Choices.HoursText;
    // Weather 2 both labels the hours text and adds a weather line to each day's block.
    if (rating.Weather == 2) {
        hoursText += " with weather";
    }
    std::string sortingText = Choices.SortingText;
    if (Choices.Reverse) {
        sortingText += " descending";
    }
    const TLines lines{Line};
    // The head is five lines; the blank ones are a single space.
    for (const std::string& head :
         {Choices.Title + " " + Choices.FishingText + " report, " + f.Date(Choices.Today),
          std::string(" "), hoursText, sortingText, std::string(" ")}) {
        lines.push_back(head);
    }
    int count = 0;
    const bool whole = Days.ForEach(
        rating,
        [&](const TStoredDay& d) {
            ++count;
            lines.push_back(d.LocationName + " " + d.DateText(f));
            lines.push_back("    " + SunLine(d, f));
            if (Choices.MoonTimes) {
                lines.push_back("    Moonrise: " + f.Time(d.MoonRise) +
                                " Moonset: " + f.Time(d.MoonSet));
            }
            lines.push_back("    " + d.PhaseName() + " moon, " + d.ChanceName() + " day");
            if (rating.Weather == 2) {
                lines.push_back("    Weather: " + d.WeatherName);
            }
            lines.push_back("    Moon Overhead:  " + f.Time(d.Major1) + " " + Stars(d.Chance + 1));
            // Activity 0 lists all four peaks, each major with Chance+1 stars and each minor with
            // Chance stars (Chance 2 gives "***" and "**"). Otherwise Moon Underfoot appears only
            // with MinorPeaks, and then with Chance stars.
            if (rating.Activity == 0) {
                lines.push_back("    Moon Underfoot: " + f.Time(d.Major2) + " " +
                                Stars(d.Chance + 1));
                lines.push_back("    Minor Peak 1: " + f.Time(d.Minor1) + " " + Stars(d.Chance));
                lines.push_back("    Minor Peak 2: " + f.Time(d.Minor2) + " " + Stars(d.Chance));
            } else if (Choices.MinorPeaks) {
                lines.push_back("    Moon Underfoot: " + f.Time(d.Major2) + " " + Stars(d.Chance));
            }
            lines.push_back(" ");
        },
        Progress);
    // After a stopped walk no count line is written, so the lines already handed on end without
    // it.
    if (!whole) {
        return false;
    }
    // A count of 1 gives "1 entry."; 0 gives "0 entries.".
    lines.push_back(count == 1 ? std::string("1 entry.") : std::to_string(count) + " entries.");
    return true;
}
