#pragma once

#include <optional>
#include <string>

class QPrinter;
class QWidget;

// The file and print dialogs of the report preview, behind an interface so
// that tests answer them without a modal dialog.
namespace qv::report {

class TPreviewDialogs {
  public:
    virtual ~TPreviewDialogs() = default;

    // A file to write; nothing when the user cancelled. Filter as Qt's file
    // dialogs take it ("Prepared reports (*.qvr)").
    virtual std::optional<std::string> SaveFileName(QWidget* Parent, const std::string& Caption,
                                                    const std::string& Filter,
                                                    const std::string& DefaultSuffix) = 0;
    // A file to read; nothing when the user cancelled.
    virtual std::optional<std::string> OpenFileName(QWidget* Parent, const std::string& Caption,
                                                    const std::string& Filter) = 0;
    // The system's print dialog on Printer; false when the user cancelled.
    // The page range chosen stays in Printer (fromPage, toPage).
    virtual bool SetupPrinter(QWidget* Parent, QPrinter& Printer, int PageCount) = 0;
};

// The real dialogs: QFileDialog and QPrintDialog.
class TQtPreviewDialogs final : public TPreviewDialogs {
  public:
    std::optional<std::string> SaveFileName(QWidget* Parent, const std::string& Caption,
                                            const std::string& Filter,
                                            const std::string& DefaultSuffix) override;
    std::optional<std::string> OpenFileName(QWidget* Parent, const std::string& Caption,
                                            const std::string& Filter) override;
    bool SetupPrinter(QWidget* Parent, QPrinter& Printer, int PageCount) override;
};

}  // namespace qv::report
