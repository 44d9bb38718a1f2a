// The processor share a paced worker actually takes on this machine, against the share it asks
// for: the worker's own processor time (getrusage of its thread) over the time it ran.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>

#include "kernel/system/ZKSys.h"
#include "kernel/threads/ZKThread.h"

namespace {

constexpr double kRunMicroSec = 1000000.0;

double ThreadCpuMicroSec() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    auto micro = [](const timeval& t) { return t.tv_sec * 1000000.0 + t.tv_usec; };
    return micro(usage.ru_utime) + micro(usage.ru_stime);
}

// Busy for a set time per callback; keeps the processor time its thread has used so far.
struct BusyWork {
    double callbackMicroSec = 0.0;
    std::atomic<double> cpuMicroSec{0.0};
    std::atomic<unsigned long> calls{0};

    static void Run(void* data) {
        auto* work = static_cast<BusyWork*>(data);
        const double start = ZKSys::GetCurrentApplicationTimeMicroSec();
        double sum = 0.0;
        while (ZKSys::GetCurrentApplicationTimeMicroSec() - start < work->callbackMicroSec) {
            for (int i = 0; i < 100; ++i) sum += i * 0.5;
            benchmark::DoNotOptimize(sum);
        }
        work->cpuMicroSec.store(ThreadCpuMicroSec());
        work->calls.fetch_add(1);
    }
};

// Arguments: the share asked for in percent, the callback's length in microseconds, and a
// real-time period in milliseconds (0: none).
void BM_ThreadShare(benchmark::State& state) {
    const double asked = static_cast<double>(state.range(0)) / 100.0;
    BusyWork work;
    work.callbackMicroSec = static_cast<double>(state.range(1));
    double cpu = 0.0;
    double wall = 0.0;
    unsigned long calls = 0;
    for (auto _ : state) {
        ZKThread thread(&BusyWork::Run, &work, asked);
        thread.SetRealTimeMode(static_cast<double>(state.range(2)) / 1000.0);
        work.cpuMicroSec = 0.0;
        work.calls = 0;
        const double start = ZKSys::GetCurrentApplicationTimeMicroSec();
        if (thread.Start() != 0) {
            state.SkipWithError("Can't start thread");
            return;
        }
        ZKSys::SleepMicroSec(kRunMicroSec);
        thread.Stop();
        wall += ZKSys::GetCurrentApplicationTimeMicroSec() - start;
        cpu += work.cpuMicroSec.load();
        calls += work.calls.load();
    }
    state.counters["asked"] = asked;
    state.counters["share"] = wall > 0.0 ? cpu / wall : 0.0;
    state.counters["callbacks"] = static_cast<double>(calls);
}

}  // namespace

BENCHMARK(BM_ThreadShare)
    ->ArgNames({"percent", "callback_us", "period_ms"})
    ->Args({50, 20000, 0})
    ->Args({80, 20000, 0})
    ->Args({90, 20000, 0})
    ->Args({50, 500, 0})
    ->Args({10, 2000, 0})
    ->Args({50, 10000, 50})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
