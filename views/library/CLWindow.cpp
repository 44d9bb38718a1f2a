/*
 * Lays out the body of a library window and handles its document properties command.
 * ResizeWindowContent is the one layout routine: size changes, changes in the stack of boxes,
 * restored settings and accepted preference edits all end there. Other commands go on to the base
 * class.
 */
#include "views/library/CLWindow.h"

#include <algorithm>
#include <cmath>

#include "app/CAppLookAndFeel.h"
#include "app/CDocWindow.h"
#include "engine/commands/WKCommands.h"
#include "engine/documents/WKDocument.h"
#include "engine/prefs/WKDocPrefs.h"
#include "views/dialogs/CSPanelPref.h"
#include "views/library/CLWindBox.h"

CLWindow::CLWindow(WKDocument* document, CDocWindow* documentWindow)
    : CBWindow(document, documentWindow), fToolBar(this) {
    addAndMakeVisible(fToolBar);
    addAndMakeVisible(fCorner);
}

CLWindow::~CLWindow() = default;

// The cast relies on CreateWindBoxSelf making CLWindBox objects; an index out of range gives null.
CLWindBox* CLWindow::GetLibraryBox(int index) const {
    return index >= 0 && index < GetWindBoxCount() ? static_cast<CLWindBox*>(GetWindBox(index))
                                                   : nullptr;
}

void CLWindow::ApplyUserSettingsToWindow(const ZKDictionary& settings) {
    CBWindow::ApplyUserSettingsToWindow(settings);
    ResizeWindowContent();
}

void CLWindow::GrabUserSettingsFromWindow(ZKDictionary* settings) const {
    CBWindow::GrabUserSettingsFromWindow(settings);
}

bool CLWindow::OnMenuUpdate(int commandID, juce::ApplicationCommandInfo& info) const {
    if (commandID == kWKCmdID_DocumentShowProperties) {
        info.setActive(GetDocument() != nullptr);
        return true;
    }
    return CBWindow::OnMenuUpdate(commandID, info);
}

bool CLWindow::OnMenuCommand(const juce::ApplicationCommandTarget::InvocationInfo& info) {
    if (info.commandID == kWKCmdID_DocumentShowProperties) {
        DoDialogDocProperties();
        return true;
    }
    return CBWindow::OnMenuCommand(info);
}

bool CLWindow::DoDialogDocProperties() {
    WKDocument* document = GetDocument();
    if (document == nullptr) return false;
    WKDocPrefs edited = document->Prefs();
    if (!DoLDialogDocPrefs(&edited, this)) return false;
    // Cancelling, or confirming a copy from which nothing is taken, returns before the document is
    // marked modified or the content laid out again.
    if (!document->Prefs().TakeEditedValues(edited)) return false;
    document->SetModified(kWKModifiedStrong);
    ResizeWindowContent();
    return true;
}

CBWindBox* CLWindow::CreateWindBoxSelf() {
    return new CLWindBox(GetDocument(), this);
}

void CLWindow::NotifyWindBoxesHasChanged() {
    ResizeWindowContent();
}

void CLWindow::resized() {
    ResizeWindowContent();
}

void CLWindow::ResizeWindowContent() {
    // A body smaller than the least size is laid out as if it had that size, so the content runs
    // past its edges instead of shrinking further.
    const int W = std::max(getWidth(), kCLWindowMinWidth);
    const int H = std::max(getHeight(), kCLWindowMinHeight);
    int y = kCLWindowBoxesTop;
    const int count = GetWindBoxCount();
    for (int i = 0; i < count; ++i) {
        CBWindBox* box = GetWindBox(i);
        int h = 0;
        if (i == count - 1) {
            // Boxes raised to their least height may have pushed the last one past the bottom.
            h = std::max(H - y, 0);
        } else {
            // A box other than the last gets its share of the height below the toolbar, rounded,
            // and the last takes what remains, so rounding leaves no gap. With a height of 443 and
            // a ratio of 0.5, the first of two boxes gets 400 × 0.5 = 200 pixels, and the second
            // starts at 243 and gets the other 200.
            h = static_cast<int>(std::floor(box->GetRatio() * (H - kCLWindowBoxesTop) + 0.5));
            h = std::max(h, kCLWindBoxMinHeight);
        }
        const juce::Rectangle<int> bounds(0, y, W, h);
        box->setBounds(bounds);
        box->ResizeWindBox(bounds);
        y += h;
    }
    fToolBar.setBounds(0, 0, W, kCLToolBarHeight);
    fCorner.setBounds(W - kCAppLookAndFeelScrollbarThickness,
                      H - kCAppLookAndFeelScrollbarThickness, kCAppLookAndFeelScrollbarThickness,
                      kCAppLookAndFeelScrollbarThickness);
}
