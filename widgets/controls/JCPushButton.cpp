/*
 * Draws an image and a text as a button and turns mouse events into one change message. The
 * setters store a property and ask for a repaint, in most cases only when it really changed, so
 * owners may set the same state again cheaply. The layout is not stored: paint and the origin
 * getters compute it afresh from the size, content, options and pressed flag. The pressed flag
 * links the mouse to the drawing, and its last state before the release decides whether the click
 * counts.
 */
#include "widgets/controls/JCPushButton.h"

#include <cmath>

#include "widgets/controls/JCPressTracking.h"
#include "widgets/drawing/JCDrawing.h"

namespace {

// Halves are rounded away from zero: 5 gives 3 and -5 gives -3. The difference is negative when
// the content is larger than the button.
int RoundHalf(int difference) {
    return static_cast<int>(std::lround(difference * 0.5));
}

}  // namespace

JCPushButton::JCPushButton(unsigned int options) : fOptions(options & kJCZuttonOptionsMask) {}

JCPushButton::JCPushButton(const juce::String& text, unsigned int options)
    : fOptions(options & kJCZuttonOptionsMask), fText(text) {}

JCPushButton::JCPushButton(const juce::Image& image, unsigned int options)
    : fOptions(options & kJCZuttonOptionsMask),
      fImage(image),
      fDisabledImage(JCImageMakeLighten(image)) {}

JCPushButton::JCPushButton(const juce::Image& image, const juce::Image& pushedImage,
                           unsigned int options)
    : fOptions(options & kJCZuttonOptionsMask),
      fImage(image),
      fPushedImage(pushedImage),
      fDisabledImage(JCImageMakeLighten(image)) {}

bool JCPushButton::setZuttonOptions(unsigned int options) {
    // Masked before the comparison, so a change in the unused higher bits alone asks no repaint.
    options &= kJCZuttonOptionsMask;
    if (options == fOptions) return false;
    fOptions = options;
    repaint();
    return true;
}

// The other options stay as they are: clearing 0x04 from 0x05 leaves 0x01.
bool JCPushButton::setZuttonOption(unsigned int bits, bool on) {
    bits &= kJCZuttonOptionsMask;
    if (bits == 0) return false;
    return setZuttonOptions(on ? (fOptions | bits) : (fOptions & ~bits));
}

void JCPushButton::setZuttonBackColor(juce::Colour colour) {
    if (colour == fBackColor) return;
    fBackColor = colour;
    repaint();
}

void JCPushButton::setZuttonText(const juce::String& text) {
    if (text == fText) return;
    fText = text;
    repaint();
}

void JCPushButton::setZuttonTextFont(const juce::Font& font) {
    if (font == fFont) return;
    fFont = font;
    repaint();
}

void JCPushButton::setZuttonTextColor(juce::Colour colour) {
    if (colour == fTextColor) return;
    fTextColor = colour;
    repaint();
}

void JCPushButton::setZuttonImage(const juce::Image& image) {
    // The same picture again (as a playing pass sets it) asks no repaint.
    if (image == fImage && fLastXPM == nullptr) return;
    // Reached with an unchanged picture too when it came from an XPM array: the source must still
    // be forgotten, or setting that array again after another image would be skipped.
    fImage = image;
    fDisabledImage = JCImageMakeLighten(image);
    fLastXPM = nullptr;
    repaint();
}

void JCPushButton::setZuttonImagePushed(const juce::Image& image) {
    fPushedImage = image;
    repaint();
}

void JCPushButton::setZuttonImageWithXPM(const char** xpm) {
    // Compares the array's address, not its contents, so an array altered in place would not be
    // decoded again.
    if (xpm == fLastXPM) return;
    fImage = JCImageMakeFromXPM(xpm);
    fDisabledImage = JCImageMakeLighten(fImage);
    fLastXPM = xpm;
    repaint();
}

void JCPushButton::setZuttonBlocked(bool blocked) {
    if (blocked == fBlocked) return;
    fBlocked = blocked;
    repaint();
}

void JCPushButton::doZuttonBlink(unsigned int) {}

// Places image and text as one block. In a bevelled button 100 wide, a 16-pixel image and a
// 40-pixel text make 16 + 4 + 40 = 60: the block starts at 8 aligned left, at 100 - 60 - 8 = 32
// aligned right and at 20 centred, where the text then starts at 20 + 16 + 4 = 40. Each part is
// centred vertically by its own height.
JCPushButton::Layout JCPushButton::computeLayout() const {
    const int w = getWidth();
    const int h = getHeight();
    const bool hasImage = fImage.isValid();
    const bool hasText = fText.isNotEmpty();
    const int iw = hasImage ? fImage.getWidth() : 0;
    const int ih = hasImage ? fImage.getHeight() : 0;
    int tw = 0;
    int th = 0;
    if (hasText) JCGetTextExtent(fFont, fText, &tw, &th);

    const int contentWidth = iw + (hasImage && hasText ? 4 : 0) + tw;
    const bool flat = (fOptions & kJCZuttonFlat) != 0;
    const int margin = flat ? 0 : 8;
    int start = 0;
    if ((fOptions & kJCZuttonAlignLeft) != 0) {
        start = margin;
    } else if ((fOptions & kJCZuttonAlignRight) != 0) {
        start = w - contentWidth - margin;
    } else {
        start = RoundHalf(w - contentWidth);
    }

    Layout layout;
    layout.image = {start, RoundHalf(h - ih)};
    layout.text = {hasImage ? start + iw + 4 : start, RoundHalf(h - th)};
    // Image and text move together, so their gap stays the same while pressed.
    if (fPressed && (fOptions & kJCZuttonNoPressShift) == 0) {
        layout.image += juce::Point<int>(1, 1);
        layout.text += juce::Point<int>(1, 1);
    }
    return layout;
}

juce::Point<int> JCPushButton::getImageOrigin() const {
    return computeLayout().image;
}

juce::Point<int> JCPushButton::getTextOrigin() const {
    return computeLayout().text;
}

void JCPushButton::paint(juce::Graphics& g) {
    const juce::Rectangle<int> bounds = getLocalBounds();
    if (bounds.isEmpty()) return;
    const Layout layout = computeLayout();

    if ((fOptions & kJCZuttonFlat) != 0) {
        JCDrawFillRect(g, bounds, fBackColor, 0);
    } else {
        // Only a bevelled button shows sinking here; a flat one shows a press through the content
        // shift or the pushed image.
        const bool sunken = fPressed || (fBlocked && (fOptions & kJCZuttonSunkenBlocked) != 0);
        JCDrawStdCtrlBackground(g, bounds, fBackColor, sunken, sunken);
    }

    if (fImage.isValid()) {
        // Disabled wins over pressed, and without a valid pushed image the normal one stays.
        const juce::Image& shown = !isEnabled()                         ? fDisabledImage
                                   : fPressed && fPushedImage.isValid() ? fPushedImage
                                                                        : fImage;
        JCDrawImage(g, shown, layout.image);
    }
    if (fText.isNotEmpty()) {
        JCDrawText(g, fText, fFont, layout.text, 0, fTextColor, fBackColor);
    }
}

void JCPushButton::mouseEvent(const JCMouseEvent& event) {
    // Checked on every event, so a button blocked or disabled during a press sends no message on
    // release.
    if (!isEnabled() || fBlocked) return;
    if (!event.mods.isLeftButtonDown()) return;
    switch (event.mouseState) {
        case kJCMouseDown:
        case kJCMouseDrag:
            if (JCTrackPressed(*this, event, &fPressed)) repaint();
            break;
        case kJCMouseUp: {
            // Taken before the reset: the flag tells whether the last press or drag was inside,
            // and the release position itself is not tested.
            const bool wasPressed = fPressed;
            fPressed = false;
            repaint();
            // Last: a listener may delete the button.
            if (wasPressed) sendHasChangedMessage();
            break;
        }
        default:
            break;
    }
}

void JCPushButton::enablementChanged() {
    repaint();
}
