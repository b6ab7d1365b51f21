// The earth viewer's setup program as a damaged download or a crafted file
// may be: the input is the whole setup file, code and payload. Every file
// it yields must lie within the input, after the first entry and before the
// trailer, in order and without overlap.
#include <cstdint>

#include "earthview/setup_payload.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file = qvfuzz::AsText(data, size);
    // The digest check reads the same trailer: it must not read outside the
    // input either, whatever the first entry's offset says.
    (void)SetupPayloadIntact(file);
    const auto files = ReadSetupPayload(file);
    if (!files) {
        return 0;
    }
    qvfuzz::Require(!files->empty() && size >= kSetupTrailerBytes);
    std::uint64_t end = 0;
    for (const TPayloadFile& f : *files) {
        qvfuzz::Require(!f.Name.empty() && f.Offset >= end &&
                        f.Offset <= size - kSetupTrailerBytes &&
                        f.Size <= size - kSetupTrailerBytes - f.Offset);
        end = f.Offset + f.Size;
    }
    qvfuzz::Require(end == size - kSetupTrailerBytes);
    return 0;
}
