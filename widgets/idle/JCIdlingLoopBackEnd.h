#pragma once

#include <memory>

#include "kernel/threads/ZKIdlingLoop.h"

// The kernel's periodic loops on JUCE's message thread: each loop gets a juce::Timer of its own.
// The application installs one with ZKIdlingLoop::SetBackEnd for as long as the message loop runs.
class JCIdlingLoopBackEnd : public ZKIdlingLoopBackEnd {
public:
    // A running juce::Timer that fires the loop every periodMs (at least 1) milliseconds.
    std::unique_ptr<ZKIdlingLoopTimer> StartTimer(ZKIdlingLoop& loop,
                                                  unsigned int periodMs) override;
};
