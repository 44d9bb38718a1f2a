// A series of 20 pages exported through the export manager, as the application runs it: the entry
// asks its (answering) interface, makes the series' folder and queues the picture worker; the
// manager's idle pass, taken every 100 µs without a timer, starts the worker, takes its
// main-thread step, passes its progress on and concludes. Beside it, in the same run, the bare
// pipeline of bench_export_pages: the same worker started, stepped and stopped by hand into an
// empty folder. "page_time" is the time per page (real time: the worker encodes and writes on
// its own thread).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "bench/export/BenchExportScore.h"
#include "bench/tree/BenchTrees.h"
#include "export/ZKScoxpMgr.h"
#include "export/ZKScoxpParam.h"

namespace {

using namespace bench_export;

void Report(benchmark::State& state) {
    state.counters["page_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPages,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The user as the benchmark plays it: nothing runs, the settings are confirmed with the series'
// folder, and the conclusion is kept.
class AnsweringLibext : public ZKScoxpMgrLibext {
public:
    AnsweringLibext(const ZKScoxpImageType& type, std::string folder)
        : fType(type), fFolder(std::move(folder)) {}

    bool DoAlertAskStopProcesses(const ZKGUICaller*) override { return true; }
    bool DoDialogExportSetup(ZKScoxpParam* param, const ZKGUICaller*) override {
        param->SetPageMode(ZKScoxpParam::kPageModeAll);
        param->SetImageType(fType);
        param->SetExportDirPath(ZKFilePath(fFolder));
        return true;
    }
    void DoWindowProgressSetProgress(double fraction) override { progress = fraction; }
    void DoAlertConclusion(const ZKString&, int status) override {
        ++conclusions;
        lastStatus = status;
    }

    double progress = 0.0;
    int conclusions = 0;
    int lastStatus = 0;

private:
    const ZKScoxpImageType& fType;
    std::string fFolder;
};

// Argument "png": 0 JPEG, 1 PNG.
void BM_ManagerSeries(benchmark::State& state) {
    const bool jpeg = state.range(0) == 0;
    const ZKScoxpImageType& type = jpeg ? kZKScoxpImageTypeJPEG : kZKScoxpImageTypePNG;
    const ZKScoxpParam job = TheScore().Job(type);
    const std::string series = TheScore().folder + "series";
    std::filesystem::remove_all(series);
    auto owned = std::make_unique<AnsweringLibext>(type, series);
    AnsweringLibext* ui = owned.get();
    ZKScoxpMgr::sShared.SetZKLibExtendedFunctions(std::move(owned));
    for (auto _ : state) {
        if (!ZKScoxpMgr::sShared.ExportAsImages(job, nullptr)) BenchFail("the export failed");
        while (ZKScoxpMgr::sShared.IsIdlingRegistered()) {
            ZKScoxpMgr::sShared.DoIdling();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        state.PauseTiming();
        if (ui->conclusions != 1 || ui->lastStatus != 0) BenchFail("not one successful end");
        if (std::distance(std::filesystem::directory_iterator(series),
                          std::filesystem::directory_iterator()) != kPages) {
            BenchFail("not 20 pictures");
        }
        ui->conclusions = 0;
        // The next series takes the same folder name rather than a numbered one.
        std::filesystem::remove_all(series);
        state.ResumeTiming();
    }
    ZKScoxpMgr::sShared.SetZKLibExtendedFunctions(nullptr);
    Report(state);
}

void BM_BarePipeline(benchmark::State& state) {
    const bool jpeg = state.range(0) == 0;
    const ZKScoxpParam job = TheScore().Job(jpeg ? kZKScoxpImageTypeJPEG : kZKScoxpImageTypePNG);
    const std::string series = TheScore().folder + "bare/";
    std::filesystem::remove_all(series);
    std::filesystem::create_directories(series);
    for (auto _ : state) {
        RunPictureWorker(job, ZKFilePath(series));
        // Into an empty folder each time, as the manager's series: overwriting costs more.
        state.PauseTiming();
        std::filesystem::remove_all(series);
        std::filesystem::create_directories(series);
        state.ResumeTiming();
    }
    Report(state);
}

BENCHMARK(BM_ManagerSeries)
    ->ArgName("png")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BarePipeline)
    ->ArgName("png")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
