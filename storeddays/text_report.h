#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "datastore/clock_format.h"
#include "platform/datetime.h"
#include "storeddays/stored_day.h"

class TStoredDays;

// What "Save as Text..." writes besides the stored days: the choices of the
// results page as their texts, the options it reads and the head line's
// program title and date.
struct TTextReportChoices {
    TRatingChoice Rating;
    std::string FishingText;  // the activity list's text
    std::string HoursText;    // the hours list's text
    std::string SortingText;  // the sort list's text
    bool Reverse = false;     // "Reverse Order"
    bool MoonTimes = true;    // option "MoonTimes" as the export reads it
    bool MinorPeaks = false;  // option "MinorPeaks" as the export reads it
    TDisplayFormat Format;
    std::string Title;  // the program's title
    TDayNumber Today = 0;
};

// The text report of every stored day, first to last in the current order:
// each line is handed to Line as it is made, so that the report of many days
// goes to its file without being held whole. Progress is told as the days
// are read (TStoredDays::ForEach); false when it stopped the walk (the lines
// handed on so far are then no whole report).
bool WriteTextReport(TStoredDays& Days, const TTextReportChoices& Choices,
                     const std::function<void(const std::string&)>& Line,
                     const std::function<bool(int, int)>& Progress = {});
// The lines of the text report; none when Progress stopped the walk.
std::optional<std::vector<std::string>> TextReportLines(
    TStoredDays& Days, const TTextReportChoices& Choices,
    const std::function<bool(int, int)>& Progress);
inline std::vector<std::string> TextReportLines(TStoredDays& Days,
                                                const TTextReportChoices& Choices) {
    return *TextReportLines(Days, Choices, {});
}
