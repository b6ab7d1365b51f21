// The KML helpers, case by case.
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <string>

#include "earthview/kml.h"

namespace {

// tag is passed as written, text is searched, and expected is the trimmed element text.
struct TagValueCase {
    std::string tag, text, expected;
};

class KMLTagValueCases : public ::testing::TestWithParam<TagValueCase> {};

TEST_P(KMLTagValueCases, FindsTheElementText) {
    EXPECT_EQ(KMLTagValue(GetParam().tag, GetParam().text), GetParam().expected);
}

// Surrounding text is ignored and whitespace is trimmed, tabs and CR LF included. Matching on the
// text is case-sensitive, so <Name> is not name. A tag given as <Name> is normalised before the
// search. A closing tag before its opening tag, or an empty element, gives an empty result.
INSTANTIATE_TEST_SUITE_P(Texts, KMLTagValueCases,
                         ::testing::Values(TagValueCase{"name", "a<name> Lake Town </name>b",
                                                        "Lake Town"},
                                           TagValueCase{"name", "<Name>Lake Town</Name>", ""},
                                           TagValueCase{"name", "only </name> here", ""},
                                           TagValueCase{"h1", "<h1>x</h1>", "x"},
                                           TagValueCase{"<Name>", "<name>\t x \r\n</name>", "x"},
                                           TagValueCase{"name", "</name>late<name>", ""},
                                           TagValueCase{"name", "<name></name>", ""}));

TEST(KMLTagName, NormalisesEveryForm) {
    // Angle brackets, a slash and surrounding spaces are stripped and the result lower-cased. A
    // tag with nothing left, such as two spaces or a lone bracket, becomes empty.
    for (const char* tag : {"<Name>", "</Name>", "name", " Name> "}) {
        EXPECT_EQ(KMLTagName(tag), "name") << tag;
    }
    EXPECT_EQ(KMLTagName("  "), "");
    EXPECT_EQ(KMLTagName("<"), "");
    EXPECT_EQ(KMLOpenTag("Coordinates"), "<coordinates>");
    EXPECT_EQ(KMLCloseTag("<Tilt>"), "</tilt>");
}

// The case table expects 1000 for a latitude or longitude that was not accepted, and -1 for a
// range or tilt that was not read.
struct PlacemarkCase {
    const char* label;
    std::string text;
    std::string name;
    double latitude, longitude, range, tilt;
    bool place;  // names a place the view can fly to
};

class ParsePlacemarkCases : public ::testing::TestWithParam<PlacemarkCase> {};

TEST_P(ParsePlacemarkCases, ReadsTheFields) {
    const PlacemarkCase& c = GetParam();
    TKML p;
    // The name is preset, so cases that expect an empty name prove ParsePlacemark overwrites the
    // field rather than keeping it.
    p.Name = "stale";
    ParsePlacemark(c.text, p);
    EXPECT_EQ(p.Name, c.name);
    EXPECT_DOUBLE_EQ(p.Latitude, c.latitude);
    EXPECT_DOUBLE_EQ(p.Longitude, c.longitude);
    EXPECT_DOUBLE_EQ(p.Range, c.range);
    EXPECT_DOUBLE_EQ(p.Tilt, c.tilt);
    EXPECT_EQ(KMLHasPlace(p), c.place);
}

// Coordinates read longitude first, so -122.08,37.42 gives latitude 37.42 and longitude -122.08.
// The name comes back lower-cased, X as x. A single value, or a latitude alone, sets the latitude
// but names no place. 7,5 is longitude 7 and latitude 5, not 7.5. Values beyond ±180 or ±90, or
// values that are not finite, are left unset.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParsePlacemarkCases,
    ::testing::Values(
        PlacemarkCase{"coordinates",
                      "<Placemark><name>X</name><Point><coordinates>-122.08,37.42,0</coordinates>"
                      "</Point></Placemark>",
                      "x", 37.42, -122.08, -1, -1, true},
        PlacemarkCase{"latitude without longitude", "<latitude>45.5</latitude>", "", 45.5, 1000, -1,
                      -1, false},
        PlacemarkCase{"one coordinate", "<coordinates>7.5</coordinates>", "", 7.5, 1000, -1, -1,
                      false},
        PlacemarkCase{"look-at",
                      "<LookAt><longitude>8.5</longitude><latitude>47.25</latitude>"
                      "<range>500</range><tilt>30</tilt></LookAt>",
                      "", 47.25, 8.5, 500, 30, true},
        PlacemarkCase{"nothing", "no kml at all", "", 1000, 1000, -1, -1, false},
        PlacemarkCase{"not numbers", "<latitude>north</latitude><range>far</range>", "", 1000, 1000,
                      -1, -1, false},
        PlacemarkCase{"a comma as decimal separator", "<coordinates>7,5</coordinates>", "", 5, 7,
                      -1, -1, true},
        PlacemarkCase{"out of range", "<coordinates>200,95</coordinates>", "", 1000, 1000, -1, -1,
                      false},
        PlacemarkCase{"not finite",
                      "<latitude>nan</latitude><longitude>inf</longitude>"
                      "<coordinates>1e999,-inf</coordinates>",
                      "", 1000, 1000, -1, -1, false},
        PlacemarkCase{"a document without a placemark",
                      "<kml><Document><name>Search results</name></Document></kml>",
                      "search results", 1000, 1000, -1, -1, false}),
    [](const ::testing::TestParamInfo<PlacemarkCase>& paramInfo) {
        // Test names may hold only letters, digits and underscores. Every other character of the
        // label becomes an underscore, so a comma as decimal separator becomes
        // a_comma_as_decimal_separator.
        std::string name = paramInfo.param.label;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

// Only a KML document with a placemark that holds its point is an answer
// that found a place; a page of another kind is none, whatever it holds.
TEST(KMLHoldsPlacemark, OnlyAKMLDocumentWithAPlacemarkAndItsPoint) {
    // The HTML pages hold the same coordinates element a search answer holds, so the check cannot
    // rest on finding coordinates alone. The last kml cases show the root must be present and
    // closed, and the point must sit inside the placemark.
    const struct {
        const char* what;
        std::string text;
        bool holds;
    } cases[] = {
        {"a search answer",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml "
         "xmlns=\"http://www.opengis.net/kml/2.2\">"
         "<Document><Placemark><name>Springfield</name><Point><coordinates>-89.65,39.78,0"
         "</coordinates></Point></Placemark></Document></kml>",
         true},
        {"a placemark with a look-at",
         "<kml><Placemark><LookAt><longitude>8.5</longitude><latitude>47.25</latitude></LookAt>"
         "</Placemark></kml>",
         true},
        {"a sign-in page holding coordinates",
         "<html><body><div><coordinates>10.75,59.91,0</coordinates></div></body></html>", false},
        {"a page that is not XML holding coordinates",
         "<html><body><p>Sign in<br><coordinates>10.75,59.91</coordinates></body></html>", false},
        {"coordinates outside the placemark",
         "<kml><Document><Placemark><name>X</name></Placemark><LookAt><coordinates>1,2"
         "</coordinates></LookAt></Document></kml>",
         false},
        {"a latitude without a longitude",
         "<kml><Placemark><latitude>45.5</latitude></Placemark></kml>", false},
        {"a placemark without the kml root",
         "<Placemark><Point><coordinates>1,2</coordinates></Point></Placemark>", false},
        {"an answer cut short",
         "<kml><Placemark><Point><coordinates>1,2</coordinates></Point></Placemark>", false},
        {"nothing", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KMLHoldsPlacemark(c.text), c.holds) << c.what;
    }
}

TEST(KMLNumbers, AreReadWithAPointWhateverTheLocale) {
    // setlocale with a null locale only queries. The result is copied at once, because a later
    // setlocale call may overwrite the string it points to.
    const char* saved = std::setlocale(LC_NUMERIC, nullptr);
    const std::string restore = saved != nullptr ? saved : "C";
    // A locale with a decimal comma, when the system has one.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    TKML p;
    ParsePlacemark("<latitude>45.5</latitude><longitude>-7.25</longitude>", p);
    // The locale is restored before the checks, so later tests run under the locale they started
    // with.
    std::setlocale(LC_NUMERIC, restore.c_str());
    EXPECT_DOUBLE_EQ(p.Latitude, 45.5);
    EXPECT_DOUBLE_EQ(p.Longitude, -7.25);
}

TEST(GetKMLName, KeepsTheCaseOfTheName) {
    // Unlike the name ParsePlacemark stores, the case is kept. Only the lower-case name element
    // counts, so <Name>Other</Name> is skipped here and the second text yields nothing.
    EXPECT_EQ(GetKMLName("<kml><name>Lake Town</name><Name>Other</Name></kml>"), "Lake Town");
    EXPECT_EQ(GetKMLName("<Name>Lake Town</Name>"), "");
}

}  // namespace
