// Every time zone of the delivered database keeps the clock of its
// representative tzdata zone (the "City" column of datastore/sql/seed/zones.csv)
// as the system's tzdata gives it through QTimeZone.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "datastore/data_module.h"
#include "delivered_zones.h"
#include "solunar_test_util.h"
#include "storeddays/calculation_data.h"

namespace {

using qvtest::kUnixEpoch;

constexpr int kYear = 2025;
// Samples this close to a transition of tzdata are skipped: at the instant
// itself either clock is right.
constexpr std::int64_t kNearTransitionMs = 10 * 60 * 1000;

std::int64_t ToMs(TDateTime t) {
    return std::llround((t - kUnixEpoch) * kMillisecondsPerDay);
}

TEST(DeliveredZones, ConvertLikeTheSystemTzdata) {
    qvtest::DeliveredDataModule delivered;
    TdmQuorvane& dm = *delivered;
    const std::map<int, std::string> cities = qvtest::DeliveredZoneCities();

    // One location per delivered zone, loaded as the calculation loads it.
    std::vector<std::pair<int, std::string>> zones;
    for (dm.tblTZ.First(); !dm.tblTZ.Eof(); dm.tblTZ.Next()) {
        zones.emplace_back(dm.tblTZ.FieldByName("ID").AsInteger(),
                           dm.tblTZ.FieldByName("Name").AsString());
    }
    ASSERT_EQ(zones.size(), cities.size()) << "every delivered zone has its city";

    const TDateTime first = EncodeDate(kYear, 1, 1);
    const TDateTime last = EncodeDate(kYear + 1, 1, 1);
    int checked = 0;
    for (const auto& [id, name] : zones) {
        ASSERT_TRUE(cities.count(id)) << name;
        const QTimeZone system(QByteArray::fromStdString(cities.at(id)));
        ASSERT_TRUE(system.isValid()) << cities.at(id) << " is not in the system's tzdata";

        qv::Table& places = dm.tblLocations;
        places.Append();
        places.FieldByName("Name").SetAsString("In " + name);
        places.FieldByName("TZ").SetAsInteger(id);
        places.FieldByName("Lat").SetAsFloat(0);  // the clock does not depend on the place
        places.FieldByName("Lon").SetAsFloat(0);
        places.Post();
        TDayInfo day;
        ASSERT_TRUE(LoadPlace(dm, day, places.FieldByName("ID").AsInteger())) << name;

        std::vector<std::int64_t> transitions;
        for (const QTimeZone::OffsetData& t :
             system.transitions(QDateTime::fromMSecsSinceEpoch(ToMs(first - 1), Qt::UTC),
                                QDateTime::fromMSecsSinceEpoch(ToMs(last + 1), Qt::UTC))) {
            transitions.push_back(t.atUtc.toMSecsSinceEpoch());
        }
        EXPECT_EQ(transitions.size(), day.Place.UseDST ? 2u : 0u) << name;

        int mismatches = 0;
        // Every half hour, so a rule an hour off shows also in zones whose
        // clock is on the half hour.
        for (int step = 0; first + step / 48.0 < last; ++step) {
            const TDateTime ut = first + step / 48.0;
            const std::int64_t ms = ToMs(ut);
            bool near = false;
            for (const std::int64_t t : transitions) {
                near = near || std::llabs(ms - t) < kNearTransitionMs;
            }
            if (near) {
                continue;
            }
            const int expectedOffsetS =
                system.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
            const TDateTime local = UTToLocalTime(day.Place.TimeZone, day.Place.UseDST, false, ut);
            const std::int64_t actualOffsetS = std::llround((local - ut) * kSecondsPerDay);
            ++checked;
            if (actualOffsetS != expectedOffsetS && ++mismatches <= 3) {
                ADD_FAILURE() << name << " (" << cities.at(id) << ") at UT " << qvtest::Text(ut)
                              << ": offset " << actualOffsetS / 60.0 << " min, tzdata "
                              << expectedOffsetS / 60.0 << " min";
            }
        }
    }
    std::printf("%d instants of %d zones compared with tzdata\n", checked,
                static_cast<int>(zones.size()));
}

}  // namespace
