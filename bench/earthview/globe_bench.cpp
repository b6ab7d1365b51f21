// One frame of the globe at the panel's usual size (566 x 421), every layer
// on: far out (the whole Earth) and at 3,800 m over a coast. Target: under
// 16 ms each. The line bins of a view are read once and kept, as in the
// viewer; the first frame is left out of the figures.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <memory>

#include "earthview/globe_view.h"

namespace {

TGlobeData& Data() {
    static int argc = 1;
    static char name[] = "earthview_globe_bench";
    static char* argv[] = {name, nullptr};
    static const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    static TGlobeData data(TGlobeDataFiles::In(QUORVANE_EARTH_VIEWER_DIR));
    (void)offscreen;
    return data;
}

void Frame(benchmark::State& state, const TGlobeCamera& camera) {
    TGlobeData& data = Data();
    TGlobeLayers layers;
    layers.Grid = layers.Places = layers.Shorelines = layers.Rivers = layers.Borders = true;
    const std::vector<TGlobePlace> places = {{"Cleveland", 41.4993, -81.6944},
                                             {"Lake Town", 42.0, -80.0}};
    QImage image(566, 421, QImage::Format_RGB32);
    RenderGlobe(image, camera, layers, data, places);  // reads the bins in view
    for (auto _ : state) {
        RenderGlobe(image, camera, layers, data, places);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_GlobeWholeEarth(benchmark::State& state) {
    Frame(state, {20, -30, 20000000, 0});
}
BENCHMARK(BM_GlobeWholeEarth)->Unit(benchmark::kMillisecond);

void BM_GlobeCoastAt3800m(benchmark::State& state) {
    Frame(state, {41.51, -81.69, 3800, 0});
}
BENCHMARK(BM_GlobeCoastAt3800m)->Unit(benchmark::kMillisecond);

// The widest view that still draws the line layers: several hundred
// kilometres, dozens of full-resolution bins.
void BM_GlobeGreatLakesAt400km(benchmark::State& state) {
    Frame(state, {42.5, -81.5, 400000, 0});
}
BENCHMARK(BM_GlobeGreatLakesAt400km)->Unit(benchmark::kMillisecond);

}  // namespace
