#include "platform/vector_state.h"

namespace qv {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

namespace {

// VZEROUPPER is an AVX instruction: it may only run where AVX is usable (the
// check includes the operating system's support for the YMM state).
bool HasAvx() noexcept {
    static const bool has = [] {
        __builtin_cpu_init();  // may run before the runtime's own initialisation
        return __builtin_cpu_supports("avx") != 0;
    }();
    return has;
}

__attribute__((target("avx"))) void ZeroUpper() noexcept {
    __builtin_ia32_vzeroupper();
}

}  // namespace

void ClearUpperVectorState() noexcept {
    if (HasAvx()) {
        ZeroUpper();
    }
}

#else

void ClearUpperVectorState() noexcept {}

#endif

}  // namespace qv
