#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/controls/JCLabel.h"
#include "widgets/controls/JCProgressBar.h"

class CSWindow;

// The bar under a score window's boxes: the sound's description, or while analysis processes run
// their count and overall progress; and at the right the position under the mouse. Main thread
// only.
class CSInfoBar : public juce::Component {
public:
    static constexpr int kProgressMaximum = 100;

    explicit CSInfoBar(CSWindow* window);
    ~CSInfoBar() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // Kept, and shown unless progress is.
    void DisplaySoundInfo(const juce::String& text);
    void DisplayCoordinates(const juce::String& text);
    // Shows the bar with the fraction in percent (a fraction that is not finite counts as 0) and
    // the process count in the information label.
    void SetProgressBarValue(unsigned int count, double fraction);
    void HideProgressBar();

    bool IsProgressShown() const { return fProgressShown; }
    const juce::String& GetSoundInfo() const { return fSoundInfo; }
    const JCProgressBar& GetProgressBar() const { return fProgressBar; }
    const JCLabel& GetInfoLabel() const { return fInfoLabel; }
    const JCLabel& GetCoordinatesLabel() const { return fCoordinatesLabel; }

    // The bar's value for a fraction: rounded percent held to 0..100, 0 for a fraction that is not
    // finite.
    static int ProgressPercent(double fraction);

private:
    CSWindow* fWindow;
    juce::String fSoundInfo;
    bool fProgressShown = false;
    JCProgressBar fProgressBar;
    JCLabel fInfoLabel;
    JCLabel fCoordinatesLabel;
};
