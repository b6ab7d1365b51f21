/*
 * LoadPlace fills the place of the run's single day record once, and Run then moves that record
 * through each included day of a period, calculating, rating and storing it inside one savepoint
 * while it gathers the first day's ID and the days without a forecast.
 */
#include "storeddays/peak_run.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "datastore/data_module.h"
#include "platform/sqlite_db.h"
#include "platform/vector_state.h"
#include "storeddays/calculation_data.h"
#include "storeddays/stored_days.h"
#include "vocabulary/kinds.h"

bool TPeriod::Includes(TDayNumber Day) const {
    // Both ends are cut to whole days, so a From of 45000.7 still includes day 45000.
    if (Day < std::trunc(From) || Day > std::trunc(Till)) {
        return false;
    }
    const int weekday = (DayOfWeek(Day) + 5) % 7;  // 0 = Monday
    return Weekdays[static_cast<std::size_t>(weekday)];
}

TPeakRun::TPeakRun(TdmQuorvane& dm, TStoredDays& Days) : dm_(dm), Days_(Days) {}

bool TPeakRun::LoadPlace(int IDLocation) {
    Loaded_ = ::LoadPlace(dm_, Day_, IDLocation);
    return Loaded_;
}

void TPeakRun::Run(const TPeriod& Period, const TRatingChoice& Choice,
                   const TRatingOptions& Options, const TProgress& Progress) {
    if (!Loaded_) {
        throw std::logic_error("TPeakRun::Run without a loaded place");
    }
    FirstDayID_.reset();
    DaysWithoutWeather_.clear();
    qv::Savepoint run(*dm_.Database());
    try {
        if (Period.ClearFirst) {
            Days_.Clear();
        }
        // count is at least 1, so the percentage never divides by zero; with 10 days the first
        // reports 10 and the last 100.
        const int first = static_cast<int>(std::trunc(Period.From));
        const int last = static_cast<int>(std::trunc(Period.Till));
        const int count = std::max(1, last - first + 1);
        for (int d = first; d <= last; ++d) {
            if (Progress) {
                Progress((d - first + 1) * 100 / count);
            }
            // The caller's event loop may leave the upper vector state
            // dirty, which slows the day's SSE arithmetic.
            qv::ClearUpperVectorState();
            if (!Period.Includes(d)) {
                continue;
            }
            Day_.Date = d;
            Day_.Calculate();
            // Clamped to 0..255 so that any kind fits the byte instead of wrapping.
            Day_.Weather = static_cast<std::uint8_t>(
                std::clamp(dm_.GetWeatherKind(Day_.Place.ID, Day_.Date), 0, 255));
            if (Day_.Weather <= wkNone) {
                DaysWithoutWeather_.push_back(d);
            }
            Day_.RateChances(Options);
            const std::int32_t id = Days_.Store(Day_, Choice);
            // Set only when the first day was included; an excluded first day never gets here
            // because of the continue above.
            if (d == first) {
                FirstDayID_ = id;
            }
        }
        // Reached only after every day is stored; an exception skips it.
        run.Release();
    } catch (...) {
        FirstDayID_.reset();
        DaysWithoutWeather_.clear();
        throw;
    }
}
