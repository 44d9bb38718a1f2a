// The X11 declarations of JUCE's own windowing: this file alone includes them, outside the
// library's precompiled header and batches (app/CMakeLists.txt).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "app/linux/CDisplayEvents.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace {

std::atomic<CDisplayEvents::LastWords> sLastWords{nullptr};
std::atomic<int> sLostExitCode{1};

void WriteToStandardError(const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(STDERR_FILENO, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        written += static_cast<size_t>(n);
    }
}

// Xlib's handler of a broken connection. It never returns: Xlib would exit() after it.
int EndOnDisplayLost(::Display*) {
    const char* name = std::getenv("DISPLAY");
    std::string text = "# The connection to the display";
    if (name != nullptr && *name != 0) text += " \"" + std::string(name) + "\"";
    text += " was lost: Zonoscribe ends now.\n";
    const CDisplayEvents::LastWords lastWords = sLastWords.load();
    // The documents and the exports belong to the message thread.
    if (lastWords != nullptr && juce::MessageManager::existsAndIsCurrentThread())
        text += lastWords();
    WriteToStandardError(text);
    ::_exit(sLostExitCode.load());
}

}  // namespace

CDisplayEvents::CDisplayEvents() {
    startTimer(kPeriodMs);
}

CDisplayEvents::~CDisplayEvents() {
    stopTimer();
}

int CDisplayEvents::DispatchQueued() {
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr) return 0;
    int queued = 0;
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        // QueuedAlready: what Xlib holds, without reading the connection.
        queued = juce::X11Symbols::getInstance()->xEventsQueued(display, QueuedAlready);
    }
    if (queued > 0) {
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(
            juce::X11Symbols::getInstance()->xConnectionNumber(display));
    }
    return queued;
}

bool CDisplayEvents::DisplayReachable() {
    const juce::XWindowSystem* system = juce::XWindowSystem::getInstance();
    return system != nullptr && system->getDisplay() != nullptr;
}

void CDisplayEvents::EndWhenDisplayLost(LastWords lastWords, int exitCode) {
    sLastWords.store(lastWords);
    sLostExitCode.store(exitCode);
    juce::X11Symbols::getInstance()->xSetIOErrorHandler(&EndOnDisplayLost);
}

void CDisplayEvents::timerCallback() {
    DispatchQueued();
}
