// The builder: variables, bands, pagination and the events it runs.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>

#include "platform/exception.h"
#include "report/report_builder.h"

namespace {

using namespace qv::report;

// The lookup wraps each name it receives in angle brackets, so every output shows exactly which
// names were handed to it. An empty name in "[]" still reaches the lookup, while an unclosed "[a"
// is copied as it stands.
TEST(ExpandVariables, ReplacesEachBracketedNameAndKeepsTheRest) {
    const auto lookup = [](const std::string& name) { return "<" + name + ">"; };
    EXPECT_EQ(ExpandVariables("[a]", lookup), "<a>");
    EXPECT_EQ(ExpandVariables("x [a] y [b]z", lookup), "x <a> y <b>z");
    EXPECT_EQ(ExpandVariables("Page", lookup), "Page");
    EXPECT_EQ(ExpandVariables("[]", lookup), "<>");
    EXPECT_EQ(ExpandVariables("open [a", lookup), "open [a");
    EXPECT_EQ(ExpandVariables("", lookup), "");
}

// Only name, Y, size and memo are set. The rectangles checked below expect such an object to land
// at the left margin, 5, with width 100 and height 10.
TReportObject Text(const std::string& name, double y, const std::string& memo) {
    TReportObject o;
    o.Name = name;
    o.Y = y;
    o.Width = 100;
    o.Height = 10;
    o.Memo = memo;
    return o;
}

// A report over a list of words: a title, a header with the page number, a
// band per word and a footer.
class BuilderTest : public ::testing::Test {
  protected:
    // The page is 200 high with margins of 10, so bands run from y 10 to 190. The data band is 30
    // high and holds the word at offset 5, a variable no one answers at 15, and the picture.
    void SetUp() override {
        report_.Layout.PageHeight = 200;
        report_.Layout.MarginTop = 10;
        report_.Layout.MarginBottom = 10;
        report_.Layout.MarginLeft = 5;
        report_.Layout.ReportTitle = {20, {Text("title", 0, "Words")}};
        report_.Layout.PageHeader = {10, {Text("page", 0, "Page [PAGE#] of [count]")}};
        report_.Layout.MasterData = {30, {Text("word", 5, "[word]"), Text("unknown", 15, "[nix]")}};
        report_.Layout.PageFooter = {10, {Text("footer", 0, "end")}};
        TReportObject picture;
        picture.Name = "pic";
        picture.Kind = TObjectKind::Picture;
        picture.X = 50;
        picture.Width = 20;
        picture.Height = 10;
        // This two-line memo lets OnEnterRect check that it arrives split into lines. Its first
        // line is answered with a red 40 x 10 image.
        picture.Memo = "[picture]\nsecond line";
        report_.Layout.MasterData.Objects.push_back(picture);

        report_.Dataset = &dataset_;
        // The row count is read from words_ when the report begins, so each test fills words_
        // before it prepares the report.
        report_.OnBeginDoc = [this] {
            report_.Title = "Word list";
            dataset_.RangeEndCount = static_cast<int>(words_.size());
        };
        // row_ is the dataset's cursor, and OnGetValue reads it. Left at -1, a read of a word
        // would throw from at().
        dataset_.OnFirst = [this] { row_ = 0; };
        dataset_.OnNext = [this] { ++row_; };
        // Names it does not know come back as nullopt, which the builder prints as empty text (the
        // "unknown" rows below). [PAGE#] is never asked for here, so the builder fills it itself.
        report_.OnGetValue = [this](const std::string& name) -> std::optional<std::string> {
            if (name == "word") {
                return words_.at(static_cast<std::size_t>(row_));
            }
            if (name == "count") {
                return std::to_string(words_.size());
            }
            return std::nullopt;
        };
        // entered_ keeps the names in the order the builder enters the objects, which the picture
        // test checks.
        report_.OnEnterRect = [this](const std::vector<std::string>& lines, TReportView& view) {
            entered_.push_back(view.Object->Name);
            if (lines.front() == "[picture]") {
                EXPECT_EQ(lines.size(), 2u);
                QImage image(40, 10, QImage::Format_RGB32);
                image.fill(Qt::red);
                view.Picture = image;
            }
        };
    }

    // Collects the text of every primitive of that name in the page's own order, one entry per
    // band printed.
    static std::vector<std::string> Texts(const TPreparedPage& page, const std::string& name) {
        std::vector<std::string> texts;
        for (const TTextPrimitive* t : page.TextsNamed(name)) {
            texts.push_back(t->Text);
        }
        return texts;
    }

    TReport report_;
    TUserDataset dataset_;
    std::vector<std::string> words_;
    int row_ = -1;
    std::vector<std::string> entered_;
};

TEST_F(BuilderTest, FillsAsManyRowsAsFitAndRepeatsHeaderAndFooter) {
    // 200 - 20 margins - 20 title - 10 header - 10 footer = 140: four rows.
    words_ = {"a", "b", "c", "d", "e", "f"};
    const TPreparedReport r = report_.Prepare();
    EXPECT_EQ(r.Title, "Word list");
    ASSERT_EQ(r.Pages.size(), 2u);
    EXPECT_EQ(Texts(r.Pages[0], "title"), std::vector<std::string>{"Words"});
    EXPECT_TRUE(Texts(r.Pages[1], "title").empty());
    // "of 6" is the [count] that OnGetValue answers from the word list, not the number of pages,
    // which is two.
    EXPECT_EQ(Texts(r.Pages[0], "page"), std::vector<std::string>{"Page 1 of 6"});
    EXPECT_EQ(Texts(r.Pages[1], "page"), std::vector<std::string>{"Page 2 of 6"});
    EXPECT_EQ(Texts(r.Pages[0], "word"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(Texts(r.Pages[1], "word"), (std::vector<std::string>{"e", "f"}));
    // An unanswered variable gives one empty text for each of the four rows on the first page.
    EXPECT_EQ(Texts(r.Pages[0], "unknown"), (std::vector<std::string>{"", "", "", ""}));
    EXPECT_EQ(Texts(r.Pages[1], "footer"), std::vector<std::string>{"end"});

    // Bands stack below the margin; the footer sits on the bottom margin.
    const TPreparedPage& p = r.Pages[0];
    // The title starts at the top margin, 10. The header follows at 10 + 20 = 30, the first row at
    // 40, and the second row at 70, with the word 5 lower at 75. The footer sits at 200 - 10 - 10
    // = 180.
    EXPECT_EQ(p.TextsNamed("title")[0]->Rect, QRectF(5, 10, 100, 10));
    EXPECT_EQ(p.TextsNamed("page")[0]->Rect, QRectF(5, 30, 100, 10));
    EXPECT_EQ(p.TextsNamed("word")[1]->Rect, QRectF(5, 40 + 30 + 5, 100, 10));
    EXPECT_EQ(p.TextsNamed("footer")[0]->Rect, QRectF(5, 180, 100, 10));
    // Later pages have no title, so the header moves up to the top margin.
    EXPECT_EQ(r.Pages[1].TextsNamed("page")[0]->Rect, QRectF(5, 10, 100, 10));
}

TEST_F(BuilderTest, PicturesKeepTheirProportionsInTheirBox) {
    words_ = {"a"};
    const TPreparedReport r = report_.Prepare();
    const auto pictures = r.Pages[0].ImagesNamed("pic");
    ASSERT_EQ(pictures.size(), 1u);
    // 40 x 10 into 20 x 10: 20 x 5, centred.
    EXPECT_EQ(pictures[0]->Rect, QRectF(55, 40 + 2.5, 20, 5));
    // The red RGB32 image set in OnEnterRect comes back converted to ARGB32.
    EXPECT_EQ(pictures[0]->Image.format(), QImage::Format_ARGB32);
    // EnterRect runs before every object, in layout order.
    EXPECT_EQ(entered_,
              (std::vector<std::string>{"title", "page", "word", "unknown", "pic", "footer"}));
}

TEST_F(BuilderTest, ForcedRowsAPageAreKeptAndRefusedWhenTheyCannotFit) {
    words_ = {"a", "b", "c", "d", "e"};
    // Two rows a page over five words gives pages of 2, 2 and 1.
    report_.Layout.RowsPerPage = 2;
    const TPreparedReport r = report_.Prepare();
    ASSERT_EQ(r.Pages.size(), 3u);
    EXPECT_EQ(Texts(r.Pages[2], "word"), std::vector<std::string>{"e"});

    // Five rows of 30 need 150, more than the 140 a page has room for, so Prepare throws instead
    // of breaking the page early.
    report_.Layout.RowsPerPage = 5;
    EXPECT_THROW(report_.Prepare(), Exception);
}

// A page is made from its own rows when it is asked for, in any order, as
// the whole report holds it: through Seek where the dataset has it, by a
// walk from the first row where it has not.
TEST_F(BuilderTest, PagesAreMadeFromTheirOwnRowsWhenAskedFor) {
    // Nine words at four a page give pages of 4, 4 and 1, built once whole to compare against.
    words_ = {"a", "b", "c", "d", "e", "f", "g", "h", "i"};
    const TPreparedReport whole = report_.Prepare();
    ASSERT_EQ(whole.Pages.size(), 3u);
    for (const bool seeks : {true, false}) {
        SCOPED_TRACE(seeks);
        std::vector<std::pair<int, int>> sought;
        // OnSeek is cleared each pass so the second pass has to walk from the first row.
        dataset_.OnSeek = nullptr;
        if (seeks) {
            dataset_.OnSeek = [&](int row, int count) {
                sought.emplace_back(row, count);
                row_ = row;
            };
        }
        // Reset so the check below proves that BeginDoc reads no row.
        row_ = -1;
        const std::unique_ptr<TReportPages> pages = report_.BeginDoc();
        EXPECT_EQ(row_, -1) << "no row read before a page is asked for";
        EXPECT_EQ(pages->Title(), "Word list");
        ASSERT_EQ(pages->Count(), 3);
        for (const int n : {2, 0, 1, 1}) {
            SCOPED_TRACE(n);
            EXPECT_EQ(pages->Page(n), whole.Pages[static_cast<std::size_t>(n)]);
        }
        if (seeks) {
            // Each seek is (first row, row count). Page 2 is row 8 alone, page 0 is rows 0 to 3,
            // and page 1 is rows 4 to 7. Asking for page 1 twice seeks twice, so a page is made
            // again, not kept.
            EXPECT_EQ(sought, (std::vector<std::pair<int, int>>{{8, 1}, {0, 4}, {4, 4}, {4, 4}}));
        }
    }
}

// words_ stays empty, so the count is 0. The page still carries its header and footer.
TEST_F(BuilderTest, AnEmptyDatasetGivesOnePageWithoutRows) {
    const TPreparedReport r = report_.Prepare();
    ASSERT_EQ(r.Pages.size(), 1u);
    EXPECT_TRUE(Texts(r.Pages[0], "word").empty());
    EXPECT_EQ(Texts(r.Pages[0], "page"), std::vector<std::string>{"Page 1 of 0"});
    EXPECT_EQ(Texts(r.Pages[0], "footer"), std::vector<std::string>{"end"});
}

}  // namespace
