// The program's start with hostile settings files beside a start with ordinary ones, each start
// a process of its own (started with --screenshot, which quits once the start has completed and
// writes one screen-sized PNG), timed from its start to its exit in wall time, the two sides
// interleaved in one run (their ratio is the counter "ratio"):
//   - a caches file of 1 MiB holding tens of thousands of values that the program does not use,
//     as a start reads it (the largest it reads), beside a caches file holding no value (goal:
//     within 1.5 times); its recent file is in the former form, so that every quit writes the
//     file again (in the new form, the values it does not use left out to fit);
//   - a sparse preferences file of 1 GiB beside the preferences file that the first start wrote
//     (goal: within 1.5 times; and the peak resident size, counter "resident_ratio", within 1.2
//     times).
// Each file is put in place again before each start: the start or the quit sets it aside or
// replaces it. After the pairs, the caches file that a quit wrote from the many values is started
// on once more: the counter "written_accepted" is 1 when that start kept no file aside, and the
// benchmark fails otherwise. The children's output goes to children.log in the benchmark's own
// folder, whose end is shown when a start fails. A program of its own main, which needs a
// display: without one every start fails (scripts/bench gives it one).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "bench/app/BenchChildProcess.h"
#include "tests/app/CachesFixture.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kCachesBytes = 1 << 20;
constexpr unsigned long long kSparsePrefsBytes = 1ull << 30;
constexpr const char* kEmptyCaches =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<PROPERTIES />\n";

fs::path sFolder;
fs::path sSettings;
std::string sManyValues;
std::string sNormalPrefs;

void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Removes what a start set aside, so that every start finds the same folder.
void RemoveKeptFiles() {
    for (const char* name : {"Zonoscribe-Caches.xml.bad", "Zonoscribe-Prefs.plist.bad"}) {
        std::error_code ec;
        fs::remove_all(sSettings / name, ec);
    }
}

fs::path ChildLog() {
    return sFolder / "children.log";
}

ChildRun Start() {
    RemoveKeptFiles();
    return RunChild({ZONO_BENCH_PROGRAM, "--screenshot", (sFolder / "start.png").string()},
                    ChildLog());
}

// The end of the children's output, for a start that failed.
void ShowLogEnd() {
    std::ifstream in(ChildLog(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "%s\n", text.substr(text.size() > 2000 ? text.size() - 2000 : 0).c_str());
}

// One pair of starts an iteration, the hostile file first; both medians and their ratio, and
// both peak resident sizes and theirs.
void RunPairs(benchmark::State& state, const std::function<void()>& hostile,
              const std::function<void()>& ordinary) {
    PairedRuns runs;
    if (!RunPairedChildren(
            state,
            [&] {
                hostile();
                return Start();
            },
            [&] {
                ordinary();
                return Start();
            },
            &runs)) {
        return;
    }
    const long hostileResident = runs.firstResidentKiB;
    const long ordinaryResident = runs.secondResidentKiB;
    const double h = Median(runs.firstSeconds);
    const double o = Median(runs.secondSeconds);
    state.counters["hostile_ms"] = 1000.0 * h;
    state.counters["ordinary_ms"] = 1000.0 * o;
    state.counters["ratio"] = o > 0.0 ? h / o : 0.0;
    state.counters["hostile_resident_MiB"] = hostileResident / 1024.0;
    state.counters["ordinary_resident_MiB"] = ordinaryResident / 1024.0;
    state.counters["resident_ratio"] =
        ordinaryResident > 0 ? static_cast<double>(hostileResident) / ordinaryResident : 0.0;
}

void BM_StartWithACachesFileOfManyValues(benchmark::State& state) {
    const fs::path caches = sSettings / "Zonoscribe-Caches.xml";
    RunPairs(
        state, [&] { Write(caches, sManyValues); }, [&] { Write(caches, kEmptyCaches); });
    if (state.error_occurred()) return;
    // The file that a quit writes from the many values is one that the next start reads.
    Write(caches, sManyValues);
    std::error_code ec;
    bool accepted = Start().status == 0 && fs::is_regular_file(caches, ec) &&
                    fs::file_size(caches, ec) <= kCachesBytes;
    std::ifstream in(caches, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    // Rewritten in the new form: the quit wrote it.
    accepted = accepted && written != sManyValues &&
               written.find("\"RecentFile1\"") != std::string::npos;
    accepted = accepted && Start().status == 0 &&
               !fs::exists(sSettings / "Zonoscribe-Caches.xml.bad", ec);
    state.counters["written_bytes"] = static_cast<double>(fs::file_size(caches, ec));
    state.counters["written_accepted"] = accepted ? 1.0 : 0.0;
    if (!accepted) state.SkipWithError("the file written at the quit was refused by the next start");
}
BENCHMARK(BM_StartWithACachesFileOfManyValues)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_StartWithAGigabytePreferencesFile(benchmark::State& state) {
    // Both sides start with no recent file, whatever an earlier benchmark left.
    Write(sSettings / "Zonoscribe-Caches.xml", kEmptyCaches);
    const fs::path prefs = sSettings / "Zonoscribe-Prefs.plist";
    RunPairs(
        state,
        [&] {
            Write(prefs, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n");
            fs::resize_file(prefs, kSparsePrefsBytes);
        },
        [&] { Write(prefs, sNormalPrefs); });
}
BENCHMARK(BM_StartWithAGigabytePreferencesFile)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/bench_settings_files.XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    sFolder = pattern;
    const fs::path home = sFolder / "home";
    SetChildUserFolders(home);
    sSettings = home / "Zonoscribe" / "Settings";
    // The former form's value first: the quit then always writes the file anew.
    const std::string tag = "<PROPERTIES>\n";
    const std::string former =
        "<VALUE name=\"RecentFiles\" val=\"" + (sFolder / "Former.zks").string() + "\"/>\n";
    const std::string many = ManyValuesCachesText({}, kCachesBytes - former.size());
    const size_t values = many.find(tag) + tag.size();
    sManyValues = many.substr(0, values) + former + many.substr(values);
    int status = 0;
    // The first start makes the user's folders and writes the preferences of every later start.
    if (Start().status != 0 || !fs::is_regular_file(sSettings / "Zonoscribe-Prefs.plist")) {
        std::fprintf(stderr,
                     "bench_settings_files: the first start failed (is there a display? "
                     "scripts/bench runs it under xvfb-run); the program said:\n");
        ShowLogEnd();
        status = 1;
    } else {
        std::ifstream in(sSettings / "Zonoscribe-Prefs.plist", std::ios::binary);
        sNormalPrefs.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) status = 1;
        if (status == 0) benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    std::error_code ec;
    fs::remove_all(sFolder, ec);
    return status;
}
