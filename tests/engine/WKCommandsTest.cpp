/*
 * Checks the command table that the environment built before the first test. The shortcut helpers
 * split a record's text into tokens and judge each one; they have a test of their own, as the
 * check of the whole table rests on them. The other tests look records up by identifier, inside
 * and outside the table's range, and compare addresses as well as contents. The state before the
 * build comes from the environment's notes, as it can no longer be observed once the tests run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/commands/WKCommands.h"
#include "tests/engine/CommandsTestEnvironment.h"

namespace {

// Whether the token is one of the shortcut grammar's: one printable character, F1 to F16, or a
// modifier or marker word.
bool IsShortcutToken(const std::string& token) {
    // The range leaves out the blank just below '!' and the delete character just above '~'. A
    // lone "F" passes here as an ordinary key.
    if (token.size() == 1) return token[0] >= '!' && token[0] <= '~';
    if (token == "SHIFT" || token == "ALT" || token == "DEL" || token == "TICK") return true;
    // A leading zero is refused here because "F01" would otherwise count as 1.
    if (token.size() < 2 || token.size() > 3 || token[0] != 'F' || token[1] == '0') return false;
    int number = 0;
    for (size_t i = 1; i < token.size(); ++i) {
        if (token[i] < '0' || token[i] > '9') return false;
        // "F16" gives 1, then 1 * 10 + 6 = 16; "F17" gives 17 and fails the range check below.
        number = number * 10 + (token[i] - '0');
    }
    return number >= 1 && number <= 16;
}

// The shortcut's tokens as the shell splits it (upper-cased, at single blanks); an empty text has
// none. An empty token (a leading, trailing or doubled blank) is kept, so that it fails the check.
std::vector<std::string> ShortcutTokens(const std::string& text) {
    std::vector<std::string> tokens;
    // Without this the last push below would turn an empty shortcut into one empty token, which
    // the check rejects.
    if (text.empty()) return tokens;
    std::string token;
    for (char c : text) {
        if (c == ' ') {
            // In "N  SHIFT" the second blank pushes an empty token between "N" and "SHIFT".
            tokens.push_back(token);
            token.clear();
        } else {
            token += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
    }
    // The last token has no blank after it to push it, so it is added here; after a trailing blank
    // it is empty.
    tokens.push_back(token);
    return tokens;
}

TEST(CommandTable, ShortcutGrammarCheckTellsTokensApart) {
    struct Case {
        const char* token;
        bool valid;
    };
    const Case cases[] = {
        {"X", true},     {",", true},     {"~", true},     {"F", true},   {"F1", true},
        {"F16", true},   {"SHIFT", true}, {"TICK", true},  {"DEL", true}, {"F0", false},
        {"F17", false},  {"F01", false},  {"CTRL", false}, {"", false},   {" ", false},
        {"\x7f", false}, {"XY", false},   {"F1X", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsShortcutToken(c.token), c.valid) << '"' << c.token << '"';
    }
    EXPECT_EQ(ShortcutTokens("c alt tick"), (std::vector<std::string>{"C", "ALT", "TICK"}));
    EXPECT_EQ(ShortcutTokens("N  SHIFT"), (std::vector<std::string>{"N", "", "SHIFT"}));
}

TEST(CommandTable, EveryIdentifierResolvesToItsOwnRecordWithValidShortcut) {
    for (int id = kWKCommandFirstID; id < kWKCommandFirstID + kWKCommandCount; ++id) {
        SCOPED_TRACE(id);
        const WKCommandInfo& record = WKCommands::GetByID(id);
        EXPECT_NE(&record, &kWKCmd_Null);
        EXPECT_EQ(record.ID(), id);
        EXPECT_FALSE(record.MenuText().IsEmpty());
        // A record without a shortcut yields no tokens and passes, while a menu text is required
        // of every record.
        for (const std::string& token : ShortcutTokens(record.Shortcut().c_str())) {
            EXPECT_TRUE(IsShortcutToken(token)) << '"' << record.Shortcut().c_str() << '"';
        }
    }
}

TEST(CommandTable, IdentifiersOutsideTheTableGiveTheNullRecord) {
    // The two neighbours of the range, zero, negatives, and the lowest and highest 32-bit int.
    for (int id : {kWKCommandFirstID - 1, kWKCommandFirstID + kWKCommandCount, 0, -1, -8193,
                   static_cast<int>(0x80000000u), 0x7FFFFFFF}) {
        SCOPED_TRACE(id);
        const WKCommandInfo& record = WKCommands::GetByID(id);
        EXPECT_EQ(&record, &kWKCmd_Null);
    }
    EXPECT_EQ(kWKCmd_Null.ID(), 0);
    EXPECT_TRUE(kWKCmd_Null.MenuText().IsEmpty());
    EXPECT_TRUE(kWKCmd_Null.Shortcut().IsEmpty());
}

TEST(CommandTable, BeforeTheBuildEveryIdentifierGaveTheNullRecordAndRecordsWereBlank) {
    EXPECT_EQ(TheTableBeforeBuild().resolvedIDs, std::vector<int>{});
    EXPECT_EQ(TheTableBeforeBuild().filledRecords, std::vector<int>{});
}

TEST(CommandTable, NamedRecordsCarryTheirRows) {
    struct Row {
        const WKCommandInfo* record;
        int id;
        int idConstant;
        const char* menuText;
        const char* shortcut;
    };
    // Identifiers are written as numbers beside the constants, so a renumbered list fails here
    // even when constant and record still agree.
    const Row rows[] = {
        {&kWKCmd_GlobalSetVerboseLevel, 8193, kWKCmdID_GlobalSetVerboseLevel, "xxxx", ""},
        {&kWKCmd_ApplicationShowConsole, 8202, kWKCmdID_ApplicationShowConsole, "Show Console",
         "C ALT TICK"},
        {&kWKCmd_EditUndo, 8229, kWKCmdID_EditUndo, "Undo", "Z"},
        {&kWKCmd_EditRedo, 8230, kWKCmdID_EditRedo, "Redo", "Z SHIFT"},
        {&kWKCmd_EditCut, 8235, kWKCmdID_EditCut, "Cut", "X"},
        {&kWKCmd_EditDelete, 8239, kWKCmdID_EditDelete, "Delete", ""},
        {&kWKCmd_EditRename, 8240, kWKCmdID_EditRename, "Rename...", ""},
        {&kWKCmd_MarkersResize, 8294, kWKCmdID_MarkersResize, "Move Markers", ""},
        {&kWKCmd_ScoreStopProcesses, 8277, kWKCmdID_ScoreStopProcesses, "Stop All Processes",
         ". SHIFT"},
        {&kWKCmd_SmartDragAndDrop, 8312, kWKCmdID_SmartDragAndDrop, "Drag And Drop", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(row.idConstant, row.id);
        EXPECT_EQ(&WKCommands::GetByID(row.id), row.record);
        EXPECT_EQ(row.record->ID(), row.id);
        EXPECT_STREQ(row.record->MenuText().c_str(), row.menuText);
        EXPECT_STREQ(row.record->Shortcut().c_str(), row.shortcut);
    }
}

TEST(CommandTable, ASecondBuildKeepsEveryRecordInPlaceWithTheSameTexts) {
    struct Seen {
        const WKCommandInfo* address;
        int id;
        std::string menuText;
        std::string shortcut;
        // Compares the address too, so a record that moved counts as a difference even when its
        // texts are equal.
        bool operator==(const Seen&) const = default;
    };
    const auto look = [] {
        std::vector<Seen> seen;
        for (int id = kWKCommandFirstID; id < kWKCommandFirstID + kWKCommandCount; ++id) {
            const WKCommandInfo& record = WKCommands::GetByID(id);
            seen.push_back(
                {&record, record.ID(), record.MenuText().c_str(), record.Shortcut().c_str()});
        }
        return seen;
    };
    // The texts are copied into strings, so the second build cannot alter what its result is
    // compared with.
    const std::vector<Seen> first = look();
    WKCommands::BuildCommandInfoList();
    EXPECT_TRUE(look() == first);
}

}  // namespace
