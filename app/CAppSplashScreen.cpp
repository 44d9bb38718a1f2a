/*
 * Builds the start-up picture with two text lines laid over it and keeps a weak pointer to it.
 * Showing loads the picture, creates the component and leaves its deletion to JUCE's delay or a
 * click; hiding deletes it sooner. The pointer turns null when the component goes, whichever way
 * that happens.
 */
#include "app/CAppSplashScreen.h"

#include "app/CApplication.h"
#include "widgets/conversions/JCConversionsGui.h"

const juce::Colour CAppSplashScreen::kTextColour(62, 62, 62);

namespace {

constexpr const char* kPictureName = "SplashScreen.png";
constexpr const char* kMakerLine = "The Zonoscribe team, 2024-2026";
constexpr int kLabelWidth = 240;
constexpr int kVersionHeight = 24;
constexpr int kMakerHeight = 18;
constexpr float kVersionFontHeight = 20.0f;
constexpr float kMakerFontHeight = 14.0f;
constexpr int kMinimumShownSeconds = 3;

juce::Component::SafePointer<CAppSplashScreen> sShown;

void SetupLabel(juce::Label& label, const juce::String& text, float fontHeight) {
    label.setText(text, juce::dontSendNotification);
    label.setFont(juce::Font(fontHeight));
    label.setColour(juce::Label::textColourId, CAppSplashScreen::kTextColour);
    label.setJustificationType(juce::Justification::centredLeft);
    // Without the label's default border the text starts exactly at kTextX.
    label.setBorderSize(juce::BorderSize<int>(0));
    label.setInterceptsMouseClicks(false, false);
}

}  // namespace

CAppSplashScreen::CAppSplashScreen(const juce::String& title, const juce::Image& picture,
                                   const juce::String& version)
    : juce::SplashScreen(title, picture, true) {
    // The base constructor has already sized the component to the picture. With one 300 pixels
    // high, the version takes y 236 to 260 and the maker 264 to 282.
    const int height = getHeight();
    SetupLabel(fVersion, "Version " + version, kVersionFontHeight);
    fVersion.setBounds(kTextX, height - kVersionFromBottom, kLabelWidth, kVersionHeight);
    addAndMakeVisible(fVersion);
    SetupLabel(fMaker, kMakerLine, kMakerFontHeight);
    fMaker.setBounds(kTextX, height - kMakerFromBottom, kLabelWidth, kMakerHeight);
    addAndMakeVisible(fMaker);
    sShown = this;
}

CAppSplashScreen::~CAppSplashScreen() = default;

CAppSplashScreen* CAppSplashScreen::GetShown() {
    return sShown.getComponent();
}

bool CAppShowSplashScreen() {
    const juce::Image picture = JCGetImageFromResources(kPictureName);
    if (!picture.isValid()) return false;
    CApplication* app = CApplication::sShared;
    auto* splash =
        new CAppSplashScreen(app != nullptr ? app->getApplicationName() : "Zonoscribe", picture,
                             app != nullptr ? app->getApplicationVersion() : "3.9.1b");
    splash->deleteAfterDelay(juce::RelativeTime::seconds(kMinimumShownSeconds), true);
    return true;
}

void CAppHideSplashScreen() {
    // Deleting null does nothing, so this may run before each question, even when the splash
    // screen was never shown or has already gone.
    delete sShown.getComponent();
}
