// Date and time values as files and the database hand them over (any
// double, also not finite), taken apart and shown as the displays do.
#include <string>

#include "datastore/clock_format.h"
#include "fuzz_support.h"
#include "platform/datetime.h"
#include "platform/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const double value : qvfuzz::Doubles(data, size)) {
        // A formatted clock time is either empty or exactly five characters.
        const std::string time = FormatClockTime(value, true);
        qvfuzz::Require(time.empty() || time.size() == 5);
        (void)FormatClockTime(value, false);
        try {
            (void)FormatClockDate(value, true);
        } catch (const EConvertError&) {
        }
        // A date that decodes must encode back, so decoding never gives a year, month or day the
        // encoder rejects; values that cannot decode throw EConvertError and are skipped.
        try {
            int year = 0, month = 0, day = 0;
            DecodeDate(value, year, month, day);
            TDateTime date = 0;
            qvfuzz::Require(TryEncodeDate(year, month, day, date));
        } catch (const EConvertError&) {
        }
        try {
            int hour = 0, minute = 0, second = 0, millisecond = 0;
            DecodeTime(value, hour, minute, second, millisecond);
            // The hour and minute must stay within one day for any double that decodes.
            qvfuzz::Require(hour >= 0 && hour < 24 && minute >= 0 && minute < 60);
        } catch (const EConvertError&) {
        }
        try {
            const int weekday = DayOfWeek(value);
            qvfuzz::Require(weekday >= 1 && weekday <= 7);
        } catch (const EConvertError&) {
        }
        (void)ComposeDateTime(DateOf(value), TimeOf(value));
    }
    return 0;
}
