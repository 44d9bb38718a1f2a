#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A choice of 1 to 8 channels ("Mono", "Stereo", "3Ch" ... "8Ch"); the item id is the count.
class JCBoxChannelCount : public juce::ComboBox {
public:
    static constexpr unsigned int kMaxChannelCount = 8;

    JCBoxChannelCount();

    // Selects the count; any other number selects nothing.
    void setChannelCount(unsigned int count, juce::NotificationType notification);
    // The selected count, 0 when nothing is selected.
    unsigned int getChannelCount() const;
};
