// Files whose version information is read: the earth viewer's plugin (or
// whatever lies in its place) and the programs, read as 64-bit ELF files
// for their section ".qv_version". The input is the whole file. The
// reader must never allocate more than the file could give it, whatever
// its section table says; it either finds a version block or reads the
// file as having none.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "services/name_value_list.h"
#include "services/version_info.h"

namespace {

// One file in memory for the whole run, rewritten for every input.
int MemoryFile() {
    static const int fd = ::memfd_create("qv-version-fuzz", MFD_CLOEXEC);
    qvfuzz::Require(fd >= 0);
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = MemoryFile();
    qvfuzz::Require(::ftruncate(fd, 0) == 0 &&
                    ::pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));
    std::vector<std::string> list;
    ReadVersionInfo(list, "/proc/self/fd/" + std::to_string(fd));
    qvfuzz::Require(list.size() <= 14);
    return 0;
}
