#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "solunar/chance_rating.h"
#include "solunar/time_zone_rules.h"
#include "vocabulary/kinds.h"

// One local calendar day of a place with its sun and moon events, peak
// periods and chance ratings. Pure computation: everything comes in through
// the place, the day and the rating options.

// The event kinds of EventLocalTime.
enum TEventKind : std::uint8_t {
    ekSunRise = 0,
    ekSunSet = 1,
    ekMoonRise = 2,
    ekMoonSet = 3,
    ekMoonTransit = 4,
};

// The day's event of a kind for a place. D is the local calendar day (a whole
// day number).
//
// The event of the day is the earliest of the events of the UT days D - 1, D
// and D + 1 (a local day overlaps no others) whose local date and time,
// converted without KeepDay, falls on D. A UT day can hold two events of a
// kind (a sunset that comes a little earlier each day as it passes 0h UT, as
// at New York in August; the moon's rising and setting near the poles), and
// either can be the one of the local day; where the local day holds two, the
// earlier is taken.
//
// Kinds 0..3: the local date and time of the event, or -1 when no event falls
// on D. Nothing is averaged from neighbouring days.
// Kind 4 (moon transit): the UT instant of the upper transit whose local time
// falls on D. A day without one (about once a lunar month) still needs an
// anchor for its peak periods: the UT instant of the last transit before the
// day (the previous day's), else of the first one after it; -1 only when the
// UT days D - 1, D and D + 1 have no transit at all.
//
// E_NoRiseSet of the astronomy routines means "no event that UT day"; every
// other error (an invalid daylight-saving rule) reaches the caller.
TDateTime EventLocalTime(std::uint8_t Kind, const TPlace& Place, TDayNumber D);

// A period instant T as a time of day relative to the day D: from -30
// minutes (the evening before) up to 30 minutes after midnight (a time just
// after midnight reads as its clock time, e.g. 00:05), else -1.
TTimeOfDay PeriodTimeOfDay(TLocalDateTime T, TDayNumber D);

// Phase index 1..8 (1 new .. 8 morning crescent) from the illuminated
// fraction and whether the moon is waxing.
TMoonIndex MoonPhaseIndex(double Illumination, bool Waxing);

// One place and one local calendar day, and everything computed for them. A
// time of -1 means "none" throughout.
class TDayInfo {
  public:
    TPlace Place;
    TDayNumber Date = -1;          // the local day; set by the caller
    TLocalDateTime MoonRise = -1;  // local date and clock time
    TLocalDateTime MoonSet = -1;
    // UT instant of the moon's upper transit chosen for the day: the anchor of
    // the periods (see EventLocalTime).
    TUTInstant MoonTransit = -1;
    bool MoonUp = false;         // false without moonrise and moonset, or without a transit
    std::string MoonMessage;     // "No moonrise." or "No moonset."
    std::uint8_t MoonIndex = 0;  // 1..8 (TMoonIndex); 0 before the first Calculate
    double MoonAge = -1;         // days
    // The periods' centres as times of day relative to Date (see
    // PeriodTimeOfDay), -1 none.
    TTimeOfDay Major1 = -1;  // moon overhead
    TTimeOfDay Major2 = -1;  // moon underfoot
    TTimeOfDay Minor1 = -1;
    TTimeOfDay Minor2 = -1;
    std::uint8_t Peak0 = 0;       // 1 when Major1 was found
    TLocalDateTime SunRise = -1;  // local date and clock time
    TLocalDateTime SunSet = -1;
    // Whether the sun is up on the day: it rises or sets, or it stays up
    // the whole day (the midnight sun); false in the polar night.
    bool SunUp = false;
    std::string SunMessage;  // "No sunrise." or "No sunset."
    TChances Chances;
    std::uint8_t Weather = 0;  // the day's weather value 0..8 (TWeatherKind), set by the caller

    // Fills the sun, moon and period fields for Place and Date. The messages,
    // Peak0 and the four periods are cleared first, so nothing carries over
    // from a day calculated before. Errors other than "no event" (an invalid
    // daylight-saving rule, a moon-phase error) reach the caller.
    void Calculate();

    // Fills all 18 Chances from what Calculate left and from Weather.
    void RateChances(const TRatingOptions& Options);

  private:
    // Whether the sun stays above the horizon the whole day, on a day on
    // which it neither rises nor sets.
    bool SunStaysUp() const;

    // The astronomy answers of the last UT days asked, for the place's
    // coordinates: a run over consecutive days asks for each UT day on up to
    // three local days. An answer is exactly what asking again would give; it
    // depends on the kind, the UT day and the coordinates alone (the time
    // zone only decides which of its events fall on a local day).
    struct TEventAnswer {
        std::uint8_t Kind = 0;
        TDateTime UTDay = std::numeric_limits<double>::quiet_NaN();  // never equal: empty
        double Latitude = 0;
        double Longitude = 0;
        std::vector<TDateTime> Instants;  // UT, in time order; none that UT day
    };
    // The answer stays valid until the next call.
    const std::vector<TDateTime>& AskEvents(std::uint8_t Kind, TDateTime UTDay);
    std::array<TEventAnswer, 32> Answers_{};
    std::size_t NextAnswer_ = 0;
};
