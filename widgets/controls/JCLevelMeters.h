#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A channel's playback level as a bar along the longer side: the scale runs from 0 to 1.25, full
// scale (1.0) sits at 80 % of the bar, and the part above it shows in red tones.
class JCLevelMeters : public juce::Component {
public:
    static inline const juce::Colour kColorBackNormal{200, 255, 200};
    static inline const juce::Colour kColorBackClipped{255, 200, 200};
    static inline const juce::Colour kColorEnerNormal{120, 153, 120};
    static inline const juce::Colour kColorEnerClipped{153, 120, 120};
    static constexpr double kLevelMax = 1.25;

    // Opaque: the bar and its frame cover every pixel, so its parent is not painted behind it.
    JCLevelMeters() { setOpaque(true); }

    // Keeps the level in 0..1.25: values ≤ 0 and NaN give 0, so that a meter fed a bad sample
    // shows an empty bar and is not repainted again for the same bad value. Repaints only on a
    // change.
    void setEnergyLevel(double level);
    double getEnergyLevel() const { return fLevel; }

    void paint(juce::Graphics& g) override;

private:
    double fLevel = 0.0;
};
