/*
 * Decides whether an address names a real site, and tells once per run that a feature has none.
 * SiteConfigured parses the address with QUrl, accepts only http or https, lower-cases the host
 * and drops one final dot before checking reserved names. Take and Repeat share the Told_ flag, so
 * whichever comes first logs the text, and a Take after a Repeat gives empty.
 */
#include "web/site_config.h"

#include <QString>
#include <QUrl>

#include <array>
#include <string_view>

#include "services/log.h"

namespace {

bool EndsWithLabel(std::string_view Host, std::string_view Domain) {
    return Host == Domain || (Host.size() > Domain.size() && Host.ends_with(Domain) &&
                              Host[Host.size() - Domain.size() - 1] == '.');
}

// Names that RFC 2606 keeps for examples and for names that must never
// resolve.
bool ReservedExampleHost(std::string_view Host) {
    static constexpr std::array<std::string_view, 5> kReserved = {
        "example", "invalid", "example.com", "example.net", "example.org"};
    for (const std::string_view domain : kReserved) {
        if (EndsWithLabel(Host, domain)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool SiteConfigured(const std::string& Address) {
    const QUrl url(QString::fromStdString(Address));
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https")) {
        return false;
    }
    // A fully qualified name may end in a dot.
    std::string host = url.host().toLower().toStdString();
    if (!host.empty() && host.back() == '.') {
        host.pop_back();
    }
    return !host.empty() && !ReservedExampleHost(host);
}

std::string TNotConfiguredNotice::Take(const char* Instead) {
    if (Told_) {
        return {};
    }
    Told_ = true;
    const std::string text = Instead != nullptr ? Instead : Text_;
    Log(text);
    return text;
}

std::string TNotConfiguredNotice::Repeat(const char* Instead) {
    const std::string text = Instead != nullptr ? Instead : Text_;
    if (!Told_) {
        Told_ = true;
        Log(text);
    }
    return text;
}
