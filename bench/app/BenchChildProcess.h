#pragma once

// The benchmarks that time a program as a process of its own: its run from its start to its exit,
// in wall time, with its peak resident size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct ChildRun {
    double seconds = 0.0;
    long maxResidentKiB = 0;
    int status = -1;
};

// Runs the program with the arguments, its output added to the log file (one of the benchmark's
// own folder, so that a failed start can be told why); its wall time and peak resident size.
inline ChildRun RunChild(const std::vector<std::string>& arguments,
                         const std::filesystem::path& log) {
    ChildRun run;
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (out < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(out, STDERR_FILENO) < 0) _exit(126);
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

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The runs of two programs interleaved, one pair an iteration.
struct PairedRuns {
    std::vector<double> firstSeconds;
    std::vector<double> secondSeconds;
    long firstResidentKiB = 0;
    long secondResidentKiB = 0;
};

// Runs both sides once an iteration, the first one first; the iteration's time is the first
// side's. False, with the state skipped, when a run failed.
inline bool RunPairedChildren(benchmark::State& state, const std::function<ChildRun()>& first,
                              const std::function<ChildRun()>& second, PairedRuns* runs) {
    for (auto _ : state) {
        const ChildRun a = first();
        const ChildRun b = second();
        if (a.status != 0 || b.status != 0) {
            state.SkipWithError("a child process failed");
            return false;
        }
        runs->firstSeconds.push_back(a.seconds);
        runs->secondSeconds.push_back(b.seconds);
        runs->firstResidentKiB = std::max(runs->firstResidentKiB, a.maxResidentKiB);
        runs->secondResidentKiB = std::max(runs->secondResidentKiB, b.maxResidentKiB);
        state.SetIterationTime(a.seconds);
    }
    return true;
}

// Points the children's user folders into the home folder given, as scripts/run gives its
// screenshot runs their own.
inline void SetChildUserFolders(const std::filesystem::path& home) {
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    setenv("ZONOSCRIBE_USER_DIR", (home / "Zonoscribe").c_str(), 1);
}
