#pragma once

#include <QWidget>

#include "widgets/help.h"

class QTextBrowser;

// The help window: a browser over the help folder with Contents, Back and
// Forward buttons. Links to other topics stay inside the folder; addresses
// of the web open in the desktop's browser.
class THelp::TWindow final : public QWidget {
  public:
    TWindow(const QString& Folder, const QString& Title);
    QTextBrowser* Browser() const { return Browser_; }

  private:
    QTextBrowser* Browser_;
};
