#pragma once

#include "engine/env/WKCommandInfo.h"

// The numbered commands: every user action of the program is one of them. The table gives each
// its menu text and shortcut; the shell builds its menus and key bindings from it, the views
// enable and run commands by identifier, and the executor names every recorded edit after the
// record of the command that made it.

inline constexpr int kWKCommandFirstID = 8193;
inline constexpr int kWKCommandCount = 120;

// For each command of the list: its identifier, kWKCmdID_<name>, usable before the table is
// built, and its record, kWKCmd_<name>, which holds identifier 0 and empty texts until then.
// The records live from program start to exit; building the table fills them in place.
#define WK_COMMAND(name, id, menuText, shortcut) \
    inline constexpr int kWKCmdID_##name = id;   \
    extern const WKCommandInfo& kWKCmd_##name;
#include "engine/commands/WKCommandList.h"
#undef WK_COMMAND

// The record that stands for an identifier outside the table: identifier 0, empty texts.
extern const WKCommandInfo kWKCmd_Null;

// The command table: static operations over one array indexed by identifier − kWKCommandFirstID,
// empty until it is built. Built once at start-up, then only read. Main thread only.
class WKCommands {
public:
    WKCommands() = delete;

    // Fills every record from the list (menu texts through the locale lookup of the
    // "Application" domain) and points the array at them. A second call rewrites the same
    // records in place and refills the array.
    static void BuildCommandInfoList();
    // The record of the command; kWKCmd_Null for an identifier outside the table or while the
    // table is not built. Never fails.
    static const WKCommandInfo& GetByID(int id);

    static void DebugPrintCommandList() {}
};
