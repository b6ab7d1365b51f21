// The pictures of the day chart, drawn in code so that every build has the
// same pixels.
#include <algorithm>
#include <cmath>

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include "app/results/row_picture.h"

namespace {

// Builds the chart's fixed pictures and returns them in a TRowPictures, filling pixels straight
// into RGB32 scan lines and using an antialiased QPainter only for the clouds. Mix blends two
// colours channel by channel with rounding: weight 0 gives A and 1 gives B, so channels 70 and 190
// at 0.5 give 130. The gradients of the sky, the two bands, the sun bar and the peak bars all go
// through it. Each builder returns a new image, and the moon look in TRowPictures is left unset.
QRgb Mix(QRgb A, QRgb B, double T) {
    const auto ch = [T](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * T)); };
    return qRgb(ch(qRed(A), qRed(B)), ch(qGreen(A), qGreen(B)), ch(qBlue(A), qBlue(B)));
}

// The rows match the unit grid of the chart: sky in rows 0..104, the dark band in 105..119 behind
// the daylight bar, the olive band in 120..138 behind the axis, and one white row at 139.
QImage Background() {
    QImage img(520, 140, QImage::Format_RGB32);
    // Sky: deep blue at the top, pale towards the horizon.
    for (int y = 0; y <= 104; ++y) {
        // The divisor is 104, so row 0 gets the top colour and row 104 the exact horizon colour.
        const QRgb c = Mix(qRgb(70, 120, 200), qRgb(190, 215, 240), y / 104.0);
        std::fill_n(reinterpret_cast<QRgb*>(img.scanLine(y)), 520, c);
    }
    // Clouds: soft white puffs, a few clusters across the sky.
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        // The clip keeps the cloud puffs out of the bands below row 104.
        p.setClipRect(0, 0, 520, 105);
        p.setPen(Qt::NoPen);
        struct Puff {
            double x, y, r;
        };
        const Puff puffs[] = {{60, 70, 18},  {82, 62, 22},  {108, 70, 16}, {230, 52, 14},
                              {248, 46, 18}, {268, 54, 13}, {395, 78, 20}, {420, 70, 24},
                              {448, 80, 17}, {150, 92, 12}, {166, 88, 15}, {182, 94, 11},
                              {330, 95, 10}, {344, 90, 13}, {490, 40, 12}, {505, 46, 10},
                              {20, 30, 10},  {35, 26, 12}};
        for (const Puff& puff : puffs) {
            QRadialGradient g(QPointF(puff.x, puff.y), puff.r);
            g.setColorAt(0.0, QColor(255, 255, 255, 215));
            g.setColorAt(0.6, QColor(245, 248, 252, 150));
            g.setColorAt(1.0, QColor(235, 242, 250, 0));
            p.setBrush(g);
            // The ellipse is 1.5 times as wide as the gradient radius, so past radius r it takes
            // the last, fully transparent stop; each puff fades out inside a horizontal oval.
            p.drawEllipse(QPointF(puff.x, puff.y), puff.r * 1.5, puff.r);
        }
    }
    // Dark band behind the daylight bar, olive band behind the axis.
    for (int y = 105; y <= 119; ++y) {
        // Rows 105..119 are 14 steps, so the last row gets exactly the second colour.
        std::fill_n(reinterpret_cast<QRgb*>(img.scanLine(y)), 520,
                    Mix(qRgb(40, 48, 60), qRgb(24, 28, 36), (y - 105) / 14.0));
    }
    for (int y = 120; y <= 138; ++y) {
        std::fill_n(reinterpret_cast<QRgb*>(img.scanLine(y)), 520,
                    Mix(qRgb(96, 104, 58), qRgb(74, 80, 44), (y - 120) / 18.0));
    }
    std::fill_n(reinterpret_cast<QRgb*>(img.scanLine(139)), 520, qRgb(255, 255, 255));
    return img;
}

QImage SunBar() {
    // The top and bottom rows are a pure yellow border. Inner rows are white at column 128 and
    // shade to yellow at both ends: x = 0 gives weight 0 (yellow) and x = 64 gives weight 0.5.
    QImage img(257, 16, QImage::Format_RGB32);
    const QRgb yellow = qRgb(255, 255, 0);
    for (int y = 0; y < 16; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < 257; ++x) {
            if (y == 0 || y == 15) {
                line[x] = yellow;
            } else {
                line[x] = Mix(yellow, qRgb(255, 255, 255), 1.0 - std::abs(x - 128) / 128.0);
            }
        }
    }
    return img;
}

QImage MoonMark(bool Up) {
    QImage img(15, 9, QImage::Format_RGB32);
    img.fill(qRgb(255, 255, 0));
    // A triangle, cyan inside a blue rim, point up (rise) or down (set).
    for (int row = 0; row < 9; ++row) {
        const int y = Up ? row : 8 - row;
        // Integer division gives half-widths 0,0,1,2,3,4,5,6,7 for rows 0..8, so the base row
        // spans columns 0..14.
        const int half = row * 7 / 8;  // 0 at the point .. 7 at the base
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 7 - half; x <= 7 + half; ++x) {
            // The two slanted edges and the base row are the blue rim. Pixels outside the triangle
            // keep the yellow fill.
            const bool rim = x == 7 - half || x == 7 + half || row == 8;
            line[x] = rim ? qRgb(0, 0, 200) : qRgb(0, 255, 255);
        }
    }
    return img;
}

QImage PeakBar(QRgb Color, int Height) {
    QImage img(20, Height, QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        // Row 0 has the full colour and the last row (Height - 1) is white. The right 4 of the 20
        // columns are a black edge.
        const QRgb c = Mix(Color, qRgb(255, 255, 255), y / static_cast<double>(Height - 1));
        std::fill_n(line, 16, c);
        std::fill_n(line + 16, 4, qRgb(0, 0, 0));
    }
    return img;
}

}  // namespace

// The major and minor bars are 62 rows high, and the small-game and night bars are 76.
TRowPictures MakeRowPictures() {
    TRowPictures p;
    p.Background = Background();
    p.SunBar = SunBar();
    p.MoonRise = MoonMark(true);
    p.MoonSet = MoonMark(false);
    p.Major = PeakBar(qRgb(255, 0, 0), 62);
    p.Minor = PeakBar(qRgb(0, 255, 0), 62);
    p.SmallGame = PeakBar(qRgb(255, 255, 0), 76);
    p.Night = PeakBar(qRgb(0, 0, 255), 76);
    return p;
}
