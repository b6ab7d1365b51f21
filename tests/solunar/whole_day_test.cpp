// Whole local days of real places against an independent ephemeris: each
// place loaded from the delivered database and calculated day after day on
// one day record, as a calculation run does; the day's sunrise, sunset,
// moonrise, moonset and moon transit against PyEphem's events of the same
// local calendar day (tests/data/solunar/local_days_ephem.txt) made local
// with the system's tzdata.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "astronomy/sun_moon.h"
#include "datastore/data_module.h"
#include "delivered_zones.h"
#include "solunar_test_util.h"
#include "storeddays/calculation_data.h"
#include "tests/support/ephem_fixture.h"

namespace {

using qvtest::kUnixEpoch;

constexpr double kSecond = 1.0 / kSecondsPerDay;

using qvtest::EphemDay;
using qvtest::EphemEvent;

// Local clock time of a UT instant by the system's tzdata.
TDateTime SystemLocal(const QTimeZone& zone, TDateTime ut) {
    const auto ms = static_cast<qint64>(std::llround((ut - kUnixEpoch) * kMillisecondsPerDay));
    return ut + zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)) * kSecond;
}

// Length of a local calendar day in hours (23 or 25 on a clock change).
double LocalDayHours(const QTimeZone& zone, TDateTime date) {
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    const QDate first(y, m, d);
    const QDateTime start(first, QTime(0, 0), zone);
    const QDateTime end(first.addDays(1), QTime(0, 0), zone);
    return static_cast<double>(start.msecsTo(end)) / 3600000;
}

// The places of the fixture, loaded from a copy of the delivered database as
// the program loads a location.
class Places {
  public:
    Places() {
        // The tzdata zone -> the ID of the delivered zone that keeps its clock.
        for (const auto& [id, city] : qvtest::DeliveredZoneCities()) {
            zoneIDs_.emplace(city, id);
        }
    }

    // The day record of a fixture day's place, one per place and used for all
    // its days in turn as a calculation run uses it (nullptr, with a failure,
    // when the zone is not delivered).
    TDayInfo* Of(const EphemDay& day) {
        const std::string key = day.name + "|" + day.zone;
        if (const auto found = places_.find(key); found != places_.end()) {
            return found->second.get();
        }
        const auto zone = zoneIDs_.find(day.zone);
        if (zone == zoneIDs_.end()) {
            ADD_FAILURE() << day.zone << " is no delivered zone's city";
            return nullptr;
        }
        qv::Table& t = dm_->tblLocations;
        t.Append();
        t.FieldByName("Name").SetAsString(day.name + " " + std::to_string(places_.size()));
        t.FieldByName("Lat").SetAsFloat(day.latitude);
        t.FieldByName("Lon").SetAsFloat(day.longitudeEast);
        t.FieldByName("TZ").SetAsInteger(zone->second);
        t.Post();
        auto loaded = std::make_unique<TDayInfo>();
        EXPECT_TRUE(LoadPlace(*dm_, *loaded, t.FieldByName("ID").AsInteger()));
        return places_.emplace(key, std::move(loaded)).first->second.get();
    }

  private:
    qvtest::DeliveredDataModule dm_;
    std::map<std::string, int> zoneIDs_;
    std::map<std::string, std::unique_ptr<TDayInfo>> places_;
};

TDateTime Field(const TDayInfo& day, std::uint8_t kind) {
    switch (kind) {
        case ekSunRise:
            return day.SunRise;
        case ekSunSet:
            return day.SunSet;
        case ekMoonRise:
            return day.MoonRise;
        case ekMoonSet:
            return day.MoonSet;
        default:
            return day.MoonTransit;
    }
}

// What the day record says beside the events: the messages and flags of the
// day itself (never of a day before), and the first major period at the
// day's own transit.
void CheckDayRecord(const TDayInfo& info, const EphemDay& day, const QTimeZone& zone) {
    const std::string where = day.name + " " + qvtest::Text(day.date).substr(0, 10);
    EXPECT_EQ(info.SunMessage, info.SunSet == -1    ? "No sunset."
                               : info.SunRise == -1 ? "No sunrise."
                                                    : "")
        << where;
    EXPECT_EQ(info.MoonMessage, info.MoonSet == -1    ? "No moonset."
                                : info.MoonRise == -1 ? "No moonrise."
                                                      : "")
        << where;
    // A day without sunrise and sunset keeps the sun up (the midnight sun)
    // between the March and the September equinox north of the equator, and
    // down in the other half of the year: the fixture's places without
    // them lie far north.
    int year = 0, month = 0, dayOfMonth = 0;
    DecodeDate(day.date, year, month, dayOfMonth);
    const bool northernSummer = (month > 3 || (month == 3 && dayOfMonth > 21)) &&
                                (month < 9 || (month == 9 && dayOfMonth < 22));
    EXPECT_EQ(info.SunUp,
              info.SunRise != -1 || info.SunSet != -1 || (day.latitude > 0 && northernSummer))
        << where;
    EXPECT_EQ(info.MoonUp, info.MoonRise != -1 || info.MoonSet != -1) << where;
    EXPECT_GE(info.MoonIndex, 1);
    EXPECT_LE(info.MoonIndex, 8);
    if (!info.MoonUp) {
        for (const TDateTime period : {info.Major1, info.Major2, info.Minor1, info.Minor2}) {
            EXPECT_EQ(period, -1) << where << ": a period on a day without the moon's events";
        }
        EXPECT_EQ(info.Peak0, 0) << where;
        return;
    }
    const std::vector<EphemEvent>& transits = day.events[ekMoonTransit];
    if (!transits.empty()) {
        EXPECT_NEAR(info.Major1, TimeOf(SystemLocal(zone, transits[0].ut)), 30 * kSecond)
            << where << ": major period " << qvtest::Clock(info.Major1);
        EXPECT_EQ(info.Peak0, 1) << where;
    }
    for (const TDateTime period : {info.Major1, info.Major2, info.Minor1, info.Minor2}) {
        EXPECT_TRUE(period == -1 || (period >= 0 && period < 1)) << where << " " << period;
    }
}

struct Category {
    const char* name;
    std::uint8_t kind;
    double toleranceLowS;   // below 60 degrees of latitude
    double toleranceHighS;  // from 60 degrees on
};

const Category kCategories[] = {
    {"sunrise", ekSunRise, 10, 60},          {"sunset", ekSunSet, 10, 60},
    {"moonrise", ekMoonRise, 30, 120},       {"moonset", ekMoonSet, 30, 120},
    {"moon transit", ekMoonTransit, 30, 30},
};

// Whether the reference event is not the first of its UT day by the
// astronomy routines, which happens where a UT day holds two events of a kind
// (a rising or setting that comes earlier each day as it passes 0h UT).
bool LaterInItsUTDay(std::uint8_t kind, const TPlace& place, TDateTime referenceUT,
                     double toleranceS) {
    static const TRiseSetBody bodies[] = {rbSun, rbSun, rbMoon, rbMoon};
    static const TRiseSetKind kinds[] = {rkRise, rkSet, rkRise, rkSet};
    const std::vector<TDateTime> events = RiseSetTransitEvents(
        bodies[kind], kinds[kind], DateOf(referenceUT), place.Latitude, place.Longitude);
    return !events.empty() && events.front() < referenceUT - toleranceS * kSecond;
}

struct Tally {
    int matched = 0, none = 0, shortMissed = 0, afterMidnight = 0, laterInUTDay = 0,
        twoOnTheDay = 0;
    double largestLowS = 0, largestHighS = 0;
};

// The event of each local day is the day's first event, also where that is
// the second of its UT day, or none, within the tolerance of the astronomy routines: an appearance
// above the horizon shorter than an hour may be missed, as those routines may miss it. The moon
// transit of a day without one is the UT instant of a neighbouring day's transit, which the local
// day does not hold.
TEST(WholeDays, AgreeWithTheEphemerisDayByDay) {
    const std::vector<EphemDay> days =
        qvtest::ReadEphemFixture(QUORVANE_TEST_DATA_DIR "/solunar/local_days_ephem.txt");
    ASSERT_GT(days.size(), 400u);
    Places places;
    std::map<std::string, QTimeZone> zones;
    Tally tally[5];
    int changeDays = 0;
    for (const EphemDay& day : days) {
        TDayInfo* const info = places.Of(day);
        ASSERT_NE(info, nullptr);
        const TPlace* const place = &info->Place;
        const QTimeZone& zone =
            zones.try_emplace(day.zone, QByteArray::fromStdString(day.zone)).first->second;
        ASSERT_TRUE(zone.isValid()) << day.zone;
        info->Date = day.date;
        info->Calculate();
        CheckDayRecord(*info, day, zone);
        const double dayLengthH = LocalDayHours(zone, day.date);
        changeDays += std::fabs(dayLengthH - 24) > 0.1 ? 1 : 0;
        const bool high = std::fabs(day.latitude) >= 60;
        for (const Category& category : kCategories) {
            Tally& t = tally[category.kind];
            const std::vector<EphemEvent>& expected = day.events[category.kind];
            const std::string where = std::string(category.name) + " " + day.name + " " +
                                      qvtest::Text(day.date).substr(0, 10);
            const TDateTime actual = Field(*info, category.kind);
            if (category.kind == ekMoonTransit) {
                // Compared in UT, which the transit is.
                if (expected.empty()) {
                    ASSERT_NE(actual, -1) << where;
                    EXPECT_EQ(DateOf(SystemLocal(zone, actual)), day.date - 1)
                        << where << ": the anchor of a day without a transit is the day "
                        << "before's, not " << qvtest::Text(actual) << " UT";
                    ++t.none;
                    continue;
                }
                const double errorS = std::fabs(actual - expected[0].ut) / kSecond;
                EXPECT_LE(errorS, category.toleranceLowS)
                    << where << ": " << qvtest::Text(actual) << " UT, reference "
                    << qvtest::Text(expected[0].ut);
                (high ? t.largestHighS : t.largestLowS) =
                    std::max(high ? t.largestHighS : t.largestLowS, errorS);
                ++t.matched;
                continue;
            }
            const double toleranceS = high ? category.toleranceHighS : category.toleranceLowS;
            std::size_t k = 0;
            bool ok = false;
            for (; k < expected.size(); ++k) {
                const TDateTime reference = SystemLocal(zone, expected[k].ut);
                if (actual != -1 && std::fabs(actual - reference) <= toleranceS * kSecond) {
                    ok = true;
                    break;
                }
                if (!expected[k].short_) {
                    break;
                }
            }
            if (actual == -1 && k == expected.size()) {
                ok = true;
                (expected.empty() ? t.none : t.shortMissed) += 1;
                continue;
            }
            if (!ok) {
                ADD_FAILURE() << where << ": got " << qvtest::Text(actual) << ", reference "
                              << (expected.empty()
                                      ? std::string("none")
                                      : qvtest::Text(SystemLocal(
                                            zone, expected[std::min(k, expected.size() - 1)].ut)));
                continue;
            }
            const double errorS = std::fabs(actual - SystemLocal(zone, expected[k].ut)) / kSecond;
            (high ? t.largestHighS : t.largestLowS) =
                std::max(high ? t.largestHighS : t.largestLowS, errorS);
            ++t.matched;
            if (LaterInItsUTDay(category.kind, *place, expected[k].ut, toleranceS)) {
                ++t.laterInUTDay;
                std::printf("%s: %s, not the first of its UT day\n", where.c_str(),
                            qvtest::Text(actual).c_str());
            }
            t.afterMidnight += actual - day.date < 1.0 / 24 ? 1 : 0;
            const auto seen = std::count_if(expected.begin(), expected.end(),
                                            [](const EphemEvent& e) { return !e.short_; });
            t.twoOnTheDay += seen >= 2 ? 1 : 0;
        }
    }
    for (const Category& category : kCategories) {
        const Tally& t = tally[category.kind];
        std::printf(
            "%-13s %3d matched (%2d in the first hour of the day, %d not the first of their UT "
            "day), %3d days without, %d short appearances missed; largest error %.1f s below 60 "
            "deg, %.1f s above\n",
            category.name, t.matched, t.afterMidnight, t.laterInUTDay, t.none, t.shortMissed,
            t.largestLowS, t.largestHighS);
    }
    std::printf(
        "%d days of 23 or 25 hours; %d moonrise or moonset days with two, the first taken\n",
        changeDays, tally[ekMoonRise].twoOnTheDay + tally[ekMoonSet].twoOnTheDay);
    // What the fixture must keep covering.
    EXPECT_GT(tally[ekMoonRise].afterMidnight + tally[ekMoonSet].afterMidnight, 5);
    EXPECT_GT(tally[ekMoonRise].none, 5);
    EXPECT_GT(tally[ekSunRise].none, 5) << "polar days and nights";
    EXPECT_GE(changeDays, 10);
    EXPECT_GE(tally[ekMoonRise].twoOnTheDay + tally[ekMoonSet].twoOnTheDay, 1);
    int laterInUTDay = 0;
    for (const Tally& t : tally) {
        laterInUTDay += t.laterInUTDay;
    }
    EXPECT_GE(laterInUTDay, 3) << "days whose event is the second of its UT day";
}

}  // namespace
