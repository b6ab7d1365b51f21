/*
 * Reads binned line data through a TBinnedSource, usually a netCDF file. Open reads the grid
 * scalars and the per-bin arrays in full. It only records the lengths of the per-segment and
 * per-point variables, and WithinBounds bounds the total work before the set is accepted. Bin then
 * serves bins by row and column, reading each one on demand with ReadBin. It keeps read bins in a
 * map ordered by last use, and Evict trims that map when it grows past kMaxCachedBytes.
 */
#include "shore_data.h"

#include <netcdf.h>

#include <algorithm>
#include <cmath>

#include "globe_units.h"

namespace {

// Bins of half a degree and more: at most 720 x 360 of them.
constexpr int kMinBinMinutes = 30;

// What a bin keeps in memory.
std::size_t Bytes(const TLineBin& bin) {
    // Counts the elements held, not the vectors' capacity.
    return bin.Segments.size() * sizeof(TLineSegment) + bin.Steps.size() * sizeof(std::uint16_t) +
           bin.Xyz.size() * sizeof(float);
}

// Accepts the four sides (0 to 3) and kClosedSegment (4); ReadBin refuses any other 3-bit value.
bool IsSide(unsigned side) {
    return side <= kClosedSegment;
}

// A netCDF file: variables found by name, their lengths the file's own.
class TNetcdfSource final : public TBinnedSource {
  public:
    // Takes ownership of ncid and closes it in the destructor. Copying is deleted so the id is
    // closed only once.
    explicit TNetcdfSource(int ncid) : ncid_(ncid) {}
    ~TNetcdfSource() override { nc_close(ncid_); }
    TNetcdfSource(const TNetcdfSource&) = delete;
    TNetcdfSource& operator=(const TNetcdfSource&) = delete;

    // A scalar has length 1, a 1-D variable has its dimension's length, and anything else gives
    // -1.
    std::int64_t Length(const std::string& Name) override {
        int id = 0, dims = 0, dim = 0;
        std::size_t size = 0;
        if (nc_inq_varid(ncid_, Name.c_str(), &id) != NC_NOERR ||
            nc_inq_varndims(ncid_, id, &dims) != NC_NOERR) {
            return -1;
        }
        if (dims == 0) {
            return 1;  // a scalar
        }
        if (dims != 1 || nc_inq_vardimid(ncid_, id, &dim) != NC_NOERR ||
            nc_inq_dimlen(ncid_, dim, &size) != NC_NOERR ||
            size > static_cast<std::size_t>(INT64_MAX)) {
            return -1;
        }
        return static_cast<std::int64_t>(size);
    }
    bool Read(const std::string& Name, std::int64_t Start, std::int64_t Count,
              std::int32_t* Out) override {
        return Get(Name, Start, Count, [&](int id, const std::size_t* s, const std::size_t* c) {
            return c == nullptr ? nc_get_var1_int(ncid_, id, nullptr, Out)
                                : nc_get_vara_int(ncid_, id, s, c, Out);
        });
    }
    bool Read(const std::string& Name, std::int64_t Start, std::int64_t Count,
              std::int16_t* Out) override {
        return Get(Name, Start, Count, [&](int id, const std::size_t* s, const std::size_t* c) {
            return c == nullptr ? nc_get_var1_short(ncid_, id, nullptr, Out)
                                : nc_get_vara_short(ncid_, id, s, c, Out);
        });
    }

  private:
    // Negative start or count is refused before the cast to size_t. A scalar is readable only as
    // start 0, count 1, through the get_var1 call with no index.
    template <typename TGet>
    bool Get(const std::string& name, std::int64_t start, std::int64_t count, TGet get) {
        int id = 0, dims = 0;
        if (start < 0 || count < 0 || nc_inq_varid(ncid_, name.c_str(), &id) != NC_NOERR ||
            nc_inq_varndims(ncid_, id, &dims) != NC_NOERR) {
            return false;
        }
        if (dims == 0) {
            return start == 0 && count == 1 && get(id, nullptr, nullptr) == NC_NOERR;
        }
        const auto s = static_cast<std::size_t>(start);
        const auto c = static_cast<std::size_t>(count);
        return get(id, &s, &c) == NC_NOERR;
    }

    int ncid_;
};

}  // namespace

std::unique_ptr<TBinnedSource> OpenBinnedFile(const std::string& FileName) {
    int ncid = -1;
    if (nc_open(FileName.c_str(), NC_NOWRITE, &ncid) != NC_NOERR) {
        return nullptr;
    }
    return std::make_unique<TNetcdfSource>(ncid);
}

TBinnedLines::TBinnedLines(const std::string& FileName, TKind Kind)
    : TBinnedLines(OpenBinnedFile(FileName), Kind) {}

// When Open fails, source_ is reset so Valid() is false and Bin returns empty_. The per-bin arrays
// are cleared so that a refused file keeps no memory.
TBinnedLines::TBinnedLines(std::unique_ptr<TBinnedSource> Source, TKind Kind)
    : source_(std::move(Source)), kind_(Kind) {
    if (source_ != nullptr && !Open()) {
        source_.reset();
        firstSegment_.clear();
        segmentCount_.clear();
        nodeLevels_.clear();
    }
}

TBinnedLines::~TBinnedLines() = default;

// Keeps the name pointer rather than a copy, so name must outlive var. Open passes string
// literals.
bool TBinnedLines::Inquire(TVar& var, const char* name) const {
    var.Name = name;
    var.Length = source_->Length(name);
    return var.Length >= 0;
}

// Also accepts a 1-D variable and takes its first element.
bool TBinnedLines::ReadScalar(const char* name, int& value) const {
    TVar var;
    std::int32_t read = 0;
    if (!Inquire(var, name) || !ReadRange(var, 0, 1, &read)) {
        return false;
    }
    value = read;
    return true;
}

// The variable may be longer than count; only its first count elements are read.
template <typename T>
bool TBinnedLines::ReadWhole(const char* name, std::int64_t count, std::vector<T>& values) const {
    TVar var;
    if (!Inquire(var, name) || var.Length < count) {
        return false;
    }
    values.resize(static_cast<std::size_t>(count));
    return ReadRange(var, 0, count, values.data());
}

template <typename T>
bool TBinnedLines::ReadRange(const TVar& var, std::int64_t start, std::int64_t count,
                             T* out) const {
    // Written as start > Length - count so that start + count cannot overflow. With Length 10,
    // start 8 and count 3, 8 > 7 is refused.
    if (start < 0 || count < 0 || start > var.Length - count) {
        return false;
    }
    // An empty range is accepted without touching the source.
    return count == 0 || source_->Read(var.Name, start, count, out);
}

bool TBinnedLines::Open() {
    int binMinutes = 0, across = 0, down = 0, bins = 0;
    bool ok = ReadScalar("Bin_size_in_minutes", binMinutes) &&
              ReadScalar("N_bins_in_360_longitude_range", across) &&
              ReadScalar("N_bins_in_180_degree_latitude_range", down) &&
              ReadScalar("N_bins_in_file", bins);
    // The bins must tile the globe exactly; the product is taken only once
    // both factors are known to be small.
    ok = ok && binMinutes >= kMinBinMinutes && binMinutes <= 180 * 60 &&
         (360 * 60) % binMinutes == 0 && (180 * 60) % binMinutes == 0 &&
         across == 360 * 60 / binMinutes && down == 180 * 60 / binMinutes && bins == across * down;
    // The per-bin arrays are read in full. The per-segment and per-point variables are only
    // inquired here and are read bin by bin in ReadBin.
    ok = ok && ReadWhole("Id_of_first_segment_in_a_bin", bins, firstSegment_) &&
         ReadWhole("N_segments_in_a_bin", bins, segmentCount_) &&
         Inquire(firstPoint_, "Id_of_first_point_in_a_segment") &&
         Inquire(lonSteps_, "Relative_longitude_from_SW_corner_of_bin") &&
         Inquire(latSteps_, "Relative_latitude_from_SW_corner_of_bin");
    // Shorelines pack points, level and sides into one 32-bit word per segment; rivers and borders
    // keep points and level as separate 16-bit variables.
    if (ok && kind_ == TKind::Shorelines) {
        ok = ReadWhole("Embedded_node_levels_in_a_bin", bins, nodeLevels_) &&
             Inquire(segmentInfo_, "Embedded_npts_levels_exit_entry_for_a_segment");
    } else if (ok) {
        ok = Inquire(segmentPoints_, "N_points_for_a_segment") &&
             Inquire(segmentLevel_, "Hierarchial_level_of_a_segment");
    }
    // The grid size is stored only after every check passes, so a refused file leaves binsAcross_
    // and binsDown_ at 0.
    ok = ok && WithinBounds();
    if (ok) {
        binsAcross_ = across;
        binsDown_ = down;
        binSizeDeg_ = binMinutes / 60.0;
    }
    return ok;
}

// Only segments present in every per-segment variable are usable, so the count is the shortest of
// their lengths.
std::int64_t TBinnedLines::SegmentsInFile() const {
    const std::int64_t segments = kind_ == TKind::Shorelines
                                      ? segmentInfo_.Length
                                      : std::min(segmentPoints_.Length, segmentLevel_.Length);
    return std::min(segments, firstPoint_.Length);
}

bool TBinnedLines::WithinBounds() {
    // The points of each segment, summed from the first: a bin's points are
    // the difference of two sums.
    const std::int64_t segments = SegmentsInFile();
    // Checked before pointsBefore is allocated, which caps that vector at kMaxSetSegments + 1
    // entries.
    if (segments > kMaxSetSegments) {
        return false;
    }
    std::vector<std::int64_t> pointsBefore(static_cast<std::size_t>(segments) + 1, 0);
    if (kind_ == TKind::Shorelines) {
        std::vector<std::int32_t> info;
        if (!ReadWhole(segmentInfo_.Name, segments, info)) {
            return false;
        }
        for (std::size_t s = 0; s < info.size(); ++s) {
            // The cast to unsigned keeps the sign bit from spreading. The point count is the top
            // 23 bits: word 0x1400 gives 0x1400 >> 9 = 10 points.
            pointsBefore[s + 1] = pointsBefore[s] + (static_cast<std::uint32_t>(info[s]) >> 9);
        }
    } else {
        std::vector<std::int16_t> points;
        if (!ReadWhole(segmentPoints_.Name, segments, points)) {
            return false;
        }
        for (std::size_t s = 0; s < points.size(); ++s) {
            // The 16-bit counts are read as unsigned, from 0 to 65535.
            pointsBefore[s + 1] = pointsBefore[s] + static_cast<std::uint16_t>(points[s]);
        }
    }
    std::int64_t setSegments = 0, setPoints = 0;
    for (std::size_t b = 0; b < segmentCount_.size(); ++b) {
        const std::int64_t count = segmentCount_[b];
        const std::int64_t first = firstSegment_[b];
        // An oversized count refuses the whole file, even for a bin that would otherwise read as
        // empty.
        if (count > kMaxBinSegments) {
            return false;
        }
        // A bin whose segments are not all in the file reads as empty.
        if (count <= 0 || first < 0 || first > segments - count) {
            continue;
        }
        // For example, with pointsBefore {0, 10, 25, 40}, first 1 and count 2 give 40 - 10 = 30
        // points.
        const std::int64_t points = pointsBefore[static_cast<std::size_t>(first + count)] -
                                    pointsBefore[static_cast<std::size_t>(first)];
        setSegments += count;
        setPoints += points;
        if (points > kMaxBinPoints || setSegments > kMaxSetSegments || setPoints > kMaxSetPoints) {
            return false;
        }
    }
    return true;
}

// Bins are numbered row by row. uses_ rises on every call and stamps the bin returned, and Evict
// uses that stamp to order bins by last use. A bin whose read failed is cached as the empty bin it
// returned.
const TLineBin& TBinnedLines::Bin(int Row, int Col) {
    if (!Valid() || Row < 0 || Row >= binsDown_ || Col < 0 || Col >= binsAcross_) {
        return empty_;
    }
    const int index = Row * binsAcross_ + Col;
    ++uses_;
    auto found = cache_.find(index);
    if (found == cache_.end()) {
        found = cache_.emplace(index, TCached{ReadBin(index), 0}).first;
        cachedBytes_ += Bytes(found->second.Bin);
        if (cachedBytes_ > kMaxCachedBytes) {
            // The bin just added is kept, so found stays valid. Another call may evict it, which
            // is why the reference lasts only until the next call.
            Evict(index);
        }
    }
    found->second.LastUse = uses_;
    return found->second.Bin;
}

// Sorting the pairs by LastUse puts the oldest bins first. The loop stops at 6 MiB (8 MiB / 4 *
// 3). If the kept bin alone is larger than that, every other bin is dropped.
void TBinnedLines::Evict(int keep) {
    // The least recently used bins go until three quarters of the bound
    // are left; the bin just read stays.
    std::vector<std::pair<std::uint64_t, int>> byUse;
    byUse.reserve(cache_.size());
    for (const auto& [index, cached] : cache_) {
        if (index != keep) {
            byUse.emplace_back(cached.LastUse, index);
        }
    }
    std::sort(byUse.begin(), byUse.end());
    for (const auto& [use, index] : byUse) {
        if (cachedBytes_ <= kMaxCachedBytes / 4 * 3) {
            break;
        }
        const auto at = cache_.find(index);
        cachedBytes_ -= Bytes(at->second.Bin);
        cache_.erase(at);
    }
}

// Row 0 is at the north: with 1-degree bins, row 0 and column 10 give a south edge at 89 and a
// west edge at 10.
TLineBin TBinnedLines::ReadBin(int index) const {
    TLineBin bin;
    const int row = index / binsAcross_;
    const int col = index % binsAcross_;
    bin.SizeDeg = binSizeDeg_;
    bin.WestDeg = col * binSizeDeg_;
    bin.SouthDeg = 90.0 - (row + 1) * binSizeDeg_;
    const auto b = static_cast<std::size_t>(index);
    if (kind_ == TKind::Shorelines) {
        const auto nodes = static_cast<std::uint16_t>(nodeLevels_[b]);
        // Three bits per corner: south-west in bits 9 to 11, then south-east, north-east and
        // north-west.
        bin.CornerLevels = {static_cast<std::uint8_t>((nodes >> 9) & 7),
                            static_cast<std::uint8_t>((nodes >> 6) & 7),
                            static_cast<std::uint8_t>((nodes >> 3) & 7),
                            static_cast<std::uint8_t>(nodes & 7)};
    }
    const std::int64_t count = segmentCount_[b];
    const std::int64_t first = firstSegment_[b];
    // This is the same test WithinBounds applies, so the bins it skipped read as empty here too.
    if (count <= 0 || first < 0 || first > SegmentsInFile() - count) {
        return bin;
    }
    const auto n = static_cast<std::size_t>(count);
    std::vector<std::int32_t> info(n), firstPoints(n);
    // For shorelines points and levels stay empty; their data comes from info instead.
    std::vector<std::int16_t> points(kind_ == TKind::Shorelines ? 0 : n), levels(points.size());
    bool ok = ReadRange(firstPoint_, first, count, firstPoints.data());
    if (kind_ == TKind::Shorelines) {
        ok = ok && ReadRange(segmentInfo_, first, count, info.data());
    } else {
        ok = ok && ReadRange(segmentPoints_, first, count, points.data()) &&
             ReadRange(segmentLevel_, first, count, levels.data());
    }
    if (!ok) {
        return bin;
    }
    // The segments of a bin lie one after the other in the point arrays;
    // the span they cover is read at once.
    const std::int64_t pointsInFile = std::min(lonSteps_.Length, latSteps_.Length);
    // Starting pointStart high and pointEnd low lets the min and max below narrow them to the span
    // actually used.
    std::int64_t pointStart = pointsInFile;
    std::int64_t pointEnd = 0;
    std::vector<std::int64_t> starts;
    for (std::size_t s = 0; s < n; ++s) {
        TLineSegment segment;
        std::int64_t pointCount = 0;
        if (kind_ == TKind::Shorelines) {
            const auto word = static_cast<std::uint32_t>(info[s]);
            // The word holds the point count in bits 9 and up, the level in bits 6 to 8, the entry
            // side in bits 3 to 5 and the exit side in bits 0 to 2.
            pointCount = word >> 9;
            segment.Level = static_cast<int>((word >> 6) & 7);
            const unsigned entry = (word >> 3) & 7;
            const unsigned exit = word & 7;
            // Open at both ends or closed at both: anything else cannot be
            // filled.
            if (!IsSide(entry) || !IsSide(exit) ||
                (entry == kClosedSegment) != (exit == kClosedSegment)) {
                // Returns a default bin, which drops the position and corner levels already set.
                // The early returns above keep them.
                return {};
            }
            segment.Entry = static_cast<TBinSide>(entry);
            segment.Exit = static_cast<TBinSide>(exit);
        } else {
            pointCount = static_cast<std::uint16_t>(points[s]);
            segment.Level = levels[s];
        }
        const std::int64_t p = firstPoints[s];
        if (pointCount <= 0 || p < 0 || p > pointsInFile - pointCount) {
            return {};
        }
        pointStart = std::min(pointStart, p);
        pointEnd = std::max(pointEnd, p + pointCount);
        segment.PointCount = static_cast<std::uint32_t>(pointCount);
        starts.push_back(p);
        bin.Segments.push_back(segment);
    }
    // The span can be wider than the sum of the segments' points when they are spread out. For
    // example, two 10-point segments at 0 and 100000 span 100010 points, so the span is bounded
    // separately.
    if (pointEnd - pointStart > kMaxBinPoints) {
        return {};
    }
    const auto length = static_cast<std::size_t>(pointEnd - pointStart);
    std::vector<std::int16_t> lon(length), lat(length);
    if (!ReadRange(lonSteps_, pointStart, pointEnd - pointStart, lon.data()) ||
        !ReadRange(latSteps_, pointStart, pointEnd - pointStart, lat.data())) {
        return {};
    }
    for (std::size_t s = 0; s < bin.Segments.size(); ++s) {
        // The read starts at pointStart, so each segment's first point is made relative to it.
        bin.Segments[s].FirstPoint = static_cast<std::uint32_t>(starts[s] - pointStart);
    }
    for (TLineSegment& segment : bin.Segments) {
        // Minima start at kBinSteps (the largest step) and maxima at 0, so every segment with
        // points ends up with a tight box.
        segment.MinEast = segment.MinNorth = kBinSteps;
        for (std::uint32_t i = 0; i < segment.PointCount; ++i) {
            const auto east = static_cast<std::uint16_t>(lon[segment.FirstPoint + i]);
            const auto north = static_cast<std::uint16_t>(lat[segment.FirstPoint + i]);
            segment.MinEast = std::min(segment.MinEast, east);
            segment.MaxEast = std::max(segment.MaxEast, east);
            segment.MinNorth = std::min(segment.MinNorth, north);
            segment.MaxNorth = std::max(segment.MaxNorth, north);
        }
    }
    const double step = binSizeDeg_ / kBinSteps;
    bin.Steps.resize(length * 2);
    bin.Xyz.resize(length * 3);
    for (std::size_t i = 0; i < length; ++i) {
        const auto east = static_cast<std::uint16_t>(lon[i]);
        const auto north = static_cast<std::uint16_t>(lat[i]);
        bin.Steps[2 * i] = east;
        bin.Steps[2 * i + 1] = north;
        // The point's longitude (lambda) and latitude (phi) in radians. A point at 0 E, 0 N maps
        // to (1, 0, 0) and the north pole to (0, 0, 1).
        const double lambda = (bin.WestDeg + east * step) * kDegToRad;
        const double phi = (bin.SouthDeg + north * step) * kDegToRad;
        bin.Xyz[3 * i] = static_cast<float>(std::cos(phi) * std::cos(lambda));
        bin.Xyz[3 * i + 1] = static_cast<float>(std::cos(phi) * std::sin(lambda));
        bin.Xyz[3 * i + 2] = static_cast<float>(std::sin(phi));
    }
    return bin;
}
