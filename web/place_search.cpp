/*
 * Runs the place search: the address template is read through the registry keys named in the
 * remote options, the query goes in, and the address is fetched through THTTP with the network
 * message turned off. TWaitShown keeps Waiting_ true and the waiting text shown for exactly the
 * span of the request. While GetToString waits, the event loop keeps running, so Stop can come
 * from a handler at that time and abort only that request. Search then shows the network message
 * itself, but only when the user did not stop the wait.
 */
#include "web/place_search.h"

#include <QByteArray>

#include <functional>
#include <string>
#include <string_view>

#include "platform/ascii_text.h"
#include "services/registry_store.h"
#include "web/http.h"
#include "web/remote_options.h"

namespace {

// FindNoCase matches this without regard to case, and only its first occurrence is replaced.
constexpr std::string_view kQueryMarker = "{query}";

// The waiting text from the start of a request to its end, also after an
// error.
class TWaitShown {
  public:
    // Waiting_ is set before the handler runs, so a Stop called from inside the handler already
    // finds a wait under way.
    TWaitShown(const std::function<void(const std::string&)>& OnWaiting, bool& Waiting,
               const std::string& Text)
        : OnWaiting_(OnWaiting), Waiting_(Waiting) {
        Waiting_ = true;
        if (OnWaiting_) {
            OnWaiting_(Text);
        }
    }
    // The destructor runs on every way out of the scope, including an exception, so the status
    // text never stays behind.
    ~TWaitShown() {
        Waiting_ = false;
        if (OnWaiting_) {
            OnWaiting_("");
        }
    }
    TWaitShown(const TWaitShown&) = delete;
    TWaitShown& operator=(const TWaitShown&) = delete;

  private:
    // This is a reference, so a handler assigned during the wait is the one told that the wait is
    // over.
    const std::function<void(const std::string&)>& OnWaiting_;
    bool& Waiting_;
};

}  // namespace

TdmGESearch::TdmGESearch(const TdmRemoteOpt& RemoteOpt, THTTP& HTTP)
    : RemoteOpt_(RemoteOpt), HTTP_(HTTP) {}

void TdmGESearch::BuildSearchURL(const std::string& Query, std::string& URL) const {
    URL = ReadCurrentUserString(RemoteOpt_.GetRemoteOption("GESearchKey"),
                                RemoteOpt_.GetRemoteOption("GESearchName"),
                                RemoteOpt_.GetRemoteOption("DefaultGESearch"));
    // When the template has no marker, the address is used unchanged and the query is dropped.
    const auto at = qv::FindNoCase(URL, kQueryMarker);
    if (at != std::string::npos) {
        // Encoded whole, so that no character of the query can end the
        // query value or start another parameter.
        URL.replace(at, kQueryMarker.size(),
                    QByteArray::fromStdString(Query).toPercentEncoding().toStdString());
    }
}

std::string TdmGESearch::EncodeURLChars(const std::string& Text) {
    // Neither replacement adds a blank or a comma, so the order does not matter: "a b,c" becomes
    // "a%20b%2Cc". The query itself was already percent-encoded, so only the template's own blanks
    // and commas change here.
    return qv::ReplaceAll(qv::ReplaceAll(Text, " ", "%20"), ",", "%2C");
}

bool TdmGESearch::Configured() const {
    std::string url;
    // An empty query leaves only the template to judge.
    BuildSearchURL("", url);
    return SiteConfigured(url);
}

std::string TdmGESearch::NotConfiguredNotice(bool ViewShown) {
    if (Configured()) {
        return {};
    }
    return Notice_.Repeat(ViewShown ? kPlaceSearchNotConfiguredViewText : nullptr);
}

void TdmGESearch::Search(const std::string& Query, std::string& KML, const std::string& Place) {
    // KML is cleared and Stopped_ reset first, so every early return answers empty and Stopped()
    // describes only this search.
    KML.clear();
    Stopped_ = false;
    std::string url;
    BuildSearchURL(Query, url);
    if (!SiteConfigured(url)) {
        return;
    }
    bool answered = false;
    {
        const TWaitShown wait(OnWaiting, Waiting_,
                              "Searching for " + (Place.empty() ? Query : Place) + "...");
        // Silent: a wait the user stopped is no failure to report.
        answered = HTTP_.GetToString(EncodeURLChars(url), KML, true);
    }
    // The wait scope has already ended here, so the waiting text is cleared before the message
    // shows.
    if (!answered && !Stopped_) {
        HTTP_.ShowNetworkMessage();
    }
}

void TdmGESearch::Stop() {
    // Outside a request, Stop does nothing and Stopped() stays false.
    if (Waiting_) {
        Stopped_ = true;
        HTTP_.Abort();
    }
}
