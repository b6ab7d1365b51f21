// "Save as Text...": the stored results as a plain-text report.
#include <algorithm>
#include <string>
#include <vector>

#include <QSaveFile>

#include "app/results/result_row_data.h"
#include "app/results/results_page.h"
#include "datastore/data_module.h"
#include "platform/dialogs.h"
#include "services/app_info.h"
#include "ui_results_page.h"

namespace {

std::string Stars(int Count) {
    return std::string(static_cast<std::size_t>(std::max(Count, 0)), '*');
}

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

std::vector<std::string> TResultsPage::ReportLines() {
    TdmQuorvane& dm = Host_.DataModule();
    qv::Table& t = dm.tblResults;
    const int weather = Weather();
    const int activity = Activity();
    const int hours = Hours();

    std::string hoursText = ui_->cbHours->currentText().toStdString();
    if (weather == 2) {
        hoursText += " with weather";
    }
    std::string sortingText = ui_->cbSorting->currentText().toStdString();
    if (ui_->chkReverse->isChecked()) {
        sortingText += " descending";
    }
    std::vector<std::string> lines = {TAppInfo().GetTitle("") + " " +
                                          ui_->cbFishing->currentText().toStdString() +
                                          " report, " + dm.FormatDisplayDate(Today()),
                                      " ", hoursText, sortingText, " "};

    const bool moonTimes = dm.GetOptBool("MoonTimes", true);
    const bool minorPeaks = dm.GetOptBool("MinorPeaks", false);
    const auto time = [&](const char* Field) {
        qv::Field& f = t.FieldByName(Field);
        return dm.FormatDisplayTime(f.IsNull() ? -1.0 : f.AsDateTime());
    };
    int count = 0;
    t.First();
    while (!t.Eof()) {
        ++count;
        const int chance = std::clamp(dm.GetResultCell(activity, hours, weather) & 0xFF, 0, 4);
        lines.push_back(t.FieldByName("LocationName").AsString() + " " +
                        dm.FormatDisplayDate(t.FieldByName("Date").AsDateTime()));
        lines.push_back("    Sunrise: " + time("SunRise") + " Sunset: " + time("SunSet"));
        if (moonTimes) {
            lines.push_back("    Moonrise: " + time("MoonRise") + " Moonset: " + time("MoonSet"));
        }
        lines.push_back("    " + PhaseNameOf(t.FieldByName("MoonIndex").AsInteger()) + " moon, " +
                        ChanceNameOf(chance) + " day");
        if (weather == 2) {
            lines.push_back("    Weather: " + dm.GetResultWeatherName());
        }
        lines.push_back("    Moon Overhead:  " + time("Major1") + " " + Stars(chance + 1));
        if (activity == 0) {
            lines.push_back("    Moon Underfoot: " + time("Major2") + " " + Stars(chance + 1));
            lines.push_back("    Minor Peak 1: " + time("Minor1") + " " + Stars(chance));
            lines.push_back("    Minor Peak 2: " + time("Minor2") + " " + Stars(chance));
        } else if (minorPeaks) {
            lines.push_back("    Moon Underfoot: " + time("Major2") + " " + Stars(chance));
        }
        lines.push_back(" ");
        t.Next();
    }
    lines.push_back(count == 1 ? std::string("1 entry.") : std::to_string(count) + " entries.");
    return lines;
}

void TResultsPage::SaveAsText() {
    const std::optional<std::string> fileName =
        Host_.Dialogs().chooseFile(qv::FileRequest{qv::FileRequest::Kind::Save, "Quorvane 6 Report",
                                                   "", "Text Files (*.txt);;All Files (*)", "txt"});
    if (!fileName) {
        return;
    }
    if (!WriteLines(*fileName, ReportLines())) {
        Host_.Dialogs().messageDialog(qv::MessageKind::Warning, "Saving this report failed.");
    }
}
