/*
 * Asks for the criteria of a symbol search in a modal panel and remembers them between openings.
 * DoBDialogFindSymbols prepares the class list, gives the panel a copy of the remembered criteria
 * and takes them back when the dialog ends. Inside the panel fParam is the one state: RefreshAll
 * writes it to the controls without notifying, and the listeners write each change back to it.
 * Whether Find can be pressed follows from fParam alone.
 */
#include "views/dialogs/CBPanelFindSymbols.h"

#include "objects/plugin/WKServices.h"
#include "objects/plugin/ZKClass.h"
#include "objects/shapes/ZKObjectSymbolAlias.h"
#include "views/dialogs/CBDialogRun.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/dialogs/JCDialogKeys.h"
#include "widgets/windows/JCWindowPlacement.h"

namespace {

constexpr char kLocaleDomain[] = "Application";
constexpr unsigned int kTopLeft = kJCBindLeft | kJCBindTop;
constexpr unsigned int kTopStretched = kJCBindLeft | kJCBindTop | kJCBindRight;
constexpr unsigned int kTopRight = kJCBindTop | kJCBindRight;
constexpr unsigned int kBottomRight = kJCBindRight | kJCBindBottom;
// Equal to the code of a dialog that is simply closed, so Escape and the Cancel button end the
// same way.
constexpr int kResultCancel = 0;
constexpr int kResultConfirm = 1;
// JUCE keeps item identifier 0 for no selection, so identifiers start at 1 while the indexes
// stored in the criteria start at 0.
constexpr int kFirstItemID = 1;

// The criteria shown at the next opening, for the whole run of the program.
ZKSearchObjectsParam sCurrentSearchParam;

// The index of the selected item as a field value; no selection gives a value that no field
// accepts, so that the search cannot run on it.
uint32_t IndexValue(const juce::ComboBox& box) {
    const int index = box.getSelectedItemIndex();
    return index >= 0 ? static_cast<uint32_t>(index) : UINT32_MAX;
}

}  // namespace

void CBGetFindSymbolsClasses(ZKClassID baseClassID, ZKClassArray* classes) {
    const ZKClass* base = ZKClassOfID(baseClassID);
    ZKClass::GetClassCollection(classes, base, 0);
    // A collection of one class is left alone, so that a base without other classes can still be
    // chosen. Otherwise the alias class and the base are taken out and the rest is sorted for
    // display.
    if (classes->size() > 1) {
        classes->RemoveItems(ZKObjectSymbolAlias::_Class());
        classes->RemoveItems(base);
        classes->SortByUserName();
    }
}

bool DoBDialogFindSymbols(ZKClassID baseClassID, ZKSearchObjectsParam* param,
                          const juce::Component* near) {
    ZKClassArray classes;
    CBGetFindSymbolsClasses(baseClassID, &classes);
    if (classes.size() == 0 || classes[0] == nullptr) return false;
    // The remembered class may come from an opening with another base class. If it is not in this
    // list, the first one replaces it, so that the panel shows the class it will search for.
    if (!classes.FindClassByID(sCurrentSearchParam.classID, nullptr)) {
        sCurrentSearchParam.classID = classes[0]->ClassID();
    }
    // The domain must be set before the panel is made, because its constructor already fetches the
    // localised texts.
    WKLocaleSetDomain(kLocaleDomain);
    auto panel = std::make_unique<CBPanelFindSymbols>(sCurrentSearchParam, classes);
    panel->setSize(CBPanelFindSymbols::kDesignWidth, CBPanelFindSymbols::kDesignHeight);
    const int result = CBRunPanelDialog(*panel, CBLocalised("Find"), near);
    // Taken back whatever the result, so the next opening shows even the entries of a cancelled
    // dialog. The caller's param is written only on confirmation and may be null.
    sCurrentSearchParam = panel->Param();
    panel.reset();
    if (result == 0) return false;
    if (param != nullptr) *param = sCurrentSearchParam;
    return true;
}

CBPanelFindSymbols::CBPanelFindSymbols(const ZKSearchObjectsParam& param,
                                       const ZKClassArray& classes)
    : fClasses(classes), fParam(param), fNameField(kJCTextEditFormatText, 0) {
    fModeLabel.setText(CBLocalised("Mode"), juce::dontSendNotification);
    addAndMakeVisible(fModeLabel);
    // The position of an item is the value stored in fParam.mode, so the second item gives 1.
    // Reordering the items would change what a stored mode means; the same holds for the compare
    // box.
    fModeBox.setItemList(kFirstItemID, CBLocalised("Set Result As Selection"),
                         CBLocalised("Append Result To Existing Selection"),
                         CBLocalised("Find In Existing Selection"));
    if (fClasses.size() == 0) {
        fClassBox.addItem(CBLocalised("No Available Class"), kFirstItemID);
    } else {
        for (unsigned int i = 0; i < fClasses.size(); ++i) {
            const ZKClass* cls = fClasses[i];
            // A null class still gets an item, so that item indexes and fClasses indexes stay
            // equal.
            fClassBox.addItem(cls != nullptr ? ZK2JCString(cls->UserName()) : juce::String("?"),
                              static_cast<int>(i) + kFirstItemID);
        }
    }
    fCompareBox.setItemList(kFirstItemID, CBLocalised("Is"), CBLocalised("Contains"));
    for (JCComboBox* box : {&fModeBox, &fClassBox, &fCompareBox}) {
        box->addListener(this);
        addAndMakeVisible(box);
    }
    fTypeToggle.setButtonText(CBLocalised("Type"));
    fNameToggle.setButtonText(CBLocalised("Name"));
    fCaseToggle.setButtonText(CBLocalised("Case Sensitive"));
    fCancel.setButtonText(CBLocalised("Cancel"));
    fFind.setButtonText(CBLocalised("Find"));
    juce::Button* const buttons[] = {&fTypeToggle, &fNameToggle, &fCaseToggle, &fCancel, &fFind};
    for (juce::Button* button : buttons) {
        button->addListener(this);
        addAndMakeVisible(button);
    }
    fNameField.addListener(this);
    addAndMakeVisible(fNameField);
    JCDialogKeys::SetButtons(fCancel, fFind);
    RefreshAll();
}

CBPanelFindSymbols::~CBPanelFindSymbols() {
    // The field may lose the focus while the panel goes: its listener must not be told then,
    // with the controls after it already gone.
    fNameField.removeListener(this);
}

void CBPanelFindSymbols::RefreshAll() {
    fModeBox.setSelectedItemIndex(static_cast<int>(fParam.mode), juce::dontSendNotification);
    fTypeToggle.setToggleState(fParam.byType, juce::dontSendNotification);
    unsigned int index = 0;
    // A class that is not listed shows as the first item, but fParam keeps its own; the caller
    // should pass a listed class, as DoBDialogFindSymbols does.
    if (!fClasses.FindClassByID(fParam.classID, &index)) index = 0;
    fClassBox.setSelectedItemIndex(static_cast<int>(index), juce::dontSendNotification);
    fNameToggle.setToggleState(fParam.byName, juce::dontSendNotification);
    fCompareBox.setSelectedItemIndex(static_cast<int>(fParam.compare), juce::dontSendNotification);
    fNameField.setText(ZK2JCString(fParam.text), false);
    fCaseToggle.setToggleState(fParam.caseSensitive, juce::dontSendNotification);
    EnableRubricType();
    EnableRubricName();
    EnableButton();
}

void CBPanelFindSymbols::EnableRubricType() {
    fClassBox.setEnabled(fParam.byType && fClasses.size() > 0);
}

// Switching the name off only disables its controls. The text, the comparison and the case flag
// stay in fParam and are there again when it is switched on.
void CBPanelFindSymbols::EnableRubricName() {
    fCompareBox.setEnabled(fParam.byName);
    fNameField.setEnabled(fParam.byName);
    fCaseToggle.setEnabled(fParam.byName);
}

void CBPanelFindSymbols::EnableButton() {
    fFind.setEnabled(fParam.CanSearch());
}

void CBPanelFindSymbols::resized() {
    // The numbers below are positions in the design size, which DoBDialogFindSymbols gives the
    // panel; the bindings matter at other sizes.
    const JCAutoResizer resizer({0, 0, kDesignWidth, kDesignHeight}, getLocalBounds(), 0);
    resizer.SetBounds(&fModeLabel, 20, 24, 80, 24, kTopLeft);
    resizer.SetBounds(&fModeBox, 110, 24, 280, 24, kTopLeft);
    resizer.SetBounds(&fTypeToggle, 20, 64, 80, 24, kTopLeft);
    resizer.SetBounds(&fClassBox, 110, 64, 160, 24, kTopLeft);
    resizer.SetBounds(&fNameToggle, 20, 104, 80, 24, kTopLeft);
    resizer.SetBounds(&fCompareBox, 110, 104, 100, 24, kTopLeft);
    resizer.SetBounds(&fNameField, 220, 104, 200, 24, kTopStretched);
    resizer.SetBounds(&fCaseToggle, 430, 104, 130, 24, kTopRight);
    resizer.SetBounds(&fCancel, 360, 170, 96, 24, kBottomRight);
    resizer.SetBounds(&fFind, 468, 170, 96, 24, kBottomRight);
}

void CBPanelFindSymbols::buttonClicked(juce::Button* button) {
    if (button == &fTypeToggle) {
        fParam.byType = fTypeToggle.getToggleState();
        EnableRubricType();
        EnableButton();
    } else if (button == &fNameToggle) {
        fParam.byName = fNameToggle.getToggleState();
        EnableRubricName();
        EnableButton();
    } else if (button == &fCaseToggle) {
        // The Find button is not checked again here, so CanSearch must not come to depend on this
        // flag without a call to EnableButton.
        fParam.caseSensitive = fCaseToggle.getToggleState();
    } else if (button == &fCancel) {
        End(kResultCancel);
    } else if (button == &fFind) {
        End(kResultConfirm);
    }
}

void CBPanelFindSymbols::comboBoxChanged(juce::ComboBox* box) {
    if (box == &fModeBox) {
        fParam.mode = IndexValue(fModeBox);
    } else if (box == &fClassBox) {
        const uint32_t index = IndexValue(fClassBox);
        // No selection gives an index beyond any list, and like a null entry it ends as the null
        // class.
        fParam.classID = index < fClasses.size() && fClasses[index] != nullptr
                             ? fClasses[index]->ClassID()
                             : kZKNullClassID;
    } else if (box == &fCompareBox) {
        fParam.compare = IndexValue(fCompareBox);
    } else {
        return;
    }
    // Each of the three is part of what makes a search possible.
    EnableButton();
}

// Typing, leaving the field and Return all end here, so fParam.text follows each keystroke and
// Find is enabled or disabled at once.
void CBPanelFindSymbols::textEditorChanged(juce::TextEditor* editor, bool /*confirmed*/) {
    if (editor != &fNameField) return;
    fParam.text = JC2ZKString(fNameField.getText());
    EnableButton();
}

void CBPanelFindSymbols::textEditorTextChanged(juce::TextEditor& editor) {
    textEditorChanged(&editor, false);
}

void CBPanelFindSymbols::textEditorFocusLost(juce::TextEditor& editor) {
    textEditorChanged(&editor, true);
}

void CBPanelFindSymbols::textEditorReturnKeyPressed(juce::TextEditor& editor) {
    textEditorChanged(&editor, true);
}

void CBPanelFindSymbols::End(int result) {
    // Kept in the panel as well, because CBEndPanelDialog does nothing when no dialog window holds
    // it.
    fResult = result;
    CBEndPanelDialog(*this, result);
}
