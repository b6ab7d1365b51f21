#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QWidget>

#include "app/page_host.h"
#include "app/results/period_dialog.h"
#include "app/results/row_picture.h"
#include "platform/datetime.h"
#include "storeddays/peak_run.h"
#include "storeddays/print_choices.h"
#include "storeddays/stored_days.h"
#include "storeddays/text_report.h"

class TDayInfo;
class QMenu;
class QAction;
class TOptions;
class TTaskItem;
class TWeatherCheck;

namespace Ui {
class TResultsPage;
}

// The results page of the main window: the location and rating choices, the
// Calculate Peaks action, 30 painted day rows over the stored results with
// their scroll bar, the task band's organising and file actions and the
// rows' pop-up menu. The stored days (storeddays/) do the work; the page
// turns its controls into their calls and repaints. It reaches the window
// only through its TPageHost, the weather pages through TWeatherCheck.
class TResultsPage : public QWidget {
    Q_OBJECT

    // Before the references into it below.
    TStoredDays Days_;

  public:
    static constexpr int kRowCount = 30;

    // The task items, in the band's order.
    enum TResultTask { tiCutToBest, tiCutWorst, tiCutOutdated, tiClear, tiSaveAsText, tiPrint };

    TResultsPage(TPageHost& Host, TWeatherCheck& Weather, QWidget* parent = nullptr);
    ~TResultsPage() override;

    // ---- what the window asks of the page
    // The choice and order lists ("cbLocation", "cbFishing", "cbHours",
    // "chkReverse", "chkWeather", "cbSorting"): the location list is filled,
    // the controls restored without their handlers, and the stored days take
    // the restored order and, where their Chance differs, the restored
    // rating (one statement).
    void RestoreState(const TOptions& Options);
    void StoreState(TOptions& Options) const;
    // A location was stored or deleted: the location list is filled again,
    // and the rows and their count follow (a deleted location's days went
    // with it).
    void RefreshLocations();
    // At the start: the top row is the first stored day in the restored
    // order, and the rows are drawn.
    void ShowFirstResults();
    // The page was entered: Calculate Peaks only with a location to
    // calculate for, and the rows drawn afresh.
    void PageShown();
    // The rows are painted again (another page covered them).
    void RepaintRows();
    // The choices the printed report prints with ("Print..." announces
    // PrintRequested).
    TPrintChoices PrintChoices() const;
    // The help topic of the page.
    static std::string HelpTopic() { return "Peaks.html"; }

    Ui::TResultsPage& ui() { return *ui_; }

    // Shows the period dialog modally; returns its QDialog result. Tests
    // script it; the program runs exec().
    std::function<int(TfrmPeriod&)> ShowPeriodDialog;
    // The local date and time now (today for the cuts, the export's date).
    std::function<TDateTime()> Now;

    // The stored days the page shows.
    TStoredDays& Days() { return Days_; }
    // `ID` of the result shown in the top row (the stored days' top).
    std::int32_t& FTopResultID = Days_.TopID;
    // The rating chosen by cbFishing, cbHours and chkWeather.
    TRatingChoice Choice() const;

    // ------------------------------------------------------- the view
    void ResizeRows();
    void UpdateResults();
    void UpdateScrollBar();
    // Draws the result of a row into Target (sized to the row); false when
    // the row shows no result.
    bool pbResultPaint(int RowIndex, QImage& Target);
    void scrResultScroll(int ScrollPos);
    // Whether row RowIndex shows a result (TStoredDays::RowID).
    bool GotoRow(int RowIndex);
    void tbResultsItemClick(TResultTask Item);
    bool TaskItemEnabled(TResultTask Item) const;
    // The band's item of a task (the band reports clicks by item).
    TTaskItem* TaskItem(TResultTask Item) const;
    // The pop-up menu of a row: enables its items, then its actions.
    void ppmImgPopup();
    void miGEClick();
    void miDelImgClick(int RowIndex);
    QMenu& ppmImg() { return *ppmImg_; }
    QAction& miGE() { return *miGE_; }
    QAction& miDelImg() { return *miDelImg_; }
    QWidget* Row(int RowIndex) const { return FRows.at(static_cast<std::size_t>(RowIndex)); }
    // The index 0..29 a row carries; -1 for any other widget.
    int RowIndex(const QWidget* Row) const;
    int RowHeight() const { return FRowHeight; }
    int WholeRows() const;

    // ---------------------------------------------------- Calculate Peaks
    void btnPeriodClick();
    void StoreDayResult(const TDayInfo& Day);
    std::string ChanceFieldName() const;
    // The period dialog, made at the first use.
    TfrmPeriod& frmPeriod();

    // ---------------------------------------------------- maintenance
    void ClearResults();
    void cbFishingChange();
    void cbSortingChange();
    void CutOutdated();
    void CutToBest();
    void CutWorst();

    // ---------------------------------------------------- text export
    void SaveAsText();
    // The report's lines for the current choices and results.
    std::vector<std::string> ReportLines();
    TTextReportChoices TextReportChoices();

  signals:
    // "Connect to Google Earth" was chosen in a row's pop-up menu.
    void ConnectGoogleEarth();
    // "Print...": the window prints the report with PrintChoices().
    void PrintRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    class TResultRow;
    // The location list filled from the stored locations, the name shown
    // kept where it is still listed.
    void FillLocations();
    // Runs Do as long work on the stored days (TLongWork); false, without
    // running it, when the program is ending, else what Do says (whether
    // the days changed).
    bool AsLongWork(const std::function<bool()>& Do);
    void BuildTaskBand();
    void BuildImages();
    void ShowRowMenu(int RowIndex, const QPoint& GlobalPos);
    // The wheel and the keys over the rows move the scroll bar; false for
    // other events.
    bool RowsWheel(QEvent* Event);
    bool RowsKey(QEvent* Event);
    // The rows' options and display forms, read once for many rows: at each
    // refresh, at a change of the options and at the first paint.
    void ReadPaintOptions();
    void RunCalculation(int IDLocation, const TPeriod& Period);
    TDateTime Today() const;

    void ShowCalculating();
    void ShowIdle();
    void ShowLatitudeMissing();
    void ShowLongitudeMissing();
    void ShowTimeZoneMissing();
    void ShowLocationDataError();

    TPageHost& Host_;
    TWeatherCheck& Weather_;
    std::unique_ptr<Ui::TResultsPage> ui_;
    std::unique_ptr<TfrmPeriod> frmPeriod_;
    TRowPictures Pictures_;
    std::unique_ptr<TResultRowPainter> Painter_;
    bool PaintOptionsRead_ = false;
    TRowOptions RowOptions_;
    TDisplayFormat Format_;
    std::array<QWidget*, kRowCount> FRows{};
    int FRowHeight = 1;
    std::array<TTaskItem*, 6> FTaskItems{};
    QMenu* ppmImg_ = nullptr;
    QAction* miGE_ = nullptr;
    QAction* miDelImg_ = nullptr;
    int FPopupRow = -1;
};
