/*
 * Turns forecast pages into stored weather values per location and day. A check or update creates
 * a TAction, which registers itself in Action_, bounds the whole wait with its deadline and
 * collects failed sites and unreadable answers. The source methods then run in the order A, B, C,
 * D until one answers true, each fetching pages through GetWeatherPage, which asks nothing of a
 * site that already failed in this action. Source A is read by cutting the lower-cased page with
 * SkipPast; source B is fed to HTMLParser, whose text event fills Texts for MobileForecastTexts.
 * Each day text found is classified by ClassifyWeather and written through
 * TWeatherData::StoreWeather for Today plus its offset.
 */
#include "web/weather.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>
#include <string_view>

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include "platform/ascii_text.h"
#include "web/http.h"

namespace {

bool contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

// Source A's words for a place it does not know (lower-cased page).
bool KnowsNoPlace(std::string_view page) {
    return contains(page, "city not found for:") || contains(page, "cities matching your search");
}

// Everything but ASCII letters, digits and "-._~" as %XX of its bytes,
// whatever the machine's locale takes for a letter.
std::string percentEncoded(const std::string& value) {
    return QByteArray::fromStdString(value).toPercentEncoding().toStdString();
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
    const std::string t = qv::AsciiLower(Text);
    // Keywords are tried in list order, not by where they stand in the text: "showers and
    // t-storms" hits "shower" (kind 4) before "t-storm" is tried, and "light snow" gives Kind 3
    // and Weather 4.
    const auto hit = std::find_if(kKeywords.begin(), kKeywords.end(),
                                  [&t](const Keyword& k) { return contains(t, k.word); });
    if (hit == kKeywords.end()) {
        Details.Kind = 1;
        Details.Weather = 1;
        return;
    }
    Details.Kind = hit->kind;
    // A hit stores one above its class, so every keyword gives at least 2 and the value 1 stays
    // for texts without a keyword.
    Details.Weather = static_cast<std::uint8_t>(hit->kind + 1);
}

std::string BuildWeatherURL(const std::string& Template, const std::string& City,
                            const std::string& State) {
    // City and State are encoded before they enter the template, so their own blanks and commas
    // are already %20 and %2C; the later replacements reach only the template's characters.
    // Example: City "St. Louis" and State "MO" in kFiveDayTemplate give zip=St.%20Louis%2CMO.
    std::string url = qv::ReplaceAll(Template, "{City}", percentEncoded(City));
    url = qv::ReplaceAll(url, "{State}", percentEncoded(State));
    url = qv::ReplaceAll(url, " ", "%20");
    return qv::ReplaceAll(url, ",", "%2C");
}

bool SkipPast(std::string& S, const std::string& Marker) {
    const std::size_t at = S.find(Marker);
    if (at == std::string::npos) {
        return false;
    }
    // Erasing in place lets repeated calls walk through a page: each next search starts after the
    // last marker found.
    S.erase(0, at + Marker.size());
    return true;
}

bool FindTextFrom(std::vector<std::string>& List, const std::string& Word) {
    if (List.empty()) {
        return false;
    }
    const std::string& cursorText = List[0];
    std::size_t cursor = 0;
    // Item 0 must be wholly an unsigned decimal; "3x" or a blank item fails instead of reading a
    // partial number.
    const auto [end, error] =
        std::from_chars(cursorText.data(), cursorText.data() + cursorText.size(), cursor);
    if (error != std::errc() || end != cursorText.data() + cursorText.size() ||
        cursorText.empty()) {
        return false;
    }
    // The search includes the cursor's own item, so looking up the same word twice finds the same
    // index; a cursor at or past the end finds nothing.
    for (std::size_t i = cursor; i < List.size(); ++i) {
        if (contains(List[i], Word)) {
            // Example: List {"0","a","forecast"} and Word "forecast" make the cursor "2".
            List[0] = std::to_string(i);
            return true;
        }
    }
    return false;
}

std::string DayName(TDateTime Date) {
    // DayOfWeek gives 1 for Sunday, so 4 reads the stem "Wednes" and returns "Wednesday".
    return std::string(kDayNameStems[static_cast<std::size_t>(DayOfWeek(Date))]) + "day";
}

std::vector<std::string> FiveDayForecastTexts(std::string Page) {
    std::vector<std::string> texts;
    // Page is a copy consumed from the front: each SkipPast drops what was read, so the next day's
    // search starts after it.
    if (!SkipPast(Page, "fiveday_table_data_bg")) {
        return texts;
    }
    for (int day = 0; day < 5; ++day) {
        // A day's text lies between the first "<br>" after an "<img alt" and the next "<br>"; a
        // missing marker ends the list, so a cut-off table gives fewer than five days.
        if (!SkipPast(Page, "<img alt") || !SkipPast(Page, "<br>")) {
            break;
        }
        const std::size_t end = Page.find("<br>");
        if (end == std::string::npos) {
            break;
        }
        texts.push_back(qv::Trimmed(std::string_view(Page).substr(0, end)));
    }
    return texts;
}

bool ForecastTextRun(const std::string& Text, TDateTime Now, std::string& Kept) {
    std::string t = qv::Trimmed(Text);
    if (t.empty() || t == "\\" || t == "/" || t == "|") {
        return false;
    }
    // A run of nothing but these entities is kept as an empty text.
    t = qv::ReplaceAll(qv::ReplaceAll(t, "&nbsp;", ""), "&#176;", "");
    // Compared after trimming and entity removal, so "&nbsp;now" also becomes the day name, e.g.
    // "monday" when Now falls on a Monday.
    if (t == "now") {
        t = qv::AsciiLower(DayName(Now));
    }
    Kept = std::move(t);
    return true;
}

std::vector<TDayForecast> MobileForecastTexts(std::vector<std::string>& Texts, TDateTime Today) {
    std::vector<TDayForecast> days;
    if (Texts.empty()) {
        return days;
    }
    Texts[0] = "0";  // the first run gives way to the cursor
    // Days are only looked for after the first run containing "forecast"; a page without one
    // yields nothing.
    if (!FindTextFrom(Texts, "forecast")) {
        return days;
    }
    const auto textAfterCursor = [&Texts](int offset, std::vector<TDayForecast>& out) {
        // The cursor is always a decimal here, written as "0" above or by FindTextFrom; the day's
        // forecast is the run right after the one holding its name.
        const std::size_t next = std::stoul(Texts[0]) + 1;
        if (next < Texts.size()) {
            out.push_back({offset, Texts[next]});
        }
    };
    // Day names are looked up from the cursor on, so they must appear in calendar order; a name
    // not found leaves the cursor and later days are still searched. Example: runs
    // {"0","forecast","monday","sunny","tuesday","rain"} with Today a Monday give {0,"sunny"} and
    // {1,"rain"}.
    for (int i = 0; i < 7; ++i) {
        const std::string name = qv::AsciiLower(DayName(Today + i));
        if (FindTextFrom(Texts, name) ||
            (i == 0 && (FindTextFrom(Texts, "tonight") || FindTextFrom(Texts, name + " night")))) {
            textAfterCursor(i, days);
        }
    }
    return days;
}

namespace {

// Empties a list when it goes out of scope, also after an error.
class ClearOnExit {
  public:
    explicit ClearOnExit(std::vector<std::string>& list) : list_(list) {}
    ClearOnExit(const ClearOnExit&) = delete;
    ClearOnExit& operator=(const ClearOnExit&) = delete;
    ~ClearOnExit() { list_.clear(); }

  private:
    std::vector<std::string>& list_;
};

}  // namespace

// A check or update under way: the action's deadline ends the request that
// runs when it passes, as the user's "go on" does; the window hears what is
// waited for, and that the wait is over. It keeps the sites whose requests
// failed, which it asks nothing more, and what the pages answered.
class TdmWeather::TAction {
  public:
    // Registering in Action_ lets GetWeatherPage and GoOnWithout reach the running action;
    // MessageShown_ is reset so each action may show the network message once.
    TAction(TdmWeather& weather, const std::string& place) : weather_(weather) {
        weather_.Action_ = this;
        weather_.MessageShown_ = false;
        deadline_.setSingleShot(true);
        // When the single-shot deadline's timeout is delivered, End aborts the request under way,
        // like GoOnWithout but without marking the end as the user's.
        QObject::connect(&deadline_, &QTimer::timeout, [this] { End(); });
        deadline_.start(weather_.ActionTime_);
        if (weather_.OnWaiting) {
            weather_.OnWaiting("Waiting for the weather forecast of " + place + "...");
        }
    }
    ~TAction() {
        // Cleared on destruction so that a later GoOnWithout does nothing and GetWeatherPage no
        // longer consults it; the empty waiting text tells the window the wait is over.
        weather_.Action_ = nullptr;
        if (weather_.OnWaiting) {
            weather_.OnWaiting("");
        }
    }
    TAction(const TAction&) = delete;
    TAction& operator=(const TAction&) = delete;

    // Ends the wait: the request under way and those after it.
    void End(bool byUser = false) {
        ended_ = true;
        // Once ended by the user it stays so, even if the deadline ends the action again
        // afterwards.
        byUser_ = byUser_ || byUser;
        weather_.HTTP_.Abort();
    }
    bool Ended() const { return ended_; }
    bool ByUser() const { return byUser_; }

    void SiteFailed(const std::string& site) { failedSites_.insert(site); }
    bool HasFailed(const std::string& site) const { return failedSites_.count(site) != 0; }
    // A page answered with nothing a forecast could be read from, nor a
    // word that the place is not known.
    void Unreadable() { unreadable_ = true; }

    // Checked in this order: the user's going on outranks a failure, and any failed site or ended
    // deadline outranks an unreadable page; a deadline abort without the user gives Failed.
    TWeatherResult Result(bool found) const {
        if (found) {
            return TWeatherResult::Found;
        }
        if (byUser_) {
            return TWeatherResult::WentOn;
        }
        if (!failedSites_.empty() || ended_) {
            return TWeatherResult::Failed;
        }
        return unreadable_ ? TWeatherResult::Unreadable : TWeatherResult::NotKnown;
    }

  private:
    TdmWeather& weather_;
    QTimer deadline_;
    bool ended_ = false;
    bool byUser_ = false;
    std::set<std::string> failedSites_;
    bool unreadable_ = false;
};

// The two configured flags are fixed here from Pages_; an empty Now falls back to the global Now,
// and the parser's handler captures this so text runs reach this object's Texts.
TdmWeather::TdmWeather(TWeatherData& Data, THTTP& HTTP, TWeatherPages Pages, TClock Now,
                       TPageLog LogPage)
    : Data_(Data),
      HTTP_(HTTP),
      Pages_(std::move(Pages)),
      FiveDayConfigured_(SiteConfigured(Pages_.FiveDay)),
      MobileConfigured_(SiteConfigured(Pages_.Mobile)),
      Now_(Now ? std::move(Now) : TClock(&::Now)),
      LogPage_(std::move(LogPage)) {
    HTMLParser.OnFoundText = [this](TzqHTMLParser& Sender, const std::string& Text) {
        HTMLParserFoundText(Sender, Text);
    };
}

bool TdmWeather::Configured() const {
    return FiveDayConfigured_ || MobileConfigured_;
}

std::string TdmWeather::NotConfiguredNotice() {
    // While a page is configured Take is not called, so the notice is only used up when nothing is
    // configured.
    return Configured() ? std::string() : Notice_.Take();
}

TDateTime TdmWeather::Today() const {
    return DateOf(Now_());
}

void TdmWeather::LoadStateInfo(std::int32_t IDLocation) {
    // Fills the public Country, StateName and Abbreviation from the location's state; they feed
    // both the page queries and the waiting text.
    Data_.GetStateInfo(Data_.GetLocationIDState(IDLocation), Country, StateName, Abbreviation);
}

bool TdmWeather::CheckLocation(std::int32_t IDLocation) {
    City = Data_.GetLocationCity(IDLocation);
    LoadStateInfo(IDLocation);
    return Check(City);
}

bool TdmWeather::CheckCity(std::int32_t IDLocation, const std::string& CheckedCity) {
    // Unlike CheckLocation this leaves City as it was; CheckedCity serves only this check.
    LoadStateInfo(IDLocation);
    return Check(CheckedCity);
}

void TdmWeather::GoOnWithout() {
    // Outside an action there is nothing to end, and the call is ignored.
    if (Action_ != nullptr) {
        Action_->End(true);
    }
}

std::string TdmWeather::PlaceText(const std::string& CheckedCity) const {
    return StateName.empty() ? CheckedCity : CheckedCity + ", " + StateName;
}

bool TdmWeather::Check(const std::string& CheckedCity) {
    if (!Configured()) {
        LastResult_ = TWeatherResult::NotConfigured;
        return false;
    }
    // The action lives to the end of this method, so its destructor clears Action_ and the waiting
    // text only after LastResult_ is set.
    const TAction action(*this, PlaceText(CheckedCity));
    // The first source that answers true stops the rest; C and D answer false without a request.
    const bool found = CheckFiveDay(CheckedCity, Country, StateName, Abbreviation) ||
                       CheckMobile(CheckedCity, Country, StateName, Abbreviation) ||
                       CheckSourceC(CheckedCity, Country, StateName, Abbreviation) ||
                       CheckSourceD(CheckedCity, Country, StateName, Abbreviation);
    LastResult_ = action.Result(found);
    return found;
}

bool TdmWeather::UpdateWeather(std::int32_t IDLocation) {
    // City and the state fields are loaded even when nothing is configured, so they hold this
    // location afterwards.
    City = Data_.GetLocationCity(IDLocation);
    LoadStateInfo(IDLocation);
    if (!Configured()) {
        LastResult_ = TWeatherResult::NotConfigured;
        return false;
    }
    const TAction action(*this, PlaceText(City));
    const bool stored = UpdateFiveDay(IDLocation) || UpdateMobile(IDLocation) ||
                        UpdateSourceC(IDLocation) || UpdateSourceD(IDLocation);
    LastResult_ = action.Result(stored);
    return stored;
}

bool TdmWeather::GetWeatherPage(const std::string& Site, const std::string& PathAndQuery,
                                std::string& Page) {
    Page.clear();
    // Once the action has ended (its deadline, or the user went on) no
    // further page is asked; nor, once the user was told that a site
    // fails, anything more of that site: a stalled site would keep the
    // user waiting again for each page.
    if (Action_ != nullptr && (Action_->Ended() || Action_->HasFailed(Site))) {
        return false;
    }
    const bool ok = HTTP_.GetToString(Site + PathAndQuery, Page, true);
    // A request aborted by GoOnWithout is not held against its site, whereas one aborted by the
    // deadline marks the site failed and may show the network message.
    const bool byUser = Action_ != nullptr && Action_->ByUser();
    if (!ok && Action_ != nullptr && !byUser) {
        Action_->SiteFailed(Site);
    }
    // The network message comes once per call of the module, not once per
    // page: a check or an update may read up to five pages. A user who
    // chose to go on is not told of the network.
    if (!ok && !MessageShown_ && !byUser) {
        MessageShown_ = true;
        HTTP_.ShowNetworkMessage();
    }
    // Lower-casing here lets every marker and word search below use lower-case text; a failed
    // request yields an empty page.
    Page = qv::AsciiLower(std::move(Page));
    return ok;
}

std::vector<TDayForecast> TdmWeather::ReadMobileForecast(const std::string& Page) {
    // The guard exists before parsing, so Texts is emptied even when the parser or
    // MobileForecastTexts throws; the returned days are built before the guard runs.
    const ClearOnExit clearTexts(Texts);
    // Drops leftovers before the parser's text event appends this page's runs.
    Texts.clear();
    HTMLParser.SetHTMLText(Page);
    HTMLParser.Parse();
    return MobileForecastTexts(Texts, Today());
}

bool TdmWeather::CheckFiveDay(const std::string& city, const std::string& country,
                              const std::string& stateName, const std::string& abbreviation) {
    if (!FiveDayConfigured_) {
        return false;
    }
    bool first = true;
    // Queries with the state name, then its abbreviation, then the country, stopping at the first
    // page that holds a forecast; only the first page goes to LogPage_.
    for (const std::string* state : {&stateName, &abbreviation, &country}) {
        std::string page;
        const bool ok =
            GetWeatherPage(Pages_.FiveDay, BuildWeatherURL(kFiveDayTemplate, city, *state), page);
        if (first && LogPage_) {
            LogPage_(page);
        }
        first = false;
        // An empty page of a failed request knows nothing; a page knows the
        // place when it holds its forecast.
        if (!ok || KnowsNoPlace(page)) {
            continue;
        }
        if (!FiveDayForecastTexts(page).empty()) {
            return true;
        }
        // A fetched page that is neither a no-such-place answer nor a forecast marks the result
        // Unreadable, and the next query is still tried.
        Action_->Unreadable();
    }
    return false;
}

bool TdmWeather::CheckMobile(const std::string& city, const std::string& country,
                             const std::string& stateName, const std::string&) {
    if (!MobileConfigured_) {
        return false;
    }
    bool first = true;
    // Source B tries the state name and then the country; the abbreviation is not used.
    for (const std::string* state : {&stateName, &country}) {
        std::string page;
        const bool ok =
            GetWeatherPage(Pages_.Mobile, BuildWeatherURL(kMobileTemplate, city, *state), page);
        if (first && LogPage_) {
            LogPage_(page);
        }
        first = false;
        if (!ok || contains(page, "not found")) {
            continue;
        }
        // A page counts only when it holds "observed at" and its text runs give at least one day
        // forecast.
        if (contains(page, "observed at") && !ReadMobileForecast(page).empty()) {
            return true;
        }
        Action_->Unreadable();
    }
    return false;
}

bool TdmWeather::CheckSourceC(const std::string&, const std::string&, const std::string&,
                              const std::string&) {
    return false;
}

bool TdmWeather::CheckSourceD(const std::string&, const std::string&, const std::string&,
                              const std::string&) {
    return false;
}

void TdmWeather::StoreDay(std::int32_t IDLocation, int DayOffset, const std::string& Text) {
    TWeatherDetails details;
    ClassifyWeather(details, Text);
    // The forecast date is Today plus the day's offset; an exception from StoreWeather passes to
    // the caller.
    Data_.StoreWeather(IDLocation, Today() + DayOffset, details);
}

bool TdmWeather::ParseFiveDay(const std::string& Page, std::int32_t IDLocation) {
    if (LogPage_) {
        LogPage_(Page);
    }
    bool stored = false;
    const std::vector<std::string> days = FiveDayForecastTexts(Page);
    // Row i is stored for Today + i, the first row being today.
    for (std::size_t i = 0; i < days.size(); ++i) {
        // A row that cannot be posted is passed over; only saved days count.
        try {
            StoreDay(IDLocation, static_cast<int>(i), days[i]);
            stored = true;
        } catch (const std::exception&) {
        }
    }
    return stored;
}

bool TdmWeather::UpdateFiveDay(std::int32_t IDLocation) {
    if (!FiveDayConfigured_) {
        return false;
    }
    // The update tries state name, country and abbreviation, an order other than CheckFiveDay's,
    // and stops at the first page from which a day was stored.
    for (const std::string* state : {&StateName, &Country, &Abbreviation}) {
        std::string page;
        if (!GetWeatherPage(Pages_.FiveDay, BuildWeatherURL(kFiveDayTemplate, City, *state),
                            page)) {
            continue;
        }
        if (ParseFiveDay(page, IDLocation)) {
            return true;
        }
        // A page with a forecast table whose rows all failed to store is not counted unreadable;
        // only a page with neither a table nor the no-place words is.
        if (!KnowsNoPlace(page) && FiveDayForecastTexts(page).empty()) {
            Action_->Unreadable();
        }
    }
    return false;
}

bool TdmWeather::UpdateMobile(std::int32_t IDLocation) {
    if (!MobileConfigured_) {
        return false;
    }
    std::string page;
    // Only the state name is queried; a failed request ends source B at once.
    if (!GetWeatherPage(Pages_.Mobile, BuildWeatherURL(kMobileTemplate, City, StateName), page)) {
        return false;
    }
    bool stored = false;
    // A failed post reaches the caller.
    for (const TDayForecast& day : ReadMobileForecast(page)) {
        StoreDay(IDLocation, day.DayOffset, day.Text);
        stored = true;
    }
    // With no day stored and no "not found" on the page, the action's result becomes Unreadable.
    if (!stored && !contains(page, "not found")) {
        Action_->Unreadable();
    }
    return stored;
}

bool TdmWeather::UpdateSourceC(std::int32_t) {
    return false;
}

bool TdmWeather::UpdateSourceD(std::int32_t) {
    return false;
}

void TdmWeather::HTMLParserFoundText(TzqHTMLParser&, const std::string& Text) {
    std::string kept;
    // Now_ is read for each run, so "now" becomes the clock's current day name.
    if (ForecastTextRun(Text, Now_(), kept)) {
        Texts.push_back(std::move(kept));
    }
}
