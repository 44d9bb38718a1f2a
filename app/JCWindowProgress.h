#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/controls/JCLabel.h"
#include "widgets/controls/JCProgressBar.h"

class CUtilWindow;

// The seconds the closing step of the progress panel may keep it up after a show.
inline constexpr double kJCWaitingTimeStandard = 2.0;

// The content of the progress window: a message line over a progress bar counting to 1, laid out
// from a 400 × 110 design. Main thread only; simulated progress and waits block the caller.
class CPanelProgress : public juce::Component {
public:
    CPanelProgress();
    ~CPanelProgress() override;
    CPanelProgress(const CPanelProgress&) = delete;
    CPanelProgress& operator=(const CPanelProgress&) = delete;

    void resized() override;

    // Showing clears the message and the progress; both reset the start time. Hiding does not
    // wait: the caller needs the window gone when it returns.
    void Show(bool show);
    void SetMessage(const juce::String& message);
    // The value clamped to 0..maximum (0 for anything not above 0, a value that is not a number
    // among them); the bar shows value ÷ maximum, its moving look at 1.
    void SetProgress(double value);
    // The bar to full in steps of a twentieth of a second (at least 2), sleeping between them;
    // seconds not above 0 count as 1.
    void SimulateProgress(double seconds);
    // Sleeps of a twentieth of a second (at least 2) for about the seconds; not above 0 counts
    // as 1.
    void SimulateWait(double seconds);
    // The bar full: its moving look.
    void SetIndeterminate();

    const JCLabel& Message() const { return fMessage; }
    const JCProgressBar& Bar() const { return fBar; }
    double StartTime() const { return fStartTime; }

private:
    double fStartTime = 0.0;
    JCLabel fMessage;
    JCProgressBar fBar;
};

// The one shared progress window: an always-on-top utility window over a CPanelProgress, made by
// the first Show and deleted with the other utility windows at shut-down, after which it is
// forgotten (a later Show makes a new one). Every operation but Show does nothing while no
// window exists. Main thread only.
class JCWindowProgress {
public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 110;
    static constexpr int kMaxSide = 8192;

    // Makes the window on the first call (titled with the application's name and "Process" in
    // the current text domain), then clears the panel, brings the window to the front and shows
    // the message. The options have no effect.
    static void Show(const juce::String& message, unsigned int options);
    static void Hide();
    static void SetMessage(const juce::String& message);
    static void SetProgress(double value);
    static void SetIndeterminate();
    static void SimulateProgress(double seconds);
    static void SimulateWait(double seconds);

    // The window and its panel; null before the first show and once the window was deleted.
    static CUtilWindow* Window();
    static CPanelProgress* Panel();
};
