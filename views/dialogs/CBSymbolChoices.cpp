/*
 * Runs two modal dialogs that let the user choose which properties of symbols (shape, pen, brush)
 * to replace from the pasteboard or to randomize. Each DoBDialog function builds a panel from the
 * remembered settings, runs it, stores the panel's state back and then reports the choice. Inside
 * a panel, a click on a toggle changes one bit of the property mask and updates the confirm
 * button, while Cancel and the confirm button end the dialog through End. The GetCurrentParam
 * functions read the same remembered settings without opening a dialog.
 */
#include "views/dialogs/CBSymbolChoices.h"

#include <algorithm>

#include "objects/plugin/WKServices.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "tree/selections/ZKTreePasteboard.h"
#include "views/dialogs/CBDialogRun.h"
#include "widgets/dialogs/JCDialogKeys.h"
#include "widgets/windows/JCWindowPlacement.h"

// These settings outlive the panels: each dialog starts from them and writes the panel's state
// back when it ends, cancelled or not.
ZKSymbolProp sCurrentSymbolProp = kZKSymbolPropForm | kZKSymbolPropBrush | kZKSymbolPropPen;
CBRandomParam sCurrentRandomParam;

namespace {

constexpr char kLocaleDomain[] = "Application";
constexpr unsigned int kTopLeft = kJCBindLeft | kJCBindTop;
constexpr unsigned int kTopStretched = kJCBindLeft | kJCBindTop | kJCBindRight;
constexpr unsigned int kBottomRight = kJCBindRight | kJCBindBottom;
// Cancel has to be 0, because both dialog functions take any other result as a confirmation.
constexpr int kResultCancel = 0;
constexpr int kResultConfirm = 1;
constexpr float kTwoLineTitleHeight = 13.0f;

// Leaves the other bits as they are, so that each toggle changes its own property and no other.
void SetBit(ZKSymbolProp* properties, ZKSymbolProp bit, bool on) {
    *properties = on ? (*properties | bit) : (*properties & ~bit);
}

void SetupToggle(juce::Component& panel, juce::Button::Listener* listener,
                 juce::ToggleButton& toggle, const char* text) {
    toggle.setButtonText(CBLocalised(text));
    toggle.addListener(listener);
    panel.addAndMakeVisible(toggle);
}

void SetupButtons(juce::Component& panel, juce::Button::Listener* listener,
                  juce::TextButton& cancel, juce::TextButton& confirm, const char* confirmText) {
    cancel.setButtonText(CBLocalised("Cancel"));
    confirm.setButtonText(CBLocalised(confirmText));
    for (juce::TextButton* button : {&cancel, &confirm}) {
        button->addListener(listener);
        panel.addAndMakeVisible(button);
    }
    JCDialogKeys::SetButtons(cancel, confirm);
}

void SetupTitle(juce::Component& panel, JCLabel& label, const char* text) {
    label.setText(CBLocalised(text), juce::dontSendNotification);
    label.setJustificationType(juce::Justification::topLeft);
    panel.addAndMakeVisible(label);
}

}  // namespace

// The index is clamped before the lookup, so an index outside the menu cannot read past the table:
// -1 gives 0.1, 1 gives 0.4 and 7 gives 0.8.
double VariationFromMenuIndex(int index) {
    static constexpr double kVariations[] = {0.1, 0.4, 0.8};
    return kVariations[std::clamp(index, 0, 2)];
}

// Null is accepted for a caller that needs only the answer. False means that the mask is empty, so
// there is no property to replace.
bool DoBDialogPasteReplace_GetCurrentParam(ZKSymbolProp* properties) {
    if (properties != nullptr) *properties = sCurrentSymbolProp;
    return sCurrentSymbolProp != 0;
}

// The menu index is turned into its amount here, so callers receive 0.1, 0.4 or 0.8 and not a
// position in the menu. The amount is written even when the function returns false for want of a
// property.
bool DoBDialogRandomSymbols_GetCurrentParam(ZKSymbolProp* properties, double* variation) {
    if (properties != nullptr) *properties = sCurrentRandomParam.properties;
    if (variation != nullptr)
        *variation = VariationFromMenuIndex(sCurrentRandomParam.variationIndex);
    return sCurrentRandomParam.properties != 0;
}

// The paste-replace panel.

CBPanelPasteReplace::CBPanelPasteReplace(ZKSymbolProp properties)
    : fProperties(properties),
      fShapeAvailable(ZKTreePasteboard::sShared.HasOneNodeOfClass(ZKObjectSymbol::_Class())),
      fStyleAvailable(ZKTreePasteboard::sShared.HasSymbolStyle()) {
    // Without a brush and pen to take, only the shape can be meant.
    if (!fStyleAvailable) fProperties = kZKSymbolPropForm;
    SetupTitle(*this, fTitle,
               " Properties of selected symbols can be replaced by\nproperties of the symbol "
               "currently in the pasteboard:");
    // Its two lines fit the panel's width only a little smaller than the controls' text.
    fTitle.setFontHeight(kTwoLineTitleHeight);
    SetupToggle(*this, this, fShape, "Replace Shape");
    SetupToggle(*this, this, fPen, "Replace Pen");
    SetupToggle(*this, this, fBrush, "Replace Brush");
    // The pasteboard is examined once, when the panel is built, and the availability found then
    // governs the toggles and CanExecute for as long as the panel lives.
    fShape.setEnabled(fShapeAvailable);
    fPen.setEnabled(fStyleAvailable);
    fBrush.setEnabled(fStyleAvailable);
    SetupButtons(*this, this, fCancel, fPaste, "Paste");
    RefreshAll();
}

// A property counts only if the pasteboard can supply it. With a style available but no single
// symbol, a mask holding just the shape bit gives false, and adding the pen bit gives true.
bool CBPanelPasteReplace::CanExecute() const {
    return (fShapeAvailable && (fProperties & kZKSymbolPropForm) != 0) ||
           (fStyleAvailable && (fProperties & (kZKSymbolPropBrush | kZKSymbolPropPen)) != 0);
}

// Shows a property as ticked only when it is both chosen and available, and leaves the mask itself
// unchanged. The toggles are set without notification because the panel already listens to them: a
// notification would come back through buttonClicked and write the displayed state into the mask.
void CBPanelPasteReplace::RefreshAll() {
    fShape.setToggleState(fShapeAvailable && (fProperties & kZKSymbolPropForm) != 0,
                          juce::dontSendNotification);
    fBrush.setToggleState(fStyleAvailable && (fProperties & kZKSymbolPropBrush) != 0,
                          juce::dontSendNotification);
    fPen.setToggleState(fStyleAvailable && (fProperties & kZKSymbolPropPen) != 0,
                        juce::dontSendNotification);
    fPaste.setEnabled(CanExecute());
}

void CBPanelPasteReplace::resized() {
    // The rectangles below are in the coordinates of the design size. The flags tell which edges
    // of the panel a control is bound to when the actual size differs.
    const JCAutoResizer resizer({0, 0, kDesignWidth, kDesignHeight}, getLocalBounds(), 0);
    resizer.SetBounds(&fTitle, 20, 24, 340, 40, kTopStretched);
    resizer.SetBounds(&fShape, 30, 72, 330, 24, kTopStretched);
    resizer.SetBounds(&fPen, 30, 104, 330, 24, kTopStretched);
    resizer.SetBounds(&fBrush, 30, 136, 330, 24, kTopStretched);
    resizer.SetBounds(&fCancel, 160, 190, 96, 24, kBottomRight);
    resizer.SetBounds(&fPaste, 268, 190, 96, 24, kBottomRight);
}

void CBPanelPasteReplace::buttonClicked(juce::Button* button) {
    if (button == &fShape || button == &fPen || button == &fBrush) {
        const ZKSymbolProp bit = button == &fShape ? kZKSymbolPropForm
                                 : button == &fPen ? kZKSymbolPropPen
                                                   : kZKSymbolPropBrush;
        // JUCE flips a toggle button before it calls the listeners, so getToggleState already
        // gives the new state.
        SetBit(&fProperties, bit, button->getToggleState());
        fPaste.setEnabled(CanExecute());
    } else if (button == &fCancel) {
        End(kResultCancel);
    } else if (button == &fPaste) {
        End(kResultConfirm);
    }
}

// The result is stored before the dialog is ended, so the panel already holds it when
// CBEndPanelDialog is called.
void CBPanelPasteReplace::End(int result) {
    fResult = result;
    CBEndPanelDialog(*this, result);
}

bool DoBDialogPasteReplace(ZKSymbolProp* properties, const juce::Component* near) {
    // The locale domain is set before the panel is built, since the constructor already looks up
    // the localised texts.
    WKLocaleSetDomain(kLocaleDomain);
    auto panel = std::make_unique<CBPanelPasteReplace>(sCurrentSymbolProp);
    // In JUCE a change of size calls resized(), so the controls are laid out before the dialog
    // runs.
    panel->setSize(CBPanelPasteReplace::kDesignWidth, CBPanelPasteReplace::kDesignHeight);
    const int result = CBRunPanelDialog(*panel, CBLocalised("Paste Replace"), near);
    // The state has to be read before the panel is released. It is kept after a cancel too, so
    // that the next dialog proposes what this one showed last.
    sCurrentSymbolProp = panel->Properties();
    panel.reset();
    // A cancel reports an empty mask to the caller, although the remembered one keeps its bits.
    // The return value is false in both cases where there is nothing to do: a cancel and an empty
    // choice.
    const ZKSymbolProp chosen = result != 0 ? sCurrentSymbolProp : 0;
    if (properties != nullptr) *properties = chosen;
    return chosen != 0;
}

// The randomize panel.

CBPanelRandomSymbols::CBPanelRandomSymbols(CRandomParam param) : fParam(param) {
    SetupTitle(*this, fTitle, "Setup the randomize function:");
    fVariationLabel.setText(CBLocalised("Variation"), juce::dontSendNotification);
    addAndMakeVisible(fVariationLabel);
    // The order of the entries has to match the table in VariationFromMenuIndex, because the
    // selected index is what gets stored: Small is index 0 and gives 0.1, Large is index 2 and
    // gives 0.8.
    fVariation.setItemList(1, CBLocalised("Small"), CBLocalised("Medium"), CBLocalised("Large"));
    fVariation.addListener(this);
    addAndMakeVisible(fVariation);
    SetupToggle(*this, this, fShape, "Randomize Shape");
    SetupToggle(*this, this, fPen, "Randomize Pen");
    SetupToggle(*this, this, fBrush, "Randomize Brush");
    SetupButtons(*this, this, fCancel, fRandomize, "Randomize");
    RefreshAll();
}

void CBPanelRandomSymbols::RefreshAll() {
    // Uses the same limits as VariationFromMenuIndex, so the entry shown agrees with the amount
    // reported: a stored index of 5 shows Large and gives 0.8.
    fVariation.setSelectedItemIndex(std::clamp(fParam.variationIndex, 0, 2),
                                    juce::dontSendNotification);
    fShape.setToggleState((fParam.properties & kZKSymbolPropForm) != 0, juce::dontSendNotification);
    fBrush.setToggleState((fParam.properties & kZKSymbolPropBrush) != 0,
                          juce::dontSendNotification);
    fPen.setToggleState((fParam.properties & kZKSymbolPropPen) != 0, juce::dontSendNotification);
    fRandomize.setEnabled(CanExecute());
}

void CBPanelRandomSymbols::resized() {
    const JCAutoResizer resizer({0, 0, kDesignWidth, kDesignHeight}, getLocalBounds(), 0);
    resizer.SetBounds(&fTitle, 20, 24, 340, 24, kTopStretched);
    resizer.SetBounds(&fVariationLabel, 30, 56, 80, 24, kTopLeft);
    resizer.SetBounds(&fVariation, 120, 56, 120, 24, kTopLeft);
    resizer.SetBounds(&fShape, 30, 96, 330, 24, kTopStretched);
    resizer.SetBounds(&fPen, 30, 128, 330, 24, kTopStretched);
    resizer.SetBounds(&fBrush, 30, 160, 330, 24, kTopStretched);
    resizer.SetBounds(&fCancel, 160, 210, 96, 24, kBottomRight);
    resizer.SetBounds(&fRandomize, 268, 210, 96, 24, kBottomRight);
}

void CBPanelRandomSymbols::buttonClicked(juce::Button* button) {
    if (button == &fShape || button == &fPen || button == &fBrush) {
        const ZKSymbolProp bit = button == &fShape ? kZKSymbolPropForm
                                 : button == &fPen ? kZKSymbolPropPen
                                                   : kZKSymbolPropBrush;
        // Only the bit of the clicked toggle changes; the button is then updated because the last
        // property may just have been switched off.
        SetBit(&fParam.properties, bit, button->getToggleState());
        fRandomize.setEnabled(CanExecute());
    } else if (button == &fCancel) {
        End(kResultCancel);
    } else if (button == &fRandomize) {
        End(kResultConfirm);
    }
}

void CBPanelRandomSymbols::comboBoxChanged(juce::ComboBox* box) {
    // A JUCE combo box reports index -1 when nothing is selected; the last valid index is then
    // kept.
    if (box == &fVariation && fVariation.getSelectedItemIndex() >= 0) {
        fParam.variationIndex = fVariation.getSelectedItemIndex();
    }
}

void CBPanelRandomSymbols::End(int result) {
    fResult = result;
    CBEndPanelDialog(*this, result);
}

bool DoBDialogRandomSymbols(ZKSymbolProp* properties, double* variation,
                            const juce::Component* near) {
    WKLocaleSetDomain(kLocaleDomain);
    auto panel = std::make_unique<CBPanelRandomSymbols>(sCurrentRandomParam);
    panel->setSize(CBPanelRandomSymbols::kDesignWidth, CBPanelRandomSymbols::kDesignHeight);
    const int result = CBRunPanelDialog(*panel, CBLocalised("Randomize Symbols"), near);
    // Both the mask and the menu index are kept, after a cancel as well, for the next dialog and
    // for DoBDialogRandomSymbols_GetCurrentParam.
    sCurrentRandomParam = panel->Param();
    panel.reset();
    ZKSymbolProp chosen = 0;
    double amount = 0.0;
    // After a cancel both outputs stay at zero, so the caller's variables are overwritten in that
    // case too. Confirming shape and pen with Medium gives those two bits and 0.4.
    if (result != 0) {
        chosen = sCurrentRandomParam.properties;
        amount = VariationFromMenuIndex(sCurrentRandomParam.variationIndex);
    }
    if (properties != nullptr) *properties = chosen;
    if (variation != nullptr) *variation = amount;
    return result != 0 && chosen != 0;
}
