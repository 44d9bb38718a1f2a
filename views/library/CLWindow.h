#pragma once

#include "views/base/CBWindow.h"
#include "views/library/CLToolBar.h"
#include "widgets/controls/JCBlankComponent.h"

class CDocWindow;
class CLWindBox;

// The height of a library window's toolbar (the boxes start one pixel under its bottom edge),
// and the least size its content is laid out at.
inline constexpr int kCLToolBarHeight = 44;
inline constexpr int kCLWindowBoxesTop = 43;
inline constexpr int kCLWindowMinWidth = 200;
inline constexpr int kCLWindowMinHeight = 160;
// The least height of a box.
inline constexpr int kCLWindBoxMinHeight = 52;

// The body of a Library document's window: a toolbar across the top, the stack of library boxes
// below it, and a blank square in the bottom-right corner where the scrollbars meet.
class CLWindow : public CBWindow {
public:
    CLWindow(WKDocument* document, CDocWindow* documentWindow);
    ~CLWindow() override;

    void ApplyUserSettingsToWindow(const ZKDictionary& settings) override;
    void GrabUserSettingsFromWindow(ZKDictionary* settings) const override;
    bool OnMenuUpdate(int commandID, juce::ApplicationCommandInfo& info) const override;
    bool OnMenuCommand(const juce::ApplicationCommandTarget::InvocationInfo& info) override;
    CBWindBox* CreateWindBoxSelf() override;
    void NotifyWindBoxesHasChanged() override;
    void resized() override;

    // Lays the toolbar, the boxes and the corner square out over the body's bounds.
    void ResizeWindowContent();
    // Edits a copy of the document's preferences in the properties dialog; true when the
    // confirmed copy changed them.
    bool DoDialogDocProperties();

    CLToolBar& GetToolBar() { return fToolBar; }
    JCBlankComponent& GetCornerSquare() { return fCorner; }
    CLWindBox* GetLibraryBox(int index) const;

private:
    CLToolBar fToolBar;
    JCBlankComponent fCorner;
};
