// "Save as Text...": the stored results as a plain-text report.
#include <string>
#include <vector>

#include <QSaveFile>

#include "app/long_work.h"
#include "app/results/results_page.h"
#include "datastore/options.h"
#include "platform/dialogs.h"
#include "services/app_info.h"
#include "ui_results_page.h"

namespace {

// Lines are written a block of this size at a time.
constexpr std::size_t kBlockBytes = 1 << 20;

// The report's file, written as its lines come, block by block, into a
// temporary file beside the target, which takes the target's name only once
// the whole report is in it: a failed or stopped save leaves an existing
// file as it was, and the report of many days is never held whole.
class TTextFile {
  public:
    explicit TTextFile(const std::string& FileName) : File_(QString::fromStdString(FileName)) {
        Ok_ = File_.open(QIODevice::WriteOnly);
        Block_.reserve(kBlockBytes + 256);
    }
    // False once the file could not be opened or written.
    bool Ok() const { return Ok_; }
    // A line and its CR LF.
    void Add(const std::string& Line) {
        Block_ += Line;
        Block_ += "\r\n";
        if (Block_.size() >= kBlockBytes) {
            Flush();
        }
    }
    // Writes the rest and gives the file its name; false on any failure.
    bool Commit() {
        Flush();
        return Ok_ && File_.commit();
    }

  private:
    void Flush() {
        const auto size = static_cast<qint64>(Block_.size());
        Ok_ = Ok_ && File_.write(Block_.data(), size) == size;
        Block_.clear();
    }

    QSaveFile File_;  // its temporary file goes with it unless committed
    std::string Block_;
    bool Ok_ = false;
};

}  // namespace

TTextReportChoices TResultsPage::TextReportChoices() {
    const TOptions& options = Host_.Options();
    TTextReportChoices c;
    c.Rating = Choice();
    c.FishingText = ui_->cbFishing->currentText().toStdString();
    c.HoursText = ui_->cbHours->currentText().toStdString();
    c.SortingText = ui_->cbSorting->currentText().toStdString();
    c.Reverse = ui_->chkReverse->isChecked();
    c.MoonTimes = options.Get(TBoolOption::MoonTimes, TOptionSite::TextExport);
    c.MinorPeaks = options.Get(TBoolOption::MinorPeaks, TOptionSite::TextExport);
    c.Format = options.DisplayFormat();
    c.Title = TAppInfo().GetTitle("");
    c.Today = Today();
    return c;
}

std::vector<std::string> TResultsPage::ReportLines() {
    return TextReportLines(Days_, TextReportChoices());
}

void TResultsPage::SaveAsText() {
    const std::optional<std::string> fileName =
        Host_.Dialogs().chooseFile(qv::FileRequest{qv::FileRequest::Kind::Save, "Quorvane 6 Report",
                                                   "", "Text Files (*.txt);;All Files (*)", "txt"});
    if (!fileName) {
        return;
    }
    bool written = false;
    {
        // The days are read with the progress bar; a program that ends
        // meanwhile writes no file, and a file that cannot be written stops
        // the reading.
        TLongWork work(Host_, "Saving as Text...");
        TTextFile file(*fileName);
        const bool whole = WriteTextReport(
            Days_, TextReportChoices(), [&file](const std::string& Line) { file.Add(Line); },
            [&work, &file](int Done, int Total) { return work.Step(Done, Total) && file.Ok(); });
        if (work.Ending()) {
            return;
        }
        written = whole && file.Commit();
    }
    if (!written) {
        Host_.Dialogs().messageDialog(qv::MessageKind::Warning, "Saving this report failed.");
    }
}
