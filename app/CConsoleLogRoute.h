#pragma once

#include <atomic>

#include "app/CConsoleTextStack.h"

// The way of the log's lines to the console. The console window is made and deleted on the main
// thread while other threads may be logging; so other threads never reach the window: their lines
// go into a text stack that the route owns and that outlives every console, and the window only
// empties it on the main thread. Lines of the main thread go to the attached console directly.
// The application keeps one route for the whole process.
class CConsoleLogRoute {
public:
    // The console's side: called on the main thread only.
    class Sink {
    public:
        virtual ~Sink() = default;
        // A line of the main thread.
        virtual void LogMainThreadLine(const char* text) = 0;
    };

    CConsoleLogRoute() = default;
    CConsoleLogRoute(const CConsoleLogRoute&) = delete;
    CConsoleLogRoute& operator=(const CConsoleLogRoute&) = delete;

    // Main thread: the console from now on (null: none). Lines left in the stack from an earlier
    // console are dropped. Other threads' lines are taken only while a console is attached.
    void Attach(Sink* sink);
    // Main thread, before the console is deleted: no line reaches it any more, and other threads'
    // lines are dropped from now on (a line being pushed meanwhile ends in the stack, which
    // lives on).
    void Detach() { Attach(nullptr); }
    bool IsAttached() const { return fOpen.load(std::memory_order_acquire); }

    // Any thread; onMainThread tells which side the caller is on. A null or empty text is
    // ignored. True when the line was handed on (to the console or into the stack).
    bool Log(const char* text, bool onMainThread);

    // Where other threads' lines wait; the attached console empties it on the main thread.
    CConsoleTextStack& GetTextStack() { return fStack; }

private:
    CConsoleTextStack fStack;
    // Read and written on the main thread only.
    Sink* fSink = nullptr;
    // Read by every thread: whether other threads' lines are taken.
    std::atomic<bool> fOpen{false};
};
