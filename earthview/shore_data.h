#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// Line data of the binned GSHHG files (shorelines, rivers, borders): the
// globe is cut into square bins; each bin holds line segments whose points
// are kept as kBinSteps-ths of the bin from its south-west corner. Bins are
// read from the file only when asked for, and kept up to a bound.
//
// Every count and offset the file gives is checked against the real sizes
// of its variables before anything is allocated: a file that does not hold
// together gives an empty set, a bin that does not gives an empty bin. The
// work a set can cost is bounded when it is opened: a file whose bins list
// more segments or points than the bounds below is refused whole, as one
// that cannot be read.

// A point's position in its bin: east and north steps from the south-west
// corner, kBinSteps steps the bin's side.
inline constexpr int kBinSteps = 65535;

// The sides of a bin where an open segment starts or ends, counted
// anticlockwise from the south side; kClosedSegment for a segment that
// closes on itself inside the bin.
enum TBinSide : std::uint8_t { kSouth = 0, kEast = 1, kNorth = 2, kWest = 3, kClosedSegment = 4 };

struct TLineSegment {
    // Shorelines: 1 ocean shore, 2 lake shore, 3 island in a lake, 4 pond
    // on such an island (5 and 6 are Antarctica's ice front and grounding
    // line). Rivers and borders: the class of the line.
    int Level = 0;
    TBinSide Entry = kClosedSegment;  // side of the first point
    TBinSide Exit = kClosedSegment;   // side of the last point
    std::uint32_t FirstPoint = 0;     // index of the first point in the bin's arrays
    std::uint32_t PointCount = 0;
    // The box around the points, in the bin's steps (see TLineBin::Steps).
    std::uint16_t MinEast = 0, MaxEast = 0, MinNorth = 0, MaxNorth = 0;
};

struct TLineBin {
    double WestDeg = 0;  // 0..360
    double SouthDeg = 0;
    double SizeDeg = 0;
    // Shorelines: the level of the bin's corners (south-west, south-east,
    // north-east, north-west): 0 ocean, 1 land, 2 lake, 3 island, 4 pond.
    std::array<std::uint8_t, 4> CornerLevels{};
    std::vector<TLineSegment> Segments;
    // Per point: east and north steps (0..kBinSteps) from the bin's
    // south-west corner.
    std::vector<std::uint16_t> Steps;
    // Per point: the Earth-centred unit vector (x to 0 N 0 E, z north).
    std::vector<float> Xyz;
};

// The variables of a binned file as the reader asks for them: 1-D arrays
// of integers by name, their lengths those of the data really there. A
// netCDF file is one such source.
class TBinnedSource {
  public:
    virtual ~TBinnedSource() = default;
    // Elements of the 1-D (or scalar) variable Name; -1 when it is missing
    // or has more dimensions.
    virtual std::int64_t Length(const std::string& Name) = 0;
    // Elements [Start, Start + Count) of Name, which the caller has checked
    // against its length, converted; false on a read error.
    virtual bool Read(const std::string& Name, std::int64_t Start, std::int64_t Count,
                      std::int32_t* Out) = 0;
    virtual bool Read(const std::string& Name, std::int64_t Start, std::int64_t Count,
                      std::int16_t* Out) = 0;
};

// The netCDF file FileName as a source; none when it cannot be opened.
std::unique_ptr<TBinnedSource> OpenBinnedFile(const std::string& FileName);

class TBinnedLines {
  public:
    enum class TKind { Shorelines, Rivers, Borders };

    // A missing or unreadable file gives an empty set (Valid() false).
    TBinnedLines(const std::string& FileName, TKind Kind);
    TBinnedLines(std::unique_ptr<TBinnedSource> Source, TKind Kind);
    ~TBinnedLines();
    TBinnedLines(const TBinnedLines&) = delete;
    TBinnedLines& operator=(const TBinnedLines&) = delete;

    bool Valid() const { return source_ != nullptr; }
    double BinSizeDeg() const { return binSizeDeg_; }
    int BinsAcross() const { return binsAcross_; }  // bins in 360 degrees of longitude
    int BinsDown() const { return binsDown_; }      // bins in 180 degrees of latitude

    // Bin of row Row (0 at the north pole) and column Col (0 at 0 E,
    // eastwards); an empty bin for a bad index or a read error. The
    // reference holds until the next call.
    const TLineBin& Bin(int Row, int Col);

    // What the bins kept in memory take, in bytes.
    std::size_t CachedBytes() const { return cachedBytes_; }

    // Bytes of bins (points and segments) a set keeps in memory at most,
    // beyond the bin being read.
    static constexpr std::size_t kMaxCachedBytes = 8 << 20;
    // The bounds of a set, a few times what the GSHHG sets have: one bin
    // lists at most 4,718 segments of 46,043 points in all, a whole set
    // 214,376 segments of 11 million points. Points are counted segment by
    // segment (segments that share points count them again), as reading
    // and filling the bin go through them.
    static constexpr std::int64_t kMaxBinSegments = 16384;
    static constexpr std::int64_t kMaxBinPoints = 1 << 18;
    static constexpr std::int64_t kMaxSetSegments = 1 << 20;
    static constexpr std::int64_t kMaxSetPoints = 1 << 25;

  private:
    // A variable the bins are read from, and its length.
    struct TVar {
        const char* Name = "";
        std::int64_t Length = -1;
    };
    bool Open();
    bool WithinBounds();
    std::int64_t SegmentsInFile() const;
    bool Inquire(TVar& var, const char* name) const;
    bool ReadScalar(const char* name, int& value) const;
    template <typename T>
    bool ReadWhole(const char* name, std::int64_t count, std::vector<T>& values) const;
    template <typename T>
    bool ReadRange(const TVar& var, std::int64_t start, std::int64_t count, T* out) const;
    TLineBin ReadBin(int index) const;
    void Evict(int keep);

    std::unique_ptr<TBinnedSource> source_;
    TKind kind_;
    double binSizeDeg_ = 1.0;
    int binsAcross_ = 0;
    int binsDown_ = 0;
    std::vector<std::int32_t> firstSegment_;  // per bin
    std::vector<std::int16_t> segmentCount_;  // per bin
    std::vector<std::int16_t> nodeLevels_;    // per bin (shorelines)
    TVar segmentInfo_;                        // shorelines: points, level and sides
    TVar segmentPoints_;                      // rivers and borders
    TVar segmentLevel_;                       // rivers and borders
    TVar firstPoint_;
    TVar lonSteps_;
    TVar latSteps_;

    struct TCached {
        TLineBin Bin;
        std::uint64_t LastUse = 0;
    };
    std::unordered_map<int, TCached> cache_;
    std::size_t cachedBytes_ = 0;
    std::uint64_t uses_ = 0;
    TLineBin empty_;
};
