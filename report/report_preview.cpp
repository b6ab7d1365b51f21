#include "report/report_preview.h"

#include <algorithm>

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
const std::string kReportFilter =
    "Prepared reports (*." + std::string(kReportFileSuffix) + ");;All files (*)";

}  // namespace

// The shown page at its zoom, with a gap of desk around it.
class TPreviewPage : public QWidget {
  public:
    explicit TPreviewPage(QWidget* Parent) : QWidget(Parent) {}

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

TReportPreview::TReportPreview(TPreparedReport Report, DialogService& Dialogs,
                               TPreviewDialogs& Files, QWidget* Parent)
    : QDialog(Parent),
      ui(std::make_unique<Ui::TReportPreview>()),
      Report_(std::move(Report)),
      Dialogs_(Dialogs),
      Files_(Files) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    Page_ = new TPreviewPage(ui->sbxPage);
    ui->sbxPage->setWidget(Page_);
    ui->sbxPage->setBackgroundRole(QPalette::Dark);
    ui->sbxPage->viewport()->installEventFilter(this);

    connect(ui->cbZoom, &QComboBox::activated, this, [this] { UpdatePage(); });
    connect(ui->btnFirst, &QToolButton::clicked, this, [this] { ShowPage(0); });
    connect(ui->btnPrior, &QToolButton::clicked, this, [this] { ShowPage(PageIndex_ - 1); });
    connect(ui->btnNext, &QToolButton::clicked, this, [this] { ShowPage(PageIndex_ + 1); });
    connect(ui->btnLast, &QToolButton::clicked, this,
            [this] { ShowPage(static_cast<int>(Report_.Pages.size()) - 1); });
    connect(ui->btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(ui->btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(ui->btnPdf, &QPushButton::clicked, this, [this] { btnPdfClick(); });
    connect(ui->btnLoad, &QPushButton::clicked, this, [this] { btnLoadClick(); });
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::accept);
    ShowPage(0);
}

TReportPreview::~TReportPreview() = default;

void TReportPreview::ShowPage(int Index) {
    const int count = static_cast<int>(Report_.Pages.size());
    PageIndex_ = std::clamp(Index, 0, std::max(0, count - 1));
    UpdatePage();
}

void TReportPreview::SetZoom(TZoom Zoom) {
    ui->cbZoom->setCurrentIndex(Zoom);
    UpdatePage();
}

double TReportPreview::Scale() const {
    if (Report_.Pages.empty()) {
        return 1;
    }
    const TPreparedPage& page = Report_.Pages[static_cast<std::size_t>(PageIndex_)];
    const QSize room =
        ui->sbxPage->viewport()->size() - QSize(2 * kPageGapPixels, 2 * kPageGapPixels);
    const double width = std::max(1, room.width()) / std::max(1.0, page.Width);
    const double height = std::max(1, room.height()) / std::max(1.0, page.Height);
    // 100 % shows a layout unit as one pixel at the screen's resolution.
    const double unit = logicalDpiX() / kUnitsPerInch;
    switch (ui->cbZoom->currentIndex()) {
        case zPageWidth:
            return width;
        case zWholePage:
            return std::min(width, height);
        case z50:
            return 0.5 * unit;
        case z75:
            return 0.75 * unit;
        case z150:
            return 1.5 * unit;
        case z200:
            return 2 * unit;
        default:
            return unit;
    }
}

void TReportPreview::UpdatePage() {
    const int count = static_cast<int>(Report_.Pages.size());
    setWindowTitle(QString::fromStdString(Report_.Title));
    ui->lblPage->setText(
        QStringLiteral("Page %1 of %2").arg(count == 0 ? 0 : PageIndex_ + 1).arg(count));
    ui->btnFirst->setEnabled(PageIndex_ > 0);
    ui->btnPrior->setEnabled(PageIndex_ > 0);
    ui->btnNext->setEnabled(PageIndex_ + 1 < count);
    ui->btnLast->setEnabled(PageIndex_ + 1 < count);
    ui->btnPrint->setEnabled(count > 0);
    ui->btnSave->setEnabled(count > 0);
    ui->btnPdf->setEnabled(count > 0);
    Page_->Show(count == 0 ? nullptr : &Report_.Pages[static_cast<std::size_t>(PageIndex_)],
                Scale());
}

bool TReportPreview::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == ui->sbxPage->viewport() && Event->type() == QEvent::Resize) {
        UpdatePage();
    }
    return QDialog::eventFilter(Watched, Event);
}

void TReportPreview::btnPrintClick() {
    QPrinter printer(QPrinter::HighResolution);
    PrepareReportPrinter(printer, Report_);
    if (!Files_.SetupPrinter(this, printer, static_cast<int>(Report_.Pages.size()))) {
        return;
    }
    try {
        PrintReportPages(Report_, printer, printer.fromPage(), printer.toPage());
    } catch (const Exception& e) {
        Dialogs_.messageDialog(MessageKind::Error, e.Message());
    }
}

void TReportPreview::btnSaveClick() {
    SaveAs("Save Report", kReportFilter, kReportFileSuffix, SaveReportToFile);
}

void TReportPreview::btnPdfClick() {
    SaveAs("Save Report as PDF", "PDF files (*.pdf)", "pdf", WriteReportPdf);
}

void TReportPreview::SaveAs(const std::string& Caption, const std::string& Filter,
                            const std::string& Suffix,
                            void (*Write)(const TPreparedReport&, const std::string&)) {
    const auto name = Files_.SaveFileName(this, Caption, Filter, Suffix);
    if (!name) {
        return;
    }
    try {
        Write(Report_, *name);
    } catch (const Exception& e) {
        Dialogs_.messageDialog(MessageKind::Error, e.Message());
    }
}

void TReportPreview::btnLoadClick() {
    const auto name = Files_.OpenFileName(this, "Load Report", kReportFilter);
    if (!name) {
        return;
    }
    try {
        Report_ = LoadReportFromFile(*name);
    } catch (const Exception& e) {
        Dialogs_.messageDialog(MessageKind::Error, e.Message());
        return;
    }
    ShowPage(0);
}

}  // namespace qv::report
