#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/datetime.h"

// Forecast pages and how their words become stored weather values. The
// weather module reads two pages: source A, a five-day forecast read as plain
// text, and source B, a forecast page for mobile telephones read through the
// HTML text scanner.

// Paths and queries of the two pages; "{City}" and "{State}" are filled in.
inline constexpr const char* kFiveDayTemplate =
    "/cgi-bin/forecast.cgi?zip={City}%2C{State}&GO.x=0&GO.y=0";
inline constexpr const char* kMobileTemplate =
    "/cgi-bin/findweather/getForecast?brand=mobile&query={City}%2C{State}";

// Where the two pages live: scheme and host (and port), without a final "/".
// The built-in hosts are placeholders under a reserved example domain; a
// deployment or a test points them at real servers.
struct TWeatherPages {
    std::string FiveDay = "https://weather.example.com";
    std::string Mobile = "https://mobile.weather.example.com";
};

// One classification of a forecast text.
struct TWeatherDetails {
    std::uint8_t Weather = 0;  // stored weather value 0..8 (names: "?", "Sunny", ...)
    std::int32_t Kind = 0;     // weather class the value was derived from
};

// Classifies a forecast text by the first keyword of a fixed list that it
// contains ("snow" before "sun", "cloud" before "rain", ...). A text without
// a keyword gets Kind 1 and the weather value 1, shown as "?": an unknown
// forecast is not a sunny day.
void ClassifyWeather(TWeatherDetails& Details, const std::string& Text);

// Template with City and State percent-encoded (UTF-8, everything but
// letters, digits and "-._~"), then every blank of the address as "%20" and
// every comma as "%2C".
std::string BuildWeatherURL(const std::string& Template, const std::string& City,
                            const std::string& State);

// Removes S up to and including the first Marker; false (S unchanged) when
// S holds no Marker.
bool SkipPast(std::string& S, const std::string& Marker);

// Item 0 of List holds a cursor, an index in decimal. Finds the first item
// from the cursor on that contains Word (case-sensitive) and makes its index
// the new cursor. False when there is none, or when item 0 is missing or no
// number; the cursor then stays.
bool FindTextFrom(std::vector<std::string>& List, const std::string& Word);

// The English name of the date's weekday, e.g. "Wednesday".
std::string DayName(TDateTime Date);

// Source A: the forecast texts of up to five days, today first, from a
// lower-cased page. Empty when the page has no forecast table.
std::vector<std::string> FiveDayForecastTexts(std::string Page);

// Source B, one text run of the page as the scanner cut it: the text to keep
// (trimmed, "&nbsp;" and "&#176;" removed, "now" replaced by the lower-case
// day name of Now), or false when the run is to be dropped.
bool ForecastTextRun(const std::string& Text, TDateTime Now, std::string& Kept);

// A forecast text for the day Today + DayOffset.
struct TDayForecast {
    int DayOffset;
    std::string Text;

    bool operator==(const TDayForecast&) const = default;
};

// Source B: the day forecasts found in the kept text runs of a page. Item 0
// of Texts becomes the search cursor. After the first run containing
// "forecast" each of the seven days from Today is looked up by its
// lower-case name in calendar order; the run after the name is its forecast.
// Today may also be named "tonight". A name that is the last run has no
// forecast and its day is skipped.
std::vector<TDayForecast> MobileForecastTexts(std::vector<std::string>& Texts, TDateTime Today);
