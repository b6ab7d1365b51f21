#include "main_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "datastore/data_module.h"
#include "datastore/options.h"
#include "platform/dialogs.h"
#include "services/log.h"
#include "ui_main_window.h"
#include "widgets/app_module.h"
#include "widgets/control_helpers.h"
#include "widgets/help.h"
#include "widgets/task_band.h"

namespace {

// The help topic of a page left for the Help tab, by the sub-page it shows.
std::string HelpTopic(const QWidget* Page, const QTabWidget* Options, const QTabWidget* System) {
    const std::string name = Page != nullptr ? Page->objectName().toStdString() : std::string();
    if (name == "tsResults") {
        return "Peaks.html";
    }
    if (name == "tsLocations") {
        return "Maps.html";
    }
    if (name == "tsOptions") {
        static const char* topics[] = {"GeneralSettings.html", "FishingAndHunting.html",
                                       "Times.html"};
        const int i = Options != nullptr ? Options->currentIndex() : 0;
        return i >= 0 && i < 3 ? topics[i] : "";
    }
    if (name == "tsSystem") {
        static const char* topics[] = {"Countries.html", "CountryTimeZones.html", "TimeZones.html"};
        const int i = System != nullptr ? System->currentIndex() : 0;
        return i >= 0 && i < 3 ? topics[i] : "";
    }
    return "";
}

void Run(const std::function<void()>& Hook) {
    if (Hook) {
        Hook();
    }
}

}  // namespace

TfrmQuorvane6::TfrmQuorvane6(TFrameServices Services, QWidget* Parent)
    : QMainWindow(Parent),
      S(std::move(Services)),
      Options_(std::make_unique<TOptions>(S.dm)),
      Ui_(std::make_unique<Ui::TfrmQuorvane6>()),
      tmStart_(new QTimer(this)) {
    Ui_->setupUi(this);
    QFont windowFont("Tahoma");
    windowFont.setPixelSize(11);
    setFont(windowFont);
    QFont tabFont("Tahoma");
    tabFont.setPixelSize(13);
    Ui_->pgMain->tabBar()->setFont(tabFont);
    for (int i = 0; i < Ui_->pgMain->count(); ++i) {
        Ui_->pgMain->setTabIcon(i, S.dmApp.ilTabs.Icon(i));
    }
    FCurrentPage = Ui_->pgMain->currentWidget();
    FPrevPage = FCurrentPage;

    // The page control has no veto: the change is checked after it happened
    // and undone when refused.
    connect(Ui_->pgMain, &QTabWidget::currentChanged, this,
            [this](int Index) { pgMainCurrentChanged(Index); });
    connect(Ui_->tbResults, &TTaskBand::ItemClick, this,
            [this](TTaskItem* Item) { tbResultsItemClick(Item); });
    connect(Ui_->tbOpt, &TTaskBand::ItemClick, this,
            [this](TTaskItem* Item) { tbOptItemClick(Item); });
    connect(Ui_->tbSystem, &TTaskBand::ItemClick, this,
            [this](TTaskItem* Item) { tbSystemItemClick(Item); });

    // The start sequence runs once from the event loop, shortly after the
    // window is shown.
    tmStart_->setObjectName("tmStart");
    tmStart_->setSingleShot(true);
    tmStart_->setInterval(200);
    connect(tmStart_, &QTimer::timeout, this, [this] { tmStartTimer(); });
    tmStart_->start();

    qApp->installEventFilter(this);
}

TfrmQuorvane6::~TfrmQuorvane6() {
    qApp->removeEventFilter(this);
}

void TfrmQuorvane6::SetPageArea(TPage Page, QWidget* Area, const TPageAreaHooks& Hooks) {
    // Where each page area is plugged in:
    //   results page (TResultsPage)          -> layResultsArea on tsResults, beside tbResults
    //   locations page                       -> layLocationsArea on tsLocations
    //   preferences page (TOptionsPage)      -> layOptionsArea on tsOptions, beside tbOpt
    //   countries page (TSystemPage)         -> laySystemArea on tsSystem, beside tbSystem
    QLayout* layout = nullptr;
    switch (Page) {
        case pgResults:
            layout = Ui_->layResultsArea;
            break;
        case pgLocations:
            layout = Ui_->layLocationsArea;
            break;
        case pgOptions:
            layout = Ui_->layOptionsArea;
            break;
        case pgSystem:
            layout = Ui_->laySystemArea;
            break;
        case pgHelp:
            return;
    }
    layout->addWidget(Area);
    // Take over every operation the area offers; the others stay as they were.
    auto take = [](auto& Mine, const auto& Theirs) {
        if (Theirs) {
            Mine = Theirs;
        }
    };
    take(FHooks.UpdateResults, Hooks.UpdateResults);
    take(FHooks.ResizeRows, Hooks.ResizeRows);
    take(FHooks.cbSortingChange, Hooks.cbSortingChange);
    take(FHooks.CutToBest, Hooks.CutToBest);
    take(FHooks.CutWorst, Hooks.CutWorst);
    take(FHooks.CutOutdated, Hooks.CutOutdated);
    take(FHooks.ClearResults, Hooks.ClearResults);
    take(FHooks.SaveAsText, Hooks.SaveAsText);
    take(FHooks.PrintReport, Hooks.PrintReport);
    take(FHooks.UseResultsTaskItems, Hooks.UseResultsTaskItems);
    take(FHooks.LoadTreeState, Hooks.LoadTreeState);
    take(FHooks.SaveTreeState, Hooks.SaveTreeState);
    take(FHooks.BindLocationNodes, Hooks.BindLocationNodes);
    take(FHooks.FillLocationsCombo, Hooks.FillLocationsCombo);
    take(FHooks.cbCountryChange, Hooks.cbCountryChange);
    take(FHooks.SetMapDir, Hooks.SetMapDir);
    take(FHooks.tvLocationsChange, Hooks.tvLocationsChange);
    take(FHooks.edCityChange, Hooks.edCityChange);
    take(FHooks.tblLocationsAfterPost, Hooks.tblLocationsAfterPost);
    take(FHooks.InitOptions, Hooks.InitOptions);
    take(FHooks.chk24Click, Hooks.chk24Click);
    take(FHooks.pgSystemChanging, Hooks.pgSystemChanging);
    take(FHooks.CanLeaveSystemPage, Hooks.CanLeaveSystemPage);
    take(FHooks.pgSystemChange, Hooks.pgSystemChange);
    take(FHooks.cbSortStateTZChange, Hooks.cbSortStateTZChange);
    take(FHooks.dsTZGridDataChange, Hooks.dsTZGridDataChange);
    take(FHooks.tblTZBeforePost, Hooks.tblTZBeforePost);
    take(FHooks.GEInstalled, Hooks.GEInstalled);
    take(FHooks.DownloadGoogleEarth, Hooks.DownloadGoogleEarth);
    take(FHooks.InstallGoogleEarth, Hooks.InstallGoogleEarth);
    take(FHooks.chkGEClick, Hooks.chkGEClick);
    take(FHooks.GELayers, Hooks.GELayers);
    take(FHooks.GERunningAtStart, Hooks.GERunningAtStart);
    take(FHooks.GoogleEarthExePath, Hooks.GoogleEarthExePath);
    take(FHooks.ShowLayer, Hooks.ShowLayer);
    UpdateWheelGrids();
}

QTabWidget* TfrmQuorvane6::SubPages(const char* Name) const {
    return Find<QTabWidget>(Name);
}

// ------------------------------------------------------------ page host

TdmQuorvane& TfrmQuorvane6::DataModule() {
    return S.dm;
}
TOptions& TfrmQuorvane6::Options() {
    return *Options_;
}
qv::DialogService& TfrmQuorvane6::Dialogs() {
    return S.Dialogs;
}

void TfrmQuorvane6::SetStatus(const std::string& Text) {
    // The status bar's layout keeps the text 4 pixels left of the progress bar.
    Ui_->labProgress->setText(QString::fromStdString(Text));
}

void TfrmQuorvane6::EnablePages(bool Enabled) {
    Ui_->pgMain->setEnabled(Enabled);
}

void TfrmQuorvane6::SetProgress(int Percent) {
    Ui_->Progress->setValue(std::clamp(Percent, 0, 100));
}

void TfrmQuorvane6::SetResultTotal(int Total) {
    Ui_->labResultTotal->setText(QString::number(Total));
}

void TfrmQuorvane6::ShowHelp(const std::string& Topic) {
    HelpShow(Topic);
}

// ------------------------------------------------------- start-up switches

bool TfrmQuorvane6::Checked(const char* Name) const {
    if (const auto* box = Find<QAbstractButton>(Name)) {
        return box->isChecked();
    }
    const auto it = FSwitches.find(Name);
    return it != FSwitches.end() && it->second;
}

void TfrmQuorvane6::SetCheckedSilently(const char* Name, bool Value) {
    if (auto* box = Find<QAbstractButton>(Name)) {
        ::SetCheckedSilently(box, Value);
    }
    FSwitches[Name] = Value;
}

void TfrmQuorvane6::SetSwitchEnabled(const char* Name, bool Value) {
    if (auto* box = Find<QAbstractButton>(Name)) {
        box->setEnabled(Value);
    }
    FSwitchesEnabled[Name] = Value;
}

// ---------------------------------------------------------------- pages

void TfrmQuorvane6::pgMainCurrentChanged(int Index) {
    QWidget* left = FCurrentPage;
    QWidget* shown = Ui_->pgMain->widget(Index);
    // pgMainChanging: the page left is remembered; the countries page may be
    // left only when the time zone being edited can be posted.
    if (left == Ui_->tsSystem && shown != Ui_->tsSystem &&
        !(FHooks.CanLeaveSystemPage ? FHooks.CanLeaveSystemPage()
                                    : TdmQuorvane::SafePost(S.dm.tblTZ))) {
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
        if (auto* btnPeriod = Find<QAbstractButton>("btnPeriod")) {
            btnPeriod->setEnabled(S.dm.tblLocations.RecordCount() > 0);
        }
        Run(FHooks.UpdateResults);
    } else if (page == Ui_->tsLocations) {
        if (auto* rows = Find<QWidget>("panResultImg")) {
            rows->update();
        }
    } else if (page == Ui_->tsSystem) {
        Run(FHooks.pgSystemChange);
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
        HelpShow(HelpTopic(back, SubPages("pgOpt"), SubPages("pgSystem")));
    }
}

void TfrmQuorvane6::tbResultsItemClick(TTaskItem* Item) {
    if (Item == nullptr || !Item->isEnabled()) {
        return;
    }
    const TBusy busy(*this);
    if (Item == tiCutToBest) {
        Run(FHooks.CutToBest);
    } else if (Item == tiCutWorst) {
        Run(FHooks.CutWorst);
    } else if (Item == tiCutOutdated) {
        Run(FHooks.CutOutdated);
    } else if (Item == tiClear) {
        Run(FHooks.ClearResults);
    } else if (Item == tiSaveAsText) {
        Run(FHooks.SaveAsText);
    } else if (Item == tiPrint) {
        Run(FHooks.PrintReport);
    }
}

void TfrmQuorvane6::tbOptItemClick(TTaskItem* Item) {
    if (auto* pgOpt = SubPages("pgOpt"); pgOpt != nullptr && Item != nullptr) {
        pgOpt->setCurrentIndex(Item->Tag());
    }
}

void TfrmQuorvane6::tbSystemItemClick(TTaskItem* Item) {
    auto* systemPages = SubPages("pgSystem");
    if (systemPages == nullptr || Item == nullptr) {
        return;
    }
    if (FHooks.pgSystemChanging && !FHooks.pgSystemChanging()) {
        return;
    }
    {
        const QSignalBlocker quiet(systemPages);
        systemPages->setCurrentIndex(Item->Tag());
    }
    Run(FHooks.pgSystemChange);
}

// ------------------------------------------------------------ wheel filter

void TfrmQuorvane6::UpdateWheelGrids() {
    const char* names[] = {"grStateTZ", "grTZ", "grStates"};
    for (std::size_t i = 0; i < FWheelGrids.size(); ++i) {
        FWheelGrids[i] = Find<QWidget>(names[i]);
    }
}

bool TfrmQuorvane6::eventFilter(QObject* Watched, QEvent* Event) {
    // Seen for every event of the application, so it stays cheap: the wheel
    // never moves the current record of the three grids.
    if (Event->type() == QEvent::Wheel) {
        for (const QPointer<QWidget>& grid : FWheelGrids) {
            if (grid.isNull()) {
                continue;
            }
            const auto* view = qobject_cast<QAbstractItemView*>(grid.data());
            if (Watched == grid.data() || (view != nullptr && Watched == view->viewport())) {
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(Watched, Event);
}

// ----------------------------------------------------------- earth view

bool TfrmQuorvane6::event(QEvent* Event) {
    if (Event->type() == WM_GE) {
        WMGE(static_cast<TGEMessage*>(Event)->WParam);
        return true;
    }
    return QMainWindow::event(Event);
}

void TfrmQuorvane6::WMGE(int WParam) {
    Log("WM_GE");
    auto* locationPages = SubPages("pgLocations");
    auto* pgGE = SubPages("pgGE");
    auto showSheet = [this](QTabWidget* Pages, const char* Sheet) {
        if (Pages == nullptr) {
            return;
        }
        if (auto* sheet = Find<QWidget>(Sheet)) {
            const int index = Pages->indexOf(sheet);
            Pages->setTabVisible(index, true);
            Pages->setCurrentIndex(index);
        }
    };
    switch (WParam) {
        case 7: {
            int added = 0;
            if (auto* tvLayers = Find<QTreeWidget>("tvLayers")) {
                // The layer tree's check marks decide what the view shows.
                for (int i = 0; i < tvLayers->topLevelItemCount(); ++i) {
                    QTreeWidgetItem* folder = tvLayers->topLevelItem(i);
                    const bool folderOn = folder->checkState(0) == Qt::Checked;
                    for (int c = 0; c < folder->childCount(); ++c) {
                        QTreeWidgetItem* layer = folder->child(c);
                        if (FHooks.ShowLayer) {
                            FHooks.ShowLayer(layer->text(0).toStdString(),
                                             folderOn && layer->checkState(0) == Qt::Checked);
                        }
                    }
                }
                const std::vector<std::string> layers =
                    FHooks.GELayers ? FHooks.GELayers() : std::vector<std::string>{};
                for (const std::string& name : layers) {
                    const QString text = QString::fromStdString(name);
                    bool known = false;
                    QTreeWidgetItem* unfiled = nullptr;
                    for (int i = 0; i < tvLayers->topLevelItemCount(); ++i) {
                        QTreeWidgetItem* folder = tvLayers->topLevelItem(i);
                        if (unfiled == nullptr &&
                            folder->text(0).compare("Unfiled", Qt::CaseInsensitive) == 0) {
                            unfiled = folder;
                        }
                        for (int c = 0; c < folder->childCount() && !known; ++c) {
                            known =
                                folder->child(c)->text(0).compare(text, Qt::CaseInsensitive) == 0;
                        }
                    }
                    if (known) {
                        continue;
                    }
                    auto* node = unfiled != nullptr ? new QTreeWidgetItem(unfiled)
                                                    : new QTreeWidgetItem(tvLayers);
                    node->setText(0, text);
                    node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
                    node->setCheckState(0, Qt::Unchecked);
                    ++added;
                }
            }
            showSheet(locationPages, "tsLayers");
            showSheet(pgGE, "tsGE");
            if (added > 0) {
                S.Dialogs.messageDialog(qv::MessageKind::Information,
                                        "New Google layers were added in the \"Unfiled\" folder.");
            }
            Run(FHooks.tvLocationsChange);
            Run(FHooks.edCityChange);
            break;
        }
        case 6:
            if (locationPages != nullptr) {
                if (auto* tsLayers = Find<QWidget>("tsLayers")) {
                    locationPages->setTabVisible(locationPages->indexOf(tsLayers), false);
                }
            }
            showSheet(locationPages, "tsCoordinates");
            showSheet(pgGE, "tsNoGE");
            if (FHooks.GERunningAtStart && FHooks.GERunningAtStart() && FHooks.GoogleEarthExePath) {
                ShellOpen(S.Launcher, FHooks.GoogleEarthExePath(), "");
            }
            Run(FHooks.tvLocationsChange);
            break;
        case 5:
            SetCheckedSilently("chkGE", false);
            S.Dialogs.messageDialog(qv::MessageKind::Information,
                                    "The Google Earth connection timed out.");
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------- closing

void TfrmQuorvane6::WMQueryEndSession() {
    FClosing = true;
    FSessionEnding = true;
    FormCloseQuery();
}

bool TfrmQuorvane6::FormCloseQuery() {
    if (!FClosing) {
        FClosing = S.dm.GetOptBool("ConfirmExit", true)
                       ? S.Dialogs.messageDialog(qv::MessageKind::Confirmation,
                                                 "Close Quorvane?") == qv::DialogAnswer::Yes
                       : true;
    }
    // The time zone being edited is posted first; when it cannot be, the
    // window stays open with the reason shown (unless the session ends).
    if (FClosing && !FSessionEnding && FHooks.CanLeaveSystemPage && !FHooks.CanLeaveSystemPage()) {
        FClosing = false;
    }
    if (FClosing) {
        StoreWindowState();
    }
    return FClosing;
}

void TfrmQuorvane6::StoreWindowState() {
    if (FStored) {
        return;
    }
    FStored = true;
    TdmQuorvane& dm = S.dm;
    if (FHooks.SaveTreeState) {
        dm.SaveBlob("tvLayers", FHooks.SaveTreeState("tvLayers"));
        dm.SaveBlob("tvLocations", FHooks.SaveTreeState("tvLocations"));
    }
    // Control states, each stored only when its page area is there.
    auto comboIndex = [&](const char* Key, const char* Combo) {
        if (auto* box = Find<QComboBox>(Combo)) {
            dm.SetOptInt(Key, box->currentIndex());
        }
    };
    auto checkState = [&](const char* Key, const char* Box) {
        if (auto* box = Find<QAbstractButton>(Box)) {
            dm.SetOptBool(Key, box->isChecked());
        }
    };
    auto pageIndex = [&](const char* Key, const char* Pages) {
        if (auto* pages = SubPages(Pages)) {
            dm.SetOptInt(Key, pages->currentIndex());
        }
    };
    comboIndex("CountryCode", "cbCountry");
    comboIndex("StateIndex", "cbStates");
    comboIndex("cbFishing", "cbFishing");
    checkState("chkReverse", "chkReverse");
    checkState("chkWeather", "chkWeather");
    comboIndex("cbSorting", "cbSorting");
    comboIndex("cbLocation", "cbLocation");
    comboIndex("cbHours", "cbHours");
    pageIndex("pgSystem", "pgSystem");
    pageIndex("pgOpt", "pgOpt");
    dm.SetOptInt("pgMain", Ui_->pgMain->indexOf(FCurrentPage));
    comboIndex("cbSortStateTZ", "cbSortStateTZ");
    dm.SetOptBool("AutoGE", Checked("chkGEAuto"));
    dm.SetOptBool("Upgrade", Checked("chkUpgrade"));
    if (FHooks.chk24Click) {
        FHooks.chk24Click(false);
    }
    for (QPointer<QWidget>& row : FRows) {
        if (!row.isNull()) {
            FreeRowTag(row.data());
        }
    }
}

bool TfrmQuorvane6::Busy() const {
    return FBusy > 0 || !Ui_->pgMain->isEnabled();
}

void TfrmQuorvane6::closeEvent(QCloseEvent* Event) {
    if (FUpgradeStarted) {
        // The upgrade installer runs: nothing has changed since the start,
        // so nothing is asked or stored.
        Event->accept();
        return;
    }
    if (Busy()) {
        // Never tear the window down under a running step.
        SetStatus("Busy: close Quorvane again when the work is done.");
        Event->ignore();
        return;
    }
    if (FormCloseQuery()) {
        Event->accept();
    } else {
        Event->ignore();
    }
}
