/*
 * Draws a score window's toolbar: tool mode buttons at the left, a separator, then command buttons
 * that fill the remaining width. A click on a tool button changes the stored mode and which button
 * is blocked, while a click on a command button goes to the window as a menu command or opens a
 * rubric. Both strips are built from static tables whose row index is also the button index, so
 * table order and enum order have to agree. Enabled states are not pushed by the window: the idle
 * callback polls it and refreshes the commands when the process state or the selection has
 * changed.
 */
#include "views/score/CSToolBar.h"

#include "app/CAppResources.h"
#include "app/rubrics/CRubrics.h"
#include "engine/commands/WKCommands.h"
#include "objects/plugin/WKServices.h"
#include "views/score/CSWindow.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/drawing/JCDrawing.h"

namespace {

// The domain is set before each lookup, so the result does not depend on whichever domain was used
// last.
juce::String Localised(const char* text) {
    WKLocaleSetDomain("Application");
    return ZK2JCString(ZKString(WKLocaleGetString(text)));
}

struct ToolRow {
    const juce::Image* image;
    const char* tooltip;
};

// The row index is the tool mode itself: a click on row 2 calls SetToolMode(2). Moving a row
// therefore changes which tool its picture selects.
const ToolRow kToolRows[kCSToolModeCount] = {
    {&kJCImage_ToolModeArrow, "Select"},
    {&kJCImage_ToolModeZoom, "Zoom"},
    {&kJCImage_ToolModeHand, "Scroll"},
    {&kJCImage_ToolModeCreate, "Create Symbols & Markers"},
};

// A command button: its picture, its command (for the rubric buttons the rubric's number), the
// rectangle at the left (x, y offset from the centred row, width, height) or from the right end,
// and the width the area must exceed for it to show (0: always).
struct CommandRow {
    const juce::Image* image;
    int command;
    const char* tooltip;
    int x;
    int dy;
    int width;
    int height;
    bool fromRight;
    int threshold;
};

// Rows follow the Button enum, which indexes them directly, and the rubric rows must stay together
// at the end for IsRubricButton. A threshold keeps a left button clear of the right group, whose
// first button starts 146 from the right end: the group button ends at 94 + 32 = 126 and needs a
// width above 274, which puts the player button at 129 or beyond. The three horizontal alignment
// buttons share one 32-pixel column as strips 9 high, the vertical ones stand side by side.
const CommandRow kCommandRows[CSToolBarCommands::kButtonCount] = {
    {&kJCImage_CmdDocProperties, kWKCmdID_DocumentShowProperties, "Document Properties...", 6, 0,
     32, 32, false, 186},
    {&kJCImage_CmdStartProcesses, kWKCmdID_ScoreStartProcesses, "Start All Processes", 50, 0, 32,
     32, false, 230},
    {&kJCImage_CmdSymbolGroup, kWKCmdID_EditGroup, "Group Symbols", 94, 0, 32, 32, false, 274},
    {&kJCImage_CmdSymbolUngroup, kWKCmdID_EditUngroup, "Ungroup Symbols", 138, 0, 32, 32, false,
     318},
    {&kJCImage_CmdSymbolBringToFront, kWKCmdID_EditBringToFront, "Bring to Front", 182, 0, 32, 32,
     false, 362},
    {&kJCImage_CmdSymbolSendToBack, kWKCmdID_EditSendToBack, "Send to Back", 226, 0, 32, 32, false,
     406},
    {&kJCImage_CmdAlignHorBottom, kWKCmdID_SymbolsAlignHorBottom, "Align Horizontal Bottom", 308,
     21, 32, 9, false, 488},
    {&kJCImage_CmdAlignHorCenter, kWKCmdID_SymbolsAlignHorCenter, "Align Horizontal Center", 308,
     12, 32, 9, false, 488},
    {&kJCImage_CmdAlignHorTop, kWKCmdID_SymbolsAlignHorTop, "Align Horizontal Top", 308, 3, 32, 9,
     false, 488},
    {&kJCImage_CmdAlignVerLeft, kWKCmdID_SymbolsAlignVerLeft, "Align Vertical Left", 273, 0, 9, 32,
     false, 450},
    {&kJCImage_CmdAlignVerCenter, kWKCmdID_SymbolsAlignVerCenter, "Align Vertical Center", 282, 0,
     9, 32, false, 450},
    {&kJCImage_CmdAlignVerRight, kWKCmdID_SymbolsAlignVerRight, "Align Vertical Right", 291, 0, 9,
     32, false, 450},
    {&kJCImage_CmdShowRubricPlayer, CRubrics::kPlayer, "Show Player", 146, 0, 32, 32, true, 0},
    {&kJCImage_CmdShowRubricInspector, CRubrics::kInspector, "Show Inspector", 112, 0, 32, 32, true,
     0},
    {&kJCImage_CmdShowRubricNavigation, CRubrics::kNavigation, "Show Navigation", 78, 0, 32, 32,
     true, 0},
    {&kJCImage_CmdShowRubricLibraries, CRubrics::kLibraries, "Show Libraries", 44, 0, 32, 32, true,
     0},
};

// For these rows the command field holds a rubric number, so it must not be handed to the window
// as a menu command.
bool IsRubricButton(unsigned int index) {
    return index >= CSToolBarCommands::kPlayer;
}

// The command's menu text once the command table is built; the row's own text before.
juce::String CommandTooltip(const CommandRow& row) {
    const WKCommandInfo& info = WKCommands::GetByID(row.command);
    if (info.ID() == row.command && !info.MenuText().IsEmpty()) return ZK2JCString(info.MenuText());
    return Localised(row.tooltip);
}

}  // namespace

// ------------------------------------------------------------------------------------------------

CSToolBarCursors::CSToolBarCursors() {
    for (unsigned int i = 0; i < kCSToolModeCount; ++i) {
        fButtons[i] = std::make_unique<JCPushButton>(kJCZuttonSunkenBlocked);
        JCEasyCtrlSetup(this, *fButtons[i], *kToolRows[i].image, kJCZuttonSunkenBlocked);
        fButtons[i]->setTag(static_cast<int>(i));
        fButtons[i]->setTooltip(Localised(kToolRows[i].tooltip));
    }
    // Needs every button to exist, hence after the loop; it shows the initial mode as blocked.
    ComputeButtonsState();
}

CSToolBarCursors::~CSToolBarCursors() = default;

void CSToolBarCursors::resized() {
    const int y = (getHeight() - kButtonHeight) / 2;
    for (unsigned int i = 0; i < kCSToolModeCount; ++i) {
        fButtons[i]->setBounds(kFirstX + static_cast<int>(i) * kStepX, y, kButtonWidth,
                               kButtonHeight);
    }
}

void CSToolBarCursors::controllerChanged(JCController* controller) {
    for (unsigned int i = 0; i < kCSToolModeCount; ++i) {
        if (controller == fButtons[i].get()) SetToolMode(i);
    }
}

void CSToolBarCursors::SetToolMode(CSToolMode mode) {
    // Out-of-range modes are ignored, so fToolMode can always index the buttons; an unchanged mode
    // costs no redraw of their states.
    if (mode >= kCSToolModeCount || mode == fToolMode) return;
    fToolMode = mode;
    ComputeButtonsState();
}

void CSToolBarCursors::RotateToolMode(int step) {
    const int count = static_cast<int>(kCSToolModeCount);
    // Only the sign of step counts, and 0 moves forward. Adding count before the second modulo
    // keeps the result positive: from mode 0 with step -1, -1 % 4 is -1, then -1 + 4 = 3, the last
    // tool.
    const int next = ((static_cast<int>(fToolMode) + (step < 0 ? -1 : 1)) % count + count) % count;
    SetToolMode(static_cast<CSToolMode>(next));
}

void CSToolBarCursors::ComputeButtonsState() {
    for (unsigned int i = 0; i < kCSToolModeCount; ++i) {
        // Exactly the current tool's button is blocked, so the buttons behave as a radio group.
        fButtons[i]->setZuttonBlocked(i == fToolMode);
    }
}

// ------------------------------------------------------------------------------------------------

CSToolBarCommands::CSToolBarCommands(CSWindow* window) : fWindow(window) {
    for (unsigned int i = 0; i < kButtonCount; ++i) {
        fButtons[i] = std::make_unique<JCPushButton>(kJCZuttonFlat);
        JCEasyCtrlSetup(this, *fButtons[i], *kCommandRows[i].image, kJCZuttonFlat);
        fButtons[i]->setTooltip(CommandTooltip(kCommandRows[i]));
    }
}

CSToolBarCommands::~CSToolBarCommands() = default;

std::array<juce::Rectangle<int>, CSToolBarCommands::kButtonCount> CSToolBarCommands::ComputeLayout(
    int width, int height) {
    std::array<juce::Rectangle<int>, kButtonCount> bounds;
    // Centres a 32-pixel row; with a height of 40, b is 4 and the bottom alignment strip lies at 4
    // + 21 = 25.
    const int b = (height - 32) / 2;
    for (unsigned int i = 0; i < kButtonCount; ++i) {
        const CommandRow& row = kCommandRows[i];
        const int x = row.fromRight ? width - row.x : row.x;
        // A left button that does not fit keeps its x and size but is moved to kHiddenY instead of
        // being made invisible. At width 300 the group button (274) shows and the ungroup button
        // (318) is moved away, while the right group stays in the row at every width.
        const int y = row.fromRight || width > row.threshold ? b + row.dy : kHiddenY;
        bounds[i] = {x, y, row.width, row.height};
    }
    return bounds;
}

void CSToolBarCommands::resized() {
    const auto bounds = ComputeLayout(getWidth(), getHeight());
    for (unsigned int i = 0; i < kButtonCount; ++i) fButtons[i]->setBounds(bounds[i]);
}

int CSToolBarCommands::GetButtonCommand(Button button) const {
    // Asks the window at the moment of the click rather than relying on the displayed picture,
    // which is refreshed on idle and may lag behind the real state.
    if (button == kProcesses && fWindow != nullptr && fWindow->IsProcessRunning()) {
        return kWKCmdID_ScoreStopProcesses;
    }
    return kCommandRows[button].command;
}

void CSToolBarCommands::controllerChanged(JCController* controller) {
    for (unsigned int i = 0; i < kButtonCount; ++i) {
        if (controller != fButtons[i].get()) continue;
        const int command = GetButtonCommand(static_cast<Button>(i));
        if (IsRubricButton(i)) {
            // Rubrics are shared by the application, so these buttons work without a window; they
            // show a rubric and never hide it.
            CRubrics::sShared.SetVisible(command, true);
        } else if (fWindow != nullptr) {
            fWindow->DoMenuCommand(command);
        }
        return;
    }
}

void CSToolBarCommands::UpdateButtonsState() {
    if (fWindow == nullptr) return;
    const bool running = fWindow->IsProcessRunning();
    for (unsigned int i = 0; i < kButtonCount; ++i) {
        // The window could not answer for a rubric number, so these buttons keep their enabled
        // state.
        if (IsRubricButton(i)) continue;
        // The processes button is offered as the start command is: a valid sound file.
        fButtons[i]->setEnabled(fWindow->CanMenuCommand(kCommandRows[i].command));
    }
    // The picture is replaced only on a change of state, not on each refresh; fShowsStop records
    // which one is displayed.
    if (running != fShowsStop) {
        fShowsStop = running;
        fButtons[kProcesses]->setZuttonImage(running ? kJCImage_CmdStopProcesses
                                                     : kJCImage_CmdStartProcesses);
    }
}

// ------------------------------------------------------------------------------------------------

CSToolBar::CSToolBar(CSWindow* window) : fWindow(window), fCommands(window) {
    addAndMakeVisible(fCursors);
    addAndMakeVisible(fSeparator);
    addAndMakeVisible(fCommands);
}

CSToolBar::~CSToolBar() = default;

void CSToolBar::paint(juce::Graphics& g) {
    JCDrawStdCtrlBackground(g, getLocalBounds(), juce::Colours::lightgrey, false, false);
}

void CSToolBar::resized() {
    const int w = getWidth();
    const int h = getHeight();
    fCursors.setBounds(2, 2, 140, h - 4);
    fSeparator.setBounds(142, 3, 2, h - 6);
    // The command thresholds are compared with this inner width, not the toolbar's: the last
    // buttons, which need more than 488, appear once the toolbar is wider than 488 + 144 = 632.
    fCommands.setBounds(144, 2, w - 144, h - 4);
}

void CSToolBar::idlingCallbackSub() {
    if (fWindow == nullptr) return;
    const bool running = fWindow->IsProcessRunning();
    const CBRenderer* renderer = fWindow->GetCurrentRenderer();
    // Without a current renderer the null selection's ID stands in, so losing the renderer can
    // also count as a selection change.
    const unsigned int selection = renderer != nullptr
                                       ? renderer->GetCurrentTreeSelForInspector().TreeSelID()
                                       : kZKNullTreeSel.TreeSelID();
    // Idle calls come often and querying every command has a cost, so nothing is done while both
    // remembered values hold. fForceUpdate gets one refresh through when neither has changed, and
    // is cleared just below.
    if (running == fLastProcessRunning && selection == fLastSelectionID && !fForceUpdate) return;
    fForceUpdate = false;
    fLastProcessRunning = running;
    fLastSelectionID = selection;
    ++fButtonsUpdates;
    fCommands.UpdateButtonsState();
}
