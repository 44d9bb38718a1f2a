#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

// The picture shown while the program starts, with the version and the maker written over its
// bottom left in dark grey. It owns itself: it goes after at least 3 seconds, or earlier on a
// click.
class CAppSplashScreen : public juce::SplashScreen {
public:
    // The text colour of both lines.
    static const juce::Colour kTextColour;
    // The lines' places: the version 64 pixels above the bottom, the maker 36.
    static constexpr int kTextX = 20;
    static constexpr int kVersionFromBottom = 64;
    static constexpr int kMakerFromBottom = 36;

    // Shown centred, the picture's size, with a drop shadow, always on top.
    CAppSplashScreen(const juce::String& title, const juce::Image& picture,
                     const juce::String& version);
    ~CAppSplashScreen() override;

    juce::Label& GetVersionLabel() { return fVersion; }
    juce::Label& GetMakerLabel() { return fMaker; }

    // The splash screen on the desktop, or null.
    static CAppSplashScreen* GetShown();

private:
    juce::Label fVersion;
    juce::Label fMaker;
};

// Shows the splash screen of "SplashScreen.png"; false, and nothing shown, without the picture.
bool CAppShowSplashScreen();
// Deletes the splash screen at once when it is still shown (a stop within its 3 seconds).
void CAppHideSplashScreen();
