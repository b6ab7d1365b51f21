#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/datetime.h"
#include "platform/extended.h"

// Heliocentric positions from the planetary theory VSOP87 (Bretagnon and
// Francou 1988), version D: spherical variables referred to the ecliptic and
// equinox of date.

// One term A cos(B + C tau): A in 1e-8 radian (longitude, latitude) or 1e-8 AU
// (radius), B in radians, C in radians per Julian millennium.
struct TVSOPTerm {
    Extended A = 0;
    Extended B = 0;
    Extended C = 0;
};

// One term as a compiled table stores it: A in 1e-8 units, B and C as above.
struct TVSOPRow {
    double A;
    double B;
    double C;
};

// Sums the series of one body; a descendant supplies that body's term tables.
class TVSOP {
  public:
    // A term accessor: row Index of the series of power Power, or an all-zero
    // term outside the tables (which ends a series).
    using TTermAccessor = TVSOPTerm (TVSOP::*)(std::int32_t Index, std::int32_t Power) const;

    virtual ~TVSOP() = default;

    virtual TVSOPTerm LongitudeTerm(std::int32_t Index, std::int32_t Power) const = 0;
    virtual TVSOPTerm LatitudeTerm(std::int32_t Index, std::int32_t Power) const = 0;
    virtual TVSOPTerm RadiusTerm(std::int32_t Index, std::int32_t Power) const = 0;

    // The instant whose series are evaluated, read as Universal Time.
    void SetDate(TDateTime instant) { date_ = instant; }
    // Julian millennia from J2000.0 (JD 2451545.0) of the stored instant.
    Extended Tau() const;

    // The value of one variable: the series of powers 0..5 combined in tau.
    // Each term is computed in double (glibc's double cosine costs a
    // seventeenth of the extended one) and the sums are compensated; the result
    // agrees with all-extended sums to within 3e-15 radian or AU.
    Extended EvaluateSeries(TTermAccessor accessor) const;

    Extended GetLongitude() const;  // radians
    Extended GetLatitude() const;   // radians
    Extended GetRadius() const;     // astronomical units

    // Converts L and B (radians) from the dynamical ecliptic of VSOP87 to the
    // FK5 frame (Meeus, Astronomical Algorithms, formula 32.3).
    void FK5Correction(Extended& L, Extended& B) const;

  protected:
    // The whole table behind accessor and Power at once, so that a sum need
    // not fetch its terms one call at a time; empty when a descendant keeps no
    // such table, and the terms are then read through the accessor.
    virtual std::span<const TVSOPRow> SeriesRows(TTermAccessor accessor, std::int32_t Power) const;

  private:
    TDateTime date_ = 0;
};

// The complete VSOP87D series of the Earth.
class TVSOPEarth : public TVSOP {
  public:
    TVSOPTerm LongitudeTerm(std::int32_t Index, std::int32_t Power) const override;
    TVSOPTerm LatitudeTerm(std::int32_t Index, std::int32_t Power) const override;
    TVSOPTerm RadiusTerm(std::int32_t Index, std::int32_t Power) const override;

  protected:
    std::span<const TVSOPRow> SeriesRows(TTermAccessor accessor, std::int32_t Power) const override;
};

// A class reference: makes a fresh evaluator of one body.
using TVSOPClass = std::unique_ptr<TVSOP> (*)();

template <class T>
std::unique_ptr<TVSOP> CreateVSOP() {
    return std::make_unique<T>();
}

// L in degrees within [0, 360), B in degrees, R in astronomical units, in the
// FK5 frame, for the instant read as Universal Time.
void HeliocentricPosition(TVSOPClass vsopClass, TDateTime instant, Extended& L, Extended& B,
                          Extended& R);
void EarthHeliocentricPosition(TDateTime instant, Extended& L, Extended& B, Extended& R);
