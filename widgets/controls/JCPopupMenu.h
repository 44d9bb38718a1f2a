#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class WKCommandInfo;

// A pop-up menu that finds its items by id and takes the program's commands as items.
class JCPopupMenu : public juce::PopupMenu {
public:
    // An item whose id is the command's and whose text is its menu text.
    void addWKCommandItem(const WKCommandInfo& command, bool enabled, bool ticked);
    // A sub-menu titled with the command's menu text, enabled.
    void addWKSubMenu(const class WKCommandInfo& command, const juce::PopupMenu& subMenu);

    // The first item with that id, searching the sub-menus too (depth first, in menu order);
    // null when there is none. The item belongs to the menu and lives while it is unchanged.
    const juce::PopupMenu::Item* findItemByID(int itemID) const;
};
