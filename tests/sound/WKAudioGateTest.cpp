#include "sound/realtime/WKAudioGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/kernel/LogCapture.h"
#include "tests/sound/HeldAudioBlock.h"

namespace {

const char* const kTimeOutWarning =
    "# AUDIO Warning: Time-out of 50.000 ms, waiting for (mIsInCallback).\n";

TEST(WKAudioGate, EntersReentrantlyWhileOpenAndRefusesWhileClosed) {
    WKAudioGate gate;
    ASSERT_TRUE(gate.Enter());
    ASSERT_TRUE(gate.Enter());  // the mix and a document's source
    gate.Leave();
    EXPECT_TRUE(gate.IsInBlock());
    gate.Leave();
    EXPECT_FALSE(gate.IsInBlock());

    gate.Close();
    gate.Close();  // a change that calls another change
    EXPECT_FALSE(gate.Enter());
    EXPECT_FALSE(gate.IsInBlock());
    gate.Open();
    {
        WKAudioGateBlock block(gate);
        EXPECT_FALSE(block.IsEntered());
    }
    gate.Open();
    WKAudioGateBlock block(gate);
    EXPECT_TRUE(block.IsEntered());
    EXPECT_TRUE(gate.IsInBlock());
}

// A block that stays inside keeps the closer waiting past the warning (logged once, after 5000
// sleeps of 10 µs) until the block leaves: what the block uses is never changed under it. The block
// leaves only once the warning is out (or after 20 s, which fails).
TEST(WKAudioGate, CloseWaitsUntilTheBlockLeavesAndWarnsOnceOnTheWay) {
    WKAudioGate gate;
    LogCapture log;
    HeldAudioBlock block(gate, log);
    ASSERT_TRUE(block.Entered());
    {
        WKAudioGateClosed closed(gate);
        EXPECT_TRUE(block.HasLeft());
        EXPECT_FALSE(gate.Enter());
    }
    const std::vector<std::string> lines = block.TakeLines(log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], kTimeOutWarning);
}

TEST(WKAudioGate, CloseWithoutABlockReturnsAtOnceWithoutWarning) {
    WKAudioGate gate;
    LogCapture log;
    { WKAudioGateClosed closed(gate); }
    EXPECT_TRUE(log.Take().empty());
    EXPECT_FALSE(gate.IsClosed());
}

// The handshake under ThreadSanitizer: the main thread changes two plain fields together while the
// gate is closed; the audio thread reads them inside blocks and must never see them apart.
TEST(WKAudioGateThreads, BlocksNeverSeeAChangeHalfMade) {
    WKAudioGate gate;
    int first = 0;
    int second = 0;
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<int> torn{0};
    std::thread audio([&] {
        while (!stop.load(std::memory_order_relaxed)) {
            WKAudioGateBlock block(gate);
            if (!block.IsEntered()) continue;
            if (first != second) torn.fetch_add(1, std::memory_order_relaxed);
            blocks.fetch_add(1, std::memory_order_relaxed);
        }
    });
    for (int change = 1; change <= 2000; ++change) {
        WKAudioGateClosed closed(gate);
        first = change;
        std::this_thread::yield();
        second = change;
    }
    while (blocks.load() < 100) std::this_thread::yield();
    stop.store(true);
    audio.join();
    EXPECT_EQ(torn.load(), 0);
}

// A clock that the test moves by hand, counting how often the closer reads it.
std::atomic<double> sClockNow{0.0};
std::atomic<int> sClockReads{0};
double TestClock() {
    sClockReads.fetch_add(1);
    return sClockNow.load();
}

// Sets the test clock and returns once the closer has read it twice more, so that it has looked
// at the time at least once since; false after 20 s without.
bool MoveClockTo(double now) {
    sClockNow.store(now);
    const int reads = sClockReads.load();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sClockReads.load() < reads + 2) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::yield();
    }
    return true;
}

// The warning depends on the time passed on the gate's clock since the wait began, not on how
// many sleeps it took: none before 50 ms, one as soon as they have passed, well within 60 ms.
TEST(WKAudioGateThreads, TheTimeOutIsMeasuredOnTheClockFromTheWaitsStart) {
    constexpr double kStart = 7.0e6;
    struct Step {
        double sinceStart;
        bool warned;
    };
    const std::vector<Step> steps = {
        {0.0, false}, {10000.0, false}, {49999.0, false}, {50000.0, true}};
    sClockNow.store(kStart);
    sClockReads.store(0);
    WKAudioGate gate(&TestClock);
    LogCapture log;
    std::atomic<bool> inside{false};
    std::vector<std::string> results;
    std::thread audio([&] {
        const bool entered = gate.Enter();
        inside.store(true);
        if (!entered) return;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (sClockReads.load() == 0 && std::chrono::steady_clock::now() < limit) {
            std::this_thread::yield();
        }
        for (const Step& step : steps) {
            const bool read = MoveClockTo(kStart + step.sinceStart);
            const std::vector<std::string> lines = log.Take();
            results.push_back(std::to_string(step.sinceStart) + (read ? "" : " unread") + ": " +
                              (lines.empty() ? "-" : lines[0]) +
                              (lines.size() > 1 ? " and more" : ""));
        }
        gate.Leave();
    });
    while (!inside.load()) std::this_thread::yield();
    gate.Close();
    gate.Open();
    audio.join();
    ASSERT_EQ(results.size(), steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string expected =
            std::to_string(steps[i].sinceStart) + ": " + (steps[i].warned ? kTimeOutWarning : "-");
        EXPECT_EQ(results[i], expected);
    }
}

}  // namespace
