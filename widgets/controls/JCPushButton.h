#pragma once

#include "widgets/controller/JCController.h"

// The look and behaviour bits of a push button (5 bits in all).
inline constexpr unsigned int kJCZuttonFlat = 0x01;          // back colour only, no margins
inline constexpr unsigned int kJCZuttonNoPressShift = 0x02;  // content stays still when pressed
inline constexpr unsigned int kJCZuttonAlignLeft = 0x04;     // wins over kJCZuttonAlignRight
inline constexpr unsigned int kJCZuttonAlignRight = 0x08;
inline constexpr unsigned int kJCZuttonSunkenBlocked = 0x10;  // blocked drawn as pressed
inline constexpr unsigned int kJCZuttonOptionsMask = 0x1F;

// The custom-drawn push button of toolbars, rubrics and panels: an image and/or a text on a
// bevelled background, side by side (image first, 4 pixels apart), centred or aligned with an
// 8-pixel margin. A click is reported once through sendHasChangedMessage, on the release of the
// left button inside the button; leaving while pressed disarms it and coming back re-arms it.
// A blocked button ignores the mouse (owners block the current choice of a group).
class JCPushButton : public JCController, public juce::SettableTooltipClient {
public:
    explicit JCPushButton(unsigned int options);
    JCPushButton(const juce::String& text, unsigned int options);
    // Also makes the disabled (lightened) image.
    JCPushButton(const juce::Image& image, unsigned int options);
    JCPushButton(const juce::Image& image, const juce::Image& pushedImage, unsigned int options);

    // Keeps the low 5 bits; true (and a repaint) when they changed.
    bool setZuttonOptions(unsigned int options);
    // Sets or clears the bits of the mask (kept to 5 bits); a zero mask does nothing. True when the
    // options changed.
    bool setZuttonOption(unsigned int bits, bool on);
    unsigned int getZuttonOptions() const { return fOptions; }

    void setZuttonBackColor(juce::Colour colour);
    void setZuttonText(const juce::String& text);
    void setZuttonTextFont(const juce::Font& font);
    // Used also while the button is disabled.
    void setZuttonTextColor(juce::Colour colour);
    // Stores the image and its lightened copy for the disabled look; forgets the XPM source.
    void setZuttonImage(const juce::Image& image);
    // Shown while pressed, when set.
    void setZuttonImagePushed(const juce::Image& image);
    // Decodes the XPM array unless the image was last decoded from that very array (icons are
    // compiled-in arrays, set again on every refresh of their owner).
    void setZuttonImageWithXPM(const char** xpm);
    void setZuttonBlocked(bool blocked);
    // Blinking is not shown on this platform: accepted and without effect.
    void doZuttonBlink(unsigned int count);

    juce::Colour getZuttonBackColor() const { return fBackColor; }
    const juce::String& getZuttonText() const { return fText; }
    // The XPM array the image was last decoded from; null after setZuttonImage.
    const char** getZuttonImageXPM() const { return fLastXPM; }
    const juce::Font& getZuttonTextFont() const { return fFont; }
    juce::Colour getZuttonTextColor() const { return fTextColor; }
    const juce::Image& getZuttonImage() const { return fImage; }
    const juce::Image& getZuttonImagePushed() const { return fPushedImage; }
    const juce::Image& getZuttonImageDisabled() const { return fDisabledImage; }
    bool isZuttonBlocked() const { return fBlocked; }
    bool isZuttonPressed() const { return fPressed; }

    // A number that owners store in the button and read back.
    void setTag(int tag) { fTag = tag; }
    int getTag() const { return fTag; }

    // Where the image and the text start, in local coordinates, for the current size, content,
    // options and pressed state (what paint draws).
    juce::Point<int> getImageOrigin() const;
    juce::Point<int> getTextOrigin() const;

    void paint(juce::Graphics& g) override;
    void mouseEvent(const JCMouseEvent& event) override;
    void enablementChanged() override;

private:
    struct Layout {
        juce::Point<int> image;
        juce::Point<int> text;
    };
    Layout computeLayout() const;

    unsigned int fOptions;
    bool fBlocked = false;
    bool fPressed = false;
    int fTag = 0;
    juce::Colour fBackColor = juce::Colours::lightgrey;
    juce::String fText;
    juce::Font fFont;
    juce::Colour fTextColor = juce::Colours::black;
    juce::Image fImage;
    juce::Image fPushedImage;
    juce::Image fDisabledImage;
    const char** fLastXPM = nullptr;
};
