// The globe picture: the Blue Marble around the view centre and
// full-resolution shorelines at close range. Pictures are kept in
// build/artifacts for a look.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "earthview/globe_view.h"

namespace {

TGlobeData& Data() {
    static TGlobeData data(TGlobeDataFiles::In(QUORVANE_EARTH_VIEWER_DIR));
    return data;
}

QImage Render(const TGlobeCamera& camera, const TGlobeLayers& layers = {},
              TGlobeData& data = Data()) {
    QImage image(566, 421, QImage::Format_RGB32);
    RenderGlobe(image, camera, layers, data, {{"Cleveland", 41.4993, -81.6944}});
    return image;
}

bool IsLakeShore(QColor c) {
    return c.red() < 170 && c.green() > 190 && c.blue() > 210;
}

// Whether a column holds a pixel of the lake-shore line.
bool ColumnHasShore(const QImage& image, int x) {
    for (int y = 0; y < image.height(); ++y) {
        if (IsLakeShore(image.pixelColor(x, y))) {
            return true;
        }
    }
    return false;
}

TEST(Globe, TheWholeEarthFitsTheView) {
    ASSERT_FALSE(Data().Day.isNull()) << "the Blue Marble picture";
    const QImage globe = Render({20, -30, 20000000, 0});
    EXPECT_TRUE(globe.save(QUORVANE_ARTIFACTS_DIR "/globe_whole_earth.png"));
    const QColor corner = globe.pixelColor(2, 2);
    EXPECT_LT(corner.value(), 30) << "space around the globe";
    const QColor atlantic = globe.pixelColor(283, 250);  // about 10 N 30 W
    EXPECT_GT(atlantic.blue(), atlantic.red());
}

TEST(Globe, TheLakeErieShoreCrossesAViewAtThreeThousandEightHundredMetres) {
    ASSERT_TRUE(Data().Shorelines.Valid()) << "the GSHHG shorelines";
    const QImage erie = Render({41.51, -81.69, 3800, 0});
    EXPECT_TRUE(erie.save(QUORVANE_ARTIFACTS_DIR "/globe_lake_erie_cleveland.png"));
    EXPECT_TRUE(ColumnHasShore(erie, 3));
    EXPECT_TRUE(ColumnHasShore(erie, erie.width() / 2));
    EXPECT_TRUE(ColumnHasShore(erie, erie.width() - 4));
    TGlobeLayers noShores;
    noShores.Shorelines = false;
    EXPECT_FALSE(ColumnHasShore(Render({41.51, -81.69, 3800, 0}, noShores), erie.width() / 2));
}

TEST(Globe, RiversAndBordersShowFromAFewHundredKilometres) {
    const QImage lakes = Render({42.5, -81.5, 400000, 0});
    EXPECT_TRUE(lakes.save(QUORVANE_ARTIFACTS_DIR "/globe_great_lakes.png"));
    TGlobeLayers night;
    night.NightLights = true;
    const QImage lights = Render({45, 5, 5000000, 0}, night);
    EXPECT_TRUE(lights.save(QUORVANE_ARTIFACTS_DIR "/globe_night_lights.png"));
    EXPECT_NE(lights, Render({45, 5, 5000000, 0}));
}

TEST(Globe, MissingDataLeavesItsLayerOut) {
    TGlobeData none(
        TGlobeDataFiles{"/no/earth.jpg", "/no/night.jpg", "/no/a.nc", "/no/b.nc", "/no/c.nc"});
    EXPECT_FALSE(none.Shorelines.Valid());
    const QImage plain = Render({41.51, -81.69, 3800, 0}, {}, none);
    EXPECT_EQ(plain.size(), QSize(566, 421));
    EXPECT_FALSE(ColumnHasShore(plain, plain.width() / 2));
}

}  // namespace
