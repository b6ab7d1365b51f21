#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "platform/exception.h"
#include "report/prepared_report.h"
#include "report/report_layout.h"

// The report component: walks a user dataset through a layout into a
// prepared report, asking its events for the document's title, the values of
// the variables and the pictures.
namespace qv::report {

// A dataset fed by its owner: First and Next move the owner's own cursor;
// the range ends after RangeEndCount rows.
struct TUserDataset {
    std::function<void()> OnFirst;
    std::function<void()> OnNext;
    int RangeEndCount = 0;
};

// What EnterRect may change of an object about to be drawn.
struct TReportView {
    const TReportObject* Object = nullptr;
    QImage Picture;  // a picture object's picture; null draws nothing
};

// The report was stopped by its progress event.
class EReportStopped : public Exception {
  public:
    EReportStopped() : Exception("The report was stopped.") {}
};

class TReport {
  public:
    TReportLayout Layout;
    TUserDataset* Dataset = nullptr;
    // Caption of the preview and name of the print job.
    std::string Title;

    // Before the report is built; may set Title and the dataset's range.
    std::function<void()> OnBeginDoc;
    // The value of a variable of the layout; no value leaves it empty.
    std::function<std::optional<std::string>(const std::string& Name)> OnGetValue;
    // Before each object is drawn, with the lines of its text.
    std::function<void(const std::vector<std::string>& MemoLines, TReportView& View)> OnEnterRect;
    // Told how many of the dataset's rows are in the report so far, before
    // each page and at the end; false stops the report (Prepare raises
    // EReportStopped).
    std::function<bool(int Done, int Total)> OnProgress;

    // Builds the pages: the title band and page header on the first page,
    // RowsPerPage master-data bands a page, the page header and footer on
    // every page; an empty dataset gives one page without rows. Errors of
    // the events reach the caller, and EReportStopped when OnProgress
    // stopped it.
    TPreparedReport Prepare();

    // Rows on a page: RowsPerPage, or as many as fit. Raises Exception when
    // not even the forced count (or one row) fits.
    int RowsPerPage() const;
};

// The text with each "[Name]" replaced by Lookup(Name); an unclosed bracket
// stays as it stands.
std::string ExpandVariables(const std::string& Text,
                            const std::function<std::string(const std::string&)>& Lookup);

}  // namespace qv::report
