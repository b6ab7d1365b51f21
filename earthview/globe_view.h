#pragma once

#include <QImage>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "shore_data.h"

// The viewer's picture of the Earth: the day (or night-lights) picture
// projected orthographically around the view centre, seen from the view's
// range, with the line layers and markers drawn over it.

inline constexpr double kEarthRadiusM = 6371000.0;
// The horizontal field of view: half the picture's width shows
// range x tan(30 degrees) of ground at the centre.
inline constexpr double kHalfFieldOfViewDeg = 30.0;

struct TGlobeCamera {
    double LatitudeDeg = 0;   // north positive
    double LongitudeDeg = 0;  // east positive
    double RangeM = 20000000;
    double TiltDeg = 0;  // kept; the picture always looks straight down
};

struct TGlobeLayers {
    bool Grid = true;
    bool Places = true;
    bool Shorelines = true;
    bool Rivers = true;
    bool Borders = true;
    bool NightLights = false;
};

struct TGlobePlace {
    QString Name;
    double LatitudeDeg = 0;
    double LongitudeDeg = 0;
};

// Where the pictures and line files are found; any of them may be missing.
struct TGlobeDataFiles {
    std::string DayPicture;    // earth.jpg, equirectangular
    std::string NightPicture;  // night.jpg, equirectangular
    std::string Shorelines;    // binned_GSHHS_f.nc
    std::string Rivers;        // binned_river_f.nc
    std::string Borders;       // binned_border_f.nc

    // The pictures in PictureFolder, the line files of the system's GSHHG
    // package.
    static TGlobeDataFiles In(const std::string& PictureFolder);
};

// The loaded data. A file that is missing or unreadable leaves its layer
// out of the picture.
class TGlobeData {
  public:
    explicit TGlobeData(const TGlobeDataFiles& Files);

    QImage Day;    // RGB32, empty when missing
    QImage Night;  // RGB32, empty when missing
    TBinnedLines Shorelines;
    TBinnedLines Rivers;
    TBinnedLines Borders;
};

// Views wider than this many degrees of arc from the centre leave the line
// layers out: there the picture itself shows coasts at its resolution, and
// the full-resolution lines of hundreds of bins would not draw in a frame.
inline constexpr double kLineLayersMaxArcDeg = 4.0;

// Draws one frame into Target (its size is the picture's size).
void RenderGlobe(QImage& Target, const TGlobeCamera& Camera, const TGlobeLayers& Layers,
                 TGlobeData& Data, const std::vector<TGlobePlace>& Places);
