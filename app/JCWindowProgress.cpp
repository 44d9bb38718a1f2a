/*
 * Shows one shared progress window and drives its message and bar. The static functions reach the
 * panel through LivePanel, which gives null once the window is gone, so calls before the first
 * Show or after shut-down fall through. Simulated progress and waits run in short sleeps on the
 * calling thread and return only when the time is over.
 */
#include "app/JCWindowProgress.h"

#include <algorithm>
#include <cmath>

#include "app/CApplication.h"
#include "app/CUtilWindow.h"
#include "objects/plugin/WKServices.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/windows/JCWindowPlacement.h"

namespace {

constexpr int kDesignWidth = 400;
constexpr int kDesignHeight = 110;
// Follows every edge of the panel.
constexpr unsigned int kBindAll = 7;
constexpr double kStepsPerSecond = 20.0;
constexpr int kMinSteps = 2;
constexpr double kWaitStep = 1.0 / kStepsPerSecond;

int StepsOf(double* seconds) {
    if (!(*seconds > 0.0)) *seconds = 1.0;
    return std::max(kMinSteps, static_cast<int>(std::floor(kStepsPerSecond * *seconds + 0.5)));
}

// The window is deleted by the utility windows' manager at shut-down: the safe pointers forget it
// then.
juce::Component::SafePointer<CUtilWindow> sWindow;
juce::Component::SafePointer<CPanelProgress> sPanel;

CPanelProgress* LivePanel() {
    return sWindow != nullptr ? sPanel.getComponent() : nullptr;
}

// Read only when the window is made, so a later change of language or text domain leaves the title
// as it was.
juce::String ProgressTitle() {
    const juce::String name = CApplication::sShared != nullptr
                                  ? CApplication::sShared->getApplicationName()
                                  : juce::String("Zonoscribe");
    return name + " " + juce::String(WKLocaleGetString("Process"));
}

}  // namespace

CPanelProgress::CPanelProgress() : fBar(1.0) {
    addAndMakeVisible(fMessage);
    addAndMakeVisible(fBar);
    setSize(kDesignWidth, kDesignHeight);
}

CPanelProgress::~CPanelProgress() = default;

void CPanelProgress::resized() {
    // Positions are in design coordinates: 20 + 360 + 20 fills the width of 400. The resizer
    // carries them over to the panel's present bounds.
    const JCAutoResizer resizer({0, 0, kDesignWidth, kDesignHeight}, getLocalBounds(), 0);
    resizer.SetBounds(&fMessage, 20, 16, 360, 40, kBindAll);
    resizer.SetBounds(&fBar, 20, 66, 360, 20, kBindAll);
}

void CPanelProgress::Show(bool show) {
    if (show) {
        fMessage.setText({}, juce::dontSendNotification);
        fBar.setProgressValue(0.0);
    }
    fStartTime = 0.0;
}

void CPanelProgress::SetMessage(const juce::String& message) {
    fMessage.setText(message, juce::dontSendNotification);
}

void CPanelProgress::SetProgress(double value) {
    const double maximum = fBar.getMaximum();
    fBar.setProgressValue(value > 0.0 ? std::min(value, maximum) : 0.0);
}

// Counting from 1 makes the last step exactly full. With 0.5 seconds the bar goes 0.1, 0.2 and so
// on to 1, with a sleep of 0.05 after each.
void CPanelProgress::SimulateProgress(double seconds) {
    const int steps = StepsOf(&seconds);
    for (int i = 1; i <= steps; ++i) {
        SetProgress(static_cast<double>(i) / steps);
        JCDelay(seconds / steps);
    }
}

void CPanelProgress::SimulateWait(double seconds) {
    const int steps = StepsOf(&seconds);
    for (int i = 0; i < steps; ++i) JCDelay(kWaitStep);
}

void CPanelProgress::SetIndeterminate() {
    SetProgress(fBar.getMaximum());
}

void JCWindowProgress::Show(const juce::String& message, unsigned int) {
    if (LivePanel() == nullptr) {
        auto* panel = new CPanelProgress;
        // The window owns the panel and the utility windows' manager deletes the window, so the
        // two static pointers only watch and must not delete.
        auto* window = new CUtilWindow(panel, ProgressTitle(), kWidth, kHeight, false);
        window->setResizeLimits(kWidth, kHeight, kMaxSide, kMaxSide);
        window->setAlwaysOnTop(true);
        sWindow = window;
        sPanel = panel;
    }
    // The panel is cleared before the window comes up, so that the last run's text and progress do
    // not show again; the message has to follow, since clearing would wipe it.
    sPanel->Show(true);
    sWindow->Show(true);
    sPanel->SetMessage(message);
}

// Both objects outlive the hiding, and the next Show uses them again.
void JCWindowProgress::Hide() {
    if (LivePanel() == nullptr) return;
    sWindow->Show(false);
    sPanel->Show(false);
}

void JCWindowProgress::SetMessage(const juce::String& message) {
    if (CPanelProgress* panel = LivePanel()) panel->SetMessage(message);
}

void JCWindowProgress::SetProgress(double value) {
    if (CPanelProgress* panel = LivePanel()) panel->SetProgress(value);
}

void JCWindowProgress::SetIndeterminate() {
    if (CPanelProgress* panel = LivePanel()) panel->SetIndeterminate();
}

void JCWindowProgress::SimulateProgress(double seconds) {
    if (CPanelProgress* panel = LivePanel()) panel->SimulateProgress(seconds);
}

void JCWindowProgress::SimulateWait(double seconds) {
    if (CPanelProgress* panel = LivePanel()) panel->SimulateWait(seconds);
}

CUtilWindow* JCWindowProgress::Window() {
    return sWindow.getComponent();
}

CPanelProgress* JCWindowProgress::Panel() {
    return LivePanel();
}
