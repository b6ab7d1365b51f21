#pragma once

// Replaces the test program's operator new so that a test can see what a
// reader allocates: how many requests and the largest one. A request above
// a gigabyte fails, as it would under a memory limit. Include this header
// in one source file of a test program only: it defines the operators.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace qvtest {

struct TAllocations {
    std::atomic<std::size_t> Count{0};
    std::atomic<std::size_t> Largest{0};

    void Reset() {
        Count = 0;
        Largest = 0;
    }
};

inline TAllocations gAllocations;

}  // namespace qvtest

void* operator new(std::size_t size) {
    ++qvtest::gAllocations.Count;
    std::size_t seen = qvtest::gAllocations.Largest.load();
    while (size > seen && !qvtest::gAllocations.Largest.compare_exchange_weak(seen, size)) {
    }
    void* p = size <= (std::size_t{1} << 30) ? std::malloc(size == 0 ? 1 : size) : nullptr;
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
