#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/geometry/ZGPoint.h"
#include "widgets/controller/JCController.h"
#include "widgets/native/JCNativeView.h"

class ZGContext;
class ZGImage;

// The bridge between JUCE and the graphics library: a component whose drawing is done by
// nativeViewPaint into a ZGContext (y up, in points) over a view of its own. The view exists only
// once the component sits in a top-level window and a completion call ran: before that nothing is
// drawn, nothing repainted and nativeViewResized is not called. Mouse events arrive as in
// JCController: enter, move and exit in mouseMoved, the others in mouseEvent through the drag
// filter.
class JCNativeComponent : public juce::Component {
public:
    JCNativeComponent();
    // Creates the view at once for that window (nativeViewResized follows with the first size).
    explicit JCNativeComponent(juce::TopLevelWindow* window);
    ~JCNativeComponent() override;

    // Creates the view when there is none (for that window) and sizes it; whether a view exists.
    bool completeCreationLow(juce::TopLevelWindow* window);
    // The same for the parent top-level window; false when there is none.
    bool completeCreationIfNeeded();
    // Completes every direct child that is a native component (descending into children that have
    // children when recursive). Without a window: the component itself when it is a top-level
    // window, else its parent one; nothing when there is none.
    static void completeCreationOnAllChildren(juce::Component* component,
                                              juce::TopLevelWindow* window, bool recursive);
    bool hasNativeView() const { return fView != nullptr; }
    JCNativeView* getNativeView() const { return fView; }

    virtual void nativeViewResized(const ZGSize& size) = 0;
    virtual void nativeViewPaint(const ZGContext& context) = 0;
    // JUCE's repaint is not virtual: these hide it, and each repaints the whole component once a
    // view exists (the rectangle is not used), nothing before.
    void repaint();
    void repaint(int x, int y, int width, int height);
    void repaint(const juce::Rectangle<int>& area);
    virtual void mouseEvent(const JCMouseEvent& event) = 0;
    virtual void mouseMoved(const JCMouseEvent& event);
    virtual void completeDragFileToSystem(const juce::File& folder);

    // X11 offers no promised-file drag: always false, and completeDragFileToSystem is never
    // called.
    bool startDragFileToSystem(void* source, const char* fileType);

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

private:
    void mouseEventLow(const JCMouseEvent& event);

    JCNativeView* fView = nullptr;
    juce::TopLevelWindow* fWindow = nullptr;
    JCMouseDragFilter fDragFilter;
};
