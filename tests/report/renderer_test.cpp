// The renderer: primitives land where the page puts them, in their colours,
// on any device; the diamond mark has a glyph.
#include <gtest/gtest.h>

#include <QPainter>

#include <vector>

#include "report/report_renderer.h"
#include "sample_report.h"

namespace {

using namespace qv::report;

// Pixels of the image whose colour is near Colour inside Rect (layout units
// at Scale).
int CountNear(const QImage& image, const QRectF& rect, double scale, QColor colour) {
    int n = 0;
    const QRect box =
        QRectF(rect.x() * scale, rect.y() * scale, rect.width() * scale, rect.height() * scale)
            .toAlignedRect()
            .intersected(image.rect());
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                             std::abs(c.blue() - colour.blue()) <
                         60
                     ? 1
                     : 0;
        }
    }
    return n;
}

TEST(Renderer, DrawsEachPrimitiveInPlaceAndColourAtAnyScale) {
    const TPreparedPage page = qvtest::SampleReport().Pages[0];
    for (const double scale : {1.0, 2.5}) {
        SCOPED_TRACE(scale);
        const QImage image = RenderPageImage(page, scale);
        EXPECT_EQ(image.size(), QSize(qRound(816 * scale), qRound(1056 * scale)));
        // The green box, framed in black.
        EXPECT_EQ(QColor(image.pixel(QPoint(400 * scale, 117 * scale))), QColor(0, 128, 0));
        EXPECT_GT(CountNear(image, QRectF(40, 99, 688, 2), scale, Qt::black), 600 * scale);
        // The red title text inside its rectangle and nowhere left of it.
        EXPECT_GT(CountNear(image, QRectF(52, 60, 680, 26), scale, Qt::red), 50);
        EXPECT_EQ(CountNear(image, QRectF(0, 60, 50, 26), scale, Qt::red), 0);
        // The picture, scaled into its box.
        EXPECT_GT(CountNear(image, QRectF(97, 201, 24, 17), scale, QColor(10, 20, 200)),
                  300 * scale * scale);
        // Outside everything the page stays white.
        EXPECT_EQ(QColor(image.pixel(QPoint(10 * scale, 1000 * scale))), QColor(Qt::white));
    }
}

TEST(Renderer, TheDiamondMarkHasAGlyphInTheMarkFont) {
    TPreparedPage page;
    page.Width = 100;
    page.Height = 40;
    page.Primitives.emplace_back(
        TTextPrimitive{"marks", QRectF(10, 10, 48, 18), "\u2666\u2666\u2666",
                       TFontSpec{"DejaVu Sans", 10, false}, qRgb(255, 0, 0), THorzAlign::Left});
    const QImage image = RenderPageImage(page, 4);
    const QFontMetricsF metrics(QFont("DejaVu Sans"));
    EXPECT_TRUE(metrics.inFont(QChar(0x2666)));
    // Three solid diamonds: a good part of their row is red.
    EXPECT_GT(CountNear(image, QRectF(10, 10, 48, 18), 4, Qt::red), 400);
}

TEST(Renderer, TextIsClippedToItsRectangle) {
    TPreparedPage page;
    page.Width = 200;
    page.Height = 40;
    page.Primitives.emplace_back(TTextPrimitive{"long", QRectF(10, 10, 30, 18),
                                                "A text far too long for its box", TFontSpec{},
                                                qRgb(0, 0, 0), THorzAlign::Left});
    const QImage image = RenderPageImage(page, 2);
    EXPECT_GT(CountNear(image, QRectF(10, 10, 30, 18), 2, Qt::black), 20);
    EXPECT_EQ(CountNear(image, QRectF(41, 0, 159, 40), 2, Qt::black), 0);
}

// A page count of five digits in the page header's room for four: all five
// are drawn whole, in a smaller font, rather than the first being cut at
// the rectangle's left edge (where a cut glyph leaves ink).
TEST(Renderer, ATextALittleTooWideIsDrawnWholeInASmallerFont) {
    const QRectF room(60, 10, 32, 18);
    TPreparedPage page;
    page.Width = 120;
    page.Height = 40;
    page.Primitives.emplace_back(TTextPrimitive{"memTotalPages", room, "12500", TFontSpec{},
                                                qRgb(0, 0, 0), THorzAlign::Right});
    for (const double scale : {1.0, 2.0, 4.0}) {
        SCOPED_TRACE(scale);
        const QImage image = RenderPageImage(page, scale);
        // The columns of the rectangle that hold ink, as runs: one a digit.
        std::vector<bool> inked;
        for (int x = qRound(room.left() * scale); x < qRound(room.right() * scale); ++x) {
            inked.push_back(CountNear(image,
                                      QRectF(x / scale, room.top(), 1 / scale, room.height()),
                                      scale, Qt::black) > 0);
        }
        int runs = 0;
        for (std::size_t i = 0; i < inked.size(); ++i) {
            runs += inked[i] && (i == 0 || !inked[i - 1]) ? 1 : 0;
        }
        if (scale >= 4) {  // smaller, the digits' shades run together
            EXPECT_EQ(runs, 5);
        }
        EXPECT_FALSE(inked.front()) << "the first digit is cut at the rectangle's left edge";
    }
}

}  // namespace
