/*
 * Checks the system layer: clock and sleep, main thread detection, calendar time, locale lookup,
 * seeded random numbers and byte order. Timing checks use one-sided or loose bounds, because the
 * scheduler may delay a thread at will. The locale and random tests change state shared by the
 * whole process: the first puts the environment back through a scope guard, while the others seed
 * the generator themselves before drawing.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "kernel/system/ZKEndian.h"
#include "kernel/system/ZKSys.h"
#include "kernel/text/ZKString.h"

namespace {

TEST(Sys, ClockStartsAtZeroAndRuns) {
    const double first = ZKSys::GetCurrentApplicationTimeMicroSec();
    EXPECT_GE(first, 0.0);
    ZKSys::SleepMicroSec(2000.0);
    const double later = ZKSys::GetCurrentApplicationTimeMicroSec();
    // Only the lower bound is checked, since a sleep may last longer than asked.
    EXPECT_GE(later - first, 2000.0);
}

TEST(Sys, NegativeSleepReturnsAtOnce) {
    const double before = ZKSys::GetCurrentApplicationTimeMicroSec();
    ZKSys::SleepMicroSec(-5.0);
    // Taken as a positive duration, this would sleep for more than eleven days. The limit of one
    // second below leaves room for a slow machine.
    ZKSys::SleepMicroSec(-1e12);
    EXPECT_LT(ZKSys::GetCurrentApplicationTimeMicroSec() - before, 1e6);
}

TEST(Sys, MainThreadIsTheProcessFirstThread) {
    EXPECT_TRUE(ZKSys::IsMainThread());
    // Starts as true so that the check fails if the worker never writes it. The join makes the
    // write visible before the read.
    bool onWorker = true;
    std::thread([&onWorker] { onWorker = ZKSys::IsMainThread(); }).join();
    EXPECT_FALSE(onWorker);
}

TEST(Sys, CalendarTime) {
    const int64_t now = ZKSys::GetCurrentDateAndTime();
    // Both are seconds since the epoch, and the tolerance covers a second that ticks over between
    // the two calls.
    EXPECT_NEAR(static_cast<double>(now), static_cast<double>(std::time(nullptr)), 2.0);
}

// The name is cut at the dot or the at sign, then the language is lowered and the region raised,
// so "de_at@euro" gives "de" and "AT". "C" and "POSIX" name no language and leave both empty.
TEST(Sys, LocaleNames) {
    struct Case {
        const char* name;
        const char* language;
        const char* region;
    };
    const Case cases[] = {
        {"fr_FR.UTF-8", "fr", "FR"},
        {"de_at@euro", "de", "AT"},
        {"C", "", ""},
        {"POSIX", "", ""},
        {"", "", ""},
        {"pt", "pt", ""},
        {"C.UTF-8", "", ""},
        {"EN_us", "en", "US"},
    };
    for (const Case& c : cases) {
        // The old text shows that the outputs are cleared when a part is absent.
        ZKString language("stale"), region("stale");
        ZKSys::ParseLocaleName(c.name, &language, &region);
        EXPECT_EQ(language.str(), c.language) << c.name;
        EXPECT_EQ(region.str(), c.region) << c.name;
    }
}

// Restores the locale variables a test changed.
class LocaleEnvironment {
public:
    LocaleEnvironment() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // The value is copied because a later setenv or unsetenv may invalidate the pointer
            // from getenv. The flag keeps a variable that was unset apart from one set to an empty
            // string.
            fSaved.emplace_back(value != nullptr, value != nullptr ? value : "");
        }
    }
    ~LocaleEnvironment() {
        for (size_t i = 0; i < fSaved.size(); ++i) {
            if (fSaved[i].first) {
                setenv(kNames[i], fSaved[i].second.c_str(), 1);
            } else {
                unsetenv(kNames[i]);
            }
        }
    }
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

private:
    // Entry i belongs to kNames[i], since the constructor fills it in that order and the
    // destructor pairs them by index.
    std::vector<std::pair<bool, std::string>> fSaved;
};

// LC_ALL wins over LC_MESSAGES, which wins over LANG: with LANG at it_IT and LC_MESSAGES at fr_CA
// the answer is "fr" and "CA". With nothing set, or just "C", the language falls back to "en".
TEST(Sys, LanguageAndRegionFromTheEnvironment) {
    // Must come before the first unsetenv, or it would save the changed environment.
    LocaleEnvironment restore;
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    unsetenv("LANG");
    EXPECT_EQ(ZKSys::GetUserLanguage().str(), "en");
    EXPECT_EQ(ZKSys::GetUserRegion().str(), "US");
    setenv("LANG", "C", 1);
    EXPECT_EQ(ZKSys::GetUserLanguage().str(), "en");
    setenv("LANG", "it_IT.UTF-8", 1);
    setenv("LC_MESSAGES", "fr_CA.UTF-8", 1);
    EXPECT_EQ(ZKSys::GetUserLanguage().str(), "fr");
    EXPECT_EQ(ZKSys::GetUserRegion().str(), "CA");
    setenv("LC_ALL", "ja_JP", 1);
    EXPECT_EQ(ZKSys::GetUserLanguage().str(), "ja");
}

TEST(Random, SeedsReproduceAndZeroMeansNow) {
    const unsigned int now = static_cast<unsigned int>(std::time(nullptr));
    // Seed 0 is replaced by the current time, and the seed really used is returned so that a run
    // can be repeated.
    const unsigned int used = arh::randomInit(0);
    EXPECT_NEAR(static_cast<double>(used), static_cast<double>(now), 2.0);

    auto draws = [](unsigned int seed) {
        // Seeding again on each call makes the five values depend on the seed alone, not on
        // earlier draws.
        arh::randomInit(seed);
        std::vector<double> values;
        for (int i = 0; i < 5; ++i) values.push_back(arh::_lowRandom(0.5, 0.0, 1.0, 0.9));
        return values;
    };
    EXPECT_EQ(draws(77), draws(77));
    EXPECT_NE(draws(77), draws(78));
}

TEST(Random, LowRandomStaysInItsRange) {
    arh::randomInit(5);
    EXPECT_EQ(arh::_lowRandom(5, 0, 10, 0), 5.0);
    for (int i = 0; i < 2000; ++i) {
        const double around = arh::_lowRandom(1, 0, 10, 0.5);
        EXPECT_GE(around, 0.0);
        EXPECT_LE(around, 6.0);
        const double outside = arh::_lowRandom(20, 0, 10, 0.5);
        EXPECT_GE(outside, 0.0);
        EXPECT_LE(outside, 10.0);
        const double badSpread = arh::_lowRandom(5, 0, 10, 1.0);
        EXPECT_GE(badSpread, 0.0);
        EXPECT_LE(badSpread, 10.0);
    }
}

// The expected values hold on a little-endian host, where big-endian conversions reverse the bytes
// and little-endian ones change nothing. On a big-endian host the two groups would trade places.
TEST(Endian, SwapsFollowTheHostOrder) {
    EXPECT_EQ(ZKSwapNumber32_EndianHostFromBig(0x11223344u), 0x44332211u);
    EXPECT_EQ(ZKSwapNumber32_EndianBigFromHost(0x11223344u), 0x44332211u);
    EXPECT_EQ(ZKSwapNumber16_EndianHostFromBig(0x1122u), 0x2211u);
    EXPECT_EQ(ZKSwapNumber64_EndianBigFromHost(0x1122334455667788ull), 0x8877665544332211ull);
    EXPECT_EQ(ZKSwapNumber32_EndianHostFromLittle(0x11223344u), 0x11223344u);
    EXPECT_EQ(ZKSwapNumber64_EndianLittleFromHost(0x1122334455667788ull), 0x1122334455667788ull);
    EXPECT_EQ(ZKSwapNumber16_EndianLittleFromHost(0xABCDu), 0xABCDu);
}

}  // namespace
