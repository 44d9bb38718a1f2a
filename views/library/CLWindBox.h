#pragma once

#include "views/base/CBWindBox.h"
#include "views/base/CBWindBoxSplitter.h"
#include "views/library/CLRenderer.h"
#include "widgets/controller/JCController.h"
#include "widgets/controls/JCPushButton.h"
#include "widgets/controls/JCScrollbar.h"

// One box of a library window: the library view with its two scrollbars, and along the bottom
// the go-to-selection, smaller and larger thumbnail buttons and the box resizer, all on a grid of
// 18-pixel cells.
class CLWindBox : public CBWindBox, public JCController::Listener {
public:
    CLWindBox(WKDocument* document, CBWindow* window);
    ~CLWindBox() override;

    void ResizeWindBox(const juce::Rectangle<int>& bounds) override;
    // The three buttons send their command to the view; a button whose command the view does not
    // take blinks.
    void controllerChanged(JCController* control) override;

    CLRenderer& GetRenderer() { return fRenderer; }
    JCPushButton& GetGotoButton() { return fGotoButton; }
    JCPushButton& GetZoomOutButton() { return fZoomOutButton; }
    JCPushButton& GetZoomInButton() { return fZoomInButton; }
    JCScrollbar& GetScrollbarX() { return fScrollbarX; }
    JCScrollbar& GetScrollbarY() { return fScrollbarY; }
    CBWindBoxResizer& GetResizer() { return fResizer; }

private:
    CLRenderer fRenderer;
    JCPushButton fGotoButton;
    JCPushButton fZoomOutButton;
    JCPushButton fZoomInButton;
    JCScrollbar fScrollbarX;
    JCScrollbar fScrollbarY;
    CBWindBoxResizer fResizer;
};
