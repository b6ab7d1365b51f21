// The remote-options file as it arrives from the maker's site: read at
// start-up, defaults filled in, and the installer's address taken apart.
#include <string>

#include "fuzz_support.h"
#include "no_dialogs.h"
#include "web/http.h"
#include "web/remote_options.h"
#include "web/upgrade.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string folder = qvfuzz::WorkFolder().string() + "/";
    qvfuzz::WriteFile(folder + kRemoteOptionsFileName, qvfuzz::AsText(data, size));
    qvfuzz::NoDialogs dialogs;
    THTTP http(dialogs, "Quorvane 6");
    TdmRemoteOpt options(http, folder);
    for (const auto& [name, value] : RemoteOptionDefaults(options.Sites())) {
        (void)value;
        (void)options.GetRemoteOption(name);
    }
    const std::string fileName = SafeURLFileName(options.GetRemoteOption("Download"));
    qvfuzz::Require(fileName.find('/') == std::string::npos && fileName != "." && fileName != "..");
    (void)THTTP::ExtractURLFileName(options.GetRemoteOption("Download"));
    return 0;
}
