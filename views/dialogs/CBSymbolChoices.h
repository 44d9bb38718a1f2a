#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/documents/WKTreeHandler.h"
#include "widgets/controls/JCComboBox.h"
#include "widgets/controls/JCLabel.h"

// The choices of the paste-replace and randomize setups, remembered for the process's lifetime:
// the plain commands run with them without asking, the setup dialogs edit them.
//
// The paste-replace properties (all three at start).
extern ZKSymbolProp sCurrentSymbolProp;

// The randomize choice: the properties and the index of the variation ("Small", "Medium",
// "Large").
struct CBRandomParam {
    ZKSymbolProp properties = kZKSymbolPropForm | kZKSymbolPropBrush | kZKSymbolPropPen;
    int variationIndex = 1;
};
extern CBRandomParam sCurrentRandomParam;

// The variation of a menu index, out-of-range indexes clamped to the ends.
double VariationFromMenuIndex(int index);

// The remembered choices; false when the properties are empty.
bool DoBDialogPasteReplace_GetCurrentParam(ZKSymbolProp* properties);
bool DoBDialogRandomSymbols_GetCurrentParam(ZKSymbolProp* properties, double* variation);

// The setup dialogs over the remembered choices, which take the panel's choice at every close,
// a cancelled one included. True when confirmed with a non-empty choice, which is then the
// output; 0 (and 0.0) otherwise. near: the component whose window the dialog is centred on.
bool DoBDialogPasteReplace(ZKSymbolProp* properties, const juce::Component* near);
bool DoBDialogRandomSymbols(ZKSymbolProp* properties, double* variation,
                            const juce::Component* near);

// The paste-replace panel: which properties of the pasteboard's symbol replace those of the
// selected symbols. The shape is offered when the pasteboard holds exactly one symbol, the brush
// and pen when the last copy was one vector symbol. Main thread only.
class CBPanelPasteReplace : public juce::Component,
                            public juce::Button::Listener,
                            public juce::ComboBox::Listener,
                            public juce::TextEditor::Listener {
public:
    static constexpr int kDesignWidth = 380;
    static constexpr int kDesignHeight = 230;

    explicit CBPanelPasteReplace(ZKSymbolProp properties);

    // The shape available with property 1, or brush and pen available with property 2 or 4.
    bool CanExecute() const;
    void RefreshAll();

    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox*) override {}

    ZKSymbolProp Properties() const { return fProperties; }
    bool ShapeAvailable() const { return fShapeAvailable; }
    bool StyleAvailable() const { return fStyleAvailable; }
    // The code the panel ended with, -1 before.
    int Result() const { return fResult; }

    juce::ToggleButton& ShapeToggle() { return fShape; }
    juce::ToggleButton& PenToggle() { return fPen; }
    juce::ToggleButton& BrushToggle() { return fBrush; }
    juce::TextButton& CancelButton() { return fCancel; }
    juce::TextButton& PasteButton() { return fPaste; }

private:
    void End(int result);

    ZKSymbolProp fProperties;
    bool fShapeAvailable;
    bool fStyleAvailable;
    int fResult = -1;
    JCLabel fTitle;
    juce::ToggleButton fShape;
    juce::ToggleButton fPen;
    juce::ToggleButton fBrush;
    juce::TextButton fCancel;
    juce::TextButton fPaste;
};

// The randomize panel: the properties varied and by how much.
class CBPanelRandomSymbols : public juce::Component,
                             public juce::Button::Listener,
                             public juce::ComboBox::Listener,
                             public juce::TextEditor::Listener {
public:
    using CRandomParam = CBRandomParam;
    static constexpr int kDesignWidth = 380;
    static constexpr int kDesignHeight = 250;

    explicit CBPanelRandomSymbols(CRandomParam param);

    // Some property chosen.
    bool CanExecute() const { return fParam.properties != 0; }
    void RefreshAll();

    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;

    const CRandomParam& Param() const { return fParam; }
    int Result() const { return fResult; }

    JCComboBox& VariationBox() { return fVariation; }
    juce::ToggleButton& ShapeToggle() { return fShape; }
    juce::ToggleButton& PenToggle() { return fPen; }
    juce::ToggleButton& BrushToggle() { return fBrush; }
    juce::TextButton& CancelButton() { return fCancel; }
    juce::TextButton& RandomizeButton() { return fRandomize; }

private:
    void End(int result);

    CRandomParam fParam;
    int fResult = -1;
    JCLabel fTitle;
    JCLabel fVariationLabel;
    JCComboBox fVariation;
    juce::ToggleButton fShape;
    juce::ToggleButton fPen;
    juce::ToggleButton fBrush;
    juce::TextButton fCancel;
    juce::TextButton fRandomize;
};
