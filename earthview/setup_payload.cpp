/*
 * Finds and checks the payload that a setup program carries after its own code. TrailerAt
 * recognises the trailer by the marker in the file's last 8 bytes. ReadSetupPayload then walks the
 * entries from the offset the trailer gives up to the trailer. SetupPayloadIntact hashes that same
 * span with SetupPayloadDigest and compares the result with the stored digest. Neither function
 * calls the other, so a successful read does not mean the digest was checked.
 */
#include "setup_payload.h"

#include <QByteArrayView>
#include <QCryptographicHash>

#include <cstring>

namespace {

// Reads size bytes starting at at as a little-endian number, taking the last byte first so that it
// ends up most significant: bytes 01 02 give 0x0201. The caller must keep at + size within bytes.
std::uint64_t NumberAt(std::string_view bytes, std::uint64_t at, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<unsigned>(i)]);
    }
    return value;
}

// Where the trailer begins (the end of the entries), when File ends with
// one; 0 otherwise.
std::uint64_t TrailerAt(std::string_view File) {
    const std::uint64_t size = File.size();
    if (size < kSetupTrailerBytes ||
        std::memcmp(File.data() + size - 8, kSetupPayloadMarker, 8) != 0) {
        return 0;
    }
    return size - kSetupTrailerBytes;
}

}  // namespace

std::optional<std::vector<TPayloadFile>> ReadSetupPayload(std::string_view File) {
    const std::uint64_t end = TrailerAt(File);
    if (end == 0) {
        return std::nullopt;
    }
    // Every number below comes from the file: each is checked against what
    // is left before it is added to anything.
    std::uint64_t at = NumberAt(File, end, 8);
    // A first offset equal to end, meaning no entries, also counts as no payload.
    if (at >= end) {
        return std::nullopt;
    }
    std::vector<TPayloadFile> files;
    while (at < end) {
        // These twelve bytes are the name length and the size. After this check end - at is at
        // least 12, so the subtraction on the next test cannot wrap.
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
        // A name containing '/' or a NUL, or starting with a dot (which covers '.' and '..'),
        // refuses the whole payload.
        if (file.Size > end - file.Offset || file.Name.find('/') != std::string::npos ||
            file.Name.find('\0') != std::string::npos || file.Name.front() == '.') {
            return std::nullopt;
        }
        // Because Size is at most end - Offset, at never passes end, so the loop stops exactly at
        // the trailer.
        at = file.Offset + file.Size;
        files.push_back(std::move(file));
    }
    return files;
}

bool SetupPayloadIntact(std::string_view File) {
    const std::uint64_t end = TrailerAt(File);
    if (end == 0) {
        return false;
    }
    const std::uint64_t first = NumberAt(File, end, 8);
    if (first > end) {
        return false;
    }
    return SetupPayloadDigest(File.substr(first, end - first)) ==
           File.substr(end + 8, kSetupDigestBytes);
}

std::string SetupPayloadDigest(std::string_view Entries) {
    return QCryptographicHash::hash(QByteArrayView(Entries.data(), Entries.size()),
                                    QCryptographicHash::Sha256)
        .toStdString();
}
