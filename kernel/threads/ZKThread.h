#pragma once

#include <atomic>
#include <thread>

class ZKThreadClient;

// Bounds of the processor share a worker may ask for.
inline constexpr double kZKThreadExpectedCpuUsageMin = 0.01;
inline constexpr double kZKThreadExpectedCpuUsageMax = 0.9;

// The clock and sleep a worker paces itself with. The system timing reads the application clock
// and sleeps the calling thread; a test gives its own to see the sleeps a worker asks for.
class ZKThreadTiming {
public:
    virtual ~ZKThreadTiming() = default;

    // Microseconds on a clock that never goes back.
    virtual double NowMicroSec() = 0;
    // Sleeps the calling thread for microseconds (a whole number, always positive), or less once
    // stop is true, so that a long pacing sleep never holds up ZKThread::Stop.
    virtual void SleepMicroSec(double microseconds, const std::atomic<bool>& stop) = 0;

    // ZKSys's application clock and sleep; lives as long as the process.
    static ZKThreadTiming& System();
};

// Runs one callback over and over on a worker thread, pacing itself so that the work takes a
// chosen share of a processor or starts at a fixed period. Starting, pausing and stopping are
// flags that the worker polls between callbacks, so a running callback is never interrupted.
// Start, Stop, Pause, UnPause and the setters are called from one controlling thread (normally
// the main thread), never from inside the callback.
class ZKThread {
public:
    // Not started, not paused, real-time period 0; cpuUsage is clamped to
    // [kZKThreadExpectedCpuUsageMin, kZKThreadExpectedCpuUsageMax]. The client is not owned and
    // must outlive the worker.
    ZKThread(ZKThreadClient* client, double cpuUsage);
    ZKThread(void (*fn)(void*), void* data, double cpuUsage);
    // Stops and joins the worker.
    ~ZKThread();
    ZKThread(const ZKThread&) = delete;
    ZKThread& operator=(const ZKThread&) = delete;

    // Starts the worker; 0 also when one already runs. When no thread can be created, logs and
    // returns kZKErrThreadStart and stays not started. A pause given before Start holds the
    // worker before its first callback.
    int Start();

    // Lets the running callback end, ends the worker's loop and joins the thread; the pause count
    // becomes 0. Nothing when no worker runs. The thread can be started again. Waits for the
    // running callback, and for at most a slice of the pacing sleep.
    void Stop();

    // Raises the pause count, then waits until no callback runs: when Pause returns no callback
    // runs, and none starts until the matching UnPause. Pauses nest; pausing a stopped thread
    // holds its first callback once started.
    void Pause();
    // Lowers the pause count when it is positive.
    void UnPause();

    // Clamps share to [kZKThreadExpectedCpuUsageMin, kZKThreadExpectedCpuUsageMax] (a share that
    // is not a number gives the minimum); true when the stored share changed.
    bool SetExpectedCpuUsage(double share);
    // Clamps period to [0, 0.1] seconds (0 or less, or not a number, gives 0: no fixed period);
    // true when the stored period changed. With a period the worker starts a callback every
    // period when the callbacks are short enough, whatever the share.
    bool SetRealTimeMode(double period);

    // Replaces the clock and sleep of the pacing (null gives the system timing); not owned, must
    // outlive the worker. False, and nothing changes, while a worker runs.
    bool SetTiming(ZKThreadTiming* timing);

    // True between a successful Start and the next Stop.
    bool IsRunning() const { return fHandle.joinable(); }
    // True while the pause count is positive.
    bool IsPaused() const { return fPauseCount.load(std::memory_order_seq_cst) > 0; }
    double GetExpectedCpuUsage() const { return fExpectedCpuUsage.load(std::memory_order_relaxed); }
    double GetRealTimePeriod() const { return fRealTimePeriod.load(std::memory_order_relaxed); }

    // How long the worker sleeps after a callback that took duration microseconds, rounded to
    // whole microseconds (0: no sleep). With period > 0 the callbacks start every period
    // seconds; otherwise the worker runs about share of the time.
    static double PacingSleepMicroSec(double duration, double share, double period);

private:
    // The worker's entry: Loop on the ZKThread it is given.
    static void RunLoop(void* thread);
    void Loop();
    void WaitWhilePaused();
    // False, without calling, when a pause was raised since the worker last looked.
    bool CallBack();
    // True on this object's own worker, where waiting for the callback would wait for itself.
    bool IsCalledFromWorker() const;

    std::thread fHandle;
    std::atomic<bool> fStopRequest{false};
    std::atomic<bool> fInCallback{false};
    std::atomic<int> fPauseCount{0};
    std::atomic<double> fExpectedCpuUsage;
    std::atomic<double> fRealTimePeriod{0.0};
    ZKThreadClient* fClient = nullptr;
    void (*fFunction)(void*) = nullptr;
    void* fData = nullptr;
    ZKThreadTiming* fTiming;
};
