/*
 * Tests the locations page against a fake host, a fake earth view, a fake place search and a fake
 * weather check, all over a test data module. The fixture adds one state, one time zone and two
 * locations, stores a tree layout, then builds, shows, loads and expands the page. Each test
 * selects a location node by its text and checks labels, buttons, stored maps or the picture's pan
 * offset. Map files arrive through a scripted file dialog, and confirmations through scripted
 * answers. After a map is loaded, the tests select another location and then the first one again,
 * because the screen shows the new map only then.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "app/locations/location_tree.h"
#include "app/locations/locations_page.h"
#include "tests/support/dm_fixture.h"
#include "tests/support/fake_page_host.h"
#include "tests/support/fake_page_partners.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"
#include "ui_locations_page.h"
#include "widgets/tree_utils.h"

namespace {

// A picture with a gradient, so that grabs and maps can be told apart.
QImage Picture(int width, int height, QColor colour) {
    // The picture is a fully opaque 24-bit image with no alpha, so saving it as a JPEG needs no
    // conversion of transparency.
    QImage image(width, height, QImage::Format_RGB888);
    QPainter p(&image);
    p.fillRect(image.rect(), colour);
    p.setPen(Qt::black);
    // Black vertical lines are drawn every 20 pixels. A 566-pixel-wide picture gets lines at x =
    // 0, 20, …, 560, which is 29 lines. Pixels between the lines keep the fill colour.
    for (int x = 0; x < width; x += 20) {
        p.drawLine(x, 0, x, height);
    }
    return image;
}

// Each test starts with Ohio linked to the EST zone and the locations Erie and Moab in it. A page
// is built over the fake partners and resized to 772 × 500.
class LocationsPageTest : public qvtest::DataModuleTest {
  protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        // The order matters: the state and the zone exist and are linked before the location rows
        // refer to both.
        ohio = AddState("Ohio", 0);
        zone = AddZone("EST");
        Link(ohio, zone);
        erie = AddLocationRow("Erie", ohio, zone);
        moab = AddLocationRow("Moab", ohio, zone);
        // The layout is stored under the tree widget's name before the host and the page are
        // created. The later LoadTree then has Erie and Moab to place under a group node.
        const QByteArray stream =
            QByteArray(kTreeStateMarker) + "\r\n-2Lakes\r\n\t+2Erie\r\n\t+2Moab\r\n+2Unfiled\r\n";
        dm_->SaveBlob("tvLocations", std::vector<std::uint8_t>(stream.begin(), stream.end()));
        host = std::make_unique<qvtest::FakeHost>(*dm_);
        view.picture = Picture(566, 421, QColor(40, 90, 200));
        page = std::make_unique<TLocationsPage>(*host, view, search, weather);
        page->resize(772, 500);
        page->show();
        // The tree is filled only after the page is shown. Then every node is expanded, so the
        // tests can reach the child nodes by their text.
        page->Tree().LoadTree(*page->Form().tvLocations);
        ExpandAllNodes(page->Form().tvLocations);
    }

    // Making the node current is what triggers the page's selection handling. Select("Lakes") and
    // similar group names are not used here; a group is selected through topLevelItem instead.
    void Select(const char* name) {
        page->Form().tvLocations->setCurrentItem(
            FindChildNodeByText(page->Form().tvLocations, name));
    }
    // The filter is switched off first, so RecordCount counts every row of the table and not only
    // those a filter lets through.
    int Count(qv::Table& table) {
        table.SetFiltered(false);
        return table.RecordCount();
    }
    // Stores a map file for the location through "Load Map".
    void LoadMapFile(const std::string& path) {
        // The scripted answer must be set before the click, because the handler asks the file
        // dialog during the call.
        host->dialogs.scriptFile(path);
        page->miLoadMapClick();
    }
    std::string WriteJPEG(const QImage& image, const char* name) {
        // The path is built inside the temporary folder and is returned even if the save fails.
        // Tests that need the file to exist check that afterwards.
        const std::string path = folder / name;
        image.save(QString::fromStdString(path), "JPG", 95);
        return path;
    }

    std::unique_ptr<qvtest::FakeHost> host;
    qvtest::TempFolder folder;
    qvtest::FakeEarthView view;
    qvtest::FakePlaceSearch search;
    qvtest::FakeWeatherCheck weather;
    std::unique_ptr<TLocationsPage> page;
    // The view is connected and shown in the map area, or neither.
    void ShowView(bool Shown) {
        // The fake's flag and the page's state are set together, so the page never shows a view
        // that the fake reports as inactive.
        view.active = Shown;
        page->ShowEarthView(Shown);
    }
    // These hold the IDs that the fixture helpers return. They stay 0 until SetUp runs.
    int ohio = 0, zone = 0, erie = 0, moab = 0;
};

TEST_F(LocationsPageTest, ShowsTheSelectedLocation) {
    Select("Erie");
    Ui::TLocationsPage& f = page->Form();
    EXPECT_EQ(f.labCNameVal->text(), "Erie");
    EXPECT_EQ(f.labCState->text(), "State:");
    EXPECT_EQ(f.labCLatVal->text(), "N45:00:0.00");
    EXPECT_EQ(f.labCLonVal->text(), "W093:00:0.00");
    EXPECT_EQ(f.labCTZVal->text(), "EST");
    EXPECT_EQ(f.labCWeatherVal->text(), "Failed");
    EXPECT_TRUE(f.btnCEdit->isEnabled());
    // The grab button needs an earth view, and the save button needs a stored map; Erie has
    // neither yet, so the placeholder shows.
    EXPECT_FALSE(f.btnGrabMap->isEnabled());  // no earth view
    EXPECT_FALSE(f.btnSaveMap->isEnabled());  // no stored map
    EXPECT_TRUE(page->ShowsPlaceholder());

    // The top-level node is the group and not a location. Editing is disabled, but the labels keep
    // showing the last location.
    page->Form().tvLocations->setCurrentItem(page->Form().tvLocations->topLevelItem(0));
    EXPECT_FALSE(f.btnCEdit->isEnabled());
    EXPECT_EQ(f.labCNameVal->text(), "Erie");  // the labels stay
}

TEST_F(LocationsPageTest, UnsetCoordinatesShowEmpty) {
    dm_->tblLocations.Locate("ID", qv::Value(static_cast<std::int64_t>(moab)));
    dm_->tblLocations.Edit();
    // A latitude of 1000 lies outside the ±90 degree range, and a cleared longitude is null. Both
    // read back as an empty label.
    dm_->tblLocations.FieldByName("Lat").SetAsFloat(1000);
    dm_->tblLocations.FieldByName("Lon").Clear();
    dm_->tblLocations.Post();
    Select("Moab");
    EXPECT_EQ(page->Form().labCLatVal->text(), "");
    EXPECT_EQ(page->Form().labCLonVal->text(), "");
}

TEST_F(LocationsPageTest, LoadingAMapTwiceKeepsOneLinkAndOneMap) {
    Select("Erie");
    LoadMapFile(WriteJPEG(Picture(900, 700, Qt::green), "first.jpg"));
    LoadMapFile(WriteJPEG(Picture(800, 600, Qt::yellow), "second.jpg"));
    // Loading a second file replaces Erie's map, so there is still one link row and one map row.
    EXPECT_EQ(Count(dm_->tblLocationMaps), 1);
    EXPECT_EQ(Count(dm_->tblMaps), 1);
    // The folder of the last loaded file is remembered as MapDir. The second file request then
    // opens in that same folder.
    EXPECT_EQ(dm_->GetOpt("MapDir", ""), folder.Path().string());
    ASSERT_EQ(host->dialogs.fileRequests().size(), 2u);
    EXPECT_EQ(host->dialogs.fileRequests()[1].folder, folder.Path().string());

    // The screen shows the new map only once the location is selected again.
    EXPECT_TRUE(page->ShowsPlaceholder());
    Select("Moab");
    Select("Erie");
    ASSERT_FALSE(page->ShowsPlaceholder());
    // A width of 800 proves that the second picture is the one shown, not the 900-pixel first one.
    EXPECT_EQ(page->ShownMap().Width(), 800);
    EXPECT_TRUE(page->Form().btnSaveMap->isEnabled());
}

TEST_F(LocationsPageTest, ADamagedFileKeepsTheStoredMap) {
    Select("Erie");
    LoadMapFile(WriteJPEG(Picture(300, 200, Qt::green), "good.jpg"));
    // The map ID is taken after a good load, so that a failed load can be shown to leave it
    // unchanged.
    const int idMap = dm_->GetLocationMapID(erie);
    const std::string bad = folder / "bad.jpg";
    QFile file(QString::fromStdString(bad));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xFF\xD8\xFF\xE0 truncated");
    file.close();
    // The dialog log is cleared, so only messages from the bad load are counted.
    host->dialogs.clear();
    LoadMapFile(bad);
    ASSERT_EQ(host->dialogs.shown().size(), 1u);
    EXPECT_EQ(host->dialogs.shown()[0].text, "Quorvane could not load\r\n" + bad);
    // The failed decode leaves the earlier link and map row in place, and the ID stays the same.
    EXPECT_EQ(dm_->GetLocationMapID(erie), idMap);
    EXPECT_EQ(Count(dm_->tblMaps), 1);
}

TEST_F(LocationsPageTest, APictureTooLargeForAMapSaysSoAndTheLimit) {
    // A sound JPEG whose frame says 12000 x 9000 pixels: the decoder refuses
    // it from the header, before a pixel is decoded.
    QFile small(QString::fromStdString(WriteJPEG(Picture(64, 48, Qt::blue), "small.jpg")));
    ASSERT_TRUE(small.open(QIODevice::ReadOnly));
    QByteArray bytes = small.readAll();
    // In the standard JPEG start-of-frame segment, two length bytes and one precision byte follow
    // the marker. Height is at offsets 5–6 and width at 7–8, each big-endian. For 9000 this gives
    // 35 and 40, since 35 × 256 + 40 = 9000.
    const qsizetype frame = bytes.indexOf("\xFF\xC0");
    ASSERT_GT(frame, 0);
    bytes[frame + 5] = char(9000 >> 8);
    bytes[frame + 6] = char(9000 & 0xFF);
    bytes[frame + 7] = char(12000 >> 8);
    bytes[frame + 8] = char(12000 & 0xFF);
    const std::string large = folder / "large.jpg";
    QFile out(QString::fromStdString(large));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    Select("Erie");
    LoadMapFile(large);
    // 12000 × 9000 is 108 million pixels, which is over the 50 million limit named in the message.
    ASSERT_EQ(host->dialogs.shown().size(), 1u);
    EXPECT_EQ(host->dialogs.shown()[0].text,
              "Quorvane could not load\r\n" + large +
                  "\r\nThe picture is too large: 12000 x 9000 pixels, and a map may have at most "
                  "50 million pixels.");
    // -1 means no map is linked, the same value an untouched location reports.
    EXPECT_EQ(dm_->GetLocationMapID(erie), -1);
}

TEST_F(LocationsPageTest, GrabbingTwiceKeepsTheMapID) {
    ShowView(true);
    Select("Erie");
    EXPECT_TRUE(page->Form().btnGrabMap->isEnabled());
    // Answering No leaves the location without a map, and the confirmation text names the
    // location.
    host->dialogs.script(qv::DialogAnswer::No);
    page->btnGrabMapClick();
    EXPECT_EQ(dm_->GetLocationMapID(erie), -1);
    EXPECT_EQ(host->dialogs.shown().back().text,
              "This operation will grab the map from Google Earth shown on\r\nthe screen and "
              "assign it to Erie. Continue?");

    host->dialogs.script(qv::DialogAnswer::Yes);
    page->btnGrabMapClick();
    const int idMap = dm_->GetLocationMapID(erie);
    ASSERT_GE(idMap, 0);
    // The second grab uses a red picture, so the stored map can be told apart from the first grab.
    view.picture = Picture(566, 421, Qt::red);
    host->dialogs.script(qv::DialogAnswer::Yes);
    page->btnGrabMapClick();
    // Grabbing again overwrites the existing map row and does not create a new ID.
    EXPECT_EQ(dm_->GetLocationMapID(erie), idMap);
    TJPEGImage stored;
    dm_->LoadMap(idMap, stored);
    EXPECT_EQ(stored.Width(), 566);
    // Pixel (5,5) lies between the black lines at x = 0 and x = 20, so it shows the red fill.
    EXPECT_GT(stored.Image().pixelColor(5, 5).red(), 200);
}

TEST_F(LocationsPageTest, SaveMapWithoutTheViewSavesTheStoredMapAtHigherQuality) {
    Select("Erie");
    LoadMapFile(WriteJPEG(Picture(640, 480, Qt::green), "map.jpg"));
    Select("Moab");
    Select("Erie");
    const std::string saved = folder / "saved.jpg";
    host->dialogs.scriptFile(saved);
    // The view is not shown, so the save writes the stored map taken from the page. Re-encoding at
    // a higher quality makes the file larger than the stored stream.
    page->btnSaveMapClick();
    TJPEGImage file;
    file.LoadFromFile(saved);
    EXPECT_EQ(file.Width(), 640);
    std::vector<std::uint8_t> storedBytes, savedBytes;
    page->ShownMap().SaveToStream(storedBytes);
    file.SaveToStream(savedBytes);
    EXPECT_GT(savedBytes.size(), storedBytes.size());  // quality 90 against 50
}

TEST_F(LocationsPageTest, PanningFollowsThePointerAtHalfSpeedWithinTheEdges) {
    Select("Erie");
    LoadMapFile(WriteJPEG(Picture(1200, 900, Qt::green), "big.jpg"));
    Select("Moab");
    Select("Erie");
    // A freshly shown map starts at offset (0,0), its top-left corner at the box's corner.
    ASSERT_EQ(page->PictureOffset(), QPoint(0, 0));
    // The pointer moves 100 pixels left on the screen in steps of 2; its
    // position in the picture shifts with the picture.
    int screenX = 300;
    page->imgGEMouseDown(Qt::LeftButton, QPoint(screenX, 100));
    for (int i = 0; i < 50; ++i) {
        screenX -= 2;
        // The pointer is given in picture coordinates. As the picture moves, the same screen point
        // shifts by the current offset, so the offset is subtracted on each step.
        page->imgGEMouseMove(QPoint(screenX - page->PictureOffset().x(), 100));
    }
    page->imgGEMouseUp();
    // After 50 steps of 2, the pointer has moved 100 pixels left. At half speed that is about 50
    // pixels of pan, with 2 pixels of tolerance for rounding.
    EXPECT_NEAR(page->PictureOffset().x(), -50, 2);
    EXPECT_EQ(page->PictureOffset().y(), 0);

    // Far beyond the edge: kept at the edge.
    page->imgGEMouseDown(Qt::LeftButton, QPoint(0, 0));
    page->imgGEMouseMove(QPoint(-5000, -5000));
    page->imgGEMouseUp();
    const QSize box = page->Form().sbGE->viewport()->size();
    // The offset is clamped so that the picture's far edge meets the box's edge. Both values are
    // negative, the box being smaller than 1200 × 900.
    EXPECT_EQ(page->PictureOffset(), QPoint(box.width() - 1200, box.height() - 900));

    // The placeholder fills the box and cannot be panned.
    Select("Moab");
    // Moab has no map, so selecting it shows the placeholder and resets the offset to zero.
    EXPECT_EQ(page->PictureOffset(), QPoint(0, 0));
    page->imgGEMouseDown(Qt::LeftButton, QPoint(10, 10));
    page->imgGEMouseMove(QPoint(-300, -300));
    EXPECT_EQ(page->PictureOffset(), QPoint(0, 0));
}

TEST_F(LocationsPageTest, Screenshot) {
    Select("Erie");
    LoadMapFile(WriteJPEG(Picture(900, 700, QColor(90, 160, 90)), "shot.jpg"));
    Select("Moab");
    Select("Erie");
    // The folder is created first, because QImage::save writes only into an existing folder.
    QDir().mkpath(QUORVANE_ARTIFACTS_DIR);
    const QImage shot = page->grab().toImage();
    EXPECT_TRUE(shot.save(QUORVANE_ARTIFACTS_DIR "/locations_page_map.png"));
    Select("Moab");
    EXPECT_TRUE(page->grab().toImage().save(QUORVANE_ARTIFACTS_DIR "/locations_page_no_map.png"));
}

// The start's check: without a viewer the box stays cleared and disabled;
// with one it is offered, and connects only when asked to. The box is
// ticked, silently, once the view is there.
TEST_F(LocationsPageTest, TheEarthViewSwitchFollowsTheInstallation) {
    QCheckBox* chkGE = page->Form().chkGE;
    int toggles = 0;
    // Every change of the check box's state counts here, whether it comes from the user or from
    // code.
    QObject::connect(chkGE, &QCheckBox::toggled, [&] { ++toggles; });
    // With no viewer installed, the box is cleared and disabled, and no activation is asked of the
    // view.
    page->OfferEarthView(false, true);
    EXPECT_FALSE(chkGE->isChecked());
    EXPECT_FALSE(chkGE->isEnabled());
    EXPECT_FALSE(page->EarthViewConnectable());
    EXPECT_TRUE(view.activations.empty());

    // With a viewer present but no request to connect, the box is offered and enabled, and still
    // nothing is activated.
    page->OfferEarthView(true, false);
    EXPECT_TRUE(chkGE->isEnabled());
    EXPECT_TRUE(page->EarthViewConnectable());
    EXPECT_TRUE(view.activations.empty());
    // Asking to connect activates the view once, but the box stays clear until the view reports
    // that it is embedded.
    page->OfferEarthView(true, true);
    EXPECT_EQ(view.activations, std::vector<bool>{true});
    EXPECT_FALSE(chkGE->isChecked()) << "ticked before the view is there";
    view.active = true;
    // Once embedded, the box is ticked with its signal held back, so the toggle counter stays at
    // 0.
    page->EarthViewEmbedded({});
    EXPECT_TRUE(chkGE->isChecked());
    EXPECT_EQ(toggles, 0) << "set silently";
}

}  // namespace
