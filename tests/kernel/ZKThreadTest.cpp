#include "kernel/threads/ZKThread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kernel/linux/ZKThreadLinux.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/threads/ZKThreadClient.h"
#include "tests/kernel/LogCapture.h"
#include "tests/kernel/WaitFor.h"

namespace {

// The threads of this process.
unsigned int CountThreads() {
    unsigned int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++count;
    }
    return count;
}

// The threads of this process once a first thread has come and gone, so that helpers that a
// runtime starts with the first thread (ThreadSanitizer's) are already counted.
unsigned int CountThreadsBefore() {
    std::thread([] {}).join();
    return CountThreads();
}

// A clock that moves only when a callback or a sleep moves it, recording every sleep the worker
// asks for. From the sleepLimit-th sleep on, a sleep lasts until the stop request, so that the
// record ends there. The record is read once the worker is joined.
class FakeTiming : public ZKThreadTiming {
public:
    explicit FakeTiming(unsigned int sleepLimit = std::numeric_limits<unsigned int>::max())
        : fSleepLimit(sleepLimit) {}

    double NowMicroSec() override { return fNow.load(); }

    void SleepMicroSec(double microseconds, const std::atomic<bool>& stop) override {
        fSleeps.push_back(microseconds);
        fNow.store(fNow.load() + microseconds);
        fSleepCount.store(static_cast<unsigned int>(fSleeps.size()));
        if (fSleeps.size() >= fSleepLimit) {
            while (!stop.load()) std::this_thread::yield();
        } else {
            std::this_thread::yield();
        }
    }

    // Called by the callback: the time it takes.
    void Advance(double microseconds) { fNow.store(fNow.load() + microseconds); }

    unsigned int SleepCount() const { return fSleepCount.load(); }
    const std::vector<double>& Sleeps() const { return fSleeps; }

private:
    const unsigned int fSleepLimit;
    std::atomic<double> fNow{1000.0};
    std::atomic<unsigned int> fSleepCount{0};
    std::vector<double> fSleeps;
};

// A callback that takes a set time on a fake clock (or none without one) and counts its calls.
struct Work {
    FakeTiming* timing = nullptr;
    double duration = 0.0;
    std::atomic<bool> gateOpen{true};
    std::atomic<unsigned int> calls{0};

    static void Run(void* data) {
        auto* work = static_cast<Work*>(data);
        work->calls.fetch_add(1);
        while (!work->gateOpen.load()) std::this_thread::yield();
        if (work->timing != nullptr) work->timing->Advance(work->duration);
        std::this_thread::yield();
    }
};

TEST(ZKThread, ClampsShareAndPeriod) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ZKThread thread(nullptr, nullptr, 0.0);
    EXPECT_EQ(thread.GetExpectedCpuUsage(), kZKThreadExpectedCpuUsageMin);
    EXPECT_EQ(thread.GetRealTimePeriod(), 0.0);

    struct Row {
        double given;
        double stored;
        bool changed;
    };
    const Row shares[] = {{0.5, 0.5, true},   {0.5, 0.5, false}, {2.0, 0.9, true},
                          {0.95, 0.9, false}, {0.0, 0.01, true}, {-3.0, 0.01, false},
                          {nan, 0.01, false}, {0.8, 0.8, true}};
    for (const Row& row : shares) {
        EXPECT_EQ(thread.SetExpectedCpuUsage(row.given), row.changed) << row.given;
        EXPECT_EQ(thread.GetExpectedCpuUsage(), row.stored) << row.given;
    }
    const Row periods[] = {{0.5, 0.1, true},  {0.2, 0.1, false}, {0.05, 0.05, true},
                           {-1.0, 0.0, true}, {nan, 0.0, false}, {0.0, 0.0, false}};
    for (const Row& row : periods) {
        EXPECT_EQ(thread.SetRealTimeMode(row.given), row.changed) << row.given;
        EXPECT_EQ(thread.GetRealTimePeriod(), row.stored) << row.given;
    }
}

TEST(ZKThread, PausesNestAndNeverGoBelowZero) {
    ZKThread thread(nullptr, nullptr, 0.5);
    thread.UnPause();
    EXPECT_FALSE(thread.IsPaused());
    thread.Pause();
    thread.Pause();
    thread.UnPause();
    EXPECT_TRUE(thread.IsPaused());
    thread.UnPause();
    EXPECT_FALSE(thread.IsPaused());
    thread.UnPause();
    thread.Pause();
    EXPECT_TRUE(thread.IsPaused());
}

TEST(ZKThread, StopsANeverStartedThreadAtOnce) {
    ZKThread thread(nullptr, nullptr, 0.5);
    thread.Stop();
    EXPECT_FALSE(thread.IsRunning());
}

// Puts a table of thread calls in place for one scope.
class ThreadCallsGuard {
public:
    explicit ThreadCallsGuard(const ZKThreadLinuxCalls& calls)
        : fPrevious(ZKThreadLinux::SetCalls(calls)) {}
    ~ThreadCallsGuard() { ZKThreadLinux::SetCalls(fPrevious); }
    ThreadCallsGuard(const ThreadCallsGuard&) = delete;
    ThreadCallsGuard& operator=(const ThreadCallsGuard&) = delete;

private:
    ZKThreadLinuxCalls fPrevious;
};

// The system's answer when it has no memory or thread left for a new thread.
int RefuseAsTheSystemDoes(std::thread*, void (*)(void*), void*) {
    return EAGAIN;
}

TEST(ZKThread, ReportsAThreadThatCannotBeCreated) {
    Work work;
    ZKThread thread(&Work::Run, &work, 0.5);
    {
        ThreadCallsGuard refusing({&RefuseAsTheSystemDoes});
        LogCapture log;
        EXPECT_EQ(thread.Start(), kZKErrThreadStart);
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_EQ(log.Take(),
                  std::vector<std::string>{"# ZKLib Error -894: Can't start thread.\n"});
    }
    // Once the system can create it, the same thread starts.
    ASSERT_EQ(thread.Start(), 0);
    EXPECT_TRUE(WaitFor([&] { return work.calls.load() > 0; }));
    thread.Stop();
}

// The process's mapped size in bytes, from /proc/self/status.
unsigned long long MappedBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
    }
    return 0;
}

// Run in a fresh process, which holds no stack of a finished thread that a new one could take:
// with too little address space left for a thread stack, none can be mapped. Exits with 0 when
// the system's start answers an error number and leaves the handle without a thread.
// The stack is made 8 MiB whatever the shell's limit, and a megabyte stays free beside it: a
// sanitizer maps its own record of the thread (some 56 KiB) before the stack, and ends the
// process instead of answering when that mapping fails.
[[noreturn]] void StartWithTheAddressSpaceFull() {
    constexpr size_t kStack = size_t{8} << 20;
    constexpr size_t kFree = size_t{1} << 20;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0 ||
        pthread_attr_setstacksize(&attributes, kStack) != 0 ||
        pthread_setattr_default_np(&attributes) != 0) {
        std::_Exit(2);
    }
    pthread_attr_destroy(&attributes);
    const rlimit limit{MappedBytes() + kFree, RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
    std::thread handle;
    const int error = ZKThreadLinux::kSystemCalls.start(
        &handle, [](void*) {}, nullptr);
    std::_Exit(error != 0 && !handle.joinable() ? 0 : 1);
}

TEST(ZKThreadLinux, AnswersTheSystemsRefusalAsAnErrorNumber) {
    // A forked child would inherit the stacks that glibc keeps from the threads joined before.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StartWithTheAddressSpaceFull(), ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(ZKThreadThreads, SleepsAfterEachCallbackAsThePacingAsks) {
    struct Row {
        const char* what;
        double share;
        double period;    // seconds
        double callback;  // microseconds
        double sleep;     // microseconds; 0: never sleeps
    };
    const Row rows[] = {
        {"half a processor", 0.5, 0.0, 20000.0, 20000.0},
        {"the loader's share", 0.8, 0.0, 20000.0, 5000.0},
        {"the largest share", 0.9, 0.0, 20000.0, 2222.0},
        {"no share clamps to the smallest", 0.0, 0.0, 20000.0, 1980000.0},
        {"a short callback at a period", 0.5, 0.05, 10000.0, 40000.0},
        {"a callback longer than the period", 0.5, 0.05, 60000.0, 0.0},
    };
    constexpr unsigned int kRounds = 5;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakeTiming timing(kRounds);
        Work work;
        work.timing = &timing;
        work.duration = row.callback;
        ZKThread thread(&Work::Run, &work, row.share);
        thread.SetRealTimeMode(row.period);
        ASSERT_TRUE(thread.SetTiming(&timing));
        ASSERT_EQ(thread.Start(), 0);
        if (row.sleep > 0.0) {
            ASSERT_TRUE(WaitFor([&] { return timing.SleepCount() >= kRounds; }));
        } else {
            ASSERT_TRUE(WaitFor([&] { return work.calls.load() >= kRounds; }));
        }
        thread.Stop();
        if (row.sleep > 0.0) {
            EXPECT_EQ(timing.Sleeps(), std::vector<double>(kRounds, row.sleep));
            EXPECT_EQ(work.calls.load(), kRounds);
        } else {
            EXPECT_TRUE(timing.Sleeps().empty());
        }
    }
}

TEST(ZKThreadThreads, BacksOffWhilePausedAndHoldsTheFirstCallback) {
    constexpr unsigned int kSleeps = 35;
    FakeTiming timing(kSleeps);
    Work work;
    ZKThread thread(&Work::Run, &work, 0.5);
    ASSERT_TRUE(thread.SetTiming(&timing));
    thread.Pause();
    ASSERT_EQ(thread.Start(), 0);
    ASSERT_TRUE(WaitFor([&] { return timing.SleepCount() >= kSleeps; }));
    EXPECT_FALSE(thread.SetTiming(nullptr));
    thread.Stop();

    std::vector<double> expected;
    for (double delay : {10.0, 100.0, 1000.0}) expected.insert(expected.end(), 10, delay);
    expected.insert(expected.end(), 5, 10000.0);
    EXPECT_EQ(timing.Sleeps(), expected);
    EXPECT_EQ(work.calls.load(), 0u);
    EXPECT_FALSE(thread.IsPaused());
    EXPECT_FALSE(thread.IsRunning());
}

TEST(ZKThreadThreads, PauseWaitsForTheRunningCallbackAndHoldsTheNext) {
    FakeTiming timing;
    Work work;
    work.gateOpen = false;
    ZKThread thread(&Work::Run, &work, 0.5);
    ASSERT_TRUE(thread.SetTiming(&timing));
    ASSERT_EQ(thread.Start(), 0);
    ASSERT_TRUE(WaitFor([&] { return work.calls.load() == 1; }));

    std::atomic<bool> pauseReturned{false};
    std::thread pauser([&] {
        thread.Pause();
        pauseReturned = true;
    });
    ASSERT_TRUE(WaitFor([&] { return thread.IsPaused(); }));
    EXPECT_FALSE(pauseReturned.load());  // the callback is still inside
    work.gateOpen = true;
    pauser.join();
    EXPECT_TRUE(pauseReturned.load());

    // The worker goes on sleeping in its pause, and calls again only after the UnPause.
    const unsigned int sleepsBefore = timing.SleepCount();
    ASSERT_TRUE(WaitFor([&] { return timing.SleepCount() >= sleepsBefore + 20; }));
    EXPECT_EQ(work.calls.load(), 1u);
    thread.UnPause();
    ASSERT_TRUE(WaitFor([&] { return work.calls.load() >= 2; }));
    thread.Stop();
}

TEST(ZKThreadThreads, PauseNeverOverlapsACallback) {
    struct Shared {
        std::atomic<bool> inside{false};
        std::atomic<unsigned long> calls{0};
        unsigned long data = 0;  // plain: written by the callback and by the paused controller

        static void Run(void* p) {
            auto* shared = static_cast<Shared*>(p);
            shared->inside = true;
            ++shared->data;
            shared->calls.fetch_add(1);
            shared->inside = false;
        }
    };
    constexpr unsigned long kCycles = 10000;
    Shared shared;
    ZKThread thread(&Shared::Run, &shared, 0.9);
    ASSERT_EQ(thread.Start(), 0);
    unsigned long overlaps = 0;
    for (unsigned long i = 0; i < kCycles; ++i) {
        thread.Pause();
        if (shared.inside.load()) ++overlaps;
        shared.data += 1000;
        const unsigned long calls = shared.calls.load();
        thread.UnPause();
        // A callback between two pauses, so that each Pause meets a working worker.
        ASSERT_TRUE(WaitFor([&] { return shared.calls.load() > calls; }));
    }
    thread.Stop();
    EXPECT_EQ(overlaps, 0u);
    EXPECT_EQ(shared.data, shared.calls.load() + 1000 * kCycles);
}

TEST(ZKThreadThreads, StartStopCyclesLeaveNoThreadBehind) {
    Work work;
    ZKThread thread(&Work::Run, &work, 0.9);
    const unsigned int before = CountThreadsBefore();
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(thread.Start(), 0);
        if (i == 0) {
            EXPECT_EQ(CountThreads(), before + 1);
        }
        thread.Stop();
    }
    EXPECT_EQ(CountThreads(), before);
    EXPECT_FALSE(thread.IsRunning());
}

TEST(ZKThreadThreads, StartingTwiceRunsOneWorker) {
    Work work;
    ZKThread thread(&Work::Run, &work, 0.9);
    const unsigned int before = CountThreadsBefore();
    ASSERT_EQ(thread.Start(), 0);
    ASSERT_EQ(thread.Start(), 0);
    EXPECT_EQ(CountThreads(), before + 1);
    ASSERT_TRUE(WaitFor([&] { return work.calls.load() > 0; }));
    thread.Stop();
    EXPECT_EQ(CountThreads(), before);
}

TEST(ZKThreadThreads, RefusesToStopOrPauseFromItsOwnCallback) {
    struct SelfStopper {
        ZKThread* thread = nullptr;
        std::atomic<unsigned int> calls{0};

        static void Run(void* p) {
            auto* self = static_cast<SelfStopper*>(p);
            if (self->calls.fetch_add(1) == 0) {
                self->thread->Stop();
                self->thread->Pause();
            }
        }
    };
    LogCapture log(true);
    SelfStopper self;
    ZKThread thread(&SelfStopper::Run, &self, 0.9);
    self.thread = &thread;
    ASSERT_EQ(thread.Start(), 0);
    ASSERT_TRUE(WaitFor([&] { return self.calls.load() >= 2; }));  // neither stopped nor paused
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.IsPaused());
    thread.Stop();
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("a worker cannot stop itself"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("a worker cannot pause itself"), std::string::npos) << lines[1];
}

// A worker whose callback uses members of its own, and that stops the thread in its destructor
// while they exist, as every client must.
class CountingClient : public ZKThreadClient {
public:
    explicit CountingClient(std::atomic<unsigned int>* calls)
        : ZKThreadClient(0.9), fCalls(calls), fHistory(std::make_unique<std::vector<int>>()) {}
    ~CountingClient() override { Thread().Stop(); }

    void ThreadCallback() override {
        fHistory->push_back(static_cast<int>(fHistory->size()));
        if (fHistory->size() > 64) fHistory->clear();
        fCalls->fetch_add(1);
    }

private:
    std::atomic<unsigned int>* fCalls;
    std::unique_ptr<std::vector<int>> fHistory;
};

TEST(ZKThreadThreads, DestroysARunningClientCleanly) {
    const unsigned int before = CountThreadsBefore();
    for (int i = 0; i < 200; ++i) {
        std::atomic<unsigned int> calls{0};
        auto client = std::make_unique<CountingClient>(&calls);
        ASSERT_EQ(client->Thread().Start(), 0);
        ASSERT_TRUE(WaitFor([&] { return calls.load() > 0; }));
        client.reset();
    }
    EXPECT_EQ(CountThreads(), before);
}

// A client that forgets to stop its worker.
class ForgetfulClient : public ZKThreadClient {
public:
    explicit ForgetfulClient(std::atomic<unsigned int>* calls)
        : ZKThreadClient(0.9), fCalls(calls) {}
    void ThreadCallback() override { fCalls->fetch_add(1); }

private:
    std::atomic<unsigned int>* fCalls;
};

TEST(ZKThreadThreads, BaseReportsAndStopsAWorkerItsClientLeftRunning) {
    LogCapture log;
    const unsigned int before = CountThreadsBefore();
    std::atomic<unsigned int> calls{0};
    auto client = std::make_unique<ForgetfulClient>(&calls);
    ASSERT_EQ(client->Thread().Start(), 0);
    ASSERT_TRUE(WaitFor([&] { return calls.load() > 0; }));
    // Only a paused worker can be stopped safely once the subclass is gone.
    client->Thread().Pause();
    client.reset();
    EXPECT_EQ(CountThreads(), before);
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("# ZKLib Error -1: Assertion failed", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("destroyed with its worker running"), std::string::npos) << lines[0];
}

}  // namespace
