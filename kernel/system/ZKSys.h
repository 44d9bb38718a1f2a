#pragma once

#include <cstdint>

class ZKString;

// Process-wide services that the rest of the system takes from the kernel instead of the
// platform: the application clock, sleeping, the main-thread test, calendar time and the user's
// language and region.
class ZKSys {
public:
    // Starts the application clock, seeds the random generator with the calendar time and throws
    // one draw away. Called once on the main thread before any worker starts.
    static void Initialize();
    static void Terminate() {}

    // True on the process's first thread.
    static bool IsMainThread();

    // Seconds since 1970-01-01; a clock before that gives 0.
    static int64_t GetCurrentDateAndTime();

    // Microseconds on the monotonic clock since the first call of this function (which gives 0).
    static double GetCurrentApplicationTimeMicroSec();

    // Sleeps the duration rounded to the nearest microsecond; a negative one returns at once.
    static void SleepMicroSec(double microseconds);

    // The locale's language code in lower case ("fr"), "en" when none is known.
    static ZKString GetUserLanguage();
    // The locale's country code in upper case ("FR"), "US" when none is known.
    static ZKString GetUserRegion();

    // Splits a POSIX locale name ("fr_FR.UTF-8@euro") into language and region, each empty when
    // the name does not give it; "C" and "POSIX" give neither.
    static void ParseLocaleName(const char* name, ZKString* language, ZKString* region);
};

// Numeric helpers that share the process's seeded random generator.
namespace arh {

// Seeds the generator (seed 0 means the calendar time), throws one draw away and returns the
// seed used, so that a given seed reproduces the same draws.
unsigned int randomInit(unsigned int seed);

// A random double: uniform in [min, max] when centre lies outside [min, max] or spread is not in
// [0, 1); otherwise uniform in centre ± spread·(max − min), clamped to [min, max].
double _lowRandom(double centre, double min, double max, double spread);

// The element of list nearest to value, its index stored in *index (the first of equally near
// elements; the search stops at an exact match). No list or count 0 stores 0xFFFFFFFF and
// returns 0.
template <class T>
T findNearest(T value, const T* list, unsigned int count, unsigned int* index) {
    if (list == nullptr || count == 0) {
        if (index != nullptr) *index = 0xFFFFFFFFu;
        return T(0);
    }
    unsigned int best = 0;
    T bestDistance = list[0] > value ? list[0] - value : value - list[0];
    for (unsigned int i = 1; i < count && bestDistance != T(0); ++i) {
        const T distance = list[i] > value ? list[i] - value : value - list[i];
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    if (index != nullptr) *index = best;
    return list[best];
}

}  // namespace arh
