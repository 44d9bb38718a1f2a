/*
 * Builds one box of a score window and lays out its parts. The constructor makes the layer column
 * and the layer view, links them to each other, to the window's bars and to the box's scrollbars
 * and rulers, and registers both with the base class. ResizeWindBox decides from the full-screen
 * mode, the synchronise option and the box's place in the window which parts show and where. A
 * press on a zoom or go-to button reaches controllerChanged, is turned into a command by
 * CSWindBoxButtonAction and goes to the layer view or to the window.
 */
#include "views/score/CSWindBox.h"

#include <climits>
#include <cmath>

#include "app/CAppLookAndFeel.h"
#include "app/CAppResources.h"
#include "engine/commands/WKCommands.h"
#include "engine/documents/WKDocument.h"
#include "engine/prefs/WKDocPrefs.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "views/score/CSRendCtrl.h"
#include "views/score/CSRendLayer.h"
#include "views/score/CSWindow.h"
#include "widgets/windows/JCWindowPlacement.h"

namespace {

// Separator positions already saved are found under this key, so renaming it would send them back
// to the default.
const char* const kKeySepPos = "SepPos";

constexpr unsigned int kL = kJCBindLeft;
constexpr unsigned int kT = kJCBindTop;
constexpr unsigned int kR = kJCBindRight;
constexpr unsigned int kB = kJCBindBottom;

// The flags must equal Alt exactly once the mouse buttons are removed, so Shift+Alt does not count
// as Alt.
bool IsAltOnly() {
    const juce::ModifierKeys keys = juce::ModifierKeys::currentModifiers.withoutMouseButtons();
    return keys.getRawFlags() == juce::ModifierKeys::altModifier;
}

}  // namespace

// Depends on its arguments alone: the caller reads the keyboard and the option. Alt has no effect
// on the go-to button, and a value outside the enum yields command 0.
CSBoxButtonAction CSWindBoxButtonAction(CSBoxButton button, bool alt, bool synchronized) {
    switch (button) {
        case CSBoxButton::kZoomOutX:
            return {alt ? kWKCmdID_ViewZoomOut : kWKCmdID_ViewZoomOutX, false};
        case CSBoxButton::kZoomOutY:
            return {alt ? kWKCmdID_ViewZoomOut : kWKCmdID_ViewZoomOutY, false};
        case CSBoxButton::kZoomInX:
            return {alt ? kWKCmdID_ViewZoomIn : kWKCmdID_ViewZoomInX, false};
        case CSBoxButton::kZoomInY:
            return {alt ? kWKCmdID_ViewZoomIn : kWKCmdID_ViewZoomInY, false};
        case CSBoxButton::kGoto:
            return {kWKCmdID_ViewGotoSel, synchronized};
    }
    return {};
}

// fWindow is null when the box is built in a window that is not a CSWindow, so each use of it
// below allows for null.
CSWindBox::CSWindBox(WKDocument* document, CBWindow* window)
    : CBWindBox(document, window),
      fWindow(dynamic_cast<CSWindow*>(window)),
      fZoomOutX(kJCZuttonNoPressShift),
      fZoomOutY(kJCZuttonNoPressShift),
      fZoomInX(kJCZuttonNoPressShift),
      fZoomInY(kJCZuttonNoPressShift),
      fGoto(kJCZuttonNoPressShift),
      fCorner(0),
      fViewScrollX(kJCOrientationHorizontal),
      fViewScrollY(kJCOrientationVertical),
      fCtrlScrollY(kJCOrientationVertical),
      fResizer(window, this),
      fSeparator(window, this) {
    // Both renderers must exist before they are linked, since each one is given a plain pointer to
    // the other.
    fRendCtrl = std::make_unique<CSRendCtrl>(document, window);
    fRendLayer = std::make_unique<CSRendLayer>(document, window);
    fRendCtrl->SetRendLayer(fRendLayer.get());
    fRendLayer->SetRendCtrl(fRendCtrl.get());
    if (fWindow != nullptr) {
        fRendLayer->SetToolBar(&fWindow->GetToolBar());
        fRendLayer->SetInfoBar(&fWindow->GetInfoBar());
    }
    AddRenderer(fRendCtrl.get());
    AddRenderer(fRendLayer.get());

    JCEasyCtrlSetup(this, fZoomOutX, kJCImage_CtrlZoomOut, kJCZuttonNoPressShift);
    JCEasyCtrlSetup(this, fZoomOutY, kJCImage_CtrlZoomOut, kJCZuttonNoPressShift);
    JCEasyCtrlSetup(this, fZoomInX, kJCImage_CtrlZoomIn, kJCZuttonNoPressShift);
    JCEasyCtrlSetup(this, fZoomInY, kJCImage_CtrlZoomIn, kJCZuttonNoPressShift);
    JCEasyCtrlSetup(this, fGoto, kJCImage_CtrlGotoSel, kJCZuttonNoPressShift);
    JCEasyCtrlSetup(this, fCorner, 0u);
    // The corner only fills its cell: it stays blocked, and controllerChanged has no case for it.
    fCorner.setZuttonBlocked(true);

    const WKDocPrefs* prefs = document != nullptr ? &document->Prefs() : nullptr;
    fTimeRuler.SetRulebarStyle(kZGRulebarStyle_TimeDefault, false);
    fTimeRuler.SetSelectionEnabled(true);
    fFreqRuler.SetRulebarStyle(kZGRulebarStyle_FreqDefault, false);
    fFreqRuler.SetSelectionEnabled(true);
    // The window's selection, and the bands the views draw from it, follow the drag itself.
    fTimeRuler.SetLiveSelectionNotify(true);
    fFreqRuler.SetLiveSelectionNotify(true);
    if (prefs != nullptr) {
        fTimeRuler.SetRulerSelection(prefs->Gui_TimeSelection.begin, prefs->Gui_TimeSelection.end,
                                     false);
        fFreqRuler.SetRulerSelection(prefs->Gui_FreqSelection.begin, prefs->Gui_FreqSelection.end,
                                     false);
    }
    addAndMakeVisible(fTimeRuler);
    addAndMakeVisible(fFreqRuler);
    addAndMakeVisible(fViewScrollX);
    addAndMakeVisible(fViewScrollY);
    addAndMakeVisible(fCtrlScrollY);
    fRendLayer->AttachScrollbars(&fViewScrollX, &fViewScrollY);
    fRendLayer->AttachRulebars(&fTimeRuler, &fFreqRuler);
    // The column gets no horizontal scrollbar; its vertical one is separate from the layer view's,
    // so the two are attached to different bars.
    fRendCtrl->AttachScrollbars(nullptr, &fCtrlScrollY);
    addAndMakeVisible(fResizer);
    addAndMakeVisible(fSeparator);
}

// The base class outlives the members, so the renderers are taken off its list before they are
// freed. Freeing them here also puts their end before that of the scrollbars and rulers attached
// to them, which are declared later and would otherwise be destroyed first.
CSWindBox::~CSWindBox() {
    RemoveRenderer(fRendLayer.get());
    RemoveRenderer(fRendCtrl.get());
    fRendLayer.reset();
    fRendCtrl.reset();
}

JCPushButton& CSWindBox::GetButton(CSBoxButton button) {
    switch (button) {
        case CSBoxButton::kZoomOutX:
            return fZoomOutX;
        case CSBoxButton::kZoomOutY:
            return fZoomOutY;
        case CSBoxButton::kZoomInX:
            return fZoomInX;
        case CSBoxButton::kZoomInY:
            return fZoomInY;
        case CSBoxButton::kGoto:
            break;
    }
    return fGoto;
}

// The position returns to the default first, so a missing entry, one that is not an integer or one
// outside the range of int leaves 220 and not the previous value.
void CSWindBox::ApplyUserSettingsToWindBox(const ZKDictionary& settings) {
    CBWindBox::ApplyUserSettingsToWindBox(settings);
    fSepPos = kDefaultSepPos;
    const ZKValue& value = settings.GetValue(kKeySepPos);
    long long number = 0;
    if (value.Type() == kZKValueTypeInteger && value.GetasInteger(&number, true) &&
        number >= INT_MIN && number <= INT_MAX) {
        fSepPos = static_cast<int>(number);
    }
}

void CSWindBox::GrabUserSettingsFromWindBox(ZKDictionary* settings) const {
    CBWindBox::GrabUserSettingsFromWindBox(settings);
    settings->SetValue(kKeySepPos, ZKValueSetasSInt(fSepPos));
}

void CSWindBox::ResizeWindBox(const juce::Rectangle<int>& bounds) {
    constexpr int T = kCAppLookAndFeelScrollbarThickness;
    const unsigned int mode = fWindow != nullptr ? fWindow->GetFullScreenMode() : 0;
    const bool list = mode < 2;
    const bool synchronized = fWindow != nullptr && fWindow->IsOptionSynchronizeBoxes();
    // Synchronised boxes share one time axis, so the last box alone carries the horizontal
    // scrollbar, the X zooms and the go-to button. With three such boxes, the first two hide them.
    // A box without a score window shows them too.
    const bool navigation =
        !synchronized || (fWindow != nullptr && fWindow->IsLastWindBox(this)) || fWindow == nullptr;
    // The width of the column in whole cells, nearest to 240 pixels: a thickness of 16 would give
    // 15 cells. At 0 the layer view starts at the left edge.
    const int L = list ? static_cast<int>(std::floor(240.0 / T + 0.5)) : 0;

    fRendCtrl->setVisible(list);
    fCtrlScrollY.setVisible(list);
    fSeparator.setVisible(list);
    fSeparator.setEnabled(fWindow == nullptr || !fWindow->IsLastWindBox(this));
    fGoto.setVisible(navigation);
    fZoomOutX.setVisible(navigation);
    fZoomInX.setVisible(navigation);
    fViewScrollX.setVisible(navigation);

    // The incoming bounds are in the window's coordinates while the children are placed in the
    // box's own, hence the zero origin.
    const JCAutoResizer grid({0, 0, kGridCells, kGridCells}, bounds.withZeroOrigin(), T);
    if (list) {
        grid.SetBounds(&fCtrlScrollY, 0, 0, 1, 19, kL | kT | kB);
        grid.SetBounds(fRendCtrl.get(), 1, 0, L - 1, 19, kL | kT | kB);
        grid.SetBounds(&fSeparator, 0, 19, L, 1, kL | kB);
    }
    if (navigation) {
        grid.SetBounds(fRendLayer.get(), L, 0, 18 - L, 18, kL | kT | kR | kB);
        grid.SetBounds(&fTimeRuler, L, 18, 18 - L, 1, kL | kR | kB);
        grid.SetBounds(&fViewScrollX, L, 19, 16 - L, 1, kL | kR | kB);
        grid.SetBounds(&fGoto, 16, 19, 1, 1, kR | kB);
        grid.SetBounds(&fZoomOutX, 17, 19, 1, 1, kR | kB);
        grid.SetBounds(&fZoomInX, 18, 19, 1, 1, kR | kB);
        grid.SetBounds(&fCorner, 18, 18, 1, 1, kR | kB);
    } else {
        // Without the scrollbar row the view is one cell taller (19, not 18) and the time ruler
        // drops to the bottom row.
        grid.SetBounds(fRendLayer.get(), L, 0, 18 - L, 19, kL | kT | kR | kB);
        grid.SetBounds(&fTimeRuler, L, 19, 18 - L, 1, kL | kR | kB);
        grid.SetBounds(&fCorner, 18, 19, 1, 1, kR | kB);
    }
    grid.SetBounds(&fFreqRuler, 18, 0, 1, navigation ? 18 : 19, kT | kR | kB);
    grid.SetBounds(&fViewScrollY, 19, 0, 1, 17, kT | kR | kB);
    grid.SetBounds(&fZoomInY, 19, 17, 1, 1, kR | kB);
    grid.SetBounds(&fZoomOutY, 19, 18, 1, 1, kR | kB);
    grid.SetBounds(&fResizer, 19, 19, 1, 1, kR | kB);
}

// The sender is recognised by its address; a controller that is not one of the five buttons is
// ignored.
void CSWindBox::controllerChanged(JCController* controller) {
    CSBoxButton button;
    if (controller == &fZoomOutX) {
        button = CSBoxButton::kZoomOutX;
    } else if (controller == &fZoomOutY) {
        button = CSBoxButton::kZoomOutY;
    } else if (controller == &fZoomInX) {
        button = CSBoxButton::kZoomInX;
    } else if (controller == &fZoomInY) {
        button = CSBoxButton::kZoomInY;
    } else if (controller == &fGoto) {
        button = CSBoxButton::kGoto;
    } else {
        return;
    }
    const bool synchronized = fWindow != nullptr && fWindow->IsOptionSynchronizeBoxes();
    const CSBoxButtonAction action = CSWindBoxButtonAction(button, IsAltOnly(), synchronized);
    const bool done = action.toWindow && fWindow != nullptr
                          ? fWindow->DoMenuCommand(action.command)
                          : fRendLayer->DoMenuCommand(action.command);
    // The blink tells the user that the command was not carried out. The cast holds because the
    // tests above let only the push buttons through.
    if (!done) static_cast<JCPushButton*>(controller)->doZuttonBlink(2);
}
