#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTreeWidget>

#include "app/frame/page_areas.h"
#include "frame_fixture.h"

namespace {

using qvtest::FrameTest;

// The window with every page area plugged in, as the program makes it:
// the start sequence runs through the areas' operations and each page
// shows its contents.
TEST_F(FrameTest, EveryPageAreaIsPluggedIn) {
    TfrmQuorvane6& w = NewWindow();
    const TPageAreas areas(
        w, TPageAreaServices{*dm_, dialogs_, http_, *remoteOpt_, launcher_, nullptr, nullptr});
    dm_->SetOptBool("HasRun", true);
    dm_->SetOptBool("Upgrade", false);
    w.resize(780, 580);
    w.tmStartTimer();

    EXPECT_NE(w.findChild<QWidget*>("btnPeriod"), nullptr);
    EXPECT_NE(w.findChild<QWidget*>("pbResult29"), nullptr);
    EXPECT_NE(w.findChild<QTreeWidget*>("tvLocations"), nullptr);
    EXPECT_NE(w.findChild<QWidget*>("chk24"), nullptr);
    EXPECT_NE(w.findChild<QWidget*>("grTZ"), nullptr);

    QDir().mkpath(QUORVANE_ARTIFACTS_DIR);
    const char* names[] = {"results", "locations", "preferences", "countries"};
    for (int page = 0; page < 4; ++page) {
        pgMain().setCurrentIndex(page);
        EXPECT_EQ(pgMain().currentIndex(), page);
        const QImage shot = w.grab().toImage();
        EXPECT_TRUE(shot.save(QString(QUORVANE_ARTIFACTS_DIR "/program_%1.png").arg(names[page])));
    }
}

}  // namespace
