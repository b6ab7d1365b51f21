#pragma once

#include <QImage>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "globe_places.h"
#include "shore_data.h"

// The viewer's picture of the Earth: the day (or night-lights) picture
// projected orthographically around the view centre, seen from the view's
// range, under the map of water and land filled from the shorelines, with
// the line layers and markers drawn over it.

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

// Where the pictures and line files are found; any of them may be missing.
struct TGlobeDataFiles {
    std::string DayPicture;    // earth.jpg, equirectangular
    std::string NightPicture;  // night.jpg, equirectangular
    // The binned GSHHG files binned_{GSHHS,river,border}_{c,l,i,h,f}.nc;
    // none when empty.
    std::string LineFolder;

    // The pictures in PictureFolder, the line files of the system's GSHHG
    // packages.
    static TGlobeDataFiles In(const std::string& PictureFolder);
};

// One kind of line data at each resolution there is: crude, low,
// intermediate, high and full.
class TLineResolutions {
  public:
    TLineResolutions(const std::string& Folder, const std::string& KindName,
                     TBinnedLines::TKind Kind);
    bool Valid() const;
    // The coarsest set that keeps the detail of features of Metres (the
    // sets drop detail below 25 km, 5 km, 1 km, 200 m and none), else the
    // nearest there is; none when no set is valid.
    TBinnedLines* For(double Metres);

    static constexpr int kResolutions = 5;

  private:
    std::array<std::unique_ptr<TBinnedLines>, kResolutions> sets_;
};

// The shoreline levels of the globe as 256 x 256 tiles of square texels
// in longitude and latitude, at zoom Z of 360 / 2^Z degrees a tile, made
// when first asked for and kept up to kMaxTiles (64 KB each).
class TLevelTiles {
  public:
    static constexpr int kTileSize = 256;
    static constexpr int kMaxZoom = 17;
    static constexpr std::size_t kMaxTiles = 384;

    // Tile X (eastwards from 180 W) and Y (southwards from the north pole)
    // of zoom Z (1..kMaxZoom); Y must be below 2^(Z-1). Valid until the next
    // frame begins.
    const std::uint8_t* Tile(int Z, int X, int Y, TLineResolutions& Shorelines);
    // Tiles of earlier frames may go from here on.
    void BeginFrame() { ++frame_; }
    std::size_t Count() const { return tiles_.size(); }

  private:
    struct TTile {
        std::vector<std::uint8_t> Levels;
        std::uint64_t Frame = 0;
    };
    std::unordered_map<std::uint64_t, TTile> tiles_;
    std::uint64_t frame_ = 0;
};

// The loaded data. A file that is missing or unreadable leaves its layer
// out of the picture.
class TGlobeData {
  public:
    // Reads the pictures, opens the line files and reads the crude sets
    // whole. It may take a while: a viewer loads it on a thread of its own,
    // and Stop (set from another thread) ends the reading early, leaving
    // the rest to be read when first drawn.
    explicit TGlobeData(const TGlobeDataFiles& Files, const std::atomic<bool>* Stop = nullptr);

    QImage Day;    // RGB32, empty when missing
    QImage Night;  // RGB32, empty when missing
    TLineResolutions Shorelines;
    TLineResolutions Rivers;
    TLineResolutions Borders;
    TLevelTiles Levels;
};

// The colours of the filled areas, by shoreline level.
inline constexpr QRgb kLevelColours[5] = {
    0xff2a5f9e,  // ocean
    0xff869e62,  // land
    0xff78e6ff,  // lake, as its shore line
    0xff97ad6f,  // island in a lake
    0xffa0eeff,  // pond on such an island
};

// Draws one frame into Target (its size is the picture's size). The ground
// is the filled map of water and land; far out the day (or night) picture
// shows through it, and from a few hundred kilometres in only the map.
// Every place on the near side gets its marker. Its name goes beside it,
// tried right, left, above, below and then at the corners, in the first
// spot inside the picture that hides no other name and reads as its own
// marker's: every other marker lies at least twice as far from the name as
// its own. The places come in order of precedence, so an earlier place's
// name takes its spot first, one that finds no such spot is left out, and
// the first place's name is always drawn; its marker lies over all others.
// Returns the names drawn.
std::vector<TGlobeLabel> RenderGlobe(QImage& Target, const TGlobeCamera& Camera,
                                     const TGlobeLayers& Layers, TGlobeData& Data,
                                     TGlobePlaces& Places);
// The same for places drawn once.
std::vector<TGlobeLabel> RenderGlobe(QImage& Target, const TGlobeCamera& Camera,
                                     const TGlobeLayers& Layers, TGlobeData& Data,
                                     const std::vector<TGlobePlace>& Places);

// Where a place lies in a picture of Size drawn for Camera; false when it
// is on the far side of the globe.
bool GlobePosition(QSize Size, const TGlobeCamera& Camera, double LatitudeDeg, double LongitudeDeg,
                   QPointF& At);
