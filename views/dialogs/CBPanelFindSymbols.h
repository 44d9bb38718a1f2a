#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "objects/plugin/ZKClassArray.h"
#include "tree/states/ZKSearchObjectsParam.h"
#include "widgets/controls/JCComboBox.h"
#include "widgets/controls/JCLabel.h"
#include "widgets/controls/JCTextEditor.h"

// The "Find" dialog: the criteria of a search for shapes of the base class (or of a class
// derived from it) by class and by name, which the caller then runs over its nodes. The dialog
// proposes the criteria it showed last, also after a cancel. No dialog opens when the base class
// offers no class (the null identifier among others). True when the user pressed "Find": param
// then receives the criteria; otherwise it is untouched. The dialog is centred on near's window.
// Main thread only.
bool DoBDialogFindSymbols(ZKClassID baseClassID, ZKSearchObjectsParam* param,
                          const juce::Component* near);

// The classes the dialog offers for the base class: the base and every class derived from it;
// with more than one, neither the alias nor the base itself (which find nothing a subclass
// would not), the rest by user name. Empty for the null identifier or an unknown one.
void CBGetFindSymbolsClasses(ZKClassID baseClassID, ZKClassArray* classes);

// The dialog's panel: it edits a copy of the criteria, offering the classes (not owned).
class CBPanelFindSymbols : public juce::Component,
                           public juce::Button::Listener,
                           public juce::ComboBox::Listener,
                           public juce::TextEditor::Listener {
public:
    static constexpr int kDesignWidth = 580;
    static constexpr int kDesignHeight = 210;

    CBPanelFindSymbols(const ZKSearchObjectsParam& param, const ZKClassArray& classes);
    ~CBPanelFindSymbols() override;

    // Every control from the criteria, then the enabled states.
    void RefreshAll();
    void EnableRubricType();
    void EnableRubricName();
    void EnableButton();

    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    // The field's text becomes the name; confirmed tells a Return or a focus change from typing.
    void textEditorChanged(juce::TextEditor* editor, bool confirmed);
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;

    const ZKSearchObjectsParam& Param() const { return fParam; }
    int Result() const { return fResult; }

    JCComboBox& ModeBox() { return fModeBox; }
    juce::ToggleButton& TypeToggle() { return fTypeToggle; }
    JCComboBox& ClassBox() { return fClassBox; }
    juce::ToggleButton& NameToggle() { return fNameToggle; }
    JCComboBox& CompareBox() { return fCompareBox; }
    JCTextEditor& NameField() { return fNameField; }
    juce::ToggleButton& CaseToggle() { return fCaseToggle; }
    juce::TextButton& CancelButton() { return fCancel; }
    juce::TextButton& FindButton() { return fFind; }

private:
    void End(int result);

    const ZKClassArray& fClasses;
    ZKSearchObjectsParam fParam;
    int fResult = -1;
    JCLabel fModeLabel;
    JCComboBox fModeBox;
    juce::ToggleButton fTypeToggle;
    JCComboBox fClassBox;
    juce::ToggleButton fNameToggle;
    JCComboBox fCompareBox;
    JCTextEditor fNameField;
    juce::ToggleButton fCaseToggle;
    juce::TextButton fCancel;
    juce::TextButton fFind;
};
