#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The numbers of a progress bar, held in a base so that they exist before JUCE's bar, which
// observes the displayed fraction, is made.
struct JCProgressBarValues {
    double maximum = 1.0;
    double value = 0.0;
    double fraction = 0.0;
};

// A progress bar counting up to a maximum (at least 1), without the percentage text.
class JCProgressBar : private JCProgressBarValues, public juce::ProgressBar {
public:
    explicit JCProgressBar(double maximum);

    // Stores the value and shows value ÷ maximum; JUCE's bar picks the fraction up on its timer.
    void setProgressValue(double value);
    // For an owner that keeps a floor of its own (a panel's bar counts to 0.001 at least): the
    // maximum as given, the fraction shown again; a maximum not above 0 (or not a number) is
    // ignored.
    void setMaximum(double newMaximum);

    double getMaximum() const { return maximum; }
    double getProgressValue() const { return value; }
    double getDisplayedFraction() const { return fraction; }
};
