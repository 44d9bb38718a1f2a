#include "sound/realtime/WKAudioGate.h"

#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKSys.h"

WKAudioGate WKAudioGate::sShared;

bool WKAudioGate::Enter() {
    fInBlock.fetch_add(1, std::memory_order_seq_cst);
    if (fClosed.load(std::memory_order_seq_cst) == 0) return true;
    fInBlock.fetch_sub(1, std::memory_order_seq_cst);
    return false;
}

void WKAudioGate::Leave() {
    fInBlock.fetch_sub(1, std::memory_order_seq_cst);
}

void WKAudioGate::Close() {
    fClosed.fetch_add(1, std::memory_order_seq_cst);
    // A nested or concurrent close waits too: another closer may still be waiting, and this one
    // may change nothing before the block has left. Once closed, blocks only touch the count.
    WaitForBlockToLeave();
}

void WKAudioGate::Open() {
    uint32_t count = fClosed.load(std::memory_order_relaxed);
    while (count > 0 && !fClosed.compare_exchange_weak(count, count - 1, std::memory_order_seq_cst,
                                                       std::memory_order_relaxed)) {
    }
}

void WKAudioGate::WaitForBlockToLeave() {
    if (fInBlock.load(std::memory_order_seq_cst) == 0) return;
    const Clock clock = fClock != nullptr ? fClock : &ZKSys::GetCurrentApplicationTimeMicroSec;
    const double start = clock();
    bool warned = false;
    while (fInBlock.load(std::memory_order_seq_cst) > 0) {
        const double waited = clock() - start;
        if (!warned && waited >= kWaitLimitMicroSec) {
            ZKLog("# AUDIO Warning: Time-out of %.3lf ms, waiting for (%s).\n",
                  kWaitLimitMicroSec * 0.001, "mIsInCallback");
            warned = true;
        }
        ZKSys::SleepMicroSec(kWaitSleepMicroSec);
    }
}
