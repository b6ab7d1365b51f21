#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "web/html_scanner.h"
#include "web/site_config.h"
#include "web/sites.h"
#include "web/weather_result.h"

class THTTP;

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
// The defaults are set when the build is configured (web/sites.h); tests pass
// their own. A page whose site is not configured is never asked.
struct TWeatherPages {
    std::string FiveDay = kFiveDayWeatherSite;
    std::string Mobile = kMobileWeatherSite;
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

// What the weather module reads and writes through the data module: the
// location and state lookups and the weather table.
class TWeatherData {
  public:
    virtual ~TWeatherData() = default;
    virtual std::string GetLocationCity(std::int32_t ID) = 0;
    virtual std::int32_t GetLocationIDState(std::int32_t ID) = 0;
    // Country text, name and abbreviation of a state; a state that is not
    // found empties all three, an unknown country code leaves Country.
    virtual void GetStateInfo(std::int32_t ID, std::string& Country, std::string& StateName,
                              std::string& Abbreviation) = 0;
    // Writes the day's row of tblWeather (found on "IDLocation;Date" and
    // edited, or appended) and posts it; raises when the post fails.
    virtual void StoreWeather(std::int32_t IDLocation, TDateTime Date,
                              const TWeatherDetails& Details) = 0;
};

// Fetches short-range forecasts for a location's nearest place from the two
// forecast pages and stores a weather value per location and day; also tells
// whether the pages know a place at all. Four sources are tried in order
// (A, B, and C and D which never answer). Each check or update is one
// action: its requests show the network message at most once, and once a
// request to a site has failed (the user was told) the action asks that
// site nothing more. A failed request never counts as an answer, nor does a
// page from which no forecast can be read (a sign-in page, random bytes):
// a check passes only on a page that holds a forecast. A page without a
// configured site is passed over unasked; with neither page configured
// every check and update answers false without a request, and the days are
// rated without weather. LastResult says what the last action came to.
class TdmWeather {
  public:
    using TClock = std::function<TDateTime()>;
    // Called with each page that the program shows while logging is on.
    using TPageLog = std::function<void(const std::string& Page)>;

    // Now defaults to the system clock; LogPage to nothing.
    TdmWeather(TWeatherData& Data, THTTP& HTTP, TWeatherPages Pages = {}, TClock Now = {},
               TPageLog LogPage = {});
    TdmWeather(const TdmWeather&) = delete;
    TdmWeather& operator=(const TdmWeather&) = delete;

    // Whether at least one of the two pages has a configured site.
    bool Configured() const;
    // When no page is configured: its text the first time in a run (logged
    // then), empty after; empty while a page is configured.
    std::string NotConfiguredNotice();

    // What one check or update (up to five pages) may wait for the pages in
    // all, however much each request's own limits (THTTPLimits) would allow.
    static constexpr std::chrono::milliseconds kActionTime{120000};
    void SetActionTime(std::chrono::milliseconds Time) { ActionTime_ = Time; }

    // Told what a check or update waits for when it starts asking the pages,
    // and an empty text when it is done; the window shows it in its status
    // bar with the way to go on without the weather.
    std::function<void(const std::string& Text)> OnWaiting;
    // While a check or update waits: ends its request at once, and it asks
    // no further page. It answers false, without the network message: the
    // user chose to go on without the weather.
    void GoOnWithout();

    // Do the pages know this stored location?
    bool CheckLocation(std::int32_t IDLocation);
    // Do the pages know this place name in the state of the given location?
    bool CheckCity(std::int32_t IDLocation, const std::string& City);
    // Fetches and stores the location's forecast; true when some source
    // stored at least one day.
    bool UpdateWeather(std::int32_t IDLocation);
    // What the last check or update came to: Found when it answered true;
    // else, first that holds, WentOn, Failed (a request failed), Unreadable
    // (a page answered without a forecast or a word that the place is not
    // known), NotKnown; NotConfigured without a configured page.
    TWeatherResult LastResult() const { return LastResult_; }

    // The scanner's text event: collects the kept text runs in Texts.
    void HTMLParserFoundText(TzqHTMLParser& Sender, const std::string& Text);

    // The last location's data, kept between calls.
    std::string City;
    std::string Country;
    std::string StateName;
    std::string Abbreviation;

    TzqHTMLParser HTMLParser;
    // Text runs of the page being read; empty between calls.
    std::vector<std::string> Texts;

  private:
    // One check or update: its deadline and the waiting text, from its
    // start to its end.
    class TAction;
    void LoadStateInfo(std::int32_t IDLocation);
    // "City, State" as the waiting text names the place.
    std::string PlaceText(const std::string& CheckedCity) const;
    bool Check(const std::string& CheckedCity);
    // The lower-cased page of Site's PathAndQuery; false (and an empty
    // page) when the request failed, or was not made because the action has
    // ended or Site failed before in it.
    bool GetWeatherPage(const std::string& Site, const std::string& PathAndQuery,
                        std::string& Page);
    // Source B: the day forecasts of a lower-cased page, read through the
    // scanner; Texts is empty afterwards, also after an error.
    std::vector<TDayForecast> ReadMobileForecast(const std::string& Page);
    bool CheckFiveDay(const std::string& City, const std::string& Country,
                      const std::string& StateName, const std::string& Abbreviation);
    bool CheckMobile(const std::string& City, const std::string& Country,
                     const std::string& StateName, const std::string& Abbreviation);
    bool CheckSourceC(const std::string& City, const std::string& Country,
                      const std::string& StateName, const std::string& Abbreviation);
    bool CheckSourceD(const std::string& City, const std::string& Country,
                      const std::string& StateName, const std::string& Abbreviation);
    bool ParseFiveDay(const std::string& Page, std::int32_t IDLocation);
    bool UpdateFiveDay(std::int32_t IDLocation);
    bool UpdateMobile(std::int32_t IDLocation);
    bool UpdateSourceC(std::int32_t IDLocation);
    bool UpdateSourceD(std::int32_t IDLocation);
    void StoreDay(std::int32_t IDLocation, int DayOffset, const std::string& Text);
    TDateTime Today() const;

    TWeatherData& Data_;
    THTTP& HTTP_;
    TWeatherPages Pages_;
    const bool FiveDayConfigured_;
    const bool MobileConfigured_;
    TNotConfiguredNotice Notice_{kWeatherNotConfiguredText};
    TClock Now_;
    TPageLog LogPage_;
    bool MessageShown_ = false;
    std::chrono::milliseconds ActionTime_ = kActionTime;
    TAction* Action_ = nullptr;  // the check or update under way
    TWeatherResult LastResult_ = TWeatherResult::NotKnown;
};
