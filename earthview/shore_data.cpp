#include "shore_data.h"

#include <netcdf.h>

namespace {

bool ReadScalar(int ncid, const char* name, int& value) {
    int var = 0;
    return nc_inq_varid(ncid, name, &var) == NC_NOERR &&
           nc_get_var_int(ncid, var, &value) == NC_NOERR;
}

template <typename T>
bool ReadWhole(int ncid, const char* name, std::vector<T>& values, std::size_t count) {
    int var = 0;
    if (nc_inq_varid(ncid, name, &var) != NC_NOERR) {
        return false;
    }
    values.resize(count);
    const std::size_t start = 0;
    if constexpr (sizeof(T) == 4) {
        return nc_get_vara_int(ncid, var, &start, &count, values.data()) == NC_NOERR;
    } else {
        return nc_get_vara_short(ncid, var, &start, &count, values.data()) == NC_NOERR;
    }
}

}  // namespace

TBinnedLines::TBinnedLines(const std::string& FileName, TKind Kind) : kind_(Kind) {
    int ncid = -1;
    if (nc_open(FileName.c_str(), NC_NOWRITE, &ncid) != NC_NOERR) {
        return;
    }
    int binMinutes = 0, bins = 0, segments = 0;
    bool ok = ReadScalar(ncid, "Bin_size_in_minutes", binMinutes) &&
              ReadScalar(ncid, "N_bins_in_360_longitude_range", binsAcross_) &&
              ReadScalar(ncid, "N_bins_in_180_degree_latitude_range", binsDown_) &&
              ReadScalar(ncid, "N_bins_in_file", bins) &&
              ReadScalar(ncid, "N_segments_in_file", segments) && binMinutes > 0 && bins > 0 &&
              bins == binsAcross_ * binsDown_ && segments >= 0;
    const auto nBins = static_cast<std::size_t>(bins);
    const auto nSegments = static_cast<std::size_t>(segments);
    ok = ok && ReadWhole(ncid, "Id_of_first_segment_in_a_bin", firstSegment_, nBins) &&
         ReadWhole(ncid, "N_segments_in_a_bin", segmentCount_, nBins) &&
         ReadWhole(ncid, "Id_of_first_point_in_a_segment", firstPoint_, nSegments);
    if (ok && Kind == TKind::Shorelines) {
        ok = ReadWhole(ncid, "Embedded_npts_levels_exit_entry_for_a_segment", segmentInfo_,
                       nSegments);
    } else if (ok) {
        ok = ReadWhole(ncid, "N_points_for_a_segment", segmentPoints_, nSegments) &&
             ReadWhole(ncid, "Hierarchial_level_of_a_segment", segmentLevel_, nSegments);
    }
    if (!ok) {
        nc_close(ncid);
        return;
    }
    ncid_ = ncid;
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
    const auto found = cache_.find(index);
    if (found != cache_.end()) {
        return found->second;
    }
    // Bins seen are kept, up to a bound that keeps memory modest; the
    // caller holds no bin across calls.
    constexpr std::size_t kMaxCachedBins = 4096;
    if (cache_.size() >= kMaxCachedBins) {
        cache_.clear();
    }
    return cache_.emplace(index, ReadBin(index)).first->second;
}

TLineBin TBinnedLines::ReadBin(int index) const {
    TLineBin bin;
    const auto b = static_cast<std::size_t>(index);
    const int count = segmentCount_[b];
    const std::int64_t first = firstSegment_[b];
    if (count <= 0 || first < 0 || first + count > static_cast<std::int64_t>(firstPoint_.size())) {
        return bin;
    }
    // The segments of a bin lie one after the other in the point arrays.
    std::int64_t pointStart = -1;
    std::int64_t pointEnd = 0;
    for (int s = 0; s < count; ++s) {
        const auto seg = static_cast<std::size_t>(first + s);
        TLineSegment segment;
        std::int64_t n = 0;
        if (kind_ == TKind::Shorelines) {
            const std::uint32_t info = static_cast<std::uint32_t>(segmentInfo_[seg]);
            n = info >> 9;
            segment.Level = static_cast<int>((info >> 6) & 7);
        } else {
            n = static_cast<std::uint16_t>(segmentPoints_[seg]);
            segment.Level = segmentLevel_[seg];
        }
        const std::int64_t p = firstPoint_[seg];
        if (n <= 0 || p < 0) {
            continue;
        }
        if (pointStart < 0 || p < pointStart) {
            pointStart = p;
        }
        pointEnd = std::max(pointEnd, p + n);
        segment.FirstPoint = static_cast<std::uint32_t>(p);  // made relative below
        segment.PointCount = static_cast<std::uint32_t>(n);
        bin.Segments.push_back(segment);
    }
    if (pointStart < 0) {
        return bin;
    }
    const auto length = static_cast<std::size_t>(pointEnd - pointStart);
    std::vector<std::int16_t> lon(length), lat(length);
    int lonVar = 0, latVar = 0;
    const auto start = static_cast<std::size_t>(pointStart);
    if (nc_inq_varid(ncid_, "Relative_longitude_from_SW_corner_of_bin", &lonVar) != NC_NOERR ||
        nc_inq_varid(ncid_, "Relative_latitude_from_SW_corner_of_bin", &latVar) != NC_NOERR ||
        nc_get_vara_short(ncid_, lonVar, &start, &length, lon.data()) != NC_NOERR ||
        nc_get_vara_short(ncid_, latVar, &start, &length, lat.data()) != NC_NOERR) {
        return {};
    }
    const int row = index / binsAcross_;
    const int col = index % binsAcross_;
    const double westDeg = col * binSizeDeg_;
    const double southDeg = 90.0 - (row + 1) * binSizeDeg_;
    const double step = binSizeDeg_ / 65535.0;
    bin.LonLatDeg.resize(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        bin.LonLatDeg[2 * i] =
            static_cast<float>(westDeg + static_cast<std::uint16_t>(lon[i]) * step);
        bin.LonLatDeg[2 * i + 1] =
            static_cast<float>(southDeg + static_cast<std::uint16_t>(lat[i]) * step);
    }
    for (TLineSegment& segment : bin.Segments) {
        segment.FirstPoint -= static_cast<std::uint32_t>(pointStart);
    }
    return bin;
}
