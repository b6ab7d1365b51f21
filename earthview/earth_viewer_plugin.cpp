// The earth viewer: a plugin whose application object opens the viewer's
// main window and draws the globe in its render widget.
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>

#include "globe_view.h"
#include "viewer_interface.h"

// The viewer's version block, read from this file by the programs' version
// reader (a section of its own in the shared library).
#ifndef QUORVANE_EARTH_VIEWER_VERSION
#error "QUORVANE_EARTH_VIEWER_VERSION must be defined by the build"
#endif
extern "C" __attribute__((section(".qv_version"), used)) const char kEarthViewerVersionBlock[] =
    "QVVERSION\n"
    "CompanyName=Velmora\n"
    "FileDescription=Quorvane Earth Viewer\n"
    "FileVersion=" QUORVANE_EARTH_VIEWER_VERSION
    "\n"
    "InternalName=EarthViewer\n"
    "ProductName=Quorvane Earth Viewer\n"
    "ProductVersion=" QUORVANE_EARTH_VIEWER_VERSION "\n";

namespace {

// The folder of this plugin file: its pictures lie beside it.
QString PluginFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&kEarthViewerVersionBlock), &info) != 0 &&
        info.dli_fname != nullptr) {
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    }
    return {};
}

// The globe's data, read on a thread of its own: the files are the
// system's, and a large or crafted one must not hold up the window that
// shows the viewer. The thread owns Data until it has finished.
struct TGlobeLoad {
    std::atomic<bool> Stop{false};
    std::unique_ptr<TGlobeData> Data;
};

// The widget that shows the globe; it animates a fly-to frame by frame.
// Until its data is read it draws the globe without it (grid and places).
class TRenderWidget final : public QWidget {
  public:
    explicit TRenderWidget(const TGlobeDataFiles& files)
        : data_(std::make_unique<TGlobeData>(TGlobeDataFiles{})),
          load_(std::make_shared<TGlobeLoad>()) {
        loader_.reset(QThread::create([load = load_, files] {
            // Nothing may leave the thread: files too large for memory
            // leave the globe without its data.
            try {
                load->Data = std::make_unique<TGlobeData>(files, &load->Stop);
            } catch (const std::exception&) {
                load->Data.reset();
            }
        }));
        QObject::connect(loader_.get(), &QThread::finished, this, [this] {
            if (TakeData()) {
                Redraw();
            }
        });
        loader_->start();
        setWindowTitle("Render");
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
        setMinimumSize(16, 16);
        flight_.setInterval(std::chrono::milliseconds(16));
        QObject::connect(&flight_, &QTimer::timeout, this, [this] { Step(); });
    }

    ~TRenderWidget() override {
        load_->Stop = true;
        loader_->wait();
    }
    TRenderWidget(const TRenderWidget&) = delete;
    TRenderWidget& operator=(const TRenderWidget&) = delete;

    TGlobeCamera Camera() const { return camera_; }
    void FlyTo(const TGlobeCamera& target, double speed) {
        target_ = target;
        if (speed >= 5.0) {
            flight_.stop();
            camera_ = target;
            Redraw();
            return;
        }
        from_ = camera_;
        frame_ = 0;
        frames_ = std::max(1, static_cast<int>(std::lround(24 / std::max(speed, 0.1))));
        flight_.start();
    }
    void SetLayer(const QString& name, bool visible) {
        // In the order of ViewerLayerNames().
        static constexpr bool TGlobeLayers::*kSwitches[] = {
            &TGlobeLayers::Grid,   &TGlobeLayers::Places,  &TGlobeLayers::Shorelines,
            &TGlobeLayers::Rivers, &TGlobeLayers::Borders, &TGlobeLayers::NightLights};
        const std::vector<QString>& names = ViewerLayerNames();
        for (std::size_t i = 0; i < names.size() && i < std::size(kSwitches); ++i) {
            if (names[i] == name) {
                layers_.*kSwitches[i] = visible;
            }
        }
        Redraw();
    }
    void SetPlaces(std::vector<TGlobePlace> places) {
        places_.Assign(std::move(places));
        Redraw();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        // A grab (the map kept for a location) shows the data: it waits for
        // the reading, which the bounds of the files keep short. Any other
        // frame is drawn with what there is.
        if (!loader_->isFinished() && redirected(nullptr) != nullptr) {
            loader_->wait();
        }
        if (loader_->isFinished() && TakeData()) {
            frameDrawn_ = false;
        }
        if (frameImage_.size() != size()) {
            frameImage_ = QImage(size(), QImage::Format_RGB32);
            frameDrawn_ = false;
        }
        // The window shown again, a dialog gone from over it or a grab
        // shows the frame drawn last when nothing in it changed.
        if (!frameDrawn_) {
            RenderGlobe(frameImage_, camera_, layers_, *data_, places_);
            frameDrawn_ = true;
        }
        QPainter painter(this);
        painter.drawImage(0, 0, frameImage_);
    }

    // The user moves the view: drag to pan, wheel or + and - to zoom,
    // arrow keys to pan.
    void mousePressEvent(QMouseEvent* e) override {
        dragFrom_ = e->position();
        dragging_ = e->button() == Qt::LeftButton;
        setFocus();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (dragging_) {
            const QPointF d = e->position() - dragFrom_;
            dragFrom_ = e->position();
            Pan(d.x(), d.y());
        }
    }
    void mouseReleaseEvent(QMouseEvent*) override { dragging_ = false; }
    void wheelEvent(QWheelEvent* e) override { Zoom(e->angleDelta().y() / 120.0); }
    void keyPressEvent(QKeyEvent* e) override {
        constexpr double kStepPx = 40;
        switch (e->key()) {
            case Qt::Key_Left:
                Pan(kStepPx, 0);
                break;
            case Qt::Key_Right:
                Pan(-kStepPx, 0);
                break;
            case Qt::Key_Up:
                Pan(0, kStepPx);
                break;
            case Qt::Key_Down:
                Pan(0, -kStepPx);
                break;
            case Qt::Key_Plus:
            case Qt::Key_PageUp:
                Zoom(1);
                break;
            case Qt::Key_Minus:
            case Qt::Key_PageDown:
                Zoom(-1);
                break;
            default:
                QWidget::keyPressEvent(e);
        }
    }

  private:
    // What the frame shows has changed: it is drawn anew.
    void Redraw() {
        frameDrawn_ = false;
        update();
    }

    // The data the thread has read, once; false when there is none (yet).
    bool TakeData() {
        if (load_->Data == nullptr) {
            return false;
        }
        data_ = std::move(load_->Data);
        return true;
    }

    // Moves the ground under the view by (dx, dy) pixels, as a drag does.
    void Pan(double dxPx, double dyPx) {
        constexpr double kDegPerRad = 57.29577951308232;
        flight_.stop();
        const double metresPerPixel = camera_.RangeM * std::tan(kHalfFieldOfViewDeg / kDegPerRad) /
                                      std::max(width() / 2.0, 1.0);
        const double dLatDeg = dyPx * metresPerPixel / kEarthRadiusM * kDegPerRad;
        const double cosLat = std::max(std::cos(camera_.LatitudeDeg / kDegPerRad), 0.01);
        const double dLonDeg = -dxPx * metresPerPixel / kEarthRadiusM * kDegPerRad / cosLat;
        camera_.LatitudeDeg = std::clamp(camera_.LatitudeDeg + dLatDeg, -89.9, 89.9);
        camera_.LongitudeDeg = std::remainder(camera_.LongitudeDeg + dLonDeg, 360.0);
        Redraw();
    }
    // Each step in brings the camera a fifth closer.
    void Zoom(double steps) {
        flight_.stop();
        camera_.RangeM = std::clamp(camera_.RangeM * std::pow(0.8, steps), 50.0, 50000000.0);
        Redraw();
    }

    void Step() {
        ++frame_;
        const double t = std::min(1.0, static_cast<double>(frame_) / frames_);
        const double k = t * t * (3 - 2 * t);
        double dLon = std::remainder(target_.LongitudeDeg - from_.LongitudeDeg, 360.0);
        camera_.LatitudeDeg = from_.LatitudeDeg + k * (target_.LatitudeDeg - from_.LatitudeDeg);
        camera_.LongitudeDeg = std::remainder(from_.LongitudeDeg + k * dLon, 360.0);
        // The range moves on a log scale so that the zoom looks even.
        camera_.RangeM = std::exp(std::log(from_.RangeM) +
                                  k * (std::log(target_.RangeM) - std::log(from_.RangeM)));
        camera_.TiltDeg = from_.TiltDeg + k * (target_.TiltDeg - from_.TiltDeg);
        if (t >= 1.0) {
            camera_ = target_;
            flight_.stop();
        }
        Redraw();
    }

    std::unique_ptr<TGlobeData> data_;
    std::shared_ptr<TGlobeLoad> load_;
    std::unique_ptr<QThread> loader_;
    TGlobeCamera camera_;
    TGlobeCamera from_;
    TGlobeCamera target_;
    TGlobeLayers layers_;
    TGlobePlaces places_;
    QTimer flight_;
    int frame_ = 0;
    int frames_ = 1;
    QImage frameImage_;
    bool frameDrawn_ = false;  // frameImage_ shows the view as it is
    QPointF dragFrom_;
    bool dragging_ = false;
};

class TLayerFeature final : public IEarthFeature {
  public:
    TLayerFeature(TRenderWidget* render, QString name) : render_(render), name_(std::move(name)) {}
    void SetVisibility(bool Visible) override {
        if (render_ == nullptr) {
            throw std::runtime_error("The viewer has closed.");
        }
        render_->SetLayer(name_, Visible);
    }

  private:
    QPointer<TRenderWidget> render_;
    QString name_;
};

// The main window's tree: the render widget sits where the panel's first
// walk (first child, next sibling, ...) ends.
QWidget* BuildWindowTree(QWidget& main, TRenderWidget* render) {
    static constexpr char kPath[] = "CNNCCNCNNCNCC";
    QWidget* at = &main;
    auto plain = [](QWidget* parent) {
        auto* w = new QWidget(parent);  // owned by its parent
        w->resize(parent->size());
        return w;
    };
    for (std::size_t i = 0; i + 1 < sizeof(kPath) - 1; ++i) {
        if (kPath[i] == 'C') {
            at = plain(at);
        } else {
            at = plain(at->parentWidget());
        }
    }
    // The last step is a first child: the render widget.
    render->setParent(at);
    return at;
}

class TEarthApplication final : public IEarthApplication {
  public:
    TEarthApplication() : main_(std::make_unique<QWidget>()) {
        main_->setWindowTitle("Google Earth");
        main_->resize(800, 600);
        // Owned by the window tree, or by the panel that holds it; it owns
        // its data, so it stays whole wherever it lives.
        auto* render = new TRenderWidget(TGlobeDataFiles::In(PluginFolder().toStdString()));
        render_ = render;
        BuildWindowTree(*main_, render);
        render->resize(main_->size());
        for (const QString& name : ViewerLayerNames()) {
            features_.emplace(name.toLower(), TLayerFeature(render, name));
        }
        // The application starts far out, over the Atlantic.
        render->FlyTo({20, -30, 20000000, 0}, 5.0);
    }

    std::array<int, 4> Version() const override {
        return ParseVersion(QUORVANE_EARTH_VIEWER_VERSION);
    }
    TViewerView CurrentView(int) const override {
        const TGlobeCamera c = Render().Camera();
        return {c.LatitudeDeg, c.LongitudeDeg, c.RangeM, c.TiltDeg};
    }
    void SetView(const TViewerView& View, int, double Speed) override {
        if (!std::isfinite(View.Latitude) || !std::isfinite(View.Longitude) ||
            !std::isfinite(View.Range) || !std::isfinite(View.Tilt)) {
            throw std::runtime_error("The view is not valid.");
        }
        TGlobeCamera c;
        c.LatitudeDeg = std::clamp(View.Latitude, -90.0, 90.0);
        c.LongitudeDeg = std::remainder(View.Longitude, 360.0);
        c.RangeM = std::clamp(View.Range, 10.0, 100000000.0);
        c.TiltDeg = std::clamp(View.Tilt, 0.0, 90.0);
        Render().FlyTo(c, Speed);
    }
    IEarthFeature* FeatureByName(const QString& Name) override {
        const auto found = features_.find(Name.toLower());
        return found == features_.end() ? nullptr : &found->second;
    }
    void SetPlaces(const std::vector<TViewerPlace>& Places) override {
        std::vector<TGlobePlace> places;
        places.reserve(Places.size());
        for (const TViewerPlace& p : Places) {
            places.push_back({p.Name, p.Latitude, p.Longitude});
        }
        Render().SetPlaces(std::move(places));
    }

  private:
    static std::array<int, 4> ParseVersion(const QString& text) {
        std::array<int, 4> v{};
        const QStringList parts = text.split('.');
        for (int i = 0; i < 4 && i < parts.size(); ++i) {
            v[static_cast<std::size_t>(i)] = parts[i].toInt();
        }
        return v;
    }
    TRenderWidget& Render() const {
        if (render_ == nullptr) {
            throw std::runtime_error("The viewer's render window is gone.");
        }
        return *render_;
    }

    std::unique_ptr<QWidget> main_;
    QPointer<TRenderWidget> render_;
    std::map<QString, TLayerFeature> features_;
};

}  // namespace

class TEarthViewerPlugin final : public QObject, public IEarthViewerPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QuorvaneEarthViewerPlugin_iid)
    Q_INTERFACES(IEarthViewerPlugin)

  public:
    std::unique_ptr<IEarthApplication> CreateApplication() override {
        return std::make_unique<TEarthApplication>();
    }
};

#include "earth_viewer_plugin.moc"
