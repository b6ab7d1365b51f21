#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QRgb>

#include "report/prepared_report.h"

// A report layout described in code: a page with margins and four bands
// (report title, page header, one master-data band per row, page footer),
// each holding objects placed in layout units (1/96 inch) relative to the
// band's top-left corner.
namespace qv::report {

enum class TObjectKind : std::uint8_t {
    Text,     // a memo: Memo text with [variables], font, colour, frame, fill
    Line,     // from (X, Y) to (X + Width, Y + Height); one of the two is 0
    Picture,  // a picture that the EnterRect event supplies
};

struct TReportObject {
    std::string Name;
    TObjectKind Kind = TObjectKind::Text;
    double X = 0, Y = 0, Width = 0, Height = 0;
    // A text object's text; "[Name]" is replaced by the variable's value
    // ("[PAGE#]" the page number). A picture object's first line names it.
    std::string Memo;
    TFontSpec Font;
    QRgb Color = 0xff000000;  // text or line colour
    THorzAlign Align = THorzAlign::Left;
    bool Framed = false;  // a frame on all four sides
    std::optional<QRgb> Fill;
    double LineWidth = 1;
};

struct TReportBand {
    double Height = 0;
    std::vector<TReportObject> Objects;
};

struct TReportLayout {
    // US Letter portrait.
    double PageWidth = 8.5 * kUnitsPerInch;
    double PageHeight = 11 * kUnitsPerInch;
    double MarginLeft = 0;
    double MarginTop = 0;
    double MarginBottom = 0;
    // Rows of master data a page holds; 0: as many as fit. A layout that
    // cannot fit this many raises when the report is prepared.
    int RowsPerPage = 0;

    TReportBand ReportTitle;  // first page only, at the top
    TReportBand PageHeader;   // every page, below the title
    TReportBand MasterData;   // one per row
    TReportBand PageFooter;   // every page, at the bottom margin
};

}  // namespace qv::report
