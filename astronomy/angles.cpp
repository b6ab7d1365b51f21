#include "astronomy/angles.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace {

constexpr Extended kPi = std::numbers::pi_v<Extended>;

// Below this many turns, the nearest whole number of turns times 360 is an
// exact 64-bit integer and an exact extended value.
constexpr Extended kIntegerTurnsLimit = 9007199254740992.0L;  // 2^53

// An angle as r + 90 q degrees with r in [-45, 45] and q in 0..3. The
// subtraction is exact, and the extended sine and cosine of glibc are about
// three times as fast within +-pi/4 as outside it.
struct Octant {
    Extended radians;
    int quadrant;
};

Octant ReduceToOctant(Extended degrees) {
    const Extended x = Normalize360(degrees);
    const std::int64_t q = std::llrint(x / 90);  // 0..4; NaN never reaches here as an index
    return {DegreesToRadians(x - static_cast<Extended>(q * 90)), static_cast<int>(q & 3)};
}

}  // namespace

Extended DegreesToRadians(Extended degrees) {
    return degrees / 180 * kPi;
}

Extended RadiansToDegrees(Extended radians) {
    return radians * 180 / kPi;
}

Extended TanRadians(Extended radians) {
    return std::tan(radians);
}

Extended ArcTan2Radians(Extended y, Extended x) {
    return std::atan2(y, x);
}

Extended ArcSinRadians(Extended x) {
    return std::asin(x);
}

Extended ArcCosRadians(Extended x) {
    return std::acos(x);
}

Extended SinDeg(Extended degrees) {
    if (!std::isfinite(degrees)) {
        return std::numeric_limits<Extended>::quiet_NaN();
    }
    const Octant o = ReduceToOctant(degrees);
    switch (o.quadrant) {
        case 0:
            return std::sin(o.radians);
        case 1:
            return std::cos(o.radians);
        case 2:
            return -std::sin(o.radians);
        default:
            return -std::cos(o.radians);
    }
}

Extended CosDeg(Extended degrees) {
    if (!std::isfinite(degrees)) {
        return std::numeric_limits<Extended>::quiet_NaN();
    }
    const Octant o = ReduceToOctant(degrees);
    switch (o.quadrant) {
        case 0:
            return std::cos(o.radians);
        case 1:
            return -std::sin(o.radians);
        case 2:
            return -std::cos(o.radians);
        default:
            return std::sin(o.radians);
    }
}

void SinCosDeg(Extended degrees, Extended& sine, Extended& cosine) {
    if (!std::isfinite(degrees)) {
        sine = cosine = std::numeric_limits<Extended>::quiet_NaN();
        return;
    }
    const Octant o = ReduceToOctant(degrees);
    Extended s = 0;
    Extended c = 0;
    ::sincosl(o.radians, &s, &c);
    switch (o.quadrant) {
        case 0:
            sine = s;
            cosine = c;
            break;
        case 1:
            sine = c;
            cosine = -s;
            break;
        case 2:
            sine = -s;
            cosine = -c;
            break;
        default:
            sine = -c;
            cosine = s;
            break;
    }
}

Extended TanDeg(Extended degrees) {
    return std::tan(DegreesToRadians(Normalize360(degrees)));
}

Extended ArcTan2Deg(Extended y, Extended x) {
    return RadiansToDegrees(ArcTan2Radians(y, x));
}

Extended ArcSinDeg(Extended x) {
    return RadiansToDegrees(ArcSinRadians(x));
}

Extended ArcCosDeg(Extended x) {
    return RadiansToDegrees(ArcCosRadians(x));
}

Extended ArcTanDeg(Extended x) {
    return RadiansToDegrees(std::atan(x));
}

Extended Normalize360(Extended degrees) {
    if (!std::isfinite(degrees)) {
        return std::numeric_limits<Extended>::quiet_NaN();
    }
    const Extended turns = degrees / 360;
    Extended r;
    if (std::fabs(turns) < kIntegerTurnsLimit) {
        // Nearest whole turn, ties to even (the default rounding mode), then
        // an exact subtraction: r lies in [-180, 180].
        const std::int64_t q = std::llrint(turns);
        r = degrees - static_cast<Extended>(q * 360);
    } else {
        // Beyond 2^53 turns no integer type holds the turn count; fmod is
        // exact and leaves r in (-360, 360).
        r = std::fmod(degrees, Extended{360});
    }
    while (r < 0) {
        r += 360;
    }
    // A tiny negative r plus 360 rounds to 360, which is the same direction
    // as 0.
    return r >= 360 ? Extended{0} : r;
}
