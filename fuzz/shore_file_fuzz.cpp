// A binned shoreline, river or border file as a whole netCDF file, as a
// crafted or damaged disk may hold it: opened through the netCDF library
// as each kind of set, every bin read and filled into a level raster. The
// bounds of a set hold whatever the file says: a set that opens lists no
// bin beyond them, and what its cache keeps stays within its bound.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "earthview/shore_data.h"
#include "earthview/shore_fill.h"
#include "fuzz_support.h"

namespace {

int MemoryFile() {
    static const int fd = ::memfd_create("qv-shore-fuzz", MFD_CLOEXEC);
    qvfuzz::Require(fd >= 0);
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = MemoryFile();
    qvfuzz::Require(::ftruncate(fd, 0) == 0 &&
                    ::pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    for (const auto kind : {TBinnedLines::TKind::Shorelines, TBinnedLines::TKind::Rivers}) {
        TBinnedLines lines(path, kind);
        if (!lines.Valid()) {
            continue;
        }
        TLevelRaster raster(32, 16, 0, 90, 360.0 / 32);
        for (int row = 0; row < lines.BinsDown(); ++row) {
            for (int col = 0; col < lines.BinsAcross(); ++col) {
                const TLineBin& bin = lines.Bin(row, col);
                qvfuzz::Require(static_cast<std::int64_t>(bin.Segments.size()) <=
                                TBinnedLines::kMaxBinSegments);
                FillBin(raster, bin, bin.WestDeg);
                qvfuzz::Require(lines.CachedBytes() <=
                                TBinnedLines::kMaxCachedBytes + 64 * TBinnedLines::kMaxBinPoints);
            }
        }
    }
    return 0;
}
