#include "report/report_builder.h"

#include <cmath>
#include <limits>

#include "platform/exception.h"

namespace qv::report {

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
    const double scale = std::min(Box.width() / Picture.width(), Box.height() / Picture.height());
    const QSizeF size(Picture.width() * scale, Picture.height() * scale);
    return {Box.x() + (Box.width() - size.width()) / 2,
            Box.y() + (Box.height() - size.height()) / 2, size.width(), size.height()};
}

class TPageWriter {
  public:
    TPageWriter(TReport& Report, TPreparedPage& Page, int PageNumber)
        : Report_(Report), Page_(Page), PageNumber_(PageNumber) {}

    void Band(const TReportBand& Band, double Top) {
        for (const TReportObject& object : Band.Objects) {
            Object(object, Report_.Layout.MarginLeft, Top);
        }
    }

  private:
    std::string Value(const std::string& Name) const {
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
        if (Report_.OnEnterRect) {
            Report_.OnEnterRect(SplitLines(Object.Memo), view);
        }
        const QRectF rect(Left + Object.X, Top + Object.Y, Object.Width, Object.Height);
        switch (Object.Kind) {
            case TObjectKind::Text:
                Text(Object, rect);
                break;
            case TObjectKind::Line:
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

TPreparedReport TReport::Prepare() {
    if (OnBeginDoc) {
        OnBeginDoc();
    }
    const int perPage = RowsPerPage();
    const int rows = Dataset != nullptr ? std::max(0, Dataset->RangeEndCount) : 0;

    TPreparedReport report;
    report.Title = Title;
    int row = 0;
    const auto carryOn = [&] { return !OnProgress || OnProgress(row, rows); };
    do {
        if (!carryOn()) {
            throw EReportStopped();
        }
        TPreparedPage& page = report.Pages.emplace_back();
        page.Width = Layout.PageWidth;
        page.Height = Layout.PageHeight;
        TPageWriter writer(*this, page, static_cast<int>(report.Pages.size()));
        double y = Layout.MarginTop;
        if (report.Pages.size() == 1) {
            writer.Band(Layout.ReportTitle, y);
            y += Layout.ReportTitle.Height;
        }
        writer.Band(Layout.PageHeader, y);
        y += Layout.PageHeader.Height;
        for (int k = 0; k < perPage && row < rows; ++k, ++row) {
            if (row == 0) {
                if (Dataset->OnFirst) {
                    Dataset->OnFirst();
                }
            } else if (Dataset->OnNext) {
                Dataset->OnNext();
            }
            writer.Band(Layout.MasterData, y);
            y += Layout.MasterData.Height;
        }
        writer.Band(Layout.PageFooter,
                    Layout.PageHeight - Layout.MarginBottom - Layout.PageFooter.Height);
    } while (row < rows);
    if (!carryOn()) {
        throw EReportStopped();
    }
    return report;
}

}  // namespace qv::report
