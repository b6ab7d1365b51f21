#pragma once

#include <functional>
#include <string>

#include "web/site_config.h"

class THTTP;
class TdmRemoteOpt;

// The place search: a place name goes to a map search on the web, which
// answers with a KML text describing the place found. The address template
// is the one Google Earth has been configured with in the current user's
// registry, or else the remote options' default; "{query}" marks where the
// searched text goes.
class TdmGESearch {
  public:
    TdmGESearch(const TdmRemoteOpt& RemoteOpt, THTTP& HTTP);
    TdmGESearch(const TdmGESearch&) = delete;
    TdmGESearch& operator=(const TdmGESearch&) = delete;

    // Whether the search address names a site. Without one nothing is
    // requested: the user is to enter the place's coordinates.
    bool Configured() const;
    // When the search is not configured: its text, every time it is asked
    // (logged the first time in a run); empty while it is configured. The
    // text says what the user can do instead: fly the view while it shows
    // (ViewShown), else type the coordinates.
    std::string NotConfiguredNotice(bool ViewShown);

    // KML receives the answer, or an empty text when the request failed
    // (the network message has then been shown), the user stopped the wait
    // (Stopped) or the search is not configured (nothing was requested).
    // Place names the place as the waiting text says it ("Springfield,
    // Illinois"); the query when empty.
    void Search(const std::string& Query, std::string& KML, const std::string& Place = {});

    // Told what a search waits for when it asks the site ("Searching for
    // Springfield, Illinois..."), and an empty text when the wait is over;
    // the window shows it in its status bar with the way to stop it.
    std::function<void(const std::string& Text)> OnWaiting;
    // While a search waits: ends its request at once. The search answers
    // empty, without the network message: the user chose to stop it.
    void Stop();
    // Whether the last search was stopped by the user before its answer came.
    bool Stopped() const { return Stopped_; }
    // The search address: the template with its first "{query}" (found
    // without regard to case) replaced by the query, percent-encoded as
    // UTF-8 (all but letters, digits and "-._~"). Before EncodeURLChars.
    void BuildSearchURL(const std::string& Query, std::string& URL) const;
    // Every blank as "%20", then every comma as "%2C".
    static std::string EncodeURLChars(const std::string& Text);

  private:
    const TdmRemoteOpt& RemoteOpt_;
    THTTP& HTTP_;
    TNotConfiguredNotice Notice_{kPlaceSearchNotConfiguredText};
    bool Waiting_ = false;
    bool Stopped_ = false;
};
