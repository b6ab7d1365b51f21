#pragma once

#include <cstdint>

// The setup program carries its files after its own code: for each file its
// name's length (32 bits), its name, its size (64 bits) and its bytes; then
// the offset of the first entry (64 bits) and the marker. Numbers are
// little-endian.
inline constexpr char kSetupPayloadMarker[8] = {'Q', 'V', 'S', 'E', 'T', 'U', 'P', '1'};
inline constexpr std::uint64_t kSetupTrailerBytes = 16;
