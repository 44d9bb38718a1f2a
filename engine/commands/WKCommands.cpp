/*
 * Expands the command list into constant rows and into named references to records, then turns the
 * rows into records at run time. The build writes each record in place, so the references, bound
 * once to fixed slots, show the new values without being bound again. Lookup goes through a
 * separate pointer table that stays empty until the build, which is why an early lookup yields the
 * null record.
 */
#include "engine/commands/WKCommands.h"

#include <iterator>

#include "kernel/containers/ZTArray.h"
#include "objects/plugin/WKServices.h"

namespace {

// The records, default-constructed at program start, filled by the build.
WKCommandInfo sRecords[kWKCommandCount];

// What the build fills the records from.
struct CommandRow {
    int id;
    const char* menuText;
    const char* shortcut;
};

constexpr CommandRow kCommandRows[] = {
#define WK_COMMAND(name, id, menuText, shortcut) {id, menuText, shortcut},
#include "engine/commands/WKCommandList.h"
#undef WK_COMMAND
};
static_assert(std::size(kCommandRows) == kWKCommandCount, "one row per command");

// Position and identifier must agree, since both the references and GetByID find a record by
// subtraction: 8195 has to be row 2.
constexpr bool RowsFollowTheIdentifiers() {
    for (int i = 0; i < kWKCommandCount; ++i) {
        if (kCommandRows[i].id != kWKCommandFirstID + i) return false;
    }
    return true;
}
static_assert(RowsFollowTheIdentifiers(), "row i holds the identifier kWKCommandFirstID + i");

ZTArray<const WKCommandInfo*> sTable;

}  // namespace

#define WK_COMMAND(name, id, menuText, shortcut) \
    const WKCommandInfo& kWKCmd_##name = sRecords[(id)-kWKCommandFirstID];
#include "engine/commands/WKCommandList.h"
#undef WK_COMMAND

const WKCommandInfo kWKCmd_Null;

void WKCommands::BuildCommandInfoList() {
    sTable.clear();
    sTable.resize(kWKCommandCount, nullptr);
    WKLocaleSetDomain("Application");
    for (size_t index = 0; index < std::size(kCommandRows); ++index) {
        const CommandRow& row = kCommandRows[index];
        sRecords[index] = WKCommandInfo(row.id, "", WKLocaleGetString(row.menuText), row.shortcut,
                                        nullptr, nullptr, nullptr);
        sTable[index] = &sRecords[index];
    }
}

const WKCommandInfo& WKCommands::GetByID(int id) {
    // Widened before the subtraction, so that an identifier near the lowest int cannot overflow.
    // 8192 gives −1 and 8313 gives 120, both outside the built table.
    const long long index = static_cast<long long>(id) - kWKCommandFirstID;
    if (index < 0 || static_cast<unsigned long long>(index) >= sTable.size()) return kWKCmd_Null;
    const WKCommandInfo* record = sTable[static_cast<size_t>(index)];
    return record != nullptr ? *record : kWKCmd_Null;
}
