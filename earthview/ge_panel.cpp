/*
 * Loads an earth viewer as a plugin, finds its top-level window and borrows its render widget by
 * re-parenting it into the panel, then gives the widget back on release. The connect timer drives
 * TimerTick: the first tick makes a TKHInterface and connects, and later ticks look for the
 * viewer's main window and embed. Errors retry at the reconnect interval, and FailedStep reports
 * TimedOut after the fifth counted failure. The watch timer keeps the viewer's main window hidden
 * while GEWindowShowCmd is 0. ReleaseRenderWindow keeps the current view, restores the widget and
 * window, closes the viewer and clears the state, so the next SetActive(true) starts clean.
 */
#include "earthview/ge_panel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPluginLoader>
#include <QScreen>

#include <exception>

#include "services/registry_store.h"
#include "viewer_call.h"

namespace {

// The two walks from the viewer's main window to its render widget: C the
// first child, N the next sibling.
constexpr const char* kFirstPath = "CNNCCNCNNCNCC";
// Tried only when the first walk's result is not titled "Render"; the two paths share their first
// ten steps and differ only after that.
constexpr const char* kSecondPath = "CNNCCNCNNCCCC";
// A window title is read up to this many characters.
constexpr int kTitleLimit = 126;
// The viewer jumps to a view at this speed and above, without flying.
constexpr double kJumpSpeed = 5.0;

// One step of a walk: 'C' gives the first child that is a widget, 'N' the next widget after from
// among its parent's children; non-widget objects are skipped, and the result is null when there
// is no such widget or, for 'N', no parent.
QWidget* Step(QWidget* from, char how) {
    if (from == nullptr) {
        return nullptr;
    }
    const QObjectList siblings =
        how == 'C' ? from->children()
                   : (from->parent() != nullptr ? from->parent()->children() : QObjectList());
    // For 'C' every child counts from the start; for 'N' counting begins only after from itself is
    // met, and the continue skips from.
    bool passed = how == 'C';
    for (QObject* o : siblings) {
        if (!passed) {
            passed = o == from;
            continue;
        }
        if (o->isWidgetType()) {
            return static_cast<QWidget*>(o);
        }
    }
    return nullptr;
}

// Applies the steps in order and stops at the first null, e.g. "CN" gives the second widget child
// of from.
QWidget* Walk(QWidget* from, const char* path) {
    for (const char* p = path; *p != '\0' && from != nullptr; ++p) {
        from = Step(from, *p);
    }
    return from;
}

}  // namespace

// Does nothing once connected; a missing connector or a null application becomes EGEError, and
// App_ is set only when the call returns an object.
void TKHInterface::Connect() {
    if (App_ != nullptr) {
        return;
    }
    App_ = ViewerCall([this] {
        if (!Connector_) {
            throw EGEError("No earth viewer is configured.");
        }
        std::unique_ptr<IEarthApplication> app = Connector_();
        if (app == nullptr) {
            throw EGEError("The earth viewer did not start.");
        }
        return app;
    });
}

IEarthApplication& TKHInterface::App() const {
    if (App_ == nullptr) {
        throw EGEError("The earth viewer is not connected.");
    }
    return *App_;
}

// The plugin file is captured by value, so each call loads from the same path; a cast that fails
// throws with the loader's own error text.
TKHInterface::TConnector PluginConnector(std::string PluginFile) {
    return [file = std::move(PluginFile)]() -> std::unique_ptr<IEarthApplication> {
        // The loader stays loaded with the process: the viewer's code must
        // outlive every object it made.
        QPluginLoader loader(QString::fromStdString(file));
        auto* plugin = qobject_cast<IEarthViewerPlugin*>(loader.instance());
        if (plugin == nullptr) {
            throw EGEError("The earth viewer cannot be loaded: " +
                           loader.errorString().toStdString());
        }
        return plugin->CreateApplication();
    };
}

// The titles are tried in order over all top-level widgets, so a "Google Earth" window wins over a
// "Pro" one whatever the widget order; the class name must be exactly "QWidget", not a subclass.
QWidget* FindGEWindow() {
    for (const char* title : {"Google Earth", "Google Earth Pro", "Google Earth Plus"}) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qstrcmp(w->metaObject()->className(), "QWidget") == 0 &&
                w->windowTitle() == QLatin1String(title)) {
                return w;
            }
        }
    }
    return nullptr;
}

// E.g. Saved (-50,100) 400x300 on 1024x768: left becomes 0, right stays 350 and bottom 400, giving
// (0,100) 350x300; a rectangle whose right edge is negative gets half the screen width as its
// right edge.
QRect ClampToScreen(const QRect& Saved, int ScreenWidth, int ScreenHeight) {
    // Edges as left, top, right and bottom, the right and bottom exclusive.
    int left = Saved.left();
    int top = Saved.top();
    int right = Saved.left() + Saved.width();
    int bottom = Saved.top() + Saved.height();
    if (left < 0)
        left = 0;
    if (right < 0)
        right = ScreenWidth / 2;
    if (right > ScreenWidth)
        right = ScreenWidth;
    if (top < 0)
        top = 0;
    if (bottom < 0)
        bottom = ScreenHeight / 2;
    if (bottom > ScreenHeight)
        bottom = ScreenHeight;
    return QRect(left, top, right - left, bottom - top);
}

// The watch timer starts at once; the connect timer is only set up here and starts with
// SetActive(true).
TGEPanel::TGEPanel(TKHInterface::TConnector Connector, QWidget* Parent, TGEPanelIntervals Intervals)
    : QWidget(Parent), Connector_(std::move(Connector)), Intervals_(Intervals) {
    QFont f = font();
    f.setPointSize(12);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::ClickFocus);

    ConnectTimer.setInterval(Intervals_.Connect);
    QObject::connect(&ConnectTimer, &QTimer::timeout, this, [this] { TimerTick(); });
    // The viewer's main window is kept hidden while the panel holds its view.
    // Widgets live on the main thread, so a main-thread timer does the watch.
    WatchTimer_.setInterval(Intervals_.Watch);
    QObject::connect(&WatchTimer_, &QTimer::timeout, this, [this] { Watch(); });
    WatchTimer_.start();
    ReadLayers();
    GERunningAtStart = FindGEWindow() != nullptr;
}

// The timers stop first so that no tick runs during teardown, and the render widget goes back
// before the viewer object is dropped.
TGEPanel::~TGEPanel() {
    WatchTimer_.stop();
    ConnectTimer.stop();
    ReleaseRenderWindow();
    GEServer.reset();
    if (QWidget* w = FindGEWindow()) {
        w->showNormal();
    }
    // Balances an override cursor still pushed by an unfinished connection.
    SetBusyCursor(false);
}

// The list is rebuilt each time; a registry error leaves the names read so far, and the key is
// closed and the list sorted case-insensitively in either case.
void TGEPanel::ReadLayers() {
    Layers.clear();
    TRegistry& registry = CurrentUserRegistry();
    try {
        if (registry.OpenKeyReadOnly("\\Software\\Google\\CommonSettings\\Layers\\")) {
            // The store keeps names case-folded; the viewer's setup writes
            // each layer's name in its own case as the value's text.
            for (const std::string& name : registry.GetValueNames()) {
                std::string text;
                try {
                    text = registry.ReadString(name);
                } catch (const ERegistryException&) {
                }
                // An empty or unreadable value falls back to the stored name.
                Layers.push_back(QString::fromStdString(text.empty() ? name : text));
            }
        }
    } catch (const ERegistryException&) {
    }
    registry.CloseKey();
    Layers.sort(Qt::CaseInsensitive);
}

void TGEPanel::SetActive(bool Value) {
    // Active_ turns true only on embedding, so switching off during a connection arrives here with
    // an equal value; switching on while already active does nothing.
    if (Value == Active_) {
        if (!Value && ConnectTimer.isActive()) {
            // Switched off while still connecting: stop connecting.
            ConnectTimer.stop();
            GEServer.reset();
            // Lets Watch show the viewer's main window again.
            GEWindowShowCmd = 5;
            SetBusyCursor(false);
        }
        return;
    }
    if (Value) {
        // A viewer installed since the panel was made brings its layers.
        ReadLayers();
        RetryCount = 0;
        // Watch hides the viewer's main window from now on, while connecting.
        GEWindowShowCmd = 0;
        SetBusyCursor(true);
        ConnectTimer.setInterval(Intervals_.Connect);
        ConnectTimer.start();
    } else {
        ReleaseRenderWindow();
    }
}

// A throw while making or connecting the viewer object, or while reconnecting after an error,
// reaches the outer handler and counts as a failed step.
void TGEPanel::TimerTick() {
    try {
        if (GEServer == nullptr) {
            Active_ = false;
            ConnectTimer.stop();
            GEServer = std::make_unique<TKHInterface>(Connector_);
            GEServer->Connect();
            ConnectTimer.setInterval(Intervals_.Connect);
            ConnectTimer.start();
            return;
        }
        // With no main window the viewer object is dropped, and the next tick starts again with a
        // fresh one.
        try {
            GEWindow = FindGEWindow();
            if (GEWindow == nullptr) {
                ConnectTimer.stop();
                RenderWnd = nullptr;
                GEServer.reset();
                Active_ = false;
                ConnectTimer.setInterval(Intervals_.Connect);
                ConnectTimer.start();
            } else {
                ConnectTimer.stop();
                if (!Active_) {
                    EmbedRenderWindow();
                }
                if (OnInit) {
                    OnInit(*this);
                }
                // No render widget yet: the timer keeps ticking at its current interval and tries
                // again.
                if (RenderWnd == nullptr) {
                    ConnectTimer.start();
                } else {
                    Ready = true;
                    SetBusyCursor(false);
                }
            }
            // Emitted on every tick that had a viewer object, whether or not the window was found.
            emit StepDone();
        } catch (const std::exception&) {
            // Connect does nothing when already connected; the next try waits the longer reconnect
            // interval.
            ConnectTimer.stop();
            GEServer->Connect();
            ConnectTimer.setInterval(Intervals_.Reconnect);
            ConnectTimer.start();
        }
    } catch (const std::exception&) {
        FailedStep();
    }
}

// RetryCount is reset only by SetActive(true); the fifth failure stops the timer, and earlier ones
// restart it at its current interval.
void TGEPanel::FailedStep() {
    ++RetryCount;
    if (RetryCount > 4) {
        ConnectTimer.stop();
        SetBusyCursor(false);
        emit TimedOut();
    } else {
        ConnectTimer.start();
    }
}

void TGEPanel::EmbedRenderWindow() {
    GEWindow = FindGEWindow();
    if (GEWindow == nullptr) {
        return;
    }
    // Kept so that release can give the viewer's window its size back.
    SavedGERect = GEWindow->rect();
    if (RenderWnd == nullptr) {
        QWidget* candidate = Walk(GEWindow, kFirstPath);
        // Only the first kTitleLimit characters of the title are compared.
        if (candidate != nullptr && candidate->windowTitle().left(kTitleLimit) == "Render") {
            RenderWnd = candidate;
        }
    }
    // The second walk's result is taken without a title check; the version call's result is
    // discarded.
    if (RenderWnd == nullptr) {
        RenderWnd = Walk(GEWindow, kSecondPath);
        const IEarthApplication& app = GEServer->App();
        ViewerCall([&app] { return app.Version(); });
    }
    if (RenderWnd != nullptr) {
        // Remembered so that release can put the widget back where it was.
        RenderParent = RenderWnd->parentWidget();
        RenderWnd->setParent(this);
        RenderWnd->setGeometry(0, 0, width(), height());
        RenderWnd->show();
        RenderWnd->update();
        // The only place Active_ becomes true.
        Active_ = true;
        GEWindowShowCmd = 0;
        if (!Places_.empty()) {
            try {
                GEServer->App().SetPlaces(Places_);
            } catch (const std::exception&) {
                // The markers are a nicety; the view works without them.
            }
        }
        if (KeptView_) {
            try {
                GEServer->App().SetView(*KeptView_, 0, kJumpSpeed);
            } catch (const std::exception&) {
                // The viewer's own first view then.
            }
        }
        emit Embedded();
    }
}

void TGEPanel::ReleaseRenderWindow() {
    if (!Active_) {
        return;
    }
    try {
        // The viewer closes with its view: the view the user leaves is
        // kept for the next connection.
        try {
            if (GEServer != nullptr && GEServer->Connected()) {
                KeptView_ = GEServer->App().CurrentView(0);
            }
        } catch (const std::exception&) {
            // The release goes on; the next view starts where the last kept one was.
        }
        // Without a primary screen a zero size is used for clamping.
        const QSize screen = QGuiApplication::primaryScreen() != nullptr
                                 ? QGuiApplication::primaryScreen()->size()
                                 : QSize(0, 0);
        SavedGERect = ClampToScreen(SavedGERect, screen.width(), screen.height());
        if (GEWindow != nullptr) {
            GEWindow->setGeometry(SavedGERect);
            GEWindow->show();
        }
        if (RenderWnd != nullptr) {
            RenderWnd->setParent(RenderParent);
            if (RenderParent != nullptr) {
                RenderWnd->setGeometry(RenderParent->rect());
            }
            RenderWnd->show();
            // Restores the title that the first walk tests for.
            RenderWnd->setWindowTitle("Render");
        }
        Active_ = false;
        if (GEWindow != nullptr) {
            GEWindow->close();
        }
        emit Disconnected();
    } catch (const std::exception&) {
        // The state reached stays.
    }
    // Cleared again here so that a throw inside the block still ends the active state.
    Active_ = false;
    // A later connection starts clean.
    RenderWnd = nullptr;
    RenderParent = nullptr;
    GEServer.reset();
    Ready = false;
    GEWindowShowCmd = 5;
}

void TGEPanel::Watch() {
    // Applied on every watch, so a viewer window that reappears is hidden again while
    // GEWindowShowCmd is 0.
    if (QWidget* w = FindGEWindow()) {
        w->setVisible(GEWindowShowCmd != 0);
    }
}

void TGEPanel::SetBusyCursor(bool Busy) {
    // The guard keeps the override cursor pushed at most once, so every restore matches a push.
    if (Busy == BusyCursor_) {
        return;
    }
    BusyCursor_ = Busy;
    if (Busy) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}

void TGEPanel::FocusRenderWindow() {
    // Focus goes to the render widget only once it is embedded and the connection has completed.
    if (Ready && Active_ && RenderWnd != nullptr) {
        RenderWnd->setFocus();
    }
}

void TGEPanel::mousePressEvent(QMouseEvent* Event) {
    QWidget::mousePressEvent(Event);
    FocusRenderWindow();
}

void TGEPanel::focusInEvent(QFocusEvent* Event) {
    QWidget::focusInEvent(Event);
    FocusRenderWindow();
}

void TGEPanel::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    // Keeps the embedded widget filling the panel.
    if (Active_ && RenderWnd != nullptr) {
        RenderWnd->setGeometry(0, 0, width(), height());
        RenderWnd->update();
    }
}
