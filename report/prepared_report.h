#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QRgb>

// A prepared report: finished pages of drawing primitives, ready for the
// screen, a printer or a PDF file. Coordinates and sizes are layout units,
// 1/96 inch, measured from the page's top-left corner, so a page looks the
// same on every device.
namespace qv::report {

inline constexpr double kUnitsPerInch = 96.0;

enum class THorzAlign : std::uint8_t { Left, Center, Right };

struct TFontSpec {
    std::string Family = "Arial";
    double PointSize = 10;
    bool Bold = false;

    bool operator==(const TFontSpec&) const = default;
};

// One line of text at the top of Rect, clipped to it; a little room is kept
// to the edges where the text leaves it.
struct TTextPrimitive {
    std::string Name;  // the layout object it came from
    QRectF Rect;
    std::string Text;  // UTF-8
    TFontSpec Font;
    QRgb Color = 0xff000000;
    THorzAlign Align = THorzAlign::Left;

    bool operator==(const TTextPrimitive&) const = default;
};

struct TLinePrimitive {
    std::string Name;
    QPointF From, To;
    QRgb Color = 0xff000000;
    double Width = 1;

    bool operator==(const TLinePrimitive&) const = default;
};

// A rectangle with an optional fill and an optional frame.
struct TRectPrimitive {
    std::string Name;
    QRectF Rect;
    bool Filled = false;
    QRgb FillColor = 0xffffffff;
    bool Framed = false;
    QRgb FrameColor = 0xff000000;
    double FrameWidth = 1;

    bool operator==(const TRectPrimitive&) const = default;
};

// A picture scaled into Rect. Kept as Format_ARGB32 so that a saved and
// loaded report compares equal to the one it came from.
struct TImagePrimitive {
    std::string Name;
    QRectF Rect;
    QImage Image;

    bool operator==(const TImagePrimitive&) const = default;
};

using TPrimitive = std::variant<TTextPrimitive, TLinePrimitive, TRectPrimitive, TImagePrimitive>;

// The name of the layout object a primitive came from.
const std::string& PrimitiveName(const TPrimitive& Primitive);

struct TPreparedPage {
    double Width = 0;  // layout units
    double Height = 0;
    std::vector<TPrimitive> Primitives;  // in drawing order

    bool operator==(const TPreparedPage&) const = default;

    // The text primitives of a layout object, in drawing order.
    std::vector<const TTextPrimitive*> TextsNamed(const std::string& Name) const;
    std::vector<const TImagePrimitive*> ImagesNamed(const std::string& Name) const;
};

struct TPreparedReport {
    // Caption of the preview window and name of the print job.
    std::string Title;
    std::vector<TPreparedPage> Pages;

    bool operator==(const TPreparedReport&) const = default;
};

// The image as a report keeps it.
QImage NormalizedImage(const QImage& Image);

}  // namespace qv::report
