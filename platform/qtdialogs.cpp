#include "platform/qtdialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QString>

namespace qv {
namespace {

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

std::optional<std::string> QtDialogService::chooseFile(const FileRequest& request) {
    QFileDialog dialog(
        parentWindow_ ? parentWindow_() : nullptr, QString::fromStdString(request.title),
        QString::fromStdString(request.folder), QString::fromStdString(request.filter));
    const bool open = request.kind == FileRequest::Kind::Open;
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultSuffix));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front().toStdString();
}

}  // namespace qv
