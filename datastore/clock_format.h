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
