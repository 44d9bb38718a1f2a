#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The sample rates offered to the user: −1 (no rate) first, so that a list index is an item id,
// and 0 after the last.
inline constexpr double kSampleRates[] = {-1.0,    8000.0,  11025.0, 16000.0, 22050.0, 32000.0,
                                          44100.0, 48000.0, 88200.0, 96000.0, 0.0};

// A choice among the sample rates, each written "%.0lf Hz".
class JCBoxSampleRate : public juce::ComboBox {
public:
    JCBoxSampleRate();

    // Selects the listed rate nearest to the rate (the first of two equally near). The −1 entry
    // takes part, so that 0, NaN and the infinities select nothing.
    void setSampleRate(double rate, juce::NotificationType notification);
    // The selected rate, −1 when nothing is selected.
    double getSampleRate() const;

    // The list up to its end mark, read once: entry i is the rate of id i.
    static const std::vector<double>& sSampleRates();
};
