/*
 * Connects a JUCE component to a platform view that it owns and that may be created late. Until a
 * completion call has made the view, painting, repainting and resizing do nothing; afterwards
 * JUCE's paint goes through the view and comes back as nativeViewPaint. Mouse callbacks are
 * wrapped with their kind and reach the derived class by two routes, of which only the one for
 * presses, drags, releases and double clicks is filtered.
 */
#include "widgets/native/JCNativeComponent.h"

#include "widgets/native/JCNativeViewLinux.h"

JCNativeComponent::JCNativeComponent() {
    // JUCE then sets no clip to the component's bounds before paint, so the drawing itself has to
    // keep inside them.
    setPaintingIsUnclipped(true);
}

JCNativeComponent::JCNativeComponent(juce::TopLevelWindow* window) : JCNativeComponent() {
    // The derived class is not built yet, so its nativeViewResized can't be called: the view is
    // made without it, and the first size given later reaches it through resized().
    fWindow = window;
    fView = JCNativeViewCreate(this, window);
}

JCNativeComponent::~JCNativeComponent() {
    JCNativeViewDelete(fView);
}

// The view is made once: a later call with another window changes neither the view nor fWindow.
bool JCNativeComponent::completeCreationLow(juce::TopLevelWindow* window) {
    if (fView == nullptr) {
        fWindow = window;
        fView = JCNativeViewCreate(this, window);
        // Sizes set before the view existed were not reported to the derived class, so the current
        // one is delivered now.
        resized();
        repaint();
    }
    return fView != nullptr;
}

bool JCNativeComponent::completeCreationIfNeeded() {
    juce::TopLevelWindow* window = findParentComponentOfClass<juce::TopLevelWindow>();
    return window != nullptr && completeCreationLow(window);
}

void JCNativeComponent::completeCreationOnAllChildren(juce::Component* component,
                                                      juce::TopLevelWindow* window,
                                                      bool recursive) {
    if (component == nullptr) return;
    if (window == nullptr) {
        // The window is settled once here and handed down, so the recursion needn't search again.
        window = dynamic_cast<juce::TopLevelWindow*>(component);
        if (window == nullptr) {
            window = component->findParentComponentOfClass<juce::TopLevelWindow>();
        }
        if (window == nullptr) return;
    }
    for (juce::Component* child : component->getChildren()) {
        if (auto* native = dynamic_cast<JCNativeComponent*>(child)) {
            native->completeCreationLow(window);
        }
        // Children that aren't native are descended into as well, as native ones may sit deeper
        // inside them.
        if (recursive && child->getNumChildComponents() > 0) {
            completeCreationOnAllChildren(child, window, true);
        }
    }
}

void JCNativeComponent::repaint() {
    if (fView != nullptr) JCNativeViewRepaint(fView);
}

void JCNativeComponent::repaint(int, int, int, int) {
    repaint();
}

void JCNativeComponent::repaint(const juce::Rectangle<int>&) {
    repaint();
}

void JCNativeComponent::mouseMoved(const JCMouseEvent&) {}

void JCNativeComponent::completeDragFileToSystem(const juce::File&) {}

bool JCNativeComponent::startDragFileToSystem(void* source, const char* fileType) {
    return JCNativeViewStartDragFileToSystem(source, fileType);
}

void JCNativeComponent::mouseEnter(const juce::MouseEvent& event) {
    mouseMoved(JCMouseEvent(event, kJCMouseEnter));
}

void JCNativeComponent::mouseMove(const juce::MouseEvent& event) {
    mouseMoved(JCMouseEvent(event, kJCMouseMove));
}

void JCNativeComponent::mouseExit(const juce::MouseEvent& event) {
    mouseMoved(JCMouseEvent(event, kJCMouseExit));
}

void JCNativeComponent::mouseDown(const juce::MouseEvent& event) {
    mouseEventLow(JCMouseEvent(event, kJCMouseDown));
}

void JCNativeComponent::mouseDrag(const juce::MouseEvent& event) {
    mouseEventLow(JCMouseEvent(event, kJCMouseDrag));
}

void JCNativeComponent::mouseUp(const juce::MouseEvent& event) {
    mouseEventLow(JCMouseEvent(event, kJCMouseUp));
}

void JCNativeComponent::mouseDoubleClick(const juce::MouseEvent& event) {
    mouseEventLow(JCMouseEvent(event, kJCMouseDoubleClick));
}

void JCNativeComponent::mouseEventLow(const JCMouseEvent& event) {
    // An event the filter turns down is dropped and never reaches mouseEvent.
    if (fDragFilter.accept(event)) mouseEvent(event);
}

void JCNativeComponent::paint(juce::Graphics& g) {
    // Needs no check here: JCNativeViewPaint draws nothing for a null view.
    JCNativeViewPaint(fView, g);
}

void JCNativeComponent::resized() {
    if (fView != nullptr) {
        // The size is in the component's own units, not multiplied by the display scale.
        nativeViewResized(ZGSize{static_cast<double>(getWidth()), static_cast<double>(getHeight())});
    }
}

void JCNativeComponent::visibilityChanged() {}
