// Files whose version information is read: the earth viewer's plugin (or
// whatever lies in its place) and the programs, read as 64-bit ELF files
// for their section ".qv_version". The input is the whole file. The
// reader must never allocate more than the file could give it, whatever
// its section table says; it either finds a version block or reads the
// file as having none.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "services/version_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> list;
    ReadVersionInfo(list, qvfuzz::InputAsFile(data, size));
    qvfuzz::Require(list.size() <= 14);
    return 0;
}
