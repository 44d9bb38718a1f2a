/*
 * Drives each kernel idling loop from its own juce::Timer, which runs from construction to
 * destruction of the returned object; the loop must outlive that object.
 */
#include "widgets/idle/JCIdlingLoopBackEnd.h"

#include <algorithm>
#include <climits>

#include <juce_events/juce_events.h>

namespace {

class TLoopTimer : public ZKIdlingLoopTimer, private juce::Timer {
public:
    TLoopTimer(ZKIdlingLoop& loop, unsigned int periodMs) : fLoop(loop) {
        // The clamp raises 0 to 1 and keeps large periods from turning negative in the cast.
        startTimer(static_cast<int>(std::clamp(periodMs, 1u, static_cast<unsigned int>(INT_MAX))));
    }
    ~TLoopTimer() override { stopTimer(); }

private:
    void timerCallback() override { fLoop.Fire(); }

    ZKIdlingLoop& fLoop;
};

}  // namespace

std::unique_ptr<ZKIdlingLoopTimer> JCIdlingLoopBackEnd::StartTimer(ZKIdlingLoop& loop,
                                                                   unsigned int periodMs) {
    return std::make_unique<TLoopTimer>(loop, periodMs);
}
