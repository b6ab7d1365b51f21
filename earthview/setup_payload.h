#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The setup program carries its files after its own code: for each file its
// name's length (32 bits), its name, its size (64 bits) and its bytes; then
// the offset of the first entry (64 bits) and the marker. Numbers are
// little-endian.
inline constexpr char kSetupPayloadMarker[8] = {'Q', 'V', 'S', 'E', 'T', 'U', 'P', '1'};
inline constexpr std::uint64_t kSetupTrailerBytes = 16;

// One file of the payload: its name and where its bytes lie in the setup
// program.
struct TPayloadFile {
    std::string Name;
    std::uint64_t Offset = 0;
    std::uint64_t Size = 0;
};

// The files that the setup program File carries, each offset and size
// checked against File's length. None when it carries none or its payload
// does not hold together: the entries must fill the space between the first
// entry and the trailer exactly, and a name is a plain file name (no
// folder, not hidden).
std::optional<std::vector<TPayloadFile>> ReadSetupPayload(std::string_view File);
