#pragma once

#include <memory>

#include <QDialog>

#include "platform/datetime.h"
#include "storeddays/peak_run.h"

class QCalendarWidget;
class QKeyEvent;
class TOptions;

namespace Ui {
class TfrmPeriod;
}

// The days of a calculation: a first and a last date, the weekdays to
// include (0 = Monday .. 6 = Sunday) and whether earlier results are
// cleared first. The weekday checks and the clear option persist in the
// options whenever the dialog closes.
class TfrmPeriod : public QDialog {
    Q_OBJECT

  public:
    // Today: the date both calendars start with.
    TfrmPeriod(TOptions& Options, TDateTime Today, QWidget* parent = nullptr);
    ~TfrmPeriod() override;

    Ui::TfrmPeriod& ui() { return *ui_; }

    // The user has clicked the Till calendar since the last reset.
    bool FTillTouched = false;

    TDateTime FromDate() const;
    TDateTime TillDate() const;
    void SetFromDate(TDateTime Date);
    void SetTillDate(TDateTime Date);
    bool Included(int Weekday) const;  // 0 = Monday .. 6 = Sunday
    bool ClearPrevious() const;
    // The chosen days as a plain value, after putting the earlier date into
    // the From calendar and the later into the Till calendar (a period given
    // backwards is turned round in the dialog itself).
    TPeriod TakePeriod();

    void calFromClick();
    void calTillClick();
    void btnOKClick();
    void btnCancelClick();
    // Stores the weekday checks and the clear option; closing is always allowed.
    void FormCloseQuery();

  protected:
    void done(int result) override;
    // Enter that no control has used (the calendars' year editor, the list)
    // does nothing: only Calculate calculates.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void FormCreate(TDateTime Today);
    void LayOut();
    // A calendar whose page the user turns (its month menu, year editor or
    // arrows) takes the same day of the month shown, so that the date that
    // is calculated is the one the user sees selected; the turn counts as a
    // click on that calendar.
    void FollowPage(QCalendarWidget& Calendar, int Year, int Month);

    TOptions& Options_;
    std::unique_ptr<Ui::TfrmPeriod> ui_;
};
