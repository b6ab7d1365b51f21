#pragma once

// Writes small binned shoreline files (netCDF classic) for the tests and
// the fuzz seeds: a good file of eight 90-degree bins, which a test may
// spoil field by field.
#include <netcdf.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qvtest {

struct TShoreFile {
    int BinMinutes = 90 * 60;
    int Across = 4;
    int Down = 2;
    int Bins = 8;
    int ScalarLength = 1;  // elements of each scalar variable
    // Written as a river or border file: points and level per segment as
    // arrays of their own, no corner levels.
    bool LineLayout = false;
    std::vector<std::int32_t> FirstSegment;
    std::vector<std::int16_t> SegmentCount;
    std::vector<std::int16_t> NodeLevels;
    std::vector<std::int32_t> SegmentInfo;  // points << 9 | level << 6 | entry << 3 | exit
    std::vector<std::int32_t> FirstPoint;
    std::vector<std::int16_t> Lon;  // steps of 1/65535 bin (stored as signed)
    std::vector<std::int16_t> Lat;

    static std::int32_t Info(int points, int level, int entry, int exit) {
        return static_cast<std::int32_t>((static_cast<std::uint32_t>(points) << 9) |
                                         (level << 6) | (entry << 3) | exit);
    }
    static std::int16_t Corners(int sw, int se, int ne, int nw) {
        return static_cast<std::int16_t>(sw << 9 | se << 6 | ne << 3 | nw);
    }
    void AddPoint(int east, int north) {
        Lon.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(east)));
        Lat.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(north)));
    }

    // Bin 5 (row 1, column 1: 90..180 E, 90 S..0) holds a coast from its
    // west side to its east side across the middle, land to the south, and
    // a lake in the land with an island in it; the other bins are ocean,
    // but bin 4 (0..90 E, south) is all land.
    static TShoreFile Good() {
        TShoreFile f;
        f.FirstSegment = {0, 0, 0, 0, 0, 0, 3, 3};
        f.SegmentCount = {0, 0, 0, 0, 0, 3, 0, 0};
        f.NodeLevels = {0, 0, 0, 0, Corners(1, 1, 1, 1), Corners(1, 1, 0, 0), 0, 0};
        // The coast: west side at the middle to the east side at the middle.
        f.SegmentInfo.push_back(Info(3, 1, 3, 1));
        f.FirstPoint.push_back(0);
        f.AddPoint(0, 32768);
        f.AddPoint(32768, 36000);
        f.AddPoint(65535, 32768);
        // The lake: a square in the land.
        f.SegmentInfo.push_back(Info(4, 2, 4, 4));
        f.FirstPoint.push_back(3);
        f.AddPoint(8000, 4000);
        f.AddPoint(30000, 4000);
        f.AddPoint(30000, 26000);
        f.AddPoint(8000, 26000);
        // The island in the lake.
        f.SegmentInfo.push_back(Info(4, 3, 4, 4));
        f.FirstPoint.push_back(7);
        f.AddPoint(16000, 12000);
        f.AddPoint(22000, 12000);
        f.AddPoint(22000, 18000);
        f.AddPoint(16000, 18000);
        return f;
    }
};

namespace shorefile {

template <typename T>
bool PutArray(int ncid, const char* name, nc_type type, std::vector<T> values, int& var) {
    if (values.empty()) {
        values.push_back(0);  // classic files have no empty fixed dimensions
    }
    int dim = 0;
    const std::string dimName = std::string("n_") + name;
    return nc_def_dim(ncid, dimName.c_str(), values.size(), &dim) == NC_NOERR &&
           nc_def_var(ncid, name, type, 1, &dim, &var) == NC_NOERR;
}

}  // namespace shorefile

// Writes File to Path; false on a write error.
inline bool WriteShoreFile(const TShoreFile& File, const std::string& Path) {
    using shorefile::PutArray;
    int ncid = 0;
    if (nc_create(Path.c_str(), NC_CLOBBER, &ncid) != NC_NOERR) {
        return false;
    }
    struct TScalar {
        const char* name;
        int value;
        int var = 0;
    };
    std::vector<TScalar> scalars = {{"Bin_size_in_minutes", File.BinMinutes},
                                    {"N_bins_in_360_longitude_range", File.Across},
                                    {"N_bins_in_180_degree_latitude_range", File.Down},
                                    {"N_bins_in_file", File.Bins},
                                    {"N_segments_in_file", static_cast<int>(File.SegmentInfo.size())},
                                    {"N_points_in_file", static_cast<int>(File.Lon.size())}};
    int scalarDim = 0;
    bool ok = nc_def_dim(ncid, "Dimension_of_scalar", static_cast<std::size_t>(File.ScalarLength),
                         &scalarDim) == NC_NOERR;
    for (TScalar& s : scalars) {
        ok = ok && nc_def_var(ncid, s.name, NC_INT, 1, &scalarDim, &s.var) == NC_NOERR;
    }
    int vFirst = 0, vCount = 0, vNodes = 0, vInfo = 0, vPoint = 0, vLon = 0, vLat = 0;
    int vPoints = 0, vLevels = 0;
    std::vector<std::int16_t> points, levels;
    for (const std::int32_t info : File.SegmentInfo) {
        points.push_back(static_cast<std::int16_t>(static_cast<std::uint32_t>(info) >> 9));
        levels.push_back(static_cast<std::int16_t>((info >> 6) & 7));
    }
    ok = ok && PutArray(ncid, "Id_of_first_segment_in_a_bin", NC_INT, File.FirstSegment, vFirst) &&
         PutArray(ncid, "N_segments_in_a_bin", NC_SHORT, File.SegmentCount, vCount);
    if (File.LineLayout) {
        ok = ok && PutArray(ncid, "N_points_for_a_segment", NC_SHORT, points, vPoints) &&
             PutArray(ncid, "Hierarchial_level_of_a_segment", NC_SHORT, levels, vLevels);
    } else {
        ok = ok &&
             PutArray(ncid, "Embedded_node_levels_in_a_bin", NC_SHORT, File.NodeLevels, vNodes) &&
             PutArray(ncid, "Embedded_npts_levels_exit_entry_for_a_segment", NC_INT,
                      File.SegmentInfo, vInfo);
    }
    ok = ok && PutArray(ncid, "Id_of_first_point_in_a_segment", NC_INT, File.FirstPoint, vPoint) &&
         PutArray(ncid, "Relative_longitude_from_SW_corner_of_bin", NC_SHORT, File.Lon, vLon) &&
         PutArray(ncid, "Relative_latitude_from_SW_corner_of_bin", NC_SHORT, File.Lat, vLat) &&
         nc_enddef(ncid) == NC_NOERR;
    for (const TScalar& s : scalars) {
        const std::vector<int> values(static_cast<std::size_t>(File.ScalarLength), s.value);
        ok = ok && nc_put_var_int(ncid, s.var, values.data()) == NC_NOERR;
    }
    auto putInts = [&](int var, const std::vector<std::int32_t>& v) {
        return v.empty() || nc_put_var_int(ncid, var, v.data()) == NC_NOERR;
    };
    auto putShorts = [&](int var, const std::vector<std::int16_t>& v) {
        return v.empty() || nc_put_var_short(ncid, var, v.data()) == NC_NOERR;
    };
    ok = ok && putInts(vFirst, File.FirstSegment) && putShorts(vCount, File.SegmentCount) &&
         putInts(vPoint, File.FirstPoint) && putShorts(vLon, File.Lon) &&
         putShorts(vLat, File.Lat);
    if (File.LineLayout) {
        ok = ok && putShorts(vPoints, points) && putShorts(vLevels, levels);
    } else {
        ok = ok && putShorts(vNodes, File.NodeLevels) && putInts(vInfo, File.SegmentInfo);
    }
    return nc_close(ncid) == NC_NOERR && ok;
}

}  // namespace qvtest
