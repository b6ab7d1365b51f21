#include <benchmark/benchmark.h>

#include "astronomy/sun_moon.h"
#include "platform/datetime.h"

namespace {

// Boston, with longitude west positive as the operations take it.
constexpr Extended kLatitude = 42.3333L;
constexpr Extended kLongitudeWest = 71.0833L;

// One call per day, the days following each other (a calendar walk), or
// spread a month apart so that no day shares positions with another.
template <TDateTime (*Operation)(TDateTime, Extended, Extended)>
void BM_Event(benchmark::State& state) {
    const double stride = static_cast<double>(state.range(0));
    TDateTime date = EncodeDate(2025, 1, 1);
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(Operation(date, kLatitude, kLongitudeWest));
        } catch (const E_NoRiseSet&) {
        }
        date += stride;
    }
}
BENCHMARK(BM_Event<SunRiseTime>)->Name("SunRiseTime/stride_days")->Arg(1)->Arg(31);
BENCHMARK(BM_Event<MoonRiseTime>)->Name("MoonRiseTime/stride_days")->Arg(1)->Arg(31);

// The next full moon (a principal phase) and the next waxing crescent (an
// intermediate one, an iteration on the moon's age) from successive days.
void BM_NextMoonPhase(benchmark::State& state) {
    const auto phase = static_cast<TMoonPhase>(state.range(0));
    TDateTime date = EncodeDate(2025, 1, 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(NextMoonPhase(phase, date));
        date += 1;
    }
}
BENCHMARK(BM_NextMoonPhase)->Name("NextMoonPhase/phase")->Arg(mpFullMoon)->Arg(mpWaxingCrescent);

// The moon's age and lit fraction for each date of a year, as two calls
// (the second finds the places of the first) and as the one state the day
// calculation takes. The dates are a year apart from one iteration to the
// next, so no place is kept from an iteration before.
void BM_YearOfAgeAndIllumination(benchmark::State& state) {
    TDateTime first = EncodeDate(1990, 1, 1);
    for (auto _ : state) {
        for (int day = 0; day < 365; ++day) {
            benchmark::DoNotOptimize(AgeOfMoon(first + day));
            benchmark::DoNotOptimize(MoonIllumination(first + day));
        }
        first += 365;
    }
    state.SetLabel("AgeOfMoon + MoonIllumination x 365");
}
BENCHMARK(BM_YearOfAgeAndIllumination)->Unit(benchmark::kMillisecond);

void BM_YearOfMoonPhaseStates(benchmark::State& state) {
    TDateTime first = EncodeDate(1990, 1, 1);
    for (auto _ : state) {
        for (int day = 0; day < 365; ++day) {
            benchmark::DoNotOptimize(MoonPhaseState(first + day));
        }
        first += 365;
    }
    state.SetLabel("MoonPhaseState x 365");
}
BENCHMARK(BM_YearOfMoonPhaseStates)->Unit(benchmark::kMillisecond);

// A year of the five events asked the way the day calculation asks: for each
// event of each day, the UT days before, of and after it.
void BM_YearOfEvents(benchmark::State& state) {
    using Operation = TDateTime (*)(TDateTime, Extended, Extended);
    const Operation operations[] = {SunRiseTime, SunSetTime, MoonRiseTime, MoonSetTime,
                                    MoonTransitTime};
    const TDateTime first = EncodeDate(2025, 1, 1);
    for (auto _ : state) {
        int found = 0;
        for (int day = 0; day < 365; ++day) {
            for (const Operation operation : operations) {
                for (int offset = -1; offset <= 1; ++offset) {
                    try {
                        benchmark::DoNotOptimize(
                            operation(first + day + offset, kLatitude, kLongitudeWest));
                        ++found;
                    } catch (const E_NoRiseSet&) {
                    }
                }
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel("5 events x 3 days x 365");
}
BENCHMARK(BM_YearOfEvents)->Unit(benchmark::kMillisecond);

}  // namespace
