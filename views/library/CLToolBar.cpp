/*
 * Builds the strip of three flat icon buttons at the top of a library window and turns their
 * clicks into actions. CLToolBar paints the background and hosts a CLToolBarCommands, which owns
 * the buttons and listens to them. A click on the first goes to the window as a menu command,
 * while the other two show shared rubrics and need no window. The enabled state of the properties
 * button changes when UpdateButtonsState is called, first by the CLToolBar constructor.
 */
#include "views/library/CLToolBar.h"

#include "app/CAppResources.h"
#include "app/rubrics/CRubrics.h"
#include "engine/commands/WKCommands.h"
#include "views/library/CLWindow.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/drawing/JCDrawing.h"

namespace {

constexpr int kButtonSide = 32;

juce::String CommandTooltip(int commandID) {
    return ZK2JCString(WKCommands::GetByID(commandID).MenuText());
}

// The owner becomes both parent and listener, so a click comes back through its controllerChanged,
// which tells the buttons apart by address. The command ID serves here for the tooltip alone.
void SetupToolButton(JCPushButton& button, const juce::Image& image, int commandID,
                     CLToolBarCommands* owner) {
    button.setZuttonImage(image);
    button.setZuttonOptions(kJCZuttonFlat);
    button.setTooltip(CommandTooltip(commandID));
    button.listeners.add(owner);
    owner->addAndMakeVisible(button);
}

}  // namespace

CLToolBarCommands::CLToolBarCommands(CLWindow* window)
    : fWindow(window), fProperties(0), fInspector(0), fLibraries(0) {
    SetupToolButton(fProperties, kJCImage_CmdDocProperties, kWKCmdID_DocumentShowProperties, this);
    SetupToolButton(fInspector, kJCImage_CmdShowRubricInspector,
                    kWKCmdID_DocumentShowRubricInspector, this);
    SetupToolButton(fLibraries, kJCImage_CmdShowRubricLibraries,
                    kWKCmdID_DocumentShowRubricLibraries, this);
}

void CLToolBarCommands::UpdateButtonsState() {
    fProperties.setEnabled(fWindow != nullptr &&
                           fWindow->CanMenuCommand(kWKCmdID_DocumentShowProperties));
}

void CLToolBarCommands::resized() {
    // Centres the buttons: in a toolbar 44 pixels high this component is 40 high, so y is (40 -
    // 32) / 2 = 4.
    const int y = (getHeight() - kButtonSide) / 2;
    fProperties.setBounds(4, y, kButtonSide, kButtonSide);
    // Counted from the right edge: this button ends 42 pixels from it and the next starts at 40,
    // which leaves a gap of 2 between them.
    fInspector.setBounds(getWidth() - 74, y, kButtonSide, kButtonSide);
    fLibraries.setBounds(getWidth() - 40, y, kButtonSide, kButtonSide);
}

void CLToolBarCommands::controllerChanged(JCController* control) {
    if (control == &fProperties) {
        if (fWindow != nullptr) fWindow->DoMenuCommand(kWKCmdID_DocumentShowProperties);
    } else if (control == &fInspector) {
        CRubrics::sShared.SetVisible(CRubrics::kInspector, true);
    } else if (control == &fLibraries) {
        CRubrics::sShared.SetVisible(CRubrics::kLibraries, true);
    }
}

CLToolBar::CLToolBar(CLWindow* window) : fCommands(window) {
    addAndMakeVisible(fCommands);
    fCommands.UpdateButtonsState();
}

void CLToolBar::paint(juce::Graphics& g) {
    JCDrawStdCtrlBackground(g, getLocalBounds(), juce::Colours::lightgrey, false, false);
}

void CLToolBar::resized() {
    fCommands.setBounds(4, 2, getWidth() - 8, getHeight() - 4);
}
