/*
 * Turns mouse gestures on the control between two stacked boxes into window calls that resize,
 * split or close them. mouseEvent stores the box index and the drag limits at the press and hands
 * each step to the DoAction methods of the concrete kind, which call the window's DoWindBox
 * methods. The later steps of a gesture work from what the press stored.
 */
#include "views/base/CBWindBoxSplitter.h"

#include <algorithm>

#include "app/CAppResources.h"
#include "views/base/CBWindBox.h"
#include "views/base/CBWindow.h"
#include "widgets/drawing/JCDrawing.h"

CBWindBoxSplitter::CBWindBoxSplitter(CBWindow* window, CBWindBox* box)
    : fWindow(window), fBox(box) {}

void CBWindBoxSplitter::mouseEvent(const JCMouseEvent& event) {
    if (!isEnabled() || fWindow == nullptr) return;
    if (!event.mods.isLeftButtonDown()) return;
    // The raw flags also carry the mouse button, so the mask is what lets the kinds compare with
    // alt alone or with 0.
    fEventModifiers = static_cast<unsigned int>(event.mods.getRawFlags()) & kJCModifierKeysMask;
    // Measured in the window, because a position within the control would shift as the control
    // moves with the boundary.
    const int y = fWindow->getLocalPoint(this, event.getPosition()).y;
    switch (event.mouseState) {
        case kJCMouseDown: {
            fBoxIndex = fWindow->GetWindBoxIndex(fBox);
            fDraggingAllowed = false;
            if (fBoxIndex >= 0 && fBoxIndex + 1 < fWindow->GetWindBoxCount()) {
                const CBWindBox* next = fWindow->GetWindBox(fBoxIndex + 1);
                // The limits hold for the boundary, wherever on the control it was grabbed.
                const int grab = y - fBox->getBottom();
                // With the box from 0 to 300, the next one ending at 500 and a grab at 303, grab
                // is 3 and the limits are 71 and 435, which keeps the boundary between 68 and 432.
                fLowestY = fBox->getY() + kCBWindBoxMinDragHeight + grab;
                fHighestY = next->getBottom() - kCBWindBoxMinDragHeight + grab;
                fDraggingAllowed = fLowestY < fHighestY;
                if (fDraggingAllowed) fLastY = y;
            }
            // Called even when no drag is allowed, as under the last box. An index of -1 becomes
            // the largest unsigned value, which the window's methods refuse.
            DoActionStartDragging(fWindow, static_cast<unsigned int>(fBoxIndex));
            fPressed = true;
            repaint();
            break;
        }
        case kJCMouseDrag: {
            if (!fDraggingAllowed) break;
            const int clamped = std::clamp(y, fLowestY, fHighestY);
            if (clamped == fLastY) break;
            const int dy = clamped - fLastY;
            fLastY = clamped;
            DoActionCurrDragging(fWindow, static_cast<unsigned int>(fBoxIndex), dy);
            break;
        }
        case kJCMouseUp:
            fPressed = false;
            DoActionAfterMouseUp(fWindow, static_cast<unsigned int>(fBoxIndex));
            repaint();
            break;
        case kJCMouseDoubleClick:
            DoActionAfterDClick(fWindow, static_cast<unsigned int>(fBoxIndex));
            break;
        default:
            break;
    }
}

void CBWindBoxSplitter::paint(juce::Graphics& g) {
    DrawController(g, fPressed);
}

void CBWindBoxResizer::DrawController(juce::Graphics& g, bool pressed) {
    JCDrawStdCtrlBackground(g, getLocalBounds(), juce::Colours::lightgrey, pressed, pressed);
    JCDrawImage(g, kJCImage_WindBoxSizer, getLocalBounds());
}

void CBWindBoxResizer::DoActionStartDragging(CBWindow* window, unsigned int index) {
    if (GetEventModifiers() == juce::ModifierKeys::altModifier) {
        fSplitMode = true;
        return;
    }
    window->DoWindBoxResizing(index, 0);
}

void CBWindBoxResizer::DoActionCurrDragging(CBWindow* window, unsigned int index, int dy) {
    if (!fSplitMode) window->DoWindBoxResizing(index, dy);
}

void CBWindBoxResizer::DoActionAfterMouseUp(CBWindow* window, unsigned int index) {
    if (fSplitMode) {
        // Cleared before the choice, so the next gesture starts afresh. If alt was let go before
        // the release, the gesture ends as a resize that moved nothing, because the drags were
        // ignored.
        fSplitMode = false;
        if (GetEventModifiers() == juce::ModifierKeys::altModifier) {
            window->DoWindBoxSplitOnMiddle(index);
            return;
        }
    }
    window->DoWindBoxResizingEnd(index);
}

void CBWindBoxResizer::DoActionAfterDClick(CBWindow* window, unsigned int index) {
    if (GetEventModifiers() == 0) window->DoWindBoxClose(index);
}

void CBWindBoxSeparator::DrawController(juce::Graphics& g, bool pressed) {
    JCDrawStdCtrlBackground(g, getLocalBounds(), juce::Colours::lightgrey, pressed, pressed);
    if (isEnabled()) JCDrawImage(g, kJCImage_WindBoxSeparator, getLocalBounds());
}

void CBWindBoxSeparator::DoActionStartDragging(CBWindow* window, unsigned int index) {
    window->DoWindBoxResizing(index, 0);
}

void CBWindBoxSeparator::DoActionCurrDragging(CBWindow* window, unsigned int index, int dy) {
    window->DoWindBoxResizing(index, dy);
}

void CBWindBoxSeparator::DoActionAfterMouseUp(CBWindow* window, unsigned int index) {
    window->DoWindBoxResizingEnd(index);
}

void CBWindBoxSeparator::DoActionAfterDClick(CBWindow*, unsigned int) {}
