#include "report/preview_dialogs.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace qv::report {

std::optional<std::string> TQtPreviewDialogs::SaveFileName(QWidget* Parent,
                                                           const std::string& Caption,
                                                           const std::string& Filter,
                                                           const std::string& DefaultSuffix) {
    QFileDialog dialog(Parent, QString::fromStdString(Caption), QString(),
                       QString::fromStdString(Filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QString::fromStdString(DefaultSuffix));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst().toStdString();
}

std::optional<std::string> TQtPreviewDialogs::OpenFileName(QWidget* Parent,
                                                           const std::string& Caption,
                                                           const std::string& Filter) {
    const QString name = QFileDialog::getOpenFileName(Parent, QString::fromStdString(Caption),
                                                      QString(), QString::fromStdString(Filter));
    if (name.isEmpty()) {
        return std::nullopt;
    }
    return name.toStdString();
}

bool TQtPreviewDialogs::SetupPrinter(QWidget* Parent, QPrinter& Printer, int PageCount) {
    QPrintDialog dialog(&Printer, Parent);
    dialog.setMinMax(1, std::max(1, PageCount));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace qv::report
