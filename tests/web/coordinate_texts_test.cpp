// Coordinate texts: one table of texts and degrees, read in one direction,
// written in the other, or both.

#include <algorithm>
#include <clocale>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/scoped_locale.h"
#include "web/coordinate_texts.h"

namespace {

enum class Axis { Latitude, Longitude };
enum class Way {
    Read,   // the text reads as the value
    Write,  // the value is written as the text
    Both,
};

struct Case {
    Axis axis;
    Way way;
    const char* text;
    double value;
    bool withLetter = true;  // for Write and Both
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << (c.axis == Axis::Latitude ? "latitude" : "longitude") << " \"" << c.text << "\" "
        << c.value;
}

constexpr double kNone = kNoCoordinate;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr Axis kLat = Axis::Latitude;
constexpr Axis kLon = Axis::Longitude;
constexpr Way kRead = Way::Read;
constexpr Way kWrite = Way::Write;
constexpr Way kBoth = Way::Both;

double Dms(double degrees, double minutes, double seconds) {
    return degrees + minutes / 60.0 + seconds / 3600.0;
}

const Case kCases[] = {
    // Decimal degrees, letters anywhere and in any case, blanks anywhere.
    {kLat, kRead, "45.5", 45.5},
    {kLat, kRead, "45.5s", -45.5},
    {kLat, kRead, "S 45.5", -45.5},
    {kLat, kRead, "+45.5", 45.5},
    {kLat, kRead, ".5", 0.5},
    {kLat, kRead, "4.55e1", 45.5},
    {kLat, kRead, "\t45.5\r\n", 45.5},
    {kLon, kRead, "W 122.5", -122.5},
    {kLon, kRead, "e5.25", 5.25},
    // A minus sign is no hemisphere.
    {kLat, kRead, "-45", 45},
    {kLon, kRead, "-122.5", 122.5},
    // Degrees, minutes and seconds.
    {kLat, kRead, "  n45:30:00  ", 45.5},
    {kLat, kRead, "45:30:36", 45.51},
    {kLat, kRead, "N 45 : 30 : 36", 45.51},
    {kLat, kRead, "45:30:59.999", Dms(45, 30, 59.999)},
    {kLat, kRead, "90:00:00", 90},
    {kLon, kRead, "122:25:00w", -Dms(122, 25, 0)},
    {kLon, kRead, "180:00:00e", 180},
    // Without seconds, with or without the last colon; degrees alone.
    {kLat, kRead, "45:30:", 45.5},
    {kLat, kRead, "45:30", 45.5},
    {kLat, kRead, "s45:30", -45.5},
    {kLon, kRead, "122:25W", -Dms(122, 25, 0)},
    {kLat, kRead, "45:", 45},
    // Zero is never negative.
    {kLat, kRead, "s0", 0},
    // Out of range.
    {kLat, kRead, "91", kNone},
    {kLat, kRead, "90:30:00", kNone},
    {kLat, kRead, "45:60:00", kNone},
    {kLat, kRead, "45:30:60", kNone},
    {kLat, kRead, "45:30:-1", kNone},
    {kLat, kRead, "-45:30:00", kNone},
    {kLat, kRead, "91:00:00", kNone},
    {kLon, kRead, "181", kNone},
    {kLon, kRead, "180:00:01", kNone},
    // No number, or a number of the wrong form.
    {kLat, kRead, "", kNone},
    {kLat, kRead, "   ", kNone},
    {kLat, kRead, "n", kNone},
    {kLat, kRead, "45:30:x", kNone},
    {kLat, kRead, "4x:30:00", kNone},
    {kLat, kRead, "45:30.5:00", kNone},
    {kLat, kRead, ":30:00", kNone},
    {kLat, kRead, "45:30:00:00", kNone},
    {kLat, kRead, "n45s", kNone},
    {kLat, kRead, "+-45", kNone},
    {kLat, kRead, "45e", kNone},
    {kLon, kRead, "45n", kNone},
    {kLat, kRead, "0x1A", kNone},
    // Locale-free: the comma is no decimal separator anywhere.
    {kLat, kRead, "45,5", kNone},
    {kLat, kRead, "45:30:36,5", kNone},
    // Not finite.
    {kLat, kRead, "inf", kNone},
    {kLat, kRead, "infinity", kNone},
    {kLat, kRead, "nan", kNone},
    {kLat, kRead, "1e999", kNone},
    {kLon, kRead, "-inf", kNone},

    // Written with two decimals of seconds, read back to the same value.
    {kLat, kBoth, "N45:30:0.00", 45.5},
    {kLat, kBoth, "N45:30:36.00", 45.51},
    {kLat, kBoth, "S33:51:54.00", -33.865},
    {kLat, kBoth, "N00:00:0.00", 0},
    {kLat, kBoth, "S89:59:59.99", -Dms(89, 59, 59.99)},
    {kLat, kBoth, "N90:00:0.00", 90},
    {kLat, kBoth, "45:30:0.00", 45.5, false},
    {kLat, kBoth, "33:51:54.00", 33.865, false},
    {kLon, kBoth, "005:15:0.00", 5.25, false},
    {kLon, kBoth, "W122:25:0.00", -Dms(122, 25, 0)},
    {kLon, kBoth, "E180:00:0.00", 180},
    {kLon, kBoth, "W180:00:0.00", -180},
    {kLon, kBoth, "E000:00:0.01", Dms(0, 0, 0.01)},
    // Rounded before formatting: never "60.00" seconds or "60" minutes.
    {kLat, kWrite, "N46:00:0.00", 45.999999},
    {kLat, kWrite, "N45:31:0.00", Dms(45, 30, 59.999)},
    {kLon, kWrite, "W010:00:0.00", -9.9999999},
    {kLat, kWrite, "N12:20:44.44", 12.3456789},
    // A value that rounds to zero takes the northern / eastern letter.
    {kLat, kWrite, "N00:00:0.00", -1e-9},
    // Not set, or no coordinate at all.
    {kLat, kWrite, "", kNone},
    {kLat, kWrite, "", kNone, false},
    {kLon, kWrite, "", kNone},
    {kLat, kWrite, "", kNaN},
    {kLat, kWrite, "", 95},
    {kLon, kWrite, "", -181},
    {kLon, kWrite, "", std::numeric_limits<double>::infinity()},
};

class CoordinateTextTest : public ::testing::TestWithParam<Case> {};

TEST_P(CoordinateTextTest, ReadsAndWrites) {
    const Case& c = GetParam();
    const bool latitude = c.axis == Axis::Latitude;
    if (c.way != Way::Write) {
        const double read = latitude ? StrToLatitude(c.text) : StrToLongitude(c.text);
        if (c.value == kNone) {
            EXPECT_EQ(read, kNone);
        } else {
            EXPECT_NEAR(read, c.value, 1e-9);
            EXPECT_EQ(std::signbit(read), std::signbit(c.value));
        }
        EXPECT_EQ(latitude ? ValidLatitude(c.text) : ValidLongitude(c.text), c.value != kNone);
    }
    if (c.way != Way::Read) {
        EXPECT_EQ(
            latitude ? LatitudeToStr(c.value, c.withLetter) : LongitudeToStr(c.value, c.withLetter),
            c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CoordinateTextTest, ::testing::ValuesIn(kCases));

// Whatever is written reads back within the hundredth of a second it was
// rounded to, also just below a whole minute or degree.
TEST(CoordinateTextRoundTrip, WrittenTextReadsBack) {
    const double tolerance = 0.005 / 3600 + 1e-12;
    double largestError = 0;
    auto check = [&](double value, bool latitude) {
        const std::string text =
            latitude ? LatitudeToStr(value, true) : LongitudeToStr(value, true);
        const double read = latitude ? StrToLatitude(text) : StrToLongitude(text);
        ASSERT_NE(read, kNone) << value << " written as \"" << text << "\"";
        largestError = std::max(largestError, std::fabs(read - value));
    };
    for (int i = -90000; i <= 90000; i += 7) {
        check(i / 1000.0, true);
        check(i / 500.0, false);
    }
    for (int minute = 1; minute < 60 * 90; minute += 13) {
        check(minute / 60.0 - 1e-7, true);
        check(-(minute / 60.0 - 1e-7), false);
    }
    EXPECT_LE(largestError, tolerance) << "largest error " << largestError << " degrees";
}

// The decimal separator is "." whatever the machine's locale says.
TEST(CoordinateTextLocale, IgnoresTheMachinesDecimalComma) {
    const qvtest::ScopedLocale comma(
        "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3\nEND LC_NUMERIC\n");
    if (!comma.active() || std::localeconv()->decimal_point != std::string(",")) {
        GTEST_SKIP() << "no locale with a decimal comma could be made";
    }
    EXPECT_EQ(StrToLatitude("45:30:36.5"), Dms(45, 30, 36.5));
    EXPECT_EQ(StrToLongitude("122.25w"), -122.25);
    EXPECT_EQ(StrToLatitude("45,5"), kNone);
    EXPECT_EQ(LatitudeToStr(-33.865, true), "S33:51:54.00");
    EXPECT_EQ(LongitudeToStr(Dms(5, 15, 0.25), false), "005:15:0.25");
}

}  // namespace
