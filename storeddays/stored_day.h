#pragma once

#include <cstdint>
#include <string>

#include "datastore/result_rows.h"
#include "platform/datetime.h"
#include "solunar/chance_rating.h"

struct TDisplayFormat;

// The rating a stored day is shown with: one of the eighteen rating columns.
struct TRatingChoice {
    int Activity = 0;  // 0 fishing, 1 big game, 2 small game
    int Hours = 1;     // 1 workday, 2 holiday, 3 all day
    int Weather = 1;   // 1 without, 2 with the day's weather

    // From the item indexes of the activity and hours lists (none selected
    // or out of range counts as the nearest item) and the weather box.
    static TRatingChoice FromItems(int ActivityItem, int HoursItem, bool WithWeather);
    // "<Activity><Hours><Weather>", e.g. "132" for big game, all day, with
    // weather.
    std::string FieldName() const;
    // What a read of the stored days reads for this choice: its rating
    // column and, with weather, the day's weather.
    TRowReading Reading() const;

    bool operator==(const TRatingChoice&) const = default;
};

// One stored day, read once, as the result rows, the text export and the
// printed report show it. Times are -1 where the day has none (a stored
// null, or a value that is no time of years 1..9999, counts as none).
struct TStoredDay {
    std::int32_t ID = 0;
    std::int32_t IDLocation = 0;
    TDayNumber Date = 0;
    // False when the stored date is no date of years 1..9999 (a damaged or
    // crafted database): the day shows as an invalid row, without its moon
    // picture and weather.
    bool ValidDate = true;
    std::string LocationName;
    TLocalDateTime SunRise = -1, SunSet = -1, MoonRise = -1, MoonSet = -1;
    TTimeOfDay Major1 = -1, Major2 = -1, Minor1 = -1, Minor2 = -1;
    bool SunUp = false;
    bool ReverseMoon = false;  // the place lies south of the equator
    // 1..8; a stored value outside reads as the nearest.
    int MoonIndex = 1;
    // The rating of the chosen column taken as a byte, 0..4; a value above
    // 4 reads as 4.
    int Chance = 0;
    // The day's weather name ("?" without a known kind); empty when the
    // choice is without weather.
    std::string WeatherName;

    // The date as Format writes it, or "Invalid date".
    std::string DateText(const TDisplayFormat& Format) const;
    // Whether the sun rises or sets (the day shows its sunrise and sunset),
    // or stays up or down the whole day. A row without a valid date, whose
    // times all read as none, shows its times.
    TSunDay Sun() const;
    const std::string& PhaseName() const;   // "New" .. "Morning crescent"
    const std::string& ChanceName() const;  // "Bad" .. "Excellent"
};

// A stored row as a day shown with the rating of Choice; Row was read with
// Choice.Reading().
TStoredDay ReadStoredDay(const TResultRow& Row, const TRatingChoice& Choice);
