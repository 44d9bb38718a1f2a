// The program itself, out of process: a signal after the document opened ends it as a quit does,
// documents closed and the preferences and caches written.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/app/AppHarness.h"
#include "tests/kernel/FileTestSupport.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The running program with its log on a pipe.
class Program {
public:
    explicit Program(const std::string& document) {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        setenv("ZONOSCRIBE_LOG", "stderr", 1);
        std::string program = ZONOSCRIBE_PROGRAM_PATH;
        char* argv[] = {program.data(), const_cast<char*>(document.c_str()), nullptr};
        if (posix_spawn(&fPid, program.c_str(), &actions, nullptr, argv, environ) != 0) fPid = -1;
        unsetenv("ZONOSCRIBE_LOG");
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        fLog = fds[0];
    }
    ~Program() {
        if (fPid > 0) {
            kill(fPid, SIGKILL);
            waitpid(fPid, nullptr, 0);
        }
        if (fLog >= 0) close(fLog);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return fPid > 0; }
    // Reads the log until it holds the text or the time runs out.
    bool WaitForLog(const std::string& text, int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (fText.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return false;
        }
        return true;
    }
    // Sends the signal, reads the log to its end and waits for the exit; the exit status, or −1.
    int SignalAndWait(int signal, int seconds) {
        kill(fPid, signal);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end && ReadSome(100)) {
        }
        int status = 0;
        for (int i = 0; i < seconds * 10; ++i) {
            if (waitpid(fPid, &status, WNOHANG) == fPid) {
                fPid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            usleep(100000);
        }
        return -1;
    }
    const std::string& Text() const { return fText; }

private:
    // False at the end of the log or when nothing came within the time.
    bool ReadSome(int milliseconds) {
        pollfd p{fLog, POLLIN, 0};
        if (poll(&p, 1, milliseconds) <= 0) return false;
        char buffer[4096];
        const ssize_t n = read(fLog, buffer, sizeof(buffer));
        if (n <= 0) return false;
        fText.append(buffer, static_cast<size_t>(n));
        return true;
    }

    pid_t fPid = -1;
    int fLog = -1;
    std::string fText;
};

class AppSignals : public ::testing::TestWithParam<int> {};

TEST_P(AppSignals, EndTheProgramAsAQuitDoes) {
    PrepareHarnessFolders();
    const std::string sound = TestRoot() + "signal-tone.wav";
    const std::string score = TestRoot() + "signal.zks";
    ASSERT_TRUE(WriteToneWav(sound, 2.0));
    ASSERT_TRUE(WriteScoreInChild(score, sound));
    const std::string prefs = HarnessSettingsFolder() + "Zonoscribe-Prefs.plist";
    const std::string caches = HarnessSettingsFolder() + "Zonoscribe-Caches.xml";
    const std::string prefsBefore = ReadFileText(prefs);
    fs::remove(caches);

    Program program(score);
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.WaitForLog("Document Open:\"signal.zks\"", 120)) << program.Text();
    ASSERT_TRUE(program.WaitForLog("# Ok", 30)) << program.Text();
    EXPECT_EQ(program.SignalAndWait(GetParam(), 60), 0) << program.Text();
    EXPECT_NE(ReadFileText(prefs), prefsBefore);
    EXPECT_NE(ReadFileText(prefs).find("PortAudio"), std::string::npos);
    EXPECT_TRUE(fs::exists(caches));
}

INSTANTIATE_TEST_SUITE_P(Signals, AppSignals, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) {
                             return std::string(info.param == SIGTERM ? "Term" : "Interrupt");
                         });

}  // namespace
