/*
 * Shows a report's pages one at a time in a dialog and runs print, save, PDF export and load over
 * them. TPreviewPage paints the page held in the preview's Shown_ at a given scale, with grey desk
 * around it. ShowPage makes only the requested page, and UpdatePage then refreshes the caption,
 * page label, buttons and zoom from that state. A viewport resize triggers UpdatePage through the
 * event filter. Print, save and PDF run inside AsLongWork, which sets Working_ so that the tools
 * are disabled and reject and closeEvent refuse to close until the work returns.
 */
#include "report/report_preview.h"

#include <algorithm>

#include <QCloseEvent>
#include <QEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>

#include "report/report_file.h"
#include "report/report_renderer.h"
#include "ui_report_preview.h"

namespace qv::report {

namespace {

// Grey around the page, as paper on a desk.
constexpr int kPageGapPixels = 12;
const QColor kDeskColor(128, 128, 128);
// The page label's width as the form sets it, and its room beside the text.
constexpr int kPageLabelMinimumWidth = 90;
constexpr int kPageLabelMarginPixels = 6;
// With kReportFileSuffix "qvr" this reads "Prepared reports (*.qvr);;All files (*)", the same
// filter for saving and loading.
const std::string kReportFilter =
    "Prepared reports (*." + std::string(kReportFileSuffix) + ");;All files (*)";

}  // namespace

// The shown page at its zoom, with a gap of desk around it.
class TPreviewPage : public QWidget {
  public:
    explicit TPreviewPage(QWidget* Parent) : QWidget(Parent) {}

    // Page points into the preview's Shown_ and is read again at each paint. The widget takes the
    // page's scaled size plus a gap on each side, so a page 800 units wide at scale 0.5 gives a
    // widget 424 pixels wide, and the scroll area's bars follow.
    void Show(const TPreparedPage* Page, double Scale) {
        Page_ = Page;
        Scale_ = Scale;
        const QSize page = PageSize();
        resize(page.width() + 2 * kPageGapPixels, page.height() + 2 * kPageGapPixels);
        update();
    }

  protected:
    void paintEvent(QPaintEvent* /*Event*/) override {
        QPainter painter(this);
        painter.fillRect(rect(), kDeskColor);
        // With no page, only the grey desk shows, as after a page that could not be made.
        if (Page_ == nullptr) {
            return;
        }
        const QRectF page(QPointF(kPageGapPixels, kPageGapPixels), QSizeF(PageSize()));
        painter.fillRect(page, Qt::white);
        RenderPage(painter, *Page_, page);
    }

  private:
    QSize PageSize() const {
        if (Page_ == nullptr) {
            return {};
        }
        return {qRound(Page_->Width * Scale_), qRound(Page_->Height * Scale_)};
    }

    const TPreparedPage* Page_ = nullptr;
    double Scale_ = 1;
};

TReportPreview::TReportPreview(std::unique_ptr<TReportPages> Pages, DialogService& Dialogs,
                               TPreviewDialogs& Files, QWidget* Parent, TPreviewWork* Work)
    : QDialog(Parent),
      ui(std::make_unique<Ui::TReportPreview>()),
      Pages_(std::move(Pages)),
      Dialogs_(Dialogs),
      Files_(Files),
      Work_(Work) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    Page_ = new TPreviewPage(ui->sbxPage);
    ui->sbxPage->setWidget(Page_);
    ui->sbxPage->setBackgroundRole(QPalette::Dark);
    // The filter lets a resized viewport recompute the fitting zooms.
    ui->sbxPage->viewport()->installEventFilter(this);
    ui->wgtWork->hide();

    // activated fires only on the user's choice, so SetZoom calls UpdatePage itself after setting
    // the index.
    connect(ui->cbZoom, &QComboBox::activated, this, [this] { UpdatePage(); });
    connect(ui->btnFirst, &QToolButton::clicked, this, [this] { ShowPage(0); });
    // ShowPage clamps the index, so Prior on the first page stays on it.
    connect(ui->btnPrior, &QToolButton::clicked, this, [this] { ShowPage(PageIndex_ - 1); });
    connect(ui->btnNext, &QToolButton::clicked, this, [this] { ShowPage(PageIndex_ + 1); });
    connect(ui->btnLast, &QToolButton::clicked, this, [this] { ShowPage(PageCount() - 1); });
    connect(ui->btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(ui->btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(ui->btnPdf, &QPushButton::clicked, this, [this] { btnPdfClick(); });
    connect(ui->btnLoad, &QPushButton::clicked, this, [this] { btnLoadClick(); });
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::accept);
    ShowPage(0);
}

TReportPreview::TReportPreview(TPreparedReport Report, DialogService& Dialogs,
                               TPreviewDialogs& Files, QWidget* Parent)
    : TReportPreview(std::make_unique<TPreparedPages>(std::move(Report)), Dialogs, Files, Parent) {}

TReportPreview::~TReportPreview() = default;

void TReportPreview::ShowPage(int Index) {
    // With no pages, the upper bound is max(0, -1) = 0, so the index is 0. With 5 pages, a request
    // for 7 shows index 4.
    PageIndex_ = std::clamp(Index, 0, std::max(0, PageCount() - 1));
    std::optional<TPreparedPage> page;
    std::string failure;
    if (PageCount() > 0) {
        try {
            page = Pages_->Page(PageIndex_);
        } catch (const Exception& e) {
            failure = e.Message();
        }
    }
    // Only the page shown is held: the one shown before goes.
    Shown_ = std::move(page);
    UpdatePage();
    // The view is updated before the modal message, so the message appears over the emptied page.
    if (!failure.empty()) {
        Dialogs_.messageDialog(MessageKind::Error, failure);
    }
}

void TReportPreview::SetZoom(TZoom Zoom) {
    ui->cbZoom->setCurrentIndex(Zoom);
    UpdatePage();
}

double TReportPreview::Scale() const {
    const double pageWidth = Shown_ ? Shown_->Width : 0;
    const double pageHeight = Shown_ ? Shown_->Height : 0;
    const QSize room =
        ui->sbxPage->viewport()->size() - QSize(2 * kPageGapPixels, 2 * kPageGapPixels);
    // The max(1, …) guards keep the ratios positive and finite when the viewport is smaller than
    // the gaps or no page is shown. A 624-pixel-wide viewport leaves 600 pixels of room, so an
    // 800-unit page gives a width scale of 0.75.
    const double width = std::max(1, room.width()) / std::max(1.0, pageWidth);
    const double height = std::max(1, room.height()) / std::max(1.0, pageHeight);
    // 100 % shows a layout unit as one pixel at the screen's resolution.
    const double unit = logicalDpiX() / kUnitsPerInch;
    switch (ui->cbZoom->currentIndex()) {
        case zPageWidth:
            return width;
        case zWholePage:
            // Whole page takes the tighter of the two fits.
            return std::min(width, height);
        case z50:
            return 0.5 * unit;
        case z75:
            return 0.75 * unit;
        case z150:
            return 1.5 * unit;
        case z200:
            return 2 * unit;
        // z100 and any unexpected index fall back to one layout unit per pixel.
        default:
            return unit;
    }
}

void TReportPreview::UpdatePage() {
    const int count = PageCount();
    setWindowTitle(QString::fromStdString(Title()));
    // Room for the widest number of the report, so that the buttons beside
    // it stay where they are from page to page.
    const QString widest = QStringLiteral("Page %1 of %1").arg(count);
    ui->lblPage->setMinimumWidth(std::max(
        kPageLabelMinimumWidth,
        ui->lblPage->fontMetrics().horizontalAdvance(widest) + 2 * kPageLabelMarginPixels));
    ui->lblPage->setText(
        QStringLiteral("Page %1 of %2").arg(count == 0 ? 0 : PageIndex_ + 1).arg(count));
    // While work runs on the pages, none of them (the view resizes as the
    // work shows and hides).
    const bool idle = !Working_;
    ui->btnFirst->setEnabled(idle && PageIndex_ > 0);
    ui->btnPrior->setEnabled(idle && PageIndex_ > 0);
    ui->btnNext->setEnabled(idle && PageIndex_ + 1 < count);
    ui->btnLast->setEnabled(idle && PageIndex_ + 1 < count);
    ui->btnPrint->setEnabled(idle && count > 0);
    ui->btnSave->setEnabled(idle && count > 0);
    ui->btnPdf->setEnabled(idle && count > 0);
    // The pointer stays valid until Shown_ is next assigned, and ShowPage calls UpdatePage right
    // after that assignment.
    Page_->Show(Shown_ ? &*Shown_ : nullptr, Scale());
}

bool TReportPreview::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == ui->sbxPage->viewport() && Event->type() == QEvent::Resize) {
        UpdatePage();
    }
    return QDialog::eventFilter(Watched, Event);
}

void TReportPreview::reject() {
    // Escape does nothing while Working_ is set.
    if (!Working_) {
        QDialog::reject();
    }
}

void TReportPreview::closeEvent(QCloseEvent* Event) {
    if (Working_) {
        Event->ignore();
        return;
    }
    QDialog::closeEvent(Event);
}

void TReportPreview::SetToolsEnabled(bool Enabled) {
    // This toggles every widget in the tool layout, the page buttons included. Re-enabling then
    // lets UpdatePage disable again those that do not apply.
    for (int i = 0; i < ui->layTools->count(); ++i) {
        if (QWidget* tool = ui->layTools->itemAt(i)->widget()) {
            tool->setEnabled(Enabled);
        }
    }
    if (Enabled) {
        UpdatePage();  // the page buttons as the shown page wants them
    }
}

void TReportPreview::AsLongWork(const std::string& What, bool Stoppable,
                                const std::function<void(const TPageProgress&)>& Do) {
    // What is clicked meanwhile is dropped, not done afterwards. The work
    // shows in the preview too, which may cover the window's progress bar.
    Working_ = true;
    SetToolsEnabled(false);
    ui->lblWork->setText(QString::fromStdString(What));
    ui->prgWork->setValue(0);
    ui->wgtWork->show();
    std::string failure;
    {
        // Steps lives only inside this block, so it is destroyed before the work widget hides.
        // Without a Work_, there are no steps and nothing outside the preview shows progress.
        const std::unique_ptr<TPreviewWork::TSteps> steps =
            Work_ != nullptr ? Work_->Begin(What) : nullptr;
        const TPageProgress progress = [this, &steps, Stoppable](int Done, int Total) {
            // The product is taken in 64 bits before dividing: 3 of 8 gives 37 %. A Total of 0
            // shows 100 %.
            ui->prgWork->setValue(
                Total > 0 ? static_cast<int>(static_cast<qint64>(Done) * 100 / Total) : 100);
            // Returns true to carry on when there are no steps, when the steps allow it, or when
            // the work is not stoppable. Only a false from the steps of stoppable work ends Do
            // with EReportStopped.
            return steps == nullptr || steps->Step(Done, Total) || !Stoppable;
        };
        try {
            Do(progress);
        } catch (const EReportStopped&) {
            // The program is ending: nothing to tell.
        } catch (const Exception& e) {
            failure = e.Message();
        }
    }
    ui->wgtWork->hide();
    Working_ = false;
    SetToolsEnabled(true);
    if (!failure.empty()) {
        Dialogs_.messageDialog(MessageKind::Error, failure);
    }
}

void TReportPreview::btnPrintClick() {
    QPrinter printer(QPrinter::HighResolution);
    // The printer gets Letter size and zero margins before the dialog, so the dialog starts from
    // the layout the pages were made for. False from SetupPrinter means the user cancelled.
    PrepareReportPrinter(printer, Title());
    if (!Files_.SetupPrinter(this, printer, PageCount())) {
        return;
    }
    // A printer's job cannot be taken back once begun: it is printed whole,
    // also when the program ends meanwhile.
    AsLongWork("Printing the report...", false, [this, &printer](const TPageProgress& Progress) {
        // fromPage and toPage are 0 when no range was chosen, which PrintReportPages takes as
        // every page.
        PrintReportPages(*Pages_, printer, printer.fromPage(), printer.toPage(), Progress);
    });
}

void TReportPreview::btnSaveClick() {
    SaveAs("Save Report", kReportFilter, kReportFileSuffix, "Saving the report...",
           [](TReportPages& Pages, const std::string& Name, const TPageProgress& Progress) {
               SaveReportToFile(Pages, Name, Progress);
           });
}

void TReportPreview::btnPdfClick() {
    SaveAs("Save Report as PDF", "PDF files (*.pdf)", "pdf", "Saving the report as PDF...",
           [](TReportPages& Pages, const std::string& Name, const TPageProgress& Progress) {
               WriteReportPdf(Pages, Name, Progress);
           });
}

void TReportPreview::SaveAs(const std::string& Caption, const std::string& Filter,
                            const std::string& Suffix, const std::string& What, TWriter Write) {
    const auto name = Files_.SaveFileName(this, Caption, Filter, Suffix);
    // An empty name means the file dialog was cancelled.
    if (!name) {
        return;
    }
    // Capturing name by reference is possible because AsLongWork runs Do before returning.
    AsLongWork(What, true, [this, &name, Write](const TPageProgress& Progress) {
        Write(*Pages_, *name, Progress);
    });
}

void TReportPreview::btnLoadClick() {
    const auto name = Files_.OpenFileName(this, "Load Report", kReportFilter);
    if (!name) {
        return;
    }
    try {
        // Pages_ is replaced only after the file loaded completely, so a failure keeps the report
        // shown. The new report's first page then replaces Shown_.
        Pages_ = std::make_unique<TPreparedPages>(LoadReportFromFile(*name));
    } catch (const Exception& e) {
        Dialogs_.messageDialog(MessageKind::Error, e.Message());
        return;
    }
    ShowPage(0);
}

}  // namespace qv::report
