// The place-search address: a template from the remote options (or the
// user's Google Earth settings) with the searched text put in.
#include <string>

#include "fuzz_support.h"
#include "no_dialogs.h"
#include "services/registry_store.h"
#include "web/http.h"
#include "web/place_search.h"
#include "web/remote_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registrySet = [] {
        // Never the user's own settings.
        SetCurrentUserRegistryFile((qvfuzz::WorkFolder() / "registry.ini").string());
        return true;
    }();
    (void)registrySet;
    const auto parts = qvfuzz::Parts(qvfuzz::AsText(data, size), 2);
    qvfuzz::NoDialogs dialogs;
    THTTP http(dialogs, "Quorvane 6");
    // No options file in this folder: the list holds only what is set here.
    TdmRemoteOpt options(http, (qvfuzz::WorkFolder() / "none").string() + "/");
    options.Options = {"DefaultGESearch=" + std::string(parts[0])};
    TdmGESearch search(options, http);
    std::string url;
    search.BuildSearchURL(std::string(parts[1]), url);
    const std::string encoded = TdmGESearch::EncodeURLChars(url);
    qvfuzz::Require(encoded.find_first_of(" ,") == std::string::npos);
    return 0;
}
