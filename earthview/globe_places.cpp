// The places on the globe: a red marker for each and its name beside it.
// A frame looks at each marker a few times: the markers near a box are
// found in a grid of cells, the names already placed in another, and a
// marker that others drawn over it hide wholly is not drawn.
#include "globe_places.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLineF>
#include <QPainter>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>

#include "globe_frame.h"

void TGlobePlaces::Assign(std::vector<TGlobePlace> Places) {
    std::vector<std::array<double, 3>> directions(Places.size());
    // An unchanged place stands at its index in the list handed before, or
    // next to it when a place was put first, added or deleted before it.
    const auto same = [this](std::size_t Old, const TGlobePlace& Place) {
        return Old < places_.size() && places_[Old].LatitudeDeg == Place.LatitudeDeg &&
               places_[Old].LongitudeDeg == Place.LongitudeDeg;
    };
    for (std::size_t i = 0; i < Places.size(); ++i) {
        const TGlobePlace& place = Places[i];
        if (same(i, place)) {
            directions[i] = directions_[i];
        } else if (i > 0 && same(i - 1, place)) {
            directions[i] = directions_[i - 1];
        } else if (same(i + 1, place)) {
            directions[i] = directions_[i + 1];
        } else {
            directions[i] = globe::Direction(place.LatitudeDeg, place.LongitudeDeg);
        }
    }
    places_ = std::move(Places);
    directions_ = std::move(directions);
    // The widths of names gone pile up only so far.
    if (static_cast<std::size_t>(widths_.size()) > 2 * places_.size() + 1024) {
        widths_.clear();
    }
}

void TGlobePlaces::MeasureNamesIn(const QFont& Font) {
    if (Font != widthFont_) {
        widths_.clear();
        widthFont_ = Font;
    }
}

double TGlobePlaces::NameWidth(std::size_t Index, const QFontMetricsF& Metrics) {
    const QString& name = places_[Index].Name;
    const auto known = widths_.constFind(name);
    if (known != widths_.constEnd()) {
        return *known;
    }
    const double width = Metrics.horizontalAdvance(name);
    widths_.insert(name, width);
    return width;
}

namespace globe {
namespace {

// A marker is a red dot of this radius with a white rim; its label keeps
// a small gap to it and a pixel of room to every other label.
constexpr double kMarkerRadiusPx = 4.5;
constexpr double kMarkerReachPx = 6;  // the dot with its rim
constexpr double kLabelGapPx = 3;
constexpr double kLabelRoomPx = 1;
// A label reads as its own marker's only when every other marker lies at
// least this many times as far from it as its own: far out, a name set off
// a crowd of markers would otherwise sit as close to a neighbour's marker
// (Lake Constance's beside Bergen) as to its own.
constexpr double kOwnMarkerFactor = 2;
// Every spot beside a marker lies at least the dot's radius and the gap
// from it. Another marker nearer than that lies nearer to each spot than
// twice the spot's distance to its own (less a hair for rounding): none of
// the marker's spots reads as its own.
constexpr double kCrowdedPx = kMarkerRadiusPx + kLabelGapPx - 0.01;
// The markers near a name inside the picture lie within this of the
// picture: twice the distance of a corner spot, and more than the reach of
// a marker or a crowd.
constexpr double kMarginPx = 32;
// Any two markers of a cell lie closer than kCrowdedPx.
constexpr double kMarkerCellPx = 5;
constexpr double kLabelCellPx = 32;

struct TMarker {
    std::size_t Place;
    QPointF At;
};

QRectF MarkerBox(QPointF at) {
    return QRectF(at.x() - kMarkerReachPx, at.y() - kMarkerReachPx, 2 * kMarkerReachPx,
                  2 * kMarkerReachPx);
}

QRectF DotBox(QPointF at) {
    return QRectF(at.x() - kMarkerRadiusPx, at.y() - kMarkerRadiusPx, 2 * kMarkerRadiusPx,
                  2 * kMarkerRadiusPx);
}

QRectF Around(QPointF at, double reach) {
    return QRectF(at.x() - reach, at.y() - reach, 2 * reach, 2 * reach);
}

// From a point to the nearest point of a box, along each axis.
QPointF LegsToBox(const QRectF& box, QPointF at) {
    return {std::max({box.left() - at.x(), 0.0, at.x() - box.right()}),
            std::max({box.top() - at.y(), 0.0, at.y() - box.bottom()})};
}

// From a point to the nearest point of a box (0 inside it).
double DistanceToBox(const QRectF& box, QPointF at) {
    const QPointF legs = LegsToBox(box, at);
    return std::hypot(legs.x(), legs.y());
}

// Where a label of Size may go beside the dots of Anchor (one marker's, or
// a crowd's), a gap off them, best first: right of them, left, above,
// below, then the four corners.
std::array<QRectF, 8> LabelSpots(const QRectF& anchor, QSizeF size) {
    const double w = size.width();
    const double h = size.height();
    const double left = anchor.left() - kLabelGapPx - w;
    const double right = anchor.right() + kLabelGapPx;
    const double top = anchor.top() - kLabelGapPx - h;
    const double bottom = anchor.bottom() + kLabelGapPx;
    const double midX = anchor.center().x() - w / 2;
    const double midY = anchor.center().y() - h / 2;
    return {QRectF(right, midY, w, h),  QRectF(left, midY, w, h),  QRectF(midX, top, w, h),
            QRectF(midX, bottom, w, h), QRectF(right, top, w, h),  QRectF(right, bottom, w, h),
            QRectF(left, top, w, h),    QRectF(left, bottom, w, h)};
}

// Cells over the picture and a margin around it, of Cell pixels.
class TCells {
  public:
    TCells(QSizeF picture, double margin, double cell)
        : margin_(margin),
          cell_(cell),
          cols_(Count(picture.width(), margin, cell)),
          rows_(Count(picture.height(), margin, cell)) {}

    int Size() const { return cols_ * rows_; }
    // The cell of a point; -1 outside the cells.
    int Of(QPointF at) const {
        const double col = (at.x() + margin_) / cell_;
        const double row = (at.y() + margin_) / cell_;
        // Written so that a position that is no number is outside.
        return col >= 0 && row >= 0 && col < cols_ && row < rows_
                   ? static_cast<int>(row) * cols_ + static_cast<int>(col)
                   : -1;
    }
    // Calls Visit with each cell that Box touches (the nearest edge cells
    // for a box beyond them) until it returns true; true then.
    template <typename Visit>
    bool Any(const QRectF& box, Visit&& visit) const {
        const int c0 = Clamped(box.left(), cols_), c1 = Clamped(box.right(), cols_);
        const int r0 = Clamped(box.top(), rows_), r1 = Clamped(box.bottom(), rows_);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                if (visit(r * cols_ + c)) {
                    return true;
                }
            }
        }
        return false;
    }
    // Calls Visit with each cell Ring cells off those that Box touches: the
    // cells that Box touches for Ring 0, the ring around them for 1, and so
    // on; false once the ring lies wholly outside the cells.
    template <typename Visit>
    bool Ring(const QRectF& box, int ring, Visit&& visit) const {
        const int c0 = Clamped(box.left(), cols_) - ring, c1 = Clamped(box.right(), cols_) + ring;
        const int r0 = Clamped(box.top(), rows_) - ring, r1 = Clamped(box.bottom(), rows_) + ring;
        if (ring > 0 && c0 < 0 && r0 < 0 && c1 >= cols_ && r1 >= rows_) {
            return false;
        }
        for (int r = std::max(r0, 0); r <= std::min(r1, rows_ - 1); ++r) {
            const bool edge = ring == 0 || r == r0 || r == r1;
            for (int c = std::max(c0, 0); c <= std::min(c1, cols_ - 1);
                 c = edge || c == c1 ? c + 1 : c1) {
                visit(r * cols_ + c);
            }
        }
        return true;
    }
    double Cell() const { return cell_; }
    double Margin() const { return margin_; }
    // The area of a cell in the picture.
    QRectF Area(int cell) const {
        return QRectF((cell % cols_) * cell_ - margin_, (cell / cols_) * cell_ - margin_, cell_,
                      cell_);
    }

  private:
    static int Count(double extent, double margin, double cell) {
        return std::max(1, static_cast<int>(std::ceil((extent + 2 * margin) / cell)));
    }
    int Clamped(double x, int count) const {
        const double i = std::floor((x + margin_) / cell_);
        return std::isnan(i) ? 0 : static_cast<int>(std::clamp(i, 0.0, count - 1.0));
    }

    double margin_, cell_;
    int cols_, rows_;
};

// The markers in and around the picture by cell, so that those near a box
// are found among a few cells. Markers farther out are near no name.
class TMarkerGrid {
  public:
    TMarkerGrid(const std::vector<TMarker>& markers, QSizeF picture)
        : markers_(markers),
          cells_(picture, kMarginPx, kMarkerCellPx),
          first_(static_cast<std::size_t>(cells_.Size()) + 1, 0) {
        std::vector<int> cellOf(markers.size());
        for (std::size_t i = 0; i < markers.size(); ++i) {
            cellOf[i] = cells_.Of(markers[i].At);
            if (cellOf[i] >= 0) {
                ++first_[static_cast<std::size_t>(cellOf[i]) + 1];
            } else {
                outside_.push_back(i);
            }
        }
        std::partial_sum(first_.begin(), first_.end(), first_.begin());
        members_.resize(first_.back());
        std::vector<std::size_t> next(first_.begin(), first_.end() - 1);
        for (std::size_t i = 0; i < markers.size(); ++i) {
            if (cellOf[i] >= 0) {
                members_[next[static_cast<std::size_t>(cellOf[i])]++] = i;
            }
        }
    }

    // Calls Visit with the index of each marker of the cells that Box
    // touches until it returns true; true then.
    template <typename Visit>
    bool Any(const QRectF& box, Visit&& visit) const {
        return cells_.Any(box, [&](int cell) { return AnyOf(cell, visit); });
    }
    // The same for the cell of a point (none outside the cells).
    template <typename Visit>
    bool AnyInCellOf(QPointF at, Visit&& visit) const {
        const int cell = cells_.Of(at);
        return cell >= 0 && AnyOf(cell, visit);
    }

    // The distance from a box inside the picture to the nearest marker that
    // Pick chooses; the largest number when it chooses none. The cells are
    // looked at ring by ring until no marker of a farther ring can be
    // nearer.
    template <typename Pick>
    double Nearest(const QRectF& box, Pick&& pick) const {
        double nearest = std::numeric_limits<double>::max();  // squared
        QPointF legs;
        const auto consider = [&](std::size_t i) {
            if (pick(i)) {
                const QPointF l = LegsToBox(box, markers_[i].At);
                const double squared = l.x() * l.x() + l.y() * l.y();
                if (squared < nearest) {
                    nearest = squared;
                    legs = l;
                }
            }
            return false;
        };
        for (int ring = 0;; ++ring) {
            // A cell no nearer than the nearest marker found is passed over.
            const auto visit = [&](int cell) {
                const QRectF area = cells_.Area(cell);
                const double dx =
                    std::max({area.left() - box.right(), 0.0, box.left() - area.right()});
                const double dy =
                    std::max({area.top() - box.bottom(), 0.0, box.top() - area.bottom()});
                if (dx * dx + dy * dy < nearest) {
                    AnyOf(cell, consider);
                }
            };
            if (!cells_.Ring(box, ring, visit)) {
                break;
            }
            // A marker of the next ring lies at least this far from the box.
            const double beyond = ring * cells_.Cell();
            if (nearest <= beyond * beyond) {
                break;
            }
        }
        // Markers outside the cells lie at least the margin from the picture.
        if (nearest > cells_.Margin() * cells_.Margin()) {
            for (const std::size_t i : outside_) {
                consider(i);
            }
        }
        return nearest == std::numeric_limits<double>::max() ? nearest
                                                             : std::hypot(legs.x(), legs.y());
    }

  private:
    template <typename Visit>
    bool AnyOf(int cell, Visit& visit) const {
        const auto c = static_cast<std::size_t>(cell);
        for (std::size_t k = first_[c]; k < first_[c + 1]; ++k) {
            if (visit(members_[k])) {
                return true;
            }
        }
        return false;
    }

  private:
    const std::vector<TMarker>& markers_;
    TCells cells_;
    std::vector<std::size_t> first_;  // of each cell's markers in members_
    std::vector<std::size_t> members_;
    std::vector<std::size_t> outside_;  // the markers beyond the cells
};

// The labels placed so far by the cells of the picture that their boxes
// touch.
class TLabelGrid {
  public:
    explicit TLabelGrid(QSizeF picture)
        : cells_(picture, 0, kLabelCellPx), head_(static_cast<std::size_t>(cells_.Size()), -1) {}

    void Add(int label, const QRectF& box) {
        cells_.Any(box, [&](int cell) {
            entries_.push_back({label, head_[static_cast<std::size_t>(cell)]});
            head_[static_cast<std::size_t>(cell)] = static_cast<int>(entries_.size()) - 1;
            return false;
        });
    }
    bool Touches(const QRectF& room, const std::vector<TGlobeLabel>& labels) const {
        return cells_.Any(room, [&](int cell) {
            for (int e = head_[static_cast<std::size_t>(cell)]; e >= 0;
                 e = entries_[static_cast<std::size_t>(e)].Next) {
                if (room.intersects(labels[static_cast<std::size_t>(
                                               entries_[static_cast<std::size_t>(e)].Label)]
                                        .Box)) {
                    return true;
                }
            }
            return false;
        });
    }

  private:
    struct TEntry {
        int Label;
        int Next;  // the cell's entry before, -1 after its first
    };
    TCells cells_;
    std::vector<int> head_;  // each cell's last entry
    std::vector<TEntry> entries_;
};

// The labels of the markers in the picture. A label takes the first spot
// beside its marker that lies inside the picture, keeps a pixel of room to
// every label placed before it, and reads as its own marker's: every other
// marker lies at least kOwnMarkerFactor times as far from it as its own
// (so it covers none). The places come in order of precedence: an earlier
// place claims its spot first, and a label that finds no such spot is left
// out, except the first place's, which is always drawn (FirstPlaceSpot).
class TLabelPlacer {
  public:
    TLabelPlacer(const std::vector<TMarker>& markers, TGlobePlaces& places,
                 const QFontMetricsF& metrics, QSizeF picture)
        : markers_(markers),
          places_(places),
          metrics_(metrics),
          inside_(QPointF(0, 0), picture),
          grid_(markers, picture),
          placed_(picture) {}

    std::vector<TGlobeLabel> Place() {
        for (std::size_t m = 0; m < markers_.size(); ++m) {
            const TMarker& marker = markers_[m];
            if (places_.Place(marker.Place).Name.isEmpty() || !inside_.contains(marker.At)) {
                continue;
            }
            const bool first = marker.Place == 0;
            if (!first && Crowded(m)) {
                continue;
            }
            const QSizeF size(places_.NameWidth(marker.Place, metrics_) + 1, metrics_.height() + 1);
            const std::array<QRectF, 8> spots = LabelSpots(DotBox(marker.At), size);
            std::optional<QRectF> spot;
            for (const QRectF& box : spots) {
                if (Clear(box) && ReadsAsOwn(box, m)) {
                    spot = box;
                    break;
                }
            }
            if (!spot && first) {
                spot = FirstPlaceSpot(m, spots, size);
            }
            if (spot) {
                labels_.push_back({marker.Place, *spot});
                placed_.Add(static_cast<int>(labels_.size()) - 1, *spot);
            }
        }
        return std::move(labels_);
    }

  private:
    static QRectF Room(const QRectF& box) {
        return box.adjusted(-kLabelRoomPx, -kLabelRoomPx, kLabelRoomPx, kLabelRoomPx);
    }
    bool Clear(const QRectF& box) const {
        return inside_.contains(box) && !placed_.Touches(Room(box), labels_);
    }
    bool Crowded(std::size_t m) const {
        const QPointF at = markers_[m].At;
        const auto near = [&](std::size_t other) {
            const QPointF d = markers_[other].At - at;
            return other != m && d.x() * d.x() + d.y() * d.y() < kCrowdedPx * kCrowdedPx;
        };
        // In a crowd the marker's own cell holds another.
        return grid_.AnyInCellOf(at, near) || grid_.Any(Around(at, kCrowdedPx), near);
    }
    bool ReadsAsOwn(const QRectF& box, std::size_t m) const {
        const double near = kOwnMarkerFactor * DistanceToBox(box, markers_[m].At);
        return !grid_.Any(box.adjusted(-near, -near, near, near), [&](std::size_t other) {
            return other != m && DistanceToBox(box, markers_[other].At) < near;
        });
    }
    // The box covers no marker but its own.
    bool Uncovered(const QRectF& box, std::size_t m) const {
        const QRectF room = Room(box);
        return !grid_.Any(
            room.adjusted(-kMarkerReachPx, -kMarkerReachPx, kMarkerReachPx, kMarkerReachPx),
            [&](std::size_t other) {
                return other != m && room.intersects(MarkerBox(markers_[other].At));
            });
    }

    // The first place's label where no spot beside its marker reads as
    // its own: beside its marker or beside the crowd of markers whose dots
    // overlap its own (drawn under it), in the spot that covers no other
    // marker and reads most as theirs (its nearest other marker farthest,
    // measured in its distance to them); failing that, in the first spot
    // inside the picture, or its first spot.
    QRectF FirstPlaceSpot(std::size_t m, const std::array<QRectF, 8>& spots, QSizeF size) const {
        const QPointF at = markers_[m].At;
        std::vector<char> inCrowd(markers_.size(), 0);
        QRectF dots;
        grid_.Any(Around(at, 2 * kMarkerRadiusPx), [&](std::size_t other) {
            if (QLineF(at, markers_[other].At).length() < 2 * kMarkerRadiusPx) {
                inCrowd[other] = 1;
                dots = dots.united(DotBox(markers_[other].At));
            }
            return false;
        });
        // How well the box reads as the crowd's: its distance to the nearest
        // other marker over its distance to the nearest of the crowd.
        const auto reading = [&](const QRectF& box) {
            const double own = grid_.Nearest(box, [&](std::size_t i) { return inCrowd[i] != 0; });
            const double other = grid_.Nearest(box, [&](std::size_t i) { return inCrowd[i] == 0; });
            return other / std::max(own, 1.0);
        };
        std::optional<QRectF> spot;
        double best = -1;
        for (const auto& boxes : {spots, LabelSpots(dots, size)}) {
            for (const QRectF& box : boxes) {
                const double r = Clear(box) && Uncovered(box, m) ? reading(box) : -1;
                if (r > best) {
                    best = r;
                    spot = box;
                }
            }
        }
        if (spot) {
            return *spot;
        }
        const auto in = std::find_if(spots.begin(), spots.end(),
                                     [this](const QRectF& box) { return Clear(box); });
        return in != spots.end() ? *in : spots[0];
    }

    const std::vector<TMarker>& markers_;
    TGlobePlaces& places_;
    const QFontMetricsF& metrics_;
    const QRectF inside_;
    const TMarkerGrid grid_;
    TLabelGrid placed_;
    std::vector<TGlobeLabel> labels_;
};

// A marker as drawn at each quarter pixel of its position, with the pixels
// it touches and those it covers wholly, row by row (bit x for column x).
class TMarkerSprites {
  public:
    // The dot with its rim (5.25 pixels) and its antialiased edge.
    static constexpr int kSize = 14;
    static constexpr int kCentre = 7;
    static constexpr int kSteps = 4;

    // Pixels of the sprite, bit x of row y for its pixel (x, y).
    using TRows = std::array<std::uint16_t, kSize>;
    struct TSprite {
        QImage Image;
        TRows Touched{};
        TRows Covered{};
    };

    TMarkerSprites() {
        for (int fy = 0; fy < kSteps; ++fy) {
            for (int fx = 0; fx < kSteps; ++fx) {
                TSprite& s = sprites_[static_cast<std::size_t>(fy * kSteps + fx)];
                s.Image = QImage(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
                s.Image.fill(Qt::transparent);
                {
                    QPainter painter(&s.Image);
                    painter.setRenderHint(QPainter::Antialiasing);
                    painter.setPen(QPen(Qt::white, 1.5));
                    painter.setBrush(QColor(220, 30, 30));
                    painter.drawEllipse(
                        QPointF(kCentre + fx / double(kSteps), kCentre + fy / double(kSteps)),
                        kMarkerRadiusPx, kMarkerRadiusPx);
                }
                for (int y = 0; y < kSize; ++y) {
                    for (int x = 0; x < kSize; ++x) {
                        const int alpha = qAlpha(s.Image.pixel(x, y));
                        const auto bit = static_cast<std::uint16_t>(1u << x);
                        s.Touched[static_cast<std::size_t>(y)] |= alpha > 0 ? bit : 0;
                        s.Covered[static_cast<std::size_t>(y)] |= alpha == 255 ? bit : 0;
                    }
                }
            }
        }
    }

    const TSprite& At(int fx, int fy) const {
        return sprites_[static_cast<std::size_t>(fy * kSteps + fx)];
    }

  private:
    std::array<TSprite, kSteps * kSteps> sprites_;
};

const TMarkerSprites& MarkerSprites() {
    static const TMarkerSprites sprites;
    return sprites;
}

// The pixels of the picture that markers drawn over others cover wholly, a
// bit each; a word of columns on either side of the picture counts as
// covered, so that a marker at the edge shows by its pixels inside.
class TCoverage {
  public:
    explicit TCoverage(QSize picture)
        : width_(picture.width()),
          height_(picture.height()),
          words_(static_cast<std::size_t>((width_ + 2 * kWord + kWord - 1) / kWord + 1)),
          bits_(static_cast<std::size_t>(std::max(height_, 0)) * words_, 0) {
        // Bit b of word w stands for column w x 64 + b - 64.
        std::vector<std::uint64_t> beside(words_, 0);
        beside[0] = ~std::uint64_t{0};
        const int end = width_ + kWord;  // the first bit right of the picture
        for (std::size_t w = 0; w < words_; ++w) {
            const int from = end - static_cast<int>(w) * kWord;
            beside[w] |= from <= 0      ? ~std::uint64_t{0}
                         : from < kWord ? ~std::uint64_t{0} << from
                                        : 0;
        }
        for (int y = 0; y < height_; ++y) {
            std::copy(beside.begin(), beside.end(), Row(y));
        }
    }

    // The pixels, row by row, that a sprite whose touched rows are Touched,
    // its corner at (x, y), shows in the picture uncovered; false when none.
    bool Shows(int x, int y, const TMarkerSprites::TRows& touched, TMarkerSprites::TRows& shown) {
        bool any = false;
        for (int r = 0; r < TMarkerSprites::kSize; ++r) {
            const int row = y + r;
            const auto i = static_cast<std::size_t>(r);
            shown[i] = row >= 0 && row < height_
                           ? touched[i] & static_cast<std::uint16_t>(~Window(row, x))
                           : 0;
            any = any || shown[i] != 0;
        }
        return any;
    }
    void Cover(int x, int y, const TMarkerSprites::TRows& covered) {
        for (int r = 0; r < TMarkerSprites::kSize; ++r) {
            const int row = y + r;
            if (row < 0 || row >= height_) {
                continue;
            }
            const std::uint64_t bits = covered[static_cast<std::size_t>(r)];
            const int at = x + kWord;
            std::uint64_t* words = Row(row) + at / kWord;
            const int offset = at % kWord;
            words[0] |= bits << offset;
            if (offset != 0) {
                words[1] |= bits >> (kWord - offset);
            }
        }
    }

  private:
    static constexpr int kWord = 64;

    std::uint64_t* Row(int y) { return bits_.data() + static_cast<std::size_t>(y) * words_; }
    // The word of columns x to x + 63 of a row (x at least -64).
    std::uint64_t Window(int row, int x) {
        const int at = x + kWord;
        const std::uint64_t* words = Row(row) + at / kWord;
        const int offset = at % kWord;
        return offset == 0 ? words[0] : (words[0] >> offset) | (words[1] << (kWord - offset));
    }

    int width_, height_;
    std::size_t words_;
    std::vector<std::uint64_t> bits_;
};

// A premultiplied colour (or two channels of one) times Alpha (0 to 255),
// rounded as the painter rounds it.
std::uint32_t ByteMul(std::uint32_t x, std::uint32_t alpha) {
    std::uint32_t t = (x & 0xff00ff) * alpha;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * alpha;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return x | t;
}

// The pixels Shown of a sprite over the picture (32-bit RGB), its corner
// at (x, y); the shown pixels lie in the picture. Drawn here rather than by
// the painter, whose work for a drawing this small costs several times the
// pixels' own.
void Blend(QImage& picture, const QImage& sprite, int x, int y,
           const TMarkerSprites::TRows& shown) {
    uchar* const bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    for (int r = 0; r < TMarkerSprites::kSize; ++r) {
        const auto* from = reinterpret_cast<const QRgb*>(sprite.constScanLine(r));
        auto* to = reinterpret_cast<QRgb*>(bits + (y + r) * stride) + x;
        for (std::uint32_t columns = shown[static_cast<std::size_t>(r)]; columns != 0;
             columns &= columns - 1) {
            const int c = std::countr_zero(columns);
            to[c] = from[c] + ByteMul(to[c], 255 - qAlpha(from[c]));
        }
    }
}

// The markers, each over the later ones, so that the first place's lies
// over all. Each is drawn where no marker drawn over it covers the picture
// wholly (those pixels are painted over anyway): in a crowd, a few pixels
// at its edge of most markers, and none of many.
void DrawMarkers(QImage& picture, const std::vector<TMarker>& markers) {
    const TMarkerSprites& sprites = MarkerSprites();
    constexpr int kReach = TMarkerSprites::kSize;
    const QRectF near(-kReach, -kReach, picture.width() + 2 * kReach,
                      picture.height() + 2 * kReach);
    TCoverage coverage(picture.size());
    struct TShown {
        int X, Y;
        const QImage* Image;
        TMarkerSprites::TRows Pixels;
    };
    std::vector<TShown> shown;
    TShown next{};
    for (const TMarker& marker : markers) {
        if (!near.contains(marker.At)) {
            continue;
        }
        const auto qx = static_cast<int>(std::lround(marker.At.x() * TMarkerSprites::kSteps));
        const auto qy = static_cast<int>(std::lround(marker.At.y() * TMarkerSprites::kSteps));
        // The pixel and the quarter within it (the shift rounds down).
        const int x = (qx >> 2) - TMarkerSprites::kCentre;
        const int y = (qy >> 2) - TMarkerSprites::kCentre;
        if (x <= -kReach || y <= -kReach || x >= picture.width() || y >= picture.height()) {
            continue;
        }
        const TMarkerSprites::TSprite& sprite = sprites.At(qx & 3, qy & 3);
        if (coverage.Shows(x, y, sprite.Touched, next.Pixels)) {
            coverage.Cover(x, y, sprite.Covered);
            next.X = x;
            next.Y = y;
            next.Image = &sprite.Image;
            shown.push_back(next);
        }
    }
    for (auto s = shown.rbegin(); s != shown.rend(); ++s) {
        Blend(picture, *s->Image, s->X, s->Y, s->Pixels);
    }
}

}  // namespace

std::vector<TGlobeLabel> DrawPlaces(QPainter& painter, QImage& picture, const TFrame& f,
                                    TGlobePlaces& places) {
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    std::vector<TMarker> markers;
    markers.reserve(places.Size());
    for (std::size_t i = 0; i < places.Size(); ++i) {
        const std::array<double, 3>& p = places.Direction(i);
        QPointF at;
        if (Project(f, p[0], p[1], p[2], at)) {
            markers.push_back({i, at});
        }
    }
    const QFontMetricsF metrics(font, painter.device());
    places.MeasureNamesIn(font);
    std::vector<TGlobeLabel> labels =
        TLabelPlacer(markers, places, metrics, QSizeF(picture.size())).Place();
    for (const TGlobeLabel& label : labels) {
        const QPointF baseline = label.Box.topLeft() + QPointF(0, metrics.ascent());
        const QString& name = places.Place(label.Place).Name;
        painter.setPen(Qt::black);
        painter.drawText(baseline + QPointF(1, 1), name);
        painter.setPen(Qt::white);
        painter.drawText(baseline, name);
    }
    // The markers over the labels, so that a name never hides a place.
    DrawMarkers(picture, markers);
    return labels;
}

}  // namespace globe
