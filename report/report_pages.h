#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/exception.h"
#include "report/prepared_report.h"

// The pages of a report, each made when it is asked for. A report of years of
// stored days runs to thousands of pages: the preview shows one of them at a
// time, and printing, PDF and saving need one after the other, so that none
// of them holds more than the page at hand.
namespace qv::report {

class TReportPages {
  public:
    virtual ~TReportPages() = default;

    // Caption of the preview and name of the print job.
    virtual std::string Title() const = 0;
    // How many pages there are.
    virtual int Count() const = 0;
    // Page Index (0-based, below Count()), made anew at each call. Raises
    // Exception when it cannot be made.
    virtual TPreparedPage Page(int Index) = 0;
};

// The pages of a report held whole.
class TPreparedPages final : public TReportPages {
  public:
    // Of a report kept elsewhere, which must outlive the pages.
    explicit TPreparedPages(const TPreparedReport& Report) : Report_(&Report) {}
    // Of a report they keep (one loaded from a file).
    explicit TPreparedPages(TPreparedReport&& Report)
        : Owned_(std::make_unique<TPreparedReport>(std::move(Report))), Report_(Owned_.get()) {}

    std::string Title() const override { return Report_->Title; }
    int Count() const override { return static_cast<int>(Report_->Pages.size()); }
    TPreparedPage Page(int Index) override {
        return Report_->Pages.at(static_cast<std::size_t>(Index));
    }

  private:
    std::unique_ptr<TPreparedReport> Owned_;
    const TPreparedReport* Report_;
};

// Told before each page how many of how many pages are done, and once more
// when all are; false stops the work (the program is ending).
using TPageProgress = std::function<bool(int Done, int Total)>;

// Work on the pages was stopped by its progress.
class EReportStopped : public Exception {
  public:
    EReportStopped() : Exception("The report was stopped.") {}
};

}  // namespace qv::report
