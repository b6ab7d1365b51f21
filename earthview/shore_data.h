#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Line data of the binned GSHHG files (shorelines, rivers, borders): the
// globe is cut into square bins; each bin holds line segments whose points
// are kept as 1/65535 degree steps from the bin's south-west corner. Bins
// are read from the file only when asked for, and kept.
struct TLineSegment {
    // Shorelines: 1 ocean shore, 2 lake shore, 3 island in a lake, 4 pond
    // on such an island. Rivers and borders: the class of the line.
    int Level = 0;
    std::uint32_t FirstPoint = 0;  // index into TLineBin::LonLatDeg (pairs)
    std::uint32_t PointCount = 0;
};

struct TLineBin {
    std::vector<TLineSegment> Segments;
    // Longitude (0..360) and latitude in degrees, one pair per point.
    std::vector<float> LonLatDeg;
};

class TBinnedLines {
  public:
    enum class TKind { Shorelines, Rivers, Borders };

    // A missing or unreadable file gives an empty set (Valid() false).
    TBinnedLines(const std::string& FileName, TKind Kind);
    ~TBinnedLines();
    TBinnedLines(const TBinnedLines&) = delete;
    TBinnedLines& operator=(const TBinnedLines&) = delete;

    bool Valid() const { return ncid_ >= 0; }
    double BinSizeDeg() const { return binSizeDeg_; }
    int BinsAcross() const { return binsAcross_; }  // bins in 360 degrees of longitude
    int BinsDown() const { return binsDown_; }      // bins in 180 degrees of latitude

    // Bin of row Row (0 at the north pole) and column Col (0 at 0 E,
    // eastwards); an empty bin for a bad index or a read error. The
    // reference holds until the next call.
    const TLineBin& Bin(int Row, int Col);

  private:
    TLineBin ReadBin(int index) const;

    int ncid_ = -1;
    TKind kind_;
    double binSizeDeg_ = 1.0;
    int binsAcross_ = 0;
    int binsDown_ = 0;
    std::vector<std::int32_t> firstSegment_;   // per bin
    std::vector<std::int16_t> segmentCount_;   // per bin
    std::vector<std::int32_t> segmentInfo_;    // per segment (level and size)
    std::vector<std::int16_t> segmentPoints_;  // per segment (rivers, borders)
    std::vector<std::int16_t> segmentLevel_;   // per segment (rivers, borders)
    std::vector<std::int32_t> firstPoint_;     // per segment
    std::map<int, TLineBin> cache_;
    TLineBin empty_;
};
