/*
 * Converts between TDateTime, a double whose whole part counts days from 1899-12-30 and whose
 * fraction is the time of day, and Gregorian dates of years 1 to 9999. Encoding counts days from
 * 0001-01-01 and subtracts kDateDelta. Decoding goes through SplitDayAndMillis, which checks the
 * range and rounds the fraction to whole milliseconds, and then through DayNumberToDate. The
 * Encode and Decode functions raise EConvertError on bad input, while the Try forms return false.
 */
#include "platform/datetime.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/exception.h"

namespace {

// Days from 0001-01-01 (day 1) to 1899-12-30.
constexpr std::int64_t kDateDelta = 693594;

constexpr std::int64_t kMinDay = 1 - kDateDelta;        // 0001-01-01
constexpr std::int64_t kMaxDay = 3652059 - kDateDelta;  // 9999-12-31

constexpr const char* kDateError = "Invalid argument to date encode";
constexpr const char* kTimeError = "Invalid argument to time encode";

// Splits a value into its day number and the milliseconds since the start of
// that day, carrying a time that rounds up to midnight into the next day.
// A value that is not finite or lies beyond the calendar (years 1..9999, a
// day either side) raises EConvertError with `error`.
void SplitDayAndMillis(TDateTime value, std::int64_t& day, std::int64_t& millis,
                       const char* error) {
    // The range reaches a day past each end of the calendar; DecodeDate and IsCalendarValue then
    // accept only day numbers from kMinDay to kMaxDay.
    if (!std::isfinite(value) || value < static_cast<double>(kMinDay - 1) ||
        value > static_cast<double>(kMaxDay + 2)) {
        throw EConvertError(error);
    }
    const double whole = std::trunc(value);
    day = static_cast<std::int64_t>(whole);
    // A negative value keeps its time as the fraction's magnitude: -1.25 splits into day -1 and a
    // quarter of a day, 06:00.
    millis = std::llround(std::fabs(value - whole) * static_cast<double>(kMillisecondsPerDay));
    // A fraction that rounds up to a whole day becomes 0 ms of the following day number.
    if (millis >= kMillisecondsPerDay) {
        millis -= kMillisecondsPerDay;
        ++day;
    }
}

// Gregorian date of a day number (days since 0001-01-01, that day being 1).
void DayNumberToDate(std::int64_t dayNumber, int& year, int& month, int& day) {
    constexpr std::int64_t kD1 = 365;
    constexpr std::int64_t kD4 = kD1 * 4 + 1;
    constexpr std::int64_t kD100 = kD4 * 25 - 1;
    constexpr std::int64_t kD400 = kD100 * 4 + 1;

    // t is zero-based. It is split into 400-year, 100-year, 4-year and 1-year cycles in turn, each
    // adding its count of years.
    std::int64_t t = dayNumber - 1;
    std::int64_t y = 1;
    y += (t / kD400) * 400;
    t %= kD400;
    std::int64_t i = t / kD100;
    std::int64_t d = t % kD100;
    // Only the final day of a 400-year cycle gives i == 4, because the fourth century has one
    // extra day; that day is folded back into the third century.
    if (i == 4) {  // the last day of a 400-year cycle
        --i;
        d += kD100;
    }
    y += i * 100;
    y += (d / kD4) * 4;
    d %= kD4;
    i = d / kD1;
    d %= kD1;
    // Day 1460 of a 4-year cycle, 31 December of its leap year, gives i == 4 and becomes day 365
    // of the cycle's fourth year.
    if (i == 4) {  // the last day of a leap cycle
        --i;
        d += kD1;
    }
    y += i;
    year = static_cast<int>(y);
    int m = 1;
    // d is below the year's length here, so subtracting month lengths stops by December.
    for (;;) {
        const int length = DaysInAMonth(year, m);
        if (d < length) {
            break;
        }
        d -= length;
        ++m;
    }
    month = m;
    day = static_cast<int>(d) + 1;
}

}  // namespace

bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month) {
    static constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 0;
    }
    return month == 2 && IsLeapYear(year) ? 29 : kLengths[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInAMonth(year, month)) {
        return false;
    }
    std::int64_t days = day;
    for (int m = 1; m < month; ++m) {
        days += DaysInAMonth(year, m);
    }
    const std::int64_t y = year - 1;
    // Adds the days of all earlier years, with Gregorian leap days. For 1899-12-30: 692770 + 474 -
    // 18 + 4 = 693230, plus 334 days for January to November and 30 gives 693594, which is
    // kDateDelta, so the result is 0.
    days += y * 365 + y / 4 - y / 100 + y / 400;
    date = static_cast<TDateTime>(days - kDateDelta);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime date = 0;
    if (!TryEncodeDate(year, month, day, date)) {
        throw EConvertError(kDateError);
    }
    return date;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& time) {
    if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60 ||
        millisecond < 0 || millisecond >= 1000) {
        return false;
    }
    const std::int64_t millis =
        ((static_cast<std::int64_t>(hour) * 60 + minute) * 60 + second) * 1000 + millisecond;
    // The time is the share of a day's milliseconds: 06:00 gives a quarter.
    time = static_cast<double>(millis) / static_cast<double>(kMillisecondsPerDay);
    return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
    TDateTime time = 0;
    if (!TryEncodeTime(hour, minute, second, millisecond, time)) {
        throw EConvertError(kTimeError);
    }
    return time;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
    std::int64_t dayNumber = 0;
    std::int64_t millis = 0;
    SplitDayAndMillis(value, dayNumber, millis, kDateError);
    if (dayNumber < kMinDay || dayNumber > kMaxDay) {
        throw EConvertError(kDateError);
    }
    // Adding kDateDelta back gives the day number counted from 0001-01-01 that DayNumberToDate
    // expects.
    DayNumberToDate(dayNumber + kDateDelta, year, month, day);
}

bool IsCalendarValue(TDateTime Value) {
    if (!std::isfinite(Value) || Value < static_cast<double>(kMinDay - 1) ||
        Value > static_cast<double>(kMaxDay + 2)) {
        return false;
    }
    std::int64_t dayNumber = 0;
    std::int64_t millis = 0;
    // The bounds checked just above are the same ones, so this call cannot throw.
    SplitDayAndMillis(Value, dayNumber, millis, kDateError);  // within its bounds: no error
    return dayNumber >= kMinDay && dayNumber <= kMaxDay;
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond) {
    std::int64_t dayNumber = 0;
    std::int64_t millis = 0;
    SplitDayAndMillis(value, dayNumber, millis, kTimeError);
    millisecond = static_cast<int>(millis % 1000);
    millis /= 1000;
    second = static_cast<int>(millis % 60);
    millis /= 60;
    minute = static_cast<int>(millis % 60);
    hour = static_cast<int>(millis / 60);
}

int DayOfWeek(TDateTime value) {
    std::int64_t dayNumber = 0;
    std::int64_t millis = 0;
    SplitDayAndMillis(value, dayNumber, millis, kDateError);
    // 1899-12-30 was a Saturday (7); the modulo is kept non-negative.
    const std::int64_t shifted = (dayNumber + kDateDelta) % 7;
    return static_cast<int>((shifted + 7) % 7) + 1;
}

TDateTime DateOf(TDateTime value) {
    return std::trunc(value);
}

double TimeOf(TDateTime value) {
    return std::fabs(value - std::trunc(value));
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
    // Because a negative date carries its time as a magnitude, the time is subtracted: date -1
    // with time 0.25 gives -1.25.
    return date < 0 ? date - time : date + time;
}

TDateTime Now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    // localtime_r fills the local calendar fields, where tm_year counts from 1900 and tm_mon from
    // 0, hence the corrections below.
    localtime_r(&seconds, &local);
    // The milliseconds come from the same clock reading as the seconds, so the two agree.
    const auto millis = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000);
    return ComposeDateTime(EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                           EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, millis));
}
