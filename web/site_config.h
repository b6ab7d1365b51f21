#pragma once

#include <string>
#include <utility>

// Whether the program was given a site for a feature. A deployment names the
// sites when it configures the build (web/CMakeLists.txt) and the maker's
// remote options may name addresses of their own; an address that names no
// site is "not configured": nothing is requested from it, and the user is
// told so in plain words instead of being shown the network message.

// True for an http or https address with a host that is not a name reserved
// for examples and documentation: the top-level domains "example" and
// "invalid" and the domains example.com, example.net and example.org (no
// deployment serves under them). An empty address, a bare path and any
// other scheme are no site either.
bool SiteConfigured(const std::string& Address);

// What the user is told, in the status bar and the log, the first time in a
// run that a feature without a site is used.
inline constexpr const char* kWeatherNotConfiguredText =
    "No weather source is configured for this installation; days are rated without weather.";
inline constexpr const char* kPlaceSearchNotConfiguredText =
    "Place search is not configured; enter the place's coordinates.";
// The same while the earth view shows: a new place then takes the view's
// centre, and its dialog asks no coordinates.
inline constexpr const char* kPlaceSearchNotConfiguredViewText =
    "Place search is not configured; fly there, or untick Google Earth to type coordinates.";
inline constexpr const char* kUpgradeNotConfiguredText = "Upgrade check is not configured.";
inline constexpr const char* kGEDownloadNotConfiguredText =
    "Google Earth is not installed, and its download is not configured.";

// Tells once per program run that a feature has no site: the first Take
// logs the text and gives it for the status bar; every later one gives an
// empty text, so that a feature used again and again does not say it again.
// A command that does nothing but for its site (a click that would ask it)
// uses Repeat instead: the text every time, so that each click says why
// nothing happens, logged the first time only. A feature whose advice
// depends on where it was used passes the words that fit (Instead) in place
// of its usual text.
class TNotConfiguredNotice {
  public:
    explicit TNotConfiguredNotice(std::string Text) : Text_(std::move(Text)) {}

    std::string Take(const char* Instead = nullptr);
    std::string Repeat(const char* Instead = nullptr);

  private:
    std::string Text_;
    bool Told_ = false;
};
