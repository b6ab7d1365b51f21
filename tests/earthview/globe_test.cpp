// The globe picture: water and land filled from the shoreline bins, the
// Blue Marble far out, the line layers over the map. Pictures are kept in
// build/artifacts for a look.
#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "earthview/globe_view.h"
#include "earthview/shore_fill.h"
#include "shore_file_writer.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr QSize kViewSize(800, 500);

TGlobeData& Data() {
    static TGlobeData data(TGlobeDataFiles::In(QUORVANE_EARTH_VIEWER_DIR));
    return data;
}

QImage Render(const TGlobeCamera& camera, const TGlobeLayers& layers = {},
              TGlobeData& data = Data()) {
    QImage image(kViewSize, QImage::Format_RGB32);
    RenderGlobe(image, camera, layers, data, {{"Cleveland", 41.4993, -81.6944}});
    return image;
}

bool IsWater(QColor c) {
    return c.blue() > c.red() + 30 && c.blue() >= c.green();
}
bool IsLand(QColor c) {
    return c.green() > c.blue() + 20 && c.green() >= c.red();
}

QColor ColourAt(const QImage& image, const TGlobeCamera& camera, double lat, double lon) {
    QPointF at;
    if (!GlobePosition(image.size(), camera, lat, lon, at) ||
        !image.rect().contains(at.toPoint())) {
        ADD_FAILURE() << lat << ", " << lon << " is not in the picture";
        return {};
    }
    return image.pixelColor(at.toPoint());
}

// --- Filling a bin -------------------------------------------------------

// The level at a place of a raster of one degree a texel from 0 E, 0 N.
int LevelAt(const TLevelRaster& raster, double lat, double lon) {
    const int x = static_cast<int>((lon - raster.WestDeg) / raster.DegPerTexel);
    const int y = static_cast<int>((raster.NorthDeg - lat) / raster.DegPerTexel);
    return raster.Levels[static_cast<std::size_t>(y * raster.Width + x)];
}

class ShoreFile : public ::testing::Test {
  protected:
    std::string Write(const qvtest::TShoreFile& file) {
        const std::string path = folder / "shore.nc";
        EXPECT_TRUE(qvtest::WriteShoreFile(file, path));
        return path;
    }
    qvtest::TempFolder folder;
};

TEST_F(ShoreFile, LevelsFillTheBinFromItsSegmentsAndCorners) {
    TBinnedLines lines(Write(qvtest::TShoreFile::Good()), TBinnedLines::TKind::Shorelines);
    ASSERT_TRUE(lines.Valid());
    // Rasters whose longitudes are the bins' own and 360 degrees less.
    for (const double shift : {0.0, -360.0}) {
        TLevelRaster raster(180, 90, shift, 0, 1.0);
        FillBin(raster, lines.Bin(1, 0), shift);
        FillBin(raster, lines.Bin(1, 1), 90 + shift);
        struct Place {
            double lat, lon;
            int level;
        };
        for (const Place& p : {Place{-45, 45, 1},      // the all-land bin
                               Place{-20, 135, 0},     // north of the coast
                               Place{-80, 135, 1},     // south of it
                               Place{-60, 105, 2},     // in the lake
                               Place{-70, 116, 3},     // on its island
                               Place{-40, 175, 0}}) {  // the coast rises to the east
            EXPECT_EQ(LevelAt(raster, p.lat, p.lon + shift), p.level) << p.lat << ", " << p.lon;
        }
    }
}

// A file spoilt in one field: the set is empty or the bin is, and nothing
// more is read or allocated than the file holds.
struct Spoilt {
    const char* what;
    std::function<void(qvtest::TShoreFile&)> spoil;
    bool setValid;
    std::size_t segments;  // in the coast's bin
};

class HostileShoreFile : public ShoreFile, public ::testing::WithParamInterface<Spoilt> {};

TEST_P(HostileShoreFile, GivesAnEmptySetOrBin) {
    qvtest::TShoreFile file = qvtest::TShoreFile::Good();
    GetParam().spoil(file);
    TBinnedLines lines(Write(file), TBinnedLines::TKind::Shorelines);
    EXPECT_EQ(lines.Valid(), GetParam().setValid);
    EXPECT_EQ(lines.Bin(1, 1).Segments.size(), GetParam().segments);
    TLevelRaster raster(16, 16, 90, 0, 90.0 / 16);
    FillBin(raster, lines.Bin(1, 1), 90);
}

INSTANTIATE_TEST_SUITE_P(
    Shorelines, HostileShoreFile,
    ::testing::Values(
        Spoilt{"the good file", [](auto&) {}, true, 3},
        Spoilt{"65536 bins each way, whose product overflows",
               [](auto& f) { f.Across = f.Down = 65536, f.Bins = 0; }, false, 0},
        Spoilt{"a bin count beyond the bin arrays", [](auto& f) { f.Bins = 0x7fffffff; }, false, 0},
        Spoilt{"bins that do not tile the globe", [](auto& f) { f.BinMinutes = 7; }, false, 0},
        Spoilt{"bin arrays shorter than the bin count", [](auto& f) { f.NodeLevels.clear(); },
               false, 0},
        Spoilt{"a first segment beyond the segments",
               [](auto& f) { f.FirstSegment[5] = 0x7ffffff0; }, true, 0},
        Spoilt{"a segment count past the segments", [](auto& f) { f.SegmentCount[5] = 10000; },
               true, 0},
        Spoilt{"a negative segment count", [](auto& f) { f.SegmentCount[5] = -5; }, true, 0},
        Spoilt{"a first point beyond the points", [](auto& f) { f.FirstPoint[1] = 0x7ffffffe; },
               true, 0},
        Spoilt{"four million points in a segment",
               [](auto& f) { f.SegmentInfo[0] = qvtest::TShoreFile::Info(1 << 22, 1, 3, 1); },
               false, 0},
        Spoilt{"a segment open at one end only",
               [](auto& f) { f.SegmentInfo[0] = qvtest::TShoreFile::Info(3, 1, 3, 4); }, true, 0},
        Spoilt{"scalars of a hundred thousand values", [](auto& f) { f.ScalarLength = 100000; },
               true, 3}),
    [](const ::testing::TestParamInfo<Spoilt>& spoilt) {
        return "Case" + std::to_string(spoilt.index);
    });

// A file whose bins list segments that share their points, as a crafted
// file can, so that a small file asks for much work: Bins bins of BinDeg
// degrees list the same Segments segments of Points points each, over the
// same points.
qvtest::TShoreFile SharedSegments(int binDeg, int bins, int segments, int points,
                                  bool lineLayout = false) {
    qvtest::TShoreFile f;
    f.BinMinutes = binDeg * 60;
    f.Across = 360 / binDeg;
    f.Down = 180 / binDeg;
    f.Bins = f.Across * f.Down;
    f.LineLayout = lineLayout;
    f.FirstSegment.assign(static_cast<std::size_t>(f.Bins), 0);
    f.SegmentCount.assign(static_cast<std::size_t>(f.Bins), 0);
    f.NodeLevels.assign(static_cast<std::size_t>(f.Bins), 0);
    std::fill_n(f.SegmentCount.begin(), bins, static_cast<std::int16_t>(segments));
    f.SegmentInfo.assign(static_cast<std::size_t>(segments),
                         qvtest::TShoreFile::Info(points, 2, 4, 4));
    f.FirstPoint.assign(static_cast<std::size_t>(segments), 0);
    for (int i = 0; i < points; ++i) {
        f.AddPoint(i % 60000 + 100, i / 60000 + 100);
    }
    return f;
}

// Past any bound, the set is refused when it is opened, before a bin is
// read; at the bounds it is read.
struct Bounded {
    const char* what;
    qvtest::TShoreFile file;
    TBinnedLines::TKind kind;
    bool valid;
    friend void PrintTo(const Bounded& b, std::ostream* os) { *os << b.what; }
};

class BoundedShoreFile : public ShoreFile, public ::testing::WithParamInterface<Bounded> {};

TEST_P(BoundedShoreFile, IsRefusedPastItsBounds) {
    TBinnedLines lines(Write(GetParam().file), GetParam().kind);
    EXPECT_EQ(lines.Valid(), GetParam().valid);
    const TLineBin& bin = lines.Bin(0, 0);
    EXPECT_EQ(bin.Segments.size(), GetParam().valid ? GetParam().file.SegmentInfo.size() : 0);
    TLevelRaster raster(16, 16, 0, 90, 1);
    FillBin(raster, bin, 0);
}

constexpr auto kShores = TBinnedLines::TKind::Shorelines;
constexpr int kBinSegments = TBinnedLines::kMaxBinSegments;
constexpr int kBinPoints = TBinnedLines::kMaxBinPoints;

INSTANTIATE_TEST_SUITE_P(
    Shorelines, BoundedShoreFile,
    ::testing::Values(Bounded{"one bin with as many one-point segments as a bin may have",
                              SharedSegments(90, 1, kBinSegments, 1), kShores, true},
                      Bounded{"one bin with one segment more",
                              SharedSegments(90, 1, kBinSegments + 1, 1), kShores, false},
                      Bounded{"one bin whose segments have as many points as a bin may have",
                              SharedSegments(90, 1, 4, kBinPoints / 4), kShores, true},
                      Bounded{"one bin whose segments go over the same points again",
                              SharedSegments(90, 1, 5, kBinPoints / 4), kShores, false},
                      Bounded{"every bin of 30 degrees with the same one-point segments",
                              SharedSegments(30, 72, kBinSegments, 1), kShores, false},
                      Bounded{"every bin of ten degrees with the same segments of many points",
                              SharedSegments(10, 648, 4, kBinPoints / 4), kShores, false},
                      Bounded{"rivers: one bin whose segments go over the same points again",
                              SharedSegments(90, 1, 5, 60000, true), TBinnedLines::TKind::Rivers,
                              false}),
    [](const ::testing::TestParamInfo<Bounded>& bounded) {
        return "Case" + std::to_string(bounded.index);
    });

TEST_F(ShoreFile, KeepsItsBinsWithinTheCacheBoundWhateverTheyHold) {
    // Bins of many segments and few points: the cache counts their bytes.
    TBinnedLines lines(Write(SharedSegments(30, 48, kBinSegments, 1)), kShores);
    ASSERT_TRUE(lines.Valid());
    std::size_t largestBin = 0;
    for (int col = 0; col < 12; ++col) {
        for (int row = 0; row < 4; ++row) {
            largestBin = std::max(largestBin, lines.Bin(row, col).Segments.size());
            EXPECT_LE(lines.CachedBytes(), TBinnedLines::kMaxCachedBytes + 1024 * 1024);
        }
    }
    EXPECT_EQ(largestBin, std::size_t(kBinSegments));
}

// --- The globe ------------------------------------------------------------

TEST(Globe, TheWholeEarthFitsTheViewAndLooksLikeTheEarth) {
    ASSERT_FALSE(Data().Day.isNull()) << "the Blue Marble picture";
    const TGlobeCamera camera{20, -30, 20000000, 0};
    const QImage globe = Render(camera);
    EXPECT_TRUE(globe.save(QUORVANE_ARTIFACTS_DIR "/globe_whole_earth.png"));
    EXPECT_LT(globe.pixelColor(2, 2).value(), 30) << "space around the globe";
    EXPECT_TRUE(IsWater(ColourAt(globe, camera, 10, -30))) << "the Atlantic";
    const QColor sahara = ColourAt(globe, camera, 23, 10);
    EXPECT_GT(sahara.red(), sahara.blue() + 40) << "the picture's sand shows through";
}

TEST(Globe, TheLakeErieShoreCrossesAViewAtThreeThousandEightHundredMetres) {
    ASSERT_TRUE(Data().Shorelines.Valid()) << "the GSHHG shorelines";
    const QImage erie = Render({41.51, -81.69, 3800, 0});
    EXPECT_TRUE(erie.save(QUORVANE_ARTIFACTS_DIR "/globe_lake_erie_cleveland.png"));
    // The shore runs from the left edge to the top edge: lake to the north
    // and west, Cleveland to the south and east.
    for (const int x : {3, erie.width() / 2}) {
        EXPECT_TRUE(IsWater(erie.pixelColor(x, 3))) << x;
        EXPECT_TRUE(IsLand(erie.pixelColor(x, erie.height() - 4))) << x;
    }
    EXPECT_TRUE(IsLand(erie.pixelColor(erie.width() - 4, 3)));
    TGlobeLayers noShores;
    noShores.Shorelines = false;
    EXPECT_NE(Render({41.51, -81.69, 3800, 0}, noShores), erie) << "the shore line goes";
}

// Water where the shorelines have water and land where they have land, at
// the ranges an angler looks from: the middle of a lake and its shore, an
// island in a lake, a town on a bay of the sea.
struct WaterAndLandView {
    const char* name;
    TGlobeCamera camera;
    double waterLat, waterLon;
    double landLat, landLon;
};

class WaterAndLand : public ::testing::TestWithParam<WaterAndLandView> {};

TEST_P(WaterAndLand, ShowWhereTheShorelinesHaveThem) {
    const WaterAndLandView& v = GetParam();
    TGlobeLayers noGrid;  // its lines would cross the places looked at
    noGrid.Grid = false;
    const QImage view = Render(v.camera, noGrid);
    EXPECT_TRUE(view.save(QString(QUORVANE_ARTIFACTS_DIR "/globe_%1.png").arg(v.name)));
    const QColor water = ColourAt(view, v.camera, v.waterLat, v.waterLon);
    const QColor land = ColourAt(view, v.camera, v.landLat, v.landLon);
    EXPECT_TRUE(IsWater(water)) << water.name().toStdString();
    EXPECT_TRUE(IsLand(land)) << land.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Globe, WaterAndLand,
    ::testing::Values(
        WaterAndLandView{"lake_zurich_3800m", {47.27, 8.61, 3800, 0}, 47.27, 8.61, 47.27, 8.585},
        WaterAndLandView{
            "lake_geneva_petit_lac_8km", {46.30, 6.22, 8000, 0}, 46.30, 6.22, 46.30, 6.17},
        WaterAndLandView{"pelee_island_in_lake_erie_8km",
                         {41.77, -82.65, 8000, 0},
                         41.77,
                         -82.608,
                         41.77,
                         -82.65},
        WaterAndLandView{"isle_royale_in_lake_superior_400km",
                         {48.0, -88.9, 400000, 0},
                         47.9,
                         -88.9,
                         48.0,
                         -88.9},
        WaterAndLandView{
            "st_petersburg_florida_8km", {27.77, -82.64, 8000, 0}, 27.77, -82.61, 27.77, -82.64},
        WaterAndLandView{"chicago_8km", {41.88, -87.63, 8000, 0}, 41.88, -87.60, 41.88, -87.63}),
    [](const ::testing::TestParamInfo<WaterAndLandView>& view) {
        return std::string(view.param.name);
    });

// The views of the frame-time benchmark (bench/earthview), kept as pictures:
// each shows both water and land.
TEST(Globe, TheBenchmarkViewsShowWaterAndLand) {
    struct View {
        const char* name;
        TGlobeCamera camera;
    };
    for (const View& v : {View{"whole_earth", {20, -30, 20000000, 0}},
                          View{"great_lakes_400km", {42.5, -81.5, 400000, 0}},
                          View{"finland_500km", {62.5, 26.0, 500000, 0}},
                          View{"norway_400km", {61.5, 7.0, 400000, 0}},
                          View{"canada_600km", {56.5, -98.0, 600000, 0}},
                          View{"lake_erie_shore_3800m", {41.51, -81.69, 3800, 0}},
                          View{"lake_zurich_3800m", {47.27, 8.61, 3800, 0}}}) {
        const QImage view = Render(v.camera);
        EXPECT_TRUE(view.save(QString(QUORVANE_ARTIFACTS_DIR "/bench_view_%1.png").arg(v.name)));
        int water = 0, land = 0;
        for (int y = 0; y < view.height(); y += 4) {
            for (int x = 0; x < view.width(); x += 4) {
                water += IsWater(view.pixelColor(x, y)) ? 1 : 0;
                land += IsLand(view.pixelColor(x, y)) ? 1 : 0;
            }
        }
        const int twentieth = view.width() * view.height() / 16 / 20;
        EXPECT_GT(water, twentieth) << v.name;
        EXPECT_GT(land, twentieth) << v.name;
    }
}

TEST(Globe, EveryLayerShowsAtEveryRange) {
    TGlobeLayers none;
    none.Grid = none.Places = none.Shorelines = none.Rivers = none.Borders = false;
    for (const TGlobeCamera& camera :
         {TGlobeCamera{42.5, -81.5, 400000, 0}, TGlobeCamera{62.5, 26, 500000, 0},
          TGlobeCamera{20, -30, 20000000, 0}}) {
        const QImage plain = Render(camera, none);
        for (bool TGlobeLayers::*layer :
             {&TGlobeLayers::Rivers, &TGlobeLayers::Borders, &TGlobeLayers::Shorelines}) {
            TGlobeLayers one = none;
            one.*layer = true;
            EXPECT_NE(Render(camera, one), plain) << camera.RangeM;
        }
    }
    const QImage lakes = Render({42.5, -81.5, 400000, 0});
    EXPECT_TRUE(lakes.save(QUORVANE_ARTIFACTS_DIR "/globe_great_lakes.png"));
    TGlobeLayers night;
    night.NightLights = true;
    const QImage lights = Render({45, 5, 5000000, 0}, night);
    EXPECT_TRUE(lights.save(QUORVANE_ARTIFACTS_DIR "/globe_night_lights.png"));
    EXPECT_NE(lights, Render({45, 5, 5000000, 0}));
}

TEST(Globe, ViewsAroundThePolesKeepTheTilesBounded) {
    // Every longitude is in view there: the map's tiles grow coarser rather
    // than more.
    TGlobeData data(TGlobeDataFiles::In(QUORVANE_EARTH_VIEWER_DIR));
    for (const TGlobeCamera& camera :
         {TGlobeCamera{89.99, 10, 3800, 0}, TGlobeCamera{-89.99, -120, 3800, 0},
          TGlobeCamera{88.0, 40, 400000, 0}, TGlobeCamera{78.2, 15.6, 8000, 0}}) {
        Render(camera, {}, data);
        EXPECT_LE(data.Levels.Count(), TLevelTiles::kMaxTiles) << camera.LatitudeDeg;
    }
    TGlobeLayers noGrid;  // the meridians meet at the pole
    noGrid.Grid = false;
    const QImage antarctica = Render({-89.99, -120, 3800, 0}, noGrid, data);
    EXPECT_TRUE(antarctica.save(QUORVANE_ARTIFACTS_DIR "/globe_south_pole_3800m.png"));
    EXPECT_TRUE(IsLand(antarctica.pixelColor(400, 250))) << "the South Pole is on land";
}

// --- Places -----------------------------------------------------------------

// Places that crowd each other from far out: the Swiss lakes, and Bergen
// and Istria, whose long names reach across the Alps.
const std::vector<TGlobePlace> kClosePlaces = {
    {"Lake Zurich", 47.25, 8.68},   {"Petit Lac", 46.30, 6.20},
    {"Grand Lac", 46.45, 6.55},     {"Lac de Neuchatel", 46.90, 6.85},
    {"Lake Lucerne", 47.00, 8.45},  {"Lake Constance", 47.60, 9.40},
    {"Bergen", 60.39, 5.32},        {"Istria", 45.25, 13.90},
    {"Lago Maggiore", 45.95, 8.65}, {"Lake Annecy", 45.85, 6.17}};

QRectF MarkerReach(QPointF at) {
    return QRectF(at - QPointF(6, 6), QSizeF(12, 12));
}

// From a point to the nearest point of a box.
double Distance(const QRectF& box, QPointF at) {
    const double dx = std::max({box.left() - at.x(), 0.0, at.x() - box.right()});
    const double dy = std::max({box.top() - at.y(), 0.0, at.y() - box.bottom()});
    return std::hypot(dx, dy);
}

bool IsMarkerRed(QColor c) {
    return c.red() > 180 && c.green() < 90 && c.blue() < 90;
}

// At every range, in the test's picture and in one the size of the program's
// map area, with each place as the first (the selected one): no name hides
// another name or another place's marker, each name reads as its own
// marker's, the first place's name is drawn, every marker in the picture
// shows, and each name drawn is on the picture where it is said to be.
TEST(Globe, NamesOfClosePlacesReadAsTheirOwnHideNothingAndTheFirstIsAlwaysNamed) {
    TGlobeLayers onlyPlaces;
    onlyPlaces.Grid = onlyPlaces.Shorelines = onlyPlaces.Rivers = onlyPlaces.Borders = false;
    TGlobeLayers nothing = onlyPlaces;
    nothing.Places = false;
    for (const QSize size : {kViewSize, QSize(570, 470)}) {
        for (const TGlobeCamera& camera :
             {TGlobeCamera{50, 9, 20000000, 0}, TGlobeCamera{47, 8, 3000000, 0},
              TGlobeCamera{46.8, 7.5, 600000, 0}}) {
            QImage ground(size, QImage::Format_RGB32);
            RenderGlobe(ground, camera, nothing, Data(), {});
            for (std::size_t first = 0; first < kClosePlaces.size(); ++first) {
                SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()) +
                             ", " + std::to_string(camera.RangeM) + " m, first " +
                             kClosePlaces[first].Name.toStdString());
                std::vector<TGlobePlace> places = kClosePlaces;
                std::rotate(places.begin(), places.begin() + static_cast<std::ptrdiff_t>(first),
                            places.end());
                QImage view(size, QImage::Format_RGB32);
                const std::vector<TGlobeLabel> labels =
                    RenderGlobe(view, camera, onlyPlaces, Data(), places);
                if (first == 0) {
                    EXPECT_TRUE(view.save(
                        QString(QUORVANE_ARTIFACTS_DIR "/globe_close_places_%1km_%2x%3.png")
                            .arg(camera.RangeM / 1000)
                            .arg(size.width())
                            .arg(size.height())));
                }
                std::vector<QPointF> markers(places.size());
                std::vector<bool> shown(places.size(), false);
                for (std::size_t i = 0; i < places.size(); ++i) {
                    shown[i] = GlobePosition(size, camera, places[i].LatitudeDeg,
                                             places[i].LongitudeDeg, markers[i]) &&
                               QRectF(QPointF(0, 0), QSizeF(size)).contains(markers[i]);
                    if (!shown[i]) {
                        continue;
                    }
                    // Markers a pixel or two apart cover each other; the first
                    // place's lies on top.
                    int red = 0;
                    for (int dy = -3; dy <= 3; ++dy) {
                        for (int dx = -3; dx <= 3; ++dx) {
                            const QPoint at = markers[i].toPoint() + QPoint(dx, dy);
                            red += view.rect().contains(at) && IsMarkerRed(view.pixelColor(at)) ? 1
                                                                                                : 0;
                        }
                    }
                    EXPECT_GT(red, 5) << places[i].Name.toStdString() << "'s marker";
                }
                if (shown[0]) {
                    EXPECT_TRUE(IsMarkerRed(view.pixelColor(markers[0].toPoint())));
                    ASSERT_FALSE(labels.empty());
                    EXPECT_EQ(labels.front().Place, 0u) << "the first place is named first";
                }
                for (std::size_t a = 0; a < labels.size(); ++a) {
                    const TGlobeLabel& label = labels[a];
                    const std::string name = places[label.Place].Name.toStdString();
                    EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(size)).contains(label.Box)) << name;
                    for (std::size_t b = a + 1; b < labels.size(); ++b) {
                        EXPECT_FALSE(label.Box.intersects(labels[b].Box))
                            << name << " and " << places[labels[b].Place].Name.toStdString();
                    }
                    // Read as its own marker's: every other marker is at least
                    // twice as far from the name (the first place's name is
                    // drawn even where no spot reads so).
                    const double own = Distance(label.Box, markers[label.Place]);
                    for (std::size_t i = 0; i < places.size(); ++i) {
                        if (shown[i] && i != label.Place) {
                            EXPECT_FALSE(label.Box.intersects(MarkerReach(markers[i])))
                                << name << " over " << places[i].Name.toStdString();
                            if (label.Place != 0) {
                                EXPECT_GE(Distance(label.Box, markers[i]), 2 * own)
                                    << name << " beside " << places[i].Name.toStdString();
                            }
                        }
                    }
                    int changed = 0;
                    const QRect box = label.Box.toAlignedRect().intersected(view.rect());
                    for (int y = box.top(); y <= box.bottom(); ++y) {
                        for (int x = box.left(); x <= box.right(); ++x) {
                            changed += view.pixel(x, y) != ground.pixel(x, y) ? 1 : 0;
                        }
                    }
                    EXPECT_GT(changed, 3 * places[label.Place].Name.size()) << name << " is drawn";
                }
            }
        }
    }
}

// Places of every kind around Lake Zurich, Count of them in a fixed
// pseudo-random order: crowds, a lattice, places spread over the view and
// beyond it and on the far side, places at one spot or a few pixels apart,
// unnamed ones.
std::vector<TGlobePlace> MixedPlaces(int Count) {
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::vector<TGlobePlace> places;
    for (int i = 0; i < Count; ++i) {
        TGlobePlace p;
        p.Name = i % 37 == 5 ? QString() : QString("Lake %1").arg(i) + QString(i % 7, u'e');
        switch (i % 6) {
            case 0:  // a crowd
                p.LatitudeDeg = 47.3 + 0.15 * unit(random);
                p.LongitudeDeg = 8.5 + 0.15 * unit(random);
                break;
            case 1:  // a lattice
                p.LatitudeDeg = 46 + 0.08 * (i / 5 % 30);
                p.LongitudeDeg = 7 + 0.11 * (i / 150 % 30);
                break;
            case 2:  // over the view and around it
                p.LatitudeDeg = 47 + 6 * unit(random);
                p.LongitudeDeg = 8 + 9 * unit(random);
                break;
            case 3:  // far off, some on the far side
                p.LatitudeDeg = 40 * unit(random);
                p.LongitudeDeg = 8 + 180 * unit(random);
                break;
            case 4:  // where the place before lies
                p.LatitudeDeg = places.back().LatitudeDeg;
                p.LongitudeDeg = places.back().LongitudeDeg;
                break;
            default:  // east of it, a pixel to a few dozen away
                p.LatitudeDeg = places[places.size() - 3].LatitudeDeg;
                p.LongitudeDeg = places[places.size() - 3].LongitudeDeg + 0.1 * (1 + unit(random));
        }
        places.push_back(p);
    }
    return places;
}

// Pairs of places on a lattice over the view at 600 km, one of each pair
// a little farther from the other than the pair before (from 5 to 15
// pixels), in turning directions.
std::vector<TGlobePlace> PairedPlaces() {
    constexpr double kMetresPerPixel = 600000 * 0.57735 / 285;  // at 600 km
    std::vector<TGlobePlace> places;
    for (int k = 0; k < 104; ++k) {
        const double lat = 45.3 + 0.33 * (k / 8), lon = 4.6 + 0.9 * (k % 8);
        const double px = 5 + 0.1 * k, angle = k * 37 * std::numbers::pi / 180;
        const TGlobePlace a{QString("A%1").arg(k), lat, lon};
        const TGlobePlace b{QString("B%1").arg(k),
                            lat + px * std::sin(angle) * kMetresPerPixel / 111200,
                            lon + px * std::cos(angle) * kMetresPerPixel / 75500};
        places.push_back(k % 2 == 0 ? a : b);
        places.push_back(k % 2 == 0 ? b : a);
    }
    return places;
}

// The eight spots beside the dots in Dots (one marker's, or a crowd's)
// where a name may go, in the order they are tried: the name's text with
// its shadow, a gap off the dots.
std::array<QRectF, 8> NameSpots(const QRectF& dots, const QString& name) {
    QImage probe(1, 1, QImage::Format_RGB32);
    QFont font = QPainter(&probe).font();
    font.setPixelSize(12);
    const QFontMetricsF metrics(font, &probe);
    const double w = metrics.horizontalAdvance(name) + 1;
    const double h = metrics.height() + 1;
    const double left = dots.left() - 3 - w, right = dots.right() + 3;
    const double top = dots.top() - 3 - h, bottom = dots.bottom() + 3;
    const double midX = dots.center().x() - w / 2, midY = dots.center().y() - h / 2;
    return {QRectF(right, midY, w, h),  QRectF(left, midY, w, h),  QRectF(midX, top, w, h),
            QRectF(midX, bottom, w, h), QRectF(right, top, w, h),  QRectF(right, bottom, w, h),
            QRectF(left, top, w, h),    QRectF(left, bottom, w, h)};
}

QRectF Dot(QPointF at) {
    return QRectF(at - QPointF(4.5, 4.5), QSizeF(9, 9));
}

// Where the first place's name goes when no spot beside its marker fits
// (Markers: every marker on the near side, the first place's first): of
// the spots beside its marker and beside its crowd (the markers whose dots
// overlap its own), one in the picture that covers no other marker, where
// the nearest marker outside the crowd is farthest for its distance to the
// crowd; else its first spot in the picture; else its first spot.
QRectF FirstNameSpot(const std::vector<QPointF>& markers, const QString& name, QRectF picture) {
    const QPointF at = markers[0];
    std::vector<bool> crowd(markers.size());
    QRectF dots;
    for (std::size_t j = 0; j < markers.size(); ++j) {
        crowd[j] = QLineF(at, markers[j]).length() < 9;
        dots = crowd[j] ? dots.united(Dot(markers[j])) : dots;
    }
    const std::array<QRectF, 8> own = NameSpots(Dot(at), name);
    std::optional<QRectF> best;
    double bestReading = -1;
    for (const auto& spots : {own, NameSpots(dots, name)}) {
        for (const QRectF& box : spots) {
            const QRectF room = box.adjusted(-1, -1, 1, 1);
            double nearCrowd = 1e300, nearOther = 1e300;
            bool covers = false;
            for (std::size_t j = 0; j < markers.size(); ++j) {
                covers = covers || (j != 0 && room.intersects(MarkerReach(markers[j])));
                (crowd[j] ? nearCrowd : nearOther) =
                    std::min(crowd[j] ? nearCrowd : nearOther, Distance(box, markers[j]));
            }
            const double reading = nearOther / std::max(nearCrowd, 1.0);
            if (picture.contains(box) && !covers && reading > bestReading) {
                best = box;
                bestReading = reading;
            }
        }
    }
    const auto in = std::find_if(own.begin(), own.end(),
                                 [&](const QRectF& box) { return picture.contains(box); });
    return best ? *best : in != own.end() ? *in : own[0];
}

// Checks that each place is named where the rules put it, every other
// marker looked at: place by place in order, a name takes the first spot
// beside its marker that lies in the picture, keeps a pixel of room to the
// names before it and has every other marker at least twice as far as its
// own; a place with no such spot goes unnamed, but for the first.
// Returns how many times the first place is named beside its crowd.
int ExpectNamedInTheirOrder(const std::vector<TGlobePlace>& places, const TGlobeCamera& camera,
                            QSize size, const std::vector<TGlobeLabel>& labels) {
    int beside = 0;
    const QRectF picture(QPointF(0, 0), QSizeF(size));
    std::vector<std::optional<QPointF>> at(places.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        QPointF p;
        if (GlobePosition(size, camera, places[i].LatitudeDeg, places[i].LongitudeDeg, p)) {
            at[i] = p;
        }
    }
    std::vector<QRectF> named;  // the names before, in order
    std::size_t next = 0;       // the label of the next place named
    for (std::size_t i = 0; i < places.size(); ++i) {
        const bool labelled = next < labels.size() && labels[next].Place == i;
        if (!at[i] || !picture.contains(*at[i]) || places[i].Name.isEmpty()) {
            EXPECT_FALSE(labelled) << i;
            continue;
        }
        const auto fits = [&](const QRectF& box) {
            const QRectF room = box.adjusted(-1, -1, 1, 1);
            if (!picture.contains(box) ||
                std::any_of(named.begin(), named.end(),
                            [&](const QRectF& n) { return room.intersects(n); })) {
                return false;
            }
            const double own = Distance(box, *at[i]);
            for (std::size_t j = 0; j < places.size(); ++j) {
                if (j != i && at[j] && Distance(box, *at[j]) < 2 * own) {
                    return false;
                }
            }
            return true;
        };
        const std::array<QRectF, 8> spots = NameSpots(Dot(*at[i]), places[i].Name);
        const auto spot = std::find_if(spots.begin(), spots.end(), fits);
        if (labelled) {
            if (spot != spots.end()) {
                EXPECT_EQ(labels[next].Box, *spot) << places[i].Name.toStdString();
            } else if (i == 0) {
                std::vector<QPointF> markers;
                for (const std::optional<QPointF>& m : at) {
                    if (m) {
                        markers.push_back(*m);
                    }
                }
                EXPECT_EQ(labels[next].Box, FirstNameSpot(markers, places[0].Name, picture))
                    << places[0].Name.toStdString() << " beside its crowd";
                ++beside;
            } else {
                ADD_FAILURE() << places[i].Name.toStdString() << " has no spot";
            }
            named.push_back(labels[next++].Box);
        } else {
            EXPECT_NE(i, 0u) << "the first place is always named";
            EXPECT_EQ(spot, spots.end()) << places[i].Name.toStdString() << " left out";
        }
    }
    EXPECT_EQ(next, labels.size()) << "the names come in the places' order";
    return beside;
}

TEST(Globe, ManyPlacesAreNamedWhereTheirOrderPutsThem) {
    TGlobeLayers onlyPlaces;
    onlyPlaces.Grid = onlyPlaces.Shorelines = onlyPlaces.Rivers = onlyPlaces.Borders = false;
    const QSize size(570, 470);
    int besideTheCrowd = 0;
    for (const auto& [layout, places] :
         {std::pair{"mixed", MixedPlaces(1200)}, std::pair{"paired", PairedPlaces()}}) {
        std::size_t named = 0;
        for (const double range : {150000.0, 600000.0, 3000000.0}) {
            SCOPED_TRACE(std::string(layout) + ", " + std::to_string(range) + " m");
            const TGlobeCamera camera{47.2, 8.3, range, 0};
            QImage view(size, QImage::Format_RGB32);
            const std::vector<TGlobeLabel> labels =
                RenderGlobe(view, camera, onlyPlaces, Data(), places);
            EXPECT_TRUE(view.save(QString(QUORVANE_ARTIFACTS_DIR "/globe_%1_places_%2km.png")
                                      .arg(layout)
                                      .arg(range / 1000)));
            besideTheCrowd += ExpectNamedInTheirOrder(places, camera, size, labels);
            named += labels.size();
        }
        EXPECT_GT(named, 20u) << layout;
    }
    EXPECT_GT(besideTheCrowd, 0);
}

// The places handed again with one put first, one added, one deleted, one
// moved and one renamed are drawn as the same list handed once.
TEST(Globe, PlacesHandedAgainAreDrawnAsPlacesHandedOnce) {
    TGlobeData none{TGlobeDataFiles{}};
    TGlobeLayers onlyPlaces;
    onlyPlaces.Grid = onlyPlaces.Shorelines = onlyPlaces.Rivers = onlyPlaces.Borders = false;
    const TGlobeCamera camera{47.2, 8.3, 600000, 0};
    std::vector<std::vector<TGlobePlace>> lists{MixedPlaces(400)};
    const auto changed = [&lists](const std::function<void(std::vector<TGlobePlace>&)>& Change) {
        std::vector<TGlobePlace> list = lists.back();
        Change(list);
        lists.push_back(list);
    };
    changed([](auto& l) { std::rotate(l.begin(), l.begin() + 57, l.begin() + 58); });
    changed([](auto& l) { std::rotate(l.begin(), l.begin() + 1, l.begin() + 58); });
    changed([](auto& l) { l.insert(l.begin() + 100, {"Lake Added", 47.1, 8.1}); });
    changed([](auto& l) { l.erase(l.begin() + 20); });
    changed([](auto& l) { l[150].LatitudeDeg += 0.2; });
    changed([](auto& l) { l[151].Name = "Lake Renamed"; });
    changed([](auto& l) { l.erase(l.begin(), l.begin() + 200); });
    TGlobePlaces kept;
    for (std::size_t k = 0; k < lists.size(); ++k) {
        SCOPED_TRACE("list " + std::to_string(k));
        kept.Assign(lists[k]);
        QImage handedAgain(kViewSize, QImage::Format_RGB32);
        QImage handedOnce(kViewSize, QImage::Format_RGB32);
        const std::vector<TGlobeLabel> again =
            RenderGlobe(handedAgain, camera, onlyPlaces, none, kept);
        const std::vector<TGlobeLabel> once =
            RenderGlobe(handedOnce, camera, onlyPlaces, none, lists[k]);
        EXPECT_TRUE(handedAgain == handedOnce);
        ASSERT_EQ(again.size(), once.size());
        for (std::size_t i = 0; i < again.size(); ++i) {
            EXPECT_EQ(again[i].Place, once[i].Place);
            EXPECT_EQ(again[i].Box, once[i].Box);
        }
    }
}

// Each marker shows as if drawn one by one from the last place to the
// first, so that an earlier place's lies over a later one's, also where
// thousands overlap and at the picture's edges; one that those over it
// hide wholly may be left out. A marker stands where its place lies to a
// quarter of a pixel.
TEST(Globe, MarkersShowAsDrawnEachOverTheNext) {
    TGlobeData data{TGlobeDataFiles{}};
    TGlobeLayers onlyPlaces;
    onlyPlaces.Grid = onlyPlaces.Shorelines = onlyPlaces.Rivers = onlyPlaces.Borders = false;
    TGlobeLayers nothing = onlyPlaces;
    nothing.Places = false;
    const TGlobeCamera camera{47.2, 8.3, 600000, 0};
    // Unnamed: only markers. A lattice a little finer than the markers over
    // the picture and past its edges, and a crowd, in a mixed order.
    std::vector<TGlobePlace> places;
    for (int i = 0; i < 6000; ++i) {
        places.push_back({"", 44.8 + 0.052 * (i % 100), 4.2 + 0.095 * (i / 100 % 90)});
    }
    for (const TGlobePlace& p : MixedPlaces(2000)) {
        places.push_back({"", p.LatitudeDeg, p.LongitudeDeg});
    }
    std::shuffle(places.begin(), places.end(), std::mt19937(7));
    QImage expected(kViewSize, QImage::Format_RGB32);
    RenderGlobe(expected, camera, nothing, data, {});
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(QColor(220, 30, 30));
        for (auto p = places.rbegin(); p != places.rend(); ++p) {
            QPointF at;
            if (GlobePosition(kViewSize, camera, p->LatitudeDeg, p->LongitudeDeg, at)) {
                painter.drawEllipse(QPointF(std::round(at.x() * 4), std::round(at.y() * 4)) / 4,
                                    4.5, 4.5);
            }
        }
    }
    QImage view(kViewSize, QImage::Format_RGB32);
    RenderGlobe(view, camera, onlyPlaces, data, places);
    EXPECT_TRUE(view.save(QUORVANE_ARTIFACTS_DIR "/globe_overlapping_markers.png"));
    int apart = 0;
    for (int y = 0; y < view.height(); ++y) {
        for (int x = 0; x < view.width(); ++x) {
            const QRgb a = view.pixel(x, y), b = expected.pixel(x, y);
            apart += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                               std::abs(qBlue(a) - qBlue(b))}) > 8
                         ? 1
                         : 0;
        }
    }
    EXPECT_EQ(apart, 0) << "pixels unlike markers drawn one by one";
}

// The viewer reads its data on a thread of its own, and stops it when it
// closes: a stop before the crude sets are read leaves them to be read when
// first drawn.
TEST(Globe, AStoppedLoadLeavesTheCrudeSetsUnread) {
    const TGlobeDataFiles files = TGlobeDataFiles::In(QUORVANE_EARTH_VIEWER_DIR);
    for (const bool stop : {false, true}) {
        const std::atomic<bool> stopped{stop};
        TGlobeData data(files, &stopped);
        TBinnedLines* crude = data.Shorelines.For(25000);
        ASSERT_NE(crude, nullptr);
        EXPECT_EQ(crude->CachedBytes() == 0, stop) << stop;
    }
}

TEST(Globe, MissingDataLeavesItsLayerOut) {
    TGlobeData none(TGlobeDataFiles{"/no/earth.jpg", "/no/night.jpg", "/no/"});
    EXPECT_FALSE(none.Shorelines.Valid());
    EXPECT_EQ(none.Shorelines.For(10), nullptr);
    TGlobeLayers noGrid;
    noGrid.Grid = false;
    const QImage plain = Render({41.51, -81.69, 3800, 0}, noGrid, none);
    EXPECT_EQ(plain.size(), kViewSize);
    EXPECT_EQ(plain.pixelColor(400, 3), plain.pixelColor(400, 496)) << "no lake, no shore";
}

// The empty data a viewer shows until its own is read names no file: it
// reads none and Qt has nothing to warn of on the user's terminal.
QStringList warnings;

TEST(Globe, EmptyDataReadsNoFile) {
    warnings.clear();
    const QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& Text) { warnings << Text; });
    const TGlobeData empty{TGlobeDataFiles{}};
    qInstallMessageHandler(before);
    EXPECT_TRUE(empty.Day.isNull());
    EXPECT_TRUE(empty.Night.isNull());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

}  // namespace
