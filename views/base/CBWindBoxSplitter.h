#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/controller/JCController.h"

class CBWindBox;
class CBWindow;

// The control between a box and the one below it: pressed and dragged, it moves their boundary,
// never closer than 68 pixels to the far edge of either box (measured on the boundary itself,
// so a control grabbed above or below the boundary keeps the same margins). What the gestures do is
// the kind's.
class CBWindBoxSplitter : public JCController {
public:
    CBWindBoxSplitter(CBWindow* window, CBWindBox* box);

    virtual void DrawController(juce::Graphics& g, bool pressed) = 0;
    virtual void DoActionStartDragging(CBWindow* window, unsigned int index) = 0;
    virtual void DoActionCurrDragging(CBWindow* window, unsigned int index, int dy) = 0;
    virtual void DoActionAfterMouseUp(CBWindow* window, unsigned int index) = 0;
    virtual void DoActionAfterDClick(CBWindow* window, unsigned int index) = 0;

    void mouseEvent(const JCMouseEvent& event) override;
    void paint(juce::Graphics& g) override;

    bool IsPressed() const { return fPressed; }
    bool IsDraggingAllowed() const { return fDraggingAllowed; }

protected:
    // The key modifiers of the event being handled (shift, ctrl, alt and command only).
    unsigned int GetEventModifiers() const { return fEventModifiers; }

private:
    CBWindow* fWindow;
    CBWindBox* fBox;
    int fBoxIndex = -1;
    bool fPressed = false;
    bool fDraggingAllowed = false;
    int fLowestY = 0;
    int fHighestY = 0;
    int fLastY = 0;
    unsigned int fEventModifiers = 0;
};

// The resizer: drags resize; alt held from press to release splits the box in halves instead;
// a plain double-click closes the box (never the last one).
class CBWindBoxResizer : public CBWindBoxSplitter {
public:
    using CBWindBoxSplitter::CBWindBoxSplitter;

    void DrawController(juce::Graphics& g, bool pressed) override;
    void DoActionStartDragging(CBWindow* window, unsigned int index) override;
    void DoActionCurrDragging(CBWindow* window, unsigned int index, int dy) override;
    void DoActionAfterMouseUp(CBWindow* window, unsigned int index) override;
    void DoActionAfterDClick(CBWindow* window, unsigned int index) override;

    bool IsSplitMode() const { return fSplitMode; }

private:
    bool fSplitMode = false;
};

// The separator: resizing only.
class CBWindBoxSeparator : public CBWindBoxSplitter {
public:
    using CBWindBoxSplitter::CBWindBoxSplitter;

    void DrawController(juce::Graphics& g, bool pressed) override;
    void DoActionStartDragging(CBWindow* window, unsigned int index) override;
    void DoActionCurrDragging(CBWindow* window, unsigned int index, int dy) override;
    void DoActionAfterMouseUp(CBWindow* window, unsigned int index) override;
    void DoActionAfterDClick(CBWindow* window, unsigned int index) override;
};
