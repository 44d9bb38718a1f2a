#pragma once

#include <sys/types.h>

#include <string>

// A virtual display of the case's own and of the size the case needs, whatever display the suite
// runs on: an Xvfb server started for the case, its root publishing the whole screen as the work
// area (_NET_WORKAREA) as a window manager does. DISPLAY names it while the object lives, so a
// case makes it before the harness starts JUCE. DISPLAY is given back at the end, and the server
// stopped when the process exits.
class OwnDisplay {
public:
    OwnDisplay(int width, int height);
    ~OwnDisplay();
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    // Whether the server answered and took DISPLAY; otherwise the reason is in Failure().
    bool Started() const { return fPid > 0 && !fName.empty(); }
    const std::string& Failure() const { return fFailure; }
    // Ends the server now, as the end of a session does (SIGTERM: the server drops every
    // connection), and waits for it to be gone; DISPLAY still names it. Nothing when none runs.
    void Stop();

private:
    pid_t fPid = -1;
    std::string fName;
    std::string fFailure;
    std::string fPreviousDisplay;
    bool fHadDisplay = false;
};
