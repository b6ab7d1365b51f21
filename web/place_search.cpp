#include "web/place_search.h"

#include <QByteArray>

#include <string_view>

#include "platform/ascii_text.h"
#include "services/registry_store.h"
#include "web/http.h"
#include "web/remote_options.h"

namespace {

constexpr std::string_view kQueryMarker = "{query}";

}  // namespace

TdmGESearch::TdmGESearch(const TdmRemoteOpt& RemoteOpt, THTTP& HTTP)
    : RemoteOpt_(RemoteOpt), HTTP_(HTTP) {}

void TdmGESearch::BuildSearchURL(const std::string& Query, std::string& URL) const {
    URL = ReadCurrentUserString(RemoteOpt_.GetRemoteOption("GESearchKey"),
                                RemoteOpt_.GetRemoteOption("GESearchName"),
                                RemoteOpt_.GetRemoteOption("DefaultGESearch"));
    const auto at = qv::FindNoCase(URL, kQueryMarker);
    if (at != std::string::npos) {
        // Encoded whole, so that no character of the query can end the
        // query value or start another parameter.
        URL.replace(at, kQueryMarker.size(),
                    QByteArray::fromStdString(Query).toPercentEncoding().toStdString());
    }
}

std::string TdmGESearch::EncodeURLChars(const std::string& Text) {
    return qv::ReplaceAll(qv::ReplaceAll(Text, " ", "%20"), ",", "%2C");
}

bool TdmGESearch::Configured() const {
    std::string url;
    BuildSearchURL("", url);
    return SiteConfigured(url);
}

std::string TdmGESearch::NotConfiguredNotice(bool ViewShown) {
    if (Configured()) {
        return {};
    }
    return Notice_.Repeat(ViewShown ? kPlaceSearchNotConfiguredViewText : nullptr);
}

void TdmGESearch::Search(const std::string& Query, std::string& KML) {
    KML.clear();
    std::string url;
    BuildSearchURL(Query, url);
    if (SiteConfigured(url)) {
        HTTP_.GetToString(EncodeURLChars(url), KML, false);
    }
}
