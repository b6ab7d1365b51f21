// Build tool: appends the viewer's files to the setup program's code.
// Usage: pack_setup OUTPUT STUB FILE...
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "setup_payload.h"

namespace {

void PutNumber(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: pack_setup OUTPUT STUB FILE...\n";
        return 2;
    }
    const std::filesystem::path output = argv[1];
    const std::filesystem::path partial = output.string() + ".part";
    {
        std::ifstream stub(argv[2], std::ios::binary);
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!stub || !out) {
            std::cerr << "pack_setup: cannot open the stub or the output\n";
            return 1;
        }
        out << stub.rdbuf();
        const auto payloadStart = static_cast<std::uint64_t>(out.tellp());
        std::string entries;
        for (int i = 3; i < argc; ++i) {
            std::ifstream in(argv[i], std::ios::binary);
            if (!in) {
                continue;  // a missing picture leaves the globe without it
            }
            const std::string bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
            const std::string name = std::filesystem::path(argv[i]).filename().string();
            PutNumber(entries, name.size(), 4);
            entries += name;
            PutNumber(entries, bytes.size(), 8);
            entries += bytes;
        }
        std::string trailer;
        PutNumber(trailer, payloadStart, 8);
        // Made now, from the files as they are built: the setup program
        // compares what it carries with it before it installs anything.
        trailer += SetupPayloadDigest(entries);
        trailer.append(kSetupPayloadMarker, sizeof(kSetupPayloadMarker));
        out << entries << trailer;
        if (!out) {
            std::cerr << "pack_setup: writing failed\n";
            return 1;
        }
    }
    std::filesystem::permissions(
        partial, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                     std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                     std::filesystem::perms::others_exec);
    std::filesystem::rename(partial, output);
    return 0;
}
