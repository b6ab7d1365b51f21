#include "shore_data.h"

#include <netcdf.h>
#include <netcdf_mem.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
// Bins of half a degree and more: at most 720 x 360 of them.
constexpr int kMinBinMinutes = 30;

// The variable's id and element count; false unless it is a plain 1-D
// variable. The count is the file's own, not what its scalars claim.
bool Inquire(int ncid, const char* name, int& id, std::int64_t& length) {
    int dims = 0;
    int dim = 0;
    std::size_t size = 0;
    if (nc_inq_varid(ncid, name, &id) != NC_NOERR || nc_inq_varndims(ncid, id, &dims) != NC_NOERR ||
        dims != 1 || nc_inq_vardimid(ncid, id, &dim) != NC_NOERR ||
        nc_inq_dimlen(ncid, dim, &size) != NC_NOERR ||
        size > static_cast<std::size_t>(INT64_MAX)) {
        return false;
    }
    length = static_cast<std::int64_t>(size);
    return true;
}

// One value of a scalar variable (kept as a one-element array).
bool ReadScalar(int ncid, const char* name, int& value) {
    int id = 0;
    std::int64_t length = 0;
    const std::size_t start = 0;
    const std::size_t count = 1;
    if (nc_inq_varid(ncid, name, &id) != NC_NOERR) {
        return false;
    }
    int dims = 0;
    if (nc_inq_varndims(ncid, id, &dims) != NC_NOERR) {
        return false;
    }
    if (dims == 0) {
        return nc_get_var1_int(ncid, id, nullptr, &value) == NC_NOERR;
    }
    return Inquire(ncid, name, id, length) && length >= 1 &&
           nc_get_vara_int(ncid, id, &start, &count, &value) == NC_NOERR;
}

// Elements [Start, Start + Count) of a 1-D variable whose length has been
// checked to hold them.
bool ReadRange(int ncid, int id, std::int64_t start, std::int64_t count, std::int32_t* out) {
    const auto s = static_cast<std::size_t>(start);
    const auto c = static_cast<std::size_t>(count);
    return count == 0 || nc_get_vara_int(ncid, id, &s, &c, out) == NC_NOERR;
}
bool ReadRange(int ncid, int id, std::int64_t start, std::int64_t count, std::int16_t* out) {
    const auto s = static_cast<std::size_t>(start);
    const auto c = static_cast<std::size_t>(count);
    return count == 0 || nc_get_vara_short(ncid, id, &s, &c, out) == NC_NOERR;
}

template <typename T>
bool ReadWhole(int ncid, const char* name, std::int64_t count, std::vector<T>& values) {
    int id = 0;
    std::int64_t length = 0;
    if (!Inquire(ncid, name, id, length) || length < count) {
        return false;
    }
    values.resize(static_cast<std::size_t>(count));
    return ReadRange(ncid, id, 0, count, values.data());
}

bool IsSide(unsigned side) {
    return side <= kClosedSegment;
}

}  // namespace

TBinnedLines::TBinnedLines(const std::string& FileName, TKind Kind) : kind_(Kind) {
    int ncid = -1;
    if (nc_open(FileName.c_str(), NC_NOWRITE, &ncid) == NC_NOERR) {
        Open(ncid);
    }
}

TBinnedLines::TBinnedLines(const void* Memory, std::size_t Size, TKind Kind) : kind_(Kind) {
    int ncid = -1;
    // The library takes a non-const pointer but only reads with NC_NOWRITE.
    if (Memory != nullptr && Size > 0 &&
        nc_open_mem("memory", NC_NOWRITE, Size, const_cast<void*>(Memory), &ncid) == NC_NOERR) {
        Open(ncid);
    }
}

void TBinnedLines::Open(int ncid) {
    int binMinutes = 0, across = 0, down = 0, bins = 0;
    bool ok = ReadScalar(ncid, "Bin_size_in_minutes", binMinutes) &&
              ReadScalar(ncid, "N_bins_in_360_longitude_range", across) &&
              ReadScalar(ncid, "N_bins_in_180_degree_latitude_range", down) &&
              ReadScalar(ncid, "N_bins_in_file", bins);
    // The bins must tile the globe exactly; the product is taken only once
    // both factors are known to be small.
    ok = ok && binMinutes >= kMinBinMinutes && binMinutes <= 180 * 60 &&
         (360 * 60) % binMinutes == 0 && (180 * 60) % binMinutes == 0 &&
         across == 360 * 60 / binMinutes && down == 180 * 60 / binMinutes && bins == across * down;
    ok = ok && ReadWhole(ncid, "Id_of_first_segment_in_a_bin", bins, firstSegment_) &&
         ReadWhole(ncid, "N_segments_in_a_bin", bins, segmentCount_) &&
         Inquire(ncid, "Id_of_first_point_in_a_segment", firstPoint_.Id, firstPoint_.Length) &&
         Inquire(ncid, "Relative_longitude_from_SW_corner_of_bin", lonSteps_.Id,
                 lonSteps_.Length) &&
         Inquire(ncid, "Relative_latitude_from_SW_corner_of_bin", latSteps_.Id, latSteps_.Length);
    if (ok && kind_ == TKind::Shorelines) {
        ok = ReadWhole(ncid, "Embedded_node_levels_in_a_bin", bins, nodeLevels_) &&
             Inquire(ncid, "Embedded_npts_levels_exit_entry_for_a_segment", segmentInfo_.Id,
                     segmentInfo_.Length);
    } else if (ok) {
        ok = Inquire(ncid, "N_points_for_a_segment", segmentPoints_.Id, segmentPoints_.Length) &&
             Inquire(ncid, "Hierarchial_level_of_a_segment", segmentLevel_.Id,
                     segmentLevel_.Length);
    }
    if (!ok) {
        nc_close(ncid);
        firstSegment_.clear();
        segmentCount_.clear();
        nodeLevels_.clear();
        return;
    }
    ncid_ = ncid;
    binsAcross_ = across;
    binsDown_ = down;
    binSizeDeg_ = binMinutes / 60.0;
}

TBinnedLines::~TBinnedLines() {
    if (ncid_ >= 0) {
        nc_close(ncid_);
    }
}

const TLineBin& TBinnedLines::Bin(int Row, int Col) {
    if (!Valid() || Row < 0 || Row >= binsDown_ || Col < 0 || Col >= binsAcross_) {
        return empty_;
    }
    const int index = Row * binsAcross_ + Col;
    ++uses_;
    auto found = cache_.find(index);
    if (found == cache_.end()) {
        found = cache_.emplace(index, TCached{ReadBin(index), 0}).first;
        cachedPoints_ += found->second.Bin.Steps.size() / 2;
        if (cachedPoints_ > kMaxCachedPoints) {
            Evict(index);
        }
    }
    found->second.LastUse = uses_;
    return found->second.Bin;
}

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
        if (cachedPoints_ <= kMaxCachedPoints / 4 * 3) {
            break;
        }
        const auto at = cache_.find(index);
        cachedPoints_ -= at->second.Bin.Steps.size() / 2;
        cache_.erase(at);
    }
}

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
        bin.CornerLevels = {static_cast<std::uint8_t>((nodes >> 9) & 7),
                            static_cast<std::uint8_t>((nodes >> 6) & 7),
                            static_cast<std::uint8_t>((nodes >> 3) & 7),
                            static_cast<std::uint8_t>(nodes & 7)};
    }
    const std::int64_t count = segmentCount_[b];
    const std::int64_t first = firstSegment_[b];
    const std::int64_t segments =
        kind_ == TKind::Shorelines ? segmentInfo_.Length
                                   : std::min(segmentPoints_.Length, segmentLevel_.Length);
    if (count <= 0 || first < 0 || first > std::min(segments, firstPoint_.Length) - count) {
        return bin;
    }
    const auto n = static_cast<std::size_t>(count);
    std::vector<std::int32_t> info(n), firstPoints(n);
    std::vector<std::int16_t> points(kind_ == TKind::Shorelines ? 0 : n), levels(points.size());
    bool ok = ReadRange(ncid_, firstPoint_.Id, first, count, firstPoints.data());
    if (kind_ == TKind::Shorelines) {
        ok = ok && ReadRange(ncid_, segmentInfo_.Id, first, count, info.data());
    } else {
        ok = ok && ReadRange(ncid_, segmentPoints_.Id, first, count, points.data()) &&
             ReadRange(ncid_, segmentLevel_.Id, first, count, levels.data());
    }
    if (!ok) {
        return bin;
    }
    // The segments of a bin lie one after the other in the point arrays;
    // the span they cover is read at once.
    const std::int64_t pointsInFile = std::min(lonSteps_.Length, latSteps_.Length);
    std::int64_t pointStart = pointsInFile;
    std::int64_t pointEnd = 0;
    std::vector<std::int64_t> starts;
    for (std::size_t s = 0; s < n; ++s) {
        TLineSegment segment;
        std::int64_t pointCount = 0;
        if (kind_ == TKind::Shorelines) {
            const auto word = static_cast<std::uint32_t>(info[s]);
            pointCount = word >> 9;
            segment.Level = static_cast<int>((word >> 6) & 7);
            const unsigned entry = (word >> 3) & 7;
            const unsigned exit = word & 7;
            // Open at both ends or closed at both: anything else cannot be
            // filled.
            if (!IsSide(entry) || !IsSide(exit) ||
                (entry == kClosedSegment) != (exit == kClosedSegment)) {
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
    if (pointEnd - pointStart > kMaxBinPoints) {
        return {};
    }
    const auto length = static_cast<std::size_t>(pointEnd - pointStart);
    std::vector<std::int16_t> lon(length), lat(length);
    if (!ReadRange(ncid_, lonSteps_.Id, pointStart, pointEnd - pointStart, lon.data()) ||
        !ReadRange(ncid_, latSteps_.Id, pointStart, pointEnd - pointStart, lat.data())) {
        return {};
    }
    for (std::size_t s = 0; s < bin.Segments.size(); ++s) {
        bin.Segments[s].FirstPoint = static_cast<std::uint32_t>(starts[s] - pointStart);
    }
    const double step = binSizeDeg_ / 65535.0;
    bin.Steps.resize(length * 2);
    bin.Xyz.resize(length * 3);
    for (std::size_t i = 0; i < length; ++i) {
        const auto east = static_cast<std::uint16_t>(lon[i]);
        const auto north = static_cast<std::uint16_t>(lat[i]);
        bin.Steps[2 * i] = east;
        bin.Steps[2 * i + 1] = north;
        const double lambda = (bin.WestDeg + east * step) * kDegToRad;
        const double phi = (bin.SouthDeg + north * step) * kDegToRad;
        bin.Xyz[3 * i] = static_cast<float>(std::cos(phi) * std::cos(lambda));
        bin.Xyz[3 * i + 1] = static_cast<float>(std::cos(phi) * std::sin(lambda));
        bin.Xyz[3 * i + 2] = static_cast<float>(std::sin(phi));
    }
    return bin;
}
