/*
 * Builds report pages from a layout and a user dataset. BeginDoc runs OnBeginDoc and then creates
 * a TReportDocument, which fixes the rows per page and the page count. Each Page call lays out the
 * bands from top to bottom and moves the dataset's cursor to the page's rows, by OnSeek or by
 * OnFirst and OnNext. TPageWriter turns each object into primitives, calling OnEnterRect first and
 * expanding "[Name]" variables through OnGetValue.
 */
#include "report/report_builder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/exception.h"

namespace qv::report {

// "Page [PAGE#]" becomes "Page " followed by Lookup("PAGE#"). In "a [b" no ']' follows, so the
// rest is copied unchanged. A '[' inside the brackets belongs to the name, so "[a[b]" looks up
// "a[b".
std::string ExpandVariables(const std::string& Text,
                            const std::function<std::string(const std::string&)>& Lookup) {
    std::string result;
    std::size_t pos = 0;
    while (pos < Text.size()) {
        const std::size_t open = Text.find('[', pos);
        const std::size_t close = open == std::string::npos ? open : Text.find(']', open + 1);
        if (close == std::string::npos) {
            result.append(Text, pos, std::string::npos);
            break;
        }
        result.append(Text, pos, open - pos);
        result += Lookup(Text.substr(open + 1, close - open - 1));
        pos = close + 1;
    }
    return result;
}

namespace {

// Always returns at least one line: "" gives {""} and "a\n" gives {"a", ""}. Only LF splits, so a
// CR stays at the end of its line.
std::vector<std::string> SplitLines(const std::string& Text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (true) {
        const std::size_t end = Text.find('\n', pos);
        lines.push_back(Text.substr(pos, end == std::string::npos ? end : end - pos));
        if (end == std::string::npos) {
            return lines;
        }
        pos = end + 1;
    }
}

// The largest rectangle of the picture's proportions centred in Box.
QRectF Proportional(const QRectF& Box, const QSize& Picture) {
    if (Picture.isEmpty()) {
        return Box;
    }
    // For a 200×100 box and a 50×50 picture the scale is min(4, 2) = 2, so the size is 100×100,
    // placed 50 units in from the box's left.
    const double scale = std::min(Box.width() / Picture.width(), Box.height() / Picture.height());
    const QSizeF size(Picture.width() * scale, Picture.height() * scale);
    return {Box.x() + (Box.width() - size.width()) / 2,
            Box.y() + (Box.height() - size.height()) / 2, size.width(), size.height()};
}

class TPageWriter {
  public:
    TPageWriter(TReport& Report, TPreparedPage& Page, int PageNumber)
        : Report_(Report), Page_(Page), PageNumber_(PageNumber) {}

    // Objects are placed from the left margin, and Top is the band's top on the page.
    void Band(const TReportBand& Band, double Top) {
        for (const TReportObject& object : Band.Objects) {
            Object(object, Report_.Layout.MarginLeft, Top);
        }
    }

  private:
    std::string Value(const std::string& Name) const {
        // PAGE# is answered here with the 1-based page number, before OnGetValue is asked.
        if (Name == "PAGE#") {
            return std::to_string(PageNumber_);
        }
        if (!Report_.OnGetValue) {
            return {};
        }
        return Report_.OnGetValue(Name).value_or(std::string());
    }

    void Object(const TReportObject& Object, double Left, double Top) {
        TReportView view;
        view.Object = &Object;
        // OnEnterRect may fill view.Picture; a picture object whose picture stays null adds no
        // primitive.
        if (Report_.OnEnterRect) {
            Report_.OnEnterRect(SplitLines(Object.Memo), view);
        }
        const QRectF rect(Left + Object.X, Top + Object.Y, Object.Width, Object.Height);
        switch (Object.Kind) {
            case TObjectKind::Text:
                Text(Object, rect);
                break;
            case TObjectKind::Line:
                // A line runs from the top-left to the bottom-right corner of the rectangle, so a
                // zero height gives a horizontal line.
                Page_.Primitives.emplace_back(TLinePrimitive{Object.Name, rect.topLeft(),
                                                             rect.bottomRight(), Object.Color,
                                                             Object.LineWidth});
                break;
            case TObjectKind::Picture:
                if (!view.Picture.isNull()) {
                    Page_.Primitives.emplace_back(
                        TImagePrimitive{Object.Name, Proportional(rect, view.Picture.size()),
                                        NormalizedImage(view.Picture)});
                }
                break;
        }
    }

    void Text(const TReportObject& Object, const QRectF& Rect) {
        // The box is added before the text so that it is drawn underneath.
        if (Object.Fill || Object.Framed) {
            TRectPrimitive box;
            box.Name = Object.Name;
            box.Rect = Rect;
            box.Filled = Object.Fill.has_value();
            box.FillColor = Object.Fill.value_or(0xffffffff);
            box.Framed = Object.Framed;
            box.FrameWidth = Object.LineWidth;
            Page_.Primitives.emplace_back(box);
        }
        const std::string text =
            ExpandVariables(Object.Memo, [this](const std::string& Name) { return Value(Name); });
        Page_.Primitives.emplace_back(
            TTextPrimitive{Object.Name, Rect, text, Object.Font, Object.Color, Object.Align});
    }

    TReport& Report_;
    TPreparedPage& Page_;
    int PageNumber_;
};

}  // namespace

int TReport::RowsPerPage() const {
    const TReportLayout& l = Layout;
    const double room = l.PageHeight - l.MarginTop - l.MarginBottom - l.ReportTitle.Height -
                        l.PageHeader.Height - l.PageFooter.Height;
    // A 1123-unit page with margins of 38 and 38, a title of 50, a header of 30 and a footer of 30
    // leaves 937; rows of 20 give floor(46.85) = 46. The title's height is subtracted for every
    // page. A row height of zero or less sets no limit.
    const int fit = l.MasterData.Height <= 0
                        ? std::numeric_limits<int>::max()
                        : static_cast<int>(std::floor(room / l.MasterData.Height));
    const int wanted = l.RowsPerPage > 0 ? l.RowsPerPage : 1;
    if (fit < wanted) {
        throw Exception("The report's layout does not fit " + std::to_string(wanted) +
                        (wanted == 1 ? " row" : " rows") + " on a page.");
    }
    return l.RowsPerPage > 0 ? l.RowsPerPage : fit;
}

namespace {

// The pages of a begun document: each made from its rows when asked for.
class TReportDocument final : public TReportPages {
  public:
    // Members are initialised in declaration order, so Count_ sees PerPage_ and Rows_ already set.
    // The title is copied after OnBeginDoc has run. 95 rows at 46 a page give (95 + 45) / 46 = 3
    // pages, and no rows still give one page.
    explicit TReportDocument(TReport& Report)
        : Report_(Report),
          Title_(Report.Title),
          PerPage_(Report.RowsPerPage()),
          Rows_(Report.Dataset != nullptr ? std::max(0, Report.Dataset->RangeEndCount) : 0),
          Count_(std::max(1, (Rows_ + PerPage_ - 1) / PerPage_)) {}

    std::string Title() const override { return Title_; }
    int Count() const override { return Count_; }

    TPreparedPage Page(int Index) override {
        const TReportLayout& layout = Report_.Layout;
        TPreparedPage page;
        page.Width = layout.PageWidth;
        page.Height = layout.PageHeight;
        TPageWriter writer(Report_, page, Index + 1);
        double y = layout.MarginTop;
        if (Index == 0) {
            writer.Band(layout.ReportTitle, y);
            y += layout.ReportTitle.Height;
        }
        writer.Band(layout.PageHeader, y);
        y += layout.PageHeader.Height;
        const int first = Index * PerPage_;
        // With 95 rows, 46 per page and Index 2, first is 92 and the page has three rows. The
        // dataset is touched only when rows is positive, which needs a dataset.
        const int rows = std::clamp(Rows_ - first, 0, PerPage_);
        for (int k = 0; k < rows; ++k) {
            if (k == 0) {
                Seek(first, rows);
            } else {
                Next();
            }
            writer.Band(layout.MasterData, y);
            y += layout.MasterData.Height;
        }
        // The footer sits against the bottom margin however many rows the page has.
        writer.Band(layout.PageFooter,
                    layout.PageHeight - layout.MarginBottom - layout.PageFooter.Height);
        return page;
    }

  private:
    void Seek(int Row, int Count) {
        TUserDataset& d = *Report_.Dataset;
        if (d.OnSeek) {
            d.OnSeek(Row, Count);
            Row_ = Row;
            return;
        }
        // Without OnSeek the cursor only walks forward: pages asked for in order continue from the
        // last row, and an earlier page restarts with OnFirst. After page 0's 46 rows Row_ is 45,
        // so page 1 needs one Next.
        if (Row_ < 0 || Row < Row_) {
            if (d.OnFirst) {
                d.OnFirst();
            }
            Row_ = 0;
        }
        while (Row_ < Row) {
            Next();
        }
    }

    void Next() {
        if (Report_.Dataset->OnNext) {
            Report_.Dataset->OnNext();
        }
        // Row_ counts even without OnNext, so seeking still stops at the intended row.
        ++Row_;
    }

    TReport& Report_;
    const std::string Title_;
    const int PerPage_;
    const int Rows_;
    const int Count_;
    int Row_ = -1;  // the dataset's row; -1 before the first
};

}  // namespace

std::unique_ptr<TReportPages> TReport::BeginDoc() {
    // OnBeginDoc runs before the document fixes its rows and title, so whatever it sets is taken
    // up. RowsPerPage may throw from the constructor.
    if (OnBeginDoc) {
        OnBeginDoc();
    }
    return std::make_unique<TReportDocument>(*this);
}

TPreparedReport TReport::Prepare() {
    const std::unique_ptr<TReportPages> pages = BeginDoc();
    TPreparedReport report;
    report.Title = pages->Title();
    report.Pages.reserve(static_cast<std::size_t>(pages->Count()));
    for (int n = 0; n < pages->Count(); ++n) {
        report.Pages.push_back(pages->Page(n));
    }
    return report;
}

}  // namespace qv::report
