/*
 * Turns forecast pages into stored weather values. It fills page addresses from templates, cuts
 * the day texts out of the five-day page, filters the mobile page's text runs and finds day
 * forecasts among them, and classifies a text by keyword. FindTextFrom and MobileForecastTexts
 * share one cursor, the decimal index kept as item 0 of the run list; each successful find moves
 * it to the matching run, so later searches start there.
 */
#include "web/uWeather.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string_view>

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

// Blanks and control characters at both ends removed.
std::string trimmed(std::string_view s) {
    // Every byte up to the blank counts as space, tabs and line ends included; the bytes of
    // non-ASCII characters lie above it once unsigned, and they stay.
    const auto isSpace = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!s.empty() && isSpace(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isSpace(s.back())) {
        s.remove_suffix(1);
    }
    return std::string(s);
}

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
    for (std::size_t at = s.find(from); at != std::string::npos;
         at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
    }
}

std::string percentEncoded(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        // Unreserved characters pass; every other byte, each byte of a UTF-8 character included,
        // becomes "%" and two hex digits: "St. Louis" gives "St.%20Louis".
        if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0x0F];
        }
    }
    return out;
}

struct Keyword {
    std::string_view word;
    std::int32_t kind;
};

// The first keyword of this list that a text contains decides its class.
constexpr std::array<Keyword, 10> kKeywords = {{{"snow", 3},
                                                {"wintry", 3},
                                                {"sun", 1},
                                                {"fair", 1},
                                                {"clear", 1},
                                                {"cloud", 3},
                                                {"haze", 3},
                                                {"rain", 4},
                                                {"shower", 4},
                                                {"t-storm", 5}}};

// Weekday stems by DayOfWeek (1 = Sunday).
constexpr std::array<std::string_view, 8> kDayNameStems = {"",       "Sun",   "Mon", "Tues",
                                                           "Wednes", "Thurs", "Fri", "Satur"};

}  // namespace

void ClassifyWeather(TWeatherDetails& Details, const std::string& Text) {
    const std::string t = lower(Text);
    // The list's order wins, not the position in the text: "sunny with snow showers" hits "snow"
    // before "sun".
    const auto hit = std::find_if(kKeywords.begin(), kKeywords.end(),
                                  [&t](const Keyword& k) { return contains(t, k.word); });
    if (hit == kKeywords.end()) {
        Details.Kind = 1;
        Details.Weather = 1;
        return;
    }
    Details.Kind = hit->kind;
    // The value is the class plus one: "partly cloudy" hits "cloud", so Kind 3 and Weather 4.
    Details.Weather = static_cast<std::uint8_t>(hit->kind + 1);
}

std::string BuildWeatherURL(const std::string& Template, const std::string& City,
                            const std::string& State) {
    std::string url = Template;
    replaceAll(url, "{City}", percentEncoded(City));
    replaceAll(url, "{State}", percentEncoded(State));
    // City and State are already encoded, so these reach only blanks and commas written in the
    // template itself.
    replaceAll(url, " ", "%20");
    replaceAll(url, ",", "%2C");
    return url;
}

bool SkipPast(std::string& S, const std::string& Marker) {
    const std::size_t at = S.find(Marker);
    if (at == std::string::npos) {
        return false;
    }
    S.erase(0, at + Marker.size());
    return true;
}

bool FindTextFrom(std::vector<std::string>& List, const std::string& Word) {
    if (List.empty()) {
        return false;
    }
    const std::string& cursorText = List[0];
    std::size_t cursor = 0;
    const auto [end, error] =
        std::from_chars(cursorText.data(), cursorText.data() + cursorText.size(), cursor);
    // The cursor must be all decimal digits; "3a", "-1" or an empty item leave the list untouched.
    if (error != std::errc() || end != cursorText.data() + cursorText.size() ||
        cursorText.empty()) {
        return false;
    }
    for (std::size_t i = cursor; i < List.size(); ++i) {
        if (contains(List[i], Word)) {
            List[0] = std::to_string(i);
            return true;
        }
    }
    return false;
}

std::string DayName(TDateTime Date) {
    return std::string(kDayNameStems[static_cast<std::size_t>(DayOfWeek(Date))]) + "day";
}

std::vector<std::string> FiveDayForecastTexts(std::string Page) {
    std::vector<std::string> texts;
    if (!SkipPast(Page, "fiveday_table_data_bg")) {
        return texts;
    }
    for (int day = 0; day < 5; ++day) {
        // Each day's text lies between the first "<br>" after the image's alt text and the next
        // "<br>". A day lacking either stops the loop, so fewer than five texts may come back.
        if (!SkipPast(Page, "<img alt") || !SkipPast(Page, "<br>")) {
            break;
        }
        const std::size_t end = Page.find("<br>");
        if (end == std::string::npos) {
            break;
        }
        texts.push_back(trimmed(std::string_view(Page).substr(0, end)));
    }
    return texts;
}

bool ForecastTextRun(const std::string& Text, TDateTime Now, std::string& Kept) {
    std::string t = trimmed(Text);
    if (t.empty() || t == "\\" || t == "/" || t == "|") {
        return false;
    }
    // A run of nothing but these entities is kept as an empty text.
    replaceAll(t, "&nbsp;", "");
    replaceAll(t, "&#176;", "");
    if (t == "now") {
        t = lower(DayName(Now));
    }
    Kept = std::move(t);
    return true;
}

std::vector<TDayForecast> MobileForecastTexts(std::vector<std::string>& Texts, TDateTime Today) {
    std::vector<TDayForecast> days;
    if (Texts.empty()) {
        return days;
    }
    // The first run's own text is overwritten: it becomes the cursor, starting at 0.
    Texts[0] = "0";  // the first run gives way to the cursor
    if (!FindTextFrom(Texts, "forecast")) {
        return days;
    }
    const auto textAfterCursor = [&Texts](int offset, std::vector<TDayForecast>& out) {
        // Here item 0 always holds an index written by FindTextFrom, so the conversion succeeds;
        // the forecast is the run right after the found name.
        const std::size_t next = std::stoul(Texts[0]) + 1;
        if (next < Texts.size()) {
            out.push_back({offset, Texts[next]});
        }
    };
    for (int i = 0; i < 7; ++i) {
        const std::string name = lower(DayName(Today + i));
        if (FindTextFrom(Texts, name) ||
            (i == 0 && (FindTextFrom(Texts, "tonight") || FindTextFrom(Texts, name + " night")))) {
            textAfterCursor(i, days);
        }
    }
    return days;
}
