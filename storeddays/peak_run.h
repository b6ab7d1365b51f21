#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/datetime.h"
#include "solunar/chance_rating.h"
#include "solunar/day_info.h"
#include "storeddays/stored_day.h"

class TdmQuorvane;
class TStoredDays;

// The days of a calculation, as the period dialog gives them.
struct TPeriod {
    TDayNumber From = 0;
    TDayNumber Till = 0;  // a Till before From includes no day
    // 0 = Monday .. 6 = Sunday.
    std::array<bool, 7> Weekdays{true, true, true, true, true, true, true};
    bool ClearFirst = false;  // "Clear previous calculations"

    // Day lies in From..Till on an included weekday.
    bool Includes(TDayNumber Day) const;
};

// Calculate Peaks for one location: every included day of a period is
// calculated, rated and stored, or, when anything fails, none is.
class TPeakRun {
  public:
    // Called before each day of the period (included or not) with the part
    // done so far, 1..100; the window runs its events there.
    using TProgress = std::function<void(int Percent)>;

    TPeakRun(TdmQuorvane& dm, TStoredDays& Days);

    // Loads the location's place and time zone. False when the location or
    // its zone cannot be found or its coordinates are unusable; raises
    // Exception for a damaged zone.
    bool LoadPlace(int IDLocation);
    const TPlace& Place() const { return Day_.Place; }

    // Clears the stored days first when the period says so, then calculates,
    // rates (each day with its stored weather) and stores every included
    // day, all in one savepoint: an exception leaves the stored days as they
    // were and reaches the caller. Needs a loaded place.
    void Run(const TPeriod& Period, const TRatingChoice& Choice, const TRatingOptions& Options,
             const TProgress& Progress = {});
    // The ID stored for the period's first day, when that day was included.
    std::optional<std::int32_t> FirstDayID() const { return FirstDayID_; }
    // The included days of the last run rated without a forecast: no
    // weather row, or one whose weather is not known ("?"). In date order.
    const std::vector<TDayNumber>& DaysWithoutWeather() const { return DaysWithoutWeather_; }

  private:
    TdmQuorvane& dm_;
    TStoredDays& Days_;
    TDayInfo Day_;
    bool Loaded_ = false;
    std::optional<std::int32_t> FirstDayID_;
    std::vector<TDayNumber> DaysWithoutWeather_;
};
