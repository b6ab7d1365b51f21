#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QDialog>

#include "platform/dialogs.h"
#include "report/prepared_report.h"
#include "report/preview_dialogs.h"
#include "report/preview_work.h"
#include "report/report_pages.h"

namespace Ui {
class TReportPreview;
}

namespace qv::report {

class TPreviewPage;

// The preview window of a report: one page at a time at a chosen zoom, made
// when it is shown, page navigation, print through the system's print
// dialog, save and load of prepared reports, PDF export and close. Printing,
// PDF and saving make every page again, one at a time, as long work that
// Work shows (none: they run without showing it); meanwhile the preview takes
// no input and does not close. Failures are told through the dialog service;
// a file that cannot be loaded leaves the shown report as it was.
class TReportPreview : public QDialog {
  public:
    enum TZoom { zPageWidth, zWholePage, z50, z75, z100, z150, z200 };

    TReportPreview(std::unique_ptr<TReportPages> Pages, DialogService& Dialogs,
                   TPreviewDialogs& Files, QWidget* Parent = nullptr, TPreviewWork* Work = nullptr);
    // A report held whole.
    TReportPreview(TPreparedReport Report, DialogService& Dialogs, TPreviewDialogs& Files,
                   QWidget* Parent = nullptr);
    ~TReportPreview() override;

    std::string Title() const { return Pages_->Title(); }
    int PageCount() const { return Pages_->Count(); }
    int PageIndex() const { return PageIndex_; }  // 0-based
    // The page shown, as it was made to be shown; none when it could not be.
    const std::optional<TPreparedPage>& ShownPage() const { return Shown_; }
    void ShowPage(int Index);  // clamped to the pages
    void SetZoom(TZoom Zoom);
    // Device pixels per layout unit of the shown page.
    double Scale() const;

    void btnPrintClick();
    void btnSaveClick();
    void btnPdfClick();
    void btnLoadClick();

    // Not while work runs on the pages; the program's end stops that work
    // (printing excepted), after which the preview closes.
    void reject() override;

  protected:
    // The page's room changes when the viewport does.
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

  private:
    using TWriter = void (*)(TReportPages&, const std::string&, const TPageProgress&);

    void UpdatePage();
    void SetToolsEnabled(bool Enabled);
    // Asks for a file name and writes the report to it; a failure is told.
    void SaveAs(const std::string& Caption, const std::string& Filter, const std::string& Suffix,
                const std::string& What, TWriter Write);
    // Runs Do over the pages as long work that What names, the preview taking
    // no input meanwhile; its progress stops Do when the program is ending,
    // unless Stoppable is false. A failure is told; a stop is none.
    void AsLongWork(const std::string& What, bool Stoppable,
                    const std::function<void(const TPageProgress&)>& Do);

    std::unique_ptr<Ui::TReportPreview> ui;
    std::unique_ptr<TReportPages> Pages_;
    DialogService& Dialogs_;
    TPreviewDialogs& Files_;
    TPreviewWork* Work_;
    TPreviewPage* Page_ = nullptr;  // owned by the scroll area
    int PageIndex_ = 0;
    std::optional<TPreparedPage> Shown_;
    bool Working_ = false;
};

}  // namespace qv::report
