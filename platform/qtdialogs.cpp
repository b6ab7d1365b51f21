/*
 * Shows messages and save-file choosers as modal Qt dialogs, turning the program's dialog values
 * and filter strings into Qt's forms and Qt's answer back into the program's. show builds a
 * QMessageBox from a Message, and saveFileName sets up a QFileDialog from a SaveFileRequest. Both
 * ask the parentWindow_ callback for a parent at each call, or use none when it is empty. The toQt
 * and fromQt helpers are the only translation between the two sets of values.
 */
#include "platform/qtdialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QString>

namespace qv {
namespace {

// Stop maps to Critical; the return after the switch covers a value outside the named ones.
QMessageBox::Icon toQt(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::None:
            return QMessageBox::NoIcon;
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Stop:
            return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toQt(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok:
            return QMessageBox::Ok;
        case MessageButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// Any button value other than Ok, Cancel, Yes or No yields DialogAnswer::None.
DialogAnswer fromQt(int button) {
    switch (button) {
        case QMessageBox::Ok:
            return DialogAnswer::Ok;
        case QMessageBox::Cancel:
            return DialogAnswer::Cancel;
        case QMessageBox::Yes:
            return DialogAnswer::Yes;
        case QMessageBox::No:
            return DialogAnswer::No;
        default:
            return DialogAnswer::None;
    }
}

}  // namespace

QtDialogService::QtDialogService(std::function<QWidget*()> parentWindow)
    : parentWindow_(std::move(parentWindow)) {}

DialogAnswer QtDialogService::show(const Message& message) {
    // The callback is asked at each call, so the box is parented to whichever window it names at
    // that moment.
    QWidget* const parent = parentWindow_ ? parentWindow_() : nullptr;
    // The texts keep Windows line ends; Qt wants plain "\n".
    const QString text = QString::fromStdString(message.text).replace(QStringLiteral("\r\n"), "\n");
    QMessageBox box(toQt(message.icon), QString::fromStdString(message.caption), text,
                    toQt(message.buttons), parent);
    if (message.topmost) {
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    return fromQt(box.exec());
}

std::optional<std::string> QtDialogService::saveFileName(const SaveFileRequest& request) {
    QFileDialog dialog(parentWindow_ ? parentWindow_() : nullptr,
                       QString::fromStdString(request.title),
                       QString::fromStdString(request.fileName));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // "Text Files|*.txt|All Files|*.*" becomes "Text Files (*.txt)", "All Files (*.*)".
    const QStringList parts = QString::fromStdString(request.filter).split(u'|');
    QStringList filters;
    // Parts are taken in name/pattern pairs, and a trailing name without a pattern is dropped:
    // "A|*.a|B" gives only "A (*.a)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        filters << parts[i] + QStringLiteral(" (") + parts[i + 1] + u')';
    }
    // An empty filter, or one with a single part, leaves the dialog's own filters in place.
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
    }
    QString suffix = QString::fromStdString(request.defaultExtension);
    // ".txt" becomes "txt", because the default suffix is set without its dot.
    if (suffix.startsWith(u'.')) {
        suffix.remove(0, 1);
    }
    dialog.setDefaultSuffix(suffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.promptOverwrite);
    // A cancelled dialog, or one with no file chosen, gives nullopt; otherwise the first selected
    // file is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().first().toStdString();
}

}  // namespace qv
