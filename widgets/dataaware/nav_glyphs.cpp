/*
 * Paints each navigator glyph into a transparent square pixmap at run time and wraps it in a
 * QIcon. A first switch picks the ink by kind and a second draws the shape. Every coordinate is a
 * fraction of the size, so the picture scales with sizePx.
 */
#include "nav_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qv {

namespace {

// Fills a triangle w wide and h high, centred on yMid. With left true its point is at x and its
// flat side at x + w; otherwise the reverse. The fill takes the painter's pen colour, so the pen
// must be set before this is called.
void Triangle(QPainter& p, double x, double yMid, double w, double h, bool left) {
    QPainterPath path;
    if (left) {
        path.moveTo(x + w, yMid - h / 2);
        path.lineTo(x, yMid);
        path.lineTo(x + w, yMid + h / 2);
    } else {
        path.moveTo(x, yMid - h / 2);
        path.lineTo(x + w, yMid);
        path.lineTo(x, yMid + h / 2);
    }
    path.closeSubpath();
    p.fillPath(path, p.pen().color());
}

}  // namespace

QIcon NavGlyph(NavGlyphKind kind, int sizePx) {
    QPixmap pixmap(sizePx, sizePx);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = sizePx;
    const double mid = s / 2;
    QColor ink(40, 40, 40);
    switch (kind) {
        case NavGlyphKind::Delete:
        case NavGlyphKind::Cancel:
            ink = QColor(170, 30, 30);
            break;
        case NavGlyphKind::Post:
        case NavGlyphKind::Insert:
            ink = QColor(20, 110, 40);
            break;
        default:
            break;
    }
    // The stroke is s/8 wide but at least 1.5: 2 pixels at the default 16, 1.5 at 8.
    p.setPen(QPen(ink, std::max(1.5, s / 8), Qt::SolidLine, Qt::RoundCap));
    switch (kind) {
        case NavGlyphKind::First:
            // At 16 pixels the bar spans x 3.5 to 5.1, and the triangle runs from its point at 5.6
            // to its flat side at 12.
            p.fillRect(QRectF(s * 0.22, s * 0.25, s * 0.1, s * 0.5), ink);
            Triangle(p, s * 0.35, mid, s * 0.4, s * 0.5, true);
            break;
        case NavGlyphKind::Prior:
            Triangle(p, s * 0.3, mid, s * 0.4, s * 0.5, true);
            break;
        case NavGlyphKind::Next:
            Triangle(p, s * 0.3, mid, s * 0.4, s * 0.5, false);
            break;
        case NavGlyphKind::Last:
            Triangle(p, s * 0.25, mid, s * 0.4, s * 0.5, false);
            p.fillRect(QRectF(s * 0.68, s * 0.25, s * 0.1, s * 0.5), ink);
            break;
        case NavGlyphKind::Insert:
            p.drawLine(QPointF(s * 0.25, mid), QPointF(s * 0.75, mid));
            p.drawLine(QPointF(mid, s * 0.25), QPointF(mid, s * 0.75));
            break;
        case NavGlyphKind::Delete:
            p.drawLine(QPointF(s * 0.25, mid), QPointF(s * 0.75, mid));
            break;
        case NavGlyphKind::Edit: {
            QPainterPath path;  // a raised triangle: the row is open for changes
            path.moveTo(s * 0.25, s * 0.7);
            path.lineTo(mid, s * 0.3);
            path.lineTo(s * 0.75, s * 0.7);
            path.closeSubpath();
            p.fillPath(path, ink);
            break;
        }
        case NavGlyphKind::Post:
            p.drawLine(QPointF(s * 0.22, s * 0.52), QPointF(s * 0.42, s * 0.72));
            p.drawLine(QPointF(s * 0.42, s * 0.72), QPointF(s * 0.78, s * 0.3));
            break;
        case NavGlyphKind::Cancel:
            p.drawLine(QPointF(s * 0.28, s * 0.28), QPointF(s * 0.72, s * 0.72));
            p.drawLine(QPointF(s * 0.72, s * 0.28), QPointF(s * 0.28, s * 0.72));
            break;
        case NavGlyphKind::Refresh:
            // Qt angles are in sixteenths of a degree: the arc starts at 60 degrees and sweeps 280
            // counterclockwise, leaving an 80-degree gap on the right.
            p.drawArc(QRectF(s * 0.25, s * 0.25, s * 0.5, s * 0.5), 60 * 16, 280 * 16);
            break;
    }
    return QIcon(pixmap);
}

}  // namespace qv
