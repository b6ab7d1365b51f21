/*
 * Reads the few parts of a place search's KML answer that the viewer uses by plain text search,
 * not by parsing. Tags are brought to lower case, a value is the trimmed text between the first
 * opening and the first closing tag, and numbers go through a locale-free parser that turns
 * anything not wholly a finite number into the caller's default. ParsePlacemark lower-cases the
 * whole text first so these case-sensitive searches find tags written in any case. It reads
 * latitude and longitude elements and falls back to the coordinates element. KMLHoldsPlacemark is
 * the one real XML reading, which decides whether an answer is a KML document holding a point at
 * all.
 */
#include "kml.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

bool IsBlankOrControl(char c) {
    // Bytes at or below space count as blank; the unsigned cast keeps UTF-8 bytes of 0x80 and up
    // from counting as negative chars and being trimmed.
    return static_cast<unsigned char>(c) <= ' ';
}

std::string Trim(const std::string& s) {
    std::size_t first = 0;
    std::size_t last = s.size();
    while (first < last && IsBlankOrControl(s[first])) {
        ++first;
    }
    while (last > first && IsBlankOrControl(s[last - 1])) {
        --last;
    }
    return s.substr(first, last - first);
}

std::string Lower(std::string s) {
    // Folds A to Z only; every other byte, including those of multi-byte UTF-8, stays as it is.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return s;
}

// A KML number: always written with a point, whatever the user's locale.
// Default when the text is not wholly a finite number.
double NumberOr(const std::string& text, double Default) {
    const std::string s = Trim(text);
    const char* first = s.data();
    const char* last = s.data() + s.size();
    // std::from_chars takes no leading plus, so one is skipped here: " +12.5 " gives 12.5.
    if (first != last && *first == '+') {
        ++first;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // Empty text, a trailing rest such as "12.5x", an out-of-range "1e400" and a parsed "inf" or
    // "nan" all give Default.
    if (first == last || error != std::errc() || end != last || !std::isfinite(value)) {
        return Default;
    }
    return value;
}

// A latitude or longitude outside its range counts as not given.
double AngleOr(const std::string& text, double limitDeg) {
    const double value = NumberOr(text, kKMLNotGiven);
    // kKMLNotGiven lies outside both ranges, so a missing number stays not given, and a latitude
    // of 95 becomes 1000 too.
    return std::fabs(value) <= limitDeg ? value : kKMLNotGiven;
}

}  // namespace

std::string KMLTagName(const std::string& Tag) {
    std::string s = Lower(Trim(Tag));
    if (s.empty()) {
        return s;
    }
    if (s.front() == '<') {
        s.erase(0, 1);
    }
    if (!s.empty() && s.front() == '/') {
        s.erase(0, 1);
    }
    if (!s.empty() && s.back() == '>') {
        s.pop_back();
    }
    return s;
}

std::string KMLOpenTag(const std::string& Tag) {
    return "<" + KMLTagName(Tag) + ">";
}

std::string KMLCloseTag(const std::string& Tag) {
    return "</" + KMLTagName(Tag) + ">";
}

std::string KMLTagValue(const std::string& Tag, const std::string& Text) {
    const std::string open = KMLOpenTag(Tag);
    const std::string close = KMLCloseTag(Tag);
    const std::size_t openAt = Text.find(open);
    const std::size_t closeAt = Text.find(close);
    if (openAt == std::string::npos || closeAt == std::string::npos) {
        return {};
    }
    const std::size_t from = openAt + open.size();
    // Each tag's first occurrence is found on its own, so in "</name>x<name>" the close comes
    // before the value starts and the result is empty.
    if (closeAt < from) {
        return {};
    }
    return Trim(Text.substr(from, closeAt - from));
}

void ParseKMLCoordinates(const std::string& Text, double& Latitude, double& Longitude) {
    const std::string s = KMLTagValue("Coordinates", Text);
    std::string a;
    std::string b = s;
    // Longitude comes first: "2.35,48.85,0" gives a = "2.35" and b = "48.85", with the altitude
    // cut off at the second comma. With no comma at all, the whole text is tried as the latitude
    // and the longitude stays 1000.
    const std::size_t comma = s.find(',');
    if (comma != std::string::npos) {
        a = s.substr(0, comma);
        b = s.substr(comma + 1);
        b = b.substr(0, b.find(','));
    }
    Latitude = AngleOr(b, 90);
    Longitude = AngleOr(a, 180);
}

void ParsePlacemark(const std::string& Text, TKML& Placemark) {
    // Lower-cased once so that KMLTagValue, which matches lower-case tags only, finds <Name>,
    // <NAME> and the like.
    const std::string text = Lower(Text);
    Placemark.Name = KMLTagValue("Name", text);
    Placemark.Latitude = AngleOr(KMLTagValue("Latitude", text), 90);
    // Without a latitude element the coordinates element supplies both values; with one, only the
    // longitude element is read and any coordinates are ignored.
    if (Placemark.Latitude == kKMLNotGiven) {
        ParseKMLCoordinates(text, Placemark.Latitude, Placemark.Longitude);
    } else {
        Placemark.Longitude = AngleOr(KMLTagValue("Longitude", text), 180);
    }
    Placemark.Range = NumberOr(KMLTagValue("Range", text), -1);
    Placemark.Tilt = NumberOr(KMLTagValue("Tilt", text), -1);
}

bool KMLHasPlace(const TKML& Placemark) {
    return Placemark.Latitude != kKMLNotGiven && Placemark.Longitude != kKMLNotGiven;
}

bool KMLHoldsPlacemark(const std::string& Text) {
    QXmlStreamReader xml(QByteArray::fromStdString(Text));
    int depth = 0;
    int placemarkDepth = 0;  // depth of the placemark being read; 0 outside one
    bool coordinates = false;
    bool latitude = false;
    bool longitude = false;
    bool found = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            const QStringView name = xml.name();
            // The root must be kml; element names are compared exactly, as XML names are
            // case-sensitive.
            if (depth == 1 && name != u"kml") {
                return false;
            }
            // Only the outermost placemark is tracked: a placemark nested in it is read as one
            // more child, so its point counts for the outer one.
            if (placemarkDepth == 0 && name == u"Placemark") {
                placemarkDepth = depth;
                coordinates = latitude = longitude = false;
            } else if (placemarkDepth != 0) {
                coordinates = coordinates || name == u"coordinates";
                latitude = latitude || name == u"latitude";
                longitude = longitude || name == u"longitude";
            }
        } else if (xml.isEndElement()) {
            // A point counts only when its parts sit in the same placemark; a latitude in one and
            // a longitude in another is not enough.
            if (depth == placemarkDepth) {
                found = found || coordinates || (latitude && longitude);
                placemarkDepth = 0;
            }
            --depth;
        }
    }
    // A document cut short or not XML at all is no answer.
    return !xml.hasError() && found;
}

std::string GetKMLName(const std::string& Text) {
    return KMLTagValue("Name", Text);
}
