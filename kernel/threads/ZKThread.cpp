/*
 * Runs a callback repeatedly on a worker thread and sleeps between calls to keep to a processor
 * share or a fixed period. The controlling thread and the worker share only atomics while the loop
 * runs: a stop request, a pause count, an in-callback flag and the two pacing settings. Each turn
 * of the loop waits out pauses, makes the call, then sleeps for a time worked out from how long
 * the call took. Stop raises its request, clears the pauses and joins, after which the object can
 * be started again.
 */
#include "kernel/threads/ZKThread.h"

#include <algorithm>
#include <cmath>

#include "kernel/linux/ZKThreadLinux.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/system/ZKSys.h"
#include "kernel/threads/ZKThreadClient.h"

namespace {

constexpr double kRealTimePeriodMax = 0.1;  // seconds
constexpr double kControlPollMicroSec = 10.0;
constexpr double kPauseFirstDelayMicroSec = 10.0;
constexpr double kPauseLongestDelayMicroSec = 10000.0;
constexpr unsigned int kPauseSleepsPerDelay = 10;
// The longest the system timing sleeps before it looks at the stop request again.
constexpr double kSleepSliceMicroSec = 10000.0;

// The worker that runs on the calling thread, if any.
thread_local const ZKThread* sCurrentWorker = nullptr;

class SystemTiming final : public ZKThreadTiming {
public:
    double NowMicroSec() override { return ZKSys::GetCurrentApplicationTimeMicroSec(); }

    void SleepMicroSec(double microseconds, const std::atomic<bool>& stop) override {
        // The wait is cut into slices so that a stop is noticed within about one of them: 25000
        // microseconds become 10000, 10000 and 5000, with the flag read before each.
        while (microseconds > 0.0 && !stop.load(std::memory_order_acquire)) {
            const double slice = std::min(microseconds, kSleepSliceMicroSec);
            ZKSys::SleepMicroSec(slice);
            microseconds -= slice;
        }
    }
};

double ClampShare(double share) {
    // Written as a negated comparison because every comparison with NaN is false, so NaN takes
    // this branch too.
    if (!(share > kZKThreadExpectedCpuUsageMin)) return kZKThreadExpectedCpuUsageMin;
    return std::min(share, kZKThreadExpectedCpuUsageMax);
}

double ClampPeriod(double period) {
    if (!(period > 0.0)) return 0.0;
    return std::min(period, kRealTimePeriodMax);
}

}  // namespace

ZKThreadTiming& ZKThreadTiming::System() {
    static SystemTiming timing;
    return timing;
}

ZKThread::ZKThread(ZKThreadClient* client, double cpuUsage)
    : fExpectedCpuUsage(ClampShare(cpuUsage)),
      fClient(client),
      fTiming(&ZKThreadTiming::System()) {}

ZKThread::ZKThread(void (*fn)(void*), void* data, double cpuUsage)
    : fExpectedCpuUsage(ClampShare(cpuUsage)),
      fFunction(fn),
      fData(data),
      fTiming(&ZKThreadTiming::System()) {}

ZKThread::~ZKThread() {
    Stop();
}

int ZKThread::Start() {
    // The worker test comes first, so a call from inside the callback never reads the thread
    // handle, which belongs to the controlling thread.
    if (IsCalledFromWorker() || IsRunning()) return kZKNoErr;
    if (ZKThreadLinux::Start(&fHandle, &ZKThread::RunLoop, this) != 0) {
        return ZKLogError(kZKErrThreadStart, "Can't start thread");
    }
    return kZKNoErr;
}

void ZKThread::Stop() {
    if (IsCalledFromWorker()) {
        ZKAssert(__FILE__, __func__, __LINE__, false, "a worker cannot stop itself");
        return;
    }
    if (!IsRunning()) return;
    fStopRequest.store(true, std::memory_order_seq_cst);
    fPauseCount.store(0, std::memory_order_seq_cst);
    fHandle.join();
    // Lowered only after the join, when no worker can read it; left raised, it would end the next
    // worker's loop before its first callback.
    fStopRequest.store(false, std::memory_order_relaxed);
}

void ZKThread::Pause() {
    if (IsCalledFromWorker()) {
        ZKAssert(__FILE__, __func__, __LINE__, false, "a worker cannot pause itself");
        return;
    }
    // The count goes up before the in-callback flag is read, and the worker sets that flag
    // before it reads the count: either the worker sees the pause and does not call, or Pause
    // sees the callback and waits for it.
    fPauseCount.fetch_add(1, std::memory_order_seq_cst);
    if (!IsRunning()) return;
    while (fInCallback.load(std::memory_order_seq_cst)) ZKSys::SleepMicroSec(kControlPollMicroSec);
}

void ZKThread::UnPause() {
    // A failed exchange reloads count, so the test for a positive value is made again on the fresh
    // one. An UnPause without a matching Pause, for example after Stop has cleared the count,
    // therefore cannot take it below zero.
    int count = fPauseCount.load(std::memory_order_relaxed);
    while (count > 0 &&
           !fPauseCount.compare_exchange_weak(count, count - 1, std::memory_order_seq_cst)) {
    }
}

bool ZKThread::SetExpectedCpuUsage(double share) {
    const double clamped = ClampShare(share);
    return fExpectedCpuUsage.exchange(clamped, std::memory_order_relaxed) != clamped;
}

bool ZKThread::SetRealTimeMode(double period) {
    const double clamped = ClampPeriod(period);
    return fRealTimePeriod.exchange(clamped, std::memory_order_relaxed) != clamped;
}

bool ZKThread::SetTiming(ZKThreadTiming* timing) {
    // The worker reads this pointer without synchronisation, so it may change only while no worker
    // exists.
    if (IsCalledFromWorker() || IsRunning()) return false;
    fTiming = timing != nullptr ? timing : &ZKThreadTiming::System();
    return true;
}

double ZKThread::PacingSleepMicroSec(double duration, double share, double period) {
    double sleep;
    if (period > 0.0) {
        // A callback of 5000 microseconds with a period of 0.02 s leaves 20000 - 5000 = 15000 to
        // sleep. One that outlasts the period gives a negative result, which becomes 0 below, and
        // the next call follows at once.
        sleep = period * 1000000.0 - duration;
    } else if (share <= kZKThreadExpectedCpuUsageMin) {
        sleep = duration * 99.0;
    } else {
        // Work is to be share of work plus sleep: 2000 microseconds at a share of 0.25 give 2000 *
        // (4 - 1) = 6000 of sleep.
        sleep = duration * (1.0 / std::min(share, kZKThreadExpectedCpuUsageMax) - 1.0);
    }
    return sleep > 0.0 ? std::floor(sleep + 0.5) : 0.0;
}

void ZKThread::RunLoop(void* thread) {
    static_cast<ZKThread*>(thread)->Loop();
}

void ZKThread::Loop() {
    sCurrentWorker = this;
    while (!fStopRequest.load(std::memory_order_seq_cst)) {
        WaitWhilePaused();
        // Read after the pause wait, so that time spent paused does not count as callback time.
        const double start = fTiming->NowMicroSec();
        if (fStopRequest.load(std::memory_order_seq_cst)) break;
        // A pause or stop came in after the checks above; going round again waits for it or ends
        // the loop, without a pacing sleep.
        if (!CallBack()) continue;
        if (fStopRequest.load(std::memory_order_seq_cst)) break;
        const double sleep = PacingSleepMicroSec(fTiming->NowMicroSec() - start,
                                                 fExpectedCpuUsage.load(std::memory_order_relaxed),
                                                 fRealTimePeriod.load(std::memory_order_relaxed));
        if (sleep > 0.0) fTiming->SleepMicroSec(sleep, fStopRequest);
    }
    sCurrentWorker = nullptr;
}

void ZKThread::WaitWhilePaused() {
    double delay = kPauseFirstDelayMicroSec;
    unsigned int sleepsAtDelay = 0;
    while (fPauseCount.load(std::memory_order_seq_cst) > 0) {
        fTiming->SleepMicroSec(delay, fStopRequest);
        if (fStopRequest.load(std::memory_order_seq_cst)) return;
        // The delay grows tenfold after ten sleeps, 10, 100, 1000, then 10000 microseconds, where
        // it stays: a short pause ends quickly, while a long one costs few wake-ups.
        if (++sleepsAtDelay == kPauseSleepsPerDelay && delay < kPauseLongestDelayMicroSec) {
            delay *= 10.0;
            sleepsAtDelay = 0;
        }
    }
}

bool ZKThread::CallBack() {
    fInCallback.store(true, std::memory_order_seq_cst);
    // Stop clears the pause count after raising the stop request: a worker held up just before
    // this point must not take the cleared count for leave to call a client that may be gone.
    if (fPauseCount.load(std::memory_order_seq_cst) > 0 ||
        fStopRequest.load(std::memory_order_seq_cst)) {
        fInCallback.store(false, std::memory_order_seq_cst);
        return false;
    }
    if (fClient != nullptr) {
        fClient->ThreadCallback();
    } else if (fFunction != nullptr) {
        fFunction(fData);
    }
    // Lowered only once the call has returned, since this is what a waiting Pause polls for.
    fInCallback.store(false, std::memory_order_seq_cst);
    return true;
}

bool ZKThread::IsCalledFromWorker() const {
    return sCurrentWorker == this;
}
