/*
 * Prepares the command tests' program through two global environments. gtest sets environments up
 * in the order they are added, so the class system comes first and the command table second. The
 * table's answers are noted in sBefore ahead of the build, and TheTableBeforeBuild hands them to
 * the tests.
 */
#include "tests/engine/CommandsTestEnvironment.h"

#include <gtest/gtest.h>

#include "engine/commands/WKCommands.h"
#include "engine/prefs/WKPrefs.h"
#include "tests/objects/ClassSystemEnvironment.h"
#include "tests/tree/TreeTestClasses.h"

namespace {

TableBeforeBuild sBefore;

bool IsBlank(const WKCommandInfo& record) {
    return record.ID() == 0 && record.MenuText().IsEmpty() && record.Shortcut().IsEmpty();
}

class CommandTableEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        for (int id = kWKCommandFirstID; id < kWKCommandFirstID + kWKCommandCount; ++id) {
            // The null record is recognised by its address, not its contents.
            if (&WKCommands::GetByID(id) != &kWKCmd_Null) sBefore.resolvedIDs.push_back(id);
        }
// The list expands this macro into one check per row, so each named record is read directly and
// not through GetByID.
#define WK_COMMAND(name, id, menuText, shortcut) \
    if (!IsBlank(kWKCmd_##name)) sBefore.filledRecords.push_back(id);
#include "engine/commands/WKCommandList.h"
#undef WK_COMMAND
        WKCommands::BuildCommandInfoList();
        // The application preferences' defaults, which new documents copy and the sound
        // settings take.
        WKPrefs::sShared.SetupDefaults();
    }
};

[[maybe_unused]] ::testing::Environment* const sClasses =
    ::testing::AddGlobalTestEnvironment(NewClassSystemEnvironment(
        {
            {&CTestFolder::pluginMain, "CTestFolder", true},
            {&CTestItem::pluginMain, "CTestItem", true},
        },
        {}));

[[maybe_unused]] ::testing::Environment* const sTable =
    ::testing::AddGlobalTestEnvironment(new CommandTableEnvironment);

}  // namespace

const TableBeforeBuild& TheTableBeforeBuild() {
    return sBefore;
}
