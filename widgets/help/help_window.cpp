#include "help_window.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

THelp::TWindow::TWindow(const QString& Folder, const QString& Title)
    : Browser_(new QTextBrowser(this)) {
    setWindowTitle(Title);
    setObjectName("frmHelp");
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
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(contents, &QPushButton::clicked,
            [this] { Browser_->setSource(QUrl(THelp::StartPage)); });
    connect(back, &QPushButton::clicked, Browser_, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, Browser_, &QTextBrowser::forward);
    connect(Browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(Browser_, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
}
