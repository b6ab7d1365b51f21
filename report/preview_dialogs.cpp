#include "report/preview_dialogs.h"

#include <QDir>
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
    // Left to itself the dialog offers a file named after the document with
    // what follows its last dot taken for an extension: "Quorvane 6.1.0.0
    // Report" would give "Quorvane 6.1.0.pdf". It offers the printer's own
    // output file instead when there is one. Naming the file makes a PDF
    // printer of it, so a printer that was one stays one (the dialog clears
    // the file again when the user prints on it).
    if (Printer.outputFileName().isEmpty() && !Printer.docName().isEmpty()) {
        QString name = Printer.docName();
        name.replace('/', '-');
        const QPrinter::OutputFormat format = Printer.outputFormat();
        Printer.setOutputFileName(QDir::home().filePath(name + ".pdf"));
        Printer.setOutputFormat(format);
    }
    QPrintDialog dialog(&Printer, Parent);
    dialog.setMinMax(1, std::max(1, PageCount));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace qv::report
