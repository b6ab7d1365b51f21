/*
 * Runs the period dialog, with two calendars for the first and last date, a seven-row weekday list
 * and a replace check box, all placed by hand from the calendars' size hints. Dates pass between
 * TDateTime day numbers and QDate through one fixed day zero. The From calendar drags the Till
 * calendar along until Till is clicked (FTillTouched). Turning a calendar's page moves its
 * selection to the same day of the shown month and counts as a click. TakePeriod orders the two
 * dates and reads the checks into a TPeriod, and every close passes through done, which stores the
 * weekday checks and the replace option.
 */
#include "app/results/period_dialog.h"

#include <algorithm>
#include <string>

#include <QDate>
#include <QFont>
#include <QKeyEvent>
#include <QListWidgetItem>

#include "datastore/options.h"
#include "services/app_info.h"
#include "ui_period_dialog.h"

namespace {

// Day numbers count from 1899-12-30.
const QDate kDayZero(1899, 12, 30);

// Counts the day number from DateOf forward from day zero; for example, day 2 is 1900-01-01.
QDate ToQDate(TDateTime Date) {
    return kDayZero.addDays(static_cast<qint64>(DateOf(Date)));
}

// Reverses ToQDate, giving a whole day number with no time part; a date before day zero gives a
// negative number.
TDateTime FromQDate(const QDate& Date) {
    return static_cast<TDateTime>(kDayZero.daysTo(Date));
}

// Right and Bottom give the first pixel past a widget's edge in its parent's coordinates, so
// LayOut can chain widgets one after another.
int Right(const QWidget* w) {
    return w->x() + w->width();
}

int Bottom(const QWidget* w) {
    return w->y() + w->height();
}

}  // namespace

TfrmPeriod::TfrmPeriod(TOptions& Options, TDateTime Today, QWidget* parent)
    : QDialog(parent), Options_(Options), ui_(std::make_unique<Ui::TfrmPeriod>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The fonts are set by pixel size before FormCreate calls LayOut, which measures size hints
    // that depend on them.
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    QFont calendarFont(QStringLiteral("Arial"));
    calendarFont.setPixelSize(11);
    ui_->calFrom->setFont(calendarFont);
    ui_->calTill->setFont(calendarFont);
    // Translucent, so that the results behind stay visible.
    setWindowOpacity(220.0 / 255.0);
    // Clicks and page turns drive the From-to-Till coupling through calFromClick, calTillClick and
    // FollowPage.
    connect(ui_->calFrom, &QCalendarWidget::clicked, this, [this] { calFromClick(); });
    connect(ui_->calTill, &QCalendarWidget::clicked, this, [this] { calTillClick(); });
    connect(ui_->calFrom, &QCalendarWidget::currentPageChanged, this,
            [this](int Year, int Month) { FollowPage(*ui_->calFrom, Year, Month); });
    connect(ui_->calTill, &QCalendarWidget::currentPageChanged, this,
            [this](int Year, int Month) { FollowPage(*ui_->calTill, Year, Month); });
    connect(ui_->btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(ui_->btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    FormCreate(Today);
}

TfrmPeriod::~TfrmPeriod() = default;

// Both calendars start on Today. Item i of lbInclude is weekday i; it is made checkable and set
// from that weekday's stored option. The list must hold at least seven items.
void TfrmPeriod::FormCreate(TDateTime Today) {
    setWindowTitle(QString::fromStdString(TAppInfo().GetTitle("Select Period")));
    SetFromDate(Today);
    SetTillDate(Today);
    for (int i = 0; i < 7; ++i) {
        QListWidgetItem* item = ui_->lbInclude->item(i);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Options_.Get(IncludeOption(i)) ? Qt::Checked : Qt::Unchecked);
    }
    ui_->chkReplace->setChecked(Options_.Get(TBoolOption::chkReplace));
    LayOut();  // with the check boxes in place, the list's rows have their height
}

// Till sits 16 pixels right of From. The weekday list under From is sized to exactly seven rows
// plus its frame and is at least 130 wide. The dialog is fixed at 4 pixels past Till's right edge
// and the list's bottom. The band right of the list holds the replace box, centred at the list's
// top, and the two buttons 44 pixels above the bottom. The buttons are spaced by equal gaps
// measured from btnOK's width: with 200 free and buttons 75 wide, gap = (200 - 150) / 3 = 16.
void TfrmPeriod::LayOut() {
    QWidget* calFrom = ui_->calFrom;
    QWidget* calTill = ui_->calTill;
    calFrom->resize(calFrom->sizeHint());
    calTill->resize(calTill->sizeHint());
    ui_->labFrom->move(calFrom->x(), ui_->labFrom->y());
    calTill->move(Right(calFrom) + 16, calFrom->y());
    ui_->labTill->move(calTill->x(), ui_->labTill->y());
    const int clientWidth = Right(calTill) + 4;

    ui_->labInclude->move(ui_->labInclude->x(), Bottom(calFrom) + 4);
    QListWidget* list = ui_->lbInclude;
    list->setFixedHeight(list->sizeHintForRow(0) * 7 + 2 * list->frameWidth() + 4);
    list->setFixedWidth(std::max(list->sizeHintForColumn(0) + 2 * list->frameWidth() + 8, 130));
    list->move(list->x(), Bottom(ui_->labInclude) + 4);
    const int clientHeight = Bottom(list) + 4;
    setFixedSize(clientWidth, clientHeight);

    const int free = clientWidth - Right(list);
    QWidget* chk = ui_->chkReplace;
    chk->resize(chk->sizeHint());
    chk->move(Right(list) + free / 2 - chk->width() / 2, list->y());
    const int gap = (free - 2 * ui_->btnOK->width()) / 3;
    ui_->btnOK->move(Right(list) + gap, clientHeight - 44);
    ui_->btnCancel->move(Right(ui_->btnOK) + gap, clientHeight - 44);
}

TDateTime TfrmPeriod::FromDate() const {
    return FromQDate(ui_->calFrom->selectedDate());
}

TDateTime TfrmPeriod::TillDate() const {
    return FromQDate(ui_->calTill->selectedDate());
}

void TfrmPeriod::SetFromDate(TDateTime Date) {
    ui_->calFrom->setSelectedDate(ToQDate(Date));
}

void TfrmPeriod::SetTillDate(TDateTime Date) {
    ui_->calTill->setSelectedDate(ToQDate(Date));
}

// A Weekday outside the list's rows has no item and reads as not included.
bool TfrmPeriod::Included(int Weekday) const {
    const QListWidgetItem* item = ui_->lbInclude->item(Weekday);
    return item != nullptr && item->checkState() == Qt::Checked;
}

bool TfrmPeriod::ClearPrevious() const {
    return ui_->chkReplace->isChecked();
}

// The ordered dates are written back before they are read, so the calendars and the returned
// period agree: From 10 and Till 3 become From 3 and Till 10. Weekdays[i] follows the list order.
TPeriod TfrmPeriod::TakePeriod() {
    const TDateTime a = FromDate();
    const TDateTime b = TillDate();
    SetFromDate(std::min(a, b));
    SetTillDate(std::max(a, b));
    TPeriod period;
    period.From = FromDate();
    period.Till = TillDate();
    for (int i = 0; i < 7; ++i) {
        period.Weekdays[static_cast<std::size_t>(i)] = Included(i);
    }
    period.ClearFirst = ClearPrevious();
    return period;
}

// Until Till has been clicked, Till copies From, so one click on From picks a one-day period.
// After that, Till stays where the user put it.
void TfrmPeriod::calFromClick() {
    if (!FTillTouched) {
        ui_->calTill->setSelectedDate(ui_->calFrom->selectedDate());
    }
}

// Set by a Till click or a Till page turn; this file never clears it.
void TfrmPeriod::calTillClick() {
    FTillTouched = true;
}

void TfrmPeriod::btnOKClick() {
    accept();
}

void TfrmPeriod::btnCancelClick() {
    reject();
}

// Writes all seven weekday checks and the replace box in one Store call, whether the dialog was
// accepted or cancelled.
void TfrmPeriod::FormCloseQuery() {
    Options_.Store([this](TOptions& Options) {
        for (int i = 0; i < 7; ++i) {
            Options.Set(IncludeOption(i), Included(i));
        }
        Options.Set(TBoolOption::chkReplace, ClearPrevious());
    });
}

// The kept day is clamped to the new month's length: 31 January turned to February of a non-leap
// year becomes first + min(31, 28) - 1 days, which is 28 February.
void TfrmPeriod::FollowPage(QCalendarWidget& Calendar, int Year, int Month) {
    const QDate selected = Calendar.selectedDate();
    if (selected.year() == Year && selected.month() == Month) {
        return;  // the page follows the date set (by a click or from code)
    }
    const QDate first(Year, Month, 1);
    Calendar.setSelectedDate(first.addDays(std::min(selected.day(), first.daysInMonth()) - 1));
    // Going through the click handlers means a From page turn drags Till along, and a Till page
    // turn marks Till as touched.
    if (&Calendar == ui_->calFrom) {
        calFromClick();
    } else {
        calTillClick();
    }
}

void TfrmPeriod::keyPressEvent(QKeyEvent* event) {
    // A focused button takes Enter itself; any other Enter would otherwise
    // press the default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmPeriod::done(int result) {
    // Every way out (Calculate, Cancel, the close box) passes here.
    FormCloseQuery();
    // The options are stored before QDialog::done, so they are written before exec() returns to
    // the caller.
    QDialog::done(result);
}
