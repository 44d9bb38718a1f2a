#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "objects/plugin/ZKClassArray.h"
#include "widgets/controls/JCComboBox.h"
#include "widgets/controls/JCLabel.h"

class WKDocPrefs;

// The choosers of a plug-in class for a new back layer or a new algorithm. Each proposes the
// class it showed last (also after a cancel); true when a class was chosen, the identifier being
// written in every case (the null one when cancelled or when none is offered). Main thread only.
bool DoSDialogSelectClassLayerBack(ZKClassID* classID, const juce::Component* near);
bool DoSDialogSelectClassAlgorithm(ZKClassID* classID, const juce::Component* near);

// The classes a chooser offers: the plug-in classes of the base's kind, by user name.
void CSGetPluginClassesOfKind(const ZKClass* base, ZKClassArray* classes);

// The creation arguments of a new back layer of the class: the document's analysis window size
// and step for the spectrogram class, none for the others.
ZKString CSNewLayerBackArgs(ZKClassID classID, const WKDocPrefs& prefs);

// The chooser's panel over the offered classes (not owned), proposing the identifier.
class CSPanelSelectClass : public juce::Component,
                           public juce::Button::Listener,
                           public juce::ComboBox::Listener,
                           public juce::TextEditor::Listener {
public:
    static constexpr int kDesignWidth = 380;
    static constexpr int kDesignHeight = 280;

    CSPanelSelectClass(const ZKClassArray& classes, ZKClassID proposed);

    void RefreshAll();

    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;

    ZKClassID ClassID() const { return fClassID; }
    int Result() const { return fResult; }

    JCComboBox& ClassBox() { return fClassBox; }
    JCLabel& CommentsLabel() { return fComments; }
    juce::TextButton& CancelButton() { return fCancel; }
    juce::TextButton& OkButton() { return fOk; }

private:
    void End(int result);

    const ZKClassArray& fClasses;
    ZKClassID fClassID;
    int fResult = -1;
    JCComboBox fClassBox;
    juce::GroupComponent fGroup;
    JCLabel fComments;
    juce::TextButton fCancel;
    juce::TextButton fOk;
};
