#include "widgets/status_label.h"

#include <QPainter>
#include <QStyle>

TStatusLabel::TStatusLabel(QWidget* Parent) : QLabel(Parent) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

// The height of one line: a wrapped text asks for more through
// heightForWidth, at the width the layout gives it.
QSize TStatusLabel::minimumSizeHint() const {
    return {1, QLabel::minimumSizeHint().height()};
}

QSize TStatusLabel::sizeHint() const {
    return {1, QLabel::minimumSizeHint().height()};
}

void TStatusLabel::paintEvent(QPaintEvent* Event) {
    if (wordWrap()) {
        setToolTip(QString());
        QLabel::paintEvent(Event);
        return;
    }
    QPainter painter(this);
    const QRect room = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    setToolTip(shown == text() ? QString() : text());
    style()->drawItemText(&painter, room, static_cast<int>(alignment()), palette(), isEnabled(),
                          shown, foregroundRole());
}
