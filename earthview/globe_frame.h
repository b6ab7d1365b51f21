#pragma once

// What the parts of the globe picture share: the view frame and the
// projection into the picture. Internal to the picture's library.

#include <QPointF>
#include <QSize>

#include <array>
#include <cmath>
#include <vector>

#include "globe_units.h"
#include "globe_view.h"

class QImage;
class QPainter;

namespace globe {

// The view frame: east, north and up at the view centre, as unit vectors of
// the Earth-centred frame (x to 0 N 0 E, z to the north pole).
struct TFrame {
    double e[3], n[3], u[3];
    double cx, cy;          // picture centre in pixels
    double radiusPx;        // the Earth's radius in pixels
    double metresPerPixel;  // at the centre
};

TFrame MakeFrame(QSize target, const TGlobeCamera& c);

// Picture position of a point given as an Earth-centred unit vector; false
// when it lies on the far side.
inline bool Project(const TFrame& f, double p0, double p1, double p2, QPointF& at) {
    const double z = p0 * f.u[0] + p1 * f.u[1] + p2 * f.u[2];
    if (z <= 0) {
        return false;
    }
    const double x = p0 * f.e[0] + p1 * f.e[1];
    const double y = p0 * f.n[0] + p1 * f.n[1] + p2 * f.n[2];
    at = QPointF(f.cx + x * f.radiusPx, f.cy - y * f.radiusPx);
    return true;
}

// The Earth-centred unit vector of a latitude and longitude.
inline std::array<double, 3> Direction(double latDeg, double lonDeg) {
    const double phi = latDeg * kDegToRad;
    const double lambda = lonDeg * kDegToRad;
    return {std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda), std::sin(phi)};
}

inline bool Project(const TFrame& f, double latDeg, double lonDeg, QPointF& at) {
    const std::array<double, 3> p = Direction(latDeg, lonDeg);
    return Project(f, p[0], p[1], p[2], at);
}

// Draws the places' markers and names over the picture (32-bit RGB, which
// Painter paints on; see RenderGlobe); returns the names drawn.
std::vector<TGlobeLabel> DrawPlaces(QPainter& painter, QImage& picture, const TFrame& f,
                                    TGlobePlaces& places);

}  // namespace globe
