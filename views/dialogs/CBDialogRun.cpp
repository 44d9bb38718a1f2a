/*
 * Runs a caller's panel in a modal dialog window and lets the panel end that window with a result
 * code, which becomes the return value of the run.
 */
#include "views/dialogs/CBDialogRun.h"

#include "objects/plugin/WKServices.h"
#include "widgets/dialogs/JCResponder.h"

int CBRunPanelDialog(juce::Component& panel, const juce::String& title, const juce::Component* near,
                     bool resizable) {
    juce::DialogWindow::LaunchOptions options;
    // The window must not delete the panel: the caller still reads its values after the dialog has
    // ended.
    options.content.setNonOwned(&panel);
    options.dialogTitle = title;
    options.dialogBackgroundColour = juce::Colours::lightgrey;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = resizable;
    options.componentToCentreAround =
        near != nullptr ? const_cast<juce::Component*>(near)->getTopLevelComponent() : nullptr;
    return JCGetResponder().RunDialog(options);
}

void CBEndPanelDialog(juce::Component& panel, int result) {
    if (auto* dialog = panel.findParentComponentOfClass<juce::DialogWindow>()) {
        dialog->exitModalState(result);
    }
}

juce::String CBLocalised(const char* text) {
    return juce::String::fromUTF8(WKLocaleGetString(text));
}
