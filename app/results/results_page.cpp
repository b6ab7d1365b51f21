// The results page: its rows, their painting, the scroll bar and the task
// band's dispatch.
#include "app/results/results_page.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>

#include "app/results/result_row_data.h"
#include "datastore/data_module.h"
#include "datastore/options.h"
#include "services/log.h"
#include "ui_results_page.h"
#include "widgets/app_module.h"
#include "widgets/combo_box_items.h"
#include "widgets/control_helpers.h"
#include "widgets/task_band.h"

// One painted row of the panel.
class TResultsPage::TResultRow : public QWidget {
  public:
    // Index is fixed for the row's life and gives the object name pbResult00 to pbResult29,
    // zero-padded to two digits.
    TResultRow(TResultsPage& Page, int Index, QWidget* Parent)
        : QWidget(Parent), Page_(Page), Index_(Index) {
        setObjectName(QString::asprintf("pbResult%.2d", Index));
        QFont f(QStringLiteral("Arial"));
        f.setPointSize(8);
        setFont(f);
    }
    int Index() const { return Index_; }

  protected:
    // Keeps one image per row and remakes it only when the row's size changes. The page draws into
    // it, and when the page reports no result, nothing is drawn over the row.
    void paintEvent(QPaintEvent* /*event*/) override {
        if (Image_.size() != size()) {
            Image_ = QImage(size(), QImage::Format_RGB32);
        }
        if (Page_.pbResultPaint(Index_, Image_)) {
            QPainter p(this);
            p.drawImage(0, 0, Image_);
        }
    }
    // The right click and the wheel are handed to the page, together with this row's index where
    // the menu needs it.
    void contextMenuEvent(QContextMenuEvent* event) override {
        Page_.ShowRowMenu(Index_, event->globalPos());
    }
    void wheelEvent(QWheelEvent* event) override { Page_.RowsWheel(event); }

  private:
    TResultsPage& Page_;
    int Index_;
    QImage Image_;
};

// Now and ShowPeriodDialog get their program defaults here and can be replaced after construction.
// Pictures_ gets its Moon look before Painter_ is built from it.
TResultsPage::TResultsPage(TPageHost& Host, TWeatherCheck& Weather, QWidget* parent)
    : QWidget(parent),
      Days_(Host.DataModule()),
      Host_(Host),
      Weather_(Weather),
      ui_(std::make_unique<Ui::TResultsPage>()) {
    ui_->setupUi(this);
    Now = [] { return ::Now(); };
    ShowPeriodDialog = [](TfrmPeriod& Dialog) { return Dialog.exec(); };

    Pictures_ = MakeRowPictures();
    // The rows' moon: small, in colour, without the landing mark; its black
    // ground lets the sky through.
    Pictures_.Moon = TMoonLook{.Size = TMoonSize::ms32,
                               .Style = TMoonStyle::msColor,
                               .Rotation = TRotate::rot_none,
                               .ShowApollo11 = false,
                               .Transparent = true};
    Painter_ = std::make_unique<TResultRowPainter>(Pictures_);

    BuildTaskBand();
    // The rows are children of panResultImg, so they are built after setupUi.
    BuildImages();

    ppmImg_ = new QMenu(this);
    ppmImg_->setObjectName(QStringLiteral("ppmImg"));
    miGE_ = ppmImg_->addAction(QStringLiteral("Connect to Google Earth"));
    miGE_->setObjectName(QStringLiteral("miGE"));
    ppmImg_->addSeparator();
    miDelImg_ = ppmImg_->addAction(QStringLiteral("Delete"));
    miDelImg_->setObjectName(QStringLiteral("miDelImg"));
    connect(miGE_, &QAction::triggered, this, [this] { miGEClick(); });
    // The Delete action acts on FPopupRow, which ShowRowMenu sets just before the menu opens.
    connect(miDelImg_, &QAction::triggered, this, [this] { miDelImgClick(FPopupRow); });

    // User actions only: setting a control from code runs no handler.
    connect(ui_->btnPeriod, &QPushButton::clicked, this, [this] { btnPeriodClick(); });
    connect(ui_->cbFishing, &QComboBox::activated, this, [this] { cbFishingChange(); });
    connect(ui_->cbHours, &QComboBox::activated, this, [this] { cbFishingChange(); });
    connect(ui_->chkWeather, &QCheckBox::clicked, this, [this] { cbFishingChange(); });
    connect(ui_->cbSorting, &QComboBox::activated, this, [this] { cbSortingChange(); });
    connect(ui_->chkReverse, &QCheckBox::clicked, this, [this] { cbSortingChange(); });
    connect(ui_->scrResult, &QScrollBar::valueChanged, this,
            [this](int Value) { scrResultScroll(Value); });
    // A click on a row takes the keyboard to the rows, where the keys
    // scroll them, instead of leaving it in the choice boxes above.
    ui_->panResultImg->setFocusPolicy(Qt::StrongFocus);
    // The filter catches the panel's resize, wheel and key events; see eventFilter.
    ui_->panResultImg->installEventFilter(this);

    // A changed preference shows in the rows at once.
    connect(&Host_.Options(), &TOptions::Changed, this, [this] {
        // Marking the options stale makes the next painted row reread them through
        // ReadPaintOptions.
        PaintOptionsRead_ = false;
        for (QWidget* row : FRows) {
            row->update();
        }
    });
}

TResultsPage::~TResultsPage() = default;

// Items 0 to 3 go to Organize and items 4 and 5 to File, in TResultTask order, so FTaskItems[i] is
// the item of task i. The image numbers index the app module's image lists, which are attached
// only when dmApp() returns one.
void TResultsPage::BuildTaskBand() {
    TTaskBand* band = ui_->tbResults;
    if (TdmApp* app = dmApp()) {
        band->SetImageLists(&app->ilTaskGroups, &app->ilTaskItems);
    }
    struct TItemDef {
        const char* Caption;
        int Image;
    };
    static constexpr TItemDef kItems[6] = {{"Cut to best", 0},     {"Cut worst", 1},
                                           {"Cut outdated", 13},   {"Clear", 2},
                                           {"Save as Text...", 6}, {"Print...", 7}};
    TTaskGroup* organize = band->AddGroup(QStringLiteral("Organize"), 0);
    TTaskGroup* file = band->AddGroup(QStringLiteral("File"), 1);
    for (std::size_t i = 0; i < 6; ++i) {
        TTaskGroup* group = i < 4 ? organize : file;
        FTaskItems[i] = group->AddItem(QString::fromUtf8(kItems[i].Caption), kItems[i].Image);
    }
    // The clicked item is known by identity, not by caption.
    connect(band, &TTaskBand::ItemClick, this, [this](TTaskItem* Item) {
        // The item's position in FTaskItems is cast back to TResultTask; an item not in the array
        // is ignored.
        const auto it = std::find(FTaskItems.begin(), FTaskItems.end(), Item);
        if (it != FTaskItems.end()) {
            tbResultsItemClick(static_cast<TResultTask>(it - FTaskItems.begin()));
        }
    });
}

void TResultsPage::BuildImages() {
    for (int i = 0; i < kRowCount; ++i) {
        FRows[static_cast<std::size_t>(i)] = new TResultRow(*this, i, ui_->panResultImg);
    }
    ResizeRows();
}

// A resize is still passed on after the rows are resized. Wheel events and the handled keys are
// consumed, and everything else goes to the base filter.
bool TResultsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->panResultImg) {
        if (event->type() == QEvent::Resize) {
            ResizeRows();  // panResultImgResize
        } else if (RowsWheel(event) || RowsKey(event)) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The wheel event reaches the scroll bar only while the bar is shown, but it is accepted and
// reported as handled either way.
bool TResultsPage::RowsWheel(QEvent* Event) {
    if (Event->type() != QEvent::Wheel) {
        return false;
    }
    // The rows scroll as their scroll bar does under the wheel.
    QScrollBar* bar = ui_->scrResult;
    if (bar->isVisible()) {
        QApplication::sendEvent(bar, Event);
    }
    Event->accept();
    return true;
}

// Up and Down move one row, PageUp and PageDown move a page (the bar's page step is set to
// WholeRows), and Home and End go to the ends. These keys are consumed even while the bar is
// hidden; other keys pass on.
bool TResultsPage::RowsKey(QEvent* Event) {
    if (Event->type() != QEvent::KeyPress) {
        return false;
    }
    QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
    switch (static_cast<QKeyEvent*>(Event)->key()) {
        case Qt::Key_Up:
            action = QAbstractSlider::SliderSingleStepSub;
            break;
        case Qt::Key_Down:
            action = QAbstractSlider::SliderSingleStepAdd;
            break;
        case Qt::Key_PageUp:
            action = QAbstractSlider::SliderPageStepSub;
            break;
        case Qt::Key_PageDown:
            action = QAbstractSlider::SliderPageStepAdd;
            break;
        case Qt::Key_Home:
            action = QAbstractSlider::SliderToMinimum;
            break;
        case Qt::Key_End:
            action = QAbstractSlider::SliderToMaximum;
            break;
        default:
            return false;
    }
    if (ui_->scrResult->isVisible()) {
        ui_->scrResult->triggerAction(action);
    }
    return true;
}

// Returns -1 for null or for any widget that is not a TResultRow.
int TResultsPage::RowIndex(const QWidget* Row) const {
    const auto* row = dynamic_cast<const TResultRow*>(Row);
    return row == nullptr ? -1 : row->Index();
}

// Row height scales with the panel width, 140 pixels for each 520 of width, rounded through
// RoundEven: a width of 780 gives 780 / 520 * 140 = 210. All 30 rows are placed, including any
// below the panel's bottom.
void TResultsPage::ResizeRows() {
    const int width = ui_->panResultImg->width();
    // At least one pixel, so that the count of whole rows is defined.
    FRowHeight = std::max(1, RoundEven(width / 520.0 * 140));
    for (int i = 0; i < kRowCount; ++i) {
        FRows[static_cast<std::size_t>(i)]->setGeometry(0, i * FRowHeight, width, FRowHeight);
    }
}

// The panel height divided by the row height, truncated and at least 1; for example, 650 / 210
// gives 3.
int TResultsPage::WholeRows() const {
    return std::max(1, ui_->panResultImg->height() / FRowHeight);
}

// Both parts depend on the current state: the row options on the chosen activity, and the format
// on the display options.
void TResultsPage::ReadPaintOptions() {
    RowOptions_ = ReadRowOptions(Host_.Options(), Choice().Activity);
    Format_ = Host_.Options().DisplayFormat();
    PaintOptionsRead_ = true;
}

// Marks the paint options stale, then refreshes the bar, the total the host shows, the task items
// (enabled only when a result exists) and every row.
void TResultsPage::UpdateResults() {
    PaintOptionsRead_ = false;
    UpdateScrollBar();
    const int n = Days_.Count();
    Host_.SetResultTotal(n);
    for (TTaskItem* item : FTaskItems) {
        item->setEnabled(n > 0);
    }
    ui_->panResultImg->update();
    for (QWidget* row : FRows) {
        row->update();
    }
    UpdateScrollBar();
}

// Signals are blocked, so setting the range and value here never calls scrResultScroll. With n =
// 50 results and v = 3 whole rows, the range is 1 to 48 and the value is the stored days' top
// record number. With n <= v the bar is hidden and its range is left as it was.
void TResultsPage::UpdateScrollBar() {
    const int n = Days_.Count();
    const int v = WholeRows();
    QScrollBar* bar = ui_->scrResult;
    const QSignalBlocker quiet(bar);
    bar->setVisible(n > v);
    if (n > v) {
        // The last reachable position shows the last v results.
        bar->setRange(1, n - v + 1);
        bar->setPageStep(v);
        bar->setSingleStep(1);
        bar->setValue(Days_.TopRecNo());
    }
}

// A row with no result returns before any options are read. Otherwise the options are read at the
// first row painted after they went stale, so one refresh reads them once for all rows.
bool TResultsPage::pbResultPaint(int RowIndex, QImage& Target) {
    const TRatingChoice choice = Choice();
    const std::optional<TStoredDay> day = Days_.ShownDay(RowIndex, choice);
    if (!day) {
        return false;
    }
    if (!PaintOptionsRead_) {
        ReadPaintOptions();
    }
    Painter_->DrawResultRow(Target, RowData(*day, Format_, choice.Weather), choice.Activity,
                            RowOptions_);
    return true;
}

// Moves the stored days' top to ScrollPos and repaints every row; with no results, the position is
// ignored.
void TResultsPage::scrResultScroll(int ScrollPos) {
    if (Days_.IsEmpty()) {
        return;
    }
    Days_.ScrollTo(ScrollPos);
    for (QWidget* row : FRows) {
        row->update();
    }
}

// Only reports whether the row has a result; nothing is moved or selected.
bool TResultsPage::GotoRow(int RowIndex) {
    return Days_.RowID(RowIndex).has_value();
}

TTaskItem* TResultsPage::TaskItem(TResultTask Item) const {
    // std::array::at throws std::out_of_range for a value outside the six tasks.
    return FTaskItems.at(static_cast<std::size_t>(Item));
}

bool TResultsPage::TaskItemEnabled(TResultTask Item) const {
    return FTaskItems.at(static_cast<std::size_t>(Item))->isEnabled();
}

// A disabled item (there are no results) ignores the click. Print is only announced, and the
// window does the printing.
void TResultsPage::tbResultsItemClick(TResultTask Item) {
    if (!TaskItemEnabled(Item)) {
        return;
    }
    switch (Item) {
        case tiCutToBest:
            CutToBest();
            break;
        case tiCutWorst:
            CutWorst();
            break;
        case tiCutOutdated:
            CutOutdated();
            break;
        case tiClear:
            ClearResults();
            break;
        case tiSaveAsText:
            SaveAsText();
            break;
        case tiPrint:
            emit PrintRequested();
            break;
    }
}

// Google Earth is offered when the host says it can connect, and Delete whenever any result is
// stored.
void TResultsPage::ppmImgPopup() {
    miGE_->setEnabled(Host_.GoogleEarthConnectable());
    miDelImg_->setEnabled(Days_.Count() > 0);
}

void TResultsPage::ShowRowMenu(int RowIndex, const QPoint& GlobalPos) {
    // Must be set before the menu opens, because the Delete handler reads it.
    FPopupRow = RowIndex;
    ppmImgPopup();
    ppmImg_->popup(GlobalPos);
}

void TResultsPage::miGEClick() {
    emit ConnectGoogleEarth();
}

void TResultsPage::miDelImgClick(int RowIndex) {
    // Deletes through the stored days by the row's index, then refreshes the count, the task items
    // and the rows.
    Days_.DeleteRow(RowIndex);
    UpdateResults();
}

void TResultsPage::FillLocations() {
    // The data module fills cbLocation through a ComboBoxItems view of it.
    ComboBoxItems combo(*ui_->cbLocation);
    Host_.DataModule().FillLocationsCombo(combo);
}

void TResultsPage::RefreshLocations() {
    FillLocations();
    // A deleted location's days went with it: the count and the rows
    // follow at once, whichever page is shown.
    UpdateResults();
}

void TResultsPage::RestoreState(const TOptions& Options) {
    // The order matters: the location list is filled before its index is restored, and every check
    // box and index is set before Choice() and cbSortingChange read them.
    FillLocations();
    using enum TIntOption;
    SafeSetItemIndex(ui_->cbLocation, Options.Get(cbLocation));
    SafeSetItemIndex(ui_->cbFishing, Options.Get(cbFishing));
    SafeSetItemIndex(ui_->cbHours, Options.Get(cbHours));
    // The controls are put back without their handlers: restoring is no
    // command. The stored days take the restored order, and their Chance
    // the restored rating where it differs (a run that ended without
    // storing its choices): one statement that writes nothing when all
    // match.
    SetCheckedSilently(ui_->chkReverse, Options.Get(TBoolOption::chkReverse));
    SetCheckedSilently(ui_->chkWeather, Options.Get(TBoolOption::chkWeather));
    SafeSetItemIndex(ui_->cbSorting, Options.Get(cbSorting));
    try {
        Days_.RewriteChance(Choice());
    } catch (const std::exception& e) {
        // A damaged rating cell: the days keep the Chance they have.
        Log(std::string("Restoring the rating of the stored days failed: ") + e.what());
    }
    // Applies the restored order and redraws, as a sorting change by the user would.
    cbSortingChange();
}

// Writes the same six controls that RestoreState reads, each as its current index or check state.
void TResultsPage::StoreState(TOptions& Options) const {
    using enum TIntOption;
    Options.Set(cbFishing, ui_->cbFishing->currentIndex());
    Options.Set(TBoolOption::chkReverse, ui_->chkReverse->isChecked());
    Options.Set(TBoolOption::chkWeather, ui_->chkWeather->isChecked());
    Options.Set(cbSorting, ui_->cbSorting->currentIndex());
    Options.Set(cbLocation, ui_->cbLocation->currentIndex());
    Options.Set(cbHours, ui_->cbHours->currentIndex());
}

void TResultsPage::ShowFirstResults() {
    // The top is moved to the first day before UpdateResults reads it for the scroll bar.
    Days_.SetTopToFirst();
    UpdateResults();
}

void TResultsPage::PageShown() {
    // Calculate Peaks is enabled only while at least one location is stored.
    ui_->btnPeriod->setEnabled(Host_.DataModule().tblLocations.RecordCount() > 0);
    UpdateResults();
}

void TResultsPage::RepaintRows() {
    ui_->panResultImg->update();
}

TPrintChoices TResultsPage::PrintChoices() const {
    TPrintChoices choices;
    choices.FishingIndex = ui_->cbFishing->currentIndex();
    choices.FishingText = ui_->cbFishing->currentText().toStdString();
    choices.HoursIndex = ui_->cbHours->currentIndex();
    choices.HoursText = ui_->cbHours->currentText().toStdString();
    choices.Weather = ui_->chkWeather->isChecked();
    choices.SortingText = ui_->cbSorting->currentText().toStdString();
    return choices;
}

// Built afresh at each call from the fishing index, the hours index and the weather check
// together.
TRatingChoice TResultsPage::Choice() const {
    return TRatingChoice::FromItems(ui_->cbFishing->currentIndex(), ui_->cbHours->currentIndex(),
                                    ui_->chkWeather->isChecked());
}

TDateTime TResultsPage::Today() const {
    // Goes through the replaceable Now, so replacing Now also fixes the date the outdated cut
    // uses.
    return DateOf(Now());
}
