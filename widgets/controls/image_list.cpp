/*
 * Holds pictures at one fixed size; Icon and Draw both go through Pixmap's bounds check, so an
 * index outside the list yields a null icon and Draw then paints nothing.
 */
#include "widgets/image_list.h"

#include <QPainter>

int TImageList::Add(const QPixmap& Picture) {
    if (Picture.width() == Width_ && Picture.height() == Height_) {
        Pictures_.push_back(Picture);
    } else {
        Pictures_.push_back(
            Picture.scaled(Width_, Height_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    // The new picture is always appended last, so its index is the count less one.
    return Count() - 1;
}

QPixmap TImageList::Pixmap(int Index) const {
    if (Index < 0 || Index >= Count()) {
        return {};
    }
    return Pictures_[static_cast<std::size_t>(Index)];
}

QIcon TImageList::Icon(int Index) const {
    const QPixmap picture = Pixmap(Index);
    return picture.isNull() ? QIcon() : QIcon(picture);
}

void TImageList::Draw(QPainter& Painter, int X, int Y, int Index, bool Enabled) const {
    const QIcon icon = Icon(Index);
    if (icon.isNull()) {
        return;
    }
    icon.paint(&Painter, QRect(X, Y, Width_, Height_), Qt::AlignCenter,
               Enabled ? QIcon::Normal : QIcon::Disabled);
}
