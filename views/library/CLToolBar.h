#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/controller/JCController.h"
#include "widgets/controls/JCPushButton.h"

class CLWindow;

// The buttons of a library window's toolbar: the document's properties at the left, the
// inspector and libraries rubrics at the right.
class CLToolBarCommands : public juce::Component, public JCController::Listener {
public:
    explicit CLToolBarCommands(CLWindow* window);

    void resized() override;
    void controllerChanged(JCController* control) override;
    // The properties button follows whether the window offers the properties command.
    void UpdateButtonsState();

    JCPushButton& GetPropertiesButton() { return fProperties; }
    JCPushButton& GetInspectorButton() { return fInspector; }
    JCPushButton& GetLibrariesButton() { return fLibraries; }

private:
    CLWindow* fWindow;
    JCPushButton fProperties;
    JCPushButton fInspector;
    JCPushButton fLibraries;
};

// The strip across the top of a library window.
class CLToolBar : public juce::Component {
public:
    explicit CLToolBar(CLWindow* window);

    void paint(juce::Graphics& g) override;
    void resized() override;

    CLToolBarCommands& GetCommands() { return fCommands; }

private:
    CLToolBarCommands fCommands;
};
