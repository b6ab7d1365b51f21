#include "storeddays/stored_day.h"

#include <algorithm>
#include <exception>

#include "datastore/clock_format.h"
#include "datastore/data_module.h"
#include "platform/table.h"
#include "vocabulary/display_names.h"

TRatingChoice TRatingChoice::FromItems(int ActivityItem, int HoursItem, bool WithWeather) {
    TRatingChoice c;
    c.Activity = std::clamp(ActivityItem, 0, 2);
    c.Hours = std::clamp(HoursItem, 0, 2) + 1;
    c.Weather = WithWeather ? 2 : 1;
    return c;
}

std::string TRatingChoice::FieldName() const {
    return std::to_string(Activity) + std::to_string(Hours) + std::to_string(Weather);
}

std::string TStoredDay::DateText(const TDisplayFormat& Format) const {
    return ValidDate ? Format.Date(Date) : std::string("Invalid date");
}

TSunDay TStoredDay::Sun() const {
    return ValidDate ? SunDayOf(SunUp, SunRise, SunSet) : TSunDay::RisesOrSets;
}

const std::string& TStoredDay::PhaseName() const {
    return MoonPhaseNames[static_cast<std::size_t>(std::clamp(MoonIndex, 1, 8) - 1)];
}

const std::string& TStoredDay::ChanceName() const {
    return ChanceNames[static_cast<std::size_t>(std::clamp(Chance, 0, 4))];
}

TStoredDay ReadStoredDay(TdmQuorvane& dm, qv::Table& Results, const TRatingChoice& Choice) {
    qv::Table& t = Results;
    const auto time = [&t](const char* Name) {
        const qv::Field& f = t.FieldByName(Name);
        const TDateTime value = f.IsNull() ? -1.0 : f.AsDateTime();
        return IsCalendarValue(value) ? value : -1.0;
    };
    TStoredDay d;
    d.ID = t.FieldByName("ID").AsInteger();
    d.IDLocation = t.FieldByName("IDLocation").AsInteger();
    d.Date = t.FieldByName("Date").AsDateTime();
    d.ValidDate = IsCalendarValue(d.Date);
    d.LocationName = t.FieldByName("LocationName").AsString();
    d.SunRise = time("SunRise");
    d.SunSet = time("SunSet");
    d.MoonRise = time("MoonRise");
    d.MoonSet = time("MoonSet");
    d.Major1 = time("Major1");
    d.Major2 = time("Major2");
    d.Minor1 = time("Minor1");
    d.Minor2 = time("Minor2");
    d.SunUp = t.FieldByName("SunUp").AsBoolean();
    d.ReverseMoon = t.FieldByName("ReverseMoon").AsBoolean();
    d.MoonIndex = std::clamp(t.FieldByName("MoonIndex").AsInteger(), 1, 8);
    int chance = 0;
    try {
        if (const qv::Field* f = t.FindField(Choice.FieldName())) {
            chance = f->AsInteger();
        }
    } catch (const std::exception&) {
        chance = 0;  // a damaged cell rates as 0
    }
    d.Chance = std::min(chance & 0xFF, 4);
    if (Choice.Weather == 2) {
        d.WeatherName =
            d.ValidDate ? WeatherKindName(dm.GetWeatherKind(d.IDLocation, d.Date)) : "?";
    }
    return d;
}
