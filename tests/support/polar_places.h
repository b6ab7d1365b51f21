#pragma once

// Two places north of the polar circle with their clocks, for the midnight
// sun and the polar night, and their days stored: Utqiagvik, Alaska (71.29 N, 156.79 W, Alaska time
// with the US daylight saving) and Longyearbyen, Svalbard (78.22 N, 15.65 E,
// Central European time with the EU daylight saving).
#include <cstdint>
#include <initializer_list>

#include "datastore/data_module.h"
#include "solunar/day_info.h"
#include "solunar/time_zone_rules.h"
#include "storeddays/stored_days.h"
#include "tests/support/database_fixture.h"

namespace qvtest {

// The which-th (5: the last) Sunday of the month at the hour on the
// standard clock.
inline SYSTEMTIME SundayRule(int Month, int Which, int Hour) {
    SYSTEMTIME r;
    r.wMonth = static_cast<std::uint16_t>(Month);
    r.wDayOfWeek = 7;
    r.wDay = static_cast<std::uint16_t>(Which);
    r.wHour = static_cast<std::uint16_t>(Hour);
    return r;
}

inline TPlace Utqiagvik() {
    TPlace p;
    p.Name = "Utqiagvik";
    p.Latitude = 71.29;
    p.Longitude = 156.79;  // west positive
    p.TimeZone.Bias = 540;
    p.TimeZone.DaylightBias = -60;
    p.TimeZone.DaylightDate = SundayRule(3, 2, 2);
    p.TimeZone.StandardDate = SundayRule(11, 1, 1);
    return p;
}

inline TPlace Longyearbyen() {
    TPlace p;
    p.Name = "Longyearbyen";
    p.Latitude = 78.22;
    p.Longitude = -15.65;  // west positive
    p.TimeZone.Bias = -60;
    p.TimeZone.DaylightBias = -60;
    p.TimeZone.DaylightDate = SundayRule(3, 5, 2);
    p.TimeZone.StandardDate = SundayRule(10, 5, 2);
    return p;
}

// The days calculated, rated and stored as a run stores them, for the
// place as location 1 (stored too), the fishing workday rating shown.
inline void StoreDaysAt(TdmQuorvane& dm, TPlace Place, std::initializer_list<TDayNumber> Dates) {
    StoreLocation(*dm.Database(), 1);
    TStoredDays days(dm);
    TDayInfo day;
    day.Place = std::move(Place);
    day.Place.ID = 1;
    for (const TDayNumber date : Dates) {
        day.Date = date;
        day.Calculate();
        day.RateChances(TRatingOptions{});
        days.Store(day, {0, 1, 1});
    }
}

}  // namespace qvtest
