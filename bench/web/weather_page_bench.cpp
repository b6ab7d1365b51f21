// Reading a forecast page through the HTML scanner as the weather module
// does: a real-sized page, and a hostile one of 15 MiB of line feeds (the
// largest text answer is 16 MiB), which must cost about as much as any
// other 15 MiB of text.
#include <benchmark/benchmark.h>

#include <string>

#include "web/html_scanner.h"

namespace {

void Scan(benchmark::State& state, const std::string& page) {
    for (auto _ : state) {
        TzqHTMLParser parser;
        std::size_t runs = 0;
        parser.OnFoundText = [&runs](TzqHTMLParser&, const std::string&) { ++runs; };
        parser.SetHTMLText(page);
        parser.Parse();
        benchmark::DoNotOptimize(runs);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(page.size()));
}

void BM_ScanLineFeedPage(benchmark::State& state) {
    Scan(state, std::string(15 << 20, '\n') + "<b>Friday</b>");
}
BENCHMARK(BM_ScanLineFeedPage)->Unit(benchmark::kMillisecond);

void BM_ScanFortyKilobytePage(benchmark::State& state) {
    std::string page;
    while (page.size() < 40 * 1024) {
        page += "<tr>\n<td class=day>Friday</td>\n<td>Partly cloudy &nbsp;</td>\n</tr>\r\n";
    }
    Scan(state, page);
}
BENCHMARK(BM_ScanFortyKilobytePage)->Unit(benchmark::kMicrosecond);

}  // namespace
