#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/frame/page_partners.h"
#include "app/page_host.h"
#include "earthview/ge_panel.h"
#include "platform/datetime.h"

class QCloseEvent;
class QTimer;
class TdmApp;
class TdmGESearch;
class TdmQuorvane;
class TOptions;
class TdmRemoteOpt;
class TdmWeather;
class TGEPanel;
class THTTP;
class TLayersTree;
class TLocationsPage;
class TOptionsPage;
class TResultsPage;
class TSystemPage;
class TTaskItem;
namespace qv {
class DialogService;
class Launcher;
}  // namespace qv
namespace Ui {
class TfrmQuorvane6;
}

// What the main window works with; everything outlives the window.
struct TFrameServices {
    TdmQuorvane& dm;
    qv::DialogService& Dialogs;
    THTTP& HTTP;
    TdmRemoteOpt& RemoteOpt;
    qv::Launcher& Launcher;
    TdmApp& dmApp;
    // The program folder, with its trailing separator: the help topics are
    // in its "Help", downloaded installers go there.
    std::string ProgramDir;
    TdmWeather* Weather = nullptr;  // none when the weather module failed to start
    TdmGESearch* Search = nullptr;  // the place search; none when it failed to start
    // The earth viewer the panel connects to; empty: the one installed for
    // the user, looked up at every connection.
    TKHInterface::TConnector Viewer;
    TGEPanelIntervals PanelIntervals;
    // The local date and time now; empty: the clock.
    std::function<TDateTime()> Now;
    // What the start says once in an information box as soon as the window
    // shows (the database carried over from an earlier build: where it is
    // now and where the old file went); empty: nothing.
    std::string StartNotice;
};

// The main window: the page control with its five pages, the task bands of
// the preferences and countries pages, the status bar, the earth view's
// messages and closing. It composes the pages it shows (the results,
// locations, preferences and countries pages, and the earth-view panel in
// the locations page's map area) with their partners and asks them by their
// operations; a page speaks to the window through TPageHost and its
// signals. The start sequence (start_sequence.h) runs from its start timer.
class TfrmQuorvane6 final : public QMainWindow, public TPageHost {
  public:
    enum TPage { pgResults = 0, pgLocations = 1, pgOptions = 2, pgSystem = 3, pgHelp = 4 };
    // The window's size as it opens, when the screen has room for it.
    static constexpr int kWidth = 780;
    static constexpr int kHeight = 580;

    explicit TfrmQuorvane6(TFrameServices Services, QWidget* Parent = nullptr);
    ~TfrmQuorvane6() override;

    // The pages.
    TResultsPage& Results() { return *Results_; }
    TLocationsPage& Locations() { return *Locations_; }
    TOptionsPage& OptionsPage() { return *OptionsPage_; }
    TSystemPage& System() { return *System_; }
    TGEPanel& GE() { return *GE_; }
    TLayersTree& LayersTree();

    // ---- TPageHost
    TdmQuorvane& DataModule() override;
    TOptions& Options() override;
    qv::DialogService& Dialogs() override;
    void SetStatus(const std::string& Text) override;
    bool StatusFits(const std::string& Text) override;
    void EnablePages(bool Enabled) override;
    void SetProgress(int Percent) override;
    void SetResultTotal(int Total) override;
    void ShowHelp(const std::string& Topic) override;
    bool GoogleEarthConnectable() override;
    bool Ending() const override { return FSessionEnding; }

    // ---- the start
    // Runs the start sequence once.
    void tmStartTimer();
    // True once the start sequence has ended the program after starting an
    // upgrade installer.
    bool UpgradeStarted() const { return FUpgradeStarted; }
    // True once the start sequence has run to its end.
    bool Started() const { return FStarted; }

    // ---- the frame's own start steps, run by the start sequence
    // The task bands of the preferences and countries pages.
    void BuildTaskbands();
    // The developer page's tab is never shown.
    void HideMonitorPage();
    // The stored page "pgMain" (the Help tab and the hidden Monitor page are
    // never restored), without the page change handler.
    void RestorePage(int Index);
    // The first start shows the Locations page, without its change handler.
    void ShowLocationsPage();
    // The pages and the page control hold the stored state: from now on a
    // close may store them back.
    void MarkStateRestored() { FStateRestored = true; }
    // From now on every stored or deleted location refills the results
    // page's location list and the earth view's places.
    void FollowLocations();
    void SetBusyCursor(bool Busy);
    // The progress bar from the bytes THTTP has received of the expected size.
    void DownloadProgress();
    // An upgrade installer was started: the program ends, asking and storing
    // nothing.
    void EndForUpgrade();

    // ---- the frame's handlers
    void pgMainChange();
    void tbOptItemClick(TTaskItem* Item);
    void tbSystemItemClick(TTaskItem* Item);
    // The earth-view panel reports (0 step done, 5 timed out, 6 given back,
    // 7 embedded).
    void WMGE(int WParam);
    // The session ends: store the state without the exit question.
    void WMQueryEndSession();
    // The process is asked to end (SIGTERM, SIGINT): as at the session's
    // end the state is stored unasked, then the window closes, also under a
    // running step (which ends before the event loop does).
    void EndSession();
    // The exit question and the store; true when the window may close.
    bool FormCloseQuery();
    // True once the session ends (or the process was asked to end): the
    // window goes without a question.
    bool SessionEnding() const { return FSessionEnding; }

    // While a blocking step runs, a close request is refused with a status:
    // the start sequence holds one of these.
    class TBusy {
      public:
        explicit TBusy(TfrmQuorvane6& Window) : W_(Window) { ++W_.FBusy; }
        ~TBusy() { --W_.FBusy; }
        TBusy(const TBusy&) = delete;
        TBusy& operator=(const TBusy&) = delete;

      private:
        TfrmQuorvane6& W_;
    };
    // Also while a page's long work keeps the pages disabled.
    bool Busy() const;

    // The controls of the frame, for the tests.
    Ui::TfrmQuorvane6& ui() { return *Ui_; }
    QTimer* tmStart() const { return tmStart_; }

    int ExpectedSize() const { return FExpectedSize; }
    void SetExpectedSize(int Bytes) { FExpectedSize = Bytes; }

  protected:
    void closeEvent(QCloseEvent* Event) override;

  private:
    // A button in the status bar (object name Name) that is shown while a
    // web request waits and ends the wait with Stop, also at Esc; gives the
    // function that the waiting module tells its waiting text (empty once
    // the wait is over), which the status bar shows meanwhile.
    std::function<void(const std::string&)> ComposeWait(const char* Name, const char* Caption,
                                                        std::function<void()> Stop);
    void ComposePages();
    void pgMainCurrentChanged(int Index);
    void StoreWindowState();
    // "Add or edit countries" on the Locations page.
    void ShowCountriesSheet();
    // "Print..." of the results page.
    void PrintResults();
    // A location was stored or deleted: the results page's list and count,
    // the properties panel and the earth view's place markers follow.
    void LocationsChanged();
    // Reads the stored places, once for each change of the table, and hands
    // them to the earth view.
    void ReadPlacesForViewer();
    // Hands the earth-view panel the places read, the selected one first; it
    // keeps them and sends them to the viewer whenever the view is embedded.
    void HandPlacesToViewer();

    TFrameServices S;
    std::unique_ptr<TOptions> Options_;
    std::unique_ptr<Ui::TfrmQuorvane6> Ui_;
    QTimer* tmStart_;
    // The pages' partners: the place search and the weather module behind
    // their interfaces, and the panel's once the panel is made.
    TModulePlaceSearch Search_;
    TModuleWeatherCheck Weather_;
    std::unique_ptr<TPanelEarthView> View_;
    // The pages, owned by their sheets (and deleted first); the panel by the
    // map area.
    TResultsPage* Results_ = nullptr;
    TLocationsPage* Locations_ = nullptr;
    TOptionsPage* OptionsPage_ = nullptr;
    TSystemPage* System_ = nullptr;
    TGEPanel* GE_ = nullptr;
    // The data module's announcement of changed locations, heard from the
    // start's "Init database" on.
    QMetaObject::Connection FollowingLocations_;
    // The stored places as the earth view marks them, in the table's order,
    // and their IDs.
    std::vector<TViewerPlace> Places_;
    std::vector<int> PlaceIDs_;

    // FClosing: the window may close without the exit question.
    bool FClosing = false;
    bool FSessionEnding = false;  // the desktop session ends: no question, no refusal
    bool FStored = false;
    // The start has put the stored trees, preferences and page state into
    // the controls: only from then on may a close store them back.
    bool FStateRestored = false;
    bool FUpgradeStarted = false;
    bool FStarted = false;
    bool FBusyCursor = false;
    int FBusy = 0;
    QWidget* FPrevPage = nullptr;
    QWidget* FCurrentPage = nullptr;
    int FExpectedSize = 0;
};
