#pragma once

#include <QApplication>

namespace qv {
class DialogService;
}

// The application object: an exception that escapes an event handler is
// shown in the "Error" box and the program goes on.
class TQuorvaneApplication final : public QApplication {
  public:
    TQuorvaneApplication(int& argc, char** argv);
    // The service that shows the error box; none: the error is only logged.
    void SetDialogs(qv::DialogService* Dialogs) { Dialogs_ = Dialogs; }
    bool notify(QObject* Receiver, QEvent* Event) override;

  private:
    qv::DialogService* Dialogs_ = nullptr;
};
