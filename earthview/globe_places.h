#pragma once

#include <QFont>
#include <QHash>
#include <QRectF>
#include <QString>

#include <array>
#include <cstddef>
#include <vector>

class QFontMetricsF;

struct TGlobePlace {
    QString Name;
    double LatitudeDeg = 0;
    double LongitudeDeg = 0;
};

// A place's name as drawn: the place's index in the list drawn and the box
// its text (with its shadow) fills in the picture.
struct TGlobeLabel {
    std::size_t Place = 0;
    QRectF Box;
};

// The places the viewer marks, in order of precedence, each with what
// drawing it takes worked out once: its direction from the Earth's centre,
// and the width of its name once the name has been placed. A list handed
// again (another place put first, one added, renamed or deleted) works out
// only the places that changed; the rest keep theirs.
class TGlobePlaces {
  public:
    TGlobePlaces() = default;
    explicit TGlobePlaces(std::vector<TGlobePlace> Places) { Assign(std::move(Places)); }

    void Assign(std::vector<TGlobePlace> Places);

    std::size_t Size() const { return places_.size(); }
    const TGlobePlace& Place(std::size_t Index) const { return places_[Index]; }
    // The Earth-centred unit vector of the place (x to 0 N 0 E, z to the
    // north pole).
    const std::array<double, 3>& Direction(std::size_t Index) const { return directions_[Index]; }
    // Names are measured in Font from now on: widths measured in another
    // font are forgotten.
    void MeasureNamesIn(const QFont& Font);
    // The width of the place's name in that font, whose metrics are Metrics.
    double NameWidth(std::size_t Index, const QFontMetricsF& Metrics);

  private:
    std::vector<TGlobePlace> places_;
    std::vector<std::array<double, 3>> directions_;
    // The widths of names measured in widthFont_.
    QHash<QString, double> widths_;
    QFont widthFont_;
};
