// A binned shoreline, river or border file as a whole netCDF file, as a
// crafted or damaged disk may hold it: opened through the netCDF library
// as each kind of set, every bin read and filled into a level raster. The
// bounds of a set hold whatever the file says: a set that opens lists no
// bin beyond them, and what its cache keeps stays within its bound.
#include <cstdint>
#include <string>

#include "earthview/shore_data.h"
#include "earthview/shore_fill.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = qvfuzz::InputAsFile(data, size);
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
