/*
 * Turns the results page's list choices into a rating column name, and turns a stored result row
 * into the clamped day that the views show.
 */
#include "storeddays/stored_day.h"

#include <algorithm>

#include "datastore/clock_format.h"
#include "vocabulary/display_names.h"

TRatingChoice TRatingChoice::FromItems(int ActivityItem, int HoursItem, bool WithWeather) {
    TRatingChoice c;
    c.Activity = std::clamp(ActivityItem, 0, 2);
    // Hours is 1-based: an item of -1 (none selected) clamps to 0 and gives 1, workday.
    c.Hours = std::clamp(HoursItem, 0, 2) + 1;
    c.Weather = WithWeather ? 2 : 1;
    return c;
}

std::string TRatingChoice::FieldName() const {
    return std::to_string(Activity) + std::to_string(Hours) + std::to_string(Weather);
}

TRowReading TRatingChoice::Reading() const {
    return TRowReading{FieldName(), Weather == 2};
}

std::string TStoredDay::DateText(const TDisplayFormat& Format) const {
    return ValidDate ? Format.Date(Date) : std::string("Invalid date");
}

TSunDay TStoredDay::Sun() const {
    return ValidDate ? SunDayOf(SunUp, SunRise, SunSet) : TSunDay::RisesOrSets;
}

const std::string& TStoredDay::PhaseName() const {
    // MoonIndex 1..8 picks names 0..7; a value outside takes the nearest end.
    return MoonPhaseNames[static_cast<std::size_t>(std::clamp(MoonIndex, 1, 8) - 1)];
}

const std::string& TStoredDay::ChanceName() const {
    return ChanceNames[static_cast<std::size_t>(std::clamp(Chance, 0, 4))];
}

TStoredDay ReadStoredDay(const TResultRow& Row, const TRatingChoice& Choice) {
    // Any time that is no calendar value reads as -1, the "none" that the views test for.
    const auto time = [](TDateTime Value) { return IsCalendarValue(Value) ? Value : -1.0; };
    TStoredDay d;
    d.ID = Row.ID;
    d.IDLocation = Row.IDLocation;
    d.Date = Row.Date;
    d.ValidDate = IsCalendarValue(d.Date);
    d.LocationName = Row.LocationName;
    d.SunRise = time(Row.SunRise);
    d.SunSet = time(Row.SunSet);
    d.MoonRise = time(Row.MoonRise);
    d.MoonSet = time(Row.MoonSet);
    d.Major1 = time(Row.Major1);
    d.Major2 = time(Row.Major2);
    d.Minor1 = time(Row.Minor1);
    d.Minor2 = time(Row.Minor2);
    d.SunUp = Row.SunUp;
    d.ReverseMoon = Row.ReverseMoon;
    d.MoonIndex = std::clamp(Row.MoonIndex, 1, 8);
    // The low byte, capped: a Rating of 0x105 gives 5, then 4.
    d.Chance = std::min(Row.Rating & 0xFF, 4);
    // WeatherName stays empty without weather; an invalid date gets "?" instead of a kind's name.
    if (Choice.Weather == 2) {
        d.WeatherName = d.ValidDate ? WeatherKindName(Row.WeatherKind) : "?";
    }
    return d;
}
