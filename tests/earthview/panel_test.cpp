// The panel against the real viewer plugin and against fake viewers with
// window trees of their own. Timers run at a millisecond or two; the tests
// wait for the messages the panel posts, never for a time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "earthview/ge_panel.h"
#include "services/registry_store.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::chrono_literals;

// The built viewer plugin, loaded by the tests that run against the real viewer.
const std::string kViewerPlugin = QUORVANE_EARTH_VIEWER_DIR "/quorvane_earth_viewer.so";

// Records the codes of the panel's reports, received queued as the main
// window receives them.
class Receiver final : public QObject {
  public:
    // Each signal is connected queued, so a code is recorded only once events are processed.
    // WaitUntil and WaitForCode drive that.
    void Listen(TGEPanel& Panel) {
        // record turns a code into a slot that appends that code.
        const auto record = [this](int Code) { return [this, Code] { codes.push_back(Code); }; };
        connect(&Panel, &TGEPanel::StepDone, this, record(kGEStepDone), Qt::QueuedConnection);
        connect(&Panel, &TGEPanel::TimedOut, this, record(kGETimedOut), Qt::QueuedConnection);
        connect(&Panel, &TGEPanel::Disconnected, this, record(kGEDisconnected),
                Qt::QueuedConnection);
        connect(&Panel, &TGEPanel::Embedded, this, record(kGEEmbedded), Qt::QueuedConnection);
    }
    std::vector<int> codes;
};

// Lets events run until Done holds; fails after a generous safety limit
// rather than hanging.
bool WaitUntil(const std::function<bool()>& Done) {
    // Twenty seconds only guards against a hang. Every wait normally ends on its condition.
    QDeadlineTimer safety(20s);
    while (!Done()) {
        if (safety.hasExpired()) {
            return false;
        }
        // Handles events for at most 5 ms per pass, then checks Done again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Builds widgets so that Path (C first child, N next sibling) leads from
// Root to a widget, creating what is missing; returns that widget.
QWidget* Grow(QWidget* root, const std::string& path) {
    QWidget* at = root;
    for (const char step : path) {
        QWidget* next = nullptr;
        // For C, the search runs over at's own children and takes the first widget. For N, it runs
        // over the parent's children and takes the first widget after at. A path therefore must
        // not begin with N, because the root has no parent widget.
        const QObjectList around = step == 'C' ? at->children() : at->parentWidget()->children();
        bool passed = step == 'C';
        for (QObject* o : around) {
            if (!passed) {
                passed = o == at;
            } else if (o->isWidgetType()) {
                next = static_cast<QWidget*>(o);
                break;
            }
        }
        if (next == nullptr) {
            // A new widget is appended after its parent's existing children, so it becomes the
            // first child or the next sibling that was asked for. For example, CN on an empty root
            // makes a child A and then a sibling B of A.
            next = new QWidget(step == 'C' ? at : at->parentWidget());  // owned by its parent
        }
        at = next;
    }
    return at;
}

// A viewer of the tests' own: a main window of the given class and title
// whose render widget ends the first walk, titled as asked.
class FakeViewer final : public IEarthApplication {
  public:
    // Shared with the test: how often Version and CurrentView were called, each visibility sent to
    // a feature, and a switch that makes FeatureByName throw.
    struct Calls {
        int version = 0;
        int currentView = 0;
        std::vector<std::pair<QString, bool>> layers;
        bool throwOnLayer = false;
    };

    FakeViewer(Calls& calls, const QString& title, const QString& renderTitle, bool secondPath)
        : calls_(calls), main_(std::make_unique<QWidget>()) {
        main_->setWindowTitle(title);
        main_->resize(640, 480);
        // Grow reuses existing widgets, so the second path shares the prefix CNNCCNCNNC with the
        // first and creates only its last three steps. With secondPath set, the end of the first
        // path is retitled second. Either way, the end of the second path takes renderTitle.
        QWidget* render = Grow(main_.get(), "CNNCCNCNNCCCC");
        if (secondPath) {
            Grow(main_.get(), "CNNCCNCNNCNCC")->setWindowTitle(renderTitle);
            render->setWindowTitle("second");
        } else {
            Grow(main_.get(), "CNNCCNCNNCNCC")->setWindowTitle(renderTitle);
        }
    }
    std::array<int, 4> Version() const override {
        ++calls_.version;
        return {4, 3, 0, 0};
    }
    TViewerView CurrentView(int) const override {
        ++calls_.currentView;
        return {1, 2, 3, 4};
    }
    void SetView(const TViewerView&, int, double) override {}
    // The single feature object is renamed on every lookup. None yields no feature, so nothing is
    // recorded for it.
    IEarthFeature* FeatureByName(const QString& Name) override {
        if (calls_.throwOnLayer) {
            throw std::runtime_error("viewer failure");
        }
        feature_.name = Name;
        return Name == "None" ? nullptr : &feature_;
    }
    void SetPlaces(const std::vector<TViewerPlace>&) override {}

  private:
    struct Feature final : IEarthFeature {
        explicit Feature(Calls* c) : calls(c) {}
        // Records the name of the most recent lookup together with the visibility.
        void SetVisibility(bool v) override { calls->layers.emplace_back(name, v); }
        Calls* calls;
        QString name;
    };
    Calls& calls_;
    std::unique_ptr<QWidget> main_;
    // Declared after calls_, so the pointer it receives refers to an already bound reference.
    Feature feature_{&calls_};
};

class Panel : public ::testing::Test {
  protected:
    Panel() { SetCurrentUserRegistryFile(registryDir / "registry.ini"); }
    ~Panel() override { SetCurrentUserRegistryFile({}); }

    // Listens before showing, so no report is missed. The size 566 by 421 is what the embedding
    // test expects the render widget to fill.
    std::unique_ptr<TGEPanel> MakePanel(TKHInterface::TConnector connector) {
        auto panel = std::make_unique<TGEPanel>(std::move(connector), nullptr,
                                                TGEPanelIntervals{1ms, 2ms, 1ms});
        receiver.Listen(*panel);
        panel->resize(566, 421);
        panel->show();
        return panel;
    }
    // Each connection creates a new FakeViewer. All of them report into the same calls.
    TKHInterface::TConnector Fake(const QString& title = "Google Earth",
                                  const QString& renderTitle = "Render", bool secondPath = false) {
        return [=, this] {
            return std::make_unique<FakeViewer>(calls, title, renderTitle, secondPath);
        };
    }
    // True as soon as the code appears anywhere in the recorded list, not only last.
    bool WaitForCode(int code) {
        return WaitUntil([&] {
            return std::find(receiver.codes.begin(), receiver.codes.end(), code) !=
                   receiver.codes.end();
        });
    }

    qvtest::TempFolder registryDir;
    Receiver receiver;
    FakeViewer::Calls calls;
};

TEST_F(Panel, EmbedsTheViewerAndGivesItBack) {
    auto panel = MakePanel(PluginConnector(kViewerPlugin));
    EXPECT_EQ(panel->GetViewCenter().Latitude, 0) << "nothing embedded yet";
    panel->SetActive(true);
    ASSERT_TRUE(WaitForCode(kGEStepDone));
    // The step that embeds posts 7 before its 0; the step that made the
    // viewer posted nothing.
    EXPECT_EQ(receiver.codes, (std::vector<int>{kGEEmbedded, kGEStepDone}));
    ASSERT_TRUE(panel->Active());
    EXPECT_TRUE(panel->Ready);
    ASSERT_NE(panel->RenderWnd, nullptr);
    EXPECT_EQ(panel->RenderWnd->parentWidget(), panel.get());
    EXPECT_EQ(panel->RenderWnd->geometry(), QRect(0, 0, 566, 421));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the hourglass is gone";
    // Polled because the viewer's own window is found and hidden asynchronously.
    ASSERT_TRUE(WaitUntil([] { return FindGEWindow() != nullptr && !FindGEWindow()->isVisible(); }))
        << "the viewer's own window is kept hidden";

    // A resize of the panel is passed straight to the embedded render widget.
    panel->resize(600, 400);
    EXPECT_EQ(panel->RenderWnd->geometry(), QRect(0, 0, 600, 400));
    panel->resize(566, 421);

    QImage map;
    panel->GrabMap(map);
    EXPECT_EQ(map.size(), QSize(566, 421));
    // GrabMap delivers a 24-bit image of the panel's size, which is saved for inspection.
    EXPECT_EQ(map.depth(), 24);
    EXPECT_TRUE(map.save(QUORVANE_ARTIFACTS_DIR "/panel_embedded_viewer.png"));

    // Guarded pointers show afterwards whether the render widget and the viewer's window still
    // exist.
    QPointer<QWidget> render = panel->RenderWnd;
    QPointer<QWidget> viewerWindow = FindGEWindow();
    panel->SetActive(false);
    ASSERT_TRUE(WaitForCode(kGEDisconnected));
    EXPECT_EQ(receiver.codes.back(), kGEDisconnected);
    EXPECT_FALSE(panel->Active());
    EXPECT_EQ(panel->GEServer, nullptr);
    EXPECT_EQ(panel->RenderWnd, nullptr);
    EXPECT_FALSE(panel->Ready);
    EXPECT_EQ(panel->GEWindowShowCmd, 5);
    EXPECT_TRUE(render == nullptr || render->parentWidget() != panel.get())
        << "the render widget went back to the viewer";
    EXPECT_EQ(viewerWindow, nullptr) << "the viewer closed with its application object";

    // Switching off again must not queue another report. One processEvents pass would deliver it
    // if there were one.
    const std::size_t before = receiver.codes.size();
    panel->SetActive(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.codes.size(), before) << "a second switch-off does nothing";
}

TEST_F(Panel, FliesToAPlaceAndShowsItInTheMiddle) {
    auto panel = MakePanel(PluginConnector(kViewerPlugin));
    panel->SetActive(true);
    ASSERT_TRUE(WaitForCode(kGEEmbedded));
    panel->ShowLayer("Grid", false);  // the grid would cross the centre
    // A layer name the viewer does not know is passed too. The test continues only if no exception
    // escapes.
    panel->ShowLayer("No such layer", true);

    // A target position, and a test on the colour of the map's centre pixel.
    struct Place {
        double latitude, longitude;
        std::function<bool(QColor)> looks;
        const char* what;
    };
    const std::vector<Place> places = {
        {0, 0, [](QColor c) { return c.blue() > c.red() + 20 && c.blue() > c.green(); },
         "ocean blue over the Gulf of Guinea"},
        {23, 12, [](QColor c) { return c.green() > c.blue() + 20 && c.green() >= c.red(); },
         "land over the Sahara, as the map shows it from 3,800 m"},
    };
    for (const Place& place : places) {
        TKML placemark;
        placemark.Latitude = place.latitude;
        placemark.Longitude = place.longitude;
        // The range given here is 500, yet the viewer's range is checked against 3800 below.
        placemark.Range = 500;
        panel->GotoPlacemark(placemark);
        ASSERT_TRUE(WaitUntil([&] {
            const TGEViewPoint c = panel->GetViewCenter();
            return std::abs(c.Latitude - place.latitude) < 1e-9 &&
                   std::abs(c.Longitude - place.longitude) < 1e-9;
        }));
        EXPECT_DOUBLE_EQ(panel->GEServer->App().CurrentView(0).Range, 3800.0)
            << "a placemark's range is always 3800 m";
        QImage map;
        panel->GrabMap(map);
        // The centre of the 566 by 421 grab: 566 / 2 = 283 and 421 / 2 = 210.
        const QColor centre = map.pixelColor(283, 210);
        EXPECT_TRUE(place.looks(centre)) << place.what << ": " << centre.name().toStdString();
    }
    // Only a latitude is given, so the view moves to latitude 10. The longitude stays at 12, left
    // from the last place visited.
    panel->GotoKML("<name>Keep</name><latitude>10</latitude>");
    ASSERT_TRUE(WaitUntil([&] { return std::abs(panel->GetViewCenter().Latitude - 10) < 1e-9; }));
    EXPECT_NEAR(panel->GetViewCenter().Longitude, 12, 1e-9) << "a missing longitude is kept";
}

// Pixels of the place marker (red) and of its name (white) around the
// middle of a grabbed map.
struct MarkerPixels {
    int red = 0;
    int white = 0;
};
// Scans 21 rows around the centre (±10) and 97 columns from six left of it to ninety right. Red
// counts anywhere in that strip, white only right of centre + 6, where the name is drawn. For a
// 566 by 421 map that is x 277 to 373 and y 200 to 220.
MarkerPixels CountMarker(const QImage& map) {
    MarkerPixels n;
    const QPoint centre(map.width() / 2, map.height() / 2);
    for (int y = centre.y() - 10; y <= centre.y() + 10; ++y) {
        for (int x = centre.x() - 6; x <= centre.x() + 90; ++x) {
            const QColor c = map.pixelColor(x, y);
            n.red += c.red() > 180 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
            n.white += x > centre.x() + 6 && c.red() > 230 && c.green() > 230 && c.blue() > 230;
        }
    }
    return n;
}

TEST_F(Panel, MarksThePlacesAndShowsTheLakeOfALakesidePlace) {
    auto panel = MakePanel(PluginConnector(kViewerPlugin));
    // Handed over before the viewer runs: sent when it is embedded, and
    // again on every later connection.
    const TViewerPlace horgen{"Horgen", 47.2600, 8.5980};
    panel->SetPlaces({horgen});
    TKML placemark;
    placemark.Latitude = horgen.Latitude;
    placemark.Longitude = horgen.Longitude;
    // Hides the grid, flies to the place, waits until the centre latitude arrives, then grabs and
    // saves the map.
    auto grab = [&](const char* file) {
        panel->ShowLayer("Grid", false);
        panel->GotoPlacemark(placemark);
        EXPECT_TRUE(WaitUntil([&] {
            return std::abs(panel->GetViewCenter().Latitude - horgen.Latitude) < 1e-9;
        }));
        QImage map;
        panel->GrabMap(map);
        EXPECT_TRUE(map.save(QString(QUORVANE_ARTIFACTS_DIR "/%1").arg(file)));
        return map;
    };
    // Two rounds of connect, check and disconnect, so the second round shows the places are sent
    // again on reconnection.
    for (const char* file : {"panel_places_horgen.png", "panel_places_horgen_reconnected.png"}) {
        receiver.codes.clear();
        panel->SetActive(true);
        ASSERT_TRUE(WaitForCode(kGEStepDone));
        const QImage map = grab(file);
        const MarkerPixels marker = CountMarker(map);
        EXPECT_GT(marker.red, 20) << file;
        EXPECT_GT(marker.white, 20) << "the place's name, " << file;
        // A map at the placemark range (as the locations grab it) shows the
        // lake beside the town.
        int lake = 0;
        // Sampling every second pixel in both directions reads a quarter of the map. The threshold
        // is a tenth of those samples: 566 × 421 / 4 / 10 gives about 5957.
        for (int y = 0; y < map.height(); y += 2) {
            for (int x = 0; x < map.width(); x += 2) {
                const QColor c = map.pixelColor(x, y);
                lake += c.blue() > c.red() + 60 && c.green() > 190 ? 1 : 0;
            }
        }
        EXPECT_GT(lake, map.width() * map.height() / 4 / 10) << "a tenth of the map is lake";
        panel->SetActive(false);
        ASSERT_TRUE(WaitForCode(kGEDisconnected));
    }
    receiver.codes.clear();
    panel->SetActive(true);
    ASSERT_TRUE(WaitForCode(kGEEmbedded));
    // Emptying the places while connected must remove the marker from the next grab.
    panel->SetPlaces({});
    EXPECT_EQ(CountMarker(grab("panel_places_none.png")).red, 0) << "the marker goes";
}

TEST_F(Panel, TheUserMovesTheViewWithMouseAndWheel) {
    auto panel = MakePanel(PluginConnector(kViewerPlugin));
    panel->SetActive(true);
    ASSERT_TRUE(WaitForCode(kGEEmbedded));
    QWidget* render = panel->RenderWnd;
    const TViewerView start = panel->GEServer->App().CurrentView(0);
    // An angle delta of 120 upward is one wheel step. The range is expected to shrink to 0.8 of
    // its start, within one unit.
    QWheelEvent wheel(QPointF(100, 100), render->mapToGlobal(QPointF(100, 100)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(render, &wheel);
    EXPECT_NEAR(panel->GEServer->App().CurrentView(0).Range, start.Range * 0.8, 1);
    // Dragging down and to the right brings the north-west into view.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 100),
                      render->mapToGlobal(QPointF(100, 100)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(render, &press);
    // The button is held during the move from 100,100 to 150,160. The centre is expected to move
    // north and west.
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 160), render->mapToGlobal(QPointF(150, 160)),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(render, &move);
    const TGEViewPoint moved = panel->GetViewCenter();
    EXPECT_GT(moved.Latitude, start.Latitude);
    EXPECT_LT(moved.Longitude, start.Longitude);
}

TEST_F(Panel, AViewerThatIsNotInstalledTimesOutAfterFiveFailedSteps) {
    auto panel = MakePanel(PluginConnector(registryDir / "missing.so"));
    int ticks = 0;
    bool intervalsKept = true;
    // Counts connect timer ticks, and checks that every tick still runs at the 1 ms interval given
    // to the panel.
    QObject::connect(&panel->ConnectTimer, &QTimer::timeout, [&] {
        ++ticks;
        intervalsKept = intervalsKept && panel->ConnectTimer.interval() == 1;
    });
    panel->SetActive(true);
    ASSERT_TRUE(WaitForCode(kGETimedOut));
    // Failures at every other step, the steps between them find no window:
    // nine steps of 500 ms, about 4.5 s after switching on.
    EXPECT_EQ(ticks, 9);
    EXPECT_TRUE(intervalsKept);
    EXPECT_EQ(receiver.codes, (std::vector<int>{0, 0, 0, 0, kGETimedOut}));
    EXPECT_FALSE(panel->ConnectTimer.isActive());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor comes back";
}

TEST_F(Panel, SwitchingOnAgainWhileConnectingStartsTheCountAgain) {
    auto panel = MakePanel(PluginConnector(registryDir / "missing.so"));
    panel->SetActive(true);
    // Waits until at least two retries have failed, so the reset below is observable.
    ASSERT_TRUE(WaitUntil([&] { return panel->RetryCount >= 2; }));
    // A second switch-on while connecting resets the retry count to 0 and restarts the timer at
    // its first interval.
    panel->SetActive(true);
    EXPECT_EQ(panel->RetryCount, 0);
    EXPECT_EQ(panel->ConnectTimer.interval(), 1);
    EXPECT_TRUE(panel->ConnectTimer.isActive());
    // Switching off while connecting stops connecting, without a message.
    panel->SetActive(false);
    EXPECT_FALSE(panel->ConnectTimer.isActive());
    // Nothing may be queued after switching off: one event pass must add no code.
    const std::size_t before = receiver.codes.size();
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.codes.size(), before);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Panel, FindsTheViewerWindowByClassAndTitle) {
    // A dialog with the exact title is not a candidate, and neither is the title with the Plus
    // suffix. The Pro title is found until a plain widget with the bare title exists, and that one
    // is then preferred.
    QDialog impostor;
    impostor.setWindowTitle("Google Earth");
    QWidget plus;
    plus.setWindowTitle("Google Earth Plus");
    QWidget pro;
    pro.setWindowTitle("Google Earth Pro");
    EXPECT_EQ(FindGEWindow(), &pro) << "a window of another class is not the viewer";
    QWidget plain;
    plain.setWindowTitle("Google Earth");
    EXPECT_EQ(FindGEWindow(), &plain);
}

TEST_F(Panel, ARenderCandidateWithTheWrongTitleSendsTheWalkTheSecondWay) {
    auto panel = MakePanel(Fake("Google Earth", "render", true));
    panel->SetActive(true);
    ASSERT_TRUE(WaitForCode(kGEEmbedded));
    EXPECT_EQ(panel->RenderWnd->windowTitle(), "second");
    EXPECT_EQ(calls.version, 1) << "the second walk asks the viewer's version";
}

TEST_F(Panel, OnInitRunsOnEveryStepThatFindsTheViewer) {
    auto panel = MakePanel(Fake("Google Earth Pro"));
    int inits = 0;
    // Set before switching on. The step that finds the viewer passes the panel itself.
    panel->OnInit = [&](TGEPanel& sender) {
        EXPECT_EQ(&sender, panel.get());
        ++inits;
    };
    panel->SetActive(true);
    ASSERT_TRUE(WaitForCode(kGEStepDone));
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(calls.version, 0) << "the first walk found the render widget";
}

TEST_F(Panel, FocusGoesToTheViewOnlyOnceEmbedded) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);  // owned by the window
    auto* edit = new QLineEdit(&window);
    // Owned by the window, beside a line edit that holds the focus first.
    auto* panel = new TGEPanel(Fake(), &window, TGEPanelIntervals{1ms, 2ms, 1ms});
    receiver.Listen(*panel);
    layout->addWidget(edit);
    layout->addWidget(panel);
    window.resize(600, 500);
    window.show();
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    auto click = [&] {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5),
                          panel->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(panel, &press);
    };
    // Before embedding, a click on the panel leaves the focus in the edit. After the step
    // completes, the same click gives focus to the render widget.
    click();
    EXPECT_TRUE(edit->hasFocus());
    panel->SetActive(true);
    ASSERT_TRUE(WaitForCode(kGEStepDone));
    click();
    EXPECT_TRUE(panel->RenderWnd->hasFocus());
}

TEST_F(Panel, ViewerErrorsReachTheCaller) {
    auto panel = MakePanel(Fake());
    panel->SetActive(true);
    ASSERT_TRUE(WaitForCode(kGEStepDone));
    // Connecting through the fake never asked for the current view.
    EXPECT_EQ(calls.currentView, 0);
    panel->ShowLayer("Rivers", false);
    // Only Rivers is recorded: the None feature is null and is skipped without an error.
    panel->ShowLayer("None", true);
    EXPECT_EQ(calls.layers, (std::vector<std::pair<QString, bool>>{{"Rivers", false}}));
    calls.throwOnLayer = true;
    // The fake's runtime_error comes back to the caller as EGEError.
    EXPECT_THROW(panel->ShowLayer("Rivers", true), EGEError);
}

TEST_F(Panel, GetViewCenterBeforeEmbeddingAsksNothing) {
    auto panel = MakePanel(Fake());
    // Before any connection the centre is zero, and the viewer is not asked.
    EXPECT_EQ(panel->GetViewCenter().Latitude, 0);
    EXPECT_EQ(panel->GetViewCenter().Longitude, 0);
    EXPECT_EQ(calls.currentView, 0);
    TKML placemark;
    placemark.Latitude = 5;
    // Both moves are dropped while nothing is embedded, so CurrentView is still never called.
    panel->GotoPlacemark(placemark);  // not connected: nothing
    panel->SetActive(true);
    panel->GotoKML("<latitude>5</latitude>");  // still connecting: nothing
    EXPECT_EQ(calls.currentView, 0);
}

TEST_F(Panel, LayersComeFromTheRegistrySortedWithoutRegardToCase) {
    {
        auto panel = MakePanel(Fake());
        EXPECT_TRUE(panel->Layers.isEmpty()) << "no key, no layers";
    }
    TRegistry& registry = CurrentUserRegistry();
    registry.OpenKey("\\Software\\Google\\CommonSettings\\Layers\\", true);
    registry.WriteString("rivers", "Rivers");
    registry.WriteString("Borders", "Borders");
    registry.WriteString("grid", "");
    registry.CloseKey();
    auto panel = MakePanel(Fake());
    // Sorted without regard to case. The list holds Rivers from the value written under rivers,
    // and grid from a name whose value is empty.
    EXPECT_EQ(panel->Layers, (QStringList{"Borders", "grid", "Rivers"}));
}

struct ClampCase {
    QRect saved;
    QRect expected;
};

class ClampCases : public ::testing::TestWithParam<ClampCase> {};

// Rectangles given by their edges, right and bottom exclusive.
QRect Edges(int left, int top, int right, int bottom) {
    // For example, Edges(-10, -20, 800, 600) is an 810 by 620 rectangle whose top left is at -10,
    // -20.
    return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

TEST_P(ClampCases, TheSavedRectangleFitsTheScreen) {
    EXPECT_EQ(ClampToScreen(GetParam().saved, 1920, 1080), GetParam().expected);
}

// On a 1920 by 1080 screen, a rectangle larger than the screen becomes the screen. One with no
// positive size becomes 960 by 540, half of each dimension. Edges left of or above the screen are
// cut at 0 while the right and bottom edges stay, so 810 by 620 becomes 800 by 600.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, ClampCases,
    ::testing::Values(ClampCase{Edges(0, 0, 3000, 2500), Edges(0, 0, 1920, 1080)},
                      ClampCase{Edges(0, 0, -5, -5), Edges(0, 0, 960, 540)},
                      ClampCase{Edges(-10, -20, 800, 600), Edges(0, 0, 800, 600)}));

}  // namespace
