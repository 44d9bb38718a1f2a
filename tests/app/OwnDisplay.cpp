#include "tests/app/OwnDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace {

// A loaded machine can take a while to start a server; a healthy one answers in a second.
constexpr int kServerDeadlineMs = 30000;

// Reads the display number the server writes once it accepts connections; empty when it did not
// within the deadline.
std::string ReadDisplayNumber(int fd) {
    std::string text;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerDeadlineMs);
    while (text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) return {};
        pollfd waiting{fd, POLLIN, 0};
        const int ready = poll(&waiting, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return {};
        char buffer[32];
        const ssize_t got = read(fd, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return {};
        text.append(buffer, static_cast<size_t>(got));
    }
    return text.substr(0, text.find('\n'));
}

bool PublishWorkArea(const std::string& name, int width, int height) {
    Display* display = XOpenDisplay(name.c_str());
    if (display == nullptr) return false;
    const Atom workArea = XInternAtom(display, "_NET_WORKAREA", False);
    const long area[4] = {0, 0, width, height};
    XChangeProperty(display, DefaultRootWindow(display), workArea, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(area), 4);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

// The servers of the cases that ended, stopped when the process exits.
std::vector<pid_t>& ServersToStop() {
    static std::vector<pid_t> sServers;
    return sServers;
}

void StopServers() {
    for (const pid_t pid : ServersToStop()) {
        kill(pid, SIGTERM);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    ServersToStop().clear();
}

}  // namespace

OwnDisplay::OwnDisplay(int width, int height) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        fFailure = std::string("no pipe: ") + std::strerror(errno);
        return;
    }
    // The server's end must survive the exec: a copy of it without the close-on-exec flag.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    constexpr int kServerFd = 3;
    posix_spawn_file_actions_adddup2(&actions, fds[1], kServerFd);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> arguments = {"Xvfb",      "-displayfd", std::to_string(kServerFd),
                                          "-screen",   "0",          screen,
                                          "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        fFailure = std::string("Xvfb did not start: ") + std::strerror(spawned);
        return;
    }
    fPid = pid;
    const std::string number = ReadDisplayNumber(fds[0]);
    close(fds[0]);
    if (number.empty()) {
        fFailure = "Xvfb gave no display number in time";
        return;
    }
    const std::string name = ":" + number;
    if (!PublishWorkArea(name, width, height)) {
        fFailure = "the display " + name + " did not answer";
        return;
    }
    if (const char* previous = std::getenv("DISPLAY")) {
        fHadDisplay = true;
        fPreviousDisplay = previous;
    }
    setenv("DISPLAY", name.c_str(), 1);
    fName = name;
}

void OwnDisplay::Stop() {
    if (fPid <= 0) return;
    kill(fPid, SIGTERM);
    int status = 0;
    while (waitpid(fPid, &status, 0) < 0 && errno == EINTR) {
    }
    fPid = -1;
}

OwnDisplay::~OwnDisplay() {
    if (!fName.empty()) {
        if (fHadDisplay) {
            setenv("DISPLAY", fPreviousDisplay.c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
    }
    if (fPid <= 0) return;
    // A program-wide JUCE initialiser may still hold its connection to the server, which it
    // closes only when the cases are over: a server stopped under it ends the process with an
    // error. The server goes at the exit, after every initialiser.
    if (ServersToStop().empty()) std::atexit(StopServers);
    ServersToStop().push_back(fPid);
}
