/*
 * Keeps the value, the maximum and their quotient together, so each setter recomputes the fraction
 * JUCE's bar reads: 5 of 20 shows 0.25.
 */
#include "widgets/controls/JCProgressBar.h"

namespace {

// NaN, like any value below 1, gives 1.
double UsableMaximum(double maximum) {
    return maximum >= 1.0 ? maximum : 1.0;
}

}  // namespace

JCProgressBar::JCProgressBar(double maximumValue)
    : JCProgressBarValues{UsableMaximum(maximumValue), 0.0, 0.0},
      juce::ProgressBar(JCProgressBarValues::fraction) {
    setPercentageDisplay(false);
}

void JCProgressBar::setProgressValue(double newValue) {
    value = newValue;
    fraction = value / maximum;
}

void JCProgressBar::setMaximum(double newMaximum) {
    // Negated so that NaN, which fails every comparison, is refused too.
    if (!(newMaximum > 0.0)) return;
    maximum = newMaximum;
    fraction = value / maximum;
}
