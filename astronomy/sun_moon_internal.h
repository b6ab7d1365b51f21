#pragma once

// What the sun and moon sources share among themselves: positions.cpp
// (calendar, positions), rise_set.cpp and moon_phases.cpp. Not for other
// units; they use sun_moon.h.

#include "astronomy/angles.h"
#include "astronomy/sun_moon.h"
#include "platform/datetime.h"
#include "platform/extended.h"

namespace moon_internal {

constexpr Extended kDaysPerCentury = 36525;

// cos and sin of one angle; the product of two is the phasor of the sum of
// their angles.
struct Phasor {
    Extended c = 1;
    Extended s = 0;
};

inline Phasor operator*(const Phasor& a, const Phasor& b) {
    return {a.c * b.c - a.s * b.s, a.s * b.c + a.c * b.s};
}

inline Phasor PhasorDeg(Extended degrees) {
    Phasor p;
    SinCosDeg(degrees, p.s, p.c);
    return p;
}

// Nutation in longitude and true obliquity of the ecliptic, degrees.
struct NutationValue {
    Extended deltaPsiDeg;
    Extended epsilonDeg;
};

NutationValue ComputeNutation(TDateTime instant);

// ApparentSiderealTime, SunPosition and MoonPosition with the nutation of the
// instant passed in, so that a caller that needs several computes it once.
Extended SiderealTimeWith(TDateTime instant, const NutationValue& nutation);
TCelestialPosition SunPositionWith(TDateTime instant, const NutationValue& nutation);
TCelestialPosition MoonPositionWith(TDateTime instant, const NutationValue& nutation);

// The apparent place of the sun or the moon at an instant, with the apparent
// sidereal time of that instant.
struct BodyPlace {
    TCelestialPosition position;
    Extended siderealDeg = 0;
};

// BodyPlace of an instant, the last ones computed kept per thread: the day
// calculation asks for the 0h places of the same few days over and over, for
// the rises, sets and transits of several days and for the moon's phase. A
// kept place is exactly what computing it again gives.
BodyPlace PlaceAt(TRiseSetBody body, TDateTime instant);

}  // namespace moon_internal
