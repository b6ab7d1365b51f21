#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QRgb>

#include "astronomy/moon_picture.h"
#include "platform/datetime.h"
#include "solunar/chance_rating.h"

class QPainter;

// The day chart of one stored result: a 520 x 140 unit grid scaled to the
// row's width, with the location and rating texts, the moon, a 24-hour axis
// coloured by daylight, a translucent daylight bar and the peak periods as
// translucent bars whose height follows the rating. Pure painting onto a
// QImage: the caller reads the record and the options (result_row_data.h).

// Colours of the chart, by their RGB.
namespace rowcolors {
inline constexpr QRgb Black = 0xFF000000;
inline constexpr QRgb Maroon = 0xFF800000;
inline constexpr QRgb Red = 0xFFFF0000;
inline constexpr QRgb Lime = 0xFF00FF00;
inline constexpr QRgb Green = 0xFF008000;
inline constexpr QRgb Yellow = 0xFFFFFF00;
inline constexpr QRgb White = 0xFFFFFFFF;
inline constexpr QRgb Grey = 0xFF808080;
inline constexpr QRgb SkyBlue = 0xFFA6CAF0;
inline constexpr QRgb LabelBox = 0xFF6D6F4A;
}  // namespace rowcolors

// Round to the nearest integer, halves to even.
int RoundEven(double Value);
// The fraction of a time; negative for a negative value.
double Frac(double Value);

// Blends one channel: (old x (255 - A) + source x A) div 255.
inline int BlendChannel(int Old, int Source, int Alpha) {
    return (Old * (255 - Alpha) + Source * Alpha) / 255;
}

// The pictures the chart is drawn with, and how its moon looks.
struct TRowPictures {
    QImage Background;  // 520 x 140: sky, dark band, olive band, white last row
    QImage SunBar;      // 257 x 16
    QImage MoonRise;    // 15 x 9, triangle up on a yellow ground
    QImage MoonSet;     // 15 x 9, triangle down
    QImage Major;       // 20 x 62, red
    QImage Minor;       // 20 x 62, lime
    QImage SmallGame;   // 20 x 76, yellow
    QImage Night;       // 20 x 76, blue
    // The moon's picture, turned by the day's ReverseMoon; none: no moon.
    std::optional<TMoonLook> Moon;
};

// The eight pictures, drawn in code.
TRowPictures MakeRowPictures();

// One stored day as the chart shows it, its texts already in display form.
struct TResultRowData {
    std::string LocationText;    // "Name, Tue, 03/12/2024"
    std::string EvaluationText;  // "Full moon: Good day"
    std::string SunUpText;       // time span sunrise - sunset, or "all day"
    std::string MoonUpText;
    TDateTime Date = 0;
    TDateTime SunRise = -1, SunSet = -1, MoonRise = -1, MoonSet = -1;
    TDateTime Major1 = -1, Major2 = -1, Minor1 = -1, Minor2 = -1;
    bool SunUp = false;
    // Daylight from sunrise to sunset, or all day, or none.
    TSunDay Sun = TSunDay::RisesOrSets;
    bool ReverseMoon = false;
    int Chance = 0;  // 0..4
};

// The options the chart reads, resolved for the activity drawn.
struct TRowOptions {
    bool Background = true;
    bool Hr24 = false;
    bool Grid = false;
    bool MoonTimes = false;
    bool NightPeaks = false;
    bool MinorPeaks = false;  // the second major on hunting charts
};

// Pixel geometry, position in picture units unless Absolute.
struct TRectGeometry {
    std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    bool Absolute = false;
    bool Centered = false;
};

// A translucent colour rectangle.
struct TColorRect : TRectGeometry {
    std::uint8_t Alpha = 0;
    QRgb Color = rowcolors::Black;
    void Draw(QImage& Target, double Scale) const;
};

// A translucent picture stretched into a rectangle; Keyed leaves the target
// alone where the stretched picture has KeyColor.
struct TAlphaBmp : TRectGeometry {
    const QImage* Bitmap = nullptr;
    std::uint8_t Alpha = 0;
    QRgb KeyColor = rowcolors::Black;
    bool Keyed = false;
    void Draw(QImage& Target, double Scale) const;
    void DrawKeyed(QImage& Target, double Scale) const;
};

// A text on a translucent box.
struct TSmokyLabel {
    std::string Prefix;
    std::uint8_t Alpha = 0;
    std::int32_t X = 0, Y = 0;
    bool Underline = false;
    QRgb Color = rowcolors::Black;
    std::string Text;
    bool Absolute = false;
    bool Centered = false;
    bool Above = false;
};

// Draws result rows; holds the chart's shared objects between rows. Not
// reentrant: one painter serves all rows of a page, on the main thread.
class TResultRowPainter {
  public:
    explicit TResultRowPainter(const TRowPictures& Pictures);

    // Draws the day into Target, sized to the row (at least 1 x 1).
    // Activity 0 fishing, 1 big game, 2 (or any other) small game.
    void DrawResultRow(QImage& Target, const TResultRowData& Day, int Activity,
                       const TRowOptions& Options);

    // Position functions of the scale of the picture drawn last.
    int TimeToX(TDateTime T) const;
    static int TimeToX0(TDateTime T);
    static int SpanWidth(TDateTime A, TDateTime B);

    double gScale = 1;
    // Pixel x of each hour tick of the picture drawn last.
    std::array<int, 25> gHourX{};

  private:
    // The canvas font of a pixel size and underline with its metrics and the
    // widths measured with it: finding fonts and shaping texts are the costly
    // part of a row, and the rows repeat their hour labels.
    struct TCanvasFont {
        explicit TCanvasFont(const QFont& F) : Font(F), Metrics(F) {}
        QFont Font;
        QFontMetrics Metrics;
        std::map<std::string, int> Widths;
    };
    // The font as the last label left it.
    TCanvasFont& CanvasFont();
    int TextWidth(const std::string& Text);
    // Text with its top at Y, through the row's painter.
    void DrawText(int X, int Y, QRgb Color, const std::string& Text);
    void DrawLabel(QImage& Target, const TSmokyLabel& Label);
    // Kind 0 first major, 1 second major, 2 minor.
    void DrawPeak(QImage& Target, QRgb Color, int Chance, TDateTime Time, int Kind, bool Hr24);
    void DrawHourLabel(int X, int Y, int Hour, bool Hr24, QRgb Color);
    void DrawAlphaBmp(QImage& Target, const TAlphaBmp& Bmp);
    const QImage& Stretched(const QImage& Source, int Width, int Height, bool Smooth);
    // The moon component's picture of a date and turn; redrawing it decodes
    // the face anew, so the pictures of the rows shown are kept.
    const QImage& MoonPicture(TDateTime Date, bool Reverse);

    const TRowPictures& Pictures_;
    QFont Font_;  // family and style of the canvas font
    int FontPixelSize_ = 11;
    bool FontUnderline_ = false;
    std::map<std::pair<int, bool>, TCanvasFont> Fonts_;
    QPainter* Painter_ = nullptr;               // while DrawResultRow runs
    const TCanvasFont* PainterFont_ = nullptr;  // the font set on it

    TSmokyLabel lblLocation, lblEvaluation, lblSunUp, lblMoonUp, lblPeak;
    TAlphaBmp abSunBar, abMoonRise, abMoonSet, abPeak;

    // Stretched pictures by source, width and height; the row width rarely
    // changes, so a handful of sizes serve every row.
    std::map<std::tuple<qint64, int, int>, QImage> Stretched_;
    std::map<std::pair<TDateTime, bool>, QImage> MoonPictures_;
};
