/*
 * Keeps a client's registration in step with its own flag and decides, on the centre's clock,
 * whether a pass may run its work.
 */
#include "kernel/threads/ZKIdlingClient.h"

#include "kernel/threads/ZKIdlingCenter.h"

ZKIdlingClient::ZKIdlingClient(const char* name, bool isStatic)
    : ZKIdlingClient(name, isStatic, ZKIdlingCenter::sShared) {}

ZKIdlingClient::ZKIdlingClient(const char*, bool isStatic, ZKIdlingCenter& center)
    : fCenter(center), fStatic(isStatic) {}

ZKIdlingClient::~ZKIdlingClient() {
    if (fRegistered && !fStatic) fCenter.RemoveClient(this);
}

void ZKIdlingClient::GiveMeIdling(bool on) {
    if (on && !fRegistered) {
        fCenter.AddClient(this);
        fRegistered = true;
    } else if (!on && fRegistered) {
        fCenter.RemoveClient(this);
        fRegistered = false;
        fCalled = false;
    }
}

void ZKIdlingClient::SetIdlingPeriod(double seconds) {
    fIdlingPeriod = seconds > 0.0 ? seconds : 0.0;
    // A period set later then begins with a call on the next pass.
    if (fIdlingPeriod == 0.0) fCalled = false;
}

bool ZKIdlingClient::TakeElapsedPeriod() {
    const double now = fCenter.GetTimeSeconds();
    // With period 0.5 and a last call at 10.0, a pass at 10.3 is refused; one at 10.6 runs and
    // makes 11.1 the next due time.
    if (fCalled && now - fLastCallTime < fIdlingPeriod) return false;
    fCalled = true;
    fLastCallTime = now;
    return true;
}
