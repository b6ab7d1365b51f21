/*
 * Draws each TArt onto a transparent, antialiased pixmap by painting on a 16 by 16 grid that
 * DrawArt scales to the requested size. The helpers share one QPainter, and pen and brush stay set
 * from one call to the next, so each helper sets what it needs before drawing and later shapes
 * inherit whatever it leaves. Navigator pictures go through their own routine, scaled by height
 * alone and shifted right so that their 16-unit symbol sits centred in a wider picture.
 */
#include "picture_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

namespace {

// Colours of the set: a calm blue, water green, warm orange and red.
const QColor kBlue(40, 96, 176);
const QColor kLightBlue(120, 170, 230);
const QColor kGreen(48, 140, 72);
const QColor kOrange(230, 140, 30);
const QColor kRed(196, 40, 40);
const QColor kGrey(96, 96, 96);
const QColor kPaper(250, 250, 244);
const QColor kGold(236, 196, 60);

// Everything is drawn on a 16 x 16 grid scaled to the picture's size.
void Pen(QPainter& p, const QColor& c, qreal w = 1.2) {
    // Round caps and joins; the width is in grid units, so the default 1.2 becomes 1.65 pixels in
    // a 22 x 22 picture.
    p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void Page(QPainter& p) {
    Pen(p, kGrey);
    p.setBrush(kPaper);
    // A sheet with its top-right corner cut off from (10, 1) to (13, 4).
    QPolygonF sheet{{3, 1}, {10, 1}, {13, 4}, {13, 15}, {3, 15}};
    p.drawPolygon(sheet);
    // The fold: a line down from the cut and then across to the right edge.
    p.drawPolyline(QPolygonF{{10, 1}, {10, 4}, {13, 4}});
}

void Lines(QPainter& p, int from, int to) {
    Pen(p, kLightBlue, 1);
    // One line every two units from from to to inclusive: Lines(p, 6, 12) draws at y 6, 8, 10 and
    // 12.
    for (int y = from; y <= to; y += 2) {
        p.drawLine(QPointF(5, y), QPointF(11, y));
    }
}

void Scissors(QPainter& p, const QColor& c) {
    Pen(p, c, 1.4);
    p.setBrush(Qt::NoBrush);
    // Two finger rings at the bottom, with the blades crossing from just above them up to the top
    // edge.
    p.drawEllipse(QPointF(4, 12), 2.2, 2.2);
    p.drawEllipse(QPointF(12, 12), 2.2, 2.2);
    p.drawLine(QPointF(5.5, 10.4), QPointF(11, 2));
    p.drawLine(QPointF(10.5, 10.4), QPointF(5, 2));
}

void Star(QPainter& p, QPointF centre, qreal r, const QColor& c) {
    QPolygonF star;
    // Ten corners 36 degrees apart, starting straight up (y grows downward) and alternating
    // between radius r and 0.45 r, give a five-pointed star with a point at the top.
    for (int i = 0; i < 10; ++i) {
        const qreal a = qDegreesToRadians(-90.0 + i * 36.0);
        const qreal rr = i % 2 == 0 ? r : r * 0.45;
        star << QPointF(centre.x() + rr * qCos(a), centre.y() + rr * qSin(a));
    }
    Pen(p, c.darker(140), 0.8);
    p.setBrush(c);
    p.drawPolygon(star);
}

void ClockFace(QPainter& p, QPointF c, qreal r) {
    Pen(p, kBlue, 1.2);
    p.setBrush(Qt::white);
    p.drawEllipse(c, r, r);
    Pen(p, kGrey, 1.2);
    // The long hand points straight up at 0.7 r, the short one to the right and slightly down at
    // half r.
    p.drawLine(c, QPointF(c.x(), c.y() - r * 0.7));
    p.drawLine(c, QPointF(c.x() + r * 0.5, c.y() + r * 0.1));
}

void Globe(QPainter& p, QPointF c, qreal r) {
    // The gradient's centre sits up and left of the globe's centre, so the lighter blue falls on
    // that side.
    QRadialGradient sea(c - QPointF(r / 3, r / 3), r * 1.4);
    sea.setColorAt(0, kLightBlue);
    sea.setColorAt(1, kBlue);
    Pen(p, kBlue.darker(130), 1);
    p.setBrush(sea);
    p.drawEllipse(c, r, r);
    p.setBrush(kGreen);
    // The land is filled without an outline once the sea's pen is dropped.
    p.setPen(Qt::NoPen);
    QPainterPath land;
    land.moveTo(c + QPointF(-r * 0.6, -r * 0.5));
    land.cubicTo(c + QPointF(-r * 0.1, -r * 0.9), c + QPointF(r * 0.2, -r * 0.2),
                 c + QPointF(-r * 0.1, r * 0.1));
    land.cubicTo(c + QPointF(-r * 0.3, r * 0.5), c + QPointF(-r * 0.8, r * 0.1),
                 c + QPointF(-r * 0.6, -r * 0.5));
    p.drawPath(land);
    p.drawEllipse(c + QPointF(r * 0.45, r * 0.35), r * 0.3, r * 0.22);
}

void Fish(QPainter& p, QPointF c, qreal s, const QColor& body) {
    QPainterPath fish;
    // The body runs from -5 s to +5 s about c along x, so s scales the whole fish; the eye placed
    // at +2.8 s makes it face right.
    fish.moveTo(c + QPointF(-5 * s, 0));
    fish.cubicTo(c + QPointF(-2 * s, -4 * s), c + QPointF(3 * s, -3 * s), c + QPointF(5 * s, 0));
    fish.cubicTo(c + QPointF(3 * s, 3 * s), c + QPointF(-2 * s, 4 * s), c + QPointF(-5 * s, 0));
    Pen(p, body.darker(150), 0.9);
    p.setBrush(body);
    p.drawPath(fish);
    QPolygonF tail{c + QPointF(-4.5 * s, 0), c + QPointF(-7.5 * s, -2.5 * s),
                   c + QPointF(-7.5 * s, 2.5 * s)};
    p.drawPolygon(tail);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(c + QPointF(2.8 * s, -0.8 * s), 0.8 * s, 0.8 * s);
}

void Gear(QPainter& p, QPointF c, qreal r, const QColor& col) {
    QPolygonF teeth;
    // Sixteen corners 22.5 degrees apart, alternating between r and 0.72 r, give eight teeth; the
    // white hole of radius 0.3 r is drawn over the middle.
    for (int i = 0; i < 16; ++i) {
        const qreal a = qDegreesToRadians(i * 22.5);
        const qreal rr = i % 2 == 0 ? r : r * 0.72;
        teeth << QPointF(c.x() + rr * qCos(a), c.y() + rr * qSin(a));
    }
    Pen(p, col.darker(140), 0.8);
    p.setBrush(col);
    p.drawPolygon(teeth);
    p.setBrush(Qt::white);
    p.drawEllipse(c, r * 0.3, r * 0.3);
}

void Arrow(QPainter& p, bool left, qreal x, const QColor& col) {
    Pen(p, col.darker(130), 0.8);
    p.setBrush(col);
    // A triangle 4 units wide and 8 high, from y 4 to 12; pointing left the tip is at x and the
    // base at x + 4, pointing right the reverse.
    QPolygonF tri =
        left ? QPolygonF{{x + 4, 4}, {x + 4, 12}, {x, 8}} : QPolygonF{{x, 4}, {x, 12}, {x + 4, 8}};
    p.drawPolygon(tri);
}

void Bar(QPainter& p, qreal x, const QColor& col) {
    p.setPen(Qt::NoPen);
    p.setBrush(col);
    // 1.6 units wide and spanning y 4 to 12, the same height as the arrows beside it.
    p.drawRect(QRectF(x, 4, 1.6, 8));
}

void Moon(QPainter& p, QPointF c, qreal r) {
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    QPainterPath full;
    full.addEllipse(c, r, r);
    QPainterPath bite;
    // The crescent is the full disc minus a slightly smaller disc shifted right and up, leaving
    // the lit part on the left.
    bite.addEllipse(c + QPointF(r * 0.55, -r * 0.25), r * 0.85, r * 0.85);
    p.drawPath(full.subtracted(bite));
}

void Paint(QPainter& p, TArt art) {
    switch (art) {
        case TArt::Organize:
            // Three bars, each 3 units shorter than the one above (12, 9, 6) and 4.6 units lower,
            // in green, orange and red.
            for (int i = 0; i < 3; ++i) {
                p.setPen(Qt::NoPen);
                p.setBrush(i == 0 ? kGreen : (i == 1 ? kOrange : kRed));
                p.drawRoundedRect(QRectF(2, 2 + i * 4.6, 12 - i * 3, 3.4), 1, 1);
            }
            break;
        case TArt::File:
            Page(p);
            Lines(p, 6, 12);
            break;
        case TArt::CutBest:
            Scissors(p, kGrey);
            Star(p, QPointF(12, 4), 4, kGold);
            break;
        case TArt::CutWorst:
            Scissors(p, kGrey);
            Pen(p, kRed, 1.8);
            p.drawLine(QPointF(10, 2), QPointF(15, 7));
            p.drawLine(QPointF(15, 2), QPointF(10, 7));
            break;
        case TArt::Clear:
            // A brown handle first, then an orange brush head at its lower end.
            Pen(p, QColor(140, 90, 40), 1.6);
            p.drawLine(QPointF(13, 1), QPointF(7, 9));
            p.setPen(Qt::NoPen);
            p.setBrush(kOrange);
            p.drawPolygon(QPolygonF{{5, 8}, {9, 11}, {6, 15}, {1, 13}});
            break;
        case TArt::Calculate:
            Moon(p, QPointF(8, 8), 6);
            break;
        case TArt::Location:
            Pen(p, kRed.darker(130), 1);
            p.setBrush(kRed);
            {
                QPainterPath pin;
                pin.moveTo(8, 15);
                // The pin's point is at (8, 15) and its two curves meet at the top (8, 2); the
                // white eye drawn next still uses the dark red pen set above.
                pin.cubicTo(3, 9, 3, 2, 8, 2);
                pin.cubicTo(13, 2, 13, 9, 8, 15);
                p.drawPath(pin);
            }
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(8, 6.5), 1.8, 1.8);
            break;
        case TArt::Map:
            Pen(p, kGrey, 1);
            p.setBrush(QColor(220, 236, 200));
            p.drawPolygon(
                QPolygonF{{1, 3}, {5, 1}, {11, 3}, {15, 1}, {15, 13}, {11, 15}, {5, 13}, {1, 15}});
            Pen(p, kBlue, 1);
            p.drawPolyline(QPolygonF{{2, 10}, {6, 7}, {10, 9}, {14, 5}});
            break;
        case TArt::SaveText:
            Page(p);
            Lines(p, 5, 9);
            Pen(p, kGreen.darker(120), 1.6);
            p.drawLine(QPointF(8, 9), QPointF(8, 14.5));
            p.drawPolyline(QPolygonF{{5.5, 12}, {8, 14.5}, {10.5, 12}});
            break;
        case TArt::Print:
            Pen(p, kGrey, 1);
            p.setBrush(kPaper);
            p.drawRect(QRectF(4, 1, 8, 5));
            p.setBrush(QColor(180, 184, 196));
            p.drawRoundedRect(QRectF(1, 6, 14, 6), 1.5, 1.5);
            p.setBrush(kPaper);
            p.drawRect(QRectF(4, 10, 8, 5));
            Lines(p, 12, 14);
            break;
        case TArt::Clock:
            ClockFace(p, QPointF(8, 8), 6.5);
            break;
        case TArt::Countries:
            Globe(p, QPointF(8, 8), 6.5);
            break;
        case TArt::FishHunt:
            Fish(p, QPointF(9, 10), 0.9, kGreen);
            Pen(p, QColor(140, 90, 40), 1.2);
            p.drawLine(QPointF(2, 1), QPointF(7, 5));
            p.drawLine(QPointF(7, 1), QPointF(2, 5));
            break;
        case TArt::General:
            Gear(p, QPointF(8, 8), 7, kGrey.lighter(130));
            break;
        case TArt::CountryClock:
            Globe(p, QPointF(6, 6), 5);
            ClockFace(p, QPointF(11, 11), 4.5);
            break;
        case TArt::CutOutdated:
            Pen(p, kGrey, 1);
            p.setBrush(kPaper);
            p.drawRect(QRectF(1.5, 3, 11, 11));
            p.setPen(Qt::NoPen);
            p.setBrush(kRed);
            p.drawRect(QRectF(1.5, 3, 11, 3));
            Lines(p, 8, 12);
            Scissors(p, kGrey.darker(120));
            break;
        case TArt::Peaks:
            Moon(p, QPointF(11, 5), 4);
            Fish(p, QPointF(7, 11), 0.75, kBlue);
            break;
        case TArt::Help:
            Pen(p, kBlue.darker(120), 1);
            p.setBrush(kLightBlue);
            p.drawEllipse(QPointF(8, 8), 7, 7);
            // The text pen is white; the font's pixel size is in grid units and is scaled along
            // with everything else.
            p.setPen(Qt::white);
            {
                QFont f;
                f.setPixelSize(11);
                f.setBold(true);
                p.setFont(f);
            }
            p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, "?");
            break;
        case TArt::Monitor:
            Pen(p, kGrey, 1);
            p.setBrush(QColor(30, 40, 60));
            p.drawRect(QRectF(1, 2, 14, 10));
            Pen(p, kGreen.lighter(150), 1);
            p.drawPolyline(QPolygonF{{2, 9}, {5, 6}, {8, 8}, {11, 4}, {14, 6}});
            Pen(p, kGrey, 1.5);
            p.drawLine(QPointF(5, 14.5), QPointF(11, 14.5));
            break;
        case TArt::Folder:
            Pen(p, QColor(170, 120, 20), 1);
            p.setBrush(kGold);
            p.drawPolygon(QPolygonF{{1, 4}, {6, 4}, {7, 6}, {15, 6}, {15, 14}, {1, 14}});
            break;
        case TArt::Layer:
            // Drawn from the bottom layer (i = 2) up, so each higher layer covers part of the one
            // below; the bottom uses darker(130), the middle darker(115), the top the plain
            // colour.
            for (int i = 2; i >= 0; --i) {
                Pen(p, kBlue.darker(120), 0.9);
                p.setBrush(i == 0 ? kLightBlue : kLightBlue.darker(100 + i * 15));
                p.drawPolygon(QPolygonF{
                    {8, 3.0 + i * 3}, {15, 6.0 + i * 3}, {8, 9.0 + i * 3}, {1, 6.0 + i * 3}});
            }
            break;
        // The navigator values never reach here, since DrawArt sends them to PaintNav.
        default:
            break;
    }
}

// The navigator pictures are 32 wide and 16 high: the symbol sits centred.
void PaintNav(QPainter& p, TArt art) {
    // Eight grid units of shift centre a 16-unit symbol in 32: in a 32 x 16 picture the scale is 1
    // and the symbol covers x 8 to 24.
    p.translate(8, 0);
    switch (art) {
        case TArt::NavFirst:
            // This bar from 3 to 4.6 and NavLast's bar from 11.4 to 13 mirror each other about x
            // 8, around arrows spanning 6 to 10.
            Bar(p, 3, kBlue);
            Arrow(p, true, 6, kBlue);
            break;
        case TArt::NavPrior:
            Arrow(p, true, 6, kBlue);
            break;
        case TArt::NavNext:
            Arrow(p, false, 6, kBlue);
            break;
        case TArt::NavLast:
            Arrow(p, false, 6, kBlue);
            Bar(p, 11.4, kBlue);
            break;
        case TArt::NavInsert:
            Pen(p, kGreen, 2);
            p.drawLine(QPointF(8, 3), QPointF(8, 13));
            p.drawLine(QPointF(3, 8), QPointF(13, 8));
            break;
        case TArt::NavDelete:
            Pen(p, kRed, 2);
            p.drawLine(QPointF(3, 8), QPointF(13, 8));
            break;
        case TArt::NavEdit:
            Pen(p, kOrange.darker(130), 1);
            p.setBrush(kOrange);
            p.drawPolygon(QPolygonF{{3, 13}, {4, 10}, {11, 3}, {13, 5}, {6, 12}});
            break;
        case TArt::NavPost:
            Pen(p, kGreen, 2);
            p.drawPolyline(QPolygonF{{3, 8}, {7, 12}, {13, 4}});
            break;
        case TArt::NavCancel:
            Pen(p, kRed, 2);
            p.drawLine(QPointF(4, 4), QPointF(12, 12));
            p.drawLine(QPointF(12, 4), QPointF(4, 12));
            break;
        case TArt::NavRefresh: {
            Pen(p, kBlue, 1.6);
            p.setBrush(Qt::NoBrush);
            // Qt's arc angles are in sixteenths of a degree: the arc starts at 30 degrees and runs
            // 290 degrees counter-clockwise, leaving a 70-degree gap on the right near where the
            // arrowhead is drawn.
            p.drawArc(QRectF(3, 3, 10, 10), 30 * 16, 290 * 16);
            p.setPen(Qt::NoPen);
            p.setBrush(kBlue);
            p.drawPolygon(QPolygonF{{10.5, 1.5}, {14.5, 4.5}, {10, 6.5}});
            break;
        }
        default:
            break;
    }
}

bool IsNav(TArt art) {
    // Relies on every navigator value being declared after all other pictures in TArt, so a new
    // non-navigator picture must be added before NavFirst.
    return art >= TArt::NavFirst;
}

}  // namespace

QPixmap DrawArt(TArt Art, int Width, int Height) {
    QPixmap picture(Width, Height);
    // The transparent fill keeps the alpha channel, so only the drawn shapes cover what lies
    // behind the picture.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    if (IsNav(Art)) {
        // Navigator pictures are scaled by height on both axes so that their symbol keeps its
        // square shape; for 32 x 16 the scale is 1.
        p.scale(Height / 16.0, Height / 16.0);
        PaintNav(p, Art);
    } else {
        // Other pictures stretch to the requested width and height: in a 22 x 22 list each grid
        // unit becomes 1.375 pixels.
        p.scale(Width / 16.0, Height / 16.0);
        Paint(p, Art);
    }
    return picture;
}
