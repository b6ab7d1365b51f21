// Calculate Peaks: the chosen days of one location, calculated, rated and
// stored as one unit.
#include <exception>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>

#include "app/page_partners.h"
#include "app/results/results_page.h"
#include "datastore/clock_format.h"
#include "datastore/data_module.h"
#include "platform/dialogs.h"
#include "platform/exception.h"
#include "solunar/day_info.h"
#include "storeddays/calculation_data.h"
#include "ui_results_page.h"

namespace {

// The most lines of days a message names before it counts the rest.
constexpr std::size_t kNamedRanges = 5;

// "No weather forecast could be read for <place>, so these days were rated
// without weather:" and the days, a run of following days on one line
// ("Mon, 06/10/2024 to Wed, 06/12/2024").
std::string RatedWithoutWeatherText(const std::string& Place, const std::vector<TDayNumber>& Days,
                                    const TDisplayFormat& Format) {
    std::string text = "No weather forecast could be read for " + Place +
                       ", so these days were rated without weather:";
    std::size_t ranges = 0;
    for (std::size_t i = 0; i < Days.size();) {
        std::size_t last = i;
        while (last + 1 < Days.size() && Days[last + 1] == Days[last] + 1) {
            ++last;
        }
        if (ranges == kNamedRanges) {
            const std::size_t rest = Days.size() - i;
            text += "\r\nand " + std::to_string(rest) + (rest == 1 ? " more day" : " more days");
            break;
        }
        text += "\r\n" + Format.Date(Days[i]);
        if (last > i) {
            text += " to " + Format.Date(Days[last]);
        }
        ++ranges;
        i = last + 1;
    }
    return text;
}

}  // namespace

TfrmPeriod& TResultsPage::frmPeriod() {
    if (!frmPeriod_) {
        frmPeriod_ = std::make_unique<TfrmPeriod>(Host_.Options(), Today(), window());
    }
    return *frmPeriod_;
}

std::string TResultsPage::ChanceFieldName() const {
    // A combo box without a selection counts as its first choice: the name
    // always names one of the eighteen rating columns.
    return Choice().FieldName();
}

void TResultsPage::ShowCalculating() {
    Host_.SetStatus("Calculating...");
}

void TResultsPage::ShowIdle() {
    Host_.SetStatus("Idle.");
}

void TResultsPage::ShowLatitudeMissing() {
    Host_.Dialogs().messageDialog(
        qv::MessageKind::Information,
        "This location has no valid latitude. Please edit it before\r\ncalculating peaks.");
}

void TResultsPage::ShowLongitudeMissing() {
    Host_.Dialogs().messageDialog(
        qv::MessageKind::Information,
        "This location has no valid longitude. Please edit it before\r\ncalculating peaks.");
}

void TResultsPage::ShowTimeZoneMissing() {
    Host_.Dialogs().messageDialog(
        qv::MessageKind::Information,
        "This location has no valid Time Zone. Please edit it before\r\ncalculating peaks.");
}

void TResultsPage::ShowLocationDataError() {
    Host_.Dialogs().messageDialog(
        qv::MessageKind::Error,
        "Location information was missing or incorrect.\r\nMake sure countries/states have a "
        "valid time zone and location\r\ndata is complete.");
}

void TResultsPage::btnPeriodClick() {
    QComboBox* combo = ui_->cbLocation;
    const int id = combo->currentIndex() < 0 ? -1 : combo->currentData().toInt();
    if (id == -1) {
        return;
    }
    TdmQuorvane& dm = Host_.DataModule();
    dm.tblLocations.SetFiltered(false);
    if (!dm.tblLocations.Locate("ID", qv::Value{std::int64_t{id}})) {
        ShowLocationDataError();
        return;
    }
    if (dm.LocationLatMissing()) {
        ShowLatitudeMissing();
        return;
    }
    if (dm.LocationLonMissing()) {
        ShowLongitudeMissing();
        return;
    }
    if (dm.LocationTZMissing()) {
        ShowTimeZoneMissing();
        return;
    }

    TfrmPeriod& dialog = frmPeriod();
    dialog.FTillTouched = false;
    if (ShowPeriodDialog(dialog) != QDialog::Accepted) {
        return;
    }
    RunCalculation(id, dialog.TakePeriod());
}

void TResultsPage::RunCalculation(int IDLocation, const TPeriod& Period) {
    TdmQuorvane& dm = Host_.DataModule();
    // The place is loaded before anything is cleared: a location that cannot
    // be loaded leaves the stored results as they are.
    TPeakRun run(dm, Days_);
    try {
        if (!run.LoadPlace(IDLocation)) {
            ShowLocationDataError();
            return;
        }
    } catch (const std::exception& e) {
        Host_.Dialogs().messageDialog(qv::MessageKind::Error, e.what());
        return;
    }
    const TRatingOptions options = ReadRatingOptions(dm);

    Host_.EnablePages(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Host_.SetProgress(0);
    ShowCalculating();

    std::string failure;
    // The forecast is refreshed once, before the run; whatever weather rows
    // exist then rate the days.
    try {
        Weather_.UpdateWeather(IDLocation);
        run.Run(Period, Choice(), options, [this](int Percent) {
            Host_.SetProgress(Percent);
            QCoreApplication::processEvents();
        });
        if (run.FirstDayID()) {
            FTopResultID = *run.FirstDayID();
        }
    } catch (const std::exception& e) {
        failure = e.what();
    }

    // The window comes back whatever happened.
    Host_.EnablePages(true);
    QApplication::restoreOverrideCursor();
    Host_.SetProgress(0);
    UpdateResults();
    ShowIdle();
    if (const std::string notice = Weather_.NotConfiguredNotice(); !notice.empty()) {
        Host_.SetStatus(notice);
    }
    // The forecast could not be had (its pages failed or answered without
    // one): the ratings with weather shown are those without it for these
    // days, and the user is told which. A place the pages do not know was
    // said to be so when it was added; it is not repeated at every run.
    const TWeatherResult weather = Weather_.LastResult();
    if (failure.empty() && Choice().Weather == 2 && !run.DaysWithoutWeather().empty() &&
        (weather == TWeatherResult::Unreadable || weather == TWeatherResult::Failed)) {
        Host_.Dialogs().messageDialog(
            qv::MessageKind::Information,
            RatedWithoutWeatherText(run.Place().Name, run.DaysWithoutWeather(),
                                    dm.DisplayFormat()));
    }
    if (!failure.empty()) {
        Host_.Dialogs().messageDialog(
            qv::MessageKind::Error,
            "Calculating peaks failed: " + failure + "\r\nNo day of this period was stored.");
    }
}

void TResultsPage::StoreDayResult(const TDayInfo& Day) {
    Days_.Store(Day, Choice());
}
