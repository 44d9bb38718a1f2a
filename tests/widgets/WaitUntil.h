#pragma once

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>
#include <string>

// The time a window test's wait gives up after: long enough for a sanitizer build on a loaded
// machine, which runs several times slower than the Release program.
inline constexpr int kWaitUntilDeadlineMs = 30000;

// Runs the message loop a few milliseconds at a time until condition holds, for at most the
// deadline; the failure names what was awaited. Window tests wait so for what they expect (a
// window shown, a paint done, a drag's picture gone) rather than for a fixed time, which holds in
// one build's speed and fails in another's.
inline ::testing::AssertionResult WaitUntil(const std::string& what,
                                            const std::function<bool()>& condition,
                                            int deadlineMilliseconds = kWaitUntilDeadlineMs) {
    constexpr int kStepMs = 5;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMilliseconds);
    for (;;) {
        if (condition()) return ::testing::AssertionSuccess();
        if (std::chrono::steady_clock::now() >= deadline) {
            return ::testing::AssertionFailure()
                   << "waited " << deadlineMilliseconds << " ms for " << what;
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil(kStepMs);
    }
}
