// One frame of the globe at 800 x 500, every layer on, over the views an
// angler uses: the whole Earth, lake country from a few hundred kilometres,
// lake shores at the placemark range of 3,800 m. Target: under 16 ms each,
// on one core.
//
// BM_Globe/<view>: frames of a view whose bins and map tiles have been
// read and made (the first frame is left out), as when the user looks
// around. BM_GlobeFirstFrame/<view>: the first frame over a view with
// nothing kept, the data just opened. BM_GlobePlaces/<places>/<count>/<range>:
// frames over many places at 570 x 470 (the program's map area), from the
// whole Earth to a lake shore: the places crowded as the scale benchmark's
// (between 40 and 45 N, 95 and 97 W) or spread over North America and
// Europe.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "earthview/globe_view.h"

namespace {

struct TView {
    const char* name;
    TGlobeCamera camera;
};

const TView kViews[] = {
    {"WholeEarth", {20, -30, 20000000, 0}},      {"GreatLakes400km", {42.5, -81.5, 400000, 0}},
    {"Finland500km", {62.5, 26.0, 500000, 0}},   {"Norway400km", {61.5, 7.0, 400000, 0}},
    {"Canada600km", {56.5, -98.0, 600000, 0}},   {"LakeErieShore3800m", {41.51, -81.69, 3800, 0}},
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

const std::vector<TGlobePlace> kPlaces = {
    {"Cleveland", 41.4993, -81.6944}, {"Horgen", 47.2600, 8.5980}, {"Kuopio", 62.8924, 27.6770}};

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

// Count places, each named "Bench Lake <n>": in the scale benchmark's
// crowd, or spread over two continents (a fixed pseudo-random sequence).
std::vector<TGlobePlace> ManyPlaces(bool Spread, int Count) {
    std::vector<TGlobePlace> places;
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1 << 24);
    };
    for (int i = 0; i < Count; ++i) {
        const QString name = QString("Bench Lake %1").arg(i);
        if (!Spread) {
            places.push_back({name, 40.0 + (i % 100) * 0.05, -95.0 - (i / 100) * 0.01});
        } else if (i % 3 != 0) {
            places.push_back({name, 30 + 25 * next(), -120 + 45 * next()});
        } else {
            places.push_back({name, 40 + 20 * next(), -5 + 30 * next()});
        }
    }
    return places;
}

void ManyPlacesFrame(benchmark::State& state, bool spread) {
    TGlobeData& data = Data();
    // Kept from frame to frame, as the viewer keeps them.
    TGlobePlaces places(ManyPlaces(spread, static_cast<int>(state.range(0))));
    const TGlobeCamera camera{42.5, -96, static_cast<double>(state.range(1)), 0};
    QImage image(570, 470, QImage::Format_RGB32);
    RenderGlobe(image, camera, EveryLayer(), data, places);
    for (auto _ : state) {
        RenderGlobe(image, camera, EveryLayer(), data, places);
        benchmark::DoNotOptimize(image.constBits());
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
    for (const bool spread : {false, true}) {
        benchmark::RegisterBenchmark(spread ? "BM_GlobePlaces/Spread" : "BM_GlobePlaces/Crowd",
                                     ManyPlacesFrame, spread)
            ->Unit(benchmark::kMillisecond)
            ->ArgNames({"places", "range_m"})
            ->ArgsProduct({{100, 20000}, {20000000, 2000000, 200000, 3800}});
    }
    return true;
}();

}  // namespace
