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

// The whole text is written to a temporary file beside the target and takes
// the target's name only once complete, so a failed save leaves an existing
// file as it was.
bool WriteLines(const std::string& FileName, const std::vector<std::string>& Lines) {
    QSaveFile file(QString::fromStdString(FileName));
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    std::string text;
    for (const std::string& line : Lines) {
        text += line;
        text += "\r\n";
    }
    const auto size = static_cast<qint64>(text.size());
    if (file.write(text.data(), size) != size) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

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
        // meanwhile writes no file.
        TLongWork work(Host_, "Saving as Text...");
        const std::optional<std::vector<std::string>> lines =
            TextReportLines(Days_, TextReportChoices(),
                            [&work](int Done, int Total) { return work.Step(Done, Total); });
        if (!lines) {
            return;
        }
        written = WriteLines(*fileName, *lines);
    }
    if (!written) {
        Host_.Dialogs().messageDialog(qv::MessageKind::Warning, "Saving this report failed.");
    }
}
