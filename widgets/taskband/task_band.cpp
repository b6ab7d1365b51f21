/*
 * Draws a vertical band of foldable groups, each a title bar over a list of clickable items. The
 * band's layout ends in a stretch, and each new group goes just before it, so groups stack from
 * the top. A group paints its own header and body through an event filter and folds on header
 * clicks. Each item paints itself, and its Clicked signal is forwarded unchanged as the band's
 * ItemClick. Both image lists sit on the band and are read at paint time, which is why
 * SetImageLists repaints every child.
 */
#include "widgets/task_band.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "widgets/image_list.h"

namespace {

// Sizes of the band, in pixels.
constexpr int kMargin = 8;         // around the groups
constexpr int kHeaderHeight = 24;  // a group's title bar
constexpr int kItemHeight = 28;    // one item: a 22-pixel picture and its caption
constexpr int kGap = 6;            // between picture and caption

const QColor kBandTop(214, 226, 244);
const QColor kBandBottom(178, 198, 232);
const QColor kHeaderLeft(255, 255, 255);
const QColor kHeaderRight(198, 212, 240);
const QColor kHeaderText(33, 66, 150);
const QColor kBodyColour(238, 243, 252);
const QColor kItemText(33, 66, 150);
const QColor kItemHot(60, 110, 220);

}  // namespace

// ------------------------------------------------------------------ item

TTaskItem::TTaskItem(TTaskBand& Band, const QString& Caption, int ImageIndex, int Tag,
                     QWidget* Parent)
    : QWidget(Parent), Band_(Band), Caption_(Caption), ImageIndex_(ImageIndex), Tag_(Tag) {
    setCursor(Qt::PointingHandCursor);
    // Tab focus lets the keyboard reach the item; keyPressEvent then handles Space and Return.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(Caption);
}

QSize TTaskItem::sizeHint() const {
    const int text = fontMetrics().horizontalAdvance(Caption_);
    // A caption 60 pixels wide gives 8 + 22 + 6 + 60 + 8 = 104 by 28.
    return {kMargin + 22 + kGap + text + kMargin, kItemHeight};
}

void TTaskItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool on = isEnabled();
    const TImageList* images = Band_.ItemImages();
    int x = 6;
    // Without a list the 22-pixel slot is still skipped, so captions line up. With a 16-wide list
    // the caption starts at 6 + 16 + 6 = 28.
    if (images != nullptr) {
        images->Draw(p, x, (height() - images->Height()) / 2, ImageIndex_, on);
        x += images->Width();
    } else {
        x += 22;
    }
    x += kGap;
    QFont f = font();
    // The underline marks hover or keyboard focus, and appears only on an enabled item.
    f.setUnderline(on && (Hot_ || hasFocus()));
    p.setFont(f);
    p.setPen(on ? (Hot_ ? kItemHot : kItemText)
                : palette().color(QPalette::Disabled, QPalette::Text));
    const QRect text(x, 0, width() - x - 2, height());
    // The caption is cut with an ellipsis on the right when the item is narrower than it.
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
               fontMetrics().elidedText(Caption_, Qt::ElideRight, text.width()));
}

void TTaskItem::Click() {
    if (isEnabled()) {
        emit Clicked(this);
    }
}

void TTaskItem::mouseReleaseEvent(QMouseEvent* Event) {
    // Because the release must fall inside the item, a press is cancelled by dragging off before
    // letting go.
    if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint())) {
        Click();
    }
}

void TTaskItem::keyPressEvent(QKeyEvent* Event) {
    if (Event->key() == Qt::Key_Space || Event->key() == Qt::Key_Return ||
        Event->key() == Qt::Key_Enter) {
        Click();
        return;
    }
    // Other keys go to the base class, so Tab moves on as usual.
    QWidget::keyPressEvent(Event);
}

void TTaskItem::enterEvent(QEnterEvent* Event) {
    Hot_ = true;
    update();
    QWidget::enterEvent(Event);
}

void TTaskItem::leaveEvent(QEvent* Event) {
    Hot_ = false;
    update();
    QWidget::leaveEvent(Event);
}

// ----------------------------------------------------------------- group

TTaskGroup::TTaskGroup(TTaskBand& Band, const QString& Caption, int ImageIndex, QWidget* Parent)
    : QWidget(Parent),
      Band_(Band),
      Caption_(Caption),
      ImageIndex_(ImageIndex),
      Header_(new QWidget(this)),
      Body_(new QWidget(this)),
      BodyLayout_(new QVBoxLayout(Body_)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Header_->setFixedHeight(kHeaderHeight);
    Header_->setCursor(Qt::PointingHandCursor);
    Header_->setAccessibleName(Caption);
    // Filters on the plain header and body widgets let the group handle their clicks and painting
    // without subclassing them.
    Header_->installEventFilter(this);
    Body_->installEventFilter(this);
    BodyLayout_->setContentsMargins(2, 4, 4, 4);
    BodyLayout_->setSpacing(0);
    layout->addWidget(Header_);
    layout->addWidget(Body_);
}

TTaskItem* TTaskGroup::AddItem(const QString& Caption, int ImageIndex, int Tag) {
    // Items live in the body, so folding the group hides them with it.
    auto* item = new TTaskItem(Band_, Caption, ImageIndex, Tag, Body_);
    BodyLayout_->addWidget(item);
    Items_.push_back(item);
    // Signal to signal: the band re-emits the item's Clicked as ItemClick.
    connect(item, &TTaskItem::Clicked, &Band_, &TTaskBand::ItemClick);
    return item;
}

void TTaskGroup::SetExpanded(bool Expanded) {
    Expanded_ = Expanded;
    Body_->setVisible(Expanded);
    // The header is repainted because its chevron shows the folded state.
    Header_->update();
}

bool TTaskGroup::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == Header_ && Event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(Event);
        if (mouse->button() == Qt::LeftButton) {
            SetExpanded(!Expanded_);
            return true;
        }
    }
    if (Watched == Body_ && Event->type() == QEvent::Paint) {
        QPainter p(Body_);
        p.setPen(QColor(255, 255, 255));
        p.setBrush(kBodyColour);
        p.drawRect(Body_->rect().adjusted(0, 0, -1, -1));
        return true;
    }
    if (Watched == Header_ && Event->type() == QEvent::Paint) {
        QPainter p(Header_);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(Header_->rect()).adjusted(0.5, 0.5, -0.5, 0.5);
        QPainterPath path;
        // The rounded rectangle reaches 6 pixels below the header and is clipped to it, so only
        // the top corners look rounded.
        path.addRoundedRect(r.adjusted(0, 0, 0, 6), 5, 5);
        QLinearGradient fill(r.topLeft(), r.topRight());
        fill.setColorAt(0, kHeaderLeft);
        fill.setColorAt(1, kHeaderRight);
        p.setClipRect(Header_->rect());
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawPath(path);
        int x = 6;
        if (const TImageList* images = Band_.GroupImages(); images != nullptr) {
            images->Draw(p, x, (Header_->height() - images->Height()) / 2, ImageIndex_);
            x += images->Width() + kGap;
        }
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        p.setPen(kHeaderText);
        const int chevron = 18;
        p.drawText(QRect(x, 0, Header_->width() - x - chevron - 4, Header_->height()),
                   Qt::AlignVCenter | Qt::AlignLeft, Caption_);
        // The fold button: a circle with a chevron pointing where a click moves.
        const QPointF c(Header_->width() - chevron / 2.0 - 4, Header_->height() / 2.0);
        p.setPen(QPen(kHeaderText.lighter(160), 1));
        p.setBrush(Qt::white);
        p.drawEllipse(c, 7, 7);
        p.setPen(QPen(kHeaderText, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Expanded (d = -1.5), the side points sit 1.5 below the centre and the tip 3 above it,
        // making a chevron pointing up. Folded, the signs flip and it points down.
        const qreal d = Expanded_ ? -1.5 : 1.5;
        p.drawPolyline(QPolygonF{c + QPointF(-3.5, -d), c + QPointF(0, d + (d > 0 ? 1 : -1) * 1.5),
                                 c + QPointF(3.5, -d)});
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}

// ------------------------------------------------------------------ band

TTaskBand::TTaskBand(QWidget* Parent) : QWidget(Parent), Layout_(new QVBoxLayout(this)) {
    Layout_->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    // With kMargin 8, groups are 12 pixels apart.
    Layout_->setSpacing(kMargin + 4);
    Layout_->addStretch(1);
}

void TTaskBand::SetImageLists(const TImageList* GroupImages, const TImageList* ItemImages) {
    GroupImages_ = GroupImages;
    ItemImages_ = ItemImages;
    update();
    for (QWidget* w : findChildren<QWidget*>()) {
        w->update();
    }
}

TTaskGroup* TTaskBand::AddGroup(const QString& Caption, int ImageIndex) {
    auto* group = new TTaskGroup(*this, Caption, ImageIndex, this);
    // Before the stretch that keeps the groups at the top.
    Layout_->insertWidget(Layout_->count() - 1, group);
    Groups_.push_back(group);
    return group;
}

QSize TTaskBand::sizeHint() const {
    // A fixed 170-pixel width; the height is the layout's.
    return {170, QWidget::sizeHint().height()};
}

void TTaskBand::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, kBandTop);
    fill.setColorAt(1, kBandBottom);
    p.fillRect(rect(), fill);
}
