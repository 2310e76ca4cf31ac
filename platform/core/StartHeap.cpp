#include "platform/core/StartHeap.h"

#include <cstdint>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define ZV_OTHER_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZV_OTHER_ALLOCATOR 1
#endif

#if defined(__GLIBC__) && !defined(ZV_OTHER_ALLOCATOR)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace zv {

namespace {

#if defined(__GLIBC__) && !defined(ZV_OTHER_ALLOCATOR)

constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;

// The stretch of small pages below the first boundary, taken once so what follows starts on it.
void* volatile g_belowBoundary = nullptr;

bool prepare() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_TOP_PAD, static_cast<int>(kStartHeapBytes));
    // Where the heap's free top begins: a block larger than any kept free one is cut from the top,
    // which grows by the pad, and freed it goes back to it.
    constexpr std::size_t kProbeBytes = std::size_t(256) << 10;
    void* volatile probe = std::malloc(kProbeBytes);
    if (!probe)
        return false;
    const auto start = reinterpret_cast<std::uintptr_t>(probe);
    std::free(probe);
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    if (start >= end || end - start > 2 * kStartHeapBytes)
        return false; // not from the program break
    // Cutting the probe wrote the top's header just past it: the first boundary beyond that.
    const std::uintptr_t boundary = (start + kProbeBytes + 64 + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = end & ~(kLargePage - 1);
    if (last <= boundary)
        return false;
    // Before anything is written there: a 2 MB block touched once keeps its small pages.
    if (madvise(reinterpret_cast<void*>(boundary), last - boundary, MADV_HUGEPAGE) != 0)
        return false;
    // A block whose successor's data starts on the boundary; only its header is ever written.
    if (boundary - start >= 64)
        g_belowBoundary = std::malloc(boundary - start - 2 * sizeof(std::size_t));
    return true;
}

#else

bool prepare() {
    return false;
}

#endif

} // namespace

bool PrepareStartHeap() {
    static const bool prepared = prepare();
    return prepared;
}

} // namespace zv
