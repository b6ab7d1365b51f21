#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The setup program carries its files after its own code: for each file its
// name's length (32 bits), its name, its size (64 bits) and its bytes; then
// the offset of the first entry (64 bits), the SHA-256 digest of the entries
// (every name, size and byte, from the first entry up to that offset) as the
// packer made it when the setup program was built, and the marker. Numbers
// are little-endian.
inline constexpr char kSetupPayloadMarker[8] = {'Q', 'V', 'S', 'E', 'T', 'U', 'P', '2'};
inline constexpr std::uint64_t kSetupDigestBytes = 32;
inline constexpr std::uint64_t kSetupTrailerBytes = 8 + kSetupDigestBytes + 8;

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
// folder, not hidden). The digest is not checked here (SetupPayloadIntact).
std::optional<std::vector<TPayloadFile>> ReadSetupPayload(std::string_view File);

// Whether the entries of File are those its setup program was built with:
// their digest equals the one in the trailer. False without a trailer or
// with a first entry that lies outside the file.
bool SetupPayloadIntact(std::string_view File);

// The digest of the entries as the trailer holds it (SHA-256, 32 bytes).
std::string SetupPayloadDigest(std::string_view Entries);
