#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The scroll bars' thickness of the default look, which the window layouts use too.
inline constexpr int kCAppLookAndFeelScrollbarThickness = 18;
// The thinner scroll bars of the small look.
inline constexpr int kCAppLookAndFeelSmallScrollbarThickness = 12;
// The sans-serif family that JUCE's default font stands for: the family that the graphics library
// draws the system font with, so that JUCE's controls and the program's drawing measure one font.
inline constexpr const char* kCAppLookAndFeelSansSerifName = "DejaVu Sans";

// Which look a component tree gets: 1 the small one of the rubrics and compact panels, any
// other value the default one.
using CAppLookAndFeelKind = int;
inline constexpr CAppLookAndFeelKind kCAppLookAndFeelDefault = 0;
inline constexpr CAppLookAndFeelKind kCAppLookAndFeelSmall = 1;

// The look of document windows and dialogs: native alerts, scroll bars with buttons, 18 pixels.
class CAppLookAndFeel : public juce::LookAndFeel_V3 {
public:
    CAppLookAndFeel();

    bool areScrollbarButtonsVisible() override { return true; }
    int getDefaultScrollbarWidth() override { return kCAppLookAndFeelScrollbarThickness; }

    // A square box, ticked or empty, for the toggle buttons of both looks.
    void drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w,
                     float h, bool ticked, bool enabled, bool highlighted, bool down) override;
    // JUCE's menu item, its shortcut as far in from the right edge as its text is from the left.
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                           const juce::String& text, const juce::String& shortcutKeyText,
                           const juce::Drawable* icon, const juce::Colour* textColour) override;
    // JUCE's size, wider by what the shortcut's margin adds, so that text and shortcut keep
    // their gap.
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator,
                                   int standardMenuItemHeight, int& idealWidth,
                                   int& idealHeight) override;
    // Where a menu item of that height starts its text, from either edge.
    static int PopupMenuItemTextInset(int itemHeight);

    // JUCE's label, keeping the indent of the text's leading blanks, and without stroking an
    // outline that cannot be seen.
    void drawLabel(juce::Graphics& g, juce::Label& label) override;
};

// The look of the rubrics and compact panels: the small font for buttons, menus, combo boxes,
// labels, toggle buttons and group titles; 12-pixel scroll bars without buttons.
class CAppLookAndFeelSmall : public CAppLookAndFeel {
public:
    bool areScrollbarButtonsVisible() override { return false; }
    int getDefaultScrollbarWidth() override { return kCAppLookAndFeelSmallScrollbarThickness; }

    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    juce::Font getLabelFont(juce::Label&) override;

    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                          bool down) override;
    void drawGroupComponentOutline(juce::Graphics& g, int width, int height,
                                   const juce::String& text, const juce::Justification& position,
                                   juce::GroupComponent& group) override;
};

// The two fonts, each made on first use: JUCE's default font, and the same 1 point smaller.
// Like the looks, they are kept until JUCE shuts down. Main thread only.
const juce::Font& kCAppLookAndFeelFontDefault();
const juce::Font& kCAppLookAndFeelFontSmall();

// The application's two looks, made on first use and kept until JUCE shuts down.
CAppLookAndFeel& CAppLookAndFeelGetDefault();
CAppLookAndFeelSmall& CAppLookAndFeelGetSmall();

// Gives the component the small look for kind 1, else the default one.
void CAppLookAndFeelSetup(juce::Component* component, CAppLookAndFeelKind kind);
// Gives each child the kind's font: a text editor for all its text, a push button as its text
// font; for the small kind a scrolling area also gets 12-pixel scroll bars. With recursive,
// children's children are treated alike, to any depth.
void CAppLookAndFeelSetupAllChildren(juce::Component* component, CAppLookAndFeelKind kind,
                                     bool recursive);
