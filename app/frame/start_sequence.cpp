// The main window's start sequence: run once from the event loop shortly
// after the window appeared, each step announced in the log first so that a
// log shows how far a start got.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "app/locations/location_tree.h"
#include "app/locations/locations_page.h"
#include "app/results/results_page.h"
#include "app/settings/options_page.h"
#include "app/settings/system_page.h"
#include "datastore/data_module.h"
#include "datastore/options.h"
#include "earthview/ge_install.h"
#include "main_window.h"
#include "platform/dialogs.h"
#include "platform/exception.h"
#include "services/log.h"
#include "ui_locations_page.h"
#include "ui_main_window.h"
#include "ui_options_page.h"
#include "ui_results_page.h"
#include "ui_system_page.h"
#include "web/http.h"
#include "web/remote_options.h"
#include "web/site_config.h"
#include "web/upgrade.h"
#include "widgets/app_module.h"
#include "widgets/control_helpers.h"
#include "widgets/help.h"
#include "widgets/task_band.h"

namespace {

// A message box captioned "Quorvane" with Yes and No, always on top.
qv::DialogAnswer AskQuorvane(qv::DialogService& Dialogs, const std::string& Text) {
    qv::Message m;
    m.text = Text;
    m.caption = "Quorvane";
    m.icon = qv::MessageIcon::Question;
    m.buttons = qv::MessageButtons::YesNo;
    m.topmost = true;
    return Dialogs.show(m);
}

// The text as a decimal integer; Default when it is not one.
int IntegerOr(const std::string& Text, int Default) {
    std::size_t used = 0;
    try {
        const int value = std::stoi(Text, &used);
        return used == Text.size() ? value : Default;
    } catch (const std::exception&) {
        return Default;
    }
}

}  // namespace

void TfrmQuorvane6::tmStartTimer() {
    tmStart_->stop();
    const TBusy busy(*this);
    setWindowTitle(QString::fromStdString(S.dmApp.App.GetTitle("")));
    // The result-row painter's pictures and the moon come with the results
    // page.

    Log("Build Taskbands");
    BuildTaskbands();
    Log("Build Buttons");
    BuildButtons();
    Log("Build images");
    BuildImages();
    Log("Init Pages");
    InitPages();
    Log("Build Trees");
    BuildTrees();
    Log("Init options");
    InitOptions();
    Log("Init Persistence");
    InitPersistence();
    Log("Init database");
    InitDatabase();

    SetResultTotal(S.dm.tblResults.RecordCount());
    HelpInit(S.ProgramDir + "Help", "Quorvane 6 Help");
    // The top row is the first result in the order just restored; a row
    // painted before the start must not keep its place.
    qv::Table& results = S.dm.tblResults;
    results.First();
    Results_->FTopResultID =
        results.Eof() ? 0 : static_cast<std::int32_t>(results.FieldByName("ID").AsInteger());
    Log("Update Results");
    Results_->UpdateResults();

    Log("Check update on first");
    const bool firstStart = !Options_->Get(TBoolOption::HasRun);
    const bool upgradeConfigured = UpgradeConfigured(S.RemoteOpt);
    if (firstStart && upgradeConfigured) {
        const bool yes =
            AskQuorvane(S.Dialogs, "Shall Quorvane check if a newer version is available?") ==
            qv::DialogAnswer::Yes;
        ::SetCheckedSilently(OptionsPage_->Form().chkUpgrade, yes);
    }
    show();
    raise();
    QCoreApplication::processEvents();

    FExpectedSize = IntegerOr(S.RemoteOpt.GetRemoteOption("DownloadSize"), 5000000);
    SetStatus("Downloading Upgrade...");
    Ui_->Progress->setRange(0, 100);
    Ui_->Progress->setValue(0);
    SetBusyCursor(true);
    EnablePages(false);
    bool upgraded = false;
    if (upgradeConfigured && OptionsPage_->Form().chkUpgrade->isChecked()) {
        TUpgradeContext context{S.RemoteOpt, S.HTTP, S.Dialogs, S.Launcher};
        context.AppDir = S.ProgramDir;
        upgraded = ExecuteUpgrade(context, [this](THTTP&) { DownloadProgress(); });
    }
    SetBusyCursor(false);
    if (upgraded) {
        // The installer replaces this program: refresh the remote options
        // and end without the exit question or storing anything.
        S.RemoteOpt.DownloadOptions();
        FUpgradeStarted = true;
        QCoreApplication::exit(0);
        return;
    }
    SetStatus("Idle.");
    // What the start cannot do for want of a site is said in the log and the
    // status bar, in place of a question or a network message.
    std::string notConfigured;
    if (!upgradeConfigured && (firstStart || OptionsPage_->Form().chkUpgrade->isChecked())) {
        Log(kUpgradeNotConfiguredText);
        notConfigured = kUpgradeNotConfiguredText;
        SetStatus(notConfigured);
    }
    Ui_->Progress->setValue(0);
    EnablePages(true);
    QCoreApplication::processEvents();

    TGEInstallContext install{S.RemoteOpt, S.HTTP, S.Dialogs, S.Launcher};
    install.AppDir = S.ProgramDir;
    // A second notice joins the first rather than hiding it.
    const auto status = [this, &notConfigured](const std::string& Text) {
        SetStatus(Text == kGEDownloadNotConfiguredText && !notConfigured.empty()
                      ? notConfigured + " " + Text
                      : Text);
    };
    const TGEStartHost host{.SetStatus = status,
                            .SetProgress = [this](int Percent) { SetProgress(Percent); },
                            .EnablePages = [this](bool Enabled) { EnablePages(Enabled); },
                            .SetBusyCursor = [this](bool Busy) { SetBusyCursor(Busy); },
                            .SetExpectedSize = [this](int Bytes) { FExpectedSize = Bytes; },
                            .DownloadProgress = [this](THTTP&) { DownloadProgress(); }};
    CheckGEAtStart(install, host);  // "Checking GE"

    if (!Options_->Get(TBoolOption::HasRun)) {
        Log("Showing first time help");
        Options_->Set(TBoolOption::HasRun, true);
        {
            const QSignalBlocker quiet(Ui_->pgMain);
            Ui_->pgMain->setCurrentWidget(Ui_->tsLocations);
        }
        FCurrentPage = Ui_->tsLocations;
        if (AskQuorvane(S.Dialogs,
                        "If this is the first time you use Quorvane, you may want to look at the "
                        "\"Quick Start\" topic in Help.\r\nOpen \"Quick Start\" now?") ==
            qv::DialogAnswer::Yes) {
            HelpShow("QuickStart.html");
        }
    }

    // "Checking GEInstalled"
    CheckGEInstalledAtStart(S.RemoteOpt, *Locations_->Form().chkGE, *OptionsPage_->Form().chkGEAuto,
                            [this] { Locations_->chkGEClick(); });

    Log("pgMainChange");
    pgMainChange();
    FStarted = true;
}

void TfrmQuorvane6::BuildTaskbands() {
    // The results page's band is the page's own, built with it.
    const TdmApp& app = S.dmApp;
    for (TTaskBand* band : {Ui_->tbOpt, Ui_->tbSystem}) {
        band->SetImageLists(&app.ilTaskGroups, &app.ilTaskItems);
    }
    TTaskGroup* edit = Ui_->tbOpt->AddGroup("Edit", 0);
    edit->AddItem("General", 11, 0);
    edit->AddItem("Fishing/Hunting", 10, 1);
    edit->AddItem("Times", 8, 2);

    TTaskGroup* system = Ui_->tbSystem->AddGroup("Edit", 0);
    system->AddItem("Countries", 9, 0);
    system->AddItem("Country Time Zones", 12, 1);
    system->AddItem("Time Zones", 8, 2);
}

void TfrmQuorvane6::BuildButtons() {}

void TfrmQuorvane6::BuildImages() {
    // The results page made its 30 rows with itself; they take their height
    // from the panel's width.
    Results_->ResizeRows();
}

void TfrmQuorvane6::InitPages() {
    Locations_->ShowEarthView(false);
    Ui_->pgMain->setTabVisible(Ui_->pgMain->indexOf(Ui_->tsMonitor), false);
}

void TfrmQuorvane6::BuildTrees() {
    // An empty blob leaves its tree empty; location nodes get their IDs by
    // name.
    TLocationTree& trees = Locations_->Tree();
    trees.LoadTree(*Locations_->Form().tvLayers);
    trees.LoadTree(*Locations_->Form().tvLocations);
}

void TfrmQuorvane6::InitOptions() {
    OptionsPage_->InitOptions();
    if (!UpgradeConfigured(S.RemoteOpt)) {
        OptionsPage_->ShowUpgradeCheckUnavailable(kUpgradeNotConfiguredText);
    }
    ::SetCheckedSilently(Locations_->Form().chkGE, OptionsPage_->Form().chkGEAuto->isChecked());

    // A missing key keeps the component's own value.
    THTTP& h = S.HTTP;
    const TOptions& o = *Options_;
    using enum TTextOption;
    h.SetLocalAddr(o.Get(HTTPLocalAddr, h.LocalAddr()));
    h.SetPassword(o.Get(HTTPPassword, h.Password()));
    h.SetProxy(o.Get(HTTPProxy, h.Proxy()));
    h.SetProxyConnection(o.Get(HTTPProxyConnection, h.ProxyConnection()));
    h.SetProxyPassword(o.Get(HTTPProxyPassword, h.ProxyPassword()));
    h.SetProxyPort(o.Get(HTTPProxyPort, h.ProxyPort()));
    h.SetProxyUsername(o.Get(HTTPProxyUserName, h.ProxyUsername()));
    h.SetSocksPassword(o.Get(HTTPSocksPassword, h.SocksPassword()));
    h.SetSocksPort(o.Get(HTTPSocksPort, h.SocksPort()));
    h.SetSocksServer(o.Get(HTTPSocksServer, h.SocksServer()));
    h.SetSocksUsercode(o.Get(HTTPSocksUsercode, h.SocksUsercode()));
    h.SetUsername(o.Get(HTTPUsername, h.Username()));
}

void TfrmQuorvane6::InitPersistence() {
    const TOptions& o = *Options_;
    Ui::TResultsPage& results = Results_->ui();
    Ui::TLocationsPage& locations = Locations_->Form();
    using enum TIntOption;
    auto comboIndex = [&](QComboBox* Box, TIntOption Key) { SafeSetItemIndex(Box, o.Get(Key)); };
    // The two check boxes run their click handlers when the stored state
    // differs from the form's.
    auto checkState = [&](QAbstractButton* Box, TBoolOption Key) {
        if (Box->isChecked() != o.Get(Key)) {
            Box->click();
        }
    };
    auto pageIndex = [&](auto* Pages, TIntOption Key) {
        // A damaged index shows a real page; no change handler runs.
        const QSignalBlocker quiet(Pages);
        Pages->setCurrentIndex(std::clamp(o.Get(Key), 0, Pages->count() - 1));
    };
    Results_->FillLocationsCombo();
    comboIndex(results.cbLocation, cbLocation);
    comboIndex(results.cbFishing, cbFishing);
    comboIndex(results.cbHours, cbHours);
    checkState(results.chkReverse, TBoolOption::chkReverse);
    checkState(results.chkWeather, TBoolOption::chkWeather);
    comboIndex(results.cbSorting, cbSorting);
    Results_->cbSortingChange();
    comboIndex(locations.cbCountry, CountryCode);
    Locations_->cbCountryChange();
    comboIndex(locations.cbStates, StateIndex);
    pageIndex(OptionsPage_->Form().pgOpt, pgOpt);
    pageIndex(System_->Form().pgSystem, pgSystem);
    {
        // The Help tab and the hidden Monitor page are never restored.
        const QSignalBlocker quiet(Ui_->pgMain);
        Ui_->pgMain->setCurrentIndex(
            std::clamp(o.Get(pgMain), 0, Ui_->pgMain->indexOf(Ui_->tsSystem)));
    }
    FCurrentPage = Ui_->pgMain->currentWidget();
    FPrevPage = FCurrentPage;
    comboIndex(System_->Form().cbSortStateTZ, cbSortStateTZ);
    // "MapDir" is read by the map file dialogs when they open.
    System_->cbSortStateTZChange();
    FStateRestored = true;
}

void TfrmQuorvane6::InitDatabase() {
    // The time-zone editor is hooked to its tables, the next new country
    // gets its name, and every stored or deleted location refills the
    // results page's location list and the earth view's places.
    System_->InitDatabase();
    S.dm.tblLocations.AfterPost = [this](qv::Table&) { LocationsChanged(); };
    S.dm.tblLocations.AfterDelete = [this](qv::Table&) { LocationsChanged(); };
    HandPlacesToViewer();
}

void TfrmQuorvane6::DownloadProgress() {
    const double percent = static_cast<double>(S.HTTP.Total()) * 100.0 /
                           static_cast<double>(std::max(FExpectedSize, 1));
    // Halves to even, as the progress arithmetic rounds everywhere.
    SetProgress(static_cast<int>(std::clamp(std::nearbyint(percent), 0.0, 100.0)));
}

void TfrmQuorvane6::SafeSetItemIndex(QComboBox* Combo, int Value) {
    // Set from code: no change handler runs. An index beyond the list
    // leaves no selection.
    const QSignalBlocker quiet(Combo);
    try {
        Combo->setCurrentIndex(std::max(Value, 0));
    } catch (...) {
        try {
            Combo->setCurrentIndex(0);
        } catch (...) {
            Combo->setCurrentIndex(-1);
        }
    }
}
