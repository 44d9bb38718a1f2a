/*
 * Keeps one colour and lets the user change it through a dialog, a vertical drag or the wheel.
 * Each change of the colour passes through store(), which repaints and tells the caller whether
 * anything changed; the callers then decide by the option bits whether to notify. A drag and the
 * dialog set fEditing while they run, and remember the starting colour so that the end can be
 * compared with it.
 */
#include "widgets/controls/JCColorPicker.h"

#include <algorithm>
#include <cmath>

#include "widgets/dialogs/JCColorChooser.h"
#include "widgets/drawing/JCDrawing.h"

namespace {

// Alpha steps per pixel of a drag, and per unit of a wheel's delta.
constexpr double kAlphaPerPixel = 0.5;
// The product is rounded to whole alpha steps: a delta of 0.5 is 12.5 steps and takes an alpha of
// 128 to 116.
constexpr double kAlphaPerWheelUnit = 25.0;
// The share of the swatch that shows the colour when the alpha is shown beside it.
constexpr double kColorShare = 0.75;

// Rounds halves upward and then limits the result before the cast, which would otherwise be
// undefined or wrap: 127.5 gives 128, 260 gives 255 and -3.5 gives 0.
juce::uint8 ClampedAlpha(double value) {
    return static_cast<juce::uint8>(std::clamp(std::floor(value + 0.5), 0.0, 255.0));
}

// JUCE's vertical delta, or its horizontal one for a wheel that only moves sideways.
double WheelDelta(const juce::MouseWheelDetails& wheel) {
    return wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
}

}  // namespace

JCColorPicker::JCColorPicker(unsigned int options) : fOptions(options) {}

void JCColorPicker::setOptions(unsigned int options) {
    if (options == fOptions) return;
    fOptions = options;
    repaint();
}

void JCColorPicker::setOption(unsigned int bits, bool on) {
    setOptions(on ? (fOptions | bits) : (fOptions & ~bits));
}

// The comparison includes the alpha, so a change of alpha alone counts as a change of colour.
bool JCColorPicker::store(juce::Colour colour) {
    if (colour == fColor) return false;
    fColor = colour;
    repaint();
    return true;
}

void JCColorPicker::setColorValue(juce::Colour colour, bool notify) {
    if (store(colour) && notify) sendHasChangedMessage();
}

void JCColorPicker::setZGColorValue(ZGColor colour, bool notify) {
    setColorValue(juce::Colour(colour.red, colour.green, colour.blue, colour.alpha), notify);
}

ZGColor JCColorPicker::getZGColorValue() const {
    return ZGColor{fColor.getRed(), fColor.getGreen(), fColor.getBlue(), fColor.getAlpha()};
}

// Reached while the dialog's loop runs. The colour is stored even without the live option, so the
// swatch follows the selector silently; runColorDialog settles the final colour afterwards.
// Broadcasters other than a colour selector are ignored.
void JCColorPicker::changeListenerCallback(juce::ChangeBroadcaster* source) {
    auto* selector = dynamic_cast<juce::ColourSelector*>(source);
    if (selector == nullptr) return;
    if (store(selector->getCurrentColour()) && has(kJCColorPickerNotifyLive)) {
        sendHasChangedMessage();
    }
}

void JCColorPicker::paint(juce::Graphics& g) {
    juce::Rectangle<int> area = getLocalBounds();
    if (area.isEmpty()) return;
    JCDrawStrokeRect(g, area, kJCColorBlack, 1, 0);
    area = area.reduced(1);
    JCDrawStrokeRect(g, area, kJCColorWhite, 1, 0);
    area = area.reduced(1);
    // The black and the white outline take two pixels on each side, so a swatch 4 pixels wide or
    // high has no room left for its colour.
    if (area.isEmpty()) return;
    const juce::Colour opaque = fColor.withAlpha(static_cast<juce::uint8>(255));
    if (!has(kJCColorPickerAlpha)) {
        JCDrawFillRect(g, area, opaque, 0);
        return;
    }
    // A swatch 44 pixels wide has 40 inside its outlines: 30 show the opaque colour and 10 the
    // grey.
    const int colorWidth = static_cast<int>(std::floor(area.getWidth() * kColorShare + 0.5));
    const juce::uint8 grey = static_cast<juce::uint8>(255 - fColor.getAlpha());
    JCDrawFillRect(g, area.withWidth(colorWidth), opaque, 0);
    JCDrawFillRect(g, area.withTrimmedLeft(colorWidth), juce::Colour(grey, grey, grey), 0);
}

void JCColorPicker::mouseEvent(const JCMouseEvent& event) {
    if (!isEnabled() || !event.mods.isLeftButtonDown()) return;
    if (event.mouseState == kJCMouseDoubleClick) {
        runColorDialog();
        return;
    }
    // From here on only the alpha can change; without the option a press or drag does nothing.
    if (!has(kJCColorPickerAlpha)) return;
    const int y = event.getPosition().y;
    switch (event.mouseState) {
        case kJCMouseDown:
            fDragStartColor = fColor;
            fDragStartY = y;
            fChangedDuringDrag = false;
            fEditing = true;
            break;
        case kJCMouseDrag: {
            // Skips drag steps that no recorded press came before, or that arrive after the dialog
            // has cleared the flag.
            if (!fEditing) break;
            // Upward raises the alpha, one step every two pixels.
            const juce::uint8 alpha =
                ClampedAlpha(fDragStartColor.getAlpha() - (y - fDragStartY) * kAlphaPerPixel);
            // The alpha is worked out from the colour at the press, not from the last step, so
            // rounding does not add up: 100 dragged up 10 pixels gives 105, and dragged back gives
            // 100 again.
            const bool changed = store(fColor.withAlpha(alpha));
            fChangedDuringDrag = fChangedDuringDrag || changed;
            if (changed && has(kJCColorPickerNotifyLive)) sendHasChangedMessage();
            break;
        }
        case kJCMouseUp: {
            // A plain click never notifies, even with the unchanged option, because some step must
            // have changed the colour. A drag that returns to its start notifies only with that
            // option.
            const bool notify = fChangedDuringDrag &&
                                (fColor != fDragStartColor || has(kJCColorPickerNotifyUnchanged));
            // The reset comes after the comparison, which needs the start colour, and before the
            // message, so that listeners see isEditing() false.
            resetDrag();
            if (notify) sendHasChangedMessage();
            break;
        }
        default:
            break;
    }
}

void JCColorPicker::resetDrag() {
    fDragStartColor = juce::Colours::black;
    fDragStartY = 0;
    fChangedDuringDrag = false;
    fEditing = false;
}

void JCColorPicker::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel) {
    if (!isEnabled() || !has(kJCColorPickerAlpha) || has(kJCColorPickerNoWheel)) return;
    const double delta = WheelDelta(wheel);
    if (delta == 0.0) return;
    const juce::uint8 alpha = ClampedAlpha(fColor.getAlpha() - kAlphaPerWheelUnit * delta);
    if (store(fColor.withAlpha(alpha))) sendHasChangedMessage();
}

void JCColorPicker::runColorDialog() {
    const bool withAlpha = has(kJCColorPickerAlpha);
    const juce::Colour start = fColor;
    // Without the alpha option the dialog works on an opaque copy; the picker's own alpha is put
    // back on after a confirmation.
    juce::Colour chosen = withAlpha ? fColor : fColor.withAlpha(static_cast<juce::uint8>(255));
    fEditing = true;
    // The picker may be deleted by a listener during the dialog's loop.
    juce::Component::SafePointer<JCColorPicker> self(this);
    const bool confirmed = JCDialogChooseColor(&chosen, withAlpha, this, this);
    // No member may be touched past this point if the picker is gone.
    if (self == nullptr) return;

    juce::Colour result = start;
    bool notify = false;
    if (confirmed) {
        result = withAlpha ? chosen : chosen.withAlpha(start.getAlpha());
        // A confirmed change is reported even if no live change came before it.
        notify = fColor != start || result != start || has(kJCColorPickerNotifyUnchanged);
        // Cleared before the message below, so that listeners take it for the final one.
        fEditing = false;
    } else {
        // After a cancel, only listeners that were told of live changes need to hear that the
        // start colour is back.
        notify = has(kJCColorPickerNotifyLive) && fColor != start;
        if (has(kJCColorPickerNotifyUnchanged)) fEditing = false;
    }
    // Puts the start colour back after a cancel, and after a confirmation replaces whatever the
    // last live change left.
    store(result);
    if (notify) sendHasChangedMessage();
    // Tested again, since a listener may delete the picker in answer to the message just sent.
    if (self != nullptr) fEditing = false;
}
