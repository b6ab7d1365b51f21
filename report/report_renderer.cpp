#include "report/report_renderer.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryFile>

#include "platform/exception.h"

namespace qv::report {

namespace {

// Room between a text and the edges of its rectangle. A line of text sits
// at the top of its rectangle, so that texts of one row share a baseline
// whatever the heights of their rectangles.
constexpr double kTextPaddingUnits = 2;

// A text a little wider than its rectangle (a page count of five digits in
// its four-digit room) is drawn in a font small enough to fit, down to this
// share of its size; a text wider still is cut at the rectangle's edge.
constexpr double kSmallestFitScale = 0.75;

Qt::Alignment AlignmentOf(THorzAlign Align) {
    switch (Align) {
        case THorzAlign::Center:
            return Qt::AlignHCenter;
        case THorzAlign::Right:
            return Qt::AlignRight;
        case THorzAlign::Left:
            break;
    }
    return Qt::AlignLeft;
}

class TPrimitivePainter {
  public:
    TPrimitivePainter(QPainter& Painter, double DeviceDpiY) : p(Painter), DpiY_(DeviceDpiY) {}

    void operator()(const TTextPrimitive& t) const {
        if (t.Text.empty()) {
            return;
        }
        QFont font(QString::fromStdString(t.Font.Family));
        // The painter draws in layout units; a font's point size becomes
        // device pixels at the device's resolution, so it is given in the
        // size that makes the glyphs PointSize points on the page.
        font.setPointSizeF(t.Font.PointSize * kUnitsPerInch / DpiY_);
        font.setBold(t.Font.Bold);
        p.setFont(font);
        p.setPen(QColor::fromRgba(t.Color));
        const QString text = QString::fromStdString(t.Text);
        // Measured in layout units: the font's size on the device is its
        // size in layout units.
        QFontMetricsF metrics(font, p.device());
        if (const double width = metrics.horizontalAdvance(text); width > t.Rect.width()) {
            // Half the padding is kept on each side, so that no glyph
            // touches the edge.
            const double scale = (t.Rect.width() - kTextPaddingUnits) / width;
            if (scale >= kSmallestFitScale) {
                font.setPointSizeF(font.pointSizeF() * scale);
                p.setFont(font);
                metrics = QFontMetricsF(font, p.device());
            }
        }
        // A text that fits its rectangle but not between the paddings takes
        // the paddings' room rather than being cut.
        const double room = t.Rect.width() - metrics.horizontalAdvance(text);
        const double side = std::clamp(room / 2, 0.0, kTextPaddingUnits);
        const double top = std::clamp(t.Rect.height() - metrics.height(), 0.0, kTextPaddingUnits);
        const QRectF box = t.Rect.adjusted(side, top, -side, 0);
        p.save();
        p.setClipRect(t.Rect, Qt::IntersectClip);
        p.drawText(box, static_cast<int>(AlignmentOf(t.Align) | Qt::AlignTop) | Qt::TextSingleLine,
                   text);
        p.restore();
    }

    void operator()(const TLinePrimitive& l) const {
        p.setPen(QPen(QColor::fromRgba(l.Color), l.Width, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(l.From, l.To);
    }

    void operator()(const TRectPrimitive& r) const {
        if (r.Filled) {
            p.fillRect(r.Rect, QColor::fromRgba(r.FillColor));
        }
        if (r.Framed) {
            p.setPen(QPen(QColor::fromRgba(r.FrameColor), r.FrameWidth, Qt::SolidLine,
                          Qt::SquareCap, Qt::MiterJoin));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.Rect);
        }
    }

    void operator()(const TImagePrimitive& i) const {
        if (!i.Image.isNull()) {
            p.drawImage(i.Rect, i.Image);
        }
    }

  private:
    QPainter& p;
    double DpiY_;
};

}  // namespace

void RenderPage(QPainter& Painter, const TPreparedPage& Page, const QRectF& Target) {
    if (Page.Width <= 0 || Page.Height <= 0) {
        return;
    }
    Painter.save();
    // Rules and frames stay crisp on screen; text and pictures are smoothed.
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.setRenderHint(QPainter::TextAntialiasing, true);
    Painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    Painter.translate(Target.topLeft());
    Painter.scale(Target.width() / Page.Width, Target.height() / Page.Height);
    Painter.setClipRect(QRectF(0, 0, Page.Width, Page.Height), Qt::IntersectClip);
    const double dpiY = Painter.device() != nullptr ? Painter.device()->logicalDpiY() : 96;
    const TPrimitivePainter draw(Painter, dpiY > 0 ? dpiY : 96);
    for (const TPrimitive& primitive : Page.Primitives) {
        std::visit(draw, primitive);
    }
    Painter.restore();
}

QImage RenderPageImage(const TPreparedPage& Page, double Scale) {
    const QSize size(qMax(1, qRound(Page.Width * Scale)), qMax(1, qRound(Page.Height * Scale)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    RenderPage(painter, Page, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

void PrepareReportPrinter(QPrinter& Printer, const std::string& Title) {
    Printer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    Printer.setFullPage(true);
    Printer.setDocName(QString::fromStdString(Title));
    Printer.setCreator(QString::fromStdString(Title));
}

void PrintReportPages(TReportPages& Pages, QPrinter& Printer, int From, int To,
                      const TPageProgress& Progress) {
    const int count = Pages.Count();
    const int first = From > 0 ? From : 1;
    const int last = To > 0 ? std::min(To, count) : count;
    const int total = std::max(0, last - first + 1);
    const auto carryOn = [&Progress, total](int Done) {
        return !Progress || Progress(Done, total);
    };
    // A painter left by an exception ends the job as it goes.
    QPainter painter;
    if (!painter.begin(&Printer)) {
        throw Exception("The printer could not start the report.");
    }
    for (int n = first; n <= last; ++n) {
        if (!carryOn(n - first)) {
            throw EReportStopped();
        }
        // Made before its sheet is begun: a page that cannot be made leaves
        // no blank sheet.
        const TPreparedPage page = Pages.Page(n - 1);
        if (n > first && !Printer.newPage()) {
            throw Exception("The printer could not start page " + std::to_string(n) + ".");
        }
        const QRectF sheet = Printer.paperRect(QPrinter::DevicePixel);
        RenderPage(painter, page, QRectF(QPointF(0, 0), sheet.size()));
    }
    if (!painter.end() || Printer.printerState() == QPrinter::Error) {
        throw Exception("The printer could not finish the report.");
    }
    if (Progress) {
        Progress(total, total);
    }
}

void PrintReportPages(const TPreparedReport& Report, QPrinter& Printer, int From, int To) {
    TPreparedPages pages(Report);
    PrintReportPages(pages, Printer, From, To);
}

void WriteReportPdf(TReportPages& Pages, const std::string& FileName,
                    const TPageProgress& Progress) {
    const QFileInfo target(QString::fromStdString(FileName));
    QTemporaryFile temporary(target.absolutePath() + "/." + target.fileName() + ".XXXXXX");
    if (!temporary.open()) {
        throw Exception("The PDF file \"" + FileName +
                        "\" could not be written: " + temporary.errorString().toStdString() + ".");
    }
    temporary.close();
    // A report is a document for the user, not a secret: readable as any
    // file the user saves.
    temporary.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                             QFileDevice::ReadGroup | QFileDevice::ReadOther);
    try {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(temporary.fileName());
        PrepareReportPrinter(printer, Pages.Title());
        PrintReportPages(Pages, printer, 0, 0, Progress);
    } catch (const EReportStopped&) {
        throw;
    } catch (const Exception&) {
        throw Exception("The PDF file \"" + FileName + "\" could not be written.");
    }
    std::error_code error;
    std::filesystem::rename(temporary.fileName().toStdString(), FileName, error);
    if (error) {
        throw Exception("The PDF file \"" + FileName +
                        "\" could not be written: " + error.message() + ".");
    }
    temporary.setAutoRemove(false);
}

void WriteReportPdf(const TPreparedReport& Report, const std::string& FileName) {
    TPreparedPages pages(Report);
    WriteReportPdf(pages, FileName);
}

}  // namespace qv::report
