/*
 * Fills a combo box with channel counts and uses each count directly as its item id, so selection
 * and count convert without a lookup table.
 */
#include "widgets/controls/JCBoxChannelCount.h"

#include "kernel/text/ZKStringForms.h"

JCBoxChannelCount::JCBoxChannelCount() {
    for (unsigned int count = 1; count <= kMaxChannelCount; ++count) {
        char text[32];
        strSetasChannCount(text, static_cast<int>(count));
        addItem(text, static_cast<int>(count));
    }
}

void JCBoxChannelCount::setChannelCount(unsigned int count, juce::NotificationType notification) {
    const bool listed = count >= 1 && count <= kMaxChannelCount;
    // Id 0 is JUCE's empty selection, so a count of 0 or 9 clears the box.
    setSelectedId(listed ? static_cast<int>(count) : 0, notification);
}

unsigned int JCBoxChannelCount::getChannelCount() const {
    const int id = getSelectedId();
    return id >= 1 && id <= static_cast<int>(kMaxChannelCount) ? static_cast<unsigned int>(id) : 0;
}
