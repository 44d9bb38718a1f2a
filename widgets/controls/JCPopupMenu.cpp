/*
 * Builds items from the program's commands and looks items up again by their id.
 */
#include "widgets/controls/JCPopupMenu.h"

#include "engine/env/WKCommandInfo.h"
#include "widgets/conversions/JCConversions.h"

void JCPopupMenu::addWKCommandItem(const WKCommandInfo& command, bool enabled, bool ticked) {
    addItem(command.ID(), ZK2JCString(command.MenuText()), enabled, ticked);
}

const juce::PopupMenu::Item* JCPopupMenu::findItemByID(int itemID) const {
    // True makes the iterator enter sub-menus; the address returned is the menu's own item, not
    // the iterator's.
    for (juce::PopupMenu::MenuItemIterator it(*this, true); it.next();) {
        const juce::PopupMenu::Item& item = it.getItem();
        if (item.itemID == itemID) return &item;
    }
    return nullptr;
}
