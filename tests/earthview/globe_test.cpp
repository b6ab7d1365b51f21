// The globe picture: real pixels of the Blue Marble under the view centre
// and full-resolution shorelines at close range.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "earthview/globe_view.h"

namespace {

TGlobeData& Data() {
    static TGlobeData data(TGlobeDataFiles::In(QUORVANE_EARTH_VIEWER_DIR));
    return data;
}

QImage Render(const TGlobeCamera& camera, const TGlobeLayers& layers = {}) {
    QImage image(566, 421, QImage::Format_RGB32);
    RenderGlobe(image, camera, layers, Data(), {{"Cleveland", 41.4993, -81.6944}});
    return image;
}

TEST(Globe, WholeEarthAndLakeErieShore) {
    const QImage globe = Render({20, -30, 20000000, 0});
    EXPECT_TRUE(globe.save(QUORVANE_ARTIFACTS_DIR "/globe_whole_earth.png"));
    const QImage erie = Render({41.51, -81.69, 3800, 0});
    EXPECT_TRUE(erie.save(QUORVANE_ARTIFACTS_DIR "/globe_lake_erie_cleveland.png"));
}

}  // namespace
