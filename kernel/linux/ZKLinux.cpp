/*
 * Wraps Linux and C library calls for the clock, sleeping, locale, random bytes, number parsing,
 * calendar time and path text, keeping system types out of the signatures. The number parsers
 * share ParseC, which passes them the one "C" locale object that UseCLocaleInThread also installs.
 * The path functions translate between Mac Roman kernel paths and UTF-8 system paths. They clear
 * their output first, so a failed conversion leaves it empty.
 */
#include "kernel/linux/ZKLinux.h"

#include <locale.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <type_traits>

#include "kernel/files/ZKFilePath.h"
#include "kernel/text/ZKString.h"

uint64_t ZKLinux::GetMonotonicNanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

void ZKLinux::SleepNanoseconds(uint64_t nanoseconds) {
    // Split because nanosleep rejects a nanosecond field of 1,000,000,000 or more: 1,500,000,000
    // becomes 1 s and 500,000,000 ns.
    timespec request{static_cast<time_t>(nanoseconds / 1000000000u),
                     static_cast<long>(nanoseconds % 1000000000u)};
    // When a signal interrupts the sleep, nanosleep stores the unslept time here, and the loop
    // sleeps only that.
    timespec remaining{};
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR) request = remaining;
}

bool ZKLinux::IsProcessMainThread() {
    // On Linux the first thread's id equals the process id.
    return gettid() == getpid();
}

const char* ZKLinux::GetLocaleName() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset. The pointer leads into the environment itself, so a
        // later change of that variable may invalidate it.
        if (value != nullptr && value[0] != '\0') return value;
    }
    return "";
}

void ZKLinux::FillRandomBytes(void* buffer, size_t size) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        // One call may deliver fewer bytes than asked, so the loop advances by what came.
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
    // The parsers set errno on a range error but never clear it, so a stale ERANGE would look like
    // overflow. The caller's value is put back afterwards.
    const int savedErrno = errno;
    errno = 0;
    const T value = parse(text, &stop, CLocale());
    const bool range = errno == ERANGE;
    errno = savedErrno;
    if (end != nullptr) *end = stop;
    if (overflow != nullptr) {
        // strtod and strtof may report ERANGE for underflow too, so only an infinite result
        // counts: "1e999" overflows, "1e-999" does not. Integers have no such case.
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

// Parsed directly as float, so the limits are float's: "1e39" overflows here but not in
// ParseDoubleC.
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
    // *out is written only after the conversion succeeds. tm counts years from 1900 and months
    // from 0, so 124 and 0 become 2024 and 1.
    tm broken{};
    if (out == nullptr || localtime_r(&t, &broken) == nullptr) return false;
    *out = ZKLocalTime{broken.tm_year + 1900, broken.tm_mon + 1, broken.tm_mday, broken.tm_hour,
                       broken.tm_min,         broken.tm_sec,     broken.tm_wday};
    return true;
}

ZKStringEncoding ZKLinux::ZKStringEncodingConvert(uint32_t identifier) {
    switch (identifier) {
        case 0x0000:
            return kZKStringEncodingMacRoman;
        case 0x0500:
            return kZKStringEncodingWindowsLatin1;
        case 0x08000100:
            return kZKStringEncodingUTF8;
        default:
            return 0;
    }
}

// Mirrors ZKStringEncodingConvert: an encoding added to one switch needs its case in the other.
uint32_t ZKLinux::CFStringEncodingConvert(ZKStringEncoding encoding) {
    switch (encoding) {
        case kZKStringEncodingMacRoman:
            return 0x0000;
        case kZKStringEncodingWindowsLatin1:
            return 0x0500;
        case kZKStringEncodingUTF8:
            return 0x08000100;
        default:
            return 0xFFFFFFFFu;
    }
}

bool ZKLinux::SystemPathConvert(const ZKFilePath& path, bool isDirectory, std::string* systemPath) {
    systemPath->clear();
    if (path.IsEmpty() || path.view().find('\0') != std::string_view::npos) return false;
    std::string text =
        ZKStringCopyWithEncoding(path.String(), kZKStringEncodingMacRoman, kZKStringEncodingUTF8)
            .str();
    // Trailing separators say "folder" no more strongly than one does; the system form keeps
    // that one only when the caller means a folder.
    const size_t end = text.find_last_not_of('/');
    // Nothing but separators means the root, which stays "/" in both forms. Otherwise "a/b//"
    // becomes "a/b" as a file and "a/b/" as a folder.
    if (end == std::string::npos) {
        text.assign(1, '/');
    } else {
        text.resize(end + 1);
        if (isDirectory) text += '/';
    }
    *systemPath = std::move(text);
    return true;
}

bool ZKLinux::ZKFilePathConvert(std::string_view systemPath, bool isDirectory, ZKFilePath* path) {
    path->Clear();
    // The explicit length 2 keeps the 0 byte in the search set; without it the literal would end
    // there and the set would be empty.
    if (systemPath.empty() ||
        systemPath.find_first_of(std::string_view("\0\\", 2)) != std::string_view::npos) {
        return false;
    }
    ZKString text;
    if (!ZKStringConvertWithEncodingExact(ZKString(std::string(systemPath)), kZKStringEncodingUTF8,
                                          kZKStringEncodingMacRoman, &text)) {
        return false;
    }
    *path = text;
    if (isDirectory) path->ForceDirectorySyntax();
    return true;
}

std::string ZKLinux::CurrentFolder() {
    std::string folder(4096, '\0');
    while (getcwd(folder.data(), folder.size()) == nullptr) {
        // Only ERANGE means the buffer was too small. It doubles from 4,096 bytes up to 1 MiB,
        // then the search gives up.
        if (errno != ERANGE || folder.size() >= (1u << 20)) return "";
        folder.resize(folder.size() * 2);
    }
    folder.resize(folder.find('\0'));
    return folder;
}

std::string ZKLinux::SystemPathForDisplay(std::string_view systemPath) {
    std::string text = ZKStringCopyWithEncoding(ZKString(std::string(systemPath)),
                                                kZKStringEncodingUTF8, kZKStringEncodingMacRoman)
                           .str();
    // An empty result is taken as a failed conversion. Each byte outside ASCII then gives one "?",
    // so a two-byte character would show as two.
    if (text.empty()) {
        // Not UTF-8 at all: only its ASCII characters can be shown.
        for (char c : systemPath) text += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    }
    return text;
}
