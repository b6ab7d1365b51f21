/*
 * Builds the help window, a text browser under Contents, Back and Forward buttons, and places it
 * on screen. The browser resolves topic names through its search path, and Back and Forward follow
 * the browser's history signals.
 */
#include "help_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

THelp::TWindow::TWindow(const QString& Folder, const QString& Title)
    : Browser_(new QTextBrowser(this)) {
    setWindowTitle(Title);
    setObjectName("frmHelp");
    // An open help window never keeps the program running after its main
    // window closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(720, 560);
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    auto* contents = new QPushButton("Contents", this);
    auto* back = new QPushButton("Back", this);
    auto* forward = new QPushButton("Forward", this);
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(Browser_);
    Browser_->setSearchPaths({Folder});
    Browser_->setOpenExternalLinks(true);
    // Both start disabled; the backwardAvailable and forwardAvailable connections below enable
    // them as history grows.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(contents, &QPushButton::clicked,
            [this] { Browser_->setSource(QUrl(THelp::StartPage)); });
    connect(back, &QPushButton::clicked, Browser_, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, Browser_, &QTextBrowser::forward);
    connect(Browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(Browser_, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
}

void THelp::TWindow::PlaceOnScreen() {
    const QWidget* front = QApplication::activeWindow();
    QScreen* screen = front != nullptr ? front->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    // The frame the desktop puts around the window counts too.
    const QRect inner = geometry();
    const QRect outer = frameGeometry();
    // The width of the frame on each side, from the gap between the inner geometry and the outer
    // frame geometry.
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    const QRect area = screen->availableGeometry();
    // The inner size only shrinks, and only when it plus the frame exceeds the working area; it
    // never grows.
    resize(size().boundedTo(area.size().shrunkBy(frame)));
    QRect whole(QPoint(0, 0), size().grownBy(frame));
    // The outer rectangle, frame included, is centred, so the title bar lands on the screen too.
    whole.moveCenter(area.center());
    move(whole.topLeft());
}
