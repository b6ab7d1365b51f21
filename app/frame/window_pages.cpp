// The main window's pages: composing them with the earth-view panel,
// switching between them, the earth view's reports and storing the pages'
// state when the window closes.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

#include "app/locations/location_tree.h"
#include "app/locations/locations_page.h"
#include "app/printing/print_report.h"
#include "app/results/results_page.h"
#include "app/settings/options_page.h"
#include "app/settings/system_page.h"
#include "datastore/data_module.h"
#include "datastore/options.h"
#include "earthview/ge_install.h"
#include "earthview/layers_tree.h"
#include "main_window.h"
#include "platform/dialogs.h"
#include "services/log.h"
#include "ui_locations_page.h"
#include "ui_main_window.h"
#include "ui_options_page.h"
#include "ui_results_page.h"
#include "ui_system_page.h"
#include "web/place_search.h"
#include "web/weather.h"
#include "widgets/control_helpers.h"
#include "widgets/help.h"
#include "widgets/task_band.h"
#include "widgets/tree_utils.h"

namespace {

// The help topic of a page left for the Help tab, by the sub-page it shows.
std::string HelpTopic(int Page, int OptionsSheet, int SystemSheet) {
    static const char* options[] = {"GeneralSettings.html", "FishingAndHunting.html", "Times.html"};
    static const char* system[] = {"Countries.html", "CountryTimeZones.html", "TimeZones.html"};
    switch (Page) {
        case TfrmQuorvane6::pgResults:
            return "Peaks.html";
        case TfrmQuorvane6::pgLocations:
            return "Maps.html";
        case TfrmQuorvane6::pgOptions:
            return OptionsSheet >= 0 && OptionsSheet < 3 ? options[OptionsSheet] : "";
        case TfrmQuorvane6::pgSystem:
            return SystemSheet >= 0 && SystemSheet < 3 ? system[SystemSheet] : "";
        default:
            return "";
    }
}

}  // namespace

void TfrmQuorvane6::ComposeWeatherWait(TdmWeather& Weather) {
    // While a weather check waits for the pages, the status bar says for
    // what, and a button there (or Esc) lets the user go on without it.
    auto* goOn = new QToolButton(this);  // owned by the window
    goOn->setObjectName("btnWithoutWeather");
    goOn->setText("Go on without weather (Esc)");
    goOn->setShortcut(Qt::Key_Escape);
    goOn->setAutoRaise(true);
    goOn->hide();
    Ui_->layStatus->insertWidget(Ui_->layStatus->indexOf(Ui_->labProgress) + 1, goOn);
    connect(goOn, &QToolButton::clicked, this, [&Weather] { Weather.GoOnWithout(); });
    // The module outlives the window: a wait reported after it is gone
    // reaches nothing.
    Weather.OnWaiting = [window = QPointer<TfrmQuorvane6>(this), goOn,
                         before = QString()](const std::string& Text) mutable {
        if (window == nullptr) {
            return;
        }
        QLabel& status = *window->Ui_->labProgress;
        if (!Text.empty()) {
            before = status.text();
            status.setText(QString::fromStdString(Text));
        } else {
            status.setText(before);
        }
        goOn->setVisible(!Text.empty());
    };
}

void TfrmQuorvane6::ComposePages() {
    // ---- results page
    Results_ = new TResultsPage(*this);
    Ui_->layResultsArea->addWidget(Results_);
    Results_->PrintReport = [this] {
        Ui::TResultsPage& f = Results_->ui();
        TPrintChoices choices;
        choices.FishingIndex = f.cbFishing->currentIndex();
        choices.FishingText = f.cbFishing->currentText().toStdString();
        choices.HoursIndex = f.cbHours->currentIndex();
        choices.HoursText = f.cbHours->currentText().toStdString();
        choices.Weather = f.chkWeather->isChecked();
        choices.SortingText = f.cbSorting->currentText().toStdString();
        PrintReport(S.dm, S.Dialogs, choices, this);
    };
    if (S.Weather != nullptr) {
        ComposeWeatherWait(*S.Weather);
        Results_->UpdateWeather = [this](int IDLocation) { S.Weather->UpdateWeather(IDLocation); };
        Results_->WeatherNotice = [this] { return S.Weather->NotConfiguredNotice(); };
    }
    if (S.Now) {
        Results_->Now = S.Now;
    }
    connect(Results_, &TResultsPage::ConnectGoogleEarth, this, [this] { ConnectGoogleEarth(); });

    // ---- locations page, with the earth-view panel in its map area
    GE_ =
        new TGEPanel(S.Viewer ? S.Viewer : InstalledViewer(S.RemoteOpt), nullptr, S.PanelIntervals);
    TLocationsPage::THooks view;
    view.GEActive = [this] { return GE_->Active(); };
    view.SetGEActive = [this](bool Active) { GE_->SetActive(Active); };
    view.GrabMap = [this] {
        QImage picture;
        GE_->GrabMap(picture);
        return picture;
    };
    view.GetViewCenter = [this] { return GE_->GetViewCenter(); };
    view.GotoKML = [this](const std::string& KML) { GE_->GotoKML(KML); };
    view.GotoPlacemark = [this](const TKML& Placemark) { GE_->GotoPlacemark(Placemark); };
    if (S.Search != nullptr) {
        view.Search = [this](const std::string& Query) {
            std::string kml;
            S.Search->Search(Query, kml);
            return kml;
        };
        view.SearchConfigured = [this] { return S.Search->Configured(); };
        view.SearchNotice = [this] { return S.Search->NotConfiguredNotice(); };
    }
    if (S.Weather != nullptr) {
        view.CheckCity = [this](int ID, const std::string& City) {
            return S.Weather->CheckCity(ID, City);
        };
        view.CheckLocation = [this](int ID) { return S.Weather->CheckLocation(ID); };
        view.WeatherConfigured = [this] { return S.Weather->Configured(); };
        view.WeatherNotice = [this] { return S.Weather->NotConfiguredNotice(); };
    }
    Locations_ = new TLocationsPage(*this, std::move(view));
    Ui_->layLocationsArea->addWidget(Locations_);
    Locations_->PutEarthView(*GE_);
    Layers_ = new TLayersTree(
        *Locations_->Form().tvLayers,
        [this](const QString& Layer, bool Visible) { GE_->ShowLayer(Layer, Visible); },
        [this] { return GE_->Active(); }, S.Dialogs);
    connect(Locations_, &TLocationsPage::CountriesRequested, this,
            [this] { ShowCountriesSheet(); });
    connect(Locations_, &TLocationsPage::LocationsPosted, this, [this] { LocationsChanged(); });
    connect(Locations_->Form().tvLocations, &QTreeWidget::currentItemChanged, this,
            [this] { HandPlacesToViewer(); });
    // The panel reports inside its connection step; the window answers once
    // that step has ended, in the order of the reports.
    connect(
        GE_, &TGEPanel::StepDone, this, [this] { WMGE(kGEStepDone); }, Qt::QueuedConnection);
    connect(
        GE_, &TGEPanel::TimedOut, this, [this] { WMGE(kGETimedOut); }, Qt::QueuedConnection);
    connect(
        GE_, &TGEPanel::Disconnected, this, [this] { WMGE(kGEDisconnected); },
        Qt::QueuedConnection);
    connect(
        GE_, &TGEPanel::Embedded, this, [this] { WMGE(kGEEmbedded); }, Qt::QueuedConnection);

    // ---- preferences and countries pages
    System_ = new TSystemPage(*this);
    Ui_->laySystemArea->addWidget(System_);
    OptionsPage_ = new TOptionsPage(*this);
    Ui_->layOptionsArea->addWidget(OptionsPage_);
    connect(OptionsPage_, &TOptionsPage::HourFormatChanged, System_, &TSystemPage::SetHourLists);
}

bool TfrmQuorvane6::GoogleEarthConnectable() {
    return Locations_->Form().chkGE->isEnabled() && !GE_->Active();
}

void TfrmQuorvane6::pgMainCurrentChanged(int Index) {
    QWidget* left = FCurrentPage;
    QWidget* shown = Ui_->pgMain->widget(Index);
    // pgMainChanging: the page left is remembered; the countries page may be
    // left only when the time zone being edited can be posted.
    if (left == Ui_->tsSystem && shown != Ui_->tsSystem && !System_->CanLeavePage()) {
        const QSignalBlocker quiet(Ui_->pgMain);
        Ui_->pgMain->setCurrentWidget(left);
        return;
    }
    FPrevPage = left;
    FCurrentPage = shown;
    pgMainChange();
}

void TfrmQuorvane6::pgMainChange() {
    S.dm.tblLocations.SetFiltered(false);
    S.dm.tblStates.SetFiltered(false);
    S.dm.tblTZ.SetFiltered(false);
    QWidget* page = Ui_->pgMain->currentWidget();
    if (page == Ui_->tsResults) {
        Results_->ui().btnPeriod->setEnabled(S.dm.tblLocations.RecordCount() > 0);
        Results_->UpdateResults();
    } else if (page == Ui_->tsLocations) {
        Results_->ui().panResultImg->update();
    } else if (page == Ui_->tsSystem) {
        System_->pgSystemChange();
    } else if (page == Ui_->tsHelp) {
        // The Help tab is a button: the page left stays shown, without its
        // change handlers running again, and its topic opens.
        QWidget* back =
            FPrevPage != nullptr && FPrevPage != Ui_->tsHelp ? FPrevPage : Ui_->tsResults;
        {
            const QSignalBlocker quiet(Ui_->pgMain);
            Ui_->pgMain->setCurrentWidget(back);
        }
        FCurrentPage = back;
        HelpShow(HelpTopic(Ui_->pgMain->indexOf(back), OptionsPage_->Form().pgOpt->currentIndex(),
                           System_->Form().pgSystem->currentIndex()));
    }
}

void TfrmQuorvane6::tbOptItemClick(TTaskItem* Item) {
    if (Item != nullptr) {
        OptionsPage_->tbOptItemClick(Item->Tag());
    }
}

void TfrmQuorvane6::tbSystemItemClick(TTaskItem* Item) {
    if (Item != nullptr) {
        System_->tbSystemItemClick(Item->Tag());
    }
}

void TfrmQuorvane6::ShowCountriesSheet() {
    Ui::TSystemPage& f = System_->Form();
    f.pgSystem->setCurrentWidget(f.tsCountries);
    System_->pgSystemChange();
    if (Ui_->pgMain->currentWidget() == Ui_->tsSystem) {
        pgMainChange();
    } else {
        Ui_->pgMain->setCurrentWidget(Ui_->tsSystem);  // runs the page change
    }
}

void TfrmQuorvane6::ConnectGoogleEarth() {
    // The box is ticked without its click event, then its handler runs.
    QCheckBox* chkGE = Locations_->Form().chkGE;
    ::SetCheckedSilently(chkGE, true);
    Locations_->chkGEClick();
}

void TfrmQuorvane6::WMGE(int WParam) {
    Log("WM_GE");
    switch (WParam) {
        case kGEEmbedded: {
            const bool added = Layers_->ViewEmbedded(GE_->Layers);
            Locations_->ShowEarthView(true);
            if (added) {
                S.Dialogs.messageDialog(qv::MessageKind::Information, kNewLayersText);
            }
            Locations_->tvLocationsChange();
            Locations_->edCityChange();
            break;
        }
        case kGEDisconnected:
            Locations_->ShowEarthView(false);
            if (GE_->GERunningAtStart) {
                const std::string viewer = GoogleEarthExePath();
                if (!viewer.empty()) {
                    ShellOpen(S.Launcher, viewer, "");
                }
            }
            Locations_->tvLocationsChange();
            break;
        case kGETimedOut:
            ::SetCheckedSilently(Locations_->Form().chkGE, false);
            S.Dialogs.messageDialog(qv::MessageKind::Information,
                                    "The Google Earth connection timed out.");
            break;
        default:
            break;
    }
}

bool TfrmQuorvane6::FormCloseQuery() {
    if (!FClosing) {
        FClosing = Options_->Get(TBoolOption::ConfirmExit)
                       ? S.Dialogs.messageDialog(qv::MessageKind::Confirmation,
                                                 "Close Quorvane?") == qv::DialogAnswer::Yes
                       : true;
    }
    // The time zone being edited is posted first; when it cannot be, the
    // window stays open with the reason shown (unless the session ends).
    if (FClosing && !FSessionEnding && !System_->CanLeavePage()) {
        FClosing = false;
    }
    if (FClosing) {
        StoreWindowState();
    }
    return FClosing;
}

void TfrmQuorvane6::StoreWindowState() {
    // Before the start restored the state the controls hold none of it:
    // storing them would overwrite the user's trees and preferences.
    if (FStored || !FStateRestored) {
        return;
    }
    FStored = true;
    TLocationTree& trees = Locations_->Tree();
    trees.SaveTree(*Locations_->Form().tvLayers);
    trees.SaveTree(*Locations_->Form().tvLocations);
    const Ui::TResultsPage& results = Results_->ui();
    const Ui::TLocationsPage& locations = Locations_->Form();
    const Ui::TOptionsPage& options = OptionsPage_->Form();
    // The window's state as one change.
    Options_->Store([&](TOptions& o) {
        using enum TIntOption;
        o.Set(CountryCode, locations.cbCountry->currentIndex());
        o.Set(StateIndex, locations.cbStates->currentIndex());
        o.Set(cbFishing, results.cbFishing->currentIndex());
        o.Set(TBoolOption::chkReverse, results.chkReverse->isChecked());
        o.Set(TBoolOption::chkWeather, results.chkWeather->isChecked());
        o.Set(cbSorting, results.cbSorting->currentIndex());
        o.Set(cbLocation, results.cbLocation->currentIndex());
        o.Set(cbHours, results.cbHours->currentIndex());
        o.Set(pgSystem, System_->Form().pgSystem->currentIndex());
        o.Set(pgOpt, options.pgOpt->currentIndex());
        o.Set(pgMain, Ui_->pgMain->indexOf(FCurrentPage));
        o.Set(cbSortStateTZ, System_->Form().cbSortStateTZ->currentIndex());
        o.Set(TBoolOption::AutoGE, options.chkGEAuto->isChecked());
        o.Set(TBoolOption::Upgrade, options.chkUpgrade->isChecked());
    });
    OptionsPage_->chk24Click(nullptr);
}

void TfrmQuorvane6::LocationsChanged() {
    Results_->FillLocationsCombo();
    HandPlacesToViewer();
}

void TfrmQuorvane6::HandPlacesToViewer() {
    // The selected location comes first: the viewer always names it.
    const QTreeWidgetItem* node = Locations_->Form().tvLocations->currentItem();
    const int selected = node != nullptr && node->parent() != nullptr ? NodeData(node) : -1;
    std::vector<TViewerPlace> places;
    for (const TdmQuorvane::TLocationPoint& point : S.dm.LocationPoints()) {
        places.push_back({QString::fromStdString(point.Name), point.Latitude, point.Longitude});
        if (point.ID == selected) {
            std::rotate(places.begin(), places.end() - 1, places.end());
        }
    }
    GE_->SetPlaces(std::move(places));
}
