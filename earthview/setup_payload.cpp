#include "setup_payload.h"

#include <cstring>

namespace {

std::uint64_t NumberAt(std::string_view bytes, std::uint64_t at, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<unsigned>(i)]);
    }
    return value;
}

}  // namespace

std::optional<std::vector<TPayloadFile>> ReadSetupPayload(std::string_view File) {
    const std::uint64_t size = File.size();
    if (size < kSetupTrailerBytes ||
        std::memcmp(File.data() + size - 8, kSetupPayloadMarker, 8) != 0) {
        return std::nullopt;
    }
    // Every number below comes from the file: each is checked against what
    // is left before it is added to anything.
    const std::uint64_t end = size - kSetupTrailerBytes;
    std::uint64_t at = NumberAt(File, end, 8);
    if (at >= end) {
        return std::nullopt;
    }
    std::vector<TPayloadFile> files;
    while (at < end) {
        if (end - at < 12) {
            return std::nullopt;
        }
        const std::uint64_t nameLength = NumberAt(File, at, 4);
        if (nameLength == 0 || nameLength > end - at - 12) {
            return std::nullopt;
        }
        TPayloadFile file;
        file.Name = std::string(File.substr(at + 4, nameLength));
        file.Size = NumberAt(File, at + 4 + nameLength, 8);
        file.Offset = at + 4 + nameLength + 8;
        if (file.Size > end - file.Offset || file.Name.find('/') != std::string::npos ||
            file.Name.find('\0') != std::string::npos || file.Name.front() == '.') {
            return std::nullopt;
        }
        at = file.Offset + file.Size;
        files.push_back(std::move(file));
    }
    return files;
}
