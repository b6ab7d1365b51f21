// Filling a place from the data module, and the rating options.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "../solunar/solunar_test_util.h"
#include "datastore/data_module.h"
#include "platform/exception.h"
#include "storeddays/calculation_data.h"
#include "tests/support/dm_fixture.h"

namespace {

using qvtest::At;
using qvtest::Text;

// Each test gets a fresh data module from the fixture. Zones and places are added as rows before
// LoadPlace reads them back into day_.
class LoadPlaceTest : public qvtest::DataModuleTest {
  protected:
    // A zone as the time-zone editor stores it: list positions and clock
    // values. Fields not given keep the values below.
    int AddRuleZone(const std::string& name, std::map<std::string, int> fields,
                    bool useDST = true) {
        // The defaults are stored as the editor stores them. Months count from 0 (2 is March, 10
        // is November), DSTStartDOW 6 is Sunday, and DSTStartWhich 1 is the second week
        // (DSTEndWhich 0 is the first).
        std::map<std::string, int> row = {
            // UT-5, one hour ahead from the second Sunday of March 2:00 to
            // the first Sunday of November 1:00 standard time.
            {"OffsetAhead", 1},    {"OffsetHour", 5},     {"OffsetMinute", 0},
            {"DSTOffsetAhead", 0}, {"DSTOffsetHour", 1},  {"DSTOffsetMinute", 0},
            {"DSTStartWhich", 1},  {"DSTStartDOW", 6},    {"DSTStartMonth", 2},
            {"DSTStartHour", 2},   {"DSTStartMinute", 0}, {"DSTEndWhich", 0},
            {"DSTEndDOW", 6},      {"DSTEndMonth", 10},   {"DSTEndHour", 1},
            {"DSTEndMinute", 0}};
        // A given field replaces its default by name. A name not among the defaults is added to
        // the row and written as well.
        for (const auto& [field, value] : fields) {
            row[field] = value;
        }
        qv::Table& t = dm_->tblTZ;
        t.Append();
        t.FieldByName("Name").SetAsString(name);
        t.FieldByName("UseDST").SetAsBoolean(useDST);
        for (const auto& [field, value] : row) {
            t.FieldByName(field).SetAsInteger(value);
        }
        t.Post();
        // The cursor stays on the row just posted, so its ID is the key the table assigned.
        return t.FieldByName("ID").AsInteger();
    }

    // Lon is stored east positive. An offset of 0, the default, loads as HasOffset false.
    int AddPlace(const std::string& name, int tz, double lat, double lon, int offset = 0) {
        qv::Table& t = dm_->tblLocations;
        t.Append();
        t.FieldByName("Name").SetAsString(name);
        t.FieldByName("City").SetAsString(name + " City");
        t.FieldByName("TZ").SetAsInteger(tz);
        t.FieldByName("Lat").SetAsFloat(lat);
        t.FieldByName("Lon").SetAsFloat(lon);
        t.FieldByName("Offset").SetAsInteger(offset);
        t.FieldByName("WeatherOK").SetAsBoolean(true);
        t.Post();
        return t.FieldByName("ID").AsInteger();
    }

    // The record LoadPlace fills. Tests preset fields in it to show that a refused load leaves it
    // as it was.
    TDayInfo day_;
};

TEST_F(LoadPlaceTest, FillsThePlaceAndTheZoneRecord) {
    const int tz = AddRuleZone("EST", {});
    const int id = AddPlace("Lake Erie", tz, 41.5, -81.7, 15);
    ASSERT_TRUE(LoadPlace(*dm_, day_, id));
    const TPlace& p = day_.Place;
    EXPECT_EQ(p.ID, id);
    EXPECT_EQ(p.Name, "Lake Erie");
    EXPECT_EQ(p.City, "Lake Erie City");
    EXPECT_DOUBLE_EQ(p.Latitude, 41.5);
    // The stored -81.7 (east positive) loads as 81.7, because the loaded longitude is west
    // positive.
    EXPECT_DOUBLE_EQ(p.Longitude, 81.7) << "west positive";
    EXPECT_EQ(p.Offset, 15);
    EXPECT_TRUE(p.HasOffset);
    EXPECT_TRUE(p.WeatherOK);
    EXPECT_EQ(p.TZ, tz);
    EXPECT_TRUE(p.UseDST);
    const TIME_ZONE_INFORMATION& z = p.TimeZone;
    // OffsetAhead 1 with 5:00 gives a positive Bias of 5 * 60 = 300 minutes.
    EXPECT_EQ(z.Bias, 300);
    // DSTOffsetAhead 0 with one hour gives -60, one hour less bias while daylight saving applies.
    EXPECT_EQ(z.DaylightBias, -60);
    EXPECT_EQ(z.StandardBias, 0);
    // End: first (1) Sunday (7) of November (11) at 1:00.
    EXPECT_EQ(z.StandardDate.wYear, 0);
    // DSTEndMonth 10 is stored from 0 and loads as 11.
    EXPECT_EQ(z.StandardDate.wMonth, 11);
    // DSTEndDOW 6 loads as 7.
    EXPECT_EQ(z.StandardDate.wDayOfWeek, 7);
    // DSTEndWhich 0 loads as wDay 1, the first such weekday of the month.
    EXPECT_EQ(z.StandardDate.wDay, 1);
    EXPECT_EQ(z.StandardDate.wHour, 1);
    // Start: second Sunday of March at 2:00.
    EXPECT_EQ(z.DaylightDate.wMonth, 3);
    EXPECT_EQ(z.DaylightDate.wDay, 2);
    EXPECT_EQ(z.DaylightDate.wHour, 2);
    // 05:30 UT is before the end at 1:00 standard time (06:00 UT), so daylight time UT-4 gives
    // 01:30. 06:30 UT is after it, so standard time UT-5 gives 01:30 again.
    EXPECT_EQ(Text(UTToLocalTime(z, p.UseDST, false, At("2024-11-03 05:30"))), "2024-11-03 01:30");
    EXPECT_EQ(Text(UTToLocalTime(z, p.UseDST, false, At("2024-11-03 06:30"))), "2024-11-03 01:30");
}

TEST_F(LoadPlaceTest, AZoneAheadOfUTAndAClockSetBack) {
    // OffsetAhead 0 with 9:30 gives Bias -(9 * 60 + 30) = -570. DSTOffsetAhead 1 with 0:30 gives
    // DaylightBias +30.
    const int tz = AddRuleZone("Odd", {{"OffsetAhead", 0},
                                       {"OffsetHour", 9},
                                       {"OffsetMinute", 30},
                                       {"DSTOffsetAhead", 1},
                                       {"DSTOffsetMinute", 30},
                                       {"DSTOffsetHour", 0}});
    ASSERT_TRUE(LoadPlace(*dm_, day_, AddPlace("Adelaide", tz, -34.9, 138.6)));
    EXPECT_EQ(day_.Place.TimeZone.Bias, -570);
    EXPECT_EQ(day_.Place.TimeZone.DaylightBias, 30);
    // The stored 138.6 east loads as -138.6 in the west-positive convention.
    EXPECT_DOUBLE_EQ(day_.Place.Longitude, -138.6);
    EXPECT_FALSE(day_.Place.HasOffset);
}

TEST_F(LoadPlaceTest, AZoneWithoutDaylightSavingHasNoRuleMonths) {
    // Its unused rule fields may hold anything; they are neither checked nor read.
    const int tz = AddRuleZone("MST (no DST)", {{"OffsetHour", 7}, {"DSTStartHour", 99}}, false);
    ASSERT_TRUE(LoadPlace(*dm_, day_, AddPlace("Phoenix", tz, 33.4, -112.1)));
    EXPECT_FALSE(day_.Place.UseDST);
    EXPECT_EQ(day_.Place.TimeZone.StandardDate.wMonth, 0);
    EXPECT_EQ(day_.Place.TimeZone.DaylightDate.wMonth, 0);
    // 12:00 UT minus the 7 hours of Bias 420 is 05:00, even in July, because no daylight shift
    // applies.
    EXPECT_EQ(
        Text(UTToLocalTime(day_.Place.TimeZone, day_.Place.UseDST, false, At("2024-07-01 12:00"))),
        "2024-07-01 05:00");
}

// Both lookups fail here: the location row, then its zone row. Each returns false and writes
// nothing into day_.
TEST_F(LoadPlaceTest, MissingRowsLeaveThePlaceUnchanged) {
    day_.Place.Name = "before";
    day_.Place.TimeZone.Bias = 123;
    EXPECT_FALSE(LoadPlace(*dm_, day_, 4711)) << "no such location";
    // TZ -1 names no zone row, so the location is found but its zone is not.
    const int orphan = AddPlace("Orphan", -1, 10, 10);
    EXPECT_FALSE(LoadPlace(*dm_, day_, orphan)) << "no such time zone";
    EXPECT_EQ(day_.Place.Name, "before");
    EXPECT_EQ(day_.Place.TimeZone.Bias, 123);
}

// LoadPlace must find its rows without moving the tables' cursors, and without posting or dropping
// an edit in progress.
TEST_F(LoadPlaceTest, LeavesTheGridsCursorsAndAPendingZoneEditAlone) {
    const int shown = AddRuleZone("Shown Zone", {});
    const int used = AddRuleZone("Used Zone", {{"OffsetHour", 7}});
    const int here = AddPlace("Here", shown, 40, -80);
    const int there = AddPlace("There", used, 45, -110);
    qv::Table& locations = dm_->tblLocations;
    qv::Table& zones = dm_->tblTZ;
    // The grids' state: cursors on "Here" and "Shown Zone", with an unposted OffsetHour of 3 on
    // the shown zone.
    ASSERT_TRUE(locations.Locate("ID", qv::Value{std::int64_t{here}}));
    ASSERT_TRUE(zones.Locate("ID", qv::Value{std::int64_t{shown}}));
    zones.Edit();
    zones.FieldByName("OffsetHour").SetAsInteger(3);  // the zone editor's unposted change

    ASSERT_TRUE(LoadPlace(*dm_, day_, there));
    // 420 is the 7 hours of "Used Zone". It is neither the 3 of the pending edit nor the 5 of the
    // shown zone.
    EXPECT_EQ(day_.Place.TimeZone.Bias, 420);

    // The streamed text is the failure message. The state must still be Edit.
    EXPECT_EQ(zones.State(), qv::DataSetState::Edit) << "the pending edit was posted";
    EXPECT_EQ(zones.FieldByName("OffsetHour").AsInteger(), 3);
    EXPECT_EQ(zones.FieldByName("ID").AsInteger(), shown);
    EXPECT_EQ(locations.FieldByName("ID").AsInteger(), here);
    zones.Cancel();
    // After Cancel the stored default of 5 is back, so LoadPlace posted nothing.
    EXPECT_EQ(zones.FieldByName("OffsetHour").AsInteger(), 5) << "nothing was stored";
}

// Coordinates that are not set (no value, or the 1000 of "no valid value")
// or lie off the globe: the astronomy would compute a place that does not
// exist, or the equator, so the location is not loaded.
struct Coordinates {
    const char* what;
    std::optional<double> lat;  // none: no stored value
    std::optional<double> lon;  // east positive, as stored
    // Whether LoadPlace must return true for these coordinates.
    bool loads;
};

class LoadPlaceCoordinates : public LoadPlaceTest,
                             public ::testing::WithParamInterface<Coordinates> {};

TEST_P(LoadPlaceCoordinates, LoadOnlyWhenTheyArePlacesOnTheGlobe) {
    const Coordinates& c = GetParam();
    // The place is added at 0, 0 and then rewritten, since AddPlace always stores a float and
    // cannot leave a field without a value.
    const int id = AddPlace("Somewhere", AddRuleZone("EST", {}), 0, 0);
    qv::Table& t = dm_->tblLocations;
    ASSERT_TRUE(t.Locate("ID", qv::Value{std::int64_t{id}}));
    t.Edit();
    // Each coordinate is either written or cleared to no value.
    for (const auto& [field, value] : {std::pair{"Lat", c.lat}, std::pair{"Lon", c.lon}}) {
        if (value) {
            t.FieldByName(field).SetAsFloat(*value);
        } else {
            t.FieldByName(field).Clear();
        }
    }
    t.Post();
    // Sentinels that show a refused load left day_ untouched.
    day_.Place.Name = "before";
    day_.Place.Latitude = 12;
    EXPECT_EQ(LoadPlace(*dm_, day_, id), c.loads) << c.what;
    if (c.loads) {
        EXPECT_DOUBLE_EQ(day_.Place.Latitude, *c.lat) << c.what;
        // The longitude is given east positive and loaded west positive, hence the negation.
        EXPECT_DOUBLE_EQ(day_.Place.Longitude, -*c.lon) << c.what;
    } else {
        EXPECT_EQ(day_.Place.Name, "before") << c.what;
        EXPECT_EQ(day_.Place.Latitude, 12) << c.what;
    }
}

// The bounds ±90 and ±180 load, while 90.5 or 180.5 beyond them do not. 1000 is refused as "no
// valid value", and 0, 0 loads.
INSTANTIATE_TEST_SUITE_P(
    Values, LoadPlaceCoordinates,
    ::testing::Values(Coordinates{"latitude not set", 1000.0, -93.0, false},
                      Coordinates{"longitude not set", 45.0, 1000.0, false},
                      Coordinates{"no latitude stored", std::nullopt, -93.0, false},
                      Coordinates{"no longitude stored", 45.0, std::nullopt, false},
                      Coordinates{"latitude beyond the pole", -90.5, -93.0, false},
                      Coordinates{"longitude beyond 180", 45.0, -180.5, false},
                      Coordinates{"the poles and the date line", 90.0, -180.0, true},
                      Coordinates{"the south pole", -90.0, 180.0, true},
                      Coordinates{"zero is a place", 0.0, 0.0, true}));

// One rule field of the zone and a value written over its default.
struct BadField {
    const char* field;
    int value;
};

class LoadPlaceBadZone : public LoadPlaceTest, public ::testing::WithParamInterface<BadField> {};

// LoadPlace throws an Exception whose message holds the quoted zone name and the field name. day_
// keeps its preset name.
TEST_P(LoadPlaceBadZone, IsRefusedNamingTheZone) {
    const BadField& c = GetParam();
    const int tz = AddRuleZone("Broken Zone", {{c.field, c.value}});
    const int id = AddPlace("Somewhere", tz, 45, -93);
    day_.Place.Name = "before";
    try {
        LoadPlace(*dm_, day_, id);
        // Reached only when LoadPlace returned instead of throwing.
        FAIL() << "no error for " << c.field;
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find("\"Broken Zone\""), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find(c.field), std::string::npos) << e.Message();
    }
    EXPECT_EQ(day_.Place.Name, "before");
}

// Each value lies just outside the values the default zone shows in use. For example, months count
// from 0, so 12 is past December, and hours and minutes of 24 and 60 are past a clock's.
INSTANTIATE_TEST_SUITE_P(Fields, LoadPlaceBadZone,
                         ::testing::Values(BadField{"DSTStartHour", 24}, BadField{"DSTEndHour", 25},
                                           BadField{"DSTEndMinute", 60},
                                           BadField{"DSTStartMonth", 12},
                                           BadField{"DSTEndMonth", 12}, BadField{"DSTStartDOW", 7},
                                           BadField{"DSTEndWhich", 5}, BadField{"OffsetHour", 24},
                                           BadField{"OffsetMinute", 60},
                                           BadField{"OffsetAhead", 2}));

// A fresh option table reads as NightPeaks off, MinorPeaks on and the hours of a default
// TRatingOptions.
TEST_F(LoadPlaceTest, RatingOptionsComeFromTheOptionTable) {
    TRatingOptions fresh = ReadRatingOptions(*dm_);
    EXPECT_FALSE(fresh.NightPeaks);
    EXPECT_TRUE(fresh.MinorPeaks);
    const TRatingOptions defaults;
    EXPECT_EQ(fresh.WorkdayHours, defaults.WorkdayHours);
    EXPECT_EQ(fresh.HolidayHours, defaults.HolidayHours);

    dm_->SetOptBool("NightPeaks", true);
    dm_->SetOptBool("MinorPeaks", false);
    dm_->SetOptInt("WrkAM", 5);
    dm_->SetOptInt("HDPMTill", 12);
    const TRatingOptions stored = ReadRatingOptions(*dm_);
    EXPECT_TRUE(stored.NightPeaks);
    EXPECT_FALSE(stored.MinorPeaks);
    // Hours are stored as fractions of a day: WrkAM 5 reads as 5 / 24, and HDPMTill 12 reads as
    // 1.0, the end of the day.
    EXPECT_DOUBLE_EQ(stored.WorkdayHours[0], 5.0 / 24);
    EXPECT_DOUBLE_EQ(stored.HolidayHours[3], 1.0);
}

}  // namespace
