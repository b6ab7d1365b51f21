#include <gtest/gtest.h>

#include "platform/vector_state.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#include <cpuid.h>

#include <cstdint>

namespace {

// XGETBV with ECX = 1 reports which state components are not in their
// initial configuration; bit 2 is the upper halves of YMM0..15.
bool CanReadStateInUse() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __builtin_cpu_supports("avx") && __get_cpuid_count(0xD, 1, &a, &b, &c, &d) &&
           (a & (1u << 2)) != 0;
}

std::uint64_t StateInUse() {
    std::uint32_t low = 0, high = 0;
    asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
    return (std::uint64_t{high} << 32) | low;
}

constexpr std::uint64_t kUpperHalves = 1u << 2;

// What a library routine does when it returns after 256-bit work without
// VZEROUPPER: the upper half of YMM0 holds ones.
void LeaveUpperHalvesDirty() {
    asm volatile("vpcmpeqd %%ymm0, %%ymm0, %%ymm0" ::: "xmm0");
}

TEST(VectorState, ClearingPutsDirtyUpperHalvesBackToTheirInitialState) {
    if (!CanReadStateInUse()) {
        GTEST_SKIP() << "this CPU has no AVX or cannot report the state in use";
    }
    LeaveUpperHalvesDirty();
    ASSERT_NE(StateInUse() & kUpperHalves, 0u);
    qv::ClearUpperVectorState();
    EXPECT_EQ(StateInUse() & kUpperHalves, 0u);
}

}  // namespace

#endif
