// One frame of the globe at 800 x 500, every layer on, over the views an
// angler uses: the whole Earth, lake country from a few hundred kilometres,
// lake shores at the placemark range of 3,800 m. Target: under 16 ms each,
// on one core.
//
// BM_Globe/<view>: frames of a view whose bins and map tiles have been
// read and made (the first frame is left out), as when the user looks
// around. BM_GlobeFirstFrame/<view>: the first frame over a view with
// nothing kept, the data just opened.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <memory>
#include <string>

#include "earthview/globe_view.h"

namespace {

struct TView {
    const char* name;
    TGlobeCamera camera;
};

const TView kViews[] = {
    {"WholeEarth", {20, -30, 20000000, 0}},
    {"GreatLakes400km", {42.5, -81.5, 400000, 0}},
    {"Finland500km", {62.5, 26.0, 500000, 0}},
    {"Norway400km", {61.5, 7.0, 400000, 0}},
    {"Canada600km", {56.5, -98.0, 600000, 0}},
    {"LakeErieShore3800m", {41.51, -81.69, 3800, 0}},
    {"LakeZurich3800m", {47.27, 8.61, 3800, 0}},
};

void StartQt() {
    static int argc = 1;
    static char name[] = "earthview_globe_bench";
    static char* argv[] = {name, nullptr};
    static const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    (void)offscreen;
}

TGlobeData& Data() {
    StartQt();
    static TGlobeData data(TGlobeDataFiles::In(QUORVANE_EARTH_VIEWER_DIR));
    return data;
}

const std::vector<TGlobePlace> kPlaces = {{"Cleveland", 41.4993, -81.6944},
                                          {"Horgen", 47.2600, 8.5980},
                                          {"Kuopio", 62.8924, 27.6770}};

TGlobeLayers EveryLayer() {
    TGlobeLayers layers;
    layers.Grid = layers.Places = layers.Shorelines = layers.Rivers = layers.Borders = true;
    return layers;
}

void Frame(benchmark::State& state, const TGlobeCamera& camera) {
    TGlobeData& data = Data();
    QImage image(800, 500, QImage::Format_RGB32);
    RenderGlobe(image, camera, EveryLayer(), data, kPlaces);  // reads the bins in view
    for (auto _ : state) {
        RenderGlobe(image, camera, EveryLayer(), data, kPlaces);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void FirstFrame(benchmark::State& state, const TGlobeCamera& camera) {
    StartQt();
    QImage image(800, 500, QImage::Format_RGB32);
    for (auto _ : state) {
        state.PauseTiming();
        auto data = std::make_unique<TGlobeData>(TGlobeDataFiles::In(QUORVANE_EARTH_VIEWER_DIR));
        state.ResumeTiming();
        RenderGlobe(image, camera, EveryLayer(), *data, kPlaces);
        benchmark::DoNotOptimize(image.constBits());
        state.PauseTiming();
        data.reset();
        state.ResumeTiming();
    }
}

const bool kRegistered = [] {
    for (const TView& view : kViews) {
        benchmark::RegisterBenchmark((std::string("BM_Globe/") + view.name).c_str(), Frame,
                                     view.camera)
            ->Unit(benchmark::kMillisecond);
    }
    for (const TView& view : kViews) {
        benchmark::RegisterBenchmark((std::string("BM_GlobeFirstFrame/") + view.name).c_str(),
                                     FirstFrame, view.camera)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    return true;
}();

}  // namespace
