#pragma once

#include <QWidget>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/page_host.h"
#include "platform/table.h"
#include "widgets/data_link.h"

class QComboBox;
class QSpinBox;
class TdmQuorvane;
class TOptions;

namespace Ui {
class TSystemPage;
}

// The page "Countries - Time Zones" (the area beside the main window's task
// band tbSystem): the user's own countries, the links of
// countries to time zones, and the time zones with their daylight-saving
// rules in an editor of ordinary controls that is loaded from and written
// into the current time-zone row.
class TSystemPage : public QWidget {
    Q_OBJECT

  public:
    explicit TSystemPage(TPageHost& Host, QWidget* Parent = nullptr);
    ~TSystemPage() override;

    // ---- what the window asks of the page
    // The sheet "pgSystem" (without a change handler) and the order of the
    // country-time-zone grid "cbSortStateTZ", which is applied.
    void RestoreState(const TOptions& Options);
    void StoreState(TOptions& Options) const;
    // Shows the sheet of a task band item (its Tag: 0 Countries, 1 Country
    // Time Zones, 2 Time Zones) when the sheet shown may be left: its
    // pending row posts.
    void ShowSheet(int Index);
    // "Add or edit countries": the countries sheet, whatever is pending.
    void ShowCountries();
    // The page was entered: the sheet shown is entered again.
    void PageShown();
    // The help topic of the sheet shown; empty for none.
    std::string HelpTopic() const;

    // The form's controls by their names (pgSystem, cbSortStateTZ, ...).
    Ui::TSystemPage& Form() { return *ui; }

    // Start-up step "Init database": hooks the editor to dsTZGrid and tblTZ
    // and gives the data module the name of the next new country; the page,
    // when in view, enters the sheet it shows.
    void InitDatabase();

    // The sub-page shown is about to be left: a pending row must post.
    void pgSystemChanging(bool& AllowChange);
    // A sub-page was entered (also when the page is entered).
    void pgSystemChange();
    void cbSortStateTZChange();
    void grStatesExit();
    void grStateTZExit();
    // An editor change: the dirty flag is set and the row goes into edit
    // state; whatever next posts or leaves the row (a move, leaving the
    // sub-page or the page, closing) writes the change into it first.
    void cbOfsAheadChange();
    // Loads the editor from the current row, unless it holds a change that
    // is not yet in the row (then only the DST controls follow UseDST).
    void dsTZGridDataChange(qv::Field* Field = nullptr);
    void tblTZBeforePost(qv::Table& DataSet);

    // The page, or the program, is about to be left: the time zone being
    // edited is posted, an editor change that only set the dirty flag
    // included. False, with the reason in the status bar, when it cannot be.
    bool CanLeavePage();
    // The two DST hour lists in 24-hour (or 12-hour) form, keeping the hours.
    void SetHourLists(bool Hr24);

  protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    // Esc in the time-zone editor or its zone list drops the zone's change,
    // as in a grid.
    void keyPressEvent(QKeyEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    // The page comes into view (also behind the start's message boxes, before
    // the window's first page change): the sheet shown is entered, so that
    // it lists and edits only what it is for.
    void showEvent(QShowEvent* Event) override;

  private:
    struct TEditorControl {
        const char* FieldName;
        QComboBox* Combo;  // holds the value as its item index
        QSpinBox* Spin;    // or as its value
    };

    void SetUpTZEditor();
    void KeepZoneRows();
    bool TZEditorShown() const;
    void LoadTZEditor();
    // The editor's values into the row (in edit or insert state).
    void WriteTZEditor(qv::Table& DataSet);
    // The row is about to be posted or left: an editor change that is not in
    // it yet is written, putting it into edit state.
    void TZEditorUpdateRecord();
    // The zone's pending change, in the row or only in the editor, dropped.
    void DropTZChange();
    void SetHourLabels();
    void ApplyUseDST();
    // Posts a pending row, with what its cell editors still hold (a new row
    // left untouched is dropped); false with the reason in the status bar.
    bool PostOrSay(qv::Table& DataSet);
    bool PostTZ();
    void SetCountryFilters(bool LinksToo);
    std::string DeleteQuestion(bool Zone);
    // A message in the status bar, about a row of About when there is one:
    // a row still to be posted is "Not saved", with the reason and the way
    // out.
    void Say(const std::string& Text, qv::Table* About = nullptr);
    // The refusal of About's pending row as the status bar shows it whole.
    std::string Refusal(const std::string& Reason, qv::Table& About);
    // Takes this page's message back out of the status bar.
    void Unsay();
    // The row the message is about was posted or dropped.
    void RowSettled(const qv::Table& DataSet);

    TPageHost& Host;
    TdmQuorvane& dm;
    std::unique_ptr<Ui::TSystemPage> ui;
    std::array<TEditorControl, 16> Editor_{};
    // The values last loaded, kept for a value that a list cannot show.
    std::array<int, 16> Loaded_{};
    bool Hooked_ = false;
    // Hears the zone's row being posted or left.
    std::unique_ptr<qv::DataLink> TZEditorLink_;
    // The status bar shows a message of this page, which goes once the row
    // it was about is posted or dropped, or the (sub-)page is left.
    bool Said_ = false;
    const qv::Table* SaidAbout_ = nullptr;
    // The state of the three tables, for the message about one of their rows.
    std::vector<std::unique_ptr<qv::DataLink>> States_;
};

// The confirmation before a country or zone goes with its locations:
// "Delete Ontario and its 3 locations with their maps and results?".
std::string CascadeDeleteQuestion(const std::string& Name, int Locations);
