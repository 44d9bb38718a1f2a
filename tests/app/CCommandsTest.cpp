// The command descriptions made from the engine's table, and the menus' parts that need no
// running application (no command manager: command items are plain, disabled, with the table's
// text).
#include "app/CCommands.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/CAppResources.h"
#include "app/CCommonMenuBar.h"
#include "app/CMenuBarHelpers.h"
#include "engine/commands/WKCommands.h"
#include "widgets/controls/JCPopupMenu.h"
#include "widgets/conversions/JCConversions.h"

namespace {

// A default ModifierKeys carries no flags. The others are plain ints so that they can be joined
// with | and then convert implicitly to the ModifierKeys that KeyPress takes.
const juce::ModifierKeys kNone;
const int kCmd = juce::ModifierKeys::commandModifier;
const int kShift = juce::ModifierKeys::shiftModifier;
const int kAlt = juce::ModifierKeys::altModifier;

class CommandsTest : public ::testing::Test {
protected:
    // The engine's table is built first, since the infos are prepared from it. The release comes
    // before the preparation because preparing again keeps a list that already exists, so each
    // test would otherwise see an earlier one.
    void SetUp() override {
        WKCommands::BuildCommandInfoList();
        CCommands::ReleaseOptimizedCommandInfos();
        CCommands::PrepareOptimizedCommandInfos();
    }
    // The prepared list is static state shared by the whole process, so it is dropped here rather
    // than left for whatever test runs next.
    void TearDown() override { CCommands::ReleaseOptimizedCommandInfos(); }
};

TEST_F(CommandsTest, PreparesOneInactiveInfoPerCommandInIdOrder) {
    // The ids run from 8193 to 8312 inclusive: 8312 - 8193 + 1 = 120.
    ASSERT_EQ(CCommands::GetPreparedCount(), 120);
    for (int id = 8193; id <= 8312; ++id) {
        SCOPED_TRACE(id);
        // Starting from id 0 and an empty name shows that the call itself writes both. The empty
        // name also matters because, without force, an info that already has a name keeps it.
        juce::ApplicationCommandInfo info(0);
        EXPECT_TRUE(CCommands::SetupCommandInfo(id, info, false));
        EXPECT_EQ(info.commandID, id);
        EXPECT_EQ(info.shortName, ZK2JCString(WKCommands::GetByID(id).MenuText()));
        EXPECT_TRUE(info.description.isEmpty());
        EXPECT_TRUE(info.categoryName.isEmpty());
        EXPECT_NE(info.flags & juce::ApplicationCommandInfo::isDisabled, 0);
        EXPECT_EQ(info.flags & juce::ApplicationCommandInfo::isTicked, 0);
    }
    // A second preparation keeps the first.
    CCommands::PrepareOptimizedCommandInfos();
    // Still 120, not 240: the repeated call neither appends nor rebuilds. The release below is
    // followed by the one in TearDown, so releasing twice in a row has to be harmless.
    EXPECT_EQ(CCommands::GetPreparedCount(), 120);
    CCommands::ReleaseOptimizedCommandInfos();
    EXPECT_FALSE(CCommands::IsPrepared());
}

TEST_F(CommandsTest, EveryRecordsShortcutSplitsIntoKnownTokens) {
    int withKey = 0;
    for (int id = 8193; id <= 8312; ++id) {
        const juce::String text = ZK2JCString(WKCommands::GetByID(id).Shortcut());
        // Splits at spaces with no quote characters. A command without a shortcut gives an empty
        // text and so no tokens, which passes this loop and is simply not counted below.
        for (const juce::String& token : juce::StringArray::fromTokens(text, " ", "")) {
            EXPECT_TRUE(CCommands::IsKnownShortcutToken(token)) << id << " \"" << token << "\"";
        }
        if (CCommands::ParseShortcut(text).keyCode != 0) ++withKey;
    }
    // Most commands of the menus have a key; a reading that lost them all would show here.
    EXPECT_GT(withKey, 40);
    // These sit just outside what is accepted: F0 and F17 lie on either side of F1 to F16, F01 has
    // a leading zero, AB is longer than one character, and é is a single character beyond ASCII.
    // The last one is why the text goes through fromUTF8, as the plain String constructor expects
    // ASCII.
    for (const char* unknown : {"F0", "F17", "F01", "CTRL", "AB", "", "é"}) {
        EXPECT_FALSE(CCommands::IsKnownShortcutToken(juce::String::fromUTF8(unknown))) << unknown;
    }
}

TEST_F(CommandsTest, ShortcutTextsGiveJuceKeyPresses) {
    struct Case {
        const char* text;
        juce::KeyPress key;
    };
    // A character key brings the command modifier with it, while function keys and DEL do not.
    // Reading "X DEL" from the left, X sets the key and adds command, then DEL replaces the key
    // but leaves command in place; "DEL X" ends as x with command. TICK adds nothing, and a text
    // that yields no key gives an invalid KeyPress even when it names a modifier, as in "F17
    // SHIFT".
    const Case cases[] = {
        {"N SHIFT", juce::KeyPress('n', kCmd | kShift, 0)},
        {"C ALT TICK", juce::KeyPress('c', kCmd | kAlt, 0)},
        {"F2 TICK", juce::KeyPress(juce::KeyPress::F2Key, kNone, 0)},
        {"F1", juce::KeyPress(juce::KeyPress::F1Key, kNone, 0)},
        {"F16", juce::KeyPress(juce::KeyPress::F16Key, kNone, 0)},
        {"DEL", juce::KeyPress(juce::KeyPress::deleteKey, kNone, 0)},
        // Two keys: the last one wins, the modifiers add up.
        {"A B", juce::KeyPress('b', kCmd, 0)},
        {"DEL X", juce::KeyPress('x', kCmd, 0)},
        {"X DEL", juce::KeyPress(juce::KeyPress::deleteKey, kCmd, 0)},
        {"shift s", juce::KeyPress('s', kCmd | kShift, 0)},
        {",", juce::KeyPress(',', kCmd, 0)},
        {"+", juce::KeyPress('+', kCmd, 0)},
        {". SHIFT", juce::KeyPress('.', kCmd | kShift, 0)},
        {"TICK", juce::KeyPress()},
        {"F17 SHIFT", juce::KeyPress()},
        {"", juce::KeyPress()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const juce::KeyPress key = CCommands::ShortcutKeyPress(CCommands::ParseShortcut(c.text));
        // The parts are compared one by one because KeyPress equality ignores the case of
        // character keys: 'N' and 'n' would count as equal there, whereas the lower-case code is
        // required here.
        EXPECT_EQ(key.getKeyCode(), c.key.getKeyCode());
        EXPECT_EQ(key.getModifiers().getRawFlags(), c.key.getModifiers().getRawFlags());
        EXPECT_EQ(key.isValid(), c.key.isValid());
    }
    // The prepared infos carry them as their default keys.
    struct Prepared {
        int id;
        juce::KeyPress key;
    };
    const Prepared prepared[] = {
        {8208, juce::KeyPress('n', kCmd, 0)},
        {8209, juce::KeyPress('n', kCmd | kShift, 0)},
        {8202, juce::KeyPress('c', kCmd | kAlt, 0)},
        {8225, juce::KeyPress(juce::KeyPress::F2Key, kNone, 0)},
        {8196, juce::KeyPress(juce::KeyPress::F1Key, kNone, 0)},
        {8206, juce::KeyPress('q', kCmd, 0)},
    };
    for (const Prepared& p : prepared) {
        SCOPED_TRACE(p.id);
        juce::ApplicationCommandInfo info(0);
        CCommands::SetupCommandInfo(p.id, info, false);
        // Exactly one key is expected for these commands, and stopping here keeps the index below
        // in range.
        ASSERT_EQ(info.defaultKeypresses.size(), 1);
        EXPECT_EQ(info.defaultKeypresses[0], p.key);
    }
    // A command without a shortcut must have an empty list, not a list holding one invalid
    // KeyPress.
    juce::ApplicationCommandInfo about(0);
    CCommands::SetupCommandInfo(8195, about, false);
    EXPECT_TRUE(about.defaultKeypresses.isEmpty());
}

// Zoom In's "+" and Zoom Out's "-" reached as the keyboards give them, in the key presses JUCE
// makes of the X server's keys: the keypad's "+" with Ctrl is "+"; the main keyboard's "+" is
// Shift with "=", which comes as "+" with Shift held, and Ctrl with that key without Shift comes
// as "=". The keypad's "-" with Ctrl comes with a code of its own, that of the keysym JUCE
// translates it to (XK_hyphen). Each reaches its command, the table's own key first, and no other
// command takes them.
TEST_F(CommandsTest, ZoomInAndOutTakeTheirSignOfTheMainKeyboardAndOfTheKeypad) {
    constexpr int kZoomIn = 8251;
    constexpr int kZoomOut = 8248;
    constexpr int kKeypadMinus = 0xad;
    struct Pressed {
        const char* what;
        int command;
        juce::KeyPress key;
    };
    const Pressed pressed[] = {
        {"Ctrl with the keypad's +", kZoomIn, juce::KeyPress('+', kCmd, '+')},
        {"Ctrl+Shift with the main keyboard's =", kZoomIn, juce::KeyPress('+', kCmd | kShift, '+')},
        {"Ctrl with the main keyboard's =", kZoomIn, juce::KeyPress('=', kCmd, '=')},
        {"Ctrl with the main keyboard's -", kZoomOut, juce::KeyPress('-', kCmd, '-')},
        {"Ctrl with the keypad's -", kZoomOut, juce::KeyPress(kKeypadMinus, kCmd, '-')},
    };
    for (const Pressed& p : pressed) {
        SCOPED_TRACE(p.what);
        // Walking the whole table checks both directions at once: Ctrl with "=" must be found at
        // 8251 and must be absent from the other 119 commands.
        for (int id = 8193; id <= 8312; ++id) {
            juce::ApplicationCommandInfo info(0);
            CCommands::SetupCommandInfo(id, info, false);
            // contains() goes by KeyPress equality, where the text characters have to agree only
            // if both are non-zero.
            EXPECT_EQ(info.defaultKeypresses.contains(p.key), id == p.command) << id;
        }
    }
    struct Own {
        int command;
        int keyCode;
    };
    for (const Own& own : {Own{kZoomIn, '+'}, Own{kZoomOut, '-'}}) {
        SCOPED_TRACE(own.command);
        juce::ApplicationCommandInfo info(0);
        ASSERT_TRUE(CCommands::SetupCommandInfo(own.command, info, false));
        // Only a non-empty list is asked for, since these two commands hold several keys: by the
        // presses above, at least three for zooming in and two for zooming out.
        ASSERT_FALSE(info.defaultKeypresses.isEmpty());
        EXPECT_EQ(info.defaultKeypresses[0].getKeyCode(), own.keyCode);
        EXPECT_EQ(info.defaultKeypresses[0].getModifiers().getRawFlags(), kCmd);
        // Shift with "=" is not "+", nor Shift with "-" the keypad's "-".
        EXPECT_FALSE(info.defaultKeypresses.contains(juce::KeyPress('=', kCmd | kShift, 0)));
        EXPECT_FALSE(info.defaultKeypresses.contains(juce::KeyPress('-', kCmd | kShift, 0)));
    }
}

TEST_F(CommandsTest, UnknownIdsAndNamedInfos) {
    juce::ApplicationCommandInfo unknown(0);
    // 8400 lies above the last id and 8192 is one below the first, so both ends of the range are
    // tried. The call returns false but still fills the info with a name built from the id, and
    // leaves it disabled and without keys.
    EXPECT_FALSE(CCommands::SetupCommandInfo(8400, unknown, false));
    EXPECT_EQ(unknown.shortName, "<Unknown Command #8400>");
    EXPECT_NE(unknown.flags & juce::ApplicationCommandInfo::isDisabled, 0);
    EXPECT_TRUE(unknown.defaultKeypresses.isEmpty());
    juce::ApplicationCommandInfo below(0);
    EXPECT_FALSE(CCommands::SetupCommandInfo(8192, below, false));
    EXPECT_EQ(below.shortName, "<Unknown Command #8192>");

    // A named info is left alone unless forced.
    juce::ApplicationCommandInfo named(8208);
    named.shortName = "Mine";
    // Clears the disabled flag, which a filled-in info would have set. The flag therefore tells,
    // along with the name, whether the call wrote to this info.
    named.setActive(true);
    EXPECT_TRUE(CCommands::SetupCommandInfo(8208, named, false));
    EXPECT_EQ(named.shortName, "Mine");
    EXPECT_EQ(named.flags & juce::ApplicationCommandInfo::isDisabled, 0);
    EXPECT_TRUE(CCommands::SetupCommandInfo(8208, named, true));
    EXPECT_EQ(named.shortName, "New Zonogram");
    EXPECT_NE(named.flags & juce::ApplicationCommandInfo::isDisabled, 0);

    // Raw: the key lowered, the modifiers kept.
    juce::ApplicationCommandInfo raw(1);
    CCommands::SetupCommandInfoRaw(raw, "Raw", 'K', juce::ModifierKeys(kCmd));
    ASSERT_EQ(raw.defaultKeypresses.size(), 1);
    EXPECT_EQ(raw.defaultKeypresses[0].getKeyCode(), 'k');
}

// A menu as data: each item's id (0 for a separator), its text, and for sub-menus their items.
struct Row {
    int id;
    juce::String text;
    bool separator;
    bool hasSubMenu;
};
// Copies the top level only, as the iterator does not descend into sub-menus unless asked. The
// rows own their texts, so a temporary menu may be passed.
std::vector<Row> Rows(const juce::PopupMenu& menu) {
    std::vector<Row> rows;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const juce::PopupMenu::Item& item = it.getItem();
        rows.push_back({item.itemID, item.text, item.isSeparator, item.subMenu != nullptr});
    }
    return rows;
}

TEST(MenuParts, ChannelPopupsAndNames) {
    // The expected texts are compared literally, so the locale strings are set up before any menu
    // is built.
    CAppResources::InitLocaleStrings();
    struct Case {
        unsigned count;
        unsigned current;
        std::vector<juce::String> names;
        int ticked;  // index, or -1
    };
    // A count of 0 or 1 gives the single item Mono. Otherwise there is Mixed plus one item per
    // channel, up to eight: 12 channels give 9 items. With several channels the tick sits at the
    // index equal to current, and 9 of 4 ticks nothing. Mono is ticked for 0 and for 5, but not
    // for 0xFFFFFFFF, which is -1 as unsigned.
    const Case cases[] = {
        {2, 1, {"Mixed", "Channel 1-Left", "Channel 2-Right"}, 1},
        {2, 0, {"Mixed", "Channel 1-Left", "Channel 2-Right"}, 0},
        {1, 0, {"Mono"}, 0},
        {1, 5, {"Mono"}, 0},
        {1, 0xFFFFFFFFu, {"Mono"}, -1},
        {0, 0, {"Mono"}, 0},
        {4, 9, {"Mixed", "Channel 1-Left", "Channel 2-Right", "Channel 3", "Channel 4"}, -1},
        {12,
         8,
         {"Mixed", "Channel 1-Left", "Channel 2-Right", "Channel 3", "Channel 4", "Channel 5",
          "Channel 6", "Channel 7", "Channel 8"},
         8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.current);
        const juce::PopupMenu menu = CMenuBarHelpers::BuildSubMenuChanum(c.count, c.current);
        std::vector<juce::String> names;
        int ticked = -1;
        int index = 0;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next(); ++index) {
            // Ids follow the position, so Mixed or Mono has 12321 and channel 8 has 12329.
            EXPECT_EQ(it.getItem().itemID, 12321 + index);
            names.push_back(it.getItem().text);
            if (it.getItem().isTicked) {
                EXPECT_EQ(ticked, -1) << "two ticks";
                ticked = index;
            }
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(ticked, c.ticked);
    }
    struct Name {
        unsigned count;
        unsigned channel;
        const char* name;
    };
    // The short names follow the same split by count: up to one channel is Mono whatever the
    // channel, two give Mix, L and R, and more give Ch with the number, where 40 is held at 8.
    const Name names[] = {{1, 0, "Mono"}, {0, 3, "Mono"}, {2, 0, "Mix"}, {2, 1, "L"},
                          {2, 2, "R"},    {8, 3, "Ch3"},  {8, 8, "Ch8"}, {8, 40, "Ch8"}};
    for (const Name& n : names) {
        // Wrapped in std::string so that the contents are compared and not two pointers.
        EXPECT_EQ(std::string(CMenuBarHelpers::GetChannelName(n.count, n.channel).c_str()), n.name)
            << n.count << " " << n.channel;
    }
}

TEST(MenuParts, PanelCountsAndTemplatesSortedBeforeTheCut) {
    const std::vector<Row> nbox = Rows(CMenuBarHelpers::BuildSubMenuNBox());
    ASSERT_EQ(nbox.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        // The ids run from 12310 to 12318, labelled 1 to 9, and end below the channel items that
        // start at 12321.
        EXPECT_EQ(nbox[static_cast<size_t>(i)].id, 12310 + i);
        EXPECT_EQ(nbox[static_cast<size_t>(i)].text, juce::String(i + 1));
    }
    // 60 files as a disk might list them (reversed): the 50 kept are the first 50 by name.
    juce::Array<juce::File> files;
    // The two-digit padding makes byte order agree with number order; unpadded, T10 would sort
    // before T2. The files need not exist, since juce::File merely holds a path.
    for (int i = 59; i >= 0; --i) {
        files.add(juce::File("/t/" + juce::String::formatted("T%02d.zks", i)));
    }
    files.add(juce::File("/t/B.zks"));
    // 61 files go in. Sorted first, B and T00 to T48 remain; cutting first would have kept T59
    // down to T10 and lost B.
    const std::vector<juce::File> kept = CMenuBarHelpers::SortAndCutZemplates(files);
    ASSERT_EQ(kept.size(), 50u);
    // Byte order: "B" before "T".
    EXPECT_EQ(kept[0].getFileName(), "B.zks");
    for (size_t i = 1; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i].getFileName(),
                  juce::String::formatted("T%02d.zks", static_cast<int>(i - 1)));
    }
}

TEST(MenuParts, BarNamesByKind) {
    CAppResources::InitLocaleStrings();
    // Kind 1 has all eight menus, kind 2 lacks Score and Tools, and kind 3 lacks Library.
    const juce::StringArray one = CCommonMenuBar(1).getMenuBarNames();
    EXPECT_EQ(one, juce::StringArray(
                       {"File", "Edit", "View", "Library", "Score", "Tools", "Window", "Help"}));
    EXPECT_EQ(CCommonMenuBar(2).getMenuBarNames(),
              juce::StringArray({"File", "Edit", "View", "Library", "Window", "Help"}));
    EXPECT_EQ(CCommonMenuBar(3).getMenuBarNames(),
              juce::StringArray({"File", "Edit", "View", "Score", "Tools", "Window", "Help"}));
    // The numbers on either side of the kinds 1 to 3 give an empty bar.
    EXPECT_TRUE(CCommonMenuBar(4).getMenuBarNames().isEmpty());
    EXPECT_TRUE(CCommonMenuBar(0).getMenuBarNames().isEmpty());
}

}  // namespace
