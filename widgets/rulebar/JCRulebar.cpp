/*
 * Draws a ruler bar and turns mouse gestures on it into selection edits and messages to listeners.
 * A position travels from the event to a pixel along the bar, then through the shown map range to
 * map units; the ruler style matters for drawing and for the setters and getters in ruler units. A
 * left press picks a mode that lasts until the left release, and that mode's handler keeps its
 * anchor and saved ends in members between events.
 */
#include "widgets/rulebar/JCRulebar.h"

#include <algorithm>
#include <cmath>

#include "graphics/drawing/ZGContext.h"
#include "graphics/rulebar/ZGRulebarRender.h"

namespace {

// The keys that choose a gesture: on Linux command is Ctrl, so control can't be told apart.
constexpr int kGestureKeys = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier |
                             juce::ModifierKeys::commandModifier;

}  // namespace

JCRulebar::JCRulebar() : fStyle(kZGRulebarStyle_Raw) {}

// The selection is held in map units, so its ends go to ruler units through the old style and back
// through the new one; fStyle must not be assigned before the first step. The shown map range
// stays as it is.
void JCRulebar::SetRulebarStyle(const ZGRulebarStyle& style, bool repaintNow) {
    if (style == fStyle) return;
    if (fHasSelection) {
        const double rulerBegin = fStyle.FuncMapToRulerUnit(fSelectionBegin);
        const double rulerEnd = fStyle.FuncMapToRulerUnit(fSelectionEnd);
        fStyle = style;
        fSelectionBegin = fStyle.FuncRulerToMapUnit(rulerBegin);
        fSelectionEnd = fStyle.FuncRulerToMapUnit(rulerEnd);
    } else {
        fStyle = style;
    }
    if (repaintNow) repaint();
}

void JCRulebar::SetMapRange(double a, double b, bool repaintNow) {
    const double begin = std::min(a, b);
    double end = std::max(a, b);
    // Stretched from the lower end: 5 and 5.2 become 5 and 6. This keeps MapOfPixel from working
    // with an empty range.
    if (end - begin < 1.0) end = begin + 1.0;
    if (begin == fMapBegin && end == fMapEnd) return;
    fMapBegin = begin;
    fMapEnd = end;
    if (repaintNow) repaint();
}

void JCRulebar::GetMapRange(double* begin, double* end) const {
    *begin = fMapBegin;
    *end = fMapEnd;
}

void JCRulebar::SetRulerRange(double a, double b, bool repaintNow) {
    SetMapRange(fStyle.FuncRulerToMapUnit(a), fStyle.FuncRulerToMapUnit(b), repaintNow);
}

void JCRulebar::GetRulerRange(double* begin, double* end) const {
    *begin = fStyle.FuncMapToRulerUnit(fMapBegin);
    *end = fStyle.FuncMapToRulerUnit(fMapEnd);
}

void JCRulebar::SetMapSelection(double a, double b, bool repaintNow) {
    if (!fSelectionEnabled) return;
    double low = std::min(a, b);
    double high = std::max(a, b);
    // Equal ends clear the selection, while 10 and 10.4 become 10 and 11. Cleared ends are stored
    // as 0, 0, so clearing twice compares as no change and skips the repaint.
    const bool has = high > low;
    if (has && high - low < 1.0) high = low + 1.0;
    if (!has) low = high = 0.0;
    if (has == fHasSelection && low == fSelectionBegin && high == fSelectionEnd) return;
    fHasSelection = has;
    fSelectionBegin = low;
    fSelectionEnd = high;
    if (repaintNow) repaint();
}

bool JCRulebar::GetMapSelection(double* begin, double* end) const {
    *begin = fHasSelection ? fSelectionBegin : 0.0;
    *end = fHasSelection ? fSelectionEnd : 0.0;
    return fHasSelection;
}

void JCRulebar::SetRulerSelection(double a, double b, bool repaintNow) {
    SetMapSelection(fStyle.FuncRulerToMapUnit(a), fStyle.FuncRulerToMapUnit(b), repaintNow);
}

bool JCRulebar::GetRulerSelection(double* begin, double* end) const {
    if (!fHasSelection) {
        *begin = *end = 0.0;
        return false;
    }
    *begin = fStyle.FuncMapToRulerUnit(fSelectionBegin);
    *end = fStyle.FuncMapToRulerUnit(fSelectionEnd);
    return true;
}

void JCRulebar::nativeViewResized(const ZGSize& size) {
    fVertical = size.height > size.width;
}

void JCRulebar::nativeViewPaint(const ZGContext& context) {
    const ZGContext ctx(context);
    const ZGRect rect{0.0, 0.0, static_cast<double>(getWidth()),
                      static_cast<double>(getHeight())};
    const ZGInterval range{fMapBegin, fMapEnd};
    const ZGInterval selection =
        fHasSelection ? ZGInterval{fSelectionBegin, fSelectionEnd} : ZGInterval{0.0, 0.0};
    if (fVertical) {
        ZGRulebarRender::DrawVerticalRulebar(ctx, fStyle, rect, range, selection,
                                             kZGRulebarFlagNoFrame, kZGRulebarTextFontDefault,
                                             kZGRulebarColorsDefault);
    } else {
        ZGRulebarRender::DrawHorizontalRulebar(ctx, fStyle, rect, range, selection,
                                               kZGRulebarFlagNoFrame, kZGRulebarTextFontDefault,
                                               kZGRulebarColorsDefault);
    }
}

void JCRulebar::sendHasChangedMessageWithArgs(unsigned int message, double value) {
    // The message lives on the stack, so a listener must copy what it wants to keep after the
    // call.
    const MessArgs args{message, value};
    juce::Component::BailOutChecker checker(this);
    listeners.callChecked(checker, [this, &args](Listener& l) { l.rulebarChanged(this, &args); });
}

double JCRulebar::Length() const {
    return fVertical ? getHeight() : getWidth();
}

int JCRulebar::PixelOf(const JCMouseEvent& event) const {
    const juce::Point<int> at = event.getPosition();
    // Counted upwards for a vertical bar, so that higher places on screen give larger map values:
    // in a bar 200 high, y 50 is pixel 150.
    return fVertical ? getHeight() - at.y : at.x;
}

// With 100 to 300 shown over 400 pixels, pixel 100 is 100 + 100 * 200 / 400 = 150. Pixels are not
// clamped, so a drag that leaves the bar gives positions outside the range. A bar without length
// gives the range's begin instead of dividing by zero.
double JCRulebar::MapOfPixel(double pixel) const {
    const double length = Length();
    if (length <= 0.0) return fMapBegin;
    return fMapBegin + pixel * (fMapEnd - fMapBegin) / length;
}

double JCRulebar::RoundedMapOfPixel(double pixel) const {
    // Halves go up, below zero as well: 2.5 gives 3 and -2.5 gives -2.
    return std::floor(MapOfPixel(pixel) + 0.5);
}

void JCRulebar::mouseEvent(const JCMouseEvent& event) {
    // Disabling the selection turns off the play start and scrub gestures too.
    if (!fSelectionEnabled) return;
    const bool left = event.mods.isLeftButtonDown();
    if (event.mouseState == kJCMouseDown && left) {
        // The raw flags also hold the mouse buttons, which would break the exact comparisons
        // below. Combinations not listed, such as command with shift, define a selection.
        const int keys = event.mods.getRawFlags() & kGestureKeys;
        if (keys == juce::ModifierKeys::commandModifier) {
            fMode = kModePlayStart;
        } else if (keys == (juce::ModifierKeys::commandModifier | juce::ModifierKeys::altModifier)) {
            fMode = kModeScrub;
        } else if (keys == juce::ModifierKeys::shiftModifier) {
            fMode = fHasSelection ? kModeExtend : kModeDefine;
        } else if (keys == juce::ModifierKeys::altModifier) {
            fMode = fHasSelection ? kModeDrag : kModeNone;
        } else {
            fMode = kModeDefine;
        }
    }
    // A listener may delete the bar: nothing touches it afterwards.
    const juce::Component::SafePointer<JCRulebar> alive(this);
    const int pixel = PixelOf(event);
    switch (fMode) {
        case kModePlayStart: OnPlayStart(event, pixel); break;
        case kModeScrub: OnPlayScrub(event, pixel); break;
        case kModeDefine: OnDefiningSelection(event, pixel); break;
        case kModeExtend: OnExtendingSelection(event, pixel); break;
        case kModeDrag: OnDraggingSelection(event, pixel); break;
        default: break;
    }
    // Reset after the handler, so a listener told of the release still reads the gesture from
    // GetMode.
    if (alive != nullptr && event.mouseState == kJCMouseUp && left) fMode = kModeNone;
}

// Handlers call this last, with their members updated: a listener may ask for the selection or
// mouse position, or delete the bar.
void JCRulebar::NotifyLiveSelection() {
    if (fLiveSelectionNotify) sendHasChangedMessageWithArgs(kMessageSelection, 0.0);
}

void JCRulebar::OnPlayStart(const JCMouseEvent& event, int pixel) {
    if (event.mouseState != kJCMouseDown || !event.mods.isLeftButtonDown()) return;
    fMouseMapPosition = MapOfPixel(pixel);
    sendHasChangedMessageWithArgs(kMessagePlayStart, 0.0);
}

void JCRulebar::OnPlayScrub(const JCMouseEvent& event, int pixel) {
    if (!event.mods.isLeftButtonDown()) return;
    if (event.mouseState == kJCMouseDown || event.mouseState == kJCMouseDrag) {
        fMouseMapPosition = MapOfPixel(pixel);
        sendHasChangedMessageWithArgs(kMessageScrub, 1.0);
    } else if (event.mouseState == kJCMouseUp) {
        fMouseMapPosition = MapOfPixel(pixel);
        sendHasChangedMessageWithArgs(kMessageScrub, 0.0);
    }
}

// Both ends are worked out from pixels at each move. With 0 to 10 shown over 500 pixels, a drag
// from 100 to 110 gives 2 and 2.2, which both round to 2 and leave no selection; at 125 the far
// end rounds to 3 and 2 to 3 is selected.
void JCRulebar::OnDefiningSelection(const JCMouseEvent& event, int pixel) {
    switch (event.mouseState) {
        case kJCMouseDown:
            fAnchorPixel = fLastPixel = pixel;
            fMouseMapPosition = MapOfPixel(pixel);
            break;
        case kJCMouseDrag:
            if (pixel == fLastPixel) return;
            SetMapSelection(RoundedMapOfPixel(fAnchorPixel), RoundedMapOfPixel(pixel), true);
            fLastPixel = pixel;
            fMouseMapPosition = RoundedMapOfPixel(pixel);
            NotifyLiveSelection();
            break;
        case kJCMouseUp:
            // A click without movement clears the selection.
            if (pixel == fAnchorPixel) SetMapSelection(0.0, 0.0, true);
            sendHasChangedMessageWithArgs(kMessageSelection, 0.0);
            break;
        default: break;
    }
}

// The end nearer to the press follows the mouse, at once and during the drag, while the other
// keeps its saved value. With 10 to 50 selected, a press at 20 gives 20 to 50; dragging on to 60
// gives 50 to 60, as SetMapSelection orders the ends. Exactly at 50 the selection is cleared, and
// the saved end brings it back at the next step.
void JCRulebar::OnExtendingSelection(const JCMouseEvent& event, int pixel) {
    switch (event.mouseState) {
        case kJCMouseDown: {
            const double v = RoundedMapOfPixel(pixel);
            fAnchorPixel = pixel;
            // On a tie the end moves.
            fMovesBegin = std::abs(v - fSelectionBegin) < std::abs(v - fSelectionEnd);
            fSavedBegin = fSelectionBegin;
            fSavedEnd = fSelectionEnd;
            break;
        }
        case kJCMouseDrag:
            if (pixel == fLastPixel) return;
            break;
        case kJCMouseUp: sendHasChangedMessageWithArgs(kMessageSelection, 0.0); return;
        default: return;
    }
    const double v = RoundedMapOfPixel(pixel);
    if (fMovesBegin) {
        SetMapSelection(v, fSavedEnd, true);
    } else {
        SetMapSelection(fSavedBegin, v, true);
    }
    fLastPixel = pixel;
    fMouseMapPosition = v;
    NotifyLiveSelection();
}

void JCRulebar::OnDraggingSelection(const JCMouseEvent& event, int pixel) {
    const double v = RoundedMapOfPixel(pixel);
    switch (event.mouseState) {
        case kJCMouseDown:
            // A press outside first centres the selection on the mouse: 10 to 30 pressed at 100
            // becomes 90 to 110. The saved ends are taken afterwards, so the drag starts from
            // there.
            if (v < fSelectionBegin || v > fSelectionEnd) {
                const double half = (fSelectionEnd - fSelectionBegin) / 2;
                SetMapSelection(v - half, v + half, true);
            }
            fAnchorPixel = pixel;
            fSavedBegin = fSelectionBegin;
            fSavedEnd = fSelectionEnd;
            break;
        case kJCMouseDrag:
            if (pixel == fLastPixel) return;
            break;
        case kJCMouseUp: sendHasChangedMessageWithArgs(kMessageSelection, 0.0); return;
        default: return;
    }
    const double length = Length();
    // Measured from the press, not added up step by step, and left unrounded: both ends move by
    // the same amount and the length is kept.
    const double offset =
        length > 0.0 ? (pixel - fAnchorPixel) * (fMapEnd - fMapBegin) / length : 0.0;
    SetMapSelection(fSavedBegin + offset, fSavedEnd + offset, true);
    fLastPixel = pixel;
    fMouseMapPosition = v;
    NotifyLiveSelection();
}
