#pragma once

#include <cstdint>
#include <vector>

#include "shore_data.h"

// Water and land as areas: a raster of shoreline levels (0 ocean, 1 land,
// 2 lake, 3 island in a lake, 4 pond on such an island) over a rectangle
// of longitude and latitude, filled bin by bin from the shorelines.
//
// Within a bin, the area of level k or more is bounded by the level-k
// segments and by the stretches of the bin's edge that lie inside it; the
// corner levels say where the edge starts inside, and each level-k segment
// end on the edge switches between inside and out. The bounding lines are
// filled by the even-odd rule, level after level, each over the last.
struct TLevelRaster {
    int Width = 0;
    int Height = 0;
    double WestDeg = 0;  // west edge of the first column
    double NorthDeg = 0;  // north edge of the first row
    double DegPerTexel = 1;
    std::vector<std::uint8_t> Levels;  // Width x Height, row by row from the north

    TLevelRaster(int width, int height, double westDeg, double northDeg, double degPerTexel);
};

// Fills the part of Raster that Bin covers. WestDeg is the bin's west edge
// in the raster's longitudes (the bin's own, give or take 360 degrees).
void FillBin(TLevelRaster& Raster, const TLineBin& Bin, double WestDeg);
