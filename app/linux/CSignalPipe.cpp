#include "app/linux/CSignalPipe.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <juce_events/juce_events.h>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

// The writing end, read by the handler: a plain int that is set before the handlers are
// installed and cleared after they are removed.
volatile sig_atomic_t sWriteFd = -1;
struct sigaction sPrevious[kSignalCount];

// The byte that wakes the event loop and stands for no signal.
constexpr unsigned char kWakeByte = 0;

// Safe in a signal handler. A full pipe already holds a byte that wakes the loop: dropping this
// one loses nothing.
void WriteByte(unsigned char byte) {
    if (sWriteFd >= 0 && write(sWriteFd, &byte, 1) < 0) {
    }
}

void SignalHandler(int signal) {
    const int saved = errno;
    WriteByte(static_cast<unsigned char>(signal));
    errno = saved;
}

}  // namespace

CSignalPipe::CSignalPipe(std::function<void(int)> onSignal) : fOnSignal(std::move(onSignal)) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    fReadFd = fds[0];
    sWriteFd = fds[1];
    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction action {};
        action.sa_handler = &SignalHandler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(kSignals[i], &action, &sPrevious[i]);
    }
    juce::LinuxEventLoop::registerFdCallback(fReadFd, [this](int) { Drain(); });
}

CSignalPipe::~CSignalPipe() {
    if (fReadFd < 0) return;
    juce::LinuxEventLoop::unregisterFdCallback(fReadFd);
    for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &sPrevious[i], nullptr);
    const int writeFd = sWriteFd;
    sWriteFd = -1;
    close(writeFd);
    close(fReadFd);
    fReadFd = -1;
}

void CSignalPipe::WakeEventLoop() {
    WriteByte(kWakeByte);
}

void CSignalPipe::Drain() {
    unsigned char bytes[16];
    for (;;) {
        const ssize_t count = read(fReadFd, bytes, sizeof(bytes));
        if (count <= 0) break;
        for (ssize_t i = 0; i < count; ++i) {
            if (bytes[i] != kWakeByte) fOnSignal(bytes[i]);
        }
    }
}
