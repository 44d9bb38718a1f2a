#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/text/ZKStringEncoding.h"

// The kernel's thin layer over Linux: clock, threads, locale, random bytes, and the platform's
// encoding identifiers. Nothing above this layer includes a system header for these.
class ZKLinux {
public:
    // Monotonic clock in nanoseconds.
    static uint64_t GetMonotonicNanoseconds();
    // Sleeps at least the duration, resuming after signals.
    static void SleepNanoseconds(uint64_t nanoseconds);
    // True on the process's first thread.
    static bool IsProcessMainThread();
    // The locale that messages use: the first non-empty of LC_ALL, LC_MESSAGES and LANG, or "".
    static const char* GetLocaleName();
    // Fills the buffer with bytes from the system's random source.
    static void FillRandomBytes(void* buffer, size_t size);

    // Between the kernel's encodings and the platform's identifiers: 0x0000 Mac Roman, 0x0500
    // Windows Latin-1, 0x08000100 UTF-8. Unknown identifiers give 0; unknown encodings 0xFFFFFFFF.
    static ZKStringEncoding ZKStringEncodingConvert(uint32_t identifier);
    static uint32_t CFStringEncodingConvert(ZKStringEncoding encoding);
};
