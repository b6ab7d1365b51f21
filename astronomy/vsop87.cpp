/*
 * Computes heliocentric ecliptic coordinates by summing the VSOP87 trigonometric series of a body.
 * EvaluateSeries adds up one series per power of tau, 0 to 5, and combines them in tau. It reads
 * the terms either as a whole table from SeriesRows or one at a time through an accessor until it
 * meets an all-zero term. HeliocentricPosition makes a fresh evaluator and sets its date before
 * any Get call, because every series depends on Tau. It then applies the FK5 correction in radians
 * and converts the result to degrees.
 */
#include "astronomy/vsop87.h"

#include <cmath>
#include <span>

#include "astronomy/angles.h"
#include "platform/vector_state.h"
#include "series_tables.h"

namespace {

// EncodeDate(2000, 1, 1): J2000.0 is this date at 12h.
constexpr TDateTime kEpoch2000 = 36526.0;
// Days in a Julian millennium, the unit of tau.
constexpr Extended kDaysPerMillennium = 365250;

std::span<const TVSOPRow> TableRows(std::span<const astro_tables::VsopSeries> series,
                                    std::int32_t Power) {
    // A power with no table gives an empty span; in TVSOPEarth's accessor path that power then
    // sums to 0.
    if (Power < 0 || Power >= static_cast<std::int32_t>(series.size())) {
        return {};
    }
    const astro_tables::VsopSeries& table = series[static_cast<std::size_t>(Power)];
    return {table.rows, static_cast<std::size_t>(table.count)};
}

TVSOPTerm TableTerm(std::span<const astro_tables::VsopSeries> series, std::int32_t Index,
                    std::int32_t Power) {
    TVSOPTerm term;
    const std::span<const TVSOPRow> rows = TableRows(series, Power);
    // An out-of-range Index returns the default all-zero term, which is what stops the accessor
    // loop in EvaluateSeries.
    if (Index < 0 || static_cast<std::size_t>(Index) >= rows.size()) {
        return term;
    }
    const TVSOPRow& row = rows[static_cast<std::size_t>(Index)];
    term.A = row.A;
    term.B = row.B;
    term.C = row.C;
    return term;
}

// Neumaier's compensated sum: double additions, their rounding errors kept
// apart and added back at the end in extended precision.
class CompensatedSum {
  public:
    void Add(double t) {
        const double next = sum_ + t;
        // The rounding error is taken from the smaller of the two operands, so it stays exact even
        // when t outweighs the running sum.
        compensation_ += std::fabs(sum_) >= std::fabs(t) ? (sum_ - next) + t : (t - next) + sum_;
        sum_ = next;
    }
    Extended Value() const { return static_cast<Extended>(sum_) + compensation_; }

  private:
    double sum_ = 0;
    double compensation_ = 0;
};

}  // namespace

Extended TVSOP::Tau() const {
    // The 0.5 moves the origin to 12h of the epoch date: a date of 36526.5 gives tau = 0, and
    // 36526.5 + 365250 gives 1.
    return (date_ - kEpoch2000 - 0.5) / kDaysPerMillennium;
}

Extended TVSOP::EvaluateSeries(TTermAccessor accessor) const {
    constexpr std::int32_t kPowers = 6;
    const Extended tauX = Tau();
    const double tau = static_cast<double>(tauX);
    Extended value = 0;
    // This is a Horner scheme from power 5 down: value = ((S5·tau + S4)·tau + …)·tau + S0.
    for (std::int32_t power = kPowers - 1; power >= 0; --power) {
        CompensatedSum sum;
        const std::span<const TVSOPRow> rows = SeriesRows(accessor, power);
        if (!rows.empty()) {
            for (const TVSOPRow& row : rows) {
                const double t = row.A * std::cos(row.B + row.C * tau);
                // This path ends at a zero term just like the accessor path, so both paths sum the
                // same terms.
                if (t == 0) {
                    break;
                }
                sum.Add(t);
            }
        } else {
            for (std::int32_t index = 0;; ++index) {
                const TVSOPTerm term = (this->*accessor)(index, power);
                const double t =
                    static_cast<double>(term.A) *
                    std::cos(static_cast<double>(term.B) + static_cast<double>(term.C) * tau);
                if (t == 0) {
                    break;  // the zero term past the end of a table
                }
                sum.Add(t);
            }
        }
        value = value * tauX + sum.Value();
    }
    // The A coefficients are stored in units of 1e-8 radian or AU.
    return value * 1e-8L;
}

// The base class keeps no table, so every term is read through the accessor.
std::span<const TVSOPRow> TVSOP::SeriesRows(TTermAccessor, std::int32_t) const {
    return {};
}

Extended TVSOP::GetLongitude() const {
    return EvaluateSeries(&TVSOP::LongitudeTerm);
}

Extended TVSOP::GetLatitude() const {
    return EvaluateSeries(&TVSOP::LatitudeTerm);
}

Extended TVSOP::GetRadius() const {
    return EvaluateSeries(&TVSOP::RadiusTerm);
}

void TVSOP::FK5Correction(Extended& L, Extended& B) const {
    // T counts Julian centuries, which is ten times tau.
    const Extended T = 10 * Tau();
    // lambda' = L − (1.397 T + 0.00031 T²) degrees, added to L in radians.
    const Extended lambdaPrime = L + DegreesToRadians(-1.397L - 0.00031L * T) * T;
    const Extended c = std::cos(lambdaPrime);
    const Extended s = std::sin(lambdaPrime);
    const Extended deltaL = DegreesToRadians(-0.09033L / 3600) +
                            DegreesToRadians(0.03916L / 3600) * (c + s) * TanRadians(B);
    const Extended deltaB = DegreesToRadians(0.03916L / 3600) * (c - s);
    L += deltaL;
    B += deltaB;
}

TVSOPTerm TVSOPEarth::LongitudeTerm(std::int32_t Index, std::int32_t Power) const {
    return TableTerm(astro_tables::kEarthLongitude, Index, Power);
}

TVSOPTerm TVSOPEarth::LatitudeTerm(std::int32_t Index, std::int32_t Power) const {
    return TableTerm(astro_tables::kEarthLatitude, Index, Power);
}

TVSOPTerm TVSOPEarth::RadiusTerm(std::int32_t Index, std::int32_t Power) const {
    return TableTerm(astro_tables::kEarthRadius, Index, Power);
}

std::span<const TVSOPRow> TVSOPEarth::SeriesRows(TTermAccessor accessor, std::int32_t Power) const {
    // The pointer to a virtual member names the variable, so it is compared against each of the
    // three accessors.
    if (accessor == &TVSOP::LongitudeTerm) {
        return TableRows(astro_tables::kEarthLongitude, Power);
    }
    if (accessor == &TVSOP::LatitudeTerm) {
        return TableRows(astro_tables::kEarthLatitude, Power);
    }
    if (accessor == &TVSOP::RadiusTerm) {
        return TableRows(astro_tables::kEarthRadius, Power);
    }
    return {};
}

void HeliocentricPosition(TVSOPClass vsopClass, TDateTime instant, Extended& L, Extended& B,
                          Extended& R) {
    // Thousands of SSE operations follow: a caller's GUI library may have
    // left the upper vector state dirty, which would slow each of them.
    qv::ClearUpperVectorState();
    const std::unique_ptr<TVSOP> body = vsopClass();
    body->SetDate(instant);
    R = body->GetRadius();
    L = body->GetLongitude();
    B = body->GetLatitude();
    // The FK5 correction expects radians, so it runs before the conversion to degrees.
    body->FK5Correction(L, B);
    L = Normalize360(RadiansToDegrees(L));
    B = RadiansToDegrees(B);
}

void EarthHeliocentricPosition(TDateTime instant, Extended& L, Extended& B, Extended& R) {
    HeliocentricPosition(CreateVSOP<TVSOPEarth>, instant, L, B, R);
}
