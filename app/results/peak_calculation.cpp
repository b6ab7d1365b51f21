// Calculate Peaks: the chosen days of one location, calculated, rated and
// stored as one unit.
#include <exception>
#include <string>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>

#include "app/page_partners.h"
#include "app/results/results_page.h"
#include "datastore/data_module.h"
#include "platform/dialogs.h"
#include "platform/exception.h"
#include "solunar/day_info.h"
#include "storeddays/calculation_data.h"
#include "ui_results_page.h"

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
        Days_.Rows().First();  // the rolled-back rows are gone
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
    if (!failure.empty()) {
        Host_.Dialogs().messageDialog(
            qv::MessageKind::Error,
            "Calculating peaks failed: " + failure + "\r\nNo day of this period was stored.");
    }
}

void TResultsPage::StoreDayResult(const TDayInfo& Day) {
    Days_.Store(Day, Choice());
}
