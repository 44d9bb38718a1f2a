/*
 * Sorts JUCE's mouse callbacks into two paths and tests modifier keys for exact combinations.
 * Enter, move and exit go straight to mouseMoved; down, drag, up and double-click pass through the
 * drag filter before they reach mouseEvent. The modifier tests share one masking step, whether the
 * state comes from an event or from the keyboard.
 */
#include "widgets/controller/JCController.h"

#include "widgets/controller/JCMouseButtons.h"

namespace {

unsigned Keys(const juce::ModifierKeys& m) {
    // Raw flags also hold the pressed mouse buttons. Without the mask no exact test could succeed
    // during a drag.
    return static_cast<unsigned>(m.getRawFlags()) & kJCModifierKeysMask;
}

}  // namespace

bool JCModifiersExactOR(const juce::ModifierKeys& m, unsigned a, unsigned b) {
    const unsigned keys = Keys(m);
    return keys == a || keys == b || keys == (a | b);
}

bool JCModifiersExactXOR(const juce::ModifierKeys& m, unsigned a, unsigned b) {
    const unsigned keys = Keys(m);
    // When a equals b both comparisons agree, so the result is false even if that key is held.
    return (keys == a) != (keys == b);
}

bool JCModifiersExactAND(const juce::ModifierKeys& m, unsigned a, unsigned b) {
    return Keys(m) == (a | b);
}

bool JCKeyIsModifiersExactOR(unsigned a, unsigned b) {
    return JCModifiersExactOR(juce::ModifierKeys::getCurrentModifiers(), a, b);
}

bool JCKeyIsModifiersExactXOR(unsigned a, unsigned b) {
    return JCModifiersExactXOR(juce::ModifierKeys::getCurrentModifiers(), a, b);
}

bool JCKeyIsModifiersExactAND(unsigned a, unsigned b) {
    return JCModifiersExactAND(juce::ModifierKeys::getCurrentModifiers(), a, b);
}

bool JCMouseEvent::isGlobalLeftDown() {
    return JCGetCurrentMouseButtonStateLeft();
}

bool JCMouseEvent::isGlobalRightDown() {
    return JCGetCurrentMouseButtonStateRight();
}

bool JCMouseDragFilter::accept(const JCMouseEvent& event) {
    const juce::Point<int> position = event.getPosition();
    // After a press at (10,5), a drag at (10,5) is dropped, one at (11,5) passes, and a return to
    // (10,5) passes again because only the latest position is kept.
    if (event.mouseState == kJCMouseDrag && position == fLast) return false;
    fLast = position;
    return true;
}

void JCController::mouseMoved(const JCMouseEvent&) {}

void JCController::mouseEnter(const juce::MouseEvent& event) {
    mouseMoved(JCMouseEvent(event, kJCMouseEnter));
}

void JCController::mouseMove(const juce::MouseEvent& event) {
    mouseMoved(JCMouseEvent(event, kJCMouseMove));
}

void JCController::mouseExit(const juce::MouseEvent& event) {
    mouseMoved(JCMouseEvent(event, kJCMouseExit));
}

void JCController::mouseDown(const juce::MouseEvent& event) {
    mouseEventLow(JCMouseEvent(event, kJCMouseDown));
}

void JCController::mouseDrag(const juce::MouseEvent& event) {
    mouseEventLow(JCMouseEvent(event, kJCMouseDrag));
}

void JCController::mouseUp(const juce::MouseEvent& event) {
    mouseEventLow(JCMouseEvent(event, kJCMouseUp));
}

void JCController::mouseDoubleClick(const juce::MouseEvent& event) {
    mouseEventLow(JCMouseEvent(event, kJCMouseDoubleClick));
}

void JCController::mouseEventLow(const JCMouseEvent& event) {
    // The filter stores the position first, so lastMousePosition() called inside mouseEvent
    // already gives the current event's position, not the previous one.
    if (fDragFilter.accept(event)) mouseEvent(event);
}

void JCController::sendHasChangedMessage() {
    // JUCE's checked call walks the list from the last added to the first and stops when the
    // bail-out checker finds the component deleted.
    juce::Component::BailOutChecker checker(this);
    listeners.callChecked(checker, [this](Listener& l) { l.controllerChanged(this); });
}
