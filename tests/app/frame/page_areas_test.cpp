#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>

#include "app/frame/page_areas.h"
#include "app/locations/locations_page.h"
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
    dm_->SetOptInt("CountryCode", 3);
    w.resize(780, 580);
    w.tmStartTimer();

    EXPECT_NE(w.findChild<QWidget*>("btnPeriod"), nullptr);
    EXPECT_NE(w.findChild<QWidget*>("pbResult29"), nullptr);
    EXPECT_NE(w.findChild<QTreeWidget*>("tvLocations"), nullptr);
    EXPECT_NE(w.findChild<QWidget*>("chk24"), nullptr);
    EXPECT_NE(w.findChild<QWidget*>("grTZ"), nullptr);
    // The start-up restored the stored country and ran its change.
    ASSERT_NE(w.findChild<QLabel*>("labState"), nullptr);
    EXPECT_EQ(w.findChild<QLabel*>("labState")->text(), "Province/Territory:");
    EXPECT_TRUE(w.Hooks().edCityChange);

    // "Add or edit countries" on the Locations page opens the countries sheet.
    pgMain().setCurrentIndex(TfrmQuorvane6::pgLocations);
    auto* locations = dynamic_cast<TLocationsPage*>(w.findChild<QWidget*>("TLocationsPage"));
    ASSERT_NE(locations, nullptr);
    locations->CountryMenu().findChild<QAction*>("miCountry")->trigger();
    EXPECT_EQ(pgMain().currentIndex(), TfrmQuorvane6::pgSystem);
    EXPECT_EQ(w.findChild<QTabWidget*>("pgSystem")->currentWidget()->objectName(), "tsCountries");
    QDir().mkpath(QUORVANE_ARTIFACTS_DIR);
    const char* names[] = {"results", "locations", "preferences", "countries"};
    for (int page = 0; page < 4; ++page) {
        pgMain().setCurrentIndex(page);
        EXPECT_EQ(pgMain().currentIndex(), page);
        QApplication::processEvents();  // the status bar laid out for its text
        const QImage shot = w.grab().toImage();
        EXPECT_TRUE(shot.save(QString(QUORVANE_ARTIFACTS_DIR "/program_%1.png").arg(names[page])));
    }
}

}  // namespace
