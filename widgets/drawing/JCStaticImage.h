#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A component that shows one picture centred, lightened while it is disabled.
class JCStaticImage : public juce::Component {
public:
    JCStaticImage() = default;
    explicit JCStaticImage(const juce::Image& image);

    void setStaticImage(const juce::Image& image);
    // Decodes the XPM array unless it is the one shown already (icons are compiled-in arrays, set
    // again on every refresh of their panel).
    void setStaticImageWithXPM(const char* const* xpm);

    const juce::Image& getStaticImage() const { return fImage; }
    // The XPM array the picture was last decoded from; null after setStaticImage.
    const char* const* getStaticImageXPM() const { return fLastXPM; }

    void enablementChanged() override;
    void paint(juce::Graphics& g) override;

private:
    void keep(const juce::Image& image);

    juce::Image fImage;
    juce::Image fDisabledImage;
    const char* const* fLastXPM = nullptr;
};
