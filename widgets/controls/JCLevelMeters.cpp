#include "widgets/controls/JCLevelMeters.h"

#include <algorithm>
#include <cmath>

#include "widgets/drawing/JCDrawing.h"

void JCLevelMeters::setEnergyLevel(double level) {
    // The negated test lets NaN through to 0 along with the non-positive values.
    const double kept = !(level > 0.0) ? 0.0 : std::min(level, kLevelMax);
    if (kept == fLevel) return;
    fLevel = kept;
    repaint();
}

void JCLevelMeters::paint(juce::Graphics& g) {
    const juce::Rectangle<int> bounds = getLocalBounds();
    JCDrawStdCtrlBackground(g, bounds, juce::Colours::lightgrey, false, true);
    const juce::Rectangle<int> inner(bounds.getX() + 2, bounds.getY() + 2,
                                     std::max(0, bounds.getWidth() - 4),
                                     std::max(0, bounds.getHeight() - 4));
    const bool vertical = bounds.getHeight() > bounds.getWidth();
    const int length = vertical ? inner.getHeight() : inner.getWidth();
    const int full = static_cast<int>(std::floor(length / kLevelMax + 0.5));
    const int pixels = std::clamp(static_cast<int>(std::floor(full * fLevel + 0.5)), 0, length);

    // A stretch of the bar [from, from + count) counted from its start: the bottom of a vertical
    // bar, the left of a horizontal one.
    const auto zone = [&](int from, int count) {
        if (vertical) {
            return juce::Rectangle<int>(inner.getX(), inner.getBottom() - from - count,
                                        inner.getWidth(), count);
        }
        return juce::Rectangle<int>(inner.getX() + from, inner.getY(), count, inner.getHeight());
    };
    if (pixels < full) JCDrawFillRect(g, zone(0, full), kColorBackNormal, 0);
    if (pixels < length) JCDrawFillRect(g, zone(full, length - full), kColorBackClipped, 0);
    if (pixels > 0) JCDrawFillRect(g, zone(0, std::min(full, pixels)), kColorEnerNormal, 0);
    if (pixels > full) JCDrawFillRect(g, zone(full, pixels - full), kColorEnerClipped, 0);
}
