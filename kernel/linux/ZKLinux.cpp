#include "kernel/linux/ZKLinux.h"

#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

uint64_t ZKLinux::GetMonotonicNanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

void ZKLinux::SleepNanoseconds(uint64_t nanoseconds) {
    timespec request{static_cast<time_t>(nanoseconds / 1000000000u),
                     static_cast<long>(nanoseconds % 1000000000u)};
    timespec remaining{};
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR) request = remaining;
}

bool ZKLinux::IsProcessMainThread() { return gettid() == getpid(); }

const char* ZKLinux::GetLocaleName() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') return value;
    }
    return "";
}

void ZKLinux::FillRandomBytes(void* buffer, size_t size) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const ssize_t n = getrandom(bytes, size, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Without a random source there is nothing better than the seeded generator.
            for (; size > 0; --size) *bytes++ = static_cast<unsigned char>(random() >> 7);
            return;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
}

ZKStringEncoding ZKLinux::ZKStringEncodingConvert(uint32_t identifier) {
    switch (identifier) {
        case 0x0000: return kZKStringEncodingMacRoman;
        case 0x0500: return kZKStringEncodingWindowsLatin1;
        case 0x08000100: return kZKStringEncodingUTF8;
        default: return 0;
    }
}

uint32_t ZKLinux::CFStringEncodingConvert(ZKStringEncoding encoding) {
    switch (encoding) {
        case kZKStringEncodingMacRoman: return 0x0000;
        case kZKStringEncodingWindowsLatin1: return 0x0500;
        case kZKStringEncodingUTF8: return 0x08000100;
        default: return 0xFFFFFFFFu;
    }
}
