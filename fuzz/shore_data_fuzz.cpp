// A binned shoreline, river or border file as a crafted or damaged disk may
// hold it: opened from memory as each kind, its bins read and filled into
// level rasters. The input is a netCDF classic file; other encodings go to
// the HDF5 library, which is not this project's code, and are left out.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "earthview/shore_data.h"
#include "earthview/shore_fill.h"

namespace {

// Bins read from one input, so that one input cannot take long.
constexpr int kMaxBinsRead = 64;

void ReadBins(TBinnedLines& lines) {
    int read = 0;
    for (int row = 0; row < lines.BinsDown() && read < kMaxBinsRead; ++row) {
        for (int col = 0; col < lines.BinsAcross() && read < kMaxBinsRead; ++col) {
            const TLineBin& bin = lines.Bin(row, col);
            if (bin.Segments.empty()) {
                continue;
            }
            ++read;
            // The bin as a whole, and a raster of a corner of it, shifted by
            // a turn of the globe.
            TLevelRaster whole(32, 32, bin.WestDeg, bin.SouthDeg + bin.SizeDeg, bin.SizeDeg / 32);
            FillBin(whole, bin, bin.WestDeg);
            TLevelRaster corner(16, 16, bin.WestDeg - 360 + bin.SizeDeg / 3,
                                bin.SouthDeg + bin.SizeDeg / 2, bin.SizeDeg / 64);
            FillBin(corner, bin, bin.WestDeg - 360);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4 || std::memcmp(data, "CDF", 3) != 0) {
        return 0;
    }
    for (const TBinnedLines::TKind kind : {TBinnedLines::TKind::Shorelines,
                                           TBinnedLines::TKind::Rivers,
                                           TBinnedLines::TKind::Borders}) {
        TBinnedLines lines(data, size, kind);
        if (lines.Valid()) {
            ReadBins(lines);
        }
    }
    return 0;
}
