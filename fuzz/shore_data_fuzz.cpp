// A binned shoreline, river or border file as a crafted or damaged disk may
// hold it: its variables read as each kind of set, its bins read and filled
// into level rasters.
//
// The input is the file's variables, one after the other: the name, a NUL,
// 'i' (32-bit) or 's' (16-bit), the element count as four bytes (little
// endian), then the elements (little endian). A count beyond the input's
// end gives the elements that are there, as a file's variables have the
// length of their data. The netCDF library's own parsing of the file is
// not this project's code and is not fuzzed here; the reader checks what
// the library reports, which is what this feeds it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "earthview/shore_data.h"
#include "earthview/shore_fill.h"

namespace {

struct TArray {
    bool wide = false;  // 32-bit elements
    const std::uint8_t* data = nullptr;
    std::int64_t length = 0;
};

class TInputSource final : public TBinnedSource {
  public:
    TInputSource(const std::uint8_t* data, std::size_t size) {
        std::size_t at = 0;
        while (at < size) {
            const auto* nul = static_cast<const std::uint8_t*>(std::memchr(data + at, 0, size - at));
            if (nul == nullptr || static_cast<std::size_t>(nul - data) + 6 > size) {
                break;
            }
            const std::string name(reinterpret_cast<const char*>(data + at),
                                   static_cast<std::size_t>(nul - (data + at)));
            at = static_cast<std::size_t>(nul - data) + 1;
            TArray array;
            array.wide = data[at] == 'i';
            std::uint32_t count = 0;
            for (int i = 0; i < 4; ++i) {
                count |= static_cast<std::uint32_t>(data[at + 1 + static_cast<std::size_t>(i)])
                         << (8 * i);
            }
            at += 5;
            const std::size_t width = array.wide ? 4 : 2;
            const std::size_t there = (size - at) / width;
            array.data = data + at;
            array.length = static_cast<std::int64_t>(std::min<std::size_t>(count, there));
            at += static_cast<std::size_t>(array.length) * width;
            arrays_[name] = array;
        }
    }

    std::int64_t Length(const std::string& Name) override {
        const auto found = arrays_.find(Name);
        return found == arrays_.end() ? -1 : found->second.length;
    }
    bool Read(const std::string& Name, std::int64_t Start, std::int64_t Count,
              std::int32_t* Out) override {
        return Copy(Name, Start, Count, Out);
    }
    bool Read(const std::string& Name, std::int64_t Start, std::int64_t Count,
              std::int16_t* Out) override {
        return Copy(Name, Start, Count, Out);
    }

  private:
    // As the netCDF library does: a value that does not fit the type asked
    // for is a read error.
    template <typename T>
    bool Copy(const std::string& name, std::int64_t start, std::int64_t count, T* out) const {
        const auto found = arrays_.find(name);
        if (found == arrays_.end() || start < 0 || count < 0 ||
            start > found->second.length - count) {
            return false;
        }
        const TArray& a = found->second;
        const std::size_t width = a.wide ? 4 : 2;
        for (std::int64_t i = 0; i < count; ++i) {
            const std::uint8_t* p = a.data + static_cast<std::size_t>(start + i) * width;
            std::int32_t value = 0;
            if (a.wide) {
                value = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) |
                                                  static_cast<std::uint32_t>(p[1]) << 8 |
                                                  static_cast<std::uint32_t>(p[2]) << 16 |
                                                  static_cast<std::uint32_t>(p[3]) << 24);
            } else {
                value = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
            }
            if (value < INT16_MIN && sizeof(T) == 2) {
                return false;
            }
            if (value > INT16_MAX && sizeof(T) == 2) {
                return false;
            }
            out[i] = static_cast<T>(value);
        }
        return true;
    }

    std::map<std::string, TArray> arrays_;
};

// Bins looked at and bins with lines read from one input, so that one
// input cannot take long.
constexpr int kMaxBinsVisited = 1024;
constexpr int kMaxBinsRead = 64;

void ReadBins(TBinnedLines& lines) {
    int read = 0;
    int visited = 0;
    for (int row = 0; row < lines.BinsDown() && read < kMaxBinsRead; ++row) {
        for (int col = 0; col < lines.BinsAcross() && read < kMaxBinsRead; ++col) {
            if (++visited > kMaxBinsVisited) {
                return;
            }
            const TLineBin& bin = lines.Bin(row, col);
            if (bin.Segments.empty()) {
                continue;
            }
            ++read;
            // The bin as a whole, and a raster of a part of it whose
            // longitudes are a turn of the globe less.
            TLevelRaster whole(32, 32, bin.WestDeg, bin.SouthDeg + bin.SizeDeg, bin.SizeDeg / 32);
            FillBin(whole, bin, bin.WestDeg);
            TLevelRaster part(16, 16, bin.WestDeg - 360 + bin.SizeDeg / 3,
                              bin.SouthDeg + bin.SizeDeg / 2, bin.SizeDeg / 64);
            FillBin(part, bin, bin.WestDeg - 360);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const TBinnedLines::TKind kind : {TBinnedLines::TKind::Shorelines,
                                           TBinnedLines::TKind::Rivers,
                                           TBinnedLines::TKind::Borders}) {
        TBinnedLines lines(std::make_unique<TInputSource>(data, size), kind);
        if (lines.Valid()) {
            ReadBins(lines);
        }
    }
    return 0;
}
