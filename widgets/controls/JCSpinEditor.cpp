/*
 * Joins a text field, a drag control and the wheel into one integer held to a range. Typing,
 * dragging and the wheel all end in setValueAsSInt, which limits the number, rewrites the field
 * and stores the value. Listeners are told from there or, for a drag, by the arrow control, which
 * sets the value silently and decides itself when to report. The arrow control keeps only the
 * state of the drag; the value stays with the editor.
 */
#include "widgets/controls/JCSpinEditor.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "widgets/drawing/JCDrawing.h"

namespace {

// Equals what setValueRange works out for the initial range 0..100: three characters plus two.
constexpr int kInitialMaxLength = 5;
// Room beyond the longest end's text, and the least length of the field.
constexpr int kExtraLength = 2;
constexpr int kMinLength = 4;
constexpr double kStepsPerPixel = 0.5;
constexpr double kStepsPerWheelUnit = 25.0;
constexpr float kArrowInset = 2.0f;

double WheelDelta(const juce::MouseWheelDetails& wheel) {
    // The horizontal delta counts only when there is no vertical one.
    return wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
}

// floor(x + 0.5) held to what an int can take, so that a far drag or a large wheel delta stays
// defined before the range clamps it.
long long RoundedHalfUp(double value) {
    // Halves go up for negative numbers as well: 2.5 gives 3 and -2.5 gives -2.
    const double rounded = std::floor(value + 0.5);
    return static_cast<long long>(
        std::clamp(rounded, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// The first triangle points down and the second up, since y grows downward. The units are
// arbitrary because paint stretches the path to the control.
juce::Path MakeContentPath() {
    juce::Path path;
    path.addTriangle(0.0f, 1.0f, 2.0f, 1.0f, 1.0f, 8.0f);
    path.addTriangle(0.0f, -1.0f, 2.0f, -1.0f, 1.0f, -8.0f);
    return path;
}

}  // namespace

juce::Path JCSpinController::sContentPath;

JCSpinController::JCSpinController(JCSpinEditor& owner) : fOwner(owner) {
    // The path is shared by all arrow controls, so only the first one finds it empty.
    if (sContentPath.isEmpty()) sContentPath = MakeContentPath();
}

void JCSpinController::paint(juce::Graphics& g) {
    const juce::Rectangle<int> bounds = getLocalBounds();
    if (bounds.isEmpty()) return;
    JCDrawStrokeRect(g, bounds, kColorBorder, 1, 0);
    const juce::Rectangle<float> inside(kArrowInset, kArrowInset,
                                        std::max(0.0f, bounds.getWidth() - 2.0f * kArrowInset),
                                        std::max(0.0f, bounds.getHeight() - 2.0f * kArrowInset));
    // A control no more than 4 pixels wide or high has no room inside the insets, and the path
    // could not be scaled to it.
    if (inside.isEmpty()) return;
    g.setColour(kColorArrowPath);
    g.fillPath(sContentPath,
               sContentPath.getTransformToScaleToFit(inside, false, juce::Justification::centred));
}

void JCSpinController::mouseEvent(const JCMouseEvent& event) {
    if (!isEnabled() || !event.mods.isLeftButtonDown()) return;
    // The value before this event, which the drag compares with its result to see a change.
    const int value = fOwner.getValueAsSInt();
    const int y = event.getPosition().y;
    switch (event.mouseState) {
        case kJCMouseDown:
            fDragStartValue = value;
            fDragStartY = y;
            fChangedDuringDrag = false;
            fDragging = true;
            break;
        case kJCMouseDrag: {
            if (!fDragging) break;
            // Counted from the start of the drag, not from the last event, so rounding never adds
            // up. From 10, moving 5 pixels up gives 10 + 2.5 = 12.5, so 13; moving 5 down gives
            // 7.5, so 8.
            const long long wanted =
                RoundedHalfUp(fDragStartValue - (y - fDragStartY) * kStepsPerPixel);
            const int v = static_cast<int>(
                std::clamp<long long>(wanted, fOwner.getMinimum(), fOwner.getMaximum()));
            // Stays set once the value has moved, so the release can tell a drag that came back to
            // its start from one that changed nothing.
            fChangedDuringDrag = fChangedDuringDrag || v != value;
            fOwner.setValueAsSInt(v, false);
            if ((fOwner.getOptions() & kJCSpinNotifyWhileDragging) != 0 && v != value) {
                fOwner.sendHasChangedMessage();
            }
            break;
        }
        case kJCMouseUp: {
            const bool notify =
                fChangedDuringDrag &&
                (value != fDragStartValue || (fOwner.getOptions() & kJCSpinNotifyUnchanged) != 0);
            // Cleared before the message, so a listener finds the drag over.
            fDragStartValue = 0;
            fDragStartY = 0;
            fChangedDuringDrag = false;
            fDragging = false;
            if (notify) fOwner.sendHasChangedMessage();
            break;
        }
        default:
            break;
    }
}

JCSpinEditor::JCSpinEditor(unsigned int options)
    : fOptions(options), fEditor(kJCTextEditFormatInteger, kInitialMaxLength), fArrows(*this) {
    // Set before the listener is added and without a message, to match the initial value 0.
    fEditor.setText("0", false);
    fEditor.addListener(this);
    addAndMakeVisible(fEditor);
    addAndMakeVisible(fArrows);
}

JCSpinEditor::~JCSpinEditor() {
    fEditor.removeListener(this);
}

void JCSpinEditor::setOption(unsigned int bits, bool on) {
    fOptions = on ? (fOptions | bits) : (fOptions & ~bits);
}

int JCSpinEditor::clamped(long long value) const {
    return static_cast<int>(std::clamp<long long>(value, fMinimum, fMaximum));
}

void JCSpinEditor::setValueRange(int a, int b, bool notify) {
    fMinimum = std::min(a, b);
    fMaximum = std::max(a, b);
    // Either end must be typeable: a range such as -1000..10 needs the minimum's length.
    const int longest = std::max(juce::String(fMinimum).length(), juce::String(fMaximum).length());
    fEditor.setInputRestrictions(std::max(longest + kExtraLength, kMinLength));
    // Needs both new ends in place. A value still in the range sends nothing, even when notify is
    // set.
    setValueAsSInt(fValue, notify);
}

void JCSpinEditor::setValueAsSInt(int value, bool notify) {
    value = clamped(value);
    // Written before the comparison, so a typed text is replaced even when the value stays: 250
    // typed with a maximum and value of 100 shows 100 again and sends nothing.
    fEditor.setText(juce::String(value), false);
    if (value == fValue) return;
    fValue = value;
    if (notify) sendHasChangedMessage();
}

void JCSpinEditor::setValueAsUInt(unsigned int value, bool notify) {
    // Compared in unsigned first: a value above INT_MAX is above every maximum, not below the
    // minimum as its int form would be.
    if (fMaximum < 0 || value > static_cast<unsigned int>(fMaximum)) {
        setValueAsSInt(fMaximum, notify);
        return;
    }
    setValueAsSInt(static_cast<int>(value), notify);
}

// The message is about the text only; the number is read from it when the field loses the focus or
// takes Return.
void JCSpinEditor::setText(const juce::String& text, bool notify) {
    if (fEditor.getText() == text) return;
    fEditor.setText(text, false);
    if (notify) sendHasChangedMessage();
}

// Serves both Return and the loss of focus; as setValueAsSInt reports only a difference, the
// second of the two does not announce the same number again.
void JCSpinEditor::takeTypedValue() {
    double typed = 0.0;
    if (!fEditor.readTypedValue(&typed)) {
        // No number: the value stays, shown again.
        fEditor.setText(juce::String(fValue), false);
        return;
    }
    // Held to the range as a double, so that a long run of digits is never wrapped.
    setValueAsSInt(static_cast<int>(std::clamp(typed, static_cast<double>(fMinimum),
                                               static_cast<double>(fMaximum))),
                   true);
}

void JCSpinEditor::textEditorFocusLost(juce::TextEditor&) {
    takeTypedValue();
}

void JCSpinEditor::textEditorReturnKeyPressed(juce::TextEditor&) {
    takeTypedValue();
}

void JCSpinEditor::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel) {
    if (!isEnabled() || (fOptions & kJCSpinNoWheel) != 0) return;
    const double delta = WheelDelta(wheel);
    if (delta == 0.0) return;
    // A delta of 0.25 takes 50 to 43.75, so 44. A delta of 0.01 gives 49.75, which rounds back to
    // 50 and sends nothing; the fraction is not kept for the next event.
    const int v = clamped(RoundedHalfUp(fValue - kStepsPerWheelUnit * delta));
    setValueAsSInt(v, v != fValue);
}

void JCSpinEditor::resized() {
    const int w = getWidth();
    const int h = getHeight();
    // Half the height, within the limits: 30 gives 15, 20 gives 12 and 60 gives 24. The field gets
    // the rest, never less than 0.
    const int d =
        std::clamp(static_cast<int>(std::lround(h * 0.5)), kMinArrowWidth, kMaxArrowWidth);
    fEditor.setBounds(0, 0, std::max(0, w - d), h);
    fArrows.setBounds(w - d, 0, d, h);
}
