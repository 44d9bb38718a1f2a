#pragma once

#include <memory>

class ZKIdlingLoop;

// A repeating timer of the application's main event loop; destroying it stops it.
class ZKIdlingLoopTimer {
public:
    virtual ~ZKIdlingLoopTimer() = default;
};

// What stands in for the main run loop's timers: the application installs one that drives the
// loops from its own main-thread timer. The kernel starts no timer of its own.
class ZKIdlingLoopBackEnd {
public:
    virtual ~ZKIdlingLoopBackEnd() = default;

    // A repeating timer that calls loop.Fire() on the main thread every periodMs milliseconds,
    // first at the next turn of the event loop; null when no timer can be made.
    virtual std::unique_ptr<ZKIdlingLoopTimer> StartTimer(ZKIdlingLoop& loop,
                                                          unsigned int periodMs) = 0;
};

// A self-contained periodic callback on the main thread, separate from ZKIdlingCenter.
class ZKIdlingLoop {
public:
    // Stopped. fn is called with data at each firing.
    ZKIdlingLoop(void (*fn)(void*), void* data, unsigned int periodMs);
    // Stop().
    ~ZKIdlingLoop();
    ZKIdlingLoop(const ZKIdlingLoop&) = delete;
    ZKIdlingLoop& operator=(const ZKIdlingLoop&) = delete;

    // When stopped, asks the installed back end for a timer; true when a timer exists afterwards
    // (false without a back end, or when it can make none).
    bool Start();
    // Stops and releases the timer, if any.
    void Stop();
    bool IsRunning() const { return fTimer != nullptr; }

    // Calls the callback with its data; the back end's timer calls it on the main thread.
    void Fire();

    // Installs the back end (not owned; null removes it) that later Start calls use; loops that
    // run keep their timers. Main thread only.
    static void SetBackEnd(ZKIdlingLoopBackEnd* backEnd);

private:
    std::unique_ptr<ZKIdlingLoopTimer> fTimer;
    unsigned int fPeriodMs;
    void (*fFunction)(void*);
    void* fData;
};
