#include "globe_view.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = kPi / 180.0;
constexpr QRgb kSpaceColour = 0xff05070f;
constexpr QRgb kMissingGroundColour = 0xff20406a;

// The view frame: east, north and up at the view centre, as unit vectors of
// the Earth-centred frame (x to 0 N 0 E, z to the north pole).
struct TFrame {
    double e[3], n[3], u[3];
    double cx, cy;    // picture centre in pixels
    double radiusPx;  // the Earth's radius in pixels
};

TFrame MakeFrame(const QImage& target, const TGlobeCamera& c) {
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
    const double metresPerPixel = halfWidthM / std::max(f.cx, 0.5);
    f.radiusPx = kEarthRadiusM / metresPerPixel;
    return f;
}

// Picture position of a place; false when it lies on the far side.
bool Project(const TFrame& f, double latDeg, double lonDeg, QPointF& at) {
    const double phi = latDeg * kDegToRad;
    const double lambda = lonDeg * kDegToRad;
    const double p[3] = {std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda),
                         std::sin(phi)};
    const double z = p[0] * f.u[0] + p[1] * f.u[1] + p[2] * f.u[2];
    if (z <= 0) {
        return false;
    }
    const double x = p[0] * f.e[0] + p[1] * f.e[1];
    const double y = p[0] * f.n[0] + p[1] * f.n[1] + p[2] * f.n[2];
    at = QPointF(f.cx + x * f.radiusPx, f.cy - y * f.radiusPx);
    return true;
}

// Texture position (in texels of a picture W x H) of the pixel (px, py);
// false off the globe.
bool Unproject(const TFrame& f, double px, double py, double w, double h, double& s, double& t) {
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
    const double lat = std::asin(std::clamp(p2, -1.0, 1.0));
    const double lon = std::atan2(p1, p0);
    s = (lon + kPi) / (2 * kPi) * w;
    t = (kPi / 2 - lat) / kPi * h;
    return true;
}

// Texture positions in 1/65536 of a texel, so that a cell's positions can
// be stepped with integers.
constexpr double kFixedOne = 65536.0;

int WrapColumn(int x, int w) {
    if (x < 0) {
        x += w;
    } else if (x >= w) {
        x -= w;
    }
    return std::clamp(x, 0, w - 1);
}

QRgb SampleNearest(const QImage& picture, std::int64_t S, std::int64_t T) {
    const int x = WrapColumn(static_cast<int>(S >> 16), picture.width());
    const int y = std::clamp(static_cast<int>(T >> 16), 0, picture.height() - 1);
    return reinterpret_cast<const QRgb*>(picture.constScanLine(y))[x];
}

// Bilinear sample, for views where a texel covers several pixels.
QRgb SampleSmooth(const QImage& picture, std::int64_t S, std::int64_t T) {
    S -= 32768;  // texel centres
    T -= 32768;
    const int w = picture.width();
    const int h = picture.height();
    const int xa = WrapColumn(static_cast<int>(S >> 16), w);
    const int xb = xa + 1 < w ? xa + 1 : 0;
    const int y0 = static_cast<int>(T >> 16);
    const int ya = std::clamp(y0, 0, h - 1);
    const int yb = std::clamp(y0 + 1, 0, h - 1);
    const int fx = static_cast<int>((S >> 8) & 255);
    const int fy = static_cast<int>((T >> 8) & 255);
    const auto* rowA = reinterpret_cast<const QRgb*>(picture.constScanLine(ya));
    const auto* rowB = reinterpret_cast<const QRgb*>(picture.constScanLine(yb));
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

// The globe's pixels. The texture position is computed exactly at the
// corners of cells and stepped linearly inside a cell whose corners all lie
// on the globe and do not straddle the picture's seam; other cells go pixel
// by pixel.
void DrawSurface(QImage& target, const TFrame& f, const QImage& picture) {
    constexpr int kCell = 8;
    const int width = target.width();
    const int height = target.height();
    if (picture.isNull()) {
        target.fill(kSpaceColour);
        QPainter painter(&target);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(kMissingGroundColour));
        painter.drawEllipse(QPointF(f.cx, f.cy), f.radiusPx, f.radiusPx);
        return;
    }
    const double w = picture.width();
    const double h = picture.height();
    // Texels per pixel at the centre: below one half the picture is
    // magnified and sampled smoothly.
    const bool magnified = w / (2 * kPi) / f.radiusPx < 0.5;
    auto sample = [&](std::int64_t S, std::int64_t T) {
        return magnified ? SampleSmooth(picture, S, T) : SampleNearest(picture, S, T);
    };
    for (int y0 = 0; y0 < height; y0 += kCell) {
        const int y1 = std::min(y0 + kCell, height);
        for (int x0 = 0; x0 < width; x0 += kCell) {
            const int x1 = std::min(x0 + kCell, width);
            double s[4], t[4];
            const bool inside = Unproject(f, x0 + 0.5, y0 + 0.5, w, h, s[0], t[0]) &&
                                Unproject(f, x1 + 0.5, y0 + 0.5, w, h, s[1], t[1]) &&
                                Unproject(f, x0 + 0.5, y1 + 0.5, w, h, s[2], t[2]) &&
                                Unproject(f, x1 + 0.5, y1 + 0.5, w, h, s[3], t[3]);
            const bool smooth =
                inside &&
                std::max({s[0], s[1], s[2], s[3]}) - std::min({s[0], s[1], s[2], s[3]}) < w / 4;
            for (int y = y0; y < y1; ++y) {
                QRgb* line = reinterpret_cast<QRgb*>(target.scanLine(y));
                if (smooth) {
                    const double v = static_cast<double>(y - y0) / (y1 - y0);
                    const double sl = (1 - v) * s[0] + v * s[2];
                    const double sr = (1 - v) * s[1] + v * s[3];
                    const double tl = (1 - v) * t[0] + v * t[2];
                    const double tr = (1 - v) * t[1] + v * t[3];
                    auto S = static_cast<std::int64_t>(sl * kFixedOne);
                    auto T = static_cast<std::int64_t>(tl * kFixedOne);
                    const auto dS = static_cast<std::int64_t>((sr - sl) * kFixedOne / (x1 - x0));
                    const auto dT = static_cast<std::int64_t>((tr - tl) * kFixedOne / (x1 - x0));
                    for (int x = x0; x < x1; ++x, S += dS, T += dT) {
                        line[x] = sample(S, T);
                    }
                    continue;
                }
                for (int x = x0; x < x1; ++x) {
                    double ss = 0, tt = 0;
                    line[x] = Unproject(f, x + 0.5, y + 0.5, w, h, ss, tt)
                                  ? sample(static_cast<std::int64_t>(ss * kFixedOne),
                                           static_cast<std::int64_t>(tt * kFixedOne))
                                  : kSpaceColour;
                }
            }
        }
    }
}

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
    QPainter& painter_;
    const TFrame& frame_;
    QPolygonF line_;
    QPointF pending_;
    bool hasPending_ = false;
};

void DrawGrid(QPainter& painter, const TFrame& f, const TBounds& b) {
    // About six lines across the view, on round degrees.
    static constexpr double kSteps[] = {30,  10,   5,    2,    1,     0.5,   0.2,
                                        0.1, 0.05, 0.02, 0.01, 0.005, 0.002, 0.001};
    double step = kSteps[0];
    for (const double s : kSteps) {
        step = s;
        if (b.arcDeg * 2 / s >= 6) {
            break;
        }
    }
    painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
    TLineDrawer drawer(painter, f);
    const double west = b.allLongitudes ? -180 : b.west;
    const double east = b.allLongitudes ? 180 : b.east;
    const double along = std::max((b.north - b.south) / 60, 1e-6);
    for (double lon = std::ceil(west / step) * step; lon <= east; lon += step) {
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

void DrawBins(QPainter& painter, const TFrame& f, const TBounds& b, TBinnedLines& lines,
              const QPen& pen, const QPen& lakePen) {
    if (!lines.Valid()) {
        return;
    }
    const double size = lines.BinSizeDeg();
    const int firstRow = std::max(0, static_cast<int>(std::floor((90.0 - b.north) / size)));
    const int lastRow =
        std::min(lines.BinsDown() - 1, static_cast<int>(std::floor((90.0 - b.south) / size)));
    const int firstCol = static_cast<int>(std::floor(b.west / size));
    const int lastCol = static_cast<int>(std::floor(b.east / size));
    TLineDrawer drawer(painter, f);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int c = firstCol; c <= lastCol; ++c) {
            const int col = ((c % lines.BinsAcross()) + lines.BinsAcross()) % lines.BinsAcross();
            const TLineBin& bin = lines.Bin(row, col);
            for (const TLineSegment& segment : bin.Segments) {
                painter.setPen(segment.Level >= 2 ? lakePen : pen);
                const float* p = bin.LonLatDeg.data() + 2 * segment.FirstPoint;
                for (std::uint32_t i = 0; i < segment.PointCount; ++i) {
                    drawer.Add(p[2 * i + 1], p[2 * i]);
                }
                drawer.Flush();
            }
        }
    }
}

void DrawPlaces(QPainter& painter, const TFrame& f, const std::vector<TGlobePlace>& places) {
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    for (const TGlobePlace& place : places) {
        QPointF at;
        if (!Project(f, place.LatitudeDeg, place.LongitudeDeg, at)) {
            continue;
        }
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(QColor(220, 30, 30));
        painter.drawEllipse(at, 4.5, 4.5);
        painter.setPen(Qt::black);
        painter.drawText(at + QPointF(8, 5), place.Name);
        painter.setPen(Qt::white);
        painter.drawText(at + QPointF(7, 4), place.Name);
    }
}

}  // namespace

TGlobeDataFiles TGlobeDataFiles::In(const std::string& PictureFolder) {
    const std::string folder =
        PictureFolder.empty() || PictureFolder.back() == '/' ? PictureFolder : PictureFolder + "/";
    const std::string gshhg = "/usr/share/gmt-gshhg/";
    return {folder + "earth.jpg", folder + "night.jpg", gshhg + "binned_GSHHS_f.nc",
            gshhg + "binned_river_f.nc", gshhg + "binned_border_f.nc"};
}

TGlobeData::TGlobeData(const TGlobeDataFiles& Files)
    : Day(QImage(QString::fromStdString(Files.DayPicture)).convertToFormat(QImage::Format_RGB32)),
      Night(
          QImage(QString::fromStdString(Files.NightPicture)).convertToFormat(QImage::Format_RGB32)),
      Shorelines(Files.Shorelines, TBinnedLines::TKind::Shorelines),
      Rivers(Files.Rivers, TBinnedLines::TKind::Rivers),
      Borders(Files.Borders, TBinnedLines::TKind::Borders) {}

void RenderGlobe(QImage& Target, const TGlobeCamera& Camera, const TGlobeLayers& Layers,
                 TGlobeData& Data, const std::vector<TGlobePlace>& Places) {
    if (Target.isNull()) {
        return;
    }
    if (Target.format() != QImage::Format_RGB32) {
        Target = Target.convertToFormat(QImage::Format_RGB32);
    }
    const TFrame frame = MakeFrame(Target, Camera);
    const QImage& picture = Layers.NightLights && !Data.Night.isNull() ? Data.Night : Data.Day;
    DrawSurface(Target, frame, picture);

    QPainter painter(&Target);
    painter.setRenderHint(QPainter::Antialiasing);
    const TBounds bounds = ViewBounds(Target, frame, Camera);
    if (Layers.Grid) {
        DrawGrid(painter, frame, bounds);
    }
    if (bounds.arcDeg <= kLineLayersMaxArcDeg) {
        painter.setBrush(Qt::NoBrush);
        if (Layers.Borders) {
            QPen pen(QColor(255, 120, 60), 1.5, Qt::DashLine);
            DrawBins(painter, frame, bounds, Data.Borders, pen, pen);
        }
        if (Layers.Rivers) {
            const QPen pen(QColor(90, 170, 255), 1.5);
            DrawBins(painter, frame, bounds, Data.Rivers, pen, pen);
        }
        if (Layers.Shorelines) {
            DrawBins(painter, frame, bounds, Data.Shorelines, QPen(QColor(255, 230, 90), 2),
                     QPen(QColor(120, 230, 255), 2));
        }
    }
    if (Layers.Places) {
        DrawPlaces(painter, frame, Places);
    }
}
