/*
 * Shows a status strip whose left label has two uses: the sound's description at rest, and a
 * process count beside a progress bar while work runs. fProgressShown picks the use, resized()
 * applies the matching layout, and fSoundInfo keeps the description so that it can come back when
 * progress is hidden. The coordinates label at the right is independent of both.
 */
#include "views/score/CSInfoBar.h"

#include <cmath>

#include "objects/plugin/WKServices.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/drawing/JCDrawing.h"
#include "widgets/windows/JCWindowPlacement.h"

namespace {

// The layout is designed at this size and stretched to the bar's width.
const juce::Rectangle<int> kDesign(0, 0, 600, 20);

// The lookup takes no domain of its own, so the domain is selected just before it.
juce::String Localised(const char* text) {
    WKLocaleSetDomain("Application");
    return ZK2JCString(ZKString(WKLocaleGetString(text)));
}

}  // namespace

CSInfoBar::CSInfoBar(CSWindow* window) : fWindow(window), fProgressBar(kProgressMaximum) {
    fProgressBar.setProgressValue(0.0);
    // Added without being made visible: resized() sets its visibility from fProgressShown.
    addChildComponent(fProgressBar);
    fInfoLabel.setFontSmallest();
    addAndMakeVisible(fInfoLabel);
    fCoordinatesLabel.setFontSmallest();
    fCoordinatesLabel.setJustificationType(juce::Justification::centredRight);
    addAndMakeVisible(fCoordinatesLabel);
}

CSInfoBar::~CSInfoBar() = default;

void CSInfoBar::paint(juce::Graphics& g) {
    JCDrawStdCtrlBackground(g, getLocalBounds(), juce::Colours::lightgrey, false, false);
}

void CSInfoBar::resized() {
    const JCAutoResizer resizer(kDesign, getLocalBounds(), 0);
    constexpr unsigned int kStretch = kJCBindLeft | kJCBindRight | kJCBindCentreY;
    // Both layouts end the label at the same place, 220 + 184 = 404 and 8 + 396 = 404, which is 8
    // units before the coordinates label.
    if (fProgressShown) {
        resizer.SetBounds(&fProgressBar, 8, 3, 206, 14, kJCBindLeft | kJCBindCentreY);
        resizer.SetBounds(&fInfoLabel, 220, 3, 184, 14, kStretch);
    } else {
        resizer.SetBounds(&fProgressBar, 8, 3, 0, 14, kJCBindLeft | kJCBindCentreY);
        resizer.SetBounds(&fInfoLabel, 8, 3, 396, 14, kStretch);
    }
    fProgressBar.setVisible(fProgressShown);
    resizer.SetBounds(&fCoordinatesLabel, 412, 3, 180, 14, kJCBindRight | kJCBindCentreY);
}

void CSInfoBar::DisplaySoundInfo(const juce::String& text) {
    if (text == fSoundInfo) return;
    fSoundInfo = text;
    if (!fProgressShown) fInfoLabel.setText(fSoundInfo, juce::dontSendNotification);
}

void CSInfoBar::DisplayCoordinates(const juce::String& text) {
    fCoordinatesLabel.setText(text, juce::dontSendNotification);
}

int CSInfoBar::ProgressPercent(double fraction) {
    // A plug-in may report an infinite progress; it must not reach the rounding.
    if (!std::isfinite(fraction)) return 0;
    // Rounds to the nearest percent: 0.254 gives 25 and 0.256 gives 26. The range is checked while
    // the value is still a double, because casting one that does not fit an int is undefined.
    const double percent = std::floor(fraction * kProgressMaximum + 0.5);
    if (percent <= 0.0) return 0;
    if (percent >= kProgressMaximum) return kProgressMaximum;
    return static_cast<int>(percent);
}

void CSInfoBar::SetProgressBarValue(unsigned int count, double fraction) {
    fProgressShown = true;
    fProgressBar.setProgressValue(ProgressPercent(fraction));
    juce::String text;
    // A count of 0 leaves the label empty, 1 takes the singular word and 2 or more the plural.
    if (count > 0) {
        text = JCStringFormatted("%u %s", count,
                                 Localised(count < 2 ? "Process" : "Processes").toRawUTF8());
    }
    fInfoLabel.setText(text, juce::dontSendNotification);
    // Called directly because the bar's size has not changed, so JUCE would not call it for the
    // new layout.
    resized();
}

void CSInfoBar::HideProgressBar() {
    fProgressShown = false;
    fInfoLabel.setText(fSoundInfo, juce::dontSendNotification);
    resized();
}
