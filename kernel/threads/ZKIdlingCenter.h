#pragma once

#include "kernel/containers/ZTArray.h"

class ZKIdlingClient;

// The main thread's list of idle clients. The application calls DoGlobalIdling() on every tick of
// its timer; each pass calls the clients whose period has elapsed. Clients may register and
// unregister themselves or each other during a pass. Main thread only, nothing is locked.
class ZKIdlingCenter {
public:
    // The one centre, constructed before the application starts and destroyed at exit.
    static ZKIdlingCenter sShared;

    // The clock the clients' periods are measured on, in microseconds.
    using Clock = double (*)();

    // No clients; the application clock.
    ZKIdlingCenter();
    ZKIdlingCenter(const ZKIdlingCenter&) = delete;
    ZKIdlingCenter& operator=(const ZKIdlingCenter&) = delete;

    // Appends client (not owned) to the clients, or during a pass to those that join when the
    // pass ends; false, and nothing changes, for null or a client already registered.
    bool AddClient(ZKIdlingClient* client);
    // Unregisters client; the others keep their order. During a pass the client is not called
    // again, also when it was added during that pass. A client not registered is ignored.
    void RemoveClient(ZKIdlingClient* client);
    // True when client is registered (or joins at the end of the running pass).
    bool IsClient(const ZKIdlingClient* client) const;

    // One pass: calls DoIdlingLow() of each client registered when the pass began and not removed
    // since, in registration order; clients added during the pass join afterwards and are first
    // called on the next pass. A pass started while one runs (from inside a client, through a
    // nested event loop) does nothing.
    void DoGlobalIdling();

    // Replaces the clock (null gives the application clock of ZKSys), so that a test sets the
    // time that periods are measured on.
    void SetClock(Clock clock);
    // The clock's time in seconds.
    double GetTimeSeconds() const;

private:
    ZTArray<ZKIdlingClient*> fClients;  // a slot is null during a pass once its client left
    ZTArray<ZKIdlingClient*> fPending;  // registered during the running pass
    bool fInPass = false;
    bool fEmptiedSlots = false;  // a client left during the running pass
    Clock fClock;
};
