#include <benchmark/benchmark.h>

#include "platform/datetime.h"
#include "solunar/day_info.h"

namespace {

SYSTEMTIME Rule(int month, int dayOfWeek, int which, int hour) {
    SYSTEMTIME r;
    r.wMonth = static_cast<std::uint16_t>(month);
    r.wDayOfWeek = static_cast<std::uint16_t>(dayOfWeek);
    r.wDay = static_cast<std::uint16_t>(which);
    r.wHour = static_cast<std::uint16_t>(hour);
    return r;
}

// A place with a US zone rule: daylight saving from the second Sunday of
// March 2:00 to the first Sunday of November 1:00 standard time.
TPlace Place(double latitude, double longitudeWest, int biasMinutes) {
    TPlace p;
    p.Latitude = latitude;
    p.Longitude = longitudeWest;
    p.TimeZone.Bias = biasMinutes;
    p.TimeZone.DaylightBias = -60;
    p.TimeZone.DaylightDate = Rule(3, 7, 2, 2);
    p.TimeZone.StandardDate = Rule(11, 7, 1, 1);
    return p;
}

// A calculation run over a whole year of one place, as the Calculate Peaks
// action makes it: one day record, day after day calculated and rated.
void BM_YearOfDays(benchmark::State& state, TPlace place) {
    TDayInfo day;
    day.Place = place;
    const TRatingOptions options;
    const TDateTime first = EncodeDate(2025, 1, 1);
    for (auto _ : state) {
        int moonUp = 0;
        for (int i = 0; i < 365; ++i) {
            day.Date = first + i;
            day.Calculate();
            day.Weather = 1;
            day.RateChances(options);
            moonUp += day.MoonUp ? 1 : 0;
        }
        benchmark::DoNotOptimize(moonUp);
    }
    state.SetLabel("365 days of Calculate + RateChances");
}
BENCHMARK_CAPTURE(BM_YearOfDays, NewYork, Place(40.7128, 74.0060, 300))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_YearOfDays, Latitude65North, Place(65.0, 147.7, 540))
    ->Unit(benchmark::kMillisecond);
// Utqiagvik: about 80 days of the midnight sun and 65 of the polar night.
BENCHMARK_CAPTURE(BM_YearOfDays, Utqiagvik, Place(71.29, 156.79, 540))
    ->Unit(benchmark::kMillisecond);

}  // namespace
