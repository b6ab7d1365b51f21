#include "quorvane_application.h"

#include <QFont>

#include <exception>
#include <string>

#include "platform/dialogs.h"
#include "services/log.h"

TQuorvaneApplication::TQuorvaneApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The windows are laid out for Tahoma, a condensed face of the Verdana
    // family; where it is missing, DejaVu Sans Condensed has its widths.
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed"));
}

bool TQuorvaneApplication::notify(QObject* Receiver, QEvent* Event) {
    std::string text;
    try {
        return QApplication::notify(Receiver, Event);
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
        text = "An unknown error occurred.";
    }
    // Shown outside the handler, so a failing box cannot throw into Qt.
    Log("Error: " + text);
    if (Dialogs_ != nullptr) {
        try {
            Dialogs_->messageDialog(qv::MessageKind::Error, text);
        } catch (...) {
        }
    }
    return false;
}
