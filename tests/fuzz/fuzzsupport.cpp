/*
 * Measures peak heap use through the address sanitizer's allocation hooks, which keep a running
 * total and its highest value. A caller resets the peak, runs the work and asks for the
 * difference. Without that sanitizer the same functions exist but track nothing.
 */
#include "fuzzsupport.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define POMARI_HEAP_HOOKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define POMARI_HEAP_HOOKS 1
#endif

#ifdef POMARI_HEAP_HOOKS
#include <atomic>

// The sanitizer runtime's allocator hooks, as both GCC's and clang's
// runtimes export them (GCC ships no header for them).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void *, size_t),
                                              void (*freeHook)(const volatile void *));
size_t __sanitizer_get_allocated_size(const volatile void *pointer);
}

namespace {

std::atomic<long long> current{0};
std::atomic<long long> base{0};
std::atomic<long long> peak{0};

void onMalloc(const volatile void *pointer, size_t size)
{
    (void)pointer;
    const long long now = current += (long long)size;
    long long seen = peak.load();
    // A failed exchange reloads seen, so the loop ends once another thread has stored a peak at
    // least as high.
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
}

void onFree(const volatile void *pointer)
{
    current -= (long long)__sanitizer_get_allocated_size(pointer);
}

// Blocks allocated before this runs were never added, yet freeing them subtracts; only differences
// from base are meaningful.
const bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;

} // namespace

namespace fuzzsupport {

bool heapTracked()
{
    return installed;
}

void resetPeak()
{
    // If current is 500 here, climbs to 800 and falls to 600, peakSinceReset gives 300.
    base = current.load();
    peak = base.load();
}

size_t peakSinceReset()
{
    return size_t(peak.load() - base.load());
}

} // namespace fuzzsupport

#else

namespace fuzzsupport {

bool heapTracked()
{
    return false;
}
void resetPeak() {}
size_t peakSinceReset()
{
    // Would pass as a real peak, so callers ask heapTracked first.
    return 0;
}

} // namespace fuzzsupport

#endif
