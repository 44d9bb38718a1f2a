#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/CCommandTargets.h"

// A menu bar of the application, of one of three kinds: 1 the application's (all eight menus),
// 2 a Library window's, 3 a Score window's. The menus are rebuilt each time they open, from the
// commands' states as the command manager reads them. Main thread only.
class CCommonMenuBar : public juce::MenuBarModel {
public:
    static constexpr unsigned kKindApplication = 1;
    static constexpr unsigned kKindLibrary = 2;
    static constexpr unsigned kKindScore = 3;

    explicit CCommonMenuBar(unsigned kind);
    ~CCommonMenuBar() override;
    CCommonMenuBar(const CCommonMenuBar&) = delete;
    CCommonMenuBar& operator=(const CCommonMenuBar&) = delete;

    unsigned GetKind() const { return fKind; }
    // The window that shows the bar, or null.
    juce::DocumentWindow* GetWindow() const { return fWindow; }

    // Shows this bar at the top of the window's content (no Mac main menu here: each window
    // carries its own bar); DetachFromWindow takes it away.
    void AttachToWindow(juce::DocumentWindow* window);
    void DetachFromWindow(juce::DocumentWindow* window);

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex(int topLevelMenuIndex, const juce::String& menuName) override;
    // The items that are no commands: recent files, windows, panel counts, channels, templates.
    // One chosen before the start has completed waits for it (CApplication::HoldUntilStarted).
    void menuItemSelected(int menuItemID, int topLevelMenuIndex) override;

private:
    unsigned fKind;
    juce::DocumentWindow* fWindow = nullptr;
};

// The application's own window: it carries the kind-1 menu bar, so that New, Open and Quit are
// offered while no document is open, and the tooltip window of the whole program. It sits at the
// top left of the work area, wide enough for its bar; its close button asks to quit.
class CAppMainWindow : public juce::DocumentWindow, public CAppCommandTarget {
public:
    CAppMainWindow();
    ~CAppMainWindow() override;
    CAppMainWindow(const CAppMainWindow&) = delete;
    CAppMainWindow& operator=(const CAppMainWindow&) = delete;

    CCommonMenuBar* GetMenuBar() const { return fMenuBar.get(); }
    void closeButtonPressed() override;

private:
    std::unique_ptr<CCommonMenuBar> fMenuBar;
    juce::TooltipWindow fTooltipWindow{nullptr, 700};
};
