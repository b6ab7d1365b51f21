#pragma once

#include <cstdint>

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
