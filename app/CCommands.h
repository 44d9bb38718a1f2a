#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The descriptions of the 120 numbered commands as JUCE's command manager takes them: each
// command's menu text and its default key, made once at start-up from the engine's command table.
// Main thread only.
class CCommands {
public:
    CCommands() = delete;

    // A shortcut text read as a key: its key code (0 for none) and modifiers. The text is
    // upper-cased and split at blanks: one printable character is that key with the command
    // modifier, "F1" to "F16" that function key, "DEL" the delete key, "SHIFT" and "ALT" add
    // their modifiers, "TICK" and anything else are ignored; the last key token wins.
    struct Shortcut {
        int keyCode = 0;
        juce::ModifierKeys modifiers;
    };
    static Shortcut ParseShortcut(const juce::String& text);
    // Whether a token of a shortcut text is one of those above.
    static bool IsKnownShortcutToken(const juce::String& token);
    // The key press of a parsed shortcut; an invalid one without a key.
    static juce::KeyPress ShortcutKeyPress(const Shortcut& shortcut);
    // Every key press that reaches the shortcut, its own (ShortcutKeyPress) first; empty without
    // a key. "+" comes from the main keyboard as Shift with "=", which JUCE reports as "+" with
    // Shift held, and people press that key without Shift for it too: both reach it, as the
    // keypad's "+" does. "-" is reached by the main keyboard's key and by the keypad's, which
    // JUCE reports with a code of its own.
    static juce::Array<juce::KeyPress> ShortcutKeyPresses(const Shortcut& shortcut);

    // Builds the descriptions from the engine's table (built already); nothing when they exist.
    static void PrepareOptimizedCommandInfos();
    static void ReleaseOptimizedCommandInfos();
    static bool IsPrepared() { return !Infos().isEmpty(); }
    static int GetPreparedCount() { return Infos().size(); }

    // Fills the info of the command: a named info is left alone unless forced (true). An id
    // outside the prepared ones gets the unknown command's name (false). Otherwise the prepared
    // description is copied (true), inactive until a target makes it active.
    static bool SetupCommandInfo(int id, juce::ApplicationCommandInfo& info, bool force);
    // "<Unknown Command #id>", no key, inactive.
    static void SetupCommandUnknown(int id, juce::ApplicationCommandInfo& info);
    // The name, no description nor category, no flags but inactive, and the key (lowered to
    // lower case) with the modifiers when it is not 0, then the key's other presses
    // (ShortcutKeyPresses).
    static void SetupCommandInfoRaw(juce::ApplicationCommandInfo& info, const juce::String& text,
                                    int keyChar, juce::ModifierKeys modifiers);

private:
    static juce::Array<juce::ApplicationCommandInfo>& Infos();
};
