/*
 * Turns the engine's command table into JUCE command descriptions and answers lookups from the
 * finished list. Each record's shortcut text is parsed into a key code and modifiers, widened to
 * the key presses that reach it, and stored in id order, so that an id less the first id is its
 * index. The list is one static array without a lock. PrepareOptimizedCommandInfos must run before
 * the lookups: until then, and again after the release, an info without a name is filled in as an
 * unknown command.
 */
#include "app/CCommands.h"

#include "engine/commands/WKCommands.h"
#include "widgets/conversions/JCConversions.h"

namespace {

// Room for the table as it may grow, so that the descriptions never move while JUCE reads them.
constexpr int kReservedInfos = 184;
// Sizes the key table and bounds the parser, so the two must grow together.
constexpr int kHighestFunctionKey = 16;
// The keypad's "-" as JUCE reports it on X11, whatever the modifiers: the code of the keysym it
// translates the key to (XK_hyphen), not the main keyboard's "-" nor its own numberPadSubtract.
// The keypad's "+" comes as the main keyboard's "+".
constexpr int kKeypadMinusKeyCode = 0xad;

// The number must be from 1 to 16 and is not checked here; FunctionKeyNumber has done so. F5 reads
// the entry at index 4.
int FunctionKey(int number) {
    static const int kKeys[kHighestFunctionKey] = {
        juce::KeyPress::F1Key,  juce::KeyPress::F2Key,  juce::KeyPress::F3Key,
        juce::KeyPress::F4Key,  juce::KeyPress::F5Key,  juce::KeyPress::F6Key,
        juce::KeyPress::F7Key,  juce::KeyPress::F8Key,  juce::KeyPress::F9Key,
        juce::KeyPress::F10Key, juce::KeyPress::F11Key, juce::KeyPress::F12Key,
        juce::KeyPress::F13Key, juce::KeyPress::F14Key, juce::KeyPress::F15Key,
        juce::KeyPress::F16Key};
    return kKeys[number - 1];
}

// The function key's number of a token "F1" to "F16", else 0.
int FunctionKeyNumber(const juce::String& token) {
    if (token.length() < 2 || token.length() > 3 || token[0] != 'F') return 0;
    const juce::String digits = token.substring(1);
    if (!digits.containsOnly("0123456789") || digits[0] == '0') return 0;
    const int number = digits.getIntValue();
    return number >= 1 && number <= kHighestFunctionKey ? number : 0;
}

// The range leaves out the blank, which parts the tokens of a shortcut text.
bool IsPrintableKey(const juce::String& token) {
    return token.length() == 1 && token[0] >= '!' && token[0] <= '~';
}

}  // namespace

juce::Array<juce::ApplicationCommandInfo>& CCommands::Infos() {
    // Made at the first call, so use does not depend on the order in which static objects are
    // built.
    static juce::Array<juce::ApplicationCommandInfo> infos;
    return infos;
}

bool CCommands::IsKnownShortcutToken(const juce::String& token) {
    const juce::String upper = token.toUpperCase();
    return upper == "TICK" || upper == "SHIFT" || upper == "ALT" || upper == "DEL" ||
           IsPrintableKey(upper) || FunctionKeyNumber(upper) != 0;
}

// "Shift S" gives the code of 'S' with Shift and the command modifier, while "Shift F5" gives F5
// with Shift alone, as only printable keys bring the command modifier. The modifiers add up over
// all tokens while the key is overwritten, so "A F1" gives F1 with the command modifier that A
// brought.
CCommands::Shortcut CCommands::ParseShortcut(const juce::String& text) {
    Shortcut shortcut;
    int flags = 0;
    const juce::StringArray tokens = juce::StringArray::fromTokens(text.toUpperCase(), " ", "");
    for (const juce::String& token : tokens) {
        if (token == "SHIFT") {
            flags |= juce::ModifierKeys::shiftModifier;
        } else if (token == "ALT") {
            flags |= juce::ModifierKeys::altModifier;
        } else if (token == "DEL") {
            shortcut.keyCode = juce::KeyPress::deleteKey;
        } else if (IsPrintableKey(token)) {
            shortcut.keyCode = token[0];
            flags |= juce::ModifierKeys::commandModifier;
        } else if (const int number = FunctionKeyNumber(token)) {
            shortcut.keyCode = FunctionKey(number);
        }
    }
    shortcut.modifiers = juce::ModifierKeys(flags);
    return shortcut;
}

juce::KeyPress CCommands::ShortcutKeyPress(const Shortcut& shortcut) {
    if (shortcut.keyCode == 0) return {};
    // Only the printable keys have a case; the function and delete keys keep their codes.
    const int key =
        shortcut.keyCode < 128
            ? juce::CharacterFunctions::toLowerCase(static_cast<juce::juce_wchar>(shortcut.keyCode))
            : shortcut.keyCode;
    // The text character 0 lets JUCE match on the key and modifiers alone. A shortcut on 'S', code
    // 83, becomes 's', code 115.
    return juce::KeyPress(key, shortcut.modifiers, 0);
}

juce::Array<juce::KeyPress> CCommands::ShortcutKeyPresses(const Shortcut& shortcut) {
    juce::Array<juce::KeyPress> keys;
    const juce::KeyPress own = ShortcutKeyPress(shortcut);
    if (!own.isValid()) return keys;
    keys.add(own);
    // A shortcut on "+" yields three presses: "+", "+" with Shift, and "=". When the shortcut asks
    // for Shift itself, only its own press is kept.
    if (shortcut.keyCode == '+' && !shortcut.modifiers.isShiftDown()) {
        keys.add(juce::KeyPress(
            '+', shortcut.modifiers.withFlags(juce::ModifierKeys::shiftModifier), 0));
        keys.add(juce::KeyPress('=', shortcut.modifiers, 0));
    }
    if (shortcut.keyCode == '-')
        keys.add(juce::KeyPress(kKeypadMinusKeyCode, shortcut.modifiers, 0));
    return keys;
}

void CCommands::PrepareOptimizedCommandInfos() {
    juce::Array<juce::ApplicationCommandInfo>& infos = Infos();
    if (!infos.isEmpty()) return;
    infos.ensureStorageAllocated(kReservedInfos);
    // Walking the ids in order without a gap is what lets SetupCommandInfo find a description by
    // subtraction.
    for (int id = kWKCommandFirstID; id < kWKCommandFirstID + kWKCommandCount; ++id) {
        const WKCommandInfo& record = WKCommands::GetByID(id);
        const Shortcut shortcut = ParseShortcut(ZK2JCString(record.Shortcut()));
        juce::ApplicationCommandInfo info(id);
        SetupCommandInfoRaw(info, ZK2JCString(record.MenuText()), shortcut.keyCode,
                            shortcut.modifiers);
        infos.add(info);
    }
}

void CCommands::ReleaseOptimizedCommandInfos() {
    Infos().clear();
}

bool CCommands::SetupCommandInfo(int id, juce::ApplicationCommandInfo& info, bool force) {
    // Returns before the id is looked at, so a named info answers true even for an id outside the
    // list.
    if (info.shortName.isNotEmpty() && !force) return true;
    const juce::Array<juce::ApplicationCommandInfo>& infos = Infos();
    const int index = id - kWKCommandFirstID;
    // The third id gives index 2. While the list is empty this test turns away every id.
    if (index < 0 || index >= infos.size()) {
        SetupCommandUnknown(id, info);
        return false;
    }
    const juce::ApplicationCommandInfo& prepared = infos.getReference(index);
    info.commandID = prepared.commandID;
    info.shortName = prepared.shortName;
    info.description = prepared.description;
    info.categoryName = prepared.categoryName;
    info.defaultKeypresses = prepared.defaultKeypresses;
    info.flags = prepared.flags;
    info.setActive(false);
    return true;
}

void CCommands::SetupCommandUnknown(int id, juce::ApplicationCommandInfo& info) {
    SetupCommandInfoRaw(info, "<Unknown Command #" + juce::String(id) + ">", 0, {});
}

void CCommands::SetupCommandInfoRaw(juce::ApplicationCommandInfo& info, const juce::String& text,
                                    int keyChar, juce::ModifierKeys modifiers) {
    info.shortName = text;
    info.description.clear();
    info.categoryName.clear();
    // Must come before setActive, which records the inactive state in these same flags: clearing
    // them afterwards would make the command active.
    info.flags = 0;
    info.defaultKeypresses.clear();
    // The code is passed as parsed; ShortcutKeyPresses does the lowering to lower case.
    if (keyChar != 0) info.defaultKeypresses = ShortcutKeyPresses(Shortcut{keyChar, modifiers});
    info.setActive(false);
    info.setTicked(false);
}
