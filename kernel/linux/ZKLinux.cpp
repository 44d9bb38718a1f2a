#include "kernel/linux/ZKLinux.h"

#include <locale.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <type_traits>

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

namespace {

// The "C" locale, made once; it lives as long as the process.
locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Runs one of the *_l parsers with errno cleared, and reports what it left.
template <class T, class Parse>
T ParseC(const char* text, const char** end, bool* overflow, Parse parse) {
    char* stop = nullptr;
    const int savedErrno = errno;
    errno = 0;
    const T value = parse(text, &stop, CLocale());
    const bool range = errno == ERANGE;
    errno = savedErrno;
    if (end != nullptr) *end = stop;
    if (overflow != nullptr) {
        if constexpr (std::is_floating_point_v<T>) {
            *overflow = range && std::isinf(value);
        } else {
            *overflow = range;
        }
    }
    return value;
}

}  // namespace

double ZKLinux::ParseDoubleC(const char* text, const char** end, bool* overflow) {
    return ParseC<double>(text, end, overflow,
                          [](const char* t, char** e, locale_t l) { return strtod_l(t, e, l); });
}

float ZKLinux::ParseFloatC(const char* text, const char** end, bool* overflow) {
    return ParseC<float>(text, end, overflow,
                         [](const char* t, char** e, locale_t l) { return strtof_l(t, e, l); });
}

long long ZKLinux::ParseSInt64C(const char* text, const char** end, bool* overflow) {
    return ParseC<long long>(text, end, overflow, [](const char* t, char** e, locale_t l) {
        return strtoll_l(t, e, 10, l);
    });
}

unsigned long long ZKLinux::ParseUInt64C(const char* text, const char** end, bool* overflow) {
    return ParseC<unsigned long long>(text, end, overflow, [](const char* t, char** e, locale_t l) {
        return strtoull_l(t, e, 10, l);
    });
}

void* ZKLinux::UseCLocaleInThread() {
    return uselocale(CLocale());
}

void ZKLinux::RestoreThreadLocale(void* previous) {
    if (previous != nullptr) uselocale(static_cast<locale_t>(previous));
}

bool ZKLinux::GetLocalTime(int64_t time, ZKLocalTime* out) {
    // localtime_r, unlike localtime, need not look at TZ again by itself.
    tzset();
    const time_t t = static_cast<time_t>(time);
    tm broken{};
    if (out == nullptr || localtime_r(&t, &broken) == nullptr) return false;
    *out = ZKLocalTime{broken.tm_year + 1900, broken.tm_mon + 1, broken.tm_mday, broken.tm_hour,
                       broken.tm_min,         broken.tm_sec,     broken.tm_wday};
    return true;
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
