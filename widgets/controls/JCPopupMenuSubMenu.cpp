/*
 * Adds a sub-menu under a command's text; the command's id is not passed on.
 */
#include "engine/env/WKCommandInfo.h"
#include "widgets/controls/JCPopupMenu.h"
#include "widgets/conversions/JCConversions.h"

void JCPopupMenu::addWKSubMenu(const WKCommandInfo& command, const juce::PopupMenu& subMenu) {
    addSubMenu(ZK2JCString(command.MenuText()), subMenu, true);
}
