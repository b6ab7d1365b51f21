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
    // Centred on the screen of the window in front (the first screen when
    // none is), no larger than its working area: wholly on the screen. Run
    // once shown, when the desktop's frame around it is known.
    void PlaceOnScreen();

  private:
    QTextBrowser* Browser_;
};
