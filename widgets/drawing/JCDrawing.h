#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/drawing/XPMDecoder.h"

// The colours that the widget layer's controls share.
inline const juce::Colour kJCColorNull(static_cast<juce::uint32>(0));  // transparent black
inline const juce::Colour kJCColorBlack(0, 0, 0);
inline const juce::Colour kJCColorWhite(255, 255, 255);
inline const juce::Colour kJCColorRed(255, 0, 0);
inline const juce::Colour kJCColorGreen(0, 255, 0);
inline const juce::Colour kJCColorBlue(0, 0, 255);
inline const juce::Colour kJCColorStdPanelHeader(205, 205, 205);
inline const juce::Colour kJCColorStdPanelBackground(222, 222, 222);
inline const juce::Colour kJCColorStdPanelHilited(106, 106, 255);
inline const juce::Colour kJCColorStdControllerBorder(0, 0, 0);

// Text-drawing flags (bits).
inline constexpr unsigned kJCTextAlignRight = 2;
inline constexpr unsigned kJCTextAlignCenter = 4;   // ignored with kJCTextAlignRight
inline constexpr unsigned kJCTextTruncate = 8;      // with "...", rectangle form only
inline constexpr unsigned kJCTextBackBox = 0x10;    // a box in the back colour behind the text
inline constexpr unsigned kJCTextBackRound = 0x20;  // the same box with rounded corners

// The largest rectangle of the model's aspect (height ÷ width) centred in the area.
juce::Rectangle<int> JCRectMakeProportional(const juce::Rectangle<int>& area,
                                            const juce::Rectangle<int>& model);

// Copies for the pressed look (each of red, green, blue × 0.6) and the disabled one (× 0.6 +
// 96.2, so 0 becomes 96 and 255 becomes 249); alpha kept, values truncated.
juce::Image JCImageMakeDarken(const juce::Image& image);
juce::Image JCImageMakeLighten(const juce::Image& image);

// An ARGB image decoded from an XPM string array; the null image when decoding fails.
juce::Image JCImageMakeFromXPM(const char* const* xpm);

// The drawing helpers set the colour themselves. The unnamed int arguments are not used; they
// keep the calls of the controls as they are.
void JCDrawLine(juce::Graphics& g, juce::Point<int> p1, juce::Point<int> p2, juce::Colour colour,
                int thickness, int = 0);
void JCDrawStrokeRect(juce::Graphics& g, const juce::Rectangle<int>& rect, juce::Colour colour,
                      int thickness, int corner, int = 0);
void JCDrawFillRect(juce::Graphics& g, const juce::Rectangle<int>& rect, juce::Colour colour,
                    int corner, int = 0);
void JCDrawStrokeFillRect(juce::Graphics& g, const juce::Rectangle<int>& rect,
                          juce::Colour strokeColour, juce::Colour fillColour, int thickness,
                          int corner, int = 0, int = 0);
// The bevelled background of the standard controls: a black outline, the fill inside it, light
// top-left and dark bottom-right edges (swapped when sunken); every colour × 0.6 when darkened.
void JCDrawStdCtrlBackground(juce::Graphics& g, const juce::Rectangle<int>& rect,
                             juce::Colour colour, bool darkened, bool sunken);

void JCDrawImage(juce::Graphics& g, const juce::Image& image, juce::Point<int> at);
// Unscaled, centred in the rectangle (integer halves); nothing for a null image or empty rect.
void JCDrawImage(juce::Graphics& g, const juce::Image& image, const juce::Rectangle<int>& rect);
void JCDrawImage(juce::Graphics& g, const juce::Image& image, const juce::Rectangle<int>& rect,
                 juce::Colour background);

// The string width and the rounded font height; either pointer may be null.
void JCGetTextExtent(const juce::Font& font, const juce::String& text, int* width, int* height);
// One line of text at a point (flag 2 ends it there, 4 centres it there) or in a rectangle; the
// baseline lies the rounded ascent below the top. Returns the text's box.
juce::Rectangle<int> JCDrawText(juce::Graphics& g, const juce::String& text,
                                const juce::Font& font, juce::Point<int> at, unsigned flags,
                                juce::Colour textColour, juce::Colour backColour);
juce::Rectangle<int> JCDrawText(juce::Graphics& g, const juce::String& text,
                                const juce::Font& font, const juce::Rectangle<int>& rect,
                                unsigned flags, juce::Colour textColour, juce::Colour backColour);

// An XPM client that fills a juce::Image (not owned): ARGB, cleared to transparent; pixels of the
// mask colour stay transparent.
class XPMDecoderClientForJuce : public XPMDecoderClient {
public:
    explicit XPMDecoderClientForJuce(juce::Image* target) : fTarget(target) {}
    int CreateImage(unsigned int width, unsigned int height) override;
    void SetMaskColor(unsigned char r, unsigned char g, unsigned char b) override;
    void SetPixel(unsigned int x, unsigned int y, unsigned char r, unsigned char g,
                  unsigned char b) override;

private:
    juce::Image* fTarget;
    juce::Colour fMaskColor = kJCColorNull;
};
