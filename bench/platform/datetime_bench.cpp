#include <benchmark/benchmark.h>

#include "platform/datetime.h"

// A year of days through the encode/decode round trip that every calculated
// day goes through.
static void BM_EncodeDecodeYear(benchmark::State& state) {
    for (auto _ : state) {
        const TDateTime first = EncodeDate(2026, 1, 1);
        int checksum = 0;
        for (int i = 0; i < 365; ++i) {
            int y = 0, m = 0, d = 0;
            DecodeDate(first + i, y, m, d);
            checksum += d + DayOfWeek(first + i);
        }
        benchmark::DoNotOptimize(checksum);
    }
}
BENCHMARK(BM_EncodeDecodeYear);
