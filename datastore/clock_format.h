#pragma once

#include <string>

#include "platform/datetime.h"

// The clock texts of the displays, free of the options that choose them.

// The clock text of a time of day as the displays show it: "hh:nn" with
// Hour24, else "hh:nn am" / "hh:nn pm". Negative values count back from
// midnight.
std::string FormatClockTime(TDateTime Time, bool Hour24);
// "ddd, mm/dd/yyyy" or, DayFirst, "ddd, dd/mm/yyyy" (English weekday names).
std::string FormatClockDate(TDateTime Date, bool DayFirst);

// The display forms of dates, times and time spans for the two options that
// choose them ("EUDate", "Hr24"), read once for a whole walk over the results.
struct TDisplayFormat {
    bool DayFirst = false;  // "EUDate"
    bool Hour24 = false;    // "Hr24"

    // "ddd, mm/dd/yyyy" or "ddd, dd/mm/yyyy".
    std::string Date(TDateTime Value) const { return FormatClockDate(Value, DayFirst); }
    // The clock text; -1 (none) gives "--:--".
    std::string Time(TDateTime Value) const;
    // "S - F", or over midnight "- F, S - ".
    std::string Span(TDateTime Start, TDateTime Finish) const;
};
