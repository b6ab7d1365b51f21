#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "report/prepared_report.h"
#include "report/report_layout.h"
#include "report/report_pages.h"

// The report component: walks a user dataset through a layout into a
// prepared report, asking its events for the document's title, the values of
// the variables and the pictures.
namespace qv::report {

// A dataset fed by its owner. A page is made from the rows of the range
// that it holds: Seek moves the owner's cursor to the page's first row,
// saying how many rows the page reads from there, and Next to each further
// row. Without Seek, First and Next walk from the first row to the page's.
// The range ends after RangeEndCount rows.
struct TUserDataset {
    std::function<void()> OnFirst;
    std::function<void()> OnNext;
    std::function<void(int Row, int Count)> OnSeek;
    int RangeEndCount = 0;
};

// What EnterRect may change of an object about to be drawn.
struct TReportView {
    const TReportObject* Object = nullptr;
    QImage Picture;  // a picture object's picture; null draws nothing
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

    // Begins the document: runs OnBeginDoc and fixes the pages, RowsPerPage
    // rows of the dataset's range a page and at least one page. The pages
    // are made as they are asked for: the title band and page header on the
    // first, the page header and footer on every page, a master-data band a
    // row. They refer to this report, which must outlive them. Errors of the
    // layout and of the events reach the caller.
    std::unique_ptr<TReportPages> BeginDoc();
    // The whole document at once: BeginDoc and each of its pages.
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
