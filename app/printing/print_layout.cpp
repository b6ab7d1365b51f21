/*
 * Builds the results report's layout as plain data: each band of a TReportLayout gets text, line
 * and picture objects, placed here in page coordinates and stored by the helpers relative to their
 * band's top. ResultsReportLayout fills the title, page header, per-day master data and footer
 * bands in turn, then sets the margins and rows per page. The bracketed memos name variables whose
 * values the report asks for when it makes a page; nothing here draws.
 */
#include "print_layout.h"

#include "app/printing/print_report.h"

using qv::report::TFontSpec;
using qv::report::THorzAlign;
using qv::report::TObjectKind;
using qv::report::TReportBand;
using qv::report::TReportLayout;
using qv::report::TReportObject;

namespace {

// The layout is drawn in page coordinates; each band's objects are stored
// relative to the band's own top.
constexpr double kTitleTop = 92;
constexpr double kHeaderTop = 152;
// An object's offset in its band is its page Y less the band's top: memDate at 244 in the data
// band (240) sits 4 units down, and the footer text at 360 sits 12 below 348.
constexpr double kDataTop = 240;
constexpr double kFooterTop = 348;

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kGreen = qRgb(0, 128, 0);
const QRgb kMaroon = qRgb(128, 0, 0);
const QRgb kNavy = qRgb(0, 0, 128);
const QRgb kRed = qRgb(255, 0, 0);

// The marks need a font that has the diamond, and five of them must fit the
// 48 units of their object, left of the column's line at 728: DejaVu Sans
// Condensed at 9 points sets them 9.4 units apart, each 7.2 units wide (the
// width of the Symbol font's diamond at 10 points). At 10 points in DejaVu
// Sans they stand 11.6 apart and the fifth falls past the object's edge.
const TFontSpec kMarkFont{"DejaVu Sans Condensed", 9, false};
const TFontSpec kHeadingFont{"Arial", 12, false};

// One text object in page coordinates; colour, alignment and font default to black, left and the
// default font, so most rows below give only name, box and memo.
struct TText {
    const char* Name;
    double X, Y, Width, Height;
    const char* Memo;
    QRgb Color = kBlack;
    THorzAlign Align = THorzAlign::Left;
    TFontSpec Font = {};
};

// Subtracting BandTop is what makes the offset band-relative, so the caller must pass the top of
// the band it adds to: memPage at 160 with the header's 152 lands at 8.
void Add(TReportBand& Band, double BandTop, const TText& t) {
    TReportObject o;
    o.Name = t.Name;
    o.Kind = TObjectKind::Text;
    o.X = t.X;
    o.Y = t.Y - BandTop;
    o.Width = t.Width;
    o.Height = t.Height;
    o.Memo = t.Memo;
    o.Color = t.Color;
    o.Align = t.Align;
    o.Font = t.Font;
    Band.Objects.push_back(std::move(o));
}

// A line spans Width by Height from its point; the callers give zero width for the column rules
// and zero height for the row rule.
void AddLine(TReportBand& Band, double BandTop, const char* Name, double X, double Y, double Width,
             double Height) {
    TReportObject o;
    o.Name = Name;
    o.Kind = TObjectKind::Line;
    o.X = X;
    o.Y = Y - BandTop;
    o.Width = Width;
    o.Height = Height;
    o.Color = kBlack;
    Band.Objects.push_back(std::move(o));
}

// A heading of the column heading box: framed, black on white over the box's
// green.
void AddHeading(TReportBand& Band, const char* Name, double X, double Width, const char* Memo) {
    // Every heading sits at 188, inside the green box that AddPageHeader adds at 184 before them,
    // so the headings follow that box in the band's list.
    Add(Band, kHeaderTop, {Name, X, 188, Width, 24, Memo, kBlack, THorzAlign::Left, kHeadingFont});
    // Framed and Fill are set on the object Add has just pushed, since TText carries neither.
    Band.Objects.back().Framed = true;
    Band.Objects.back().Fill = kWhite;
}

void AddTitle(TReportLayout& l) {
    l.ReportTitle.Height = 40;
    Add(l.ReportTitle, kTitleTop,
        {"memRepTitle", 52, 100, 680, 26, "[vRepKind]", kGreen, THorzAlign::Center,
         TFontSpec{"Arial", 16, true}});
}

void AddPageHeader(TReportLayout& l) {
    TReportBand& b = l.PageHeader;
    // 68 units cover 152 to 220: the date line at 160 and the heading box from 184 to 218.
    b.Height = 68;
    Add(b, kHeaderTop, {"memDateTime", 48, 160, 232, 20, "[vDateTime]"});
    Add(b, kHeaderTop,
        {"memTotalDays", 284, 160, 228, 20, "[vTotalDays]", kBlack, THorzAlign::Center});
    Add(b, kHeaderTop, {"memPage", 604, 160, 36, 20, "Page"});
    Add(b, kHeaderTop, {"memPageNum", 644, 160, 32, 20, "[PAGE#]", kBlack, THorzAlign::Right});
    Add(b, kHeaderTop, {"memOf", 680, 160, 16, 18, "of"});
    Add(b, kHeaderTop,
        {"memTotalPages", 700, 160, 32, 18, "[vTotalPages]", kBlack, THorzAlign::Right});
    Add(b, kHeaderTop, {"Memo1", 40, 184, 688, 34, "[vDummy]"});
    b.Objects.back().Framed = true;
    b.Objects.back().Fill = kGreen;
    AddHeading(b, "memDateHead", 40, 40, "Date");
    AddHeading(b, "memLocationHead", 176, 64, "Location");
    AddHeading(b, "memSunMoonHead", 436, 76, "Sun/Moon");
    AddHeading(b, "memPeakHead", 568, 44, "Peak");
    AddHeading(b, "memHeightHead", 676, 48, "Height");
}

void AddMasterData(TReportLayout& l) {
    TReportBand& b = l.MasterData;
    // 84 matches the column rules, which run from 240 to 324, where Line2 draws the bottom rule,
    // so each day closes its own box.
    b.Height = 84;
    const std::pair<const char*, double> verticals[] = {
        {"Line1", 40}, {"Line3", 176}, {"Line4", 436}, {"Line5", 564}, {"Line6", 728}};
    for (const auto& [name, x] : verticals) {
        AddLine(b, kDataTop, name, x, 240, 0, 84);
    }
    AddLine(b, kDataTop, "Line2", 40, 324, 688, 0);

    Add(b, kDataTop, {"memDate", 44, 244, 128, 18, "[vDate]"});
    // The moon is built by hand because Add makes only text; its memo is what the print form's
    // rect hook matches to set the day's picture.
    TReportObject moon;
    moon.Name = "picMoon";
    moon.Kind = TObjectKind::Picture;
    moon.X = 96;
    moon.Y = 280 - kDataTop;
    moon.Width = 26;
    moon.Height = 26;
    moon.Memo = "[vMoonIndex]";
    b.Objects.push_back(moon);
    Add(b, kDataTop, {"memLocation", 180, 244, 252, 18, "[vLocation]"});
    Add(b, kDataTop, {"memMoonPhase", 180, 264, 252, 18, "[vMoonPhase]"});
    Add(b, kDataTop, {"memEval", 180, 284, 252, 18, "[vEval]"});
    Add(b, kDataTop, {"memWeather", 180, 304, 252, 18, "[vWeather]"});

    // Four rows 20 units apart, from 244 to 304; each label has its value's colour.
    const TText sunMoon[] = {
        {"memSunrise", 440, 244, 56, 18, "Sunrise", kMaroon},
        {"memSR", 500, 244, 60, 18, "[vSR]", kMaroon},
        {"memSunset", 440, 264, 56, 18, "Sunset", kMaroon},
        {"memSS", 500, 264, 60, 18, "[vSS]", kMaroon},
        {"memMoonRise", 440, 284, 56, 18, "Moonrise", kNavy},
        {"memMR", 500, 284, 60, 18, "[vMR]", kNavy},
        {"memMoonSet", 440, 304, 56, 18, "Moonset", kNavy},
        {"memMS", 500, 304, 60, 18, "[vMS]", kNavy},
        {"memMajor", 568, 244, 36, 18, "Major", kRed},
        {"memMJ1", 612, 244, 60, 18, "[vMj1]", kRed},
        {"memMj2", 612, 264, 60, 18, "[vMj2]", kRed},
        {"memMinor", 568, 284, 40, 18, "Minor", kGreen},
        {"memMn1", 612, 284, 60, 18, "[vMn1]", kGreen},
        {"memMn2", 612, 304, 60, 18, "[vMn2]", kGreen},
        {"memPk1", 676, 244, 48, 18, "[vPk1]", kRed, THorzAlign::Left, kMarkFont},
        {"memPk2", 676, 264, 48, 18, "[vPk2]", kRed, THorzAlign::Left, kMarkFont},
        {"memPk3", 676, 284, 48, 18, "[vPk3]", kGreen, THorzAlign::Left, kMarkFont},
        {"memPk4", 676, 304, 48, 18, "[vPk4]", kGreen, THorzAlign::Left, kMarkFont},
    };
    for (const TText& t : sunMoon) {
        Add(b, kDataTop, t);
    }
}

}  // namespace

TReportLayout ResultsReportLayout() {
    TReportLayout l;
    // The framed columns span 40..728: centred on the sheet.
    l.MarginLeft = (l.PageWidth - (40 + 728)) / 2;
    l.MarginTop = 90;
    l.MarginBottom = 90;
    // The print form uses the same kDaysPerPage for its page count and for the rows it reads at a
    // time, so the two stay in step.
    l.RowsPerPage = kDaysPerPage;
    AddTitle(l);
    AddPageHeader(l);
    AddMasterData(l);
    l.PageFooter.Height = 40;
    Add(l.PageFooter, kFooterTop, {"Memo2", 44, 360, 676, 18, "[vSortMode]"});
    return l;
}
