// The main window's start sequence: run once from the event loop shortly
// after the window appeared, each step announced in the log first so that a
// log shows how far a start got.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "datastore/data_module.h"
#include "earthview/ge_install.h"
#include "main_window.h"
#include "platform/dialogs.h"
#include "platform/exception.h"
#include "services/log.h"
#include "ui_main_window.h"
#include "web/http.h"
#include "web/remote_options.h"
#include "web/site_config.h"
#include "web/upgrade.h"
#include "widgets/app_module.h"
#include "widgets/help.h"
#include "widgets/task_band.h"

namespace {

void Run(const std::function<void()>& Hook) {
    if (Hook) {
        Hook();
    }
}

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
    // The result-row painter's pictures and the map box's double buffering
    // come with the results and locations pages.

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
    S.dm.tblResults.First();
    FTopResultID = S.dm.tblResults.Eof() ? 0 : S.dm.tblResults.FieldByName("ID").AsInteger();
    Log("Update Results");
    Run(FHooks.UpdateResults);

    // What the start cannot do for want of a site is said once, in the log
    // and in the status bar, in place of a question or a network message.
    std::string notConfigured;
    const auto tellNotConfigured = [&](const char* Text) {
        Log(Text);
        notConfigured += (notConfigured.empty() ? "" : " ") + std::string(Text);
        SetStatus(notConfigured);
    };

    Log("Check update on first");
    const bool firstStart = !S.dm.GetOptBool("HasRun", false);
    const bool upgradeConfigured = UpgradeConfigured(S.RemoteOpt);
    if (firstStart && upgradeConfigured) {
        const bool yes =
            AskQuorvane(S.Dialogs, "Shall Quorvane check if a newer version is available?") ==
            qv::DialogAnswer::Yes;
        SetCheckedSilently("chkUpgrade", yes);
    }
    show();
    raise();
    QCoreApplication::processEvents();

    FExpectedSize = IntegerOr(S.RemoteOpt.GetRemoteOption("DownloadSize"), 5000000);
    SetStatus("Downloading Upgrade...");
    Ui_->Progress->setRange(0, 100);
    Ui_->Progress->setValue(0);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    EnablePages(false);
    bool upgraded = false;
    if (upgradeConfigured && Checked("chkUpgrade")) {
        TUpgradeContext context{S.RemoteOpt, S.HTTP, S.Dialogs, S.Launcher};
        context.AppDir = S.ProgramDir;
        upgraded = ExecuteUpgrade(context, [this](THTTP&) { DownloadProgress(); });
    }
    QGuiApplication::restoreOverrideCursor();
    if (upgraded) {
        // The installer replaces this program: refresh the remote options
        // and end without the exit question or storing anything.
        S.RemoteOpt.DownloadOptions();
        FUpgradeStarted = true;
        QCoreApplication::exit(0);
        return;
    }
    SetStatus("Idle.");
    if (!upgradeConfigured && (firstStart || Checked("chkUpgrade"))) {
        tellNotConfigured(kUpgradeNotConfiguredText);
    }
    Ui_->Progress->setValue(0);
    EnablePages(true);
    QCoreApplication::processEvents();

    Log("Checking GE");
    const bool geInstalled = FHooks.GEInstalled && FHooks.GEInstalled();
    const bool geMissing = FHooks.GEInstalled && !geInstalled;
    if (geMissing && !GEDownloadConfigured(S.RemoteOpt)) {
        tellNotConfigured(kGEDownloadNotConfiguredText);
    } else if (geMissing && S.Dialogs.messageDialog(
                                qv::MessageKind::Confirmation,
                                "Google Earth 4+ is not installed on your computer.\r\nWithout it "
                                "some important functions of Quorvane are disabled.\r\nInstall "
                                "Google Earth now?") == qv::DialogAnswer::Yes) {
        Ui_->Progress->setRange(0, 100);
        Ui_->Progress->setValue(0);
        FExpectedSize = 15000000;
        SetStatus("Downloading Google Earth...");
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        EnablePages(false);
        const bool downloaded = FHooks.DownloadGoogleEarth && FHooks.DownloadGoogleEarth();
        EnablePages(true);
        QGuiApplication::restoreOverrideCursor();
        Ui_->Progress->setValue(0);
        SetStatus("Idle.");
        if (downloaded) {
            Run(FHooks.InstallGoogleEarth);
        }
    }

    if (!S.dm.GetOptBool("HasRun", false)) {
        Log("Showing first time help");
        S.dm.SetOptBool("HasRun", true);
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

    Log("Checking GEInstalled");
    if (FHooks.GEInstalled && FHooks.GEInstalled()) {
        SetSwitchEnabled("chkGE", true);
        if (Checked("chkGEAuto")) {
            Run(FHooks.chkGEClick);
        }
    } else {
        SetCheckedSilently("chkGE", false);
        SetSwitchEnabled("chkGE", false);
    }

    Log("pgMainChange");
    pgMainChange();
    FStarted = true;
}

void TfrmQuorvane6::BuildTaskbands() {
    const TdmApp& app = S.dmApp;
    for (TTaskBand* band : {Ui_->tbResults, Ui_->tbOpt, Ui_->tbSystem}) {
        band->SetImageLists(&app.ilTaskGroups, &app.ilTaskItems);
    }
    TTaskGroup* organize = Ui_->tbResults->AddGroup("Organize", 0);
    tiCutToBest = organize->AddItem("Cut to best", 0, 0);
    tiCutWorst = organize->AddItem("Cut worst", 1, 0);
    tiCutOutdated = organize->AddItem("Cut outdated", 13, 0);
    tiClear = organize->AddItem("Clear", 2, 0);
    TTaskGroup* file = Ui_->tbResults->AddGroup("File", 1);
    tiSaveAsText = file->AddItem("Save as Text...", 6, 0);
    tiPrint = file->AddItem("Print...", 7, 0);
    if (FHooks.UseResultsTaskItems) {
        FHooks.UseResultsTaskItems(ResultsTaskItems());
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
    // The result rows live on the results page's row panel; without the
    // page there is nothing to build them on.
    auto* panel = Find<QWidget>("panResultImg");
    if (panel == nullptr) {
        return;
    }
    // The results page builds its own rows; they are only sized here.
    if (panel->findChild<QWidget*>("pbResult00") != nullptr) {
        Run(FHooks.ResizeRows);
        return;
    }
    auto* layout = qobject_cast<QVBoxLayout*>(panel->layout());
    if (layout == nullptr) {
        layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    QFont rowFont("Arial");
    rowFont.setPointSize(8);
    for (int i = 0; i < kResultRows; ++i) {
        auto* row = new QWidget(panel);
        CreateRowTag(row, i);
        row->setObjectName(QString::asprintf("pbResult%.2d", i));
        row->setFont(rowFont);
        layout->addWidget(row);
        FRows[static_cast<std::size_t>(i)] = row;
    }
    layout->addStretch(1);
    Run(FHooks.ResizeRows);
}

void TfrmQuorvane6::InitPages() {
    auto hideTabs = [](QTabWidget* Pages) {
        if (Pages != nullptr) {
            Pages->tabBar()->hide();
        }
    };
    hideTabs(SubPages("pgGE"));
    hideTabs(SubPages("pgOpt"));
    hideTabs(SubPages("pgSystem"));
    if (auto* locationPages = SubPages("pgLocations")) {
        if (auto* tsLayers = Find<QWidget>("tsLayers")) {
            locationPages->setTabVisible(locationPages->indexOf(tsLayers), false);
        }
    }
    if (auto* pgGE = SubPages("pgGE")) {
        if (auto* tsNoGE = Find<QWidget>("tsNoGE")) {
            pgGE->setCurrentWidget(tsNoGE);
        }
    }
    Ui_->pgMain->setTabVisible(Ui_->pgMain->indexOf(Ui_->tsMonitor), false);
    UpdateWheelGrids();
}

void TfrmQuorvane6::BuildTrees() {
    if (!FHooks.LoadTreeState) {
        return;
    }
    std::vector<std::uint8_t> stream;
    S.dm.LoadBlob("tvLayers", stream);
    FHooks.LoadTreeState("tvLayers", stream);
    stream.clear();
    S.dm.LoadBlob("tvLocations", stream);
    FHooks.LoadTreeState("tvLocations", stream);
    Run(FHooks.BindLocationNodes);
}

void TfrmQuorvane6::InitOptions() {
    Run(FHooks.InitOptions);
    // Kept here while the preferences page is not plugged in.
    if (Find<QAbstractButton>("chkUpgrade") == nullptr) {
        FSwitches["chkUpgrade"] = S.dm.GetOptBool("Upgrade", true);
    }
    if (Find<QAbstractButton>("chkGEAuto") == nullptr) {
        FSwitches["chkGEAuto"] = S.dm.GetOptBool("AutoGE", true);
    }
    if (FHooks.chk24Click) {
        FHooks.chk24Click(true);
    }
    SetCheckedSilently("chkGE", Checked("chkGEAuto"));

    // A missing key keeps the component's own value.
    THTTP& h = S.HTTP;
    TdmQuorvane& dm = S.dm;
    h.SetLocalAddr(dm.GetOpt("HTTPLocalAddr", h.LocalAddr()));
    h.SetPassword(dm.GetOpt("HTTPPassword", h.Password()));
    h.SetProxy(dm.GetOpt("HTTPProxy", h.Proxy()));
    h.SetProxyConnection(dm.GetOpt("HTTPProxyConnection", h.ProxyConnection()));
    h.SetProxyPassword(dm.GetOpt("HTTPProxyPassword", h.ProxyPassword()));
    h.SetProxyPort(dm.GetOpt("HTTPProxyPort", h.ProxyPort()));
    h.SetProxyUsername(dm.GetOpt("HTTPProxyUserName", h.ProxyUsername()));
    h.SetSocksPassword(dm.GetOpt("HTTPSocksPassword", h.SocksPassword()));
    h.SetSocksPort(dm.GetOpt("HTTPSocksPort", h.SocksPort()));
    h.SetSocksServer(dm.GetOpt("HTTPSocksServer", h.SocksServer()));
    h.SetSocksUsercode(dm.GetOpt("HTTPSocksUsercode", h.SocksUsercode()));
    h.SetUsername(dm.GetOpt("HTTPUsername", h.Username()));
}

void TfrmQuorvane6::InitPersistence() {
    TdmQuorvane& dm = S.dm;
    auto comboIndex = [&](const char* Combo, const char* Key, int Default) {
        if (auto* box = Find<QComboBox>(Combo)) {
            SafeSetItemIndex(box, dm.GetOptInt(Key, Default));
        }
    };
    // The two check boxes run their click handlers when the stored state
    // differs from the form's.
    auto checkState = [&](const char* Box, const char* Key, bool Default) {
        if (auto* box = Find<QAbstractButton>(Box)) {
            if (box->isChecked() != dm.GetOptBool(Key, Default)) {
                box->click();
            }
        }
    };
    auto pageIndex = [&](QTabWidget* Pages, const char* Key, int Last) {
        if (Pages != nullptr) {
            // A damaged index shows a real page; no change handler runs.
            const QSignalBlocker quiet(Pages);
            Pages->setCurrentIndex(std::clamp(dm.GetOptInt(Key, 0), 0, Last));
        }
    };
    Run(FHooks.FillLocationsCombo);
    comboIndex("cbLocation", "cbLocation", 0);
    comboIndex("cbFishing", "cbFishing", 0);
    comboIndex("cbHours", "cbHours", 2);
    checkState("chkReverse", "chkReverse", false);
    checkState("chkWeather", "chkWeather", true);
    comboIndex("cbSorting", "cbSorting", 0);
    Run(FHooks.cbSortingChange);
    comboIndex("cbCountry", "CountryCode", 0);
    Run(FHooks.cbCountryChange);
    comboIndex("cbStates", "StateIndex", 0);
    if (auto* pgOpt = SubPages("pgOpt")) {
        pageIndex(pgOpt, "pgOpt", pgOpt->count() - 1);
    }
    if (auto* systemPages = SubPages("pgSystem")) {
        pageIndex(systemPages, "pgSystem", systemPages->count() - 1);
    }
    // The Help tab and the hidden Monitor page are never restored.
    pageIndex(Ui_->pgMain, "pgMain", Ui_->pgMain->indexOf(Ui_->tsSystem));
    FCurrentPage = Ui_->pgMain->currentWidget();
    FPrevPage = FCurrentPage;
    comboIndex("cbSortStateTZ", "cbSortStateTZ", 0);
    if (FHooks.SetMapDir) {
        FHooks.SetMapDir(dm.GetOpt("MapDir", "C:\\"));
    }
    Run(FHooks.cbSortStateTZChange);
}

void TfrmQuorvane6::InitDatabase() {
    TdmQuorvane& dm = S.dm;
    if (FHooks.dsTZGridDataChange) {
        dm.dsTZGrid.OnDataChange = [this](qv::Field*) { FHooks.dsTZGridDataChange(); };
    }
    if (FHooks.tblTZBeforePost) {
        dm.tblTZ.BeforePost = [this](qv::Table&) { FHooks.tblTZBeforePost(); };
    }
    dm.SetNewCountryName(dm.MakeNewCountryName());
    if (FHooks.tblLocationsAfterPost) {
        dm.tblLocations.AfterPost = [this](qv::Table&) { FHooks.tblLocationsAfterPost(); };
    }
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

void TfrmQuorvane6::CreateRowTag(QWidget* Row, int Index) {
    FRowTags[Row] = std::make_unique<TRowRecord>(TRowRecord{Index});
}

void TfrmQuorvane6::FreeRowTag(QWidget* Row) {
    FRowTags.erase(Row);
}

int TfrmQuorvane6::RowIndex(const QWidget* Row) const {
    const auto it = FRowTags.find(Row);
    return it == FRowTags.end() ? -1 : it->second->Index;
}
