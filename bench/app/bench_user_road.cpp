// The costs of a first use, each beside its bare reference, measured in one run with the two
// sides interleaved (their ratio is the counter "ratio"):
//   - the program's start to its main window shown (started with --screenshot, which quits once
//     the start has completed and writes one screen-sized PNG) beside a bare JUCE program that
//     shows one empty window and writes the same PNG (goal: within 3 times);
//   - the same start opening a Score over a one-hour stereo 44.1 kHz WAV (its window shown, the
//     sound loading on in the background) beside the bare program that opens the WAV with
//     libsndfile, reads its header and shows its empty window (goal: within 1.5 times);
//   - the peak resident memory of the program that opened the one-hour Score beside the WAV's size
//     (goal: within 1.2 times).
// Every side is a process of its own, timed from its start to its exit in wall time. A program of
// its own main (run it under xvfb-run): it is also the bare reference, started again with
// --bare-window, and the tool that writes the Score, started again with --make-score.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentStatus.h"
#include "engine/prefs/WKDocPrefs.h"
#include "engine/start/WKLibStart.h"

namespace fs = std::filesystem;

namespace {

std::string sSelf;
fs::path sFolder;
fs::path sHourWav;
fs::path sHourScore;

struct ChildRun {
    double seconds = 0.0;
    long maxResidentKiB = 0;
    int status = -1;
};

// Runs the program with the arguments, its output dropped; its wall time and peak resident size.
ChildRun RunChild(const std::vector<std::string>& arguments) {
    ChildRun run;
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (std::freopen("/dev/null", "w", stdout) == nullptr ||
            std::freopen("/dev/null", "w", stderr) == nullptr)
            _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0) return run;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.maxResidentKiB = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The one-hour WAV: a quiet tone on both channels, written in blocks.
bool WriteHourWav(const fs::path& path) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    std::vector<short> block(2 * 44100);
    bool ok = true;
    for (int second = 0; second < 3600 && ok; ++second) {
        for (size_t i = 0; i < 44100; ++i) {
            const auto v = static_cast<short>(8000.0 * std::sin(2.0 * M_PI * (220.0 + second % 60) *
                                                                static_cast<double>(i) / 44100.0));
            block[2 * i] = v;
            block[2 * i + 1] = v;
        }
        ok = sf_writef_short(file, block.data(), 44100) == 44100;
    }
    return sf_close(file) == 0 && ok;
}

// --make-score OUT SOUND: a Score over the sound, written by the engine alone.
int MakeScore(const char* out, const char* sound) {
    if (WKLibStart::Initialize(false) != 0) return 1;
    // The classes are built with the plug-ins (none here).
    int status = WKLibStart::LoadPlugins();
    if (status == 0) {
        WKDocument score(kWKDocumentTypeScore, kWKDocumentFlagNotRegistered);
        bool cancelled = false;
        status = score.OnDocumentNew(ZKString("Hour"), 0, true);
        if (status == 0) score.Prefs().SetSoundFilePath(ZKFilePath(sound));
        if (status == 0)
            status = score.DoDocumentSaveAs(ZKFilePath(out), kWKDocOpReplaceFile, &cancelled);
    }
    WKLibStart::Terminate();
    return status == 0 ? 0 : 1;
}

// --bare-window PNG [SOUND]: JUCE alone shows one empty window (after opening the sound with
// libsndfile and reading its header, when given) and writes the screen as the program's
// --screenshot does.
int BareWindow(const char* png, const char* sound) {
    if (sound != nullptr) {
        SF_INFO info{};
        SNDFILE* file = sf_open(sound, SFM_READ, &info);
        if (file == nullptr || info.frames <= 0) return 1;
        sf_close(file);
    }
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* {
        return nullptr;
    };
    const juce::ScopedJuceInitialiser_GUI gui;
    int result = 1;
    {
        juce::DocumentWindow window("Bare", juce::Colours::lightgrey,
                                    juce::DocumentWindow::allButtons, true);
        window.setUsingNativeTitleBar(true);
        window.setBounds(40, 40, 800, 500);
        window.setVisible(true);
        for (int i = 0; i < 2000 && !window.isShowing(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        const juce::Displays::Display* display =
            juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        if (window.isShowing() && display != nullptr) {
            const juce::Rectangle<int> screen = display->totalArea;
            juce::Image picture(juce::Image::RGB, screen.getWidth(), screen.getHeight(), true);
            {
                juce::Graphics g(picture);
                g.fillAll(juce::Colours::black);
                g.drawImageAt(window.createComponentSnapshot(window.getLocalBounds()),
                              window.getX(), window.getY());
            }
            juce::File file(png);
            file.deleteFile();
            juce::FileOutputStream stream(file);
            juce::PNGImageFormat format;
            result = stream.openedOk() && format.writeImageToStream(picture, stream) ? 0 : 1;
        }
    }
    return result;
}

std::vector<std::string> ProgramArguments(const char* document) {
    std::vector<std::string> arguments{ZONO_BENCH_PROGRAM, "--screenshot",
                                       (sFolder / "program.png").string()};
    if (document != nullptr) arguments.emplace_back(document);
    return arguments;
}

std::vector<std::string> BareArguments(const char* sound) {
    std::vector<std::string> arguments{sSelf, "--bare-window", (sFolder / "bare.png").string()};
    if (sound != nullptr) arguments.emplace_back(sound);
    return arguments;
}

// One pair of processes an iteration, the program first; the counters give both medians and
// their ratio, and, with the Score, the peak resident size beside the WAV's.
void RunPairs(benchmark::State& state, const char* document, const char* sound) {
    std::vector<double> program;
    std::vector<double> bare;
    long maxResident = 0;
    for (auto _ : state) {
        const ChildRun a = RunChild(ProgramArguments(document));
        const ChildRun b = RunChild(BareArguments(sound));
        if (a.status != 0 || b.status != 0) {
            state.SkipWithError("a child process failed");
            return;
        }
        program.push_back(a.seconds);
        bare.push_back(b.seconds);
        maxResident = std::max(maxResident, a.maxResidentKiB);
        state.SetIterationTime(a.seconds);
    }
    const double p = Median(program);
    const double r = Median(bare);
    state.counters["program_ms"] = 1000.0 * p;
    state.counters["bare_ms"] = 1000.0 * r;
    state.counters["ratio"] = r > 0.0 ? p / r : 0.0;
    if (document != nullptr) {
        const double fileBytes = static_cast<double>(fs::file_size(sHourWav));
        state.counters["max_resident_MiB"] = maxResident / 1024.0;
        state.counters["wav_MiB"] = fileBytes / (1024.0 * 1024.0);
        state.counters["resident_ratio"] = maxResident * 1024.0 / fileBytes;
    }
}

void BM_StartToMainWindow(benchmark::State& state) {
    RunPairs(state, nullptr, nullptr);
}
BENCHMARK(BM_StartToMainWindow)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_OpenHourScoreToItsWindow(benchmark::State& state) {
    RunPairs(state, sHourScore.c_str(), sHourWav.c_str());
}
BENCHMARK(BM_OpenHourScoreToItsWindow)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--bare-window") == 0)
        return BareWindow(argv[2], argc >= 4 ? argv[3] : nullptr);
    if (argc == 4 && std::strcmp(argv[1], "--make-score") == 0) return MakeScore(argv[2], argv[3]);

    sSelf = fs::canonical("/proc/self/exe").string();
    char pattern[] = "/tmp/bench_user_road.XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    sFolder = pattern;
    // The children's own user folders, as scripts/run gives its screenshot runs.
    const fs::path home = sFolder / "home";
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    setenv("ZONOSCRIBE_USER_DIR", (home / "Zonoscribe").c_str(), 1);
    sHourWav = sFolder / "hour.wav";
    sHourScore = sFolder / "Hour.zks";
    int status = WriteHourWav(sHourWav) ? 0 : 1;
    if (status == 0) {
        // The tool writes with an application folder of its own.
        const fs::path tool = sFolder / "tool";
        fs::create_directories(tool);
        setenv("ZONOSCRIBE_APP_DIR", tool.c_str(), 1);
        status = RunChild({sSelf, "--make-score", sHourScore.string(), sHourWav.string()}).status;
        unsetenv("ZONOSCRIBE_APP_DIR");
    }
    if (status != 0) {
        std::fprintf(stderr, "bench_user_road: the one-hour Score could not be written\n");
    } else {
        // One start beforehand: the first start makes the user's folders.
        RunChild(ProgramArguments(nullptr));
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) status = 1;
        if (status == 0) benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    std::error_code ec;
    fs::remove_all(sFolder, ec);
    return status;
}
