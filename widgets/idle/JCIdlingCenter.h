#pragma once

#include "kernel/threads/ZKIdlingCenter.h"
#include "kernel/threads/ZKIdlingClient.h"

class JCIdlingClient;

// The user interface's idle centre: windows, documents, rubrics and the console register here, and
// the application's timer runs one pass right after the kernel's centre. It keeps the kernel
// centre's rules (clients may come and go during a pass, a nested pass does nothing, an injectable
// clock), so it is one more ZKIdlingCenter with the widget layer's names. Main thread only.
class JCIdlingCenter {
public:
    // The one centre, constructed when the program loads.
    static JCIdlingCenter sShared;

    JCIdlingCenter() = default;
    JCIdlingCenter(const JCIdlingCenter&) = delete;
    JCIdlingCenter& operator=(const JCIdlingCenter&) = delete;

    // One pass over the registered clients (see ZKIdlingCenter::DoGlobalIdling).
    void doGlobalIdling() { fCenter.DoGlobalIdling(); }
    // Appends the client, or during a pass lets it join at the pass's end; true when appended.
    bool addClient(JCIdlingClient* client);
    // Unregisters the client; during a pass its slot is skipped from then on.
    void removeClient(JCIdlingClient* client);
    bool isClient(const JCIdlingClient* client) const;

    // The clock the periods are measured on, in microseconds; null restores the application's.
    void setClock(ZKIdlingCenter::Clock clock) { fCenter.SetClock(clock); }

    ZKIdlingCenter& kernelCenter() { return fCenter; }

private:
    ZKIdlingCenter fCenter;
};

// The mixin of the user-interface objects that want regular calls on the main thread: derive,
// implement idlingCallback and switch the calls on with giveMeIdling(true).
class JCIdlingClient : private ZKIdlingClient {
public:
    // Not registered, period 0 (every pass), never called.
    JCIdlingClient();
    // Leaves the centre when registered.
    ~JCIdlingClient() override = default;
    JCIdlingClient(const JCIdlingClient&) = delete;
    JCIdlingClient& operator=(const JCIdlingClient&) = delete;

    // The periodic work.
    virtual void idlingCallback() = 0;

    // The least time between two calls in milliseconds (below 1: every pass, and the time of the
    // last call forgotten).
    void setIdlingPeriod(int milliseconds);
    int getIdlingPeriod() const { return fPeriodMs; }
    // On registers with the shared centre, off unregisters and forgets the last call.
    void giveMeIdling(bool on) { GiveMeIdling(on); }
    bool isIdlingRegistered() const { return IsIdlingRegistered(); }

    // The call the centre makes: applies the period, then idlingCallback(). Touches nothing of
    // the client after the callback, which may destroy it.
    void idlingCallbackLow() { DoIdlingLow(); }

private:
    friend class JCIdlingCenter;
    void DoIdling() override { idlingCallback(); }

    int fPeriodMs = 0;
};
