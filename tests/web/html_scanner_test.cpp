/*
 * Drives the HTML scanner through its callbacks and checks the event order, the title, the link
 * lists and groups, meta fields, progress reports and the tag, attribute and address helpers. The
 * Scan helper hooks every handler before Parse runs, so each test reads one ordered list of events
 * alongside the parsed results. Several tests parse a second page with the same scanner to show
 * what carries over between pages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/textlines.h"
#include "tests/support/allocation_probe.h"
#include "web/html_scanner.h"
#include "web/html_tags.h"

namespace {

using Lines = std::vector<std::string>;

// Scans a page and records its events in order as "kind:text".
struct Scan {
    // The page is set first and the handlers hooked before Parse, which fires them all during that
    // one call.
    explicit Scan(const std::string& page, bool withProgress = false) {
        parser.SetHTMLText(page);
        parser.OnFoundText = [this](TzqHTMLParser&, const std::string& t) {
            events.push_back("text:" + t);
        };
        parser.OnFoundTag = [this](TzqHTMLParser&, const std::string& t) {
            events.push_back("tag:" + t);
        };
        parser.OnFoundComment = [this](TzqHTMLParser&, const std::string& t) {
            events.push_back("comment:" + t);
        };
        parser.OnFoundHyperlink = [this](TzqHTMLParser&, const std::string& t) {
            events.push_back("link:" + t);
        };
        // OnParsing stays unset otherwise, so progress stays empty for the event tests.
        if (withProgress) {
            parser.OnParsing = [this](TzqHTMLParser&, std::int32_t at, std::int32_t total) {
                progress.emplace_back(at, total);
            };
        }
        parser.Parse();
    }
    const TParsed& parsed() const { return parser.Parsed(); }

    TzqHTMLParser parser;
    Lines events;
    std::vector<std::pair<std::int32_t, std::int32_t>> progress;
};

// One table row: a name for the test output, the page, and the events expected in order.
struct EventCase {
    const char* name;
    const char* page;
    Lines events;
};

// Lets the test output name a failing row by its name instead of dumping its fields.
void PrintTo(const EventCase& c, std::ostream* os) {
    *os << c.name;
}

class ScannerEvents : public ::testing::TestWithParam<EventCase> {};

TEST_P(ScannerEvents, InTextOrder) {
    EXPECT_EQ(Scan(GetParam().page).events, GetParam().events);
}

// In "1 < 2 > 0<b>" each "<" opens a tag that runs to the next ">", so " 2 " is a tag and " 0" a
// text; a lone "\n" reaches the scanner as CR LF, as the line-break row shows.
INSTANTIATE_TEST_SUITE_P(
    Pages, ScannerEvents,
    ::testing::Values(
        EventCase{"text after the last tag is never reported", "abc<b>def", {"text:abc", "tag:b"}},
        EventCase{"title text is no text run",
                  "<title>My Page</title><p>Hi</p>x",
                  {"tag:title", "tag:/title", "tag:p", "text:Hi", "tag:/p"}},
        EventCase{"entities stay as written", "a &amp; b<br>", {"text:a &amp; b", "tag:br"}},
        EventCase{"comment loses its blanks and dashes", "<!-- note -->", {"comment:note"}},
        EventCase{
            "comment between runs", "a<!-- x -->b<i>", {"text:a", "comment:x", "text:b", "tag:i"}},
        EventCase{"unterminated tag at the end", "x<b", {"text:x"}},
        EventCase{"a \"<\" as the last character", "x<", {"text:x"}},
        EventCase{"a \"<\" inside a text starts a tag",
                  "1 < 2 > 0<b>",
                  {"text:1 ", "tag: 2 ", "text: 0", "tag:b"}},
        EventCase{"unclosed quote ends at the next \">\"",
                  "<a href=\"x.htm>Go</a>",
                  {"tag:a href=\"x.htm", "text:Go", "tag:/a"}},
        EventCase{"line breaks are part of the runs",
                  "<p>\r\nHi\n<b>",
                  {"tag:p", "text:\r\nHi\r\n", "tag:b"}},
        EventCase{"empty text", "", {}}, EventCase{"no tag at all", "just words", {}}));

// The title text is kept as written, tags and all, and the tags inside it raise no events.
TEST(Scanner, TitleKeepsTheTagsInsideIt) {
    Scan s("<title>A <b>B</b></title>");
    EXPECT_EQ(s.parsed().Title, "A <b>B</b>");
    EXPECT_EQ(s.events, (Lines{"tag:title", "tag:/title"}));
}

TEST(Scanner, ProgressCountsScannedCharacters) {
    // In that 12-character text the reported offsets 0, 5 and 10 are where "ab", "cd" and the
    // trailing CR LF begin.
    Scan s("ab<b>cd<i>", true);
    // The text is "ab<b>cd<i>\r\n", 12 characters; one report per run and tag.
    EXPECT_EQ(s.progress,
              (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 12}, {5, 12}, {10, 12}}));
    // An empty page reports nothing, not even a zero-length total.
    EXPECT_TRUE(Scan("", true).progress.empty());
}

// A page's line breaks, whatever they are, reach the scanner as CR LF, the
// page as one text: a page of a million line feeds costs a few allocations,
// not one per line.
TEST(Scanner, TakesAPageOfManyLinesAsOneText) {
    // For each page, the scanner's lines join back to the page's CR LF form, and splitting and
    // joining that form changes nothing.
    for (const std::string page :
         {"", "a", "a\n", "a\r\nb", "a\rb\n\nc", "\r\r\n\n\r", "x\n\r<b>y</b>"}) {
        TzqHTMLParser parser;
        parser.SetHTMLText(page);
        EXPECT_EQ(qv::joinLines(parser.HTML()), qv::joinedLines(page)) << page;
        EXPECT_EQ(qv::joinedLines(page), qv::joinLines(qv::splitLines(page))) << page;
    }
    const std::string lineFeeds(1000000, '\n');
    TzqHTMLParser parser;
    // The counter is reset just before SetHTMLText, so only that call's allocations are counted.
    qvtest::gAllocations.Reset();
    parser.SetHTMLText(lineFeeds);
    EXPECT_LT(qvtest::gAllocations.Count.load(), 10u);
    Scan s(lineFeeds + "<b>Friday</b>");
    // The four events are the line-break run, "<b>", "Friday" and "</b>".
    EXPECT_EQ(s.events.size(), 4u) << "the line breaks are one text run";
}

// The first page fills the title, a local HTML link and an image; the second has none, so each
// must come back empty.
TEST(Scanner, AnotherParseStartsFromEmptyResults) {
    Scan s("<title>T</title><a href=a.htm><img src=p.gif>");
    s.parser.SetHTMLText("<p>");
    s.parser.Parse();
    EXPECT_EQ(s.parsed().Title, "");
    EXPECT_TRUE(s.parsed().Hyperlinks.empty());
    EXPECT_TRUE(s.parsed().HTML.Local.empty());
    EXPECT_TRUE(s.parsed().Images.empty());
}

// The unended title leaves Title empty; had it stayed open, "Forecast" and the later text would
// have been taken into it.
TEST(Scanner, APageWhoseTitleNeverEndsLeavesTheNextScanAlone) {
    // The weather module scans every page with one scanner: a page cut off
    // inside its title must not swallow the text of the pages after it.
    Scan s("<title>Weather - Salt Lake");
    EXPECT_EQ(s.parsed().Title, "");
    // The handlers stay hooked, so old events are cleared to see only the second page's.
    s.events.clear();
    s.parser.SetHTMLText("<title>Forecast</title><b>Friday</b>");
    s.parser.Parse();
    EXPECT_EQ(s.parsed().Title, "Forecast");
    EXPECT_EQ(s.events, (Lines{"tag:title", "tag:/title", "tag:b", "text:Friday", "tag:/b"}));
}

// Links are classed by scheme in any letter case: http ones are remote, mailto ones lose their
// scheme in EMails, and the nameless anchor adds an empty local link. The https address lands in
// PHP.Local, and IMG and frame sources fill their own lists.
TEST(Scanner, LinksGoToTheirListsAndGroups) {
    Scan s(
        "<a href=x.htm><a href=\"HTTP://host.example/pic.jpg\"><a href='MailTo:me@x.example'>"
        "<a href=ftp://files.example/a.zip><a href=https://secure.example/p.php?q=1>"
        "<a name=top><IMG SRC=\"logo.gif\" alt=x><frame src=menu.html>");
    const TParsed& p = s.parsed();
    EXPECT_EQ(p.HTML.Local, Lines{"x.htm"});
    EXPECT_EQ(p.Image.Remote, Lines{"HTTP://host.example/pic.jpg"});
    EXPECT_EQ(p.PHP.Local, Lines{"https://secure.example/p.php?q=1"});
    EXPECT_EQ(p.Locallinks, (Lines{"x.htm", ""}));
    EXPECT_EQ(p.HTTPlinks, Lines{"HTTP://host.example/pic.jpg"});
    EXPECT_EQ(p.EMails, Lines{"me@x.example"});
    EXPECT_EQ(p.FTPlinks, Lines{"ftp://files.example/a.zip"});
    EXPECT_EQ(p.Hyperlinks,
              (Lines{"x.htm", "HTTP://host.example/pic.jpg", "MailTo:me@x.example",
                     "ftp://files.example/a.zip", "https://secure.example/p.php?q=1", ""}));
    EXPECT_EQ(p.Images, Lines{"logo.gif"});
    EXPECT_EQ(p.FramePages, Lines{"menu.html"});
    // Only the https link is none of mail, FTP, HTTP or local.
    EXPECT_EQ(std::count_if(s.events.begin(), s.events.end(),
                            [](const std::string& e) { return e.starts_with("link:"); }),
              1);
    EXPECT_NE(std::find(s.events.begin(), s.events.end(), "link:https://secure.example/p.php?q=1"),
              s.events.end());
}

// group selects which TLocalRemote of TParsed to look in; remote picks its Remote list over its
// Local one.
struct GroupCase {
    const char* href;
    TLocalRemote TParsed::*group;
    bool remote;
};

class LinkGroup : public ::testing::TestWithParam<GroupCase> {};

TEST_P(LinkGroup, ByExtension) {
    const GroupCase c = GetParam();
    Scan s(std::string("<a href=\"") + c.href + "\">");
    // The member pointer reaches the one group this row expects.
    const TLocalRemote& g = s.parsed().*c.group;
    EXPECT_EQ(c.remote ? g.Remote : g.Local, Lines{c.href});
    // The address lands in exactly one of the group's two lists.
    EXPECT_EQ(g.Local.size() + g.Remote.size(), 1u);
}

// An http address goes to the Remote list, any other to Local, grouped by its extension.
INSTANTIATE_TEST_SUITE_P(
    Extensions, LinkGroup,
    ::testing::Values(GroupCase{"page.shtml", &TParsed::HTML, false},
                      GroupCase{"page.phtml", &TParsed::HTML, false},  // "HTM" comes first
                      GroupCase{"http://h.example/a.jpeg", &TParsed::Image, true},
                      GroupCase{"song.mp3", &TParsed::Media, false},
                      GroupCase{"app.class", &TParsed::Java, false},
                      GroupCase{"default.asp", &TParsed::ASP, false},
                      GroupCase{"http://h.example/cgi-bin/f.cgi", &TParsed::PERL, true},
                      GroupCase{"index.php3", &TParsed::PHP, false},
                      GroupCase{"setup.cab", &TParsed::ActiveX, false}));

// The meta name matches in any letter case, either quote kind is stripped from the content, and a
// name other than these two fills nothing.
TEST(Scanner, MetaKeywordAndDescription) {
    Scan s(
        "<META NAME=\"Keyword\" CONTENT=\"fishing, moon\">"
        "<meta name=description content='Solunar tables'>"
        "<meta name=other content=x>");
    EXPECT_EQ(s.parsed().Keyword, "fishing, moon");
    EXPECT_EQ(s.parsed().Description, "Solunar tables");
}

struct TagNameCase {
    const char* tag;
    const char* name;
};

class TagName : public ::testing::TestWithParam<TagNameCase> {};

// Leading blanks and "<" are skipped; a space or ">" ends the name, but a tab does not, as the td
// row shows.
TEST_P(TagName, RunsToABlankOrTheEnd) {
    EXPECT_EQ(GetTagName(GetParam().tag), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Tags, TagName,
                         ::testing::Values(TagNameCase{"a href=x", "a"},
                                           TagNameCase{"  <<img src=y", "img"},
                                           TagNameCase{"br>", "br"},
                                           TagNameCase{"td\tclass=x", "td\tclass=x"},
                                           TagNameCase{"", ""}, TagNameCase{"   ", ""}));

struct AttributeCase {
    const char* tag;
    const char* name;
    const char* text;
    const char* value;
};

class Attribute : public ::testing::TestWithParam<AttributeCase> {};

// GetAttributeText returns the attribute from its name to the end of its value as written;
// GetValueAfterEquals then drops the quotes.
TEST_P(Attribute, TextAsWrittenAndValueWithoutQuotes) {
    const AttributeCase c = GetParam();
    EXPECT_EQ(GetAttributeText(c.tag, c.name), c.text);
    EXPECT_EQ(GetValueAfterEquals(GetAttributeText(c.tag, c.name)), c.value);
}

// "src" is found inside "data-src" first, so that row yields a.gif; a missing attribute gives
// empty texts, and one without "=" gives an empty value.
INSTANTIATE_TEST_SUITE_P(
    Attributes, Attribute,
    ::testing::Values(AttributeCase{"a HREF=\"My Page.htm\" target=x", "href",
                                    "HREF=\"My Page.htm\"", "My Page.htm"},
                      // Either kind of quote closes a quoted part; the last "'" opens one
                      // that the end of the text closes.
                      AttributeCase{"a href='it\"s' x", "href", "href='it\"s' x", "it"},
                      AttributeCase{"a href=\"open to the end", "href", "href=\"open to the end",
                                    "open to the end"},
                      AttributeCase{"img data-src=a.gif src=b.gif", "src", "src=a.gif", "a.gif"},
                      AttributeCase{"a name=top", "href", "", ""},
                      AttributeCase{"input checked", "checked", "checked", ""},
                      AttributeCase{"a href=ab\"cd\"", "href", "href=ab\"cd\"", "cd"}));

// Takes the first count characters; a count of 0 gives an empty string.
TEST(Util, CharsToStringTakesCountCharacters) {
    EXPECT_EQ(CharsToString("abcdef", 3), "abc");
    EXPECT_EQ(CharsToString("abc", 0), "");
}

struct SplitCase {
    const char* url;
    const char* protocol;
    const char* path;
    const char* fileName;
    const char* query;
};

class SplitURLCase : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitURLCase, Parts) {
    const SplitCase c = GetParam();
    // Preset outputs show which parts SplitURL leaves untouched.
    std::string protocol = "p", path = "d", fileName = "f", query = "q";
    // For http the scheme loses "://" but "MAILTO:" keeps its colon; a last segment without a dot
    // becomes part of the path with a "/" added, and an address without a scheme gets "http" and
    // an empty path.
    SplitURL(c.url, protocol, path, fileName, query);
    EXPECT_EQ(protocol, c.protocol);
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(fileName, c.fileName);
    EXPECT_EQ(query, c.query);
}

// File name and query keep what they held when the address has none.
INSTANTIATE_TEST_SUITE_P(
    Addresses, SplitURLCase,
    ::testing::Values(
        SplitCase{"HTTP://HOST.EXAMPLE/A/B/PAGE.HTM", "HTTP", "HOST.EXAMPLE/A/B/", "PAGE.HTM", "q"},
        SplitCase{"HTTP://HOST.EXAMPLE/FIND.PHP?Q=1", "HTTP", "HOST.EXAMPLE/", "FIND.PHP", "Q=1"},
        SplitCase{"HTTP://HOST.EXAMPLE/DOCS", "HTTP", "HOST.EXAMPLE/DOCS/", "f", "q"},
        SplitCase{"MAILTO:ME@X.EXAMPLE", "MAILTO:", "", "ME@X.EXAMPLE", "q"},
        SplitCase{"LOCAL.HTM", "http", "", "LOCAL.HTM", "q"}, SplitCase{"", "p", "d", "f", "q"}));

}  // namespace
