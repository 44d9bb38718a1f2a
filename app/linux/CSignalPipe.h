#pragma once

#include <functional>

// Turns SIGINT, SIGTERM and SIGHUP into one call on the message thread: the handlers only write
// the signal's number into a pipe whose reading end JUCE's event loop watches. JUCE's own SIGINT
// handler quits without asking about unsaved documents, and SIGTERM and SIGHUP would kill the
// program with them; through the pipe every one of them becomes a quit request that closes
// documents in order. One instance at a time; message thread only.
class CSignalPipe {
public:
    // Installs the handlers and watches the pipe; onSignal runs on the message thread for every
    // signal caught. Installed() tells whether the pipe could be made.
    explicit CSignalPipe(std::function<void(int signal)> onSignal);
    // Restores the handlers found before, stops watching and closes the pipe.
    ~CSignalPipe();
    CSignalPipe(const CSignalPipe&) = delete;
    CSignalPipe& operator=(const CSignalPipe&) = delete;

    bool Installed() const { return fReadFd >= 0; }

    // Makes JUCE's event loop wake up once, calling nothing. JUCE's main loop looks at its quit
    // flag only after a wake-up in which it dispatched something, and a quit asked for from
    // inside a callback that ran a nested modal loop (a question answered before the quit) can
    // leave it asleep with the flag set; and once quitting, JUCE posts no more messages to wake
    // it.
    void WakeEventLoop();

private:
    void Drain();

    std::function<void(int)> fOnSignal;
    int fReadFd = -1;
};
