/*
 * Replaces the global operator new and delete, and defines the __wrap_ functions that the linker's
 * --wrap option puts in place of the C heap and pthread calls. While the calling thread is armed
 * they add to its thread-local tallies, then pass the call on. The operators rely on std::malloc
 * and std::free for counting, so one new or one delete adds one. A counter object holds no data:
 * its constructor and destructor only switch the thread's state, so it must be made, read and
 * destroyed on the thread it measures.
 */
#include "tests/sound/AllocationCounter.h"

#include <pthread.h>

#include <cstdlib>
#include <new>

namespace {

// Constant-initialised, so reading them needs no thread-local set-up inside an allocation.
thread_local bool tArmed = false;
thread_local uint64_t tCount = 0;
thread_local uint64_t tLockCount = 0;

inline void Note() {
    if (tArmed) ++tCount;
}

inline void NoteLock() {
    if (tArmed) ++tLockCount;
}

void* NewBlock(std::size_t size) {
    // malloc(0) may return null, which would pass for a failure here, so a size of zero asks for
    // one byte.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void* NewAlignedBlock(std::size_t size, std::align_val_t alignment) {
    const std::size_t a = static_cast<std::size_t>(alignment);
    Note();  // aligned_alloc is not wrapped
    // aligned_alloc wants a size that is a multiple of the alignment: 100 bytes at 64 become (100
    // + 63) / 64 * 64 = 128.
    void* block = std::aligned_alloc(a, (size + a - 1) / a * a);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

}  // namespace

extern "C" {
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* block, std::size_t size);
void __real_free(void* block);

void* __wrap_malloc(std::size_t size) {
    Note();
    return __real_malloc(size);
}
void* __wrap_calloc(std::size_t count, std::size_t size) {
    Note();
    return __real_calloc(count, size);
}
void* __wrap_realloc(void* block, std::size_t size) {
    Note();
    return __real_realloc(block, size);
}
void __wrap_free(void* block) {
    // Freeing null releases nothing, so it is not counted.
    if (block != nullptr) Note();
    __real_free(block);
}

int __real_pthread_mutex_lock(pthread_mutex_t* mutex);
int __real_pthread_cond_wait(pthread_cond_t* condition, pthread_mutex_t* mutex);

int __wrap_pthread_mutex_lock(pthread_mutex_t* mutex) {
    NoteLock();
    return __real_pthread_mutex_lock(mutex);
}
int __wrap_pthread_cond_wait(pthread_cond_t* condition, pthread_mutex_t* mutex) {
    NoteLock();
    return __real_pthread_cond_wait(condition, mutex);
}
}

void* operator new(std::size_t size) {
    return NewBlock(size);
}
void* operator new[](std::size_t size) {
    return NewBlock(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return NewAlignedBlock(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return NewAlignedBlock(size, alignment);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}

AllocationCounter::AllocationCounter() {
    tCount = 0;
    tLockCount = 0;
    // Arming the same thread twice would zero the outer counter's tallies, and the inner
    // destructor would then disarm it.
    tArmed = true;
}

AllocationCounter::~AllocationCounter() {
    tArmed = false;
}

uint64_t AllocationCounter::Count() const {
    return tCount;
}

uint64_t AllocationCounter::LockCount() const {
    return tLockCount;
}
