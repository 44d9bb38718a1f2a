#pragma once

#include <chrono>
#include <thread>

// Waits until the condition holds, yielding to the other threads meanwhile; false after a long
// safety limit, so that a worker that stops fails the test instead of hanging it.
template <class Condition>
bool WaitFor(Condition condition) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::yield();
    }
    return true;
}
