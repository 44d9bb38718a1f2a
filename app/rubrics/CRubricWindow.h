#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/CCommandTargets.h"
#include "app/rubrics/CRubrics.h"
#include "widgets/idle/JCIdlingCenter.h"

class CRubricBase;

// One small always-on-top window of rubrics at the right edge of the screen: it shows one of its
// rubrics at a time, takes that rubric's title as its name, hides instead of closing, passes the
// commands to the active document's window (to the application's while no document is active)
// while it has the keyboard focus, and gives its current rubric the idle calls while it is on
// screen. It owns its rubrics (children of its content). A window of
// several rubrics shows a row of tabs above them, one a rubric, named by its title: the rubrics
// share one place on the screen, and the tabs show which ones are there and how to reach them.
// Main thread only.
class CRubricWindow : public juce::DocumentWindow,
                      public CAppCommandTarget,
                      public JCIdlingClient,
                      public CRubricWindowPort {
public:
    // On the desktop, not yet visible; the native title bar with only the close button.
    explicit CRubricWindow(bool resizable);
    ~CRubricWindow() override;
    CRubricWindow(const CRubricWindow&) = delete;
    CRubricWindow& operator=(const CRubricWindow&) = delete;

    // Takes the rubric (null: nothing), hidden, over the whole content; the first rubric of the
    // window is shown at once, with the window.
    void AddRubricOwned(CRubricBase* rubric);
    // False for number 0 or a number the window does not hold.
    bool FindRubricIndexByCmdID(int number, unsigned int* index) const;
    int GetRubricCount() const { return fRubrics.size(); }
    CRubricBase* GetRubric(int index) const { return fRubrics[index]; }
    // Null when no rubric is current.
    CRubricBase* GetCurrentRubric() const;
    juce::Component& GetRubricsContent() { return fContent; }
    // The rubric's tab (null when the window holds a single rubric, or not that one).
    juce::Button* GetRubricTab(int index) const;

    // The height of the row of tabs of a window of several rubrics.
    static constexpr int kTabRowHeight = 22;

    bool IsRubricVisible(int number) const override;
    // Showing makes the rubric current and shows the window; hiding hides the window, whichever
    // rubric it shows. Numbers the window does not hold are ignored.
    void SetRubricVisible(int number, bool show) override;
    void HoldVisibility() override;
    void RestoreVisibility() override;

    // As the active document's window answers and runs the command, when there is one: a
    // palette never takes the document's shortcuts away from it. The keys that a focused field
    // of a rubric uses never reach the commands. Otherwise as the application's commands.
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    bool perform(const InvocationInfo& info) override;

    void visibilityChanged() override;
    void resized() override;
    void closeButtonPressed() override;
    void idlingCallback() override;

private:
    void PlaceRubrics();

    juce::Component fContent;
    juce::OwnedArray<juce::TextButton> fTabs;
    juce::Array<CRubricBase*> fRubrics;
    int fCurrentIndex = -1;
    bool fHeldVisibility = false;
};
