// Calculate Peaks: the chosen days of one location, calculated, rated and
// stored as one unit.
#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>

#include "app/results/results_page.h"
#include "datastore/data_module.h"
#include "platform/dialogs.h"
#include "platform/exception.h"
#include "platform/vector_state.h"
#include "solunar/calculation_data.h"
#include "solunar/day_info.h"
#include "ui_results_page.h"

TfrmPeriod& TResultsPage::frmPeriod() {
    if (!frmPeriod_) {
        frmPeriod_ = std::make_unique<TfrmPeriod>(Host_.DataModule(), Today(), window());
    }
    return *frmPeriod_;
}

std::string TResultsPage::ChanceFieldName() const {
    // A combo box without a selection counts as its first choice: the name
    // always names one of the eighteen rating columns.
    return std::to_string(Activity()) + std::to_string(Hours()) + std::to_string(Weather());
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
    // A period given backwards is turned round in the dialog itself.
    const TDateTime a = dialog.FromDate();
    const TDateTime b = dialog.TillDate();
    dialog.SetFromDate(std::min(a, b));
    dialog.SetTillDate(std::max(a, b));
    RunCalculation(id, dialog.FromDate(), dialog.TillDate());
}

void TResultsPage::RunCalculation(int IDLocation, TDateTime From, TDateTime Till) {
    TdmQuorvane& dm = Host_.DataModule();
    TfrmPeriod& dialog = frmPeriod();

    // The place is loaded before anything is cleared: a location that cannot
    // be loaded leaves the stored results as they are.
    TDayInfo day;
    try {
        if (!LoadPlace(dm, day, IDLocation)) {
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
    const std::int32_t topBefore = FTopResultID;
    // The forecast is refreshed once, before the run; whatever weather rows
    // exist then rate the days.
    try {
        if (UpdateWeather) {
            UpdateWeather(IDLocation);
        }
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure.empty()) {
        qv::Table& results = dm.tblResults;
        // All days of the period are stored, or none.
        qv::Savepoint run(*dm.Database());
        try {
            if (dialog.ClearPrevious()) {
                EmptyResults();
            }
            const int first = static_cast<int>(std::trunc(From));
            const int last = static_cast<int>(std::trunc(Till));
            const int count = std::max(1, last - first + 1);
            for (int d = first; d <= last; ++d) {
                Host_.SetProgress((d - first + 1) * 100 / count);
                QCoreApplication::processEvents();
                // The event loop's library code may leave the upper vector
                // state dirty, which slows the day's SSE arithmetic.
                qv::ClearUpperVectorState();
                // 0 = Monday .. 6 = Sunday.
                const int weekday = (DayOfWeek(d) + 5) % 7;
                if (!dialog.Included(weekday)) {
                    continue;
                }
                day.Date = d;
                day.Calculate();
                day.Weather = static_cast<std::uint8_t>(
                    std::clamp(dm.GetWeatherKind(day.Place.ID, day.Date), 0, 255));
                day.RateChances(options);
                StoreDayResult(day);
                if (d == first) {
                    FTopResultID = static_cast<std::int32_t>(results.FieldByName("ID").AsInteger());
                }
            }
            run.Release();
        } catch (const std::exception& e) {
            failure = e.what();
            if (results.State() == qv::DataSetState::Edit ||
                results.State() == qv::DataSetState::Insert) {
                results.Cancel();
            }
        }
    }
    if (!failure.empty()) {
        FTopResultID = topBefore;  // the rolled-back rows are gone
        dm.tblResults.First();
    }

    // The window comes back whatever happened.
    Host_.EnablePages(true);
    QApplication::restoreOverrideCursor();
    Host_.SetProgress(0);
    UpdateResults();
    ShowIdle();
    if (!failure.empty()) {
        Host_.Dialogs().messageDialog(
            qv::MessageKind::Error,
            "Calculating peaks failed: " + failure + "\r\nNo day of this period was stored.");
    }
}

void TResultsPage::StoreDayResult(const TDayInfo& Day) {
    qv::Table& t = Host_.DataModule().tblResults;
    const std::int64_t idLocation = Day.Place.ID;
    if (t.Locate("IDLocation;Date", {qv::Value{idLocation}, qv::Value{Day.Date}})) {
        t.Edit();
    } else {
        t.Append();
    }
    t.FieldByName("IDLocation").SetAsInteger(idLocation);
    t.FieldByName("Date").SetAsDateTime(Day.Date);
    t.FieldByName("MoonRise").SetAsDateTime(Day.MoonRise);
    t.FieldByName("MoonSet").SetAsDateTime(Day.MoonSet);
    t.FieldByName("SunRise").SetAsDateTime(Day.SunRise);
    t.FieldByName("SunSet").SetAsDateTime(Day.SunSet);
    t.FieldByName("SunUp").SetAsBoolean(Day.SunUp);
    t.FieldByName("MoonUp").SetAsBoolean(Day.MoonUp);
    t.FieldByName("SunMessage").SetAsString(Day.SunMessage);
    t.FieldByName("MoonMessage").SetAsString(Day.MoonMessage);
    t.FieldByName("MoonIndex").SetAsInteger(Day.MoonIndex);
    t.FieldByName("MoonAge").SetAsFloat(Day.MoonAge);
    t.FieldByName("Major1").SetAsDateTime(Day.Major1);
    t.FieldByName("Major2").SetAsDateTime(Day.Major2);
    t.FieldByName("Minor1").SetAsDateTime(Day.Minor1);
    t.FieldByName("Minor2").SetAsDateTime(Day.Minor2);
    t.FieldByName("Peak0").SetAsInteger(Day.Peak0);
    t.FieldByName("ReverseMoon").SetAsBoolean(Day.Place.Latitude < 0);
    t.FieldByName("LocationName").SetAsString(Day.Place.Name);
    for (int a = 0; a <= 2; ++a) {
        for (int h = 1; h <= 3; ++h) {
            for (int w = 1; w <= 2; ++w) {
                const std::string name = std::to_string(a) + std::to_string(h) + std::to_string(w);
                t.FieldByName(name).SetAsInteger(std::clamp(Day.Chances(a, h, w), 0, 4));
            }
        }
    }
    t.FieldByName("Chance").SetAsInteger(t.FieldByName(ChanceFieldName()).AsInteger());
    t.Post();
}
