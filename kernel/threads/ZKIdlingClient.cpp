#include "kernel/threads/ZKIdlingClient.h"

#include "kernel/threads/ZKIdlingCenter.h"

ZKIdlingClient::ZKIdlingClient(const char*, bool isStatic) : fStatic(isStatic) {}

ZKIdlingClient::~ZKIdlingClient() {
    if (fRegistered && !fStatic) ZKIdlingCenter::sShared.RemoveClient(this);
}

void ZKIdlingClient::GiveMeIdling(bool on) {
    if (on && !fRegistered) {
        ZKIdlingCenter::sShared.AddClient(this);
        fRegistered = true;
    } else if (!on && fRegistered) {
        ZKIdlingCenter::sShared.RemoveClient(this);
        fRegistered = false;
        fLastCallTime = 0.0;
    }
}

void ZKIdlingClient::SetIdlingPeriod(double seconds) {
    fIdlingPeriod = seconds > 0.0 ? seconds : 0.0;
    if (fIdlingPeriod == 0.0) fLastCallTime = 0.0;
}

void ZKIdlingClient::DoIdlingLow() {
    if (fIdlingPeriod > 0.0) {
        const double now = ZKIdlingCenter::sShared.GetTimeSeconds();
        if (now - fLastCallTime < fIdlingPeriod) return;
        fLastCallTime = now;
    }
    DoIdling();
}
