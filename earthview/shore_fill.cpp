#include "shore_fill.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kTopLevel = 4;
// The bin's side in steps, for the arithmetic in doubles.
constexpr double kStepsPerBin = kBinSteps;

// An edge in texels, kept for the rows whose centres it spans.
struct TEdge {
    double x0, y0, dxdy;
    int row0, row1;
};

class TEdgeFiller {
  public:
    TEdgeFiller(TLevelRaster& raster, const TLineBin& bin, double westDeg)
        : raster_(raster),
          west_((westDeg - raster.WestDeg) / raster.DegPerTexel),
          north_((raster.NorthDeg - (bin.SouthDeg + bin.SizeDeg)) / raster.DegPerTexel),
          size_(bin.SizeDeg / raster.DegPerTexel) {}

    // Texel position of a point given in steps from the bin's corner.
    double X(double east) const { return west_ + east / kStepsPerBin * size_; }
    double Y(double north) const { return north_ + (1.0 - north / kStepsPerBin) * size_; }

    // Whether a segment's box lies wholly above, below, left or right of
    // the raster.
    bool Outside(const TLineSegment& s) const {
        return Y(s.MinNorth) < 0 || Y(s.MaxNorth) > raster_.Height || X(s.MaxEast) < 0 ||
               X(s.MinEast) > raster_.Width;
    }

    void Clear() { edges_.clear(); }
    bool Empty() const { return edges_.empty(); }

    void Add(double xa, double ya, double xb, double yb) {
        if (ya == yb || (xa >= raster_.Width && xb >= raster_.Width)) {
            return;  // no row centre, or only right of the raster
        }
        if (ya > yb) {
            std::swap(xa, xb);
            std::swap(ya, yb);
        }
        const int row0 = std::max(0, static_cast<int>(std::ceil(ya - 0.5)));
        const int row1 = std::min(raster_.Height, static_cast<int>(std::ceil(yb - 0.5)));
        if (row0 < row1) {
            edges_.push_back({xa, ya, (xb - xa) / (yb - ya), row0, row1});
        }
    }

    // Sets Value where the edges enclose the texel centre (even-odd).
    void Fill(std::uint8_t value) {
        std::sort(edges_.begin(), edges_.end(),
                  [](const TEdge& a, const TEdge& b) { return a.row0 < b.row0; });
        active_.clear();
        std::size_t next = 0;
        int row = edges_.empty() ? 0 : edges_.front().row0;
        while (next < edges_.size() || !active_.empty()) {
            if (active_.empty()) {
                row = std::max(row, edges_[next].row0);
            }
            while (next < edges_.size() && edges_[next].row0 <= row) {
                active_.push_back(next++);
            }
            std::erase_if(active_, [&](std::size_t e) { return edges_[e].row1 <= row; });
            if (active_.empty()) {
                continue;
            }
            const double yc = row + 0.5;
            xs_.clear();
            for (const std::size_t e : active_) {
                xs_.push_back(edges_[e].x0 + (yc - edges_[e].y0) * edges_[e].dxdy);
            }
            std::sort(xs_.begin(), xs_.end());
            std::uint8_t* line =
                raster_.Levels.data() + static_cast<std::size_t>(row) * raster_.Width;
            for (std::size_t i = 0; i < xs_.size(); i += 2) {
                const double a = std::ceil(xs_[i] - 0.5);
                // Edges right of the raster were left out: an odd count
                // runs to its edge.
                const double b = i + 1 < xs_.size() ? std::ceil(xs_[i + 1] - 0.5) : raster_.Width;
                const int from = static_cast<int>(std::clamp(a, 0.0, double(raster_.Width)));
                const int to = static_cast<int>(std::clamp(b, 0.0, double(raster_.Width)));
                if (from < to) {
                    std::memset(line + from, value, static_cast<std::size_t>(to - from));
                }
            }
            ++row;
        }
    }

  private:
    TLevelRaster& raster_;
    double west_, north_, size_;
    std::vector<TEdge> edges_;
    std::vector<std::size_t> active_;
    std::vector<double> xs_;
};

// Position on the bin's edge, anticlockwise from the south-west corner:
// 0..1 the south side, 1..2 the east, 2..3 the north, 3..4 the west.
double EdgeParameter(TBinSide side, std::uint16_t east, std::uint16_t north) {
    const double u = east / kStepsPerBin;
    const double v = north / kStepsPerBin;
    switch (side) {
        case kSouth:
            return u;
        case kEast:
            return 1 + v;
        case kNorth:
            return 3 - u;
        default:
            return 4 - v;
    }
}

// The point at an edge parameter, in steps from the south-west corner.
void EdgePoint(double t, double& east, double& north) {
    const int side = std::clamp(static_cast<int>(t), 0, 3);
    const double f = std::clamp(t - side, 0.0, 1.0) * kStepsPerBin;
    static constexpr double kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    static constexpr double kAlong[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    east = kCorners[side][0] * kStepsPerBin + kAlong[side][0] * f;
    north = kCorners[side][1] * kStepsPerBin + kAlong[side][1] * f;
}

// The edges bounding the area of level Level or more.
void AddLevelEdges(TEdgeFiller& filler, const TLineBin& bin, int level,
                   std::vector<double>& crossings) {
    crossings.clear();
    const std::uint16_t* steps = bin.Steps.data();
    for (const TLineSegment& segment : bin.Segments) {
        if (segment.Level != level || segment.PointCount == 0) {
            continue;
        }
        // Open segments count wherever they are (their ends join the bin's
        // edge); a closed one above, below or beside the raster changes no
        // texel of it.
        if (segment.Entry == kClosedSegment && filler.Outside(segment)) {
            continue;
        }
        const std::uint16_t* p = steps + 2 * static_cast<std::size_t>(segment.FirstPoint);
        double xPrev = filler.X(p[0]);
        double yPrev = filler.Y(p[1]);
        const double xFirst = xPrev, yFirst = yPrev;
        for (std::uint32_t i = 1; i < segment.PointCount; ++i) {
            const double x = filler.X(p[2 * i]);
            const double y = filler.Y(p[2 * i + 1]);
            filler.Add(xPrev, yPrev, x, y);
            xPrev = x;
            yPrev = y;
        }
        if (segment.Entry == kClosedSegment) {
            filler.Add(xPrev, yPrev, xFirst, yFirst);
        } else {
            const std::uint16_t* last = p + 2 * (segment.PointCount - 1);
            crossings.push_back(EdgeParameter(segment.Entry, p[0], p[1]));
            crossings.push_back(EdgeParameter(segment.Exit, last[0], last[1]));
        }
    }
    // Round the bin's edge: the stretches inside join the segments' ends.
    std::sort(crossings.begin(), crossings.end());
    bool inside = bin.CornerLevels[0] >= level;
    double t = 0;
    std::size_t next = 0;
    for (int corner = 1; corner <= 4; ++corner) {
        for (;;) {
            const bool crossing = next < crossings.size() && crossings[next] <= corner;
            const double to = crossing ? crossings[next] : corner;
            if (inside && to > t) {
                double e0 = 0, n0 = 0, e1 = 0, n1 = 0;
                EdgePoint(t, e0, n0);
                EdgePoint(to, e1, n1);
                filler.Add(filler.X(e0), filler.Y(n0), filler.X(e1), filler.Y(n1));
            }
            t = std::max(t, to);
            if (!crossing) {
                break;
            }
            inside = !inside;
            ++next;
        }
    }
}

}  // namespace

TLevelRaster::TLevelRaster(int width, int height, double westDeg, double northDeg,
                           double degPerTexel)
    : Width(std::max(width, 0)),
      Height(std::max(height, 0)),
      WestDeg(westDeg),
      NorthDeg(northDeg),
      DegPerTexel(degPerTexel),
      Levels(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height), 0) {}

void FillBin(TLevelRaster& Raster, const TLineBin& Bin, double WestDeg) {
    if (Bin.SizeDeg <= 0 || Raster.DegPerTexel <= 0 || Raster.Levels.empty()) {
        return;
    }
    TEdgeFiller filler(Raster, Bin, WestDeg);
    // A bin outside the raster changes none of its texels: its bounding
    // lines close within the bin.
    if (filler.X(kStepsPerBin) <= 0 || filler.X(0) >= Raster.Width ||
        filler.Y(0) <= 0 || filler.Y(kStepsPerBin) >= Raster.Height) {
        return;
    }
    std::vector<double> crossings;
    for (int level = 1; level <= kTopLevel; ++level) {
        filler.Clear();
        AddLevelEdges(filler, Bin, level, crossings);
        if (!filler.Empty()) {
            filler.Fill(static_cast<std::uint8_t>(level));
        }
    }
}
