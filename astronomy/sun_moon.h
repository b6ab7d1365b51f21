#pragma once

#include <cstdint>
#include <vector>

#include "platform/datetime.h"
#include "platform/exception.h"
#include "platform/extended.h"

// Time scales, calendar, sun and moon positions. Every TDateTime here is read
// and returned as Universal Time; dynamical time is taken to equal it (Delta T
// = 0). Angles are degrees, distances kilometres, the observer stands at
// height 0 unless a height is passed.

// ---------------------------------------------------------------------------
// Exceptions

// The sun or moon does not reach the asked altitude on the asked day.
class E_NoRiseSet : public Exception {
  public:
    using Exception::Exception;
};

// A moon phase request that the phase algorithms cannot answer.
class E_OutOfAlgorithmRange : public Exception {
  public:
    using Exception::Exception;
};

// ---------------------------------------------------------------------------
// Time and calendar

// Julian Day minus TDateTime: 2451544.5 - EncodeDate(2000, 1, 1).
inline constexpr Extended JulianDayOffset = 2415018.5L;
// 2000-01-01 0h, the origin of the lunation count: CalendarToDateTime(2000, 1, 1).
inline constexpr TDateTime Epoch2000Date = 36526.0;
// 1582-10-15 0h, the first day of the Gregorian calendar.
inline constexpr Extended GregorianSwitchJulianDay = 2299160.5L;

Extended DateTimeToJulianDay(TDateTime value);
// Rounded to the nearest double.
TDateTime JulianDayToDateTime(Extended julianDay);

// Julian Day at 0h of a date (Meeus, Astronomical Algorithms, chapter 7).
// Year 1..9999; Month 0..14, where 0 is December of the year before and 13, 14
// are January and February of the year after. Raise EConvertError "Invalid
// year", "Invalid month", "Invalid day", and for the ten days that the reform
// skipped "Date invalid due to calendar change".
Extended JulianCalendarToJulianDay(std::uint16_t Year, std::uint16_t Month, std::uint16_t Day);
Extended GregorianCalendarToJulianDay(std::uint16_t Year, std::uint16_t Month, std::uint16_t Day);
// Julian calendar before Switch, Gregorian from it on.
Extended CalendarToJulianDayWithSwitch(std::uint16_t Year, std::uint16_t Month, std::uint16_t Day,
                                       Extended Switch);
Extended CalendarToJulianDay(std::uint16_t Year, std::uint16_t Month, std::uint16_t Day);
TDateTime CalendarToDateTime(std::uint16_t Year, std::uint16_t Month, std::uint16_t Day);

// ---------------------------------------------------------------------------
// Positions (Meeus, chapters 13, 22, 25, 32, 40 and 47)

// One body's apparent geocentric position.
struct TCelestialPosition {
    Extended LongitudeDeg = 0;  // apparent ecliptic longitude, [0, 360)
    Extended LatitudeDeg = 0;   // ecliptic latitude
    Extended DistanceKm = 0;    // from the Earth's centre
    // As the two-argument arc tangent gives it, (-180, 180]; topocentric after
    // TopocentricCorrection.
    Extended RightAscensionDeg = 0;
    Extended DeclinationDeg = 0;
    // Equatorial horizontal parallax; filled by TopocentricCorrection only.
    Extended ParallaxDeg = 0;
};

// Nutation in longitude and the true obliquity of the ecliptic, in degrees.
void Nutation(TDateTime instant, Extended& DeltaPsiDeg, Extended& EpsilonDeg);
// Apparent sidereal time at Greenwich, [0, 360).
Extended ApparentSiderealTime(TDateTime instant);
// Adds the nutation to the longitude and fills right ascension and declination.
void EclipticToEquatorial(TCelestialPosition& position, TDateTime instant);
TCelestialPosition SunPosition(TDateTime instant);
TCelestialPosition MoonPosition(TDateTime instant);
Extended MoonDistance(TDateTime instant);  // km
// Replaces right ascension and declination of a moon position by the values
// seen from the observer and fills the parallax. Latitude north positive,
// longitude west positive, height in metres.
void TopocentricCorrection(TCelestialPosition& position, TDateTime instant, Extended LatitudeDeg,
                           Extended LongitudeWestDeg, Extended HeightM);

// ---------------------------------------------------------------------------
// Rise, set and transit

enum TRiseSetKind : std::uint8_t {
    rkRise,
    rkSet,
    rkTransit,
    rkCivilDawn,
    rkNauticalDawn,
    rkAstronomicalDawn,
    rkCivilDusk,
    rkNauticalDusk,
    rkAstronomicalDusk
};

enum TRiseSetBody : std::uint8_t { rbSun, rbMoon };

// The event of the kind in the Universal Time day [D0, D0 + 1), D0 the
// integral part of date (truncated toward zero); nothing else of date matters.
// Should the day hold two (a rising or setting that comes a little earlier
// each day as it passes 0h, and near the poles the moon's), the earlier one;
// RiseSetTransitEvents gives them all. A caller after a local day asks for
// the UT days that overlap it and keeps the answers that fall on it. Latitude north positive,
// longitude west positive, the observer at height 0.
//
// Altitudes: the sun's centre at -0.8333 degrees for rising and setting and
// at -6, -12, -18 for the twilights, geocentric; the moon's upper limb at -34'
// as seen by the observer (its centre for the twilight kinds), with its
// parallax and semidiameter of each instant. A transit is the upper meridian
// crossing; the moon makes it nearly every day, whether or not it rises.
//
// Raises E_NoRiseSet "No rises or sets calculable" when the day has no such
// event: polar day and night; the one day in about a month without a moonrise,
// moonset or moon transit; for the sun's transit, a day on which the sun's
// centre stays above or below the horizon (altitude 0). The day is searched in
// hourly steps and more closely where the body culminates near the altitude,
// so a rise and a set between the same two whole hours are found too.
TDateTime RiseSetTransit(TRiseSetBody body, TRiseSetKind kind, TDateTime date, Extended LatitudeDeg,
                         Extended LongitudeWestDeg);

// Every event of the kind in the UT day of date, in time order, by the same
// search: its first element is what RiseSetTransit returns, and it is empty
// where RiseSetTransit raises E_NoRiseSet for want of an event. Arguments that
// are not finite raise E_NoRiseSet as there.
std::vector<TDateTime> RiseSetTransitEvents(TRiseSetBody body, TRiseSetKind kind, TDateTime date,
                                            Extended LatitudeDeg, Extended LongitudeWestDeg);

// Whether the body stands above the altitude at which it rises and sets at
// the instant (the sun's centre above -0.8333 degrees, the moon's upper limb
// above -34' as seen by the observer), as the rise and set search reckons
// it. On a day without a rising or setting it tells polar day from polar
// night, and the moon up all day from the moon down all day. Arguments that
// are not finite raise E_NoRiseSet.
bool AboveRiseSetAltitude(TRiseSetBody body, TDateTime instant, Extended LatitudeDeg,
                          Extended LongitudeWestDeg);

// Three-point interpolation (Meeus formula 3.3) at n (-1..1 between the
// outer values); differences beyond 100 degrees are taken across the jump of
// a right ascension between -180 and 180.
Extended Interpolate(Extended y1, Extended y2, Extended y3, Extended n);

// RiseSetTransit for the sun's and the moon's rising and setting and the
// moon's transit.
TDateTime SunRiseTime(TDateTime date, Extended LatitudeDeg, Extended LongitudeWestDeg);
TDateTime SunSetTime(TDateTime date, Extended LatitudeDeg, Extended LongitudeWestDeg);
TDateTime MoonRiseTime(TDateTime date, Extended LatitudeDeg, Extended LongitudeWestDeg);
TDateTime MoonSetTime(TDateTime date, Extended LatitudeDeg, Extended LongitudeWestDeg);
TDateTime MoonTransitTime(TDateTime date, Extended LatitudeDeg, Extended LongitudeWestDeg);

// ---------------------------------------------------------------------------
// Moon phases, age and illumination (Meeus, chapters 48 and 49). Instants are
// read as Universal Time and taken for dynamical time. The phase searches
// raise E_OutOfAlgorithmRange "No TDateTime possible" for an instant that is
// not finite, and end after a bounded number of steps.

// Eight phases, one eighth of a lunation apart; the even ones are the
// principal phases. Phase p is the moon's age p x 29.530589 / 8 days.
enum TMoonPhase : std::uint8_t {
    mpNewMoon,
    mpWaxingCrescent,
    mpFirstQuarter,
    mpWaxingGibbous,
    mpFullMoon,
    mpWaningGibbous,
    mpLastQuarter,
    mpWaningCrescent
};

// The arguments of Meeus's chapter 49 for a principal phase near an instant:
// lunation number k (the integral part counts from the new moon of
// 2000-01-06), the mean phase JDE and the angles in degrees (not reduced).
struct TPhaseArguments {
    Extended k = 0;
    Extended JDE = 0;
    Extended M = 0;
    Extended Mprime = 0;
    Extended F = 0;
    Extended Omega = 0;
    Extended E = 0;  // eccentricity factor of the instant itself
};

// The moon's age, phase angle, lit fraction and direction at an instant,
// all from one computation of the sun's and the moon's places (which the
// rise, set and transit searches of the same instant share).
struct TMoonPhaseState {
    Extended AgeDays = 0;        // as AgeOfMoon
    Extended PhaseAngleDeg = 0;  // as MoonPhaseAngle
    Extended Illumination = 0;   // as MoonIllumination
    // The elongation is at most 180 degrees: from the new moon to the full.
    bool Waxing = true;
};
TMoonPhaseState MoonPhaseState(TDateTime instant);

// Days since the last new moon by elongation, in [0, 29.530589).
Extended AgeOfMoon(TDateTime instant);
// Phase angle in degrees: positive while waxing, negative while waning; 0 at
// full moon, about 180 at new moon.
Extended MoonPhaseAngle(TDateTime instant);
// Illuminated fraction of the disc, 0 to 1.
Extended MoonIllumination(TDateTime instant);

TPhaseArguments PhaseArguments(TMoonPhase phase, TDateTime instant);
// The principal phase of the lunation nearest the instant, before or after
// it. Raises E_OutOfAlgorithmRange "Invalid TMoonPhase" for an odd phase.
TDateTime PrincipalPhaseTime(TMoonPhase phase, TDateTime instant);
// An instant at which the age equals the phase's age, found from the instant
// by steps of the age difference: backwards when the age is ahead of the
// phase by up to half a lunation, else forwards.
TDateTime IntermediatePhaseTime(TMoonPhase phase, TDateTime instant);
// Principal or intermediate phase time; 0 for a phase above 7.
TDateTime MoonPhaseTime(TMoonPhase phase, TDateTime instant);
// The first instant of the phase at or after the instant. Raises
// E_OutOfAlgorithmRange "No TDateTime possible" for a phase above 7.
TDateTime NextMoonPhase(TMoonPhase phase, TDateTime instant);
