#pragma once

class ZKIdlingCenter;

// Base of an object that needs periodic work on the main thread: once registered with its centre
// (the kernel's shared ZKIdlingCenter unless it names another), its DoIdling() runs on the
// centre's passes, at most once per idle period. Main thread only.
class ZKIdlingClient {
public:
    // Not registered, period 0 (every pass), never called. The name is not kept. A static client
    // (one with static lifetime that may outlive the centre) leaves the centre alone when
    // destroyed.
    ZKIdlingClient(const char* name, bool isStatic);
    // The same for a client of another centre (not owned; it outlives the client, unless the
    // client is static).
    ZKIdlingClient(const char* name, bool isStatic, ZKIdlingCenter& center);
    // Unregisters a registered client, unless it is static.
    virtual ~ZKIdlingClient();
    ZKIdlingClient(const ZKIdlingClient&) = delete;
    ZKIdlingClient& operator=(const ZKIdlingClient&) = delete;

    // The periodic work.
    virtual void DoIdling() = 0;

    // true registers the client with its centre (first called on the next pass when
    // registered during one); false unregisters it and forgets when it was last called.
    // Registering twice registers once.
    void GiveMeIdling(bool on);

    // Stores max(0, seconds); 0 means every pass and forgets when the client was last called.
    void SetIdlingPeriod(double seconds);
    double GetIdlingPeriod() const { return fIdlingPeriod; }
    bool IsIdlingRegistered() const { return fRegistered; }

    // With a period, calls DoIdling() on the first pass after registering, then when at least the
    // period has passed on the centre's clock since the last call; with period 0 always.
    // Touches nothing of the client after DoIdling(), which may destroy it. Inline, since every
    // pass makes it for each client: one without a period costs the centre's loop its call only,
    // no clock reading.
    void DoIdlingLow() {
        if (fIdlingPeriod > 0.0 && !TakeElapsedPeriod()) return;
        DoIdling();
    }

private:
    // With a period: true, the call's time noted, when the period has passed since the last call.
    bool TakeElapsedPeriod();

    ZKIdlingCenter& fCenter;
    bool fRegistered = false;
    bool fStatic;
    double fIdlingPeriod = 0.0;  // seconds
    // Never called is a state of its own: a clock that counts from the process's start reads less
    // than one period for a while, and a time of 0 would make a young process's clients wait.
    bool fCalled = false;
    double fLastCallTime = 0.0;  // seconds on the centre's clock, when fCalled
};
