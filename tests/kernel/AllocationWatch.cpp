#include "tests/kernel/AllocationWatch.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZONO_ALLOCATION_HOOK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZONO_ALLOCATION_HOOK 1
#endif
#endif

namespace {

// What the hook adds to, on the thread that watches; it runs on every thread.
thread_local bool tWatching = false;
thread_local size_t tTotal = 0;

}  // namespace

#ifdef ZONO_ALLOCATION_HOOK
// The sanitizers' runtime declares it in <sanitizer/allocator_interface.h>, which GCC does not
// ship.
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void* block, size_t size),
    void (*freeHook)(const volatile void* block));

namespace {

void OnMalloc(const volatile void*, size_t size) {
    if (tWatching) tTotal += size;
}

void OnFree(const volatile void*) {}

}  // namespace
#endif

AllocationWatch::AllocationWatch() {
#ifdef ZONO_ALLOCATION_HOOK
    [[maybe_unused]] static const int installed =
        __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree);
#endif
    tTotal = 0;
    tWatching = true;
}

AllocationWatch::~AllocationWatch() {
    tWatching = false;
}

bool AllocationWatch::Available() {
#ifdef ZONO_ALLOCATION_HOOK
    return true;
#else
    return false;
#endif
}

size_t AllocationWatch::TotalBytes() const {
    return tTotal;
}
