/*
 * Fills a combo box with consecutively numbered items and finds or selects them by text. Both fill
 * methods end in setItemTexts, which records the first id and the texts that getSelectedTextIndex
 * later relies on.
 */
#include "widgets/controls/JCComboBox.h"

void JCComboBox::setItemList(int firstId, const juce::String& s1, const juce::String& s2,
                             const juce::String& s3, const juce::String& s4, const juce::String& s5,
                             const juce::String& s6, const juce::String& s7,
                             const juce::String& s8) {
    juce::StringArray texts;
    for (const juce::String* text : {&s1, &s2, &s3, &s4, &s5, &s6, &s7, &s8}) {
        // An empty text ends the list and is not skipped: "A", "", "C" adds only "A".
        if (text->isEmpty()) break;
        texts.add(*text);
    }
    setItemTexts(firstId, texts);
}

void JCComboBox::setItemTexts(int firstId, const juce::StringArray& texts) {
    clear(juce::dontSendNotification);
    int id = firstId;
    for (const juce::String& text : texts) addItem(text, id++);
    // Three texts from id 10 take 10, 11 and 12 and leave 13 as the next.
    fNextItemID = id;
    fFirstTextID = firstId;
    fItemTexts = texts;
}

// With a first id of 10 and three texts, id 12 gives 2, while 13, added by another call, gives -1.
int JCComboBox::getSelectedTextIndex() {
    const int id = getSelectedIdAsValue().getValue();
    // Id 0 is no item's.
    if (id == 0 || id < fFirstTextID || id - fFirstTextID >= fItemTexts.size()) return -1;
    return id - fFirstTextID;
}

bool JCComboBox::setSelectedItemText(const juce::String& text) {
    for (int i = 0; i < getNumItems(); ++i) {
        if (getItemText(i) == text) {
            setSelectedItemIndex(i, juce::sendNotificationAsync);
            return true;
        }
    }
    return false;
}
