#pragma once

#include <memory>

#include <QDialog>

#include "platform/dialogs.h"
#include "report/prepared_report.h"
#include "report/preview_dialogs.h"

namespace Ui {
class TReportPreview;
}

namespace qv::report {

class TPreviewPage;

// The preview window of a prepared report: one page at a time at a chosen
// zoom, page navigation, print through the system's print dialog, save and
// load of prepared reports, PDF export and close. Failures are told through
// the dialog service; a file that cannot be loaded leaves the shown report
// as it was.
class TReportPreview : public QDialog {
  public:
    enum TZoom { zPageWidth, zWholePage, z50, z75, z100, z150, z200 };

    TReportPreview(TPreparedReport Report, DialogService& Dialogs, TPreviewDialogs& Files,
                   QWidget* Parent = nullptr);
    ~TReportPreview() override;

    const TPreparedReport& Report() const { return Report_; }
    int PageIndex() const { return PageIndex_; }  // 0-based
    void ShowPage(int Index);                     // clamped to the pages
    void SetZoom(TZoom Zoom);
    // Device pixels per layout unit of the shown page.
    double Scale() const;

    void btnPrintClick();
    void btnSaveClick();
    void btnPdfClick();
    void btnLoadClick();

  protected:
    // The page's room changes when the viewport does.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

  private:
    void UpdatePage();
    // Asks for a file name and writes the report to it; a failure is told.
    void SaveAs(const std::string& Caption, const std::string& Filter, const std::string& Suffix,
                void (*Write)(const TPreparedReport&, const std::string&));

    std::unique_ptr<Ui::TReportPreview> ui;
    TPreparedReport Report_;
    DialogService& Dialogs_;
    TPreviewDialogs& Files_;
    TPreviewPage* Page_ = nullptr;  // owned by the scroll area
    int PageIndex_ = 0;
};

}  // namespace qv::report
