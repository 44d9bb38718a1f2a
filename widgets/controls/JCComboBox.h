#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A combo box filled from up to eight texts in one call.
class JCComboBox : public juce::ComboBox {
public:
    JCComboBox() = default;

    // Clears the box without notification, then adds s1, s2, ... with consecutive ids from
    // firstId, stopping at the first empty text; the next item id is one past the last used.
    void setItemList(int firstId, const juce::String& s1, const juce::String& s2 = {},
                     const juce::String& s3 = {}, const juce::String& s4 = {},
                     const juce::String& s5 = {}, const juce::String& s6 = {},
                     const juce::String& s7 = {}, const juce::String& s8 = {});
    // Selects the first item with exactly that text, notifying asynchronously; false (and nothing
    // changed) when no item has it.
    bool setSelectedItemText(const juce::String& text);

    int getNextItemID() const { return fNextItemID; }

private:
    int fNextItemID = 0;
};
