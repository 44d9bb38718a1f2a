/*
 * Lets the user pick a plug-in class by name, with its comments shown, and hands back its
 * identifier. Both entry points go through RunChooser, which collects the classes of a base, shows
 * them in a CSPanelSelectClass and keeps the panel's last identifier for the next run. The panel
 * holds the choice as an identifier, from which RefreshAll derives the selected item and the
 * comment text. The class list must be sorted before the panel is built and left unchanged while
 * it is open, since box positions serve as array positions.
 */
#include "views/dialogs/CSDialogSelectClass.h"

#include "engine/prefs/WKDocPrefs.h"
#include "objects/folders/ZKObjectAlgo.h"
#include "objects/layers/ZKObjectLayerBack.h"
#include "objects/plugin/WKServices.h"
#include "objects/plugin/ZKClass.h"
#include "views/dialogs/CBDialogRun.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/dialogs/JCDialogKeys.h"
#include "widgets/windows/JCWindowPlacement.h"

namespace {

constexpr char kLocaleDomain[] = "Application";
constexpr unsigned int kTopLeft = kJCBindLeft | kJCBindTop;
constexpr unsigned int kTopStretched = kJCBindLeft | kJCBindTop | kJCBindRight;
constexpr unsigned int kBottomRight = kJCBindRight | kJCBindBottom;
constexpr int kResultCancel = 0;
constexpr int kResultConfirm = 1;
constexpr ZKClassID kSpectrogramClassID = ZKClassIDMake("stdSpec");

ZKClassID sCurrLayerBackClassID = kZKNullClassID;
ZKClassID sCurrAlgorithmClassID = kZKNullClassID;

bool RunChooser(const ZKClass* base, const char* title, ZKClassID* remembered, ZKClassID* classID,
                const juce::Component* near) {
    // The panel keeps a reference to this array, which is therefore declared first and outlives
    // it.
    ZKClassArray classes;
    CSGetPluginClassesOfKind(base, &classes);
    // Before the panel is built, since its constructor already looks up localised texts.
    WKLocaleSetDomain(kLocaleDomain);
    auto panel = std::make_unique<CSPanelSelectClass>(classes, *remembered);
    panel->setSize(CSPanelSelectClass::kDesignWidth, CSPanelSelectClass::kDesignHeight);
    const int result = CBRunPanelDialog(*panel, CBLocalised(title), near);
    *remembered = panel->ClassID();
    panel.reset();
    // Zero is Cancel. An Ok with nothing to offer leaves the remembered identifier null, so it too
    // returns false.
    const ZKClassID chosen = result != 0 ? *remembered : kZKNullClassID;
    if (classID != nullptr) *classID = chosen;
    return chosen != kZKNullClassID;
}

}  // namespace

void CSGetPluginClassesOfKind(const ZKClass* base, ZKClassArray* classes) {
    ZKClass::GetClassCollection(classes, base, kZKClassFlagPlugin);
    // The panel's box lists the classes in array order, so this sort is the order the user sees.
    classes->SortByUserName();
}

ZKString CSNewLayerBackArgs(ZKClassID classID, const WKDocPrefs& prefs) {
    if (classID != kSpectrogramClassID) return {};
    ZKString args;
    // The values are base-2 logarithms: 10 and 8 give "-anaWindSizeL2:10, -anaWindStepL2:8", that
    // is 1024 and 256.
    args.Assignf("-anaWindSizeL2:%u, -anaWindStepL2:%u", prefs.Spectro_WindSizeL2,
                 prefs.Spectro_WindStepL2);
    return args;
}

bool DoSDialogSelectClassLayerBack(ZKClassID* classID, const juce::Component* near) {
    return RunChooser(ZKObjectLayerBack::_Class(), "New Back Layer", &sCurrLayerBackClassID,
                      classID, near);
}

bool DoSDialogSelectClassAlgorithm(ZKClassID* classID, const juce::Component* near) {
    return RunChooser(ZKObjectAlgo::_Class(), "New Algorithm", &sCurrAlgorithmClassID, classID,
                      near);
}

CSPanelSelectClass::CSPanelSelectClass(const ZKClassArray& classes, ZKClassID proposed)
    : fClasses(classes), fClassID(proposed) {
    // The proposed identifier may be null, as on the first run, or missing from the list; the
    // first class is then proposed, or the null identifier when there is none.
    if (!fClasses.FindClassByID(fClassID, nullptr)) {
        fClassID =
            fClasses.size() > 0 && fClasses[0] != nullptr ? fClasses[0]->ClassID() : kZKNullClassID;
    }
    if (fClasses.size() == 0) {
        // The placeholder only fills the disabled box: fClassID stays null, and RefreshAll and
        // comboBoxChanged return early on an empty list.
        fClassBox.addItem(CBLocalised("No Available Class"), 1);
        fClassBox.setSelectedItemIndex(0, juce::dontSendNotification);
        fClassBox.setEnabled(false);
    } else {
        for (unsigned int i = 0; i < fClasses.size(); ++i) {
            const ZKClass* cls = fClasses[i];
            // JUCE keeps item ID 0 for no selection, so IDs start at 1. A null entry still gets an
            // item, which keeps item index i equal to class index i.
            fClassBox.addItem(cls != nullptr ? ZK2JCString(cls->UserName()) : juce::String("?"),
                              static_cast<int>(i) + 1);
        }
    }
    fClassBox.addListener(this);
    addAndMakeVisible(fClassBox);
    addAndMakeVisible(fGroup);
    fComments.setJustificationType(juce::Justification::topLeft);
    addAndMakeVisible(fComments);
    fCancel.setButtonText(CBLocalised("Cancel"));
    fOk.setButtonText(CBLocalised("Ok"));
    for (juce::TextButton* button : {&fCancel, &fOk}) {
        button->addListener(this);
        addAndMakeVisible(button);
    }
    JCDialogKeys::SetButtons(fCancel, fOk);
    RefreshAll();
}

void CSPanelSelectClass::RefreshAll() {
    if (fClasses.size() == 0) return;
    unsigned int index = 0;
    if (!fClasses.FindClassByID(fClassID, &index)) index = 0;
    // Without a notification, as comboBoxChanged calls RefreshAll and would be entered again.
    fClassBox.setSelectedItemIndex(static_cast<int>(index), juce::dontSendNotification);
    const ZKClass* cls = fClasses[index];
    const ZKString comments = cls != nullptr ? cls->Comments() : ZKString();
    fComments.setText(comments.IsEmpty() ? CBLocalised("No Comment.") : " " + ZK2JCString(comments),
                      juce::dontSendNotification);
}

void CSPanelSelectClass::resized() {
    const JCAutoResizer resizer({0, 0, kDesignWidth, kDesignHeight}, getLocalBounds(), 0);
    resizer.SetBounds(&fClassBox, 20, 24, 240, 24, kTopLeft);
    resizer.SetBounds(&fGroup, 20, 64, 340, 140, kTopStretched);
    resizer.SetBounds(&fComments, 30, 84, 320, 110, kTopStretched);
    resizer.SetBounds(&fCancel, 160, 240, 96, 24, kBottomRight);
    resizer.SetBounds(&fOk, 268, 240, 96, 24, kBottomRight);
}

void CSPanelSelectClass::buttonClicked(juce::Button* button) {
    if (button == &fCancel) {
        End(kResultCancel);
    } else if (button == &fOk) {
        End(kResultConfirm);
    }
}

void CSPanelSelectClass::comboBoxChanged(juce::ComboBox* box) {
    if (box != &fClassBox || fClasses.size() == 0) return;
    const int index = fClassBox.getSelectedItemIndex();
    const bool inside = index >= 0 && static_cast<unsigned int>(index) < fClasses.size() &&
                        fClasses[static_cast<unsigned int>(index)] != nullptr;
    // An index of -1 or a null entry gives the null identifier, which RunChooser reports as no
    // choice.
    fClassID = inside ? fClasses[static_cast<unsigned int>(index)]->ClassID() : kZKNullClassID;
    RefreshAll();
}

void CSPanelSelectClass::End(int result) {
    fResult = result;
    CBEndPanelDialog(*this, result);
}
