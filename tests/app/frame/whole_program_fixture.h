#pragma once

// The whole program as a user meets it: composed as its entry composes it,
// over a copy of the delivered database, with the real earth viewer installed
// by its setup program into a data folder of the test's own, the web sites at
// a loopback server, on a 1280 x 900 screen (and a 1024 x 768 one beside it).
// Pictures of the window go to the artifacts folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/locations/location_dialogs.h"
#include "app/locations/location_tree.h"
#include "app/results/period_dialog.h"
#include "earthview/ge_install.h"
#include "earthview/layers_tree.h"
#include "frame_fixture.h"
#include "platform/jpeg_image.h"
#include "platform/launcher.h"
#include "services/app_info.h"
#include "tests/support/database_fixture.h"
#include "tests/support/file_io.h"
#include "tests/support/loopback_http_server.h"
#include "ui_location_dialog.h"
#include "ui_period_dialog.h"
#include "widgets/control_helpers.h"
#include "widgets/task_band.h"
#include "widgets/tree_utils.h"

namespace qvtest {

using namespace std::chrono_literals;
using qv::DialogAnswer;
namespace fs = std::filesystem;

inline const QString kSetupProgram = QUORVANE_PROGRAM_DIR "/QuorvaneEarthSetup";

// Where the viewer's setup program puts the viewer and the user's registry
// for a user whose folders lie in Home.
inline QProcessEnvironment UserEnvironment(const fs::path& Home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(Home / "home"));
    env.insert("XDG_DATA_HOME", QString::fromStdString(Home / "data"));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(Home / "config"));
    return env;
}
inline std::string RegistryOf(const fs::path& Home) {
    return Home / "config" / "Velmora" / "registry.ini";
}

// Installs the viewer for the user of Home as a user would, with its setup.
inline bool InstallViewer(const fs::path& Home) {
    QProcess setup;
    setup.setProcessEnvironment(UserEnvironment(Home));
    setup.start(kSetupProgram, {});
    return setup.waitForFinished(60000) && setup.exitStatus() == QProcess::NormalExit &&
           setup.exitCode() == 0;
}

inline std::string SetupChecksum() {
    QFile setup(kSetupProgram);
    if (!setup.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QCryptographicHash::hash(setup.readAll(), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// The map search's answer for every query: a place on Lake Vermilion.
constexpr double kFoundLat = 47.85;
constexpr double kFoundLon = -92.35;
constexpr const char* kFoundKML =
    "<kml><Placemark><name>Lake Vermilion</name><Point><coordinates>-92.35,47.85,0</coordinates>"
    "</Point></Placemark></kml>";

// The share of pixels of a picture that are close to white.
inline double WhiteShare(const QImage& Picture) {
    int white = 0;
    for (int y = 0; y < Picture.height(); ++y) {
        for (int x = 0; x < Picture.width(); ++x) {
            white += Picture.pixelColor(x, y).lightness() > 240 ? 1 : 0;
        }
    }
    return static_cast<double>(white) / std::max(1, Picture.width() * Picture.height());
}

// The share of pixels of a picture within Tolerance of a colour in each channel.
inline double ShareOf(const QImage& Picture, QColor Colour, int Tolerance = 40) {
    int near = 0;
    for (int y = 0; y < Picture.height(); ++y) {
        for (int x = 0; x < Picture.width(); ++x) {
            const QColor c = Picture.pixelColor(x, y);
            near += std::abs(c.red() - Colour.red()) <= Tolerance &&
                            std::abs(c.green() - Colour.green()) <= Tolerance &&
                            std::abs(c.blue() - Colour.blue()) <= Tolerance
                        ? 1
                        : 0;
        }
    }
    return static_cast<double>(near) / std::max(1, Picture.width() * Picture.height());
}

// The share of pixels of a picture that are the blue of the sea.
inline double OceanShare(const QImage& Picture) {
    int sea = 0;
    for (int y = 0; y < Picture.height(); ++y) {
        for (int x = 0; x < Picture.width(); ++x) {
            const QColor c = Picture.pixelColor(x, y);
            sea += c.blue() > c.red() + 20 && c.blue() > 30 ? 1 : 0;
        }
    }
    return static_cast<double>(sea) / std::max(1, Picture.width() * Picture.height());
}

// The number of different colours in a picture (up to a limit).
inline int Colours(const QImage& Picture, int Limit = 200) {
    std::set<QRgb> seen;
    for (int y = 0; y < Picture.height() && static_cast<int>(seen.size()) < Limit; ++y) {
        for (int x = 0; x < Picture.width(); ++x) {
            seen.insert(Picture.pixel(x, y));
        }
    }
    return static_cast<int>(seen.size());
}

inline void SavePicture(const QImage& Picture, const QString& Name) {
    QDir().mkpath(QUORVANE_ARTIFACTS_DIR);
    EXPECT_TRUE(Picture.save(QString(QUORVANE_ARTIFACTS_DIR "/%1.png").arg(Name)));
}

class WholeProgram : public ::testing::Test {
  protected:
    // The viewer is installed once for every test that finds it there.
    static void SetUpTestSuite() {
        installed_ = std::make_unique<TempFolder>();
        viewerInstalled_ = InstallViewer(installed_->Path());
    }
    static void TearDownTestSuite() { installed_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(viewerInstalled_) << "the viewer's setup program failed";
        const fs::path program = folder_.Path();
        qvtest::CopyDeliveredDatabase(program);
        fs::copy(fs::path(QUORVANE_SOURCE_DIR) / "widgets/help/topics", program / "Help");
        std::ofstream(program / kLogMarkerFileName).put('\n');
        server_.route("/maps", qv::test::CannedResponse::ok(kFoundKML, "text/xml"));
        WriteRemoteOptions();
        // The user's registry as the viewer's setup left it.
        fs::copy_file(RegistryOf(installed_->Path()), registry_ / "registry.ini");
        SetCurrentUserRegistryFile(registry_ / "registry.ini");
        OpenLog(Folder());
    }
    void TearDown() override {
        program_.reset();
        SetCurrentUserRegistryFile({});
        CloseLog();
    }

    std::string Folder() const { return folder_.Path().string() + "/"; }

    void WriteRemoteOptions() {
        qv::test::writeFile(QString::fromStdString(Folder() + "quorvane.txt"),
                            "FileID=Quorvane upgrade info\r\nGEVersion=4\r\n"
                            "GEDirKey=Software\\Velmora\\Earth Viewer\r\nGEDirName=InstallDir\r\n"
                            "GEFile=quorvane_earth_viewer.so\r\nGEDownload=" +
                                server_.url("/earth/QuorvaneEarthSetup") +
                                "\r\nGESHA256=" + SetupChecksum() + "\r\n");
    }

    // The weather pages of tests/fixtures/weather, served for every place.
    void ServeWeather(const char* FiveDayPage, const char* MobilePage) {
        const std::string pages = std::string(QUORVANE_FIXTURES_DIR) + "/weather/";
        server_.route(kFiveDayPath,
                      qv::test::CannedResponse::ok(qv::test::readFile(pages + FiveDayPage)));
        server_.route(kMobilePath,
                      qv::test::CannedResponse::ok(qv::test::readFile(pages + MobilePage)));
    }
    // Both weather pages answer with a server error.
    void FailWeather() {
        server_.route(kFiveDayPath, qv::test::CannedResponse::withStatus(503));
        server_.route(kMobilePath, qv::test::CannedResponse::withStatus(503));
    }
    static constexpr const char* kFiveDayPath = "/cgi-bin/forecast.cgi";
    static constexpr const char* kMobilePath = "/cgi-bin/findweather/getForecast";

    TProgramParts Parts(qv::Launcher& Launcher) {
        TProgramParts parts(Folder(), dialogs_, Launcher);
        parts.Sites.Maker = server_.url("");
        parts.Sites.GEDownload = server_.url("");
        parts.Sites.MapSearch = server_.url("");
        parts.WeatherPages.FiveDay = server_.url("");
        parts.WeatherPages.Mobile = server_.url("");
        parts.Now = [this] { return now_; };
        parts.PanelIntervals = TGEPanelIntervals{10ms, 20ms, 10ms};
        parts.Viewer = viewer_;
        if (adjustParts_) {
            adjustParts_(parts);
        }
        return parts;
    }

    // The program is made and shown, and runs its start sequence from its
    // own timer, as after a start by the user. Before, options may be set.
    TQuorvaneProgram& Make(qv::Launcher* Launcher = nullptr) {
        program_ = std::make_unique<TQuorvaneProgram>(Parts(Launcher ? *Launcher : launcher_));
        return *program_;
    }
    TfrmQuorvane6& Run(QScreen* Screen = nullptr) {
        program_->Show(Screen);
        EXPECT_TRUE(WaitUntil([this] { return W().Started(); }));
        return W();
    }
    // A start that is not the first, with the earth view connecting by itself
    // or not.
    TfrmQuorvane6& StartAgain(bool AutoGE) {
        Make();
        dm().SetOptBool("HasRun", true);
        dm().SetOptBool("Upgrade", false);
        dm().SetOptBool("AutoGE", AutoGE);
        return Run();
    }
    // Closes the program as the user does, answering the exit question.
    void Close() {
        dialogs_.script(DialogAnswer::Yes);
        ASSERT_TRUE(W().close());
        program_.reset();
    }

    TfrmQuorvane6& W() { return program_->Form(); }
    TdmQuorvane& dm() { return program_->dm(); }
    Ui::TLocationsPage& L() { return W().Locations().Form(); }
    Ui::TResultsPage& R() { return W().Results().ui(); }

    // The earth view shown in the map area.
    bool ViewShown() { return W().Locations().GEActive(); }
    bool WaitForView() {
        return WaitUntil([this] { return ViewShown(); });
    }
    TGEViewPoint Centre() { return W().GE().GetViewCenter(); }
    bool WaitForCentre(double Lat, double Lon, int SafetyMs = 30000) {
        return WaitUntil(
            [&] {
                const TGEViewPoint c = Centre();
                return std::abs(c.Latitude - Lat) < 0.01 && std::abs(c.Longitude - Lon) < 0.01;
            },
            SafetyMs);
    }

    void ShowPage(int Page) {
        W().ui().pgMain->setCurrentIndex(Page);
        QApplication::processEvents();
    }
    void ChooseState(const char* Country, const char* State) {
        L().cbCountry->setCurrentText(Country);
        emit L().cbCountry->activated(L().cbCountry->currentIndex());
        L().cbStates->setCurrentText(State);
    }
    void TypePlace(const QString& Text) {
        L().edCity->clear();
        QTest::keyClicks(L().edCity, Text);
    }
    // A start that connects the view by itself, with a place in Minnesota
    // typed on the Locations page and "Find it" there to click.
    void StartReadyToFind() {
        StartAgain(true);
        ASSERT_TRUE(WaitForView());
        ShowPage(TfrmQuorvane6::pgLocations);
        ChooseState("US", "Minnesota");
        TypePlace("Vermilion");
        ASSERT_TRUE(L().btnFind->isEnabled());
    }

    // Works the modal dialog of type Dialog once it is open (the command
    // that opens it may first wait for the web while events run).
    template <typename Dialog>
    std::shared_ptr<bool> WhenOpen(std::function<void(Dialog&)> Answer) {
        auto answered = std::make_shared<bool>(false);
        auto* poll = new QTimer;  // deletes itself once it has answered
        QObject::connect(poll, &QTimer::timeout, [poll, answered, Answer] {
            if (auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget())) {
                poll->stop();
                poll->deleteLater();
                *answered = true;
                Answer(*dialog);
            }
        });
        poll->start(5);
        return answered;
    }

    // Adds a place on the Locations page with "Add to Locations"; Answer
    // works the dialog that opens and saves it.
    void Add(const std::function<void(TLocationDialog&)>& Answer) {
        const auto answered = WhenOpen<TLocationDialog>(Answer);
        L().btnLocationAdd->click();
        EXPECT_TRUE(*answered);
    }
    // A place added with typed coordinates (degrees north, degrees west).
    // More works the dialog further before it is saved.
    int AddTyped(const char* Name, const char* State, const char* Lat, const char* Lon,
                 const std::function<void(TLocationDialog&)>& More = {}) {
        ShowPage(TfrmQuorvane6::pgLocations);
        ChooseState("US", State);
        TypePlace(Name);
        Add([&](TLocationDialog& Dialog) {
            EXPECT_NE(dynamic_cast<TfrmLocationCoordinates*>(&Dialog), nullptr);
            Dialog.Form().edLat->setText(Lat);
            Dialog.Form().edLon->setText(Lon);
            Dialog.Form().cbLon->setCurrentText("W");
            if (More) {
                More(Dialog);
            }
            Dialog.btnOKClick();
        });
        return dm().GetLocationIDByName(Name);
    }
    QTreeWidgetItem* Node(const char* Name) { return FindChildNodeByText(L().tvLocations, Name); }
    double Stored(int ID, const char* Field) {
        dm().tblLocations.SetFiltered(false);
        dm().tblLocations.Locate("ID", qv::Value(static_cast<std::int64_t>(ID)));
        return dm().tblLocations.FieldByName(Field).AsFloat();
    }

    // Calculate Peaks for the place chosen in the list, from First to Last.
    void Calculate(TDateTime First, TDateTime Last) {
        ShowPage(TfrmQuorvane6::pgResults);
        const auto answered = WhenOpen<TfrmPeriod>([First, Last](TfrmPeriod& Dialog) {
            Dialog.SetFromDate(First);
            Dialog.SetTillDate(Last);
            Dialog.btnOKClick();
        });
        R().btnPeriod->click();
        EXPECT_TRUE(*answered);
    }
    // A widget of the window by its object name; the test fails without it.
    template <typename Widget>
    Widget& Named(const QString& Name) {
        auto* widget = W().findChild<Widget*>(Name);
        if (widget == nullptr) {
            throw std::logic_error("the window has no " + Name.toStdString());
        }
        return *widget;
    }
    // Chooses an item of a list box by its text, as the user does.
    void Pick(const QString& Box, const QString& Item) {
        auto& box = Named<QComboBox>(Box);
        const int index = box.findText(Item);
        ASSERT_NE(index, -1) << Item.toStdString() << " is not in " << Box.toStdString();
        box.setCurrentIndex(index);
        emit box.activated(index);
    }
    // Ticks or clears a check box of the window, as the user does.
    void Tick(const QString& Box, bool Checked) {
        auto& box = Named<QCheckBox>(Box);
        if (box.isChecked() != Checked) {
            box.click();
        }
    }
    // Clicks the item of the results page's task band with that caption.
    void ClickTask(const QString& Caption) {
        for (TTaskItem* item : Named<TTaskBand>("tbResults").findChildren<TTaskItem*>()) {
            if (item->Caption() == Caption) {
                QTest::mouseClick(item, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no task item " << Caption.toStdString();
    }
    // Opens the context menu of a widget, as a right click does, and clicks
    // its item with that text.
    void ChooseFromMenu(QWidget& Widget, const QString& Item) {
        const QPoint at = Widget.rect().center();
        QContextMenuEvent open(QContextMenuEvent::Mouse, at, Widget.mapToGlobal(at));
        QApplication::sendEvent(&Widget, &open);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "no menu";
        for (QAction* action : menu->actions()) {
            if (action->text() == Item) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        }
        menu->close();
        ADD_FAILURE() << "the menu has no " << Item.toStdString();
    }
    // Clicks a node of a tree in the middle of its text.
    void ClickNode(QTreeWidget& Tree, QTreeWidgetItem* Node) {
        ASSERT_NE(Node, nullptr);
        QTest::mouseClick(Tree.viewport(), Qt::LeftButton, {}, Tree.visualItemRect(Node).center());
    }
    // The picture of a row of the results page as it shows now.
    QImage RowPicture(int Row) {
        return Named<QWidget>(QString::asprintf("pbResult%.2d", Row)).grab().toImage();
    }
    // A stored result of a location and day (the results' cursor moves there).
    qv::Table& Result(int IDLocation, TDateTime Day) {
        qv::Table& results = dm().tblResults;
        EXPECT_TRUE(results.Locate("IDLocation;Date",
                                   {qv::Value(std::int64_t{IDLocation}), qv::Value(Day)}));
        return results;
    }

    // The ID of the result shown in a row (-1 for a row without one).
    int RowResult(int Row) { return W().Results().Days().RowID(Row).value_or(-1); }
    // The ID of the first result in the order shown (-1 without one).
    int FirstResult() { return dm().Results().IDAt(0).value_or(-1); }

    static inline std::unique_ptr<TempFolder> installed_;
    static inline bool viewerInstalled_ = false;
    TempFolder folder_;
    TempFolder registry_;
    qv::test::LoopbackHttpServer server_;
    qv::test::ScriptedDialogs dialogs_;
    qv::test::RecordingLauncher launcher_;
    THelp help_;
    TKHInterface::TConnector viewer_;                  // empty: the installed viewer
    std::function<void(TProgramParts&)> adjustParts_;  // e.g. a site left out
    TDateTime now_ = EncodeDate(2024, 6, 10) + 0.5;    // the program's clock, a Monday noon
    std::unique_ptr<TQuorvaneProgram> program_;
};

}  // namespace qvtest
