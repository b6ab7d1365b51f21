#include "globe_view.h"

#include <QColor>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "globe_frame.h"
#include "globe_units.h"
#include "shore_fill.h"

namespace {

constexpr double kMetresPerDeg = kEarthRadiusM * kDegToRad;
constexpr QRgb kSpaceColour = 0xff05070f;
constexpr QRgb kMissingGroundColour = 0xff20406a;

using globe::Project;
using globe::TFrame;

// Longitude and latitude (radians) of the pixel (px, py); false off the
// globe.
bool Unproject(const TFrame& f, double px, double py, double& lon, double& lat) {
    const double x = (px - f.cx) / f.radiusPx;
    const double y = (f.cy - py) / f.radiusPx;
    const double rr = x * x + y * y;
    if (rr >= 1.0) {
        return false;
    }
    const double z = std::sqrt(1.0 - rr);
    const double p0 = x * f.e[0] + y * f.n[0] + z * f.u[0];
    const double p1 = x * f.e[1] + y * f.n[1] + z * f.u[1];
    const double p2 = y * f.n[2] + z * f.u[2];
    lat = std::asin(std::clamp(p2, -1.0, 1.0));
    lon = std::atan2(p1, p0);
    return true;
}

// Positions in 1/65536 of a texel, so that a cell's positions can be
// stepped with integers.
constexpr double kFixedOne = 65536.0;

// The day or night picture, read directly: a pixel of the frame costs a few
// dozen instructions at most.
struct TPicture {
    const uchar* bits = nullptr;
    qsizetype stride = 0;
    int width = 0;
    int height = 0;

    explicit TPicture(const QImage& image)
        : bits(image.constBits()),
          stride(image.bytesPerLine()),
          width(image.width()),
          height(image.height()) {}

    const QRgb* Row(int y) const { return reinterpret_cast<const QRgb*>(bits + y * stride); }
    int Wrap(int x) const {
        if (x < 0) {
            x += width;
        } else if (x >= width) {
            x -= width;
        }
        return std::clamp(x, 0, width - 1);
    }
    QRgb Nearest(std::int64_t S, std::int64_t T) const {
        return Row(
            std::clamp(static_cast<int>(T >> 16), 0, height - 1))[Wrap(static_cast<int>(S >> 16))];
    }
    // Bilinear, for views where a texel covers several pixels.
    QRgb Smooth(std::int64_t S, std::int64_t T) const {
        S -= 32768;  // texel centres
        T -= 32768;
        const int xa = Wrap(static_cast<int>(S >> 16));
        const int xb = xa + 1 < width ? xa + 1 : 0;
        const int y0 = static_cast<int>(T >> 16);
        const QRgb* rowA = Row(std::clamp(y0, 0, height - 1));
        const QRgb* rowB = Row(std::clamp(y0 + 1, 0, height - 1));
        const int fx = static_cast<int>((S >> 8) & 255);
        const int fy = static_cast<int>((T >> 8) & 255);
        const QRgb p[4] = {rowA[xa], rowA[xb], rowB[xa], rowB[xb]};
        const int wgt[4] = {(256 - fx) * (256 - fy), fx * (256 - fy), (256 - fx) * fy, fx * fy};
        int r = 0, g = 0, b = 0;
        for (int i = 0; i < 4; ++i) {
            r += qRed(p[i]) * wgt[i];
            g += qGreen(p[i]) * wgt[i];
            b += qBlue(p[i]) * wgt[i];
        }
        return qRgb(r >> 16, g >> 16, b >> 16);
    }
};

// Mix of two colours, Weight (0..256) parts of B; red and blue are mixed
// together in one word.
QRgb Mix(QRgb a, QRgb b, int weight) {
    const auto w = static_cast<std::uint32_t>(weight);
    const std::uint32_t keep = 256 - w;
    const std::uint32_t rb = (((a & 0xff00ffu) * keep + (b & 0xff00ffu) * w) >> 8) & 0xff00ffu;
    const std::uint32_t g = (((a & 0x00ff00u) * keep + (b & 0x00ff00u) * w) >> 8) & 0x00ff00u;
    return 0xff000000u | rb | g;
}

// The map's share of the ground's colour: all of it from 1 km a pixel in
// (about 700 km of range across 800 pixels), a third from 6 km a pixel out,
// where the picture shows the Earth better than the lines can.
int MapWeight(double metresPerPixel) {
    constexpr double kMapOnly = 1000, kPictureMost = 6000, kLeast = 0.35;
    if (metresPerPixel <= kMapOnly) {
        return 256;
    }
    const double t =
        std::min(1.0, std::log(metresPerPixel / kMapOnly) / std::log(kPictureMost / kMapOnly));
    return static_cast<int>(std::lround(256 * (1.0 - t * (1.0 - kLeast))));
}

// What a ground pixel is made of.
enum class TGroundMix { MapOnly, PictureOnly, Both };

// The part of the globe in view: latitude and longitude bounds in degrees.
struct TBounds {
    double arcDeg;
    double south, north, west, east;  // west/east may be -180..180 or wider
    bool allLongitudes;
};

TBounds ViewBounds(const QImage& target, const TFrame& f, const TGlobeCamera& c) {
    const double halfDiagonalPx = std::hypot(target.width(), target.height()) / 2.0;
    const double arc = std::min(halfDiagonalPx / f.radiusPx, 1.0);
    TBounds b{};
    b.arcDeg = std::asin(arc) / kDegToRad;
    if (arc >= 1.0) {
        b.arcDeg = 90.0;
    }
    b.south = std::max(c.LatitudeDeg - b.arcDeg, -90.0);
    b.north = std::min(c.LatitudeDeg + b.arcDeg, 90.0);
    const double widestLat = std::max(std::fabs(b.south), std::fabs(b.north));
    b.allLongitudes = b.arcDeg >= 90.0 || widestLat >= 89.0;
    const double spread =
        b.allLongitudes ? 180.0 : std::min(180.0, b.arcDeg / std::cos(widestLat * kDegToRad));
    b.west = c.LongitudeDeg - spread;
    b.east = c.LongitudeDeg + spread;
    if (spread >= 180.0) {
        b.allLongitudes = true;
    }
    return b;
}

// The zoom of the map tiles for a view: a texel no wider than a pixel at
// the centre, unless the view would then need more than kMaxTilesInView
// tiles (around a pole, where tiles are narrow), when coarser.
int GroundZoom(const TFrame& f, const TBounds& b) {
    constexpr double kMaxTilesInView = 256;
    const double degPerPixel = f.metresPerPixel / kMetresPerDeg;
    int z = static_cast<int>(std::clamp(
        std::ceil(std::log2(360.0 / (TLevelTiles::kTileSize * std::max(degPerPixel, 1e-9)))), 1.0,
        double(TLevelTiles::kMaxZoom)));
    const double across = b.allLongitudes ? 360.0 : b.east - b.west;
    for (; z > 1; --z) {
        const double tileDeg = 360.0 / (1 << z);
        if ((across / tileDeg + 2) * ((b.north - b.south) / tileDeg + 2) <= kMaxTilesInView) {
            break;
        }
    }
    return z;
}

// The ground's pixels: the level map (tiles of one zoom, a texel no wider
// than a pixel at the centre) and the picture, mixed.
class TGround {
  public:
    TGround(const TFrame& f, int zoom, const QImage& picture, TGlobeData& data, bool night)
        : f_(f), picture_(picture), data_(data), zoom_(zoom) {
        mapWidth_ = double(TLevelTiles::kTileSize) * double(1 << zoom_);
        tilesDown_ = 1 << (zoom_ - 1);
        xLimit_ = static_cast<std::int64_t>(mapWidth_ * kFixedOne);
        yLimit_ = xLimit_ / 2;
        const bool hasMap = data.Shorelines.Valid();
        const bool hasPicture = picture_.bits != nullptr && picture_.width > 0;
        weight_ = !hasPicture ? 256 : hasMap ? MapWeight(f.metresPerPixel) : 0;
        mix_ = weight_ == 256 ? TGroundMix::MapOnly
               : weight_ == 0 ? TGroundMix::PictureOnly
                              : TGroundMix::Both;
        if (hasPicture) {
            sScale_ = picture_.width / mapWidth_;
            tScale_ = picture_.height / (mapWidth_ / 2);
            // Below half a texel a pixel the picture is magnified and
            // sampled smoothly.
            smooth_ = picture_.width / (2 * kPi) / f.radiusPx < 0.5;
        }
        // Every byte a texel may hold has a colour: levels above the pond's
        // (which no fill makes) take its colour.
        for (int level = 0; level < 256; ++level) {
            const QRgb c = kLevelColours[std::min(level, 4)];
            // The night map is dim, so that the lights show.
            palette_[level] = night ? qRgb(qRed(c) / 3, qGreen(c) / 3, qBlue(c) / 3) : c;
        }
    }

    TGroundMix Mixing() const { return mix_; }

    // Map position (texels of the zoom, fixed point) of a pixel; false off
    // the globe.
    bool Position(double px, double py, double& x, double& y) const {
        double lon = 0, lat = 0;
        if (!Unproject(f_, px, py, lon, lat)) {
            return false;
        }
        x = (lon + kPi) / (2 * kPi) * mapWidth_ * kFixedOne;
        y = (kPi / 2 - lat) / kPi * (mapWidth_ / 2) * kFixedOne;
        return true;
    }
    double MapWidthFixed() const { return mapWidth_ * kFixedOne; }

    // Pixels [0, count) of a span whose map position starts at (X, Y) and
    // steps by (dX, dY).
    template <TGroundMix kMix>
    void Span(QRgb* out, int count, std::int64_t X, std::int64_t Y, std::int64_t dX,
              std::int64_t dY) {
        if constexpr (kMix == TGroundMix::MapOnly) {
            // Most spans lie in one tile: its texels are read straight.
            const std::int64_t lastX = X + dX * (count - 1);
            const std::int64_t lastY = Y + dY * (count - 1);
            if (std::min(X, lastX) >= 0 && std::max(X, lastX) < xLimit_ &&
                std::min(Y, lastY) >= 0 && std::max(Y, lastY) < yLimit_ &&
                (X >> 24) == (lastX >> 24) && (Y >> 24) == (lastY >> 24)) {
                const std::uint8_t* tile = TileAt(X, Y);
                for (int i = 0; i < count; ++i, X += dX, Y += dY) {
                    out[i] = palette_[tile[((Y >> 8) & 0xff00) | ((X >> 16) & 0xff)]];
                }
                return;
            }
        }
        for (int i = 0; i < count; ++i, X += dX, Y += dY) {
            out[i] = At<kMix>(X, Y);
        }
    }

    template <TGroundMix kMix>
    QRgb At(std::int64_t X, std::int64_t Y) {
        if (X < 0) {
            X += xLimit_;
        } else if (X >= xLimit_) {
            X -= xLimit_;
        }
        if constexpr (kMix == TGroundMix::PictureOnly) {
            return Picture(X, Y);
        } else {
            const QRgb map = Map(X, Y);
            if constexpr (kMix == TGroundMix::MapOnly) {
                return map;
            } else {
                return Mix(Picture(X, Y), map, weight_);
            }
        }
    }

  private:
    // The tile holding a map position within the map.
    const std::uint8_t* TileAt(std::int64_t X, std::int64_t Y) {
        const int tx = static_cast<int>(X >> 24);
        const int ty = static_cast<int>(Y >> 24);
        if (tx != tileX_ || ty != tileY_) {
            tile_ = data_.Levels.Tile(zoom_, tx, std::min(ty, tilesDown_ - 1), data_.Shorelines);
            tileX_ = tx;
            tileY_ = ty;
        }
        return tile_;
    }
    QRgb Map(std::int64_t X, std::int64_t Y) {
        X = std::clamp<std::int64_t>(X, 0, xLimit_ - 1);
        Y = std::clamp<std::int64_t>(Y, 0, yLimit_ - 1);
        return palette_[TileAt(X, Y)[((Y >> 8) & 0xff00) | ((X >> 16) & 0xff)]];
    }
    QRgb Picture(std::int64_t X, std::int64_t Y) const {
        const auto S = static_cast<std::int64_t>(static_cast<double>(X) * sScale_);
        const auto T = static_cast<std::int64_t>(static_cast<double>(Y) * tScale_);
        return smooth_ ? picture_.Smooth(S, T) : picture_.Nearest(S, T);
    }

    const TFrame& f_;
    const TPicture picture_;
    TGlobeData& data_;
    int zoom_ = 1;
    double mapWidth_ = 256;
    int tilesDown_ = 1;
    std::int64_t xLimit_ = 0, yLimit_ = 0;
    int weight_ = 0;
    TGroundMix mix_ = TGroundMix::PictureOnly;
    double sScale_ = 1, tScale_ = 1;
    bool smooth_ = false;
    QRgb palette_[256] = {};
    const std::uint8_t* tile_ = nullptr;
    int tileX_ = -1, tileY_ = -1;
};

// Map positions of the corners of one row of cells.
struct TCornerRow {
    std::vector<double> x, y;
    std::vector<char> inside;

    void Compute(const TGround& ground, int cells, int cell, int width, double py) {
        x.resize(static_cast<std::size_t>(cells) + 1);
        y.resize(x.size());
        inside.resize(x.size());
        for (int c = 0; c <= cells; ++c) {
            const auto i = static_cast<std::size_t>(c);
            inside[i] = ground.Position(std::min(c * cell, width) + 0.5, py, x[i], y[i]);
        }
    }
};

// The globe's pixels. The map position is computed exactly at the corners
// of cells and stepped linearly inside a cell whose corners all lie on the
// globe and do not straddle the 180th meridian; other cells go pixel by
// pixel.
template <TGroundMix kMix>
void DrawGround(QImage& target, const TFrame& f, TGround& ground) {
    constexpr int kCell = 8;
    const int width = target.width();
    const int height = target.height();
    const int cells = (width + kCell - 1) / kCell;
    const double seamLimit = ground.MapWidthFixed() / 4;
    uchar* const bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    auto line = [&](int y) { return reinterpret_cast<QRgb*>(bits + y * stride); };
    TCornerRow top, bottom;
    top.Compute(ground, cells, kCell, width, 0.5);
    for (int y0 = 0; y0 < height; y0 += kCell) {
        const int y1 = std::min(y0 + kCell, height);
        bottom.Compute(ground, cells, kCell, width, y1 + 0.5);
        // Rows of the cell band's pixel centres nearest the globe's centre.
        const double nearY = std::clamp(f.cy, y0 + 0.5, y1 - 0.5) - f.cy;
        for (int c = 0; c < cells; ++c) {
            const int x0 = c * kCell;
            const int x1 = std::min(x0 + kCell, width);
            const double nearX = std::clamp(f.cx, x0 + 0.5, x1 - 0.5) - f.cx;
            if (std::hypot(nearX, nearY) >= f.radiusPx) {
                for (int y = y0; y < y1; ++y) {
                    std::fill(line(y) + x0, line(y) + x1, kSpaceColour);
                }
                continue;  // wholly off the globe
            }
            const auto a = static_cast<std::size_t>(c);
            const auto b = a + 1;
            const double s[4] = {top.x[a], top.x[b], bottom.x[a], bottom.x[b]};
            const double t[4] = {top.y[a], top.y[b], bottom.y[a], bottom.y[b]};
            const bool smooth =
                top.inside[a] && top.inside[b] && bottom.inside[a] && bottom.inside[b] &&
                std::max({s[0], s[1], s[2], s[3]}) - std::min({s[0], s[1], s[2], s[3]}) < seamLimit;
            for (int y = y0; y < y1; ++y) {
                QRgb* const row = line(y);
                if (smooth) {
                    const double v = static_cast<double>(y - y0) / (y1 - y0);
                    const double sl = (1 - v) * s[0] + v * s[2];
                    const double sr = (1 - v) * s[1] + v * s[3];
                    const double tl = (1 - v) * t[0] + v * t[2];
                    const double tr = (1 - v) * t[1] + v * t[3];
                    ground.Span<kMix>(row + x0, x1 - x0, static_cast<std::int64_t>(sl),
                                      static_cast<std::int64_t>(tl),
                                      static_cast<std::int64_t>((sr - sl) / (x1 - x0)),
                                      static_cast<std::int64_t>((tr - tl) / (x1 - x0)));
                    continue;
                }
                for (int x = x0; x < x1; ++x) {
                    double xx = 0, yy = 0;
                    row[x] = ground.Position(x + 0.5, y + 0.5, xx, yy)
                                 ? ground.At<kMix>(static_cast<std::int64_t>(xx),
                                                   static_cast<std::int64_t>(yy))
                                 : kSpaceColour;
                }
            }
        }
        std::swap(top, bottom);
    }
}

void DrawSurface(QImage& target, const TFrame& f, const TBounds& bounds, const QImage& picture,
                 TGlobeData& data, bool night) {
    if (picture.isNull() && !data.Shorelines.Valid()) {
        target.fill(kSpaceColour);
        QPainter painter(&target);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(kMissingGroundColour));
        painter.drawEllipse(QPointF(f.cx, f.cy), f.radiusPx, f.radiusPx);
        return;
    }
    data.Levels.BeginFrame();
    TGround ground(f, GroundZoom(f, bounds), picture, data, night);
    switch (ground.Mixing()) {
        case TGroundMix::MapOnly:
            DrawGround<TGroundMix::MapOnly>(target, f, ground);
            break;
        case TGroundMix::PictureOnly:
            DrawGround<TGroundMix::PictureOnly>(target, f, ground);
            break;
        case TGroundMix::Both:
            DrawGround<TGroundMix::Both>(target, f, ground);
            break;
    }
}

// A polyline in picture positions; breaks where a point is on the far side
// and leaves out points within a pixel of the last one drawn.
class TLineDrawer {
  public:
    TLineDrawer(QPainter& painter, const TFrame& frame) : painter_(painter), frame_(frame) {}

    void Add(double latDeg, double lonDeg) {
        QPointF at;
        if (!Project(frame_, latDeg, lonDeg, at)) {
            Flush();
            return;
        }
        Add(at);
    }
    void Add(const float* xyz) {
        QPointF at;
        if (!Project(frame_, xyz[0], xyz[1], xyz[2], at)) {
            Flush();
            return;
        }
        Add(at);
    }
    void Flush() {
        if (hasPending_) {
            line_.append(pending_);
            hasPending_ = false;
        }
        if (line_.size() > 1) {
            painter_.drawPolyline(line_);
        }
        line_.clear();
    }

  private:
    void Add(const QPointF& at) {
        if (!line_.isEmpty()) {
            const QPointF d = at - line_.back();
            if (std::fabs(d.x()) < 1.0 && std::fabs(d.y()) < 1.0) {
                pending_ = at;
                hasPending_ = true;
                return;
            }
        }
        line_.append(at);
        hasPending_ = false;
    }

    QPainter& painter_;
    const TFrame& frame_;
    QPolygonF line_;
    QPointF pending_;
    bool hasPending_ = false;
};

void DrawGrid(QPainter& painter, const TFrame& f, const TBounds& b) {
    // About six parallels across the view, on round degrees; meridians as
    // far apart, or further where they crowd (near a pole), at most two
    // dozen in the view.
    static constexpr double kSteps[] = {30,  10,   5,    2,    1,     0.5,   0.2,
                                        0.1, 0.05, 0.02, 0.01, 0.005, 0.002, 0.001};
    double step = kSteps[0];
    for (const double s : kSteps) {
        step = s;
        if (b.arcDeg * 2 / s >= 6) {
            break;
        }
    }
    const double west = b.allLongitudes ? -180 : b.west;
    const double east = b.allLongitudes ? 180 : b.east;
    double meridianStep = step;
    for (const double s : kSteps) {
        if (s >= step && (east - west) / s <= 24) {
            meridianStep = s;
        }
    }
    painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
    TLineDrawer drawer(painter, f);
    const double along = std::max((b.north - b.south) / 60, 1e-6);
    for (double lon = std::ceil(west / meridianStep) * meridianStep; lon <= east;
         lon += meridianStep) {
        for (double lat = b.south; lat <= b.north + along / 2; lat += along) {
            drawer.Add(lat, lon);
        }
        drawer.Flush();
    }
    const double across = std::max((east - west) / 120, 1e-6);
    for (double lat = std::ceil(b.south / step) * step; lat <= b.north; lat += step) {
        for (double lon = west; lon <= east + across / 2; lon += across) {
            drawer.Add(lat, lon);
        }
        drawer.Flush();
    }
}

// The lines of the bins in view, from the set whose detail suits the
// view's scale. MaxLevel leaves out higher levels (Antarctica's grounding
// line among the shorelines).
void DrawBins(QPainter& painter, const TFrame& f, const TBounds& b, TLineResolutions& kinds,
              const QPen& pen, const QPen& lakePen, int maxLevel) {
    TBinnedLines* lines = kinds.For(2 * f.metresPerPixel);
    if (lines == nullptr) {
        return;
    }
    const double size = lines->BinSizeDeg();
    const int firstRow = std::max(0, static_cast<int>(std::floor((90.0 - b.north) / size)));
    const int lastRow =
        std::min(lines->BinsDown() - 1, static_cast<int>(std::floor((90.0 - b.south) / size)));
    const double west = b.allLongitudes ? 0 : b.west;
    const double east = b.allLongitudes ? 360 - size / 2 : b.east;
    const int firstCol = static_cast<int>(std::floor(west / size));
    const int lastCol = static_cast<int>(std::floor(east / size));
    TLineDrawer drawer(painter, f);
    const int across = lines->BinsAcross();
    int penLevel = -1;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int c = firstCol; c <= lastCol; ++c) {
            const int col = ((c % across) + across) % across;
            const TLineBin& bin = lines->Bin(row, col);
            // The view's box in the bin's steps: segments outside it are
            // not looked at.
            const double perDeg = kBinSteps / size;
            const double east0 = b.allLongitudes ? -1 : (b.west - c * size) * perDeg;
            const double east1 = b.allLongitudes ? kBinSteps + 1 : (b.east - c * size) * perDeg;
            const double north0 = (b.south - bin.SouthDeg) * perDeg;
            const double north1 = (b.north - bin.SouthDeg) * perDeg;
            for (const TLineSegment& segment : bin.Segments) {
                if (segment.Level > maxLevel || segment.MaxEast < east0 ||
                    segment.MinEast > east1 || segment.MaxNorth < north0 ||
                    segment.MinNorth > north1) {
                    continue;
                }
                const int level = segment.Level >= 2 ? 2 : 1;
                if (level != penLevel) {
                    painter.setPen(level == 2 ? lakePen : pen);
                    penLevel = level;
                }
                const float* p = bin.Xyz.data() + 3 * static_cast<std::size_t>(segment.FirstPoint);
                for (std::uint32_t i = 0; i < segment.PointCount; ++i) {
                    drawer.Add(p + 3 * i);
                }
                drawer.Flush();
            }
        }
    }
}

// Detail the sets keep, crude to full: features smaller than this are
// smoothed away.
constexpr double kResolutionMetres[TLineResolutions::kResolutions] = {25000, 5000, 1000, 200, 0};
constexpr char kResolutionLetters[TLineResolutions::kResolutions] = {'c', 'l', 'i', 'h', 'f'};
constexpr double kCrudeMetres = kResolutionMetres[0];
// Sets of bins this large (the crude and low ones) are read whole at start.
constexpr double kPreloadedBinDeg = 10;

std::uint64_t TileKey(int z, int x, int y) {
    return (static_cast<std::uint64_t>(z) << 48) | (static_cast<std::uint64_t>(x) << 24) |
           static_cast<std::uint64_t>(y);
}

}  // namespace

TFrame globe::MakeFrame(QSize target, const TGlobeCamera& c) {
    const double phi = c.LatitudeDeg * kDegToRad;
    const double lambda = c.LongitudeDeg * kDegToRad;
    TFrame f{};
    f.e[0] = -std::sin(lambda);
    f.e[1] = std::cos(lambda);
    f.e[2] = 0;
    f.n[0] = -std::sin(phi) * std::cos(lambda);
    f.n[1] = -std::sin(phi) * std::sin(lambda);
    f.n[2] = std::cos(phi);
    f.u[0] = std::cos(phi) * std::cos(lambda);
    f.u[1] = std::cos(phi) * std::sin(lambda);
    f.u[2] = std::sin(phi);
    f.cx = target.width() / 2.0;
    f.cy = target.height() / 2.0;
    const double halfWidthM = std::max(c.RangeM, 1.0) * std::tan(kHalfFieldOfViewDeg * kDegToRad);
    f.metresPerPixel = halfWidthM / std::max(f.cx, 0.5);
    f.radiusPx = kEarthRadiusM / f.metresPerPixel;
    return f;
}

TGlobeDataFiles TGlobeDataFiles::In(const std::string& PictureFolder) {
    const std::string folder =
        PictureFolder.empty() || PictureFolder.back() == '/' ? PictureFolder : PictureFolder + "/";
    return {folder + "earth.jpg", folder + "night.jpg", "/usr/share/gmt-gshhg/"};
}

TLineResolutions::TLineResolutions(const std::string& Folder, const std::string& KindName,
                                   TBinnedLines::TKind Kind) {
    // No folder, no sets (and no look in the current folder).
    const std::string folder = Folder.empty() || Folder.back() == '/' ? Folder : Folder + "/";
    for (int r = 0; r < kResolutions; ++r) {
        sets_[static_cast<std::size_t>(r)] =
            Folder.empty()
                ? std::make_unique<TBinnedLines>(std::unique_ptr<TBinnedSource>(), Kind)
                : std::make_unique<TBinnedLines>(
                      folder + "binned_" + KindName + "_" + kResolutionLetters[r] + ".nc", Kind);
    }
}

bool TLineResolutions::Valid() const {
    return std::any_of(sets_.begin(), sets_.end(), [](const auto& s) { return s->Valid(); });
}

TBinnedLines* TLineResolutions::For(double Metres) {
    int wanted = kResolutions - 1;
    for (int r = 0; r < kResolutions; ++r) {
        if (kResolutionMetres[r] <= Metres) {
            wanted = r;
            break;
        }
    }
    // A set that is missing gives way to the next finer one, then coarser.
    for (int r = wanted; r < kResolutions; ++r) {
        if (sets_[static_cast<std::size_t>(r)]->Valid()) {
            return sets_[static_cast<std::size_t>(r)].get();
        }
    }
    for (int r = wanted - 1; r >= 0; --r) {
        if (sets_[static_cast<std::size_t>(r)]->Valid()) {
            return sets_[static_cast<std::size_t>(r)].get();
        }
    }
    return nullptr;
}

const std::uint8_t* TLevelTiles::Tile(int Z, int X, int Y, TLineResolutions& Shorelines) {
    const std::uint64_t key = TileKey(Z, X, Y);
    auto found = tiles_.find(key);
    if (found != tiles_.end()) {
        found->second.Frame = frame_;
        return found->second.Levels.data();
    }
    if (tiles_.size() >= kMaxTiles) {
        // Tiles not drawn in this frame go; a frame that needs more than the
        // bound keeps what it has.
        std::erase_if(tiles_, [this](const auto& t) { return t.second.Frame != frame_; });
    }
    const double degPerTexel = 360.0 / (double(kTileSize) * double(1 << Z));
    const double west = X * kTileSize * degPerTexel - 180.0;
    const double north = 90.0 - Y * kTileSize * degPerTexel;
    TLevelRaster raster(kTileSize, kTileSize, west, north, degPerTexel);
    // A texel is no wider than a pixel: detail of four texels is enough.
    if (TBinnedLines* lines = Shorelines.For(4 * degPerTexel * kMetresPerDeg)) {
        const double size = lines->BinSizeDeg();
        const double south = north - kTileSize * degPerTexel;
        const int firstRow = std::max(0, static_cast<int>(std::floor((90.0 - north) / size)));
        const int lastRow =
            std::min(lines->BinsDown() - 1, static_cast<int>(std::ceil((90.0 - south) / size)) - 1);
        const int firstCol = static_cast<int>(std::floor(west / size));
        const int lastCol =
            static_cast<int>(std::ceil((west + kTileSize * degPerTexel) / size)) - 1;
        const int across = lines->BinsAcross();
        for (int row = firstRow; row <= lastRow; ++row) {
            for (int c = firstCol; c <= lastCol; ++c) {
                const int col = ((c % across) + across) % across;
                FillBin(raster, lines->Bin(row, col), c * size);
            }
        }
    }
    TTile& tile = tiles_[key];
    tile.Levels = std::move(raster.Levels);
    tile.Frame = frame_;
    return tile.Levels.data();
}

namespace {

// The picture in File, as 32-bit RGB; none without a file (the empty data a
// viewer shows until its own is read).
QImage ReadPicture(const std::string& File) {
    return File.empty()
               ? QImage()
               : QImage(QString::fromStdString(File)).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TGlobeData::TGlobeData(const TGlobeDataFiles& Files, const std::atomic<bool>* Stop)
    : Day(ReadPicture(Files.DayPicture)),
      Night(ReadPicture(Files.NightPicture)),
      Shorelines(Files.LineFolder, "GSHHS", TBinnedLines::TKind::Shorelines),
      Rivers(Files.LineFolder, "river", TBinnedLines::TKind::Rivers),
      Borders(Files.LineFolder, "border", TBinnedLines::TKind::Borders) {
    // The crude sets are small and draw the whole globe, where the viewer
    // starts: read now, the first frame need not wait for them.
    for (TLineResolutions* kind : {&Shorelines, &Rivers, &Borders}) {
        TBinnedLines* crude = kind->For(kCrudeMetres);
        if (crude != nullptr && crude->BinSizeDeg() >= kPreloadedBinDeg) {
            for (int row = 0; row < crude->BinsDown(); ++row) {
                if (Stop != nullptr && Stop->load()) {
                    return;
                }
                for (int col = 0; col < crude->BinsAcross(); ++col) {
                    crude->Bin(row, col);
                }
            }
        }
    }
}

std::vector<TGlobeLabel> RenderGlobe(QImage& Target, const TGlobeCamera& Camera,
                                     const TGlobeLayers& Layers, TGlobeData& Data,
                                     TGlobePlaces& Places) {
    if (Target.isNull()) {
        return {};
    }
    if (Target.format() != QImage::Format_RGB32) {
        Target = Target.convertToFormat(QImage::Format_RGB32);
    }
    const TFrame frame = globe::MakeFrame(Target.size(), Camera);
    const bool night = Layers.NightLights && !Data.Night.isNull();
    const TBounds bounds = ViewBounds(Target, frame, Camera);
    DrawSurface(Target, frame, bounds, night ? Data.Night : Data.Day, Data, night);

    QPainter painter(&Target);
    painter.setRenderHint(QPainter::Antialiasing);
    if (Layers.Grid) {
        DrawGrid(painter, frame, bounds);
    }
    // Far out the lines are thin (a one-pixel pen draws fast and does not
    // hide the land) and only the larger rivers and borders show: river
    // classes 0 (river lakes) and 1 (permanent major rivers), then up to 3
    // (additional rivers), then all with the canals; national borders,
    // then state borders, then the maritime ones.
    const double mpp = frame.metresPerPixel;
    const bool close = mpp < 150;
    const int riverClasses = mpp >= 3000 ? 1 : mpp >= 300 ? 3 : 10;
    const int borderClasses = mpp >= 3000 ? 1 : mpp >= 300 ? 2 : 3;
    painter.setBrush(Qt::NoBrush);
    if (Layers.Borders) {
        const QPen pen(QColor(255, 120, 60), close ? 1.5 : 1, Qt::DashLine);
        DrawBins(painter, frame, bounds, Data.Borders, pen, pen, borderClasses);
    }
    if (Layers.Rivers) {
        const QPen pen(QColor(90, 170, 255), close ? 1.5 : 1);
        DrawBins(painter, frame, bounds, Data.Rivers, pen, pen, riverClasses);
    }
    if (Layers.Shorelines) {
        // Level 6, Antarctica's grounding line, lies under the ice shelf.
        DrawBins(painter, frame, bounds, Data.Shorelines, QPen(QColor(255, 230, 90), close ? 2 : 1),
                 QPen(QColor(120, 230, 255), close ? 2 : 1), 5);
    }
    if (!Layers.Places) {
        return {};
    }
    return globe::DrawPlaces(painter, Target, frame, Places);
}

std::vector<TGlobeLabel> RenderGlobe(QImage& Target, const TGlobeCamera& Camera,
                                     const TGlobeLayers& Layers, TGlobeData& Data,
                                     const std::vector<TGlobePlace>& Places) {
    TGlobePlaces places(Places);
    return RenderGlobe(Target, Camera, Layers, Data, places);
}

bool GlobePosition(QSize Size, const TGlobeCamera& Camera, double LatitudeDeg, double LongitudeDeg,
                   QPointF& At) {
    return Project(globe::MakeFrame(Size, Camera), LatitudeDeg, LongitudeDeg, At);
}
