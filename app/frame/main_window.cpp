#include "main_window.h"

// The main window's frame: its form, the status bar the pages write to,
// the frame's own start steps and the close request. The pages it composes
// are in window_pages.cpp, the start sequence in start_sequence.cpp.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTabBar>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>

#include "app/frame/start_sequence.h"
#include "app/locations/locations_page.h"
#include "app/results/results_page.h"
#include "app/settings/options_page.h"
#include "app/settings/system_page.h"
#include "datastore/data_module.h"
#include "datastore/options.h"
#include "ui_main_window.h"
#include "web/http.h"
#include "widgets/app_module.h"
#include "widgets/help.h"
#include "widgets/task_band.h"

TfrmQuorvane6::TfrmQuorvane6(TFrameServices Services, QWidget* Parent)
    : QMainWindow(Parent),
      S(std::move(Services)),
      Options_(std::make_unique<TOptions>(S.dm)),
      Ui_(std::make_unique<Ui::TfrmQuorvane6>()),
      tmStart_(new QTimer(this)),
      Search_(S.Search),
      Weather_(S.Weather) {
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
    // The status text never widens the window: one longer than the room
    // beside the progress bar takes a second line, the bar growing for it.
    Ui_->labProgress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Ui_->layStatus->setStretchFactor(Ui_->labProgress, 1);
    ComposePages();
    resize(kWidth, kHeight);
    FCurrentPage = Ui_->pgMain->currentWidget();
    FPrevPage = FCurrentPage;

    // The page control has no veto: the change is checked after it happened
    // and undone when refused.
    connect(Ui_->pgMain, &QTabWidget::currentChanged, this,
            [this](int Index) { pgMainCurrentChanged(Index); });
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
}

TfrmQuorvane6::~TfrmQuorvane6() {
    // The data module outlives the window, whose pages go first.
    disconnect(FollowingLocations_);
    SetBusyCursor(false);
    // The pages go before the options and partners they work with.
    const std::array<QWidget*, 4> pages{Results_, Locations_, OptionsPage_, System_};
    for (QWidget* page : pages) {
        delete page;
    }
}

// ------------------------------------------------------------ the start

void TfrmQuorvane6::tmStartTimer() {
    tmStart_->stop();
    const TBusy busy(*this);
    FStarted = TStartSequence(*this, S, {*Results_, *Locations_, *OptionsPage_, *System_}).Run();
}

void TfrmQuorvane6::BuildTaskbands() {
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

void TfrmQuorvane6::HideMonitorPage() {
    Ui_->pgMain->setTabVisible(Ui_->pgMain->indexOf(Ui_->tsMonitor), false);
}

void TfrmQuorvane6::RestorePage(int Index) {
    {
        const QSignalBlocker quiet(Ui_->pgMain);
        Ui_->pgMain->setCurrentIndex(std::clamp(Index, 0, Ui_->pgMain->indexOf(Ui_->tsSystem)));
    }
    FCurrentPage = Ui_->pgMain->currentWidget();
    FPrevPage = FCurrentPage;
}

void TfrmQuorvane6::ShowLocationsPage() {
    {
        const QSignalBlocker quiet(Ui_->pgMain);
        Ui_->pgMain->setCurrentWidget(Ui_->tsLocations);
    }
    FCurrentPage = Ui_->tsLocations;
}

void TfrmQuorvane6::DownloadProgress() {
    const double percent = static_cast<double>(S.HTTP.Total()) * 100.0 /
                           static_cast<double>(std::max(FExpectedSize, 1));
    // Halves to even, as the progress arithmetic rounds everywhere.
    SetProgress(static_cast<int>(std::clamp(std::nearbyint(percent), 0.0, 100.0)));
}

void TfrmQuorvane6::EndForUpgrade() {
    FUpgradeStarted = true;
    QCoreApplication::exit(0);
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

bool TfrmQuorvane6::StatusFits(const std::string& Text) {
    const QLabel& status = *Ui_->labProgress;
    return status.fontMetrics().horizontalAdvance(QString::fromStdString(Text)) <=
           status.contentsRect().width();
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

void TfrmQuorvane6::SetBusyCursor(bool Busy) {
    if (Busy == FBusyCursor) {
        return;
    }
    FBusyCursor = Busy;
    if (Busy) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}

// ---------------------------------------------------------------- closing

void TfrmQuorvane6::WMQueryEndSession() {
    FClosing = true;
    FSessionEnding = true;
    FormCloseQuery();
}

void TfrmQuorvane6::EndSession() {
    WMQueryEndSession();
    close();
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
    if (FSessionEnding) {
        // Stored and never refused; a running step ends before the event
        // loop does, and the window goes only after the loop.
        FormCloseQuery();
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
