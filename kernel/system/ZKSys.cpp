/*
 * Provides the application clock, sleeping, the user's language and region, and random numbers.
 * Elapsed time counts from a reading that the first request stores, so Initialize makes one
 * request to fix the zero point, then seeds the generator from the date. Language and region come
 * from one parser of the locale name, each with a default when it yields nothing. The random
 * functions share the state of the C library's random().
 */
#include "kernel/system/ZKSys.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "kernel/linux/ZKLinux.h"
#include "kernel/text/ZKString.h"

namespace {

// Host clock reading (nanoseconds) at the first clock request; 0 before it.
std::atomic<uint64_t> sAppStartTime{0};
constexpr double kConvertCoeff = 0.001;  // microseconds per host clock unit

const char* const kDefaultLanguage = "en";
const char* const kDefaultRegion = "US";

}  // namespace

void ZKSys::Initialize() {
    GetCurrentApplicationTimeMicroSec();
    arh::randomInit(0);
}

bool ZKSys::IsMainThread() {
    return ZKLinux::IsProcessMainThread();
}

int64_t ZKSys::GetCurrentDateAndTime() {
    const time_t now = std::time(nullptr);
    return now > 0 ? static_cast<int64_t>(now) : 0;
}

double ZKSys::GetCurrentApplicationTimeMicroSec() {
    // A reading of 0 would be taken for "not started": the monotonic clock is never 0 after boot.
    const uint64_t now = ZKLinux::GetMonotonicNanoseconds();
    uint64_t start = sAppStartTime.load(std::memory_order_acquire);
    if (start == 0) {
        // When several threads arrive first together, one stores its reading; the failed exchange
        // loads that value into start for the others, so all count from the same instant.
        if (sAppStartTime.compare_exchange_strong(start, now, std::memory_order_acq_rel)) {
            return 0.0;
        }
    }
    // A thread that read the clock before the one that stored start has the smaller value;
    // unsigned subtraction would wrap.
    return now > start ? static_cast<double>(now - start) * kConvertCoeff : 0.0;
}

void ZKSys::SleepMicroSec(double microseconds) {
    // The negated test also turns away NaN.
    if (!(microseconds >= 0.0)) return;
    // Rounds to whole microseconds: 0.4 becomes 0 and returns, 2.5 becomes 3 and sleeps 3000 ns.
    const double rounded = std::floor(microseconds + 0.5);
    if (rounded <= 0.0) return;
    ZKLinux::SleepNanoseconds(static_cast<uint64_t>(rounded) * 1000u);
}

void ZKSys::ParseLocaleName(const char* name, ZKString* language, ZKString* region) {
    if (language != nullptr) language->Clear();
    if (region != nullptr) region->Clear();
    if (name == nullptr) return;
    // language[_territory][.codeset][@modifier]
    const char* p = name;
    const char* langBegin = p;
    while (std::isalpha(static_cast<unsigned char>(*p))) ++p;
    const char* langEnd = p;
    // "de_DE.UTF-8" gives "de" and "DE"; "en-US" stops at the hyphen and leaves both empty.
    if (*p != '\0' && *p != '_' && *p != '.' && *p != '@') return;
    const size_t langLength = static_cast<size_t>(langEnd - langBegin);
    if (langLength < 2 || langLength > 3) return;  // "C", "POSIX" and the like name no language
    if (language != nullptr) {
        language->Assign(langBegin, static_cast<unsigned int>(langLength));
        language->ToLowerCase();
    }
    if (*p != '_') return;
    // Digits count too, so "es_419" gives the region "419".
    const char* regionBegin = ++p;
    while (std::isalnum(static_cast<unsigned char>(*p))) ++p;
    if (p > regionBegin && region != nullptr) {
        region->Assign(regionBegin, static_cast<unsigned int>(p - regionBegin));
        region->ToUpperCase();
    }
}

ZKString ZKSys::GetUserLanguage() {
    ZKString language;
    ParseLocaleName(ZKLinux::GetLocaleName(), &language, nullptr);
    return language.IsEmpty() ? ZKString(kDefaultLanguage) : language;
}

ZKString ZKSys::GetUserRegion() {
    ZKString region;
    ParseLocaleName(ZKLinux::GetLocaleName(), nullptr, &region);
    return region.IsEmpty() ? ZKString(kDefaultRegion) : region;
}

unsigned int arh::randomInit(unsigned int seed) {
    if (seed == 0) seed = static_cast<unsigned int>(ZKSys::GetCurrentDateAndTime());
    srandom(seed);
    random();
    return seed;
}

double arh::_lowRandom(double centre, double min, double max, double spread) {
    constexpr double kRandomMax = 2147483647.0;
    // A centre outside the range, a spread outside [0, 1) or a NaN in either draws from the whole
    // range.
    if (!(centre >= min && centre <= max) || !(spread >= 0.0 && spread < 1.0)) {
        return min + (max - min) * static_cast<double>(random()) / kRandomMax;
    }
    // With centre 9, range 0 to 10 and spread 0.2, w is 2 and the draw runs from 7 to 10, the
    // upper end clamped from 11.
    const double w = (max - min) * spread;
    const double low = std::clamp(centre - w, min, max);
    const double high = std::clamp(centre + w, min, max);
    return low + (high - low) * static_cast<double>(random()) / kRandomMax;
}
