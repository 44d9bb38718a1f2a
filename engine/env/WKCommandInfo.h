#pragma once

#include "kernel/text/ZKString.h"

// The record of one numbered command: its identifier and the texts that name it. The command
// table keeps one per command; an edit of a tree is named after the record of the command that
// made it, so that every undo step carries its command's identifier and menu text.
class WKCommandInfo {
public:
    // Identifier 0 and six empty texts.
    WKCommandInfo() = default;
    // The identifier and the six texts in order (the second is the menu text, the third the
    // shortcut); a null text gives an empty one.
    WKCommandInfo(int id, const char* text0, const char* menuText, const char* shortcut,
                  const char* text3, const char* text4, const char* text5);

    int ID() const { return fID; }
    // The command's name: the text of its menu item, which tree actions are named after.
    const ZKString& MenuText() const { return fMenuText; }
    const ZKString& Shortcut() const { return fShortcut; }

    void DebugPrintCommand() const {}

private:
    int fID = 0;
    ZKString fText0;
    ZKString fMenuText;
    ZKString fShortcut;
    ZKString fText3;
    ZKString fText4;
    ZKString fText5;
};

// No command: what the tree subsystem names an edit after when no command caused it.
extern const WKCommandInfo kWKNullCommandInfo;
