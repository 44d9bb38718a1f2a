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
    // Clears the box without notification, then adds every text (none may be empty) with
    // consecutive ids from firstId; the next item id is one past the last used.
    void setItemTexts(int firstId, const juce::StringArray& texts);
    // The texts of the items that setItemList or setItemTexts added last, in order; what other
    // calls added or removed is not among them. Kept so that a list can be compared with the
    // box's without copying each text out of its menu.
    const juce::StringArray& getItemTexts() const { return fItemTexts; }
    // The index among those texts of the selected item, −1 when none of them is selected; read
    // from the selected id, which those items carry in order from their first id, rather than
    // from a walk through the menu.
    int getSelectedTextIndex();
    // Selects the first item with exactly that text, notifying asynchronously; false (and nothing
    // changed) when no item has it.
    bool setSelectedItemText(const juce::String& text);

    int getNextItemID() const { return fNextItemID; }

private:
    int fNextItemID = 0;
    int fFirstTextID = 0;
    juce::StringArray fItemTexts;
};
