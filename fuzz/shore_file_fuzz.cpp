// A binned shoreline, river or border file as a whole netCDF file, as a
// crafted or damaged disk may hold it: opened through the netCDF library
// as each kind of set, every bin read and filled into a level raster. The
// bounds of a set hold whatever the file says: a set that opens lists no
// bin beyond them, and what its cache keeps stays within its bound.
//
// The library's own header reader allocates (and clears) what a header
// claims, a name of gigabytes among them, and divides by a variable's type
// size unchecked, before this system's reader sees the file; that is the
// library's, not fuzzed here. Only inputs whose classic header (CDF-1 or
// CDF-2) is well formed within the input go on; what the variables then
// say is this system's to check. The tests of
// tests/earthview/globe_test.cpp make the crafted files beyond that.
#include <cstdint>
#include <string>

#include "earthview/shore_data.h"
#include "earthview/shore_fill.h"
#include "fuzz_support.h"

namespace {

// Reads a classic netCDF header, each count checked against what is left.
class THeader {
  public:
    THeader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool HoldsTogether() {
        if (size_ < 8 || data_[0] != 'C' || data_[1] != 'D' || data_[2] != 'F' ||
            (data_[3] != 1 && data_[3] != 2)) {
            return false;
        }
        offsetBytes_ = data_[3] == 2 ? 8 : 4;
        at_ = 8;  // magic and the record count
        // Dimensions: a length of 0 is the record dimension, at most one.
        std::uint32_t dimensions = 0, records = 0;
        return List(0x0A,
                    [&] {
                        std::uint32_t length = 0;
                        ++dimensions;
                        return Name() && Number(length) && (length != 0 || ++records == 1);
                    }) &&
               List(0x0C, [this] { return Attribute(); }) &&  // global attributes
               List(0x0B, [&] {                               // variables
                   std::uint32_t dims = 0, type = 0;
                   if (!Name() || !Number(dims) || dims > dimensions) {
                       return false;
                   }
                   for (std::uint32_t d = 0; d < dims; ++d) {
                       std::uint32_t id = 0;
                       if (!Number(id) || id >= dimensions) {
                           return false;
                       }
                   }
                   return List(0x0C, [this] { return Attribute(); }) && Number(type) && type >= 1 &&
                          type <= 6 && Skip(4) && Skip(offsetBytes_);
               });
    }

  private:
    bool Number(std::uint32_t& value) {
        if (size_ - at_ < 4) {
            return false;
        }
        value = std::uint32_t{data_[at_]} << 24 | std::uint32_t{data_[at_ + 1]} << 16 |
                std::uint32_t{data_[at_ + 2]} << 8 | data_[at_ + 3];
        at_ += 4;
        return true;
    }
    bool Skip(std::uint64_t bytes) {
        if (bytes > size_ - at_) {
            return false;
        }
        at_ += static_cast<std::size_t>(bytes);
        return true;
    }
    // A name: its length, then its bytes padded to four.
    bool Name() {
        std::uint32_t length = 0;
        return Number(length) && Skip((std::uint64_t{length} + 3) / 4 * 4);
    }
    bool Attribute() {
        static constexpr std::uint64_t kTypeBytes[] = {0, 1, 1, 2, 4, 4, 8};
        std::uint32_t type = 0, count = 0;
        return Name() && Number(type) && type >= 1 && type <= 6 && Number(count) &&
               Skip((std::uint64_t{count} * kTypeBytes[type] + 3) / 4 * 4);
    }
    // A list: its tag (or none) and its count, then each element.
    template <typename TElement>
    bool List(std::uint32_t tag, TElement element) {
        std::uint32_t found = 0, count = 0;
        if (!Number(found) || !Number(count) || (found != tag && (found != 0 || count != 0))) {
            return false;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            if (!element()) {
                return false;
            }
        }
        return true;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    std::uint64_t offsetBytes_ = 4;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!THeader(data, size).HoldsTogether()) {
        return 0;
    }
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
