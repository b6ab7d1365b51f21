#include "web/place_search.h"

#include <QByteArray>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "services/registry_store.h"
#include "web/http.h"
#include "web/remote_options.h"

namespace {

constexpr std::string_view kQueryMarker = "{query}";

std::string::size_type findNoCase(const std::string& text, std::string_view word) {
    const auto at =
        std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) ==
                   std::tolower(static_cast<unsigned char>(b));
        });
    return at == text.end() ? std::string::npos
                            : static_cast<std::string::size_type>(at - text.begin());
}

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
    for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
    }
}

}  // namespace

TdmGESearch::TdmGESearch(const TdmRemoteOpt& RemoteOpt, THTTP& HTTP)
    : RemoteOpt_(RemoteOpt), HTTP_(HTTP) {}

void TdmGESearch::BuildSearchURL(const std::string& Query, std::string& URL) {
    URL = ReadCurrentUserString(RemoteOpt_.GetRemoteOption("GESearchKey"),
                                RemoteOpt_.GetRemoteOption("GESearchName"),
                                RemoteOpt_.GetRemoteOption("DefaultGESearch"));
    const auto at = findNoCase(URL, kQueryMarker);
    if (at != std::string::npos) {
        // Encoded whole, so that no character of the query can end the
        // query value or start another parameter.
        URL.replace(at, kQueryMarker.size(),
                    QByteArray::fromStdString(Query).toPercentEncoding().toStdString());
    }
}

std::string TdmGESearch::EncodeURLChars(const std::string& Text) {
    std::string encoded = Text;
    replaceAll(encoded, " ", "%20");
    replaceAll(encoded, ",", "%2C");
    return encoded;
}

void TdmGESearch::Search(const std::string& Query, std::string& KML) {
    std::string url;
    BuildSearchURL(Query, url);
    HTTP_.GetToString(EncodeURLChars(url), KML, false);
}
