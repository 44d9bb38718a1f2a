#include "widgets/controls/JCPopupMenu.h"

const juce::PopupMenu::Item* JCPopupMenu::findItemByID(int itemID) const {
    for (juce::PopupMenu::MenuItemIterator it(*this, true); it.next();) {
        const juce::PopupMenu::Item& item = it.getItem();
        if (item.itemID == itemID) return &item;
    }
    return nullptr;
}
