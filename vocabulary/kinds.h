#pragma once

#include <cstdint>

// The stored integer values of the day record and the results table, by
// name. The values are those the database holds: never renumber them.

// Chance rating of a day, as stored in the result cells "011" .. "232" and in
// Chance. 3 and 4 are both shown as "Excellent".
enum TChance : std::uint8_t {
    chBad = 0,
    chAverage = 1,
    chGood = 2,
    chExcellent = 3,
    chBest = 4,
};

// The weather value of a day, as stored in MorningWeather of tblWeather and
// in TDayInfo::Weather.
enum TWeatherKind : std::uint8_t {
    wkUnknown = 0,  // shown as "?"
    wkNone = 1,     // shown as "?"; also a day without a weather row
    wkSunny = 2,
    wkOvercast = 3,
    wkCloudy = 4,
    wkRainy = 5,
    wkThunderstorm = 6,
    wkBlizzard = 7,
    wkExtremeCold = 8,
};

// Whether a time of day lies in the day's light (see DaylightClass).
enum TDaylightClass : std::uint8_t {
    dcNoTime = 0,    // the time is -1, none
    dcDaylight = 1,  // from 30 minutes before sunrise to one hour after sunset
    dcDark = 2,
};

// The moon's phase index, as stored in MoonIndex of tblResults; the moon
// phase names are indexed by it minus one.
enum TMoonIndex : std::uint8_t {
    miNew = 1,
    miEveningCrescent = 2,
    miFirstQuarter = 3,
    miWaxingGibbous = 4,
    miFull = 5,
    miWaningGibbous = 6,
    miLastQuarter = 7,
    miMorningCrescent = 8,
};
