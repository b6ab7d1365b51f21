#pragma once

#include <QEvent>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <map>
#include <memory>
#include <string>

#include "app/page_host.h"
#include "earthview/ge_message.h"
#include "page_area_hooks.h"

class QAbstractButton;
class QComboBox;
class QTabWidget;
class QTimer;
class TdmApp;
class TdmQuorvane;
class TOptions;
class TdmRemoteOpt;
class THTTP;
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
    // in its "Help".
    std::string ProgramDir;
};

// The main window: the page control with its five pages, the task bands,
// the status bar, the start sequence, the earth-view message and closing.
// The pages' contents are page areas of their own, plugged in with
// SetPageArea; they reach the window through TPageHost.
class TfrmQuorvane6 final : public QMainWindow, public TPageHost {
  public:
    enum TPage { pgResults = 0, pgLocations = 1, pgOptions = 2, pgSystem = 3, pgHelp = 4 };
    // The row records of the 30 result rows.
    static constexpr int kResultRows = 30;

    explicit TfrmQuorvane6(TFrameServices Services, QWidget* Parent = nullptr);
    ~TfrmQuorvane6() override;

    // Puts a page area's widget into its sheet (results, locations,
    // preferences or countries) and takes over the operations it offers.
    void SetPageArea(TPage Page, QWidget* Area, const TPageAreaHooks& Hooks);
    TPageAreaHooks& Hooks() { return FHooks; }
    // The results task band's six items, which the results page enables.
    std::array<TTaskItem*, 6> ResultsTaskItems() const {
        return {tiCutToBest, tiCutWorst, tiCutOutdated, tiClear, tiSaveAsText, tiPrint};
    }

    // ---- TPageHost
    TdmQuorvane& DataModule() override;
    TOptions& Options() override;
    qv::DialogService& Dialogs() override;
    void SetStatus(const std::string& Text) override;
    void EnablePages(bool Enabled) override;
    void SetProgress(int Percent) override;
    void SetResultTotal(int Total) override;
    void ShowHelp(const std::string& Topic) override;

    // ---- start sequence (start_sequence.cpp)
    void tmStartTimer();
    void BuildTaskbands();
    void BuildButtons();
    void BuildImages();
    void InitPages();
    void BuildTrees();
    void InitOptions();
    void InitPersistence();
    void InitDatabase();
    // The progress bar from the bytes THTTP has received of FExpectedSize.
    void DownloadProgress();
    static void SafeSetItemIndex(QComboBox* Combo, int Value);
    void CreateRowTag(QWidget* Row, int Index);
    void FreeRowTag(QWidget* Row);
    int RowIndex(const QWidget* Row) const;
    // True once the start sequence has ended the program after starting an
    // upgrade installer.
    bool UpgradeStarted() const { return FUpgradeStarted; }
    // True once the start sequence has run to its end.
    bool Started() const { return FStarted; }

    // ---- frame (main_window.cpp)
    void pgMainChange();
    void tbResultsItemClick(TTaskItem* Item);
    void tbOptItemClick(TTaskItem* Item);
    void tbSystemItemClick(TTaskItem* Item);
    void WMGE(int WParam);
    // The session ends: store the state without the exit question.
    void WMQueryEndSession();
    // The exit question and the store; true when the window may close.
    bool FormCloseQuery();

    // While a blocking step runs, a close request is refused with a status:
    // the start sequence and the task-band actions hold one of these.
    class TBusy {
      public:
        explicit TBusy(TfrmQuorvane6& Window) : W_(Window) { ++W_.FBusy; }
        ~TBusy() { --W_.FBusy; }
        TBusy(const TBusy&) = delete;
        TBusy& operator=(const TBusy&) = delete;

      private:
        TfrmQuorvane6& W_;
    };
    // Also while a page area's long work keeps the pages disabled.
    bool Busy() const;

    // The controls of the frame, for the page areas and the tests.
    Ui::TfrmQuorvane6& ui() { return *Ui_; }
    QTimer* tmStart() const { return tmStart_; }

    // The named start-up switches (chkUpgrade, chkGEAuto, chkGE): the
    // preferences page's check boxes when plugged in, else kept here.
    bool Checked(const char* Name) const;
    void SetCheckedSilently(const char* Name, bool Value);
    void SetSwitchEnabled(const char* Name, bool Value);

  protected:
    bool event(QEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

  private:
    void pgMainCurrentChanged(int Index);
    void StoreWindowState();
    void UpdateWheelGrids();
    // A control of a page area by its object name; null while the area is
    // not plugged in.
    template <typename T>
    T* Find(const char* Name) const {
        return findChild<T*>(QString::fromLatin1(Name));
    }
    QTabWidget* SubPages(const char* Name) const;

    TFrameServices S;
    std::unique_ptr<TOptions> Options_;
    std::unique_ptr<Ui::TfrmQuorvane6> Ui_;
    TPageAreaHooks FHooks;
    QTimer* tmStart_;

    // FClosing: the window may close without the exit question.
    bool FClosing = false;
    bool FSessionEnding = false;  // the desktop session ends: no question, no refusal
    bool FStored = false;
    bool FUpgradeStarted = false;
    bool FStarted = false;
    int FBusy = 0;
    QWidget* FPrevPage = nullptr;
    QWidget* FCurrentPage = nullptr;
    int FTopResultID = 0;
    int FExpectedSize = 0;
    std::map<std::string, bool> FSwitches;
    std::map<std::string, bool> FSwitchesEnabled;

    // Task-band items, routed by identity.
    TTaskItem* tiCutToBest = nullptr;
    TTaskItem* tiCutWorst = nullptr;
    TTaskItem* tiCutOutdated = nullptr;
    TTaskItem* tiClear = nullptr;
    TTaskItem* tiSaveAsText = nullptr;
    TTaskItem* tiPrint = nullptr;

    // Row data of the result rows: each row's index, reached by the row.
    struct TRowRecord {
        int Index;
    };
    std::map<const QWidget*, std::unique_ptr<TRowRecord>> FRowTags;
    std::array<QPointer<QWidget>, kResultRows> FRows;

    // The three grids whose current record the mouse wheel must not move.
    std::array<QPointer<QWidget>, 3> FWheelGrids;

  public:
    int TopResultID() const { return FTopResultID; }
    int ExpectedSize() const { return FExpectedSize; }
    void SetExpectedSize(int Bytes) { FExpectedSize = Bytes; }
};
