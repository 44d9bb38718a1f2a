/*
 * Starts the program as a child whose standard error is a pipe, and gathers what arrives into one
 * growing text. WaitForLog and WaitForExit both draw on ReadSome, so what one has read stays there
 * for the other. A positive fPid means a child not yet reaped; WaitForExit sets it to −1 after
 * reaping, so Signal and the destructor do not touch a process id the system may have given out
 * again.
 */
#include "tests/app/ProgramProcess.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

extern char** environ;

ProgramProcess::ProgramProcess(const std::vector<std::string>& arguments) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    setenv("ZONOSCRIBE_LOG", "stderr", 1);
    std::string program = ZONOSCRIBE_PROGRAM_PATH;
    std::vector<std::string> texts = arguments;
    // The pointers go into program and texts, which must stay unchanged until the spawn.
    std::vector<char*> argv{program.data()};
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    if (posix_spawn(&fPid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        // A failed spawn leaves the id unspecified, and Started() goes by it.
        fPid = -1;
    }
    unsetenv("ZONOSCRIBE_LOG");
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end too, the pipe would never report its end, and
    // WaitForExit would read on until its time ran out.
    close(fds[1]);
    fLog = fds[0];
}

int RunProgramToScreenshot(const std::string& picture, const std::vector<std::string>& arguments,
                           std::string* log) {
    std::vector<std::string> all{"--screenshot", picture};
    all.insert(all.end(), arguments.begin(), arguments.end());
    ProgramProcess program(all);
    // A failed start leaves *log as it was.
    if (!program.Started()) return -1;
    const int status = program.WaitForExit(180);
    *log = program.Text();
    return status;
}

ProgramProcess::~ProgramProcess() {
    if (fPid > 0) {
        // SIGKILL cannot be caught or ignored, so the wait without a limit that follows does end.
        kill(fPid, SIGKILL);
        waitpid(fPid, nullptr, 0);
    }
    if (fLog >= 0) close(fLog);
}

bool ProgramProcess::WaitForLog(const std::string& text, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The search covers the whole log so far: a text that came before the call succeeds at once,
    // without reading.
    while (fText.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return false;
    }
    return true;
}

void ProgramProcess::Signal(int signal) {
    if (fPid > 0) kill(fPid, signal);
}

int ProgramProcess::WaitForExit(int seconds) {
    if (fPid <= 0) return -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The log ends when the program does (its descendants, if any, hold no copy of it).
    while (std::chrono::steady_clock::now() < end) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (!ReadSome(static_cast<int>(left.count()))) break;
    }
    int status = 0;
    // The log's end comes just before the exit: the reap waits for it, bounded by the time.
    for (;;) {
        if (waitpid(fPid, &status, WNOHANG) == fPid) {
            fPid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        // fPid stays set here, so the destructor still kills and reaps the child.
        if (std::chrono::steady_clock::now() >= end) return -1;
        usleep(100000);
    }
}

bool ProgramProcess::ReadSome(int milliseconds) {
    pollfd p{fLog, POLLIN, 0};
    // poll also wakes when the writer has closed; read then gives 0, which is the end of the log.
    if (poll(&p, 1, milliseconds) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(fLog, buffer, sizeof(buffer));
    if (n <= 0) return false;
    fText.append(buffer, static_cast<size_t>(n));
    return true;
}
