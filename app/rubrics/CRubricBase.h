#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/rubrics/CRubrics.h"

// The base of every rubric: a component with a title and the number of the command that shows
// it, which its rubric window lays out over its whole content and calls periodically while it is
// the window's current rubric and the window is on screen. Main thread only.
class CRubricBase : public juce::Component, public CRubricRefreshPort {
public:
    CRubricBase(const juce::String& title, int number);
    ~CRubricBase() override = default;
    CRubricBase(const CRubricBase&) = delete;
    CRubricBase& operator=(const CRubricBase&) = delete;

    const juce::String& GetTitle() const { return fTitle; }
    int GetNumber() const { return fNumber; }

    // The periodic work while shown [nothing].
    virtual void idlingCallbackSub() {}

    // A plain rubric has nothing to refresh.
    void NotifyForceRefresh() override {}

    // Whether the rubrics' manager shows this rubric and the rubric itself is visible; a rubric
    // that is not shown drops what it follows at the start of its idle work.
    bool IsRubricVisible() const;

private:
    juce::String fTitle;
    int fNumber;
};
