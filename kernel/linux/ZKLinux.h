#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kernel/text/ZKStringEncoding.h"

class ZKFilePath;

// A moment as the calendar of the local time zone shows it.
struct ZKLocalTime {
    int year = 1970;
    int month = 1;    // 1 to 12
    int day = 1;      // 1 to 31
    int hour = 0;     // 0 to 23
    int minute = 0;   // 0 to 59
    int second = 0;   // 0 to 60 (a leap second)
    int weekday = 4;  // 0 Sunday to 6 Saturday
};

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

    // Decimal numbers read in the "C" locale whatever the process's or thread's locale, as
    // strtod, strtof, strtoll and strtoull (base 10) read them: leading white space is skipped,
    // *end receives the first byte after the number (the text itself when there is none), and
    // *overflow is set when the value lies beyond the type (the result is then the type's limit
    // or an infinity). A real too small for its type (underflow) is no overflow.
    static double ParseDoubleC(const char* text, const char** end, bool* overflow);
    static float ParseFloatC(const char* text, const char** end, bool* overflow);
    static long long ParseSInt64C(const char* text, const char** end, bool* overflow);
    static unsigned long long ParseUInt64C(const char* text, const char** end, bool* overflow);

    // Switches the calling thread to the "C" locale, so that printf-style formatting writes "."
    // as its decimal point, and returns the thread's previous locale for RestoreThreadLocale.
    static void* UseCLocaleInThread();
    static void RestoreThreadLocale(void* previous);

    // The time (seconds since 1970) broken down in the local time zone, TZ being read again on
    // every call; false when it cannot be broken down.
    static bool GetLocalTime(int64_t time, ZKLocalTime* out);

    // Between the kernel's encodings and the platform's identifiers: 0x0000 Mac Roman, 0x0500
    // Windows Latin-1, 0x08000100 UTF-8. Unknown identifiers give 0; unknown encodings 0xFFFFFFFF.
    static ZKStringEncoding ZKStringEncodingConvert(uint32_t identifier);
    static uint32_t CFStringEncodingConvert(ZKStringEncoding encoding);

    // Between kernel paths (Mac Roman) and the file system's form (the UTF-8 bytes the system
    // calls take). Names on disk that Mac Roman cannot hold cannot be held as paths: their
    // conversion fails rather than naming another file.
    //
    // The system form of the path, "as a folder" (isDirectory: ends with one "/", so that the
    // system insists on a folder) or "as a file" (trailing "/" removed, except for the root).
    // False, with an empty result, for an empty path or one holding a 0 byte.
    static bool SystemPathConvert(const ZKFilePath& path, bool isDirectory,
                                  std::string* systemPath);
    // The kernel path of a system path, in directory syntax when isDirectory. False, with an
    // empty path, when the text is empty, is not UTF-8, or holds a 0 byte, a backslash (which a
    // kernel path reads as a separator) or a character outside Mac Roman.
    static bool ZKFilePathConvert(std::string_view systemPath, bool isDirectory, ZKFilePath* path);
    // The text of a system path for messages: characters outside Mac Roman shown as "?".
    static std::string SystemPathForDisplay(std::string_view systemPath);
    // The current folder's system path as the system gives its bytes; empty when it can't be
    // had (removed, or longer than the system allows).
    static std::string CurrentFolder();
};
