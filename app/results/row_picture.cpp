/*
 * Paints one day chart into a QImage. DrawResultRow sets gScale from the target width over the
 * 520-unit grid and lays the background. It then draws the labels, the moon, the hour axis, the
 * daylight bar, the peaks, the grid and the moon marks in that order, each layer drawn over the
 * earlier ones. Object geometry is kept in grid units and turned into pixels by PixelGeometry.
 * Blends write scan lines directly, while the row's one QPainter draws the texts and the moon.
 * Stretched pictures, moon pictures, fonts and text widths are cached between rows, and each cache
 * is cleared whole once it passes a size bound.
 */
#include "app/results/row_picture.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QPainter>

#include "astronomy/moon_picture.h"
#include "datastore/clock_format.h"
#include "datastore/data_module.h"
#include "platform/vector_state.h"
#include "solunar/chance_rating.h"

// std::nearbyint follows the current rounding mode, which by default is to nearest with ties to
// even: 2.5 gives 2 and 3.5 gives 4.
int RoundEven(double Value) {
    return static_cast<int>(std::nearbyint(Value));
}

// std::trunc rounds towards zero, so -1.25 gives -0.25, and the "no time" value -1 gives 0;
// callers that must tell -1 from midnight test for it first.
double Frac(double Value) {
    return Value - std::trunc(Value);
}

namespace {

// The width of the chart's grid in picture units.
constexpr double kGridWidth = 520.0;

// For example, 120 units on a 780-pixel row (scale 1.5) give pixel 180.
int Scaled(double Units, double Scale) {
    return RoundEven(Units * Scale);
}

// Blends Color over the pixels L <= x < L + W - 1, T <= y < T + H - 1 that
// lie in Target.
void BlendRect(QImage& Target, int L, int T, int W, int H, QRgb Color, int Alpha) {
    // The corners are clipped to the target; the right and bottom limits are exclusive. A width or
    // height of 1 or less, or a rectangle fully outside the target, draws nothing.
    const int x0 = std::max(L, 0);
    const int y0 = std::max(T, 0);
    const int x1 = std::min(L + W - 1, Target.width());
    const int y1 = std::min(T + H - 1, Target.height());
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    // With the colour and alpha fixed, each channel's new value depends on
    // its old one alone: one table per channel, made by the rule itself.
    std::array<std::uint8_t, 256> red{}, green{}, blue{};
    // The three 256-entry tables are built once per call, so each pixel costs three lookups. For
    // example, old 200 under colour 0 at alpha 100 gives 200 * 155 / 255 = 121, rounded down by
    // integer division.
    for (int old = 0; old < 256; ++old) {
        const auto i = static_cast<std::size_t>(old);
        red[i] = static_cast<std::uint8_t>(BlendChannel(old, qRed(Color), Alpha));
        green[i] = static_cast<std::uint8_t>(BlendChannel(old, qGreen(Color), Alpha));
        blue[i] = static_cast<std::uint8_t>(BlendChannel(old, qBlue(Color), Alpha));
    }
    for (int y = y0; y < y1; ++y) {
        auto* line = reinterpret_cast<QRgb*>(Target.scanLine(y));
        for (int x = x0; x < x1; ++x) {
            const QRgb old = line[x];
            line[x] = qRgb(red[static_cast<std::size_t>(qRed(old))],
                           green[static_cast<std::size_t>(qGreen(old))],
                           blue[static_cast<std::size_t>(qBlue(old))]);
        }
    }
}

// Blends Image (already (W - 1) x (H - 1)) over the rectangle at (L, T).
void BlendImage(QImage& Target, int L, int T, const QImage& Image, int Alpha, bool Keyed,
                QRgb Key) {
    // An alpha of 0 leaves the target unchanged, and 255 copies the source.
    const int keep = 255 - Alpha;
    // The alpha byte is masked off both sides, so keying compares RGB only.
    const QRgb key = Key & 0x00FFFFFF;
    for (int iy = 0; iy < Image.height(); ++iy) {
        const int y = T + iy;
        if (y < 0 || y >= Target.height()) {
            continue;
        }
        auto* line = reinterpret_cast<QRgb*>(Target.scanLine(y));
        const auto* src = reinterpret_cast<const QRgb*>(Image.constScanLine(iy));
        // Columns of the image left of pixel 0 or past the target's right edge are skipped; rows
        // outside the target are skipped above.
        const int ix0 = std::max(0, -L);
        const int ix1 = std::min(Image.width(), Target.width() - L);
        for (int ix = ix0; ix < ix1; ++ix) {
            const QRgb s = src[ix];
            if (Keyed && (s & 0x00FFFFFF) == key) {
                continue;
            }
            QRgb& d = line[L + ix];
            d = qRgb((qRed(d) * keep + qRed(s) * Alpha) / 255,
                     (qGreen(d) * keep + qGreen(s) * Alpha) / 255,
                     (qBlue(d) * keep + qBlue(s) * Alpha) / 255);
        }
    }
}

// Pixel geometry by the geometry rule.
void PixelGeometry(const TRectGeometry& G, double Scale, int& L, int& T, int& W, int& H) {
    // With Absolute set, the fields are already pixels; otherwise each is scaled and rounded on
    // its own.
    if (G.Absolute) {
        L = G.Left;
        T = G.Top;
        W = G.Width;
        H = G.Height;
    } else {
        L = Scaled(G.Left, Scale);
        T = Scaled(G.Top, Scale);
        W = Scaled(G.Width, Scale);
        H = Scaled(G.Height, Scale);
    }
    // With Centered set, Left marks the middle: a 15-pixel mark at pixel 100 starts at 93.
    if (G.Centered) {
        L -= W / 2;
    }
}

// A line from (X1, Y1) towards (X2, Y2), the end point left out; the chart
// draws only horizontal and vertical lines. Pixels outside Target are skipped.
void Line(QImage& Target, int X1, int Y1, int X2, int Y2, QRgb Color) {
    const auto put = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < Target.width() && y < Target.height()) {
            reinterpret_cast<QRgb*>(Target.scanLine(y))[x] = Color;
        }
    };
    // A horizontal line is tested first, so equal end points draw nothing; a slanted pair draws
    // nothing too.
    if (Y1 == Y2) {
        for (int x = X1; x != X2; x += (X2 > X1 ? 1 : -1)) {
            put(x, Y1);
        }
    } else if (X1 == X2) {
        for (int y = Y1; y != Y2; y += (Y2 > Y1 ? 1 : -1)) {
            put(X1, y);
        }
    }
}

// Hour 24 closes the axis. The 12-hour form adds Hour / 13 to Hour % 13: 15 gives 1 + 2 = 3, 12
// gives 12 and 9 gives 9.
std::string HourLabel(int Hour, bool Hr24) {
    if (Hour == 24) {
        return Hr24 ? "24" : "12";
    }
    return std::to_string(Hr24 ? Hour : Hour / 13 + Hour % 13);
}

// The picture stretched over the affected pixels of its rectangle, blended;
// nearest-pixel stretching keeps a key colour exact.
void StretchBlend(const TAlphaBmp& Bmp, QImage& Target, double Scale, bool Keyed) {
    if (Bmp.Bitmap == nullptr || Bmp.Bitmap->isNull()) {
        return;
    }
    int L = 0, T = 0, W = 0, H = 0;
    PixelGeometry(Bmp, Scale, L, T, W, H);
    // A width or height below 2 would stretch the picture to nothing.
    if (W < 2 || H < 2) {
        return;
    }
    // The picture is stretched to W - 1 by H - 1, the area BlendRect would cover. It is converted
    // to RGB32 so BlendImage can read its rows as QRgb.
    const QImage img =
        Bmp.Bitmap->scaled(W - 1, H - 1, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .convertToFormat(QImage::Format_RGB32);
    BlendImage(Target, L, T, img, Bmp.Alpha, Keyed, Bmp.KeyColor);
}

}  // namespace

// ------------------------------------------------------------ the objects

void TColorRect::Draw(QImage& Target, double Scale) const {
    // The position is in units and is scaled here; the blend covers W - 1 by H - 1 pixels.
    int L = 0, T = 0, W = 0, H = 0;
    PixelGeometry(*this, Scale, L, T, W, H);
    BlendRect(Target, L, T, W, H, Color, Alpha);
}

void TAlphaBmp::Draw(QImage& Target, double Scale) const {
    // Keyed pictures go through DrawKeyed, so pixels of KeyColor are left alone.
    if (Keyed) {
        DrawKeyed(Target, Scale);
        return;
    }
    StretchBlend(*this, Target, Scale, false);
}

void TAlphaBmp::DrawKeyed(QImage& Target, double Scale) const {
    StretchBlend(*this, Target, Scale, true);
}

// ------------------------------------------------------------ the painter

namespace {

TSmokyLabel MakeLabel(int X, int Y, QRgb Color, std::uint8_t Alpha, const char* Prefix = "") {
    TSmokyLabel l;
    l.X = X;
    l.Y = Y;
    l.Color = Color;
    l.Alpha = Alpha;
    l.Prefix = Prefix;
    return l;
}

// A moonrise or moonset mark: centred on its time, its yellow ground keyed out.
TAlphaBmp MakeMoonMark(int Top) {
    // Left is set per row from the mark's time. The Red key here is replaced in DrawResultRow by
    // the mark picture's corner pixel once the pictures are attached.
    TAlphaBmp b;
    b.Alpha = 150;
    b.Top = Top;
    b.Width = 15;
    b.Height = 9;
    b.Keyed = true;
    b.KeyColor = rowcolors::Red;
    b.Centered = true;
    return b;
}

}  // namespace

// The label positions are in grid units. lblSunUp's prefix is replaced on each row by the day's
// sun state.
TResultRowPainter::TResultRowPainter(const TRowPictures& Pictures)
    : Pictures_(Pictures),
      lblLocation(MakeLabel(4, 4, rowcolors::Black, 50)),
      lblEvaluation(MakeLabel(200, 22, rowcolors::Maroon, 50)),
      lblSunUp(MakeLabel(320, 4, rowcolors::Red, 50, "Sun up: ")),
      lblMoonUp(MakeLabel(4, 22, rowcolors::White, 80, "Moon up: ")),
      abMoonRise(MakeMoonMark(111)),
      abMoonSet(MakeMoonMark(110)) {
    // The SansSerif hint lets Qt pick some sans-serif family when Arial is not installed.
    Font_.setFamily(QStringLiteral("Arial"));
    Font_.setStyleHint(QFont::SansSerif);
    // The peak label is centred on the bar's time and lifted above its top; DrawPeak fills in the
    // rest on each call.
    lblPeak.Alpha = 50;
    lblPeak.Centered = true;
    lblPeak.Above = true;
    abSunBar.Alpha = 180;
    // Top 110 and height 11 put the daylight bar on the dark band that the plain background draws
    // at the same units.
    abSunBar.Top = 110;
    abSunBar.Height = 11;
    abPeak.Alpha = 200;
    abPeak.Centered = true;
}

int TResultRowPainter::TimeToX(TDateTime T) const {
    // There is a 10-unit margin, then 500 units per day: noon on a 520-pixel row gives 260.
    return RoundEven(Frac(T) * (500 * gScale) + 10 * gScale);
}

int TResultRowPainter::TimeToX0(TDateTime T) {
    // This gives grid units for geometry that PixelGeometry scales later. A missing time (-1)
    // gives 0.
    return T == -1 ? 0 : RoundEven(Frac(T) * 500 + 10);
}

int TResultRowPainter::SpanWidth(TDateTime A, TDateTime B) {
    if (A == -1 || B == -1) {
        return 0;
    }
    // For example, 06:00 to 18:00 gives 0.5 * 500 = 250 units. Only the fractions count, and the
    // absolute value keeps the width positive when B comes before A within the day.
    return std::abs(RoundEven((Frac(B) - Frac(A)) * 500));
}

const QImage& TResultRowPainter::Stretched(const QImage& Source, int Width, int Height,
                                           bool Smooth) {
    // The key does not include Smooth, so the first request for a source and size decides the
    // smoothing. A returned reference stays valid until a later call clears the map.
    const auto key = std::make_tuple(Source.cacheKey(), Width, Height);
    auto it = Stretched_.find(key);
    if (it == Stretched_.end()) {
        if (Stretched_.size() > 64) {
            Stretched_.clear();  // a width no longer shown
        }
        QImage img = Source
                         .scaled(Width, Height, Qt::IgnoreAspectRatio,
                                 Smooth ? Qt::SmoothTransformation : Qt::FastTransformation)
                         .convertToFormat(QImage::Format_RGB32);
        it = Stretched_.emplace(key, std::move(img)).first;
    }
    return it->second;
}

const QImage& TResultRowPainter::MoonPicture(TDateTime Date, bool Reverse) {
    const auto key = std::make_pair(Date, Reverse);
    auto it = MoonPictures_.find(key);
    if (it == MoonPictures_.end()) {
        if (MoonPictures_.size() > 400) {
            MoonPictures_.clear();
        }
        // The caller must check that Pictures_.Moon is set; only the rotation differs between the
        // two pictures kept for a date.
        TMoonLook look = *Pictures_.Moon;
        look.Rotation = Reverse ? TRotate::rot_180 : TRotate::rot_none;
        it = MoonPictures_.emplace(key, ::MoonPicture(Date, look)).first;
    }
    return it->second;
}

void TResultRowPainter::DrawAlphaBmp(QImage& Target, const TAlphaBmp& Bmp) {
    // As TAlphaBmp::Draw, with the stretched picture kept for the next row.
    if (Bmp.Bitmap == nullptr || Bmp.Bitmap->isNull()) {
        return;
    }
    int L = 0, T = 0, W = 0, H = 0;
    PixelGeometry(Bmp, gScale, L, T, W, H);
    if (W < 2 || H < 2) {
        return;
    }
    // This keeps Bmp's own key setting, and it reads the stretched picture from the cache instead
    // of scaling on every row.
    BlendImage(Target, L, T, Stretched(*Bmp.Bitmap, W - 1, H - 1, false), Bmp.Alpha, Bmp.Keyed,
               Bmp.KeyColor);
}

TResultRowPainter::TCanvasFont& TResultRowPainter::CanvasFont() {
    // The pixel size and underline are the ones the last DrawLabel set.
    const auto key = std::make_pair(FontPixelSize_, FontUnderline_);
    auto it = Fonts_.find(key);
    if (it == Fonts_.end()) {
        if (Fonts_.size() > 16) {
            Fonts_.clear();  // sizes of widths no longer shown
            // PainterFont_ points into the map, so clearing it would leave that pointer dangling;
            // resetting it makes the next DrawText set the font again.
            PainterFont_ = nullptr;
        }
        QFont font = Font_;
        font.setPixelSize(FontPixelSize_);
        font.setUnderline(FontUnderline_);
        it = Fonts_.emplace(key, TCanvasFont(font)).first;
    }
    return it->second;
}

int TResultRowPainter::TextWidth(const std::string& Text) {
    TCanvasFont& font = CanvasFont();
    auto it = font.Widths.find(Text);
    if (it == font.Widths.end()) {
        // The widths are kept per font. Past 2000 entries the font's whole table is measured anew.
        if (font.Widths.size() > 2000) {
            font.Widths.clear();
        }
        it = font.Widths.emplace(Text, font.Metrics.horizontalAdvance(QString::fromStdString(Text)))
                 .first;
    }
    return it->second;
}

void TResultRowPainter::DrawText(int X, int Y, QRgb Color, const std::string& Text) {
    const TCanvasFont& font = CanvasFont();
    if (PainterFont_ != &font) {  // setting a font makes the painter look for it anew
        // The painter is valid only while DrawResultRow runs; the font is compared by address, so
        // it is set only when it changes.
        Painter_->setFont(font.Font);
        PainterFont_ = &font;
    }
    Painter_->setPen(QColor::fromRgb(Color));
    Painter_->setBrush(Qt::NoBrush);
    // QPainter takes a QPoint as the baseline, so the ascent is added to put the top of the text
    // at Y.
    Painter_->drawText(QPoint(X, Y + font.Metrics.ascent()), QString::fromStdString(Text));
}

void TResultRowPainter::DrawLabel(QImage& Target, const TSmokyLabel& Label) {
    int X = Label.Absolute ? Label.X : Scaled(Label.X, gScale);
    int Y = Label.Absolute ? Label.Y : Scaled(Label.Y, gScale);
    // The font is 11 units, at least 1 pixel, so text scales with the row.
    FontPixelSize_ = std::max(1, Scaled(11, gScale));
    FontUnderline_ = Label.Underline;
    const std::string text = Label.Prefix + Label.Text;
    const int w = TextWidth(text);
    const int h = CanvasFont().Metrics.height();
    if (Label.Centered) {
        // The box is w + 8 wide, so moving by w / 2 + 4 centres the box, not just the text, on X.
        X = X - w / 2 - 4;
    }
    // Inside the picture: a label pushed left ends with its box at the right
    // edge; one wider than the picture starts left of it.
    X = std::max(X, 0);
    // On a 520-pixel target with w = 100, X is at most 413; the box's last blended column is then
    // 413 + 106 = 519.
    X = std::min(X, Target.width() - (w + 7));
    if (Label.Above) {
        // An Above label sits its text height plus one pixel higher, so the box ends at the bar's
        // top.
        Y = Y - h - 1;
    }
    BlendRect(Target, X, Y, w + 8, h + 4, rowcolors::LabelBox, Label.Alpha);
    // The text is inset 4 pixels from the box's left edge and 2 from its top.
    DrawText(X + 4, Y + 2, Label.Color, text);
}

void TResultRowPainter::DrawHourLabel(int X, int Y, int Hour, bool Hr24, QRgb Color) {
    const std::string text = HourLabel(Hour, Hr24);
    // The label is centred on the tick by half its measured width.
    DrawText(X - TextWidth(text) / 2, Y, Color, text);
}

void TResultRowPainter::DrawPeak(QImage& Target, QRgb Color, int Chance, TDateTime Time, int Kind,
                                 bool Hr24) {
    if (Time == -1) {
        return;
    }
    // The picture is chosen by colour, and any colour but red, lime or yellow gets the night bar.
    if (Color == rowcolors::Red) {
        abPeak.Bitmap = &Pictures_.Major;
    } else if (Color == rowcolors::Lime) {
        abPeak.Bitmap = &Pictures_.Minor;
    } else if (Color == rowcolors::Yellow) {
        abPeak.Bitmap = &Pictures_.SmallGame;
    } else {
        abPeak.Bitmap = &Pictures_.Night;
    }
    // The bar is one hour wide: (1/12 - 1/24) * 500 = 20.83, rounded to 21 units.
    abPeak.Width = SpanWidth(1.0 / 24, 1.0 / 12);
    abPeak.Left = TimeToX0(Time);
    // The level is the chance, at least 1, plus 1 for either major, limited to 1..4. Chance 2 on a
    // major gives level 3: the bar is 48 units high with its top at 73. The base stays at unit
    // 121.
    int level = std::max(Chance, 1) + (Kind == 0 || Kind == 1 ? 1 : 0);
    level = std::clamp(level, 1, 4);
    abPeak.Height = 16 * level;
    abPeak.Top = 121 - 16 * level;
    DrawAlphaBmp(Target, abPeak);

    const int y = Scaled(120, gScale);
    // At scale 1, half is RoundEven(10.5) = 10, so a 20-pixel segment of the axis, centred on the
    // peak, takes the peak's colour.
    const int half = RoundEven(21 * gScale / 2);
    const int x1 = Scaled(abPeak.Left, gScale) - half;
    const int x2 = x1 + 2 * half;
    Line(Target, x1, y, x2, y, Color);

    const int y2 = y + Scaled(4, gScale);
    // gHourX was filled by this row's axis loop, so this must run after it. Ticks inside the
    // segment are drawn again, with their labels, in the peak's colour.
    for (int i = 0; i <= 24; ++i) {
        const int x = gHourX[static_cast<std::size_t>(i)];
        if (x >= x1 && x <= x2) {
            Line(Target, x, y, x, y2, Color);
            DrawHourLabel(x, y2 + 1, i, Hr24, Color);
        }
    }

    // Lime peaks get green text, and only the first major is underlined.
    lblPeak.Color = Color == rowcolors::Lime ? rowcolors::Green : Color;
    lblPeak.Underline = Kind == 0;
    lblPeak.Text = FormatClockTime(Time, Hr24);
    lblPeak.X = abPeak.Left;
    lblPeak.Y = abPeak.Top;
    DrawLabel(Target, lblPeak);
}

void TResultRowPainter::DrawResultRow(QImage& Target, const TResultRowData& Day, int Activity,
                                      const TRowOptions& Options) {
    if (Target.isNull() || Target.width() < 1 || Target.height() < 1) {
        return;
    }
    // Every blend reads and writes scan lines as QRgb, which needs 32-bit pixels.
    if (Target.format() != QImage::Format_RGB32) {
        Target = Target.convertToFormat(QImage::Format_RGB32);
    }
    // The row's blends and Qt's text shaping run many SSE instructions; the
    // event loop's library code may have left the upper vector state dirty.
    qv::ClearUpperVectorState();
    const int width = Target.width();
    const int height = Target.height();
    gScale = width / kGridWidth;
    // One painter writes the texts and the moon; the blends write the
    // pixels between its calls.
    QPainter painter(&Target);
    Painter_ = &painter;
    PainterFont_ = nullptr;
    // Its destructor clears Painter_ on every return. Being declared after the painter, it runs
    // before the painter is destroyed.
    const struct TEnd {
        TResultRowPainter& Self;
        ~TEnd() { Self.Painter_ = nullptr; }
    } end{*this};

    // Background.
    if (Options.Background && !Pictures_.Background.isNull()) {
        // The background is stretched smoothly to the exact row size and copied line by line. Both
        // images are RGB32 and the same width, so the line lengths match.
        const QImage& bg = Stretched(Pictures_.Background, width, height, true);
        for (int y = 0; y < height; ++y) {
            std::copy_n(bg.constScanLine(y), bg.bytesPerLine(), Target.scanLine(y));
        }
    } else {
        // Plain sky with the dark band behind the daylight bar and the
        // olive band behind the axis.
        Target.fill(rowcolors::SkyBlue);
        // Each band spans units 10 to 510, the width of the axis.
        const auto band = [&](QRgb Color, std::uint8_t Alpha, int Top, int Height) {
            TColorRect r;
            r.Color = Color;
            r.Alpha = Alpha;
            r.Left = 10;
            r.Top = Top;
            r.Width = 500;
            r.Height = Height;
            r.Draw(Target, gScale);
        };
        band(rowcolors::Black, 100, 110, 11);
        band(rowcolors::LabelBox, 170, 120, 18);
    }

    // Labels.
    const TSunDay sun = Day.Sun;
    lblSunUp.Prefix = sun == TSunDay::DownAllDay ? "Sun down: " : "Sun up: ";
    lblLocation.Text = Day.LocationText;
    lblEvaluation.Text = Day.EvaluationText;
    lblSunUp.Text = Day.SunUpText;
    lblMoonUp.Text = Day.MoonUpText;
    // Later labels are drawn over earlier ones where their boxes overlap.
    DrawLabel(Target, lblLocation);
    DrawLabel(Target, lblEvaluation);
    DrawLabel(Target, lblSunUp);
    DrawLabel(Target, lblMoonUp);

    // The moon, top right; its black ground and shadow let the sky through.
    if (Pictures_.Moon) {
        // The moon is a 32-unit square, 4 units in from the top-right corner.
        const int m = Scaled(4, gScale);
        const int s = Scaled(32, gScale);
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRect(width - m - s, m, s, s), MoonPicture(Day.Date, Day.ReverseMoon));
        painter.restore();
    }

    // Axis and hour ticks.
    const int yA = Scaled(120, gScale);
    // At scale 1, 0.9999 gives pixel 510. Line leaves out its end point, so the axis covers
    // 10..509.
    Line(Target, TimeToX(0), yA, TimeToX(0.9999), yA, rowcolors::White);
    const int yT = yA + Scaled(4, gScale);
    const double rise = Frac(Day.SunRise);
    const double set = Frac(Day.SunSet);
    QRgb tickColor = rowcolors::White;
    for (int h = 0; h <= 23; ++h) {
        const double t = h / 24.0;
        // With sunrise at 0.25 (06:00) and sunset at 0.75 (18:00), hours 6 to 18 get yellow ticks.
        const bool light =
            sun == TSunDay::UpAllDay || (sun == TSunDay::RisesOrSets && rise <= t && t <= set);
        tickColor = light ? rowcolors::Yellow : rowcolors::White;
        const int x = TimeToX(t);
        gHourX[static_cast<std::size_t>(h)] = x;
        Line(Target, x, yA, x, yT, tickColor);
        DrawHourLabel(x, yT + 1, h, Options.Hr24, tickColor);
    }
    // Frac(1) would be 0, so a time just short of midnight puts the closing tick at the right end:
    // 509.79 rounds to 510. It keeps the colour of hour 23 from the loop.
    const int xLast = TimeToX(1 - 1.0 / 2400);
    gHourX[24] = xLast;
    Line(Target, xLast, yA, xLast, yT, tickColor);
    DrawHourLabel(xLast, yT + 1, 24, Options.Hr24, tickColor);

    // Daylight bar.
    if (abSunBar.Bitmap == nullptr) {
        abSunBar.Bitmap = &Pictures_.SunBar;
    }
    // Otherwise the bar runs from sunrise to sunset. If either time is -1, SpanWidth gives 0 and
    // DrawAlphaBmp draws nothing.
    if (sun == TSunDay::UpAllDay) {  // from midnight to midnight
        abSunBar.Left = TimeToX0(0);
        abSunBar.Width = 500;
    } else {
        abSunBar.Left = TimeToX0(Day.SunRise);
        abSunBar.Width = SpanWidth(Day.SunRise, Day.SunSet);
    }
    DrawAlphaBmp(Target, abSunBar);

    // Peaks.
    const int chance = std::clamp(Day.Chance, 0, 4);
    // Fishing shows both majors and both minors. Other activities show the first major when
    // InPeriodWindow accepts it or NightPeaks is set, and the second only with MinorPeaks. The
    // second is drawn as kind 2, so it gets no extra level and no underline.
    if (Activity == 0) {
        DrawPeak(Target, rowcolors::Red, chance, Day.Major1, 0, Options.Hr24);
        DrawPeak(Target, rowcolors::Red, chance, Day.Major2, 1, Options.Hr24);
        DrawPeak(Target, rowcolors::Lime, chance, Day.Minor1, 2, Options.Hr24);
        DrawPeak(Target, rowcolors::Lime, chance, Day.Minor2, 2, Options.Hr24);
    } else {
        if (InPeriodWindow(Day.SunUp, Day.Major1, Day.SunRise, Day.SunSet) || Options.NightPeaks) {
            DrawPeak(Target, rowcolors::Red, chance, Day.Major1, 0, Options.Hr24);
        }
        if (Options.MinorPeaks) {
            DrawPeak(Target, rowcolors::Red, chance, Day.Major2, 2, Options.Hr24);
        }
    }

    // Grid: the tops of the four bar levels, dashed.
    if (Options.Grid) {
        // The lines lie at 121 - 16k units, the tops of the peak bars for levels 1..4.
        const int base = Scaled(121, gScale);
        const int step = Scaled(16, gScale);
        for (int k = 1; k <= 4; ++k) {
            const int y = base - k * step;
            if (y < 0 || y >= height) {
                continue;
            }
            auto* line = reinterpret_cast<QRgb*>(Target.scanLine(y));
            for (int x = 0; x < width - 1; ++x) {
                if (x % 24 < 18) {  // 18 on, 6 off
                    line[x] = rowcolors::Grey;
                }
            }
        }
    }

    // Moonrise and moonset marks.
    if (Options.MoonTimes) {
        // This happens once. The key is taken from the mark's corner pixel, which is its ground
        // colour, so only the triangle is blended.
        if (abMoonRise.Bitmap == nullptr && !Pictures_.MoonRise.isNull()) {
            abMoonRise.Bitmap = &Pictures_.MoonRise;
            abMoonSet.Bitmap = &Pictures_.MoonSet;
            abMoonRise.KeyColor = Pictures_.MoonRise.pixel(0, 0);
            abMoonSet.KeyColor = abMoonRise.KeyColor;
        }
        // Both marks use the same width and are centred on their times, one unit apart in height.
        abMoonRise.Left = TimeToX0(Day.MoonRise);
        abMoonSet.Left = TimeToX0(Day.MoonSet);
        DrawAlphaBmp(Target, abMoonRise);
        DrawAlphaBmp(Target, abMoonSet);
    }
}
