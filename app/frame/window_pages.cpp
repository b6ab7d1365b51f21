// The main window's pages: composing them with the earth-view panel and
// their partners, switching between them, the earth view's reports and
// storing the pages' state when the window closes.
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QToolButton>
#include <algorithm>

#include "app/locations/locations_page.h"
#include "app/printing/print_report.h"
#include "app/results/results_page.h"
#include "app/settings/options_page.h"
#include "app/settings/system_page.h"
#include "datastore/data_module.h"
#include "datastore/options.h"
#include "datastore/table_changes.h"
#include "earthview/ge_install.h"
#include "main_window.h"
#include "platform/dialogs.h"
#include "services/log.h"
#include "ui_main_window.h"
#include "web/place_search.h"
#include "web/weather.h"
#include "widgets/help.h"
#include "widgets/task_band.h"

std::function<void(const std::string&)> TfrmQuorvane6::ComposeWait(const char* Name,
                                                                   const char* Caption,
                                                                   std::function<void()> Stop) {
    // While a web request waits, the status bar says for what, and a button
    // there (or Esc) ends the wait.
    auto* button = new QToolButton(this);  // owned by the window
    button->setObjectName(Name);
    button->setText(Caption);
    button->setShortcut(Qt::Key_Escape);
    button->hide();
    Ui_->layStatus->insertWidget(Ui_->layStatus->indexOf(Ui_->labProgress) + 1, button);
    connect(button, &QToolButton::clicked, this, std::move(Stop));
    // The module that waits outlives the window: a wait reported after it
    // is gone reaches nothing.
    return [window = QPointer<TfrmQuorvane6>(this), button,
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
        button->setVisible(!Text.empty());
    };
}

void TfrmQuorvane6::ComposePages() {
    if (TdmWeather* weather = S.Weather) {
        weather->OnWaiting = ComposeWait("btnWithoutWeather", "Go on without weather (Esc)",
                                         [weather] { weather->GoOnWithout(); });
    }
    if (TdmGESearch* search = S.Search) {
        search->OnWaiting =
            ComposeWait("btnStopSearch", "Stop searching (Esc)", [search] { search->Stop(); });
    }
    // ---- results page
    Results_ = new TResultsPage(*this, Weather_);
    Ui_->layResultsArea->addWidget(Results_);
    if (S.Now) {
        Results_->Now = S.Now;
    }
    connect(Results_, &TResultsPage::PrintRequested, this, [this] { PrintResults(); });

    // ---- locations page, with the earth-view panel in its map area
    GE_ =
        new TGEPanel(S.Viewer ? S.Viewer : InstalledViewer(S.RemoteOpt), nullptr, S.PanelIntervals);
    View_ = std::make_unique<TPanelEarthView>(*GE_);
    Locations_ = new TLocationsPage(*this, *View_, Search_, Weather_);
    Ui_->layLocationsArea->addWidget(Locations_);
    Locations_->PutEarthView(*GE_);
    connect(Locations_, &TLocationsPage::CountriesRequested, this,
            [this] { ShowCountriesSheet(); });
    connect(Results_, &TResultsPage::ConnectGoogleEarth, Locations_,
            &TLocationsPage::ConnectEarthView);
    connect(Locations_, &TLocationsPage::LocationSelected, this, [this] { HandPlacesToViewer(); });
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

TLayersTree& TfrmQuorvane6::LayersTree() {
    return Locations_->LayersTree();
}

bool TfrmQuorvane6::GoogleEarthConnectable() {
    return Locations_->EarthViewConnectable();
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
        Results_->PageShown();
    } else if (page == Ui_->tsLocations) {
        Results_->RepaintRows();
    } else if (page == Ui_->tsSystem) {
        System_->PageShown();
    } else if (page == Ui_->tsHelp) {
        // The Help tab is a button: the page left stays shown, without its
        // change handlers running again, and its topic opens (no topic: the
        // help's start page).
        QWidget* back =
            FPrevPage != nullptr && FPrevPage != Ui_->tsHelp ? FPrevPage : Ui_->tsResults;
        {
            const QSignalBlocker quiet(Ui_->pgMain);
            Ui_->pgMain->setCurrentWidget(back);
        }
        FCurrentPage = back;
        HelpShow(back == Ui_->tsResults     ? TResultsPage::HelpTopic()
                 : back == Ui_->tsLocations ? TLocationsPage::HelpTopic()
                 : back == Ui_->tsOptions   ? OptionsPage_->HelpTopic()
                 : back == Ui_->tsSystem    ? System_->HelpTopic()
                                            : std::string());
    }
}

void TfrmQuorvane6::tbOptItemClick(TTaskItem* Item) {
    if (Item != nullptr) {
        OptionsPage_->ShowSheet(Item->Tag());
    }
}

void TfrmQuorvane6::tbSystemItemClick(TTaskItem* Item) {
    if (Item != nullptr) {
        System_->ShowSheet(Item->Tag());
    }
}

void TfrmQuorvane6::ShowCountriesSheet() {
    System_->ShowCountries();
    if (Ui_->pgMain->currentWidget() == Ui_->tsSystem) {
        pgMainChange();
    } else {
        Ui_->pgMain->setCurrentWidget(Ui_->tsSystem);  // runs the page change
    }
}

void TfrmQuorvane6::PrintResults() {
    PrintReport(*this, Results_->PrintChoices(), this, nullptr, S.Now);
}

void TfrmQuorvane6::WMGE(int WParam) {
    Log("WM_GE");
    switch (WParam) {
        case kGEEmbedded:
            Locations_->EarthViewEmbedded(GE_->Layers);
            break;
        case kGEDisconnected:
            Locations_->EarthViewGivenBack();
            if (GE_->GERunningAtStart) {
                const std::string viewer = GoogleEarthExePath();
                if (!viewer.empty()) {
                    ShellOpen(S.Launcher, viewer, "");
                }
            }
            break;
        case kGETimedOut:
            Locations_->EarthViewTimedOut();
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
    // The time zone and the rows being edited are posted first; when one
    // cannot be, the window stays open with the reason shown. The session's
    // end is never refused, but still stores what can be stored.
    if (FClosing && !System_->CanLeavePage() && !FSessionEnding) {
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
    Locations_->SaveTrees();
    // Every page's state, the page shown and every preference as one change.
    Options_->Store([this](TOptions& o) {
        Locations_->StoreState(o);
        Results_->StoreState(o);
        System_->StoreState(o);
        o.Set(TIntOption::pgMain, Ui_->pgMain->indexOf(FCurrentPage));
        OptionsPage_->StoreState(o);
    });
}

void TfrmQuorvane6::FollowLocations() {
    // The one road by which a stored or deleted location reaches the window:
    // the data module's announcement, whichever cursor or cascade wrote it.
    disconnect(FollowingLocations_);
    FollowingLocations_ =
        connect(&S.dm.TableChanges(), &TTableChanges::TableChanged, this, [this](TTableId Table) {
            if (Table == TTableId::tblLocations) {
                LocationsChanged();
            }
        });
    ReadPlacesForViewer();
}

void TfrmQuorvane6::LocationsChanged() {
    Results_->RefreshLocations();
    Locations_->RefreshProperties();
    ReadPlacesForViewer();
}

void TfrmQuorvane6::ReadPlacesForViewer() {
    const std::vector<TdmQuorvane::TLocationPoint> points = S.dm.LocationPoints();
    Places_.clear();
    Places_.reserve(points.size());
    PlaceIDs_.clear();
    PlaceIDs_.reserve(points.size());
    for (const TdmQuorvane::TLocationPoint& point : points) {
        Places_.push_back({QString::fromStdString(point.Name), point.Latitude, point.Longitude});
        PlaceIDs_.push_back(point.ID);
    }
    HandPlacesToViewer();
}

void TfrmQuorvane6::HandPlacesToViewer() {
    // The selected location comes first: the viewer always names it. Another
    // selection changes only the order; the places stay as read.
    const auto selected = static_cast<std::size_t>(
        std::find(PlaceIDs_.begin(), PlaceIDs_.end(), Locations_->SelectedLocation()) -
        PlaceIDs_.begin());
    std::vector<TViewerPlace> places;
    places.reserve(Places_.size());
    if (selected < Places_.size()) {
        places.push_back(Places_[selected]);
    }
    for (std::size_t i = 0; i < Places_.size(); ++i) {
        if (i != selected) {
            places.push_back(Places_[i]);
        }
    }
    GE_->SetPlaces(std::move(places));
}
