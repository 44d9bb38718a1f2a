/*
 * Holds a periodic callback together with the timer that drives it, made by the one back end all
 * loops share; owning a timer is what counts as running.
 */
#include "kernel/threads/ZKIdlingLoop.h"

namespace {

// Set by the application on the main thread, read there only.
ZKIdlingLoopBackEnd* sBackEnd = nullptr;

}  // namespace

ZKIdlingLoop::ZKIdlingLoop(void (*fn)(void*), void* data, unsigned int periodMs)
    : fPeriodMs(periodMs), fFunction(fn), fData(data) {}

ZKIdlingLoop::~ZKIdlingLoop() {
    Stop();
}

bool ZKIdlingLoop::Start() {
    // A loop that already has a timer keeps it, so a repeated Start makes no second one.
    if (fTimer == nullptr && sBackEnd != nullptr) fTimer = sBackEnd->StartTimer(*this, fPeriodMs);
    return fTimer != nullptr;
}

void ZKIdlingLoop::Stop() {
    fTimer.reset();
}

void ZKIdlingLoop::Fire() {
    if (fFunction != nullptr) fFunction(fData);
}

void ZKIdlingLoop::SetBackEnd(ZKIdlingLoopBackEnd* backEnd) {
    sBackEnd = backEnd;
}
