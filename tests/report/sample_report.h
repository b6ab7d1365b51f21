#pragma once

#include <QColor>
#include <QImage>

#include "report/prepared_report.h"

namespace qvtest {

// A small prepared report holding one primitive of every kind on each of
// two pages, with a text outside ASCII and a picture with transparency.
inline qv::report::TPreparedReport SampleReport() {
    using namespace qv::report;
    TPreparedReport report;
    report.Title = "Sample Report";
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(QColor(10, 20, 200, 255));
    picture.setPixelColor(0, 0, QColor(0, 0, 0, 0));
    for (int n = 1; n <= 2; ++n) {
        TPreparedPage& page = report.Pages.emplace_back();
        page.Width = 816;
        page.Height = 1056;
        page.Primitives.emplace_back(TRectPrimitive{"box", QRectF(40.5, 100, 688, 34), true,
                                                    qRgb(0, 128, 0), true, qRgb(0, 0, 0), 1});
        page.Primitives.emplace_back(TTextPrimitive{
            "title", QRectF(52, 60, 680, 26), "Page " + std::to_string(n) + " \u2666\u2666",
            TFontSpec{"DejaVu Sans", 16, true}, qRgb(255, 0, 0), THorzAlign::Center});
        page.Primitives.emplace_back(
            TLinePrimitive{"rule", QPointF(40, 300), QPointF(728, 300), qRgb(0, 0, 128), 1.0 / 3});
        page.Primitives.emplace_back(
            TImagePrimitive{"picture", QRectF(96, 200, 26, 19.5), NormalizedImage(picture)});
    }
    return report;
}

}  // namespace qvtest
