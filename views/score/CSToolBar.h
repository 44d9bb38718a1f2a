#pragma once

#include <array>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/controls/JCPushButton.h"
#include "widgets/controls/JCSeparator.h"

class CSWindow;

// The score's tool: what a press in a layer view does.
using CSToolMode = unsigned int;
inline constexpr CSToolMode kCSToolModeSelect = 0;
inline constexpr CSToolMode kCSToolModeZoom = 1;
inline constexpr CSToolMode kCSToolModeScroll = 2;
inline constexpr CSToolMode kCSToolModeCreate = 3;
inline constexpr unsigned int kCSToolModeCount = 4;

// The four tool buttons, a radio group: the current tool's button is blocked (shown pressed).
class CSToolBarCursors : public juce::Component, public JCController::Listener {
public:
    static constexpr int kButtonWidth = 32;
    static constexpr int kButtonHeight = 28;
    static constexpr int kFirstX = 6;
    static constexpr int kStepX = 31;

    CSToolBarCursors();
    ~CSToolBarCursors() override;

    void resized() override;
    void controllerChanged(JCController* controller) override;

    // Values above 3 and the current tool are ignored.
    void SetToolMode(CSToolMode mode);
    CSToolMode GetToolMode() const { return fToolMode; }
    // +1 the next tool, −1 the previous one, wrapping over the four.
    void RotateToolMode(int step);
    void ComputeButtonsState();

    JCPushButton& GetButton(unsigned int index) { return *fButtons[index]; }
    const JCPushButton& GetButton(unsigned int index) const { return *fButtons[index]; }

private:
    CSToolMode fToolMode = kCSToolModeSelect;
    std::array<std::unique_ptr<JCPushButton>, kCSToolModeCount> fButtons;
};

// The command buttons: document properties, processes, grouping, order, alignment, and at the
// right end the four rubrics. Buttons that do not fit the width are put out of sight.
class CSToolBarCommands : public juce::Component, public JCController::Listener {
public:
    enum Button : unsigned int {
        kProperties,
        kProcesses,
        kGroup,
        kUngroup,
        kToFront,
        kToBack,
        kAlignHorBottom,
        kAlignHorCenter,
        kAlignHorTop,
        kAlignVerLeft,
        kAlignVerCenter,
        kAlignVerRight,
        kPlayer,
        kInspector,
        kNavigation,
        kLibraries,
        kButtonCount
    };
    // Where a button goes when the area is too narrow for it.
    static constexpr int kHiddenY = -100;

    explicit CSToolBarCommands(CSWindow* window);
    ~CSToolBarCommands() override;

    void resized() override;
    void controllerChanged(JCController* controller) override;
    // Each command button enabled exactly when the window offers its command; the processes
    // button shows whether processes run.
    void UpdateButtonsState();

    JCPushButton& GetButton(Button button) { return *fButtons[button]; }
    const JCPushButton& GetButton(Button button) const { return *fButtons[button]; }
    // The command a button runs now (the rubric buttons: the rubric's number).
    int GetButtonCommand(Button button) const;

    // The bounds of every button in an area of that size, in button order.
    static std::array<juce::Rectangle<int>, kButtonCount> ComputeLayout(int width, int height);

private:
    CSWindow* fWindow;
    std::array<std::unique_ptr<JCPushButton>, kButtonCount> fButtons;
    bool fShowsStop = false;
};

// The bar at the top of a score window: the tools, a separator and the command buttons. It
// refreshes the command buttons only when the processes start or stop or the current selection
// changes. Main thread only.
class CSToolBar : public juce::Component {
public:
    static constexpr int kHeight = 44;

    explicit CSToolBar(CSWindow* window);
    ~CSToolBar() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void idlingCallbackSub();
    // The command buttons are refreshed at the next idle call whatever changed (a new sound
    // changes what the processes button offers).
    void ForceButtonsUpdate() { fForceUpdate = true; }

    CSToolBarCursors& GetCursors() { return fCursors; }
    const CSToolBarCursors& GetCursors() const { return fCursors; }
    CSToolBarCommands& GetCommands() { return fCommands; }
    const CSToolBarCommands& GetCommands() const { return fCommands; }
    const JCSeparator& GetSeparator() const { return fSeparator; }
    // How many times the command buttons were refreshed.
    unsigned int GetButtonsUpdateCount() const { return fButtonsUpdates; }

private:
    CSWindow* fWindow;
    bool fLastProcessRunning = false;
    unsigned int fLastSelectionID = 0;
    unsigned int fButtonsUpdates = 0;
    bool fForceUpdate = true;
    CSToolBarCursors fCursors;
    JCSeparator fSeparator;
    CSToolBarCommands fCommands;
};
