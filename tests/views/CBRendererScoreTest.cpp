// Renderers over a Score in a window body: the commands they hand to the engine with their
// selection, their keys, the mouse routing to them and to their trackers, the trackers and
// items of the list views, and what a tree action does to a running gesture.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "WaitUntil.h"
#include "LayeredRenderer.h"
#include "ScriptedResponder.h"
#include "app/CApplication.h"
#include "engine/commands/WKCommands.h"
#include "engine/documents/WKTreeHandler.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/plugin/ZKGUIEvent.h"
#include "objects/plugin/ZKObject.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectSymbolGroup.h"
#include "tree/selections/ZKTreePasteboard.h"
#include "tests/engine/CommandScore.h"
#include "tests/views/ViewsTestSupport.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/states/ZKTreeNState.h"
#include "views/base/CBRendItem.h"
#include "views/base/CBRendTracker.h"
#include "views/dialogs/CBSymbolChoices.h"
#include "views/dialogs/CSDialogSelectClass.h"

namespace {

// JUCE carries the held mouse button inside the modifier flags, so a simulated press or drag needs
// this value to count as one made with the left button.
const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);

// The fixture joins three parts: the score from CommandScore, a body showing it in two views, and
// a listener that passes tree actions from the score to that body. A command issued through one
// view can therefore alter the selection and refresh state of the other, which several tests rely
// on.
class RenderersOverScore : public CommandScore {
protected:
    void SetUp() override {
        CommandScore::SetUp();
        body = std::make_unique<LayeredBody>(score, nullptr);
        body->ApplyUserSettingsToWindow(BoxSettings({1.0}));
        // The body is 800 by 400 and both views below are told they are 400 by 400. The height
        // matters to the tests that turn pixels into map positions: map y grows upward, so pixel y
        // 20 in an unscrolled view of this height is map y 380.
        body->setSize(800, 400);
        // Tree actions reach the views through this hook. Without it an undo or a paste would
        // change the tree while the views kept their old selection, and a running gesture would
        // not be told of the edit.
        score->listener = [this](const ZKTreeActionParam& param) { body->ListenToGandler(param); };
        left = &body->Box(0).Left();
        right = &body->Box(0).Right();
        for (LayeredRenderer* r : {left, right}) {
            r->nativeViewResized({400.0, 400.0});
            r->RefreshIfNeeded();
        }
        // This static outlives a test, so it is put back to the null transform here; otherwise a
        // copy made by an earlier test would show through in the test on pasting transforms.
        CBRenderer::sPboardMapToCtxAFT = kZGNullAffineTransform;
        PumpMessages(1);
    }
    void TearDown() override {
        // The order matters: the listener uses the body, so it is detached before the body goes,
        // and the body goes before the base class tears down the score that the views were built
        // on.
        score->listener = nullptr;
        body.reset();
        CommandScore::TearDown();
    }

    // The nodes become this view's selection, which the view rebuilds at once.
    void SelectIn(CBRenderer* renderer, const std::vector<ZKNode*>& nodes) {
        ZKTree* tree = score->Tree();
        // Selection is kept per view, under the view's client id, so clearing it here leaves the
        // other view's selection as it was. Nodes are cleared one by one because ApplyTreeSel is
        // skipped for an empty list, which must end with nothing selected.
        for (ZKNode* node : tree->Nodes())
            node->NState().SetSelected(renderer->GetNSClient(), false, false);
        if (!nodes.empty())
            tree->NState().ApplyTreeSel(renderer->GetNSClient(), Selection(nodes), true);
        renderer->ImmediateRefresh(kCBRendStateHilite, true);
        renderer->ImmediateRefresh(kCBRendStateHilite, true);
    }

    // Returns the first node with that name in the order of the tree's node list, or null when
    // there is none. Tests use the null to show that a node is gone, and ask again after an undo
    // or a move instead of trusting a pointer taken before it.
    ZKNode* NodeNamed(const char* name) const {
        for (ZKNode* node : score->Tree()->Nodes())
            if (node->Object() != nullptr && node->Object()->kallGetName() == ZKString(name))
                return node;
        return nullptr;
    }

    std::unique_ptr<LayeredBody> body;
    // Both pointers are borrowed from the body's first box and are good until TearDown resets the
    // body.
    LayeredRenderer* left = nullptr;
    LayeredRenderer* right = nullptr;
};

TEST_F(RenderersOverScore, DeleteKeysRunDeleteOnlyWhenOfferedAndUndoNamesAndRestores) {
    SelectIn(left, {});
    EXPECT_FALSE(left->CanMenuCommand(kWKCmdID_EditDelete));
    const std::string untouched = TreeForm();
    // With nothing selected the delete key is still reported as handled, though the tree stays the
    // same; an ordinary letter is reported as not handled.
    EXPECT_TRUE(left->OnKeyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_EQ(TreeForm(), untouched);
    EXPECT_FALSE(left->OnKeyPressed(juce::KeyPress('a')));

    SelectIn(left, {symbols[0]});
    ASSERT_TRUE(left->CanMenuCommand(kWKCmdID_EditDelete));
    EXPECT_TRUE(left->OnKeyPressed(juce::KeyPress(juce::KeyPress::backspaceKey)));
    EXPECT_EQ(NodeNamed("Star"), nullptr);

    juce::ApplicationCommandInfo undo(kWKCmdID_EditUndo);
    // The menu text is built from the name that the tree handler gives for its next undo. The name
    // is also checked to be non-empty, since a bare "Undo " on both sides would satisfy the
    // comparison.
    ASSERT_TRUE(left->OnMenuUpdate(kWKCmdID_EditUndo, undo));
    EXPECT_EQ(undo.flags & juce::ApplicationCommandInfo::isDisabled, 0);
    ZKString name;
    ASSERT_TRUE(score->TreeHandler().CanUndo(nullptr, &name));
    EXPECT_EQ(undo.shortName, "Undo " + juce::String(name.c_str()));
    EXPECT_NE(name, ZKString(""));

    ASSERT_TRUE(left->DoMenuCommand(kWKCmdID_EditUndo));
    EXPECT_EQ(TreeForm(), untouched);
    // The restored node is the view's selection, its parents opened for it.
    ZKNode* star = NodeNamed("Star");
    ASSERT_NE(star, nullptr);
    EXPECT_TRUE(star->NState().IsSelected(left->GetNSClient()));
    // The walk stops before the root: a parent that has no parent itself ends the loop, so the
    // root's opened state is not checked.
    for (ZKNode* parent = star->Parent(); parent != nullptr && parent->Parent() != nullptr;
         parent = parent->Parent())
        EXPECT_TRUE(parent->NState().IsOpened(left->GetNSClient()));
    left->RefreshIfNeeded();
    ASSERT_EQ(left->GetCurrentTreeSelForInspector().Nodes().size(), 1u);
    EXPECT_EQ(left->GetCurrentTreeSelForInspector().Nodes()[0], star);
}

TEST_F(RenderersOverScore, EveryViewSelectsTheResultOfATreeActionWithItsParentsOpened) {
    struct Case {
        const char* name;
        std::vector<int> commands;  // run in the left view, the last one's result is checked
        bool twoSymbols;            // both symbols selected first, else the first one
        bool pasteIntoLayer;        // the symbol layer selected before the last command
    };
    // For the paste case the loop runs like this: symbols[0] is selected and copied at i = 0; at i
    // = 1, the last command, the symbol layer becomes the selection, all nodes are closed in both
    // views, and the paste runs. Duplicate and group have one command, so their closing step comes
    // before that command.
    const Case cases[] = {
        {"duplicate", {kWKCmdID_EditDuplicate}, false, false},
        {"paste", {kWKCmdID_EditCopy, kWKCmdID_EditPaste}, false, true},
        {"group", {kWKCmdID_EditGroup}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectIn(left, c.twoSymbols ? std::vector<ZKNode*>{symbols[0], symbols[1]}
                                    : std::vector<ZKNode*>{symbols[0]});
        // The right view starts on a node that no command here touches. If it ends on the result,
        // the selection must have come from the action and not from what it had before.
        SelectIn(right, {markerLayer});
        for (size_t i = 0; i < c.commands.size(); ++i) {
            if (i + 1 == c.commands.size()) {
                if (c.pasteIntoLayer) SelectIn(left, {symbolLayer});
                // Everything closed, so that only the action can open the result's parents.
                for (ZKNode* node : score->Tree()->Nodes())
                    for (LayeredRenderer* view : {left, right})
                        node->NState().SetOpened(view->GetNSClient(), false);
            }
            // Asking first also shows that the command is offered for the current selection, so a
            // failure tells a command that was not offered from one that did not run.
            ASSERT_TRUE(left->CanMenuCommand(c.commands[i])) << c.commands[i];
            ASSERT_TRUE(left->DoMenuCommand(c.commands[i])) << c.commands[i];
        }
        for (LayeredRenderer* view : {left, right}) {
            view->RefreshIfNeeded();
            const ZKTreeSel& selection = view->GetCurrentTreeSelForInspector();
            ASSERT_EQ(selection.Nodes().size(), 1u);
            ZKNode* result = selection.Nodes()[0];
            // Something the action made: neither of the nodes selected before it.
            EXPECT_NE(result, symbols[0]);
            EXPECT_NE(result, symbols[1]);
            EXPECT_NE(result, markerLayer);
            EXPECT_NE(result, symbolLayer);
            // Both views must end on the same node; the left view's selection serves as the
            // reference, and in its own round the comparison holds trivially.
            EXPECT_EQ(result, left->GetCurrentTreeSelForInspector().Nodes()[0]);
            for (ZKNode* parent = result->Parent();
                 parent != nullptr && parent->Parent() != nullptr; parent = parent->Parent())
                EXPECT_TRUE(parent->NState().IsOpened(view->GetNSClient()));
        }
    }
}

TEST_F(RenderersOverScore, OnlyTheMapRendererRecordsItsTransformForPasting) {
    // Scrolling gives the view a transform that can be recognised: with the map origin at x = 50
    // and no zoom, the x translation is -50. An unscrolled view might give a transform too plain
    // to tell apart.
    left->ImmediateRefreshScrollTo({50.0, 20.0}, false);
    const ZGAffineTransform leftTransform = left->GetMapToCtxTransform();
    ASSERT_NE(leftTransform, kZGNullAffineTransform);
    EXPECT_EQ(leftTransform.tx, -50.0);

    // Only a copy or a cut sets it: a selection rebuilt in either view leaves it alone.
    SelectIn(right, {symbols[0]});
    EXPECT_EQ(CBRenderer::sPboardMapToCtxAFT, kZGNullAffineTransform);
    SelectIn(left, {symbols[0]});
    EXPECT_EQ(CBRenderer::sPboardMapToCtxAFT, kZGNullAffineTransform);

    ASSERT_TRUE(left->DoMenuCommand(kWKCmdID_EditCopy));
    EXPECT_EQ(CBRenderer::sPboardMapToCtxAFT, leftTransform);
    // The right view has no map to offer, so its copy writes the null transform over the one that
    // the left view's copy had just stored. Keeping the old value would tie the new pasteboard
    // content to the wrong view.
    ASSERT_TRUE(right->DoMenuCommand(kWKCmdID_EditCopy));
    EXPECT_EQ(CBRenderer::sPboardMapToCtxAFT, kZGNullAffineTransform);
    // A copy from the view without a map places its paste by default, however the map view's
    // selection changes after it.
    SelectIn(left, {symbols[1]});
    EXPECT_EQ(CBRenderer::sPboardMapToCtxAFT, kZGNullAffineTransform);
    ASSERT_TRUE(left->DoMenuCommand(kWKCmdID_EditCopy));
    EXPECT_EQ(CBRenderer::sPboardMapToCtxAFT, leftTransform);
    SelectIn(right, {symbols[1]});
    EXPECT_EQ(CBRenderer::sPboardMapToCtxAFT, leftTransform);
}

TEST_F(RenderersOverScore, PlainSymbolCommandsUseTheRememberedChoiceAndAnEmptyOneDoesNothing) {
    SelectIn(left, {symbols[1]});
    // The remembered choice is a global that other tests change, so it is set back to its
    // defaults, which are properties 7 and variation 0.4. The plain command below asks no
    // questions and runs with these values.
    sCurrentRandomParam = CBRandomParam{};
    ZKSymbolProp properties = 0;
    double variation = 0.0;
    ASSERT_TRUE(DoBDialogRandomSymbols_GetCurrentParam(&properties, &variation));
    EXPECT_EQ(properties, 7u);
    EXPECT_EQ(variation, 0.4);

    std::string before = TreeForm();
    ASSERT_TRUE(left->CanMenuCommand(kWKCmdID_SymbolsRandom));
    ASSERT_TRUE(left->DoMenuCommand(kWKCmdID_SymbolsRandom));
    EXPECT_NE(TreeForm(), before);

    // Paste-replace needs two steps: one symbol is copied, then a different one is selected to
    // receive its properties. Moon is looked up by name because the randomize command has just
    // changed the tree.
    SelectIn(left, {symbols[0]});
    ASSERT_TRUE(left->DoMenuCommand(kWKCmdID_EditCopy));
    SelectIn(left, {NodeNamed("Moon")});
    const ZKSymbolProp saved = sCurrentSymbolProp;
    // A choice of 0 means no property is to be replaced. The command is run without checking its
    // return value, as what counts is that the tree stays the same; the saved choice then goes
    // back and the same command does change the tree.
    sCurrentSymbolProp = 0;
    before = TreeForm();
    left->DoMenuCommand(kWKCmdID_SymbolsPasteReplace);
    EXPECT_EQ(TreeForm(), before);
    sCurrentSymbolProp = saved;
    ASSERT_TRUE(left->CanMenuCommand(kWKCmdID_SymbolsPasteReplace));
    ASSERT_TRUE(left->DoMenuCommand(kWKCmdID_SymbolsPasteReplace));
    EXPECT_NE(TreeForm(), before);
}

// What the paste-replace panel showed when it opened.
struct PasteReplaceShown {
    // The flags hold whether a control is enabled, not whether it is ticked.
    bool shape = false;
    bool pen = false;
    bool brush = false;
    bool paste = false;
};

// Builds the script that the responder runs once the dialog is open. It notes the enabled states
// before clicking, since a click may end the dialog. The shown pointer is kept by the closure, so
// its target must live until the dialog has been answered. The cast to a reference throws if
// another panel opens, and a result below zero is turned into the answer 0.
ScriptedResponder::Drive RecordAndClick(PasteReplaceShown* shown, const char* button) {
    return [shown, button](juce::Component& content) {
        auto& panel = dynamic_cast<CBPanelPasteReplace&>(content);
        *shown = {panel.ShapeToggle().isEnabled(), panel.PenToggle().isEnabled(),
                  panel.BrushToggle().isEnabled(), panel.PasteButton().isEnabled()};
        ClickButtonNamed(content, button);
        // A disabled button takes no click: the window is then closed.
        return std::max(panel.Result(), 0);
    };
}

TEST_F(RenderersOverScore, PasteReplaceSetupOffersWhatThePasteboardHolds) {
    // A marker beside the symbols.
    ZKObject* marker = ZKNewWithArgsText<ZKObject>(ZKObjectMarker::_ClassID(), "");
    ASSERT_NE(marker, nullptr);
    // The handler takes the address of the pointer and returns 0 on success. The marker's node is
    // read after this call, once the object has been added below the marker layer.
    ASSERT_EQ(score->TreeHandler().DoEasyAddNewObject(&marker, markerLayer->Object(),
                                                      kZKLinkModeLastChild),
              0);
    ZKNode* markerNode = marker->Node();
    ZKNode* third = AddSymbol("Sun", "-bounds:(40;0;50;10)");
    // Star and Sun go into a group while Moon stays outside it. That gives the table one plain
    // symbol, symbols[1], and one group to copy alone or together.
    SelectIn(left, {symbols[0], third});
    ASSERT_TRUE(left->DoMenuCommand(kWKCmdID_EditGroup));
    ZKNode* group = FindNodeOfClass(ZKObjectSymbolGroup::_Class());
    ASSERT_NE(group, nullptr);

    struct Case {
        const char* name;
        std::vector<ZKNode*> copied;  // none: the pasteboard emptied
        PasteReplaceShown shown;
        ZKSymbolProp remembered;
    };
    // The dialog opens with all three properties remembered, value 7, and drops those that the
    // pasteboard cannot supply. One vector symbol keeps 7; one group enables the shape alone, so 7
    // shrinks to 1. Where nothing can be pasted the remembered value is 1 as well, but the dialog
    // returns false and the chosen value is 0.
    const Case cases[] = {
        {"empty", {}, {false, false, false, false}, 1},
        {"one vector symbol", {symbols[1]}, {true, true, true, true}, 7},
        {"one group", {group}, {true, false, false, true}, 1},
        {"two symbols", {symbols[1], group}, {false, false, false, false}, 1},
        {"a marker", {markerNode}, {false, false, false, false}, 1},
    };
    ScriptedResponder responder;
    for (const Case& c : cases) {
        if (c.copied.empty()) {
            ZKTreePasteboard::sShared.Clear();
            ZKTreePasteboard::sShared.SignalHandlerIsCopying(Selection({}));
        } else {
            SelectIn(left, c.copied);
            ASSERT_TRUE(left->DoMenuCommand(kWKCmdID_EditCopy)) << c.name;
        }
        // Each run of the dialog rewrites the remembered choice, so it is set to all properties
        // again; otherwise the 1 left by the "empty" case would carry over into the next one.
        sCurrentSymbolProp = kZKSymbolPropAll;
        PasteReplaceShown shown;
        responder.AnswerDialog(RecordAndClick(&shown, "Paste"));
        // The odd starting value shows that the dialog writes its output even when it is refused:
        // 99 has to become 0 in those cases.
        ZKSymbolProp chosen = 99;
        EXPECT_EQ(DoBDialogPasteReplace(&chosen, left), c.shown.paste) << c.name;
        EXPECT_EQ(responder.Last().title, "Paste Replace");
        EXPECT_EQ(shown.shape, c.shown.shape) << c.name;
        EXPECT_EQ(shown.pen, c.shown.pen) << c.name;
        EXPECT_EQ(shown.brush, c.shown.brush) << c.name;
        EXPECT_EQ(shown.paste, c.shown.paste) << c.name;
        EXPECT_EQ(sCurrentSymbolProp, c.remembered) << c.name;
        EXPECT_EQ(chosen, c.shown.paste ? c.remembered : 0u) << c.name;
    }
}

TEST_F(RenderersOverScore, PasteReplaceSetupRunsTheChoiceOnceConfirmedAndRemembersItAnyway) {
    SelectIn(left, {symbols[0]});
    ASSERT_TRUE(left->DoMenuCommand(kWKCmdID_EditCopy));
    SelectIn(left, {symbols[1]});
    sCurrentSymbolProp = kZKSymbolPropAll;
    ScriptedResponder responder;
    // Unticking all three disables "Paste"; the window closed: nothing runs.
    responder.AnswerDialog([](juce::Component& content) {
        auto& panel = dynamic_cast<CBPanelPasteReplace&>(content);
        // The casts give the list one element type, the common button base class, so that one loop
        // can click all three toggles.
        for (juce::Button* toggle : {static_cast<juce::Button*>(&panel.ShapeToggle()),
                                     static_cast<juce::Button*>(&panel.PenToggle()),
                                     static_cast<juce::Button*>(&panel.BrushToggle())})
            toggle->triggerClick();
        // triggerClick only posts the click to the message queue. The messages must run before the
        // panel is read, or the toggles would still show their old state.
        PumpMessages(10);
        EXPECT_EQ(panel.Properties(), 0u);
        EXPECT_FALSE(panel.PasteButton().isEnabled());
        return 0;
    });
    const std::string before = TreeForm();
    // Take empties the log, so what is read after the command comes from that command and not from
    // the copy made above.
    log.Take();
    left->DoMenuCommand(kWKCmdID_SymbolsPasteReplaceSetup);
    EXPECT_EQ(TreeForm(), before);
    EXPECT_TRUE(log.Take().empty());
    // Closing the window stops the command but not the remembering: the three unticked boxes are
    // stored as 0. The next dialog depends on this.
    EXPECT_EQ(sCurrentSymbolProp, 0u);

    responder.AnswerDialog([](juce::Component& content) {
        auto& panel = dynamic_cast<CBPanelPasteReplace&>(content);
        // The dialog opens with nothing ticked, because the closed one left 0 behind. One click on
        // the pen therefore makes the choice the pen alone, which is what is remembered at the
        // end.
        panel.PenToggle().triggerClick();
        PumpMessages(10);
        EXPECT_TRUE(ClickButtonNamed(content, "Paste"));
        return panel.Result();
    });
    log.Take();
    left->DoMenuCommand(kWKCmdID_SymbolsPasteReplaceSetup);
    // The pens are alike: the command runs without changing the tree.
    const std::vector<std::string> lines = log.Take();
    // The log has to be non-empty before its first line is read, as front() on an empty vector is
    // undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "# Test Vector:\"Moon\" PasteReplace.\n");
    EXPECT_EQ(sCurrentSymbolProp, kZKSymbolPropPen);
    EXPECT_EQ(responder.AnswersLeft(), 0u);
}

TEST_F(RenderersOverScore, RandomizeSetupRunsTheChoiceOnceConfirmedAndACancelKeepsTheChoice) {
    SelectIn(left, {symbols[1]});
    sCurrentRandomParam = CBRandomParam{};
    ScriptedResponder responder;
    responder.AnswerDialog([](juce::Component& content) {
        auto& panel = dynamic_cast<CBPanelRandomSymbols&>(content);
        SaveScreenshot(Snapshot(panel), "dialog_randomize_symbols");
        EXPECT_EQ(panel.VariationBox().getText(), "Medium");
        panel.PenToggle().triggerClick();
        // The synchronous notification lets the panel hear the new menu index during this call,
        // whereas the pen click waits for the pumping below. Index 2 is the entry "Large", with
        // variation 0.8.
        panel.VariationBox().setSelectedItemIndex(2, juce::sendNotificationSync);
        PumpMessages(10);
        EXPECT_TRUE(ClickButtonNamed(content, "Cancel"));
        return panel.Result();
    });
    std::string before = TreeForm();
    EXPECT_TRUE(left->DoMenuCommand(kWKCmdID_SymbolsRandomSetup));
    EXPECT_EQ(responder.Last().title, "Randomize Symbols");
    EXPECT_EQ(TreeForm(), before);
    ZKSymbolProp properties = 0;
    double variation = 0.0;
    ASSERT_TRUE(DoBDialogRandomSymbols_GetCurrentParam(&properties, &variation));
    // The defaults had all three properties. The cancelled dialog unticked the pen, and what is
    // left, form and brush, is remembered together with the new variation although no command ran.
    EXPECT_EQ(properties, kZKSymbolPropForm | kZKSymbolPropBrush);
    EXPECT_EQ(variation, 0.8);

    responder.AnswerDialog([](juce::Component& content) {
        auto& panel = dynamic_cast<CBPanelRandomSymbols&>(content);
        EXPECT_FALSE(panel.PenToggle().getToggleState());
        EXPECT_EQ(panel.VariationBox().getText(), "Large");
        EXPECT_TRUE(ClickButtonNamed(content, "Randomize"));
        return panel.Result();
    });
    left->DoMenuCommand(kWKCmdID_SymbolsRandomSetup);
    EXPECT_NE(TreeForm(), before);

    // An empty choice cannot be confirmed.
    responder.AnswerDialog([](juce::Component& content) {
        auto& panel = dynamic_cast<CBPanelRandomSymbols&>(content);
        // The pen has been off since the first dialog, so unticking shape and brush leaves nothing
        // chosen. The script then answers 1 although the button is disabled, and the tree must
        // still not change.
        panel.ShapeToggle().triggerClick();
        panel.BrushToggle().triggerClick();
        PumpMessages(10);
        EXPECT_FALSE(panel.RandomizeButton().isEnabled());
        return 1;
    });
    // The form is taken again because the confirmed dialog above changed the tree.
    before = TreeForm();
    left->DoMenuCommand(kWKCmdID_SymbolsRandomSetup);
    EXPECT_EQ(TreeForm(), before);
    // With no property chosen there are no parameters to run with, and the getter says so by
    // returning false.
    EXPECT_FALSE(DoBDialogRandomSymbols_GetCurrentParam(&properties, &variation));
}

TEST(SymbolChoices, VariationOfMenuIndexesClampsToTheTable) {
    // Indexes 0 to 2 are the table's own entries. An index of -1, which a JUCE combo box gives
    // when nothing is selected, falls back to the first value, 0.1, and an index past the end
    // gives the last, 0.8.
    const std::pair<int, double> cases[] = {{-1, 0.1}, {0, 0.1}, {1, 0.4}, {2, 0.8}, {3, 0.8}};
    for (auto [index, variation] : cases) EXPECT_EQ(VariationFromMenuIndex(index), variation);
}

TEST_F(RenderersOverScore, NewAlgorithmAsksForAPluginClassAndACancelIssuesNothing) {
    juce::ApplicationCommandInfo info(kWKCmdID_ScoreNewAlgorithm);
    ASSERT_TRUE(left->OnMenuUpdate(kWKCmdID_ScoreNewAlgorithm, info));
    ScriptedResponder responder;
    // The class box already holds a class when the dialog opens, so the second run below can
    // confirm with "Ok" without choosing anything.
    responder.AnswerDialog([](juce::Component& content) {
        auto& panel = dynamic_cast<CSPanelSelectClass&>(content);
        EXPECT_EQ(panel.ClassBox().getText(), "Test Algorithm");
        EXPECT_TRUE(ClickButtonNamed(content, "Cancel"));
        return panel.Result();
    });
    const std::string before = TreeForm();
    log.Take();
    // A cancelled dialog still counts as a handled command: the call returns true while both tree
    // and log stay untouched.
    EXPECT_TRUE(left->DoMenuCommand(kWKCmdID_ScoreNewAlgorithm));
    EXPECT_EQ(responder.Last().title, "New Algorithm");
    EXPECT_EQ(TreeForm(), before);
    EXPECT_TRUE(log.Take().empty());

    responder.AnswerDialog([](juce::Component& content) {
        auto& panel = dynamic_cast<CSPanelSelectClass&>(content);
        EXPECT_TRUE(ClickButtonNamed(content, "Ok"));
        return panel.Result();
    });
    log.Take();
    EXPECT_TRUE(left->DoMenuCommand(kWKCmdID_ScoreNewAlgorithm));
    const std::vector<std::string> lines = log.Take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "# Algo Test Algorithm.\n");
}

TEST_F(RenderersOverScore, APressMakesTheRendererCurrentAndTellsWhetherItActivated) {
    // The test needs a view that is not current yet, or the first press would have nothing to
    // activate.
    ASSERT_NE(body->GetCurrentRenderer(), right);
    DeliverMouse(*right, kJCMouseDown, {10, 10}, kLeft);
    DeliverMouse(*right, kJCMouseUp, {10, 10}, kLeft);
    DeliverMouse(*right, kJCMouseDown, {12, 10}, kLeft);
    EXPECT_EQ(body->GetCurrentRenderer(), right);
    ASSERT_EQ(right->mouseHeard.size(), 3u);
    // The second value tells whether the event made the view current. The first press does; the
    // release and the second press find it current already and report false.
    EXPECT_EQ(right->mouseHeard[0], (std::pair<int, bool>{kJCMouseDown, true}));
    EXPECT_EQ(right->mouseHeard[1], (std::pair<int, bool>{kJCMouseUp, false}));
    EXPECT_EQ(right->mouseHeard[2], (std::pair<int, bool>{kJCMouseDown, false}));
    // The last press is kept from the press until its release and is null outside that span, so
    // code that reads it between gestures must expect null.
    ASSERT_NE(right->GetLastPress(), nullptr);
    DeliverMouse(*right, kJCMouseUp, {12, 10}, kLeft);
    EXPECT_EQ(right->GetLastPress(), nullptr);
}

TEST_F(RenderersOverScore, AWheelHalfStepScrollsNinetyPixelsOfMapUnits) {
    left->ImmediateRefreshScrollTo({0.0, 300.0}, false);
    left->GetScale().SetCurrentZoomRatio({2.0, 0.5});
    left->RefreshIfNeeded();
    // The origin is read after the zoom and refresh, as these may move it. The test measures from
    // here and not from the scroll position asked for above.
    const ZGPoint start = left->GetScale().GetCurrentMapOrigin();
    // The braces zero all fields. JUCE gives them no defaults, and a stray deltaX would scroll
    // sideways during the vertical step.
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 0.5f;
    left->mouseWheelMove(MakeMouseEvent(*left, {5, 5}, juce::ModifierKeys()), wheel);
    // A wheel delta of 0.5 stands for 90 pixels, and pixels become map units by dividing by the
    // zoom. At a vertical ratio of 0.5 that is 180 units upward; at the horizontal ratio of 2.0 it
    // is 45 units to the left, stopped at 0.
    EXPECT_EQ(left->GetScale().GetCurrentMapOrigin().y, start.y + 90.0 * 2.0);
    EXPECT_EQ(left->GetScale().GetCurrentMapOrigin().x, start.x);
    wheel.deltaY = 0.0f;
    wheel.deltaX = 0.5f;
    left->mouseWheelMove(MakeMouseEvent(*left, {5, 5}, juce::ModifierKeys()), wheel);
    EXPECT_EQ(left->GetScale().GetCurrentMapOrigin().x, std::max(0.0, start.x - 90.0 * 0.5));
}

// A gesture that notes what reaches it and reads its node at every event and drawing, as the
// score's trackers read the nodes they hold.
class NotingTracker : public CBRendTracker {
public:
    // The renderer takes over the tracker and deletes it, so the count of commands is kept through
    // a pointer to a variable of the test, which can still be read once the tracker is gone.
    NotingTracker(CBRenderer* renderer, unsigned int options, ZKNode* node, int* commands)
        : CBRendTracker(renderer, 7, options), fNode(node), fCommands(commands) {}
    void OnTrackerMouse(const CBMouseEvent& event, bool first) override {
        events.push_back({event.mouseState, first});
        // Only the modifier keys are kept. The mouse button flags are masked out, so a press with
        // the left button and shift is noted as shift alone.
        mods.push_back(event.mods.getRawFlags() & static_cast<int>(kJCModifierKeysMask));
        if (fNode != nullptr) names.push_back(fNode->Object()->kallGetName().c_str());
        if (event.mouseState == kJCMouseUp) {
            // The gesture's own command: the view hears it without stopping the gesture.
            GetRenderer()->SetTrackerIssuingCommand(true);
            GetRenderer()->DoMenuCommand(kWKCmdID_EditDuplicate);
            GetRenderer()->SetTrackerIssuingCommand(false);
            ++*fCommands;
            SetFinished();
        }
    }
    // Keys go to keysOut as well because the tracker's own list dies with it, and a modal gesture
    // is over before the test regains control. Escape finishes the gesture without a command;
    // other keys are swallowed too.
    bool OnTrackerKeyPressed(const juce::KeyPress& key) override {
        keys.push_back(key.getKeyCode());
        if (keysOut != nullptr) keysOut->push_back(key.getKeyCode());
        if (key.getKeyCode() == juce::KeyPress::escapeKey) SetFinished();
        return true;
    }
    void OnTrackerDraw(const ZGContext&) const override {
        if (fNode != nullptr) drawn += static_cast<int>(fNode->Object()->kallGetName().Length());
    }

    std::vector<std::pair<int, bool>> events;
    std::vector<int> mods;
    std::vector<std::string> names;
    std::vector<int> keys;
    std::vector<int>* keysOut = nullptr;
    // Mutable because drawing is const, yet the test needs a trace of it. It adds up name lengths,
    // so a positive value shows that the node was really read.
    mutable int drawn = 0;

private:
    ZKNode* fNode;
    int* fCommands;
};

TEST_F(RenderersOverScore, TrackersGetTheGestureAndAModifierChangeResendsThePress) {
    int commands = 0;
    NotingTracker* tracker = nullptr;
    // The tracker is attached from inside the view's own handling of the press, as a real view
    // would do it, and the same press is then passed on to the tracker as its first event.
    left->onMouse = [&](const CBMouseEvent& event) {
        if (event.mouseState != kJCMouseDown) return;
        tracker = new NotingTracker(left, 0, nullptr, &commands);
        ASSERT_TRUE(left->AttachRendTracker(tracker));
    };
    DeliverMouse(*left, kJCMouseDown, {20, 20}, kLeft);
    ASSERT_TRUE(left->IsRendTrackerRunning());
    ASSERT_EQ(tracker->events.size(), 1u);
    EXPECT_EQ(tracker->events[0], (std::pair<int, bool>{kJCMouseDown, true}));
    EXPECT_FALSE(left->CanRunRendTracker());
    // A second tracker is refused while one runs, and deleted.
    EXPECT_FALSE(left->AttachRendTracker(new NotingTracker(left, 0, nullptr, &commands)));

    // The event carries shift and no button. The view repeats the stored press with the new
    // modifier, marked as not the first, and the stored press keeps its left button, so the
    // gesture goes on as before.
    left->modifierKeysChanged(juce::ModifierKeys(juce::ModifierKeys::shiftModifier));
    ASSERT_EQ(tracker->events.size(), 2u);
    EXPECT_EQ(tracker->events[1], (std::pair<int, bool>{kJCMouseDown, false}));
    EXPECT_EQ(tracker->mods[1], juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE(left->GetLastPress()->mods.isLeftButtonDown());

    // The tracker issues a duplicate on release, which needs a selected node to work on. Setting
    // the selection in the middle of the gesture is not a tree action that would end it.
    SelectIn(left, {symbols[0]});
    DeliverMouse(*left, kJCMouseDrag, {30, 25}, kLeft);
    DeliverMouse(*left, kJCMouseUp, {30, 25}, kLeft);
    EXPECT_EQ(commands, 1);
    // From here on the tracker pointer must not be used, as the view no longer runs the gesture.
    EXPECT_FALSE(left->IsRendTrackerRunning());
    // Only the first press reached the view itself.
    ASSERT_EQ(left->mouseHeard.size(), 1u);
}

TEST_F(RenderersOverScore, AModalTrackerLoopReturnsWhenItFinishesAndTakesTheKeys) {
    int commands = 0;
    std::vector<int> keysSeen;
    NotingTracker* tracker = nullptr;
    left->onMouse = [&](const CBMouseEvent& event) {
        if (event.mouseState != kJCMouseDown) return;
        tracker = new NotingTracker(left, kCBTrackerModal, nullptr, &commands);
        tracker->keysOut = &keysSeen;
        ASSERT_TRUE(left->AttachRendTracker(tracker));
    };
    LayeredRenderer* view = left;
    // The application's menus and shortcuts stay silent while the loop runs.
    auto application = std::make_unique<CApplication>();
    // The view reaches the application through this static, so the test has to be sure it is the
    // object made here before asking whether its commands are silent.
    ASSERT_EQ(CApplication::sShared, application.get());
    bool silentInLoop = false;
    // The gesture's events wait in the queue until the loop runs them.
    juce::MessageManager::callAsync([view, &silentInLoop] {
        // Read inside the queued call because the silence lasts only as long as the loop; by the
        // time the test continues it is over.
        silentInLoop = CApplication::sShared->IsCommandManagerSilent();
        DeliverMouse(*view, kJCMouseDrag, {40, 30}, kLeft);
    });
    juce::MessageManager::callAsync([view] { view->keyPressed(juce::KeyPress('x')); });
    // Escape is what ends the loop. It has to be queued before the press below, since that call
    // does not return while the gesture runs and nothing after it could send the key.
    juce::MessageManager::callAsync(
        [view] { view->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); });
    DeliverMouse(*left, kJCMouseDown, {20, 20}, kLeft);
    // Back here only once the gesture is over.
    EXPECT_FALSE(left->IsRendTrackerRunning());
    EXPECT_FALSE(left->isCurrentlyModal(false));
    // The gesture ended by Escape and not by a release, so the tracker never came to issue its
    // command.
    EXPECT_EQ(commands, 0);
    EXPECT_EQ(keysSeen, (std::vector<int>{'x', juce::KeyPress::escapeKey}));
    EXPECT_TRUE(silentInLoop);
    EXPECT_FALSE(application->IsCommandManagerSilent());
}

TEST_F(RenderersOverScore, AnEditDuringAGestureEndsItWithoutItsCommand) {
    SelectIn(left, {symbols[0]});
    ASSERT_TRUE(left->DoMenuCommand(kWKCmdID_EditDuplicate));
    left->RefreshIfNeeded();
    ASSERT_EQ(left->GetCurrentTreeSelForInspector().Nodes().size(), 1u);
    // The gesture will hold the node made by the duplicate, since an undo removes exactly this
    // one. The check below makes sure that it is not the symbol it was made from.
    ZKNode* created = left->GetCurrentTreeSelForInspector().Nodes()[0];
    ASSERT_NE(created, symbols[0]);

    int commands = 0;
    NotingTracker* tracker = new NotingTracker(left, kCBTrackerEditsTree, created, &commands);
    // Attached directly and not from a press, so the press sent next is the tracker's first event
    // and leaves one name in its list.
    ASSERT_TRUE(left->AttachRendTracker(tracker));
    DeliverMouse(*left, kJCMouseDown, {20, 20}, kLeft);
    // Any value other than 0 will do. It lets the test see that ending the gesture also resets the
    // draw mode.
    left->SetRendDrawMode(3);
    ASSERT_EQ(tracker->names.size(), 1u);
    ViewPicture picture(400, 400);
    picture.Paint(*left);
    EXPECT_GT(tracker->drawn, 0);

    // Ctrl+Z while the gesture goes on: the duplicate and its node go away.
    const std::string formBefore = TreeForm();
    // The command comes from outside the tracker, without the issuing flag, so the tree action it
    // causes finishes the gesture. The tracker's node is gone after this, and a further event or
    // drawing passed to the tracker would read a deleted node.
    ASSERT_TRUE(left->DoMenuCommand(kWKCmdID_EditUndo));
    EXPECT_NE(TreeForm(), formBefore);
    EXPECT_EQ(left->GetRendDrawMode(), 0u);
    // The tracker can still be asked here: it is finished but not yet let go. The next mouse event
    // makes the view drop it, after which the pointer is dead.
    EXPECT_TRUE(tracker->IsFinished());
    picture.Paint(*left);
    DeliverMouse(*left, kJCMouseDrag, {40, 30}, kLeft);
    EXPECT_FALSE(left->IsRendTrackerRunning());
    DeliverMouse(*left, kJCMouseUp, {40, 30}, kLeft);
    picture.Paint(*left);
    // The release arrived with no tracker to receive it, so the duplicate that a normal end would
    // issue was not run.
    EXPECT_EQ(commands, 0);
}

TEST_F(RenderersOverScore, ADirtyTrackingViewWithoutBuffersKeepsNoDirtyMarkAfterAPaint) {
    // As the list views are made: top-anchored, dirty tracking, no buffer.
    LayeredRenderer column(score, nullptr,
                           kCBScaleAnchorTop | kCBScaleKeepCenterY | kCBRendDirtyTracking, 0);
    column.nativeViewResized({200.0, 300.0});
    ViewPicture picture(200, 300);
    // The first paint settles the state of a newly made view, so the marks seen later come from
    // the edit alone.
    picture.Paint(column);
    ZKGUIEvent event{};
    // This view is not part of the body, so the score's listener does not reach it; the edit
    // notice is handed to it directly. Its dirty marks are kept under its own client id, apart
    // from those of the other views.
    column.OnEditingTreeSelObjectsContent(event, Selection({symbols[0], symbols[1]}));
    ASSERT_TRUE(symbols[0]->NState().IsDirty(column.GetNSClient()));
    picture.Paint(column);
    EXPECT_FALSE(symbols[0]->NState().IsDirty(column.GetNSClient()));
    EXPECT_FALSE(symbols[1]->NState().IsDirty(column.GetNSClient()));
    EXPECT_EQ(column.GetRefreshState(), kCBRendStateNone);
}

// A row standing for its node: laid out where it is told, its drop mark its bounds.
class RowItem : public CBRendItem {
public:
    using CBRendItem::CBRendItem;
    void UpdateBounds(const ZGRect& bounds) override { SetBounds(bounds); }
    void DrawItem(const ZGContext&, ZKString*, ZGPoint*) const override {}
    ZGRect HiliteItem(const ZGContext&, ZKLinkMode) const override { return GetBounds(); }
};

TEST_F(RenderersOverScore, ItemArraysAnswerByNodeAndByPoint) {
    // The items live on the stack and the array holds plain pointers to them, so the array must
    // not be used beyond this scope.
    RowItem star(1, symbols[0], left->GetNSClient());
    RowItem moon(1, symbols[1], left->GetNSClient());
    RowItem layer(0, symbolLayer, left->GetNSClient());
    star.UpdateBounds({0.0, 0.0, 10.0, 10.0});
    moon.UpdateBounds({10.0, 0.0, 20.0, 10.0});
    layer.UpdateBounds({0.0, 10.0, 20.0, 14.0});
    CBRendItemArray items;
    items.push_back(&star);
    items.push_back(&moon);
    items.push_back(&layer);
    // The shared edge belongs to the later item.
    EXPECT_EQ(items.FindItemAtMapPos({10.0, 5.0}), &moon);
    EXPECT_EQ(items.FindItemAtMapPos({0.0, 0.0}), &star);
    EXPECT_EQ(items.FindItemAtMapPos({20.5, 5.0}), nullptr);
    EXPECT_EQ(items.FindItemByNode(symbols[1]), &moon);
    EXPECT_EQ(items.FindItemByNode(nullptr), nullptr);
    // A node without an item gives the null rectangle instead of an error, so callers must expect
    // it.
    EXPECT_EQ(items.GetItemBoundsByNode(markerLayer), kZGNullRect);
    EXPECT_EQ(items.GetItemOriginByNode(symbols[1]), (ZGPoint{10.0, 0.0}));
    // The layer's row spans x 0 to 20 and y 10 to 14, which puts its centre at (10, 12).
    EXPECT_EQ(items.GetItemCenterByNode(symbolLayer), (ZGPoint{10.0, 12.0}));
    EXPECT_EQ(star.GetObjectName(), ZKString("Star"));

    ZGRect dirty;
    // With no dirty node the call returns false and sets the output to the null rectangle. A null
    // clip, as passed here, means no clipping.
    EXPECT_FALSE(items.GetCurrentItemsDirtyMapRect(&dirty, kZGNullRect));
    EXPECT_EQ(dirty, kZGNullRect);
    Selection({symbols[0], symbols[1]}).SetNStateDirty(left->GetNSClient());
    ASSERT_TRUE(items.GetCurrentItemsDirtyMapRect(&dirty, kZGNullRect));
    // The result is the union of the dirty rows: Star covers x 0 to 10 and Moon 10 to 20. The
    // layer's row below them is clean and adds nothing.
    EXPECT_EQ(dirty, (ZGRect{0.0, 0.0, 20.0, 10.0}));
    // Touching the clip is not overlapping it.
    ASSERT_TRUE(items.GetCurrentItemsDirtyMapRect(&dirty, {10.0, 0.0, 30.0, 30.0}));
    EXPECT_EQ(dirty, (ZGRect{10.0, 0.0, 20.0, 10.0}));
    // A clip starting at x = 20 meets Moon along one edge only, so no dirty row is left and the
    // answer is false.
    EXPECT_FALSE(items.GetCurrentItemsDirtyMapRect(&dirty, {20.0, 0.0, 30.0, 30.0}));
}

TEST_F(RenderersOverScore, AToggleActsOnlyWhenReleasedOnItsPicture) {
    // Map (10, 350)-(50, 390) is the view's pixels 10 to 50 from the top.
    const ZGRect rect{10.0, 350.0, 50.0, 390.0};
    for (bool comeBack : {false, true}) {
        SCOPED_TRACE(comeBack);
        // Both rounds use the same view, so the reports of the earlier round must go before the
        // later one is counted.
        left->trackerHeard.clear();
        auto* toggle = new CBRendTrackerToggle(left, 5, symbols[0], rect, ZGImage(), ZGImage(),
                                               ZGImage(), ZGImage());
        ASSERT_TRUE(left->AttachRendTracker(toggle));
        // Pixel (20, 20) is map (20, 380), inside the rectangle. Pixel (120, 20) is past its right
        // edge at 50, and pixel (30, 30) is map (30, 370), inside again.
        DeliverMouse(*left, kJCMouseDown, {20, 20}, kLeft);
        EXPECT_TRUE(toggle->IsInside());
        DeliverMouse(*left, kJCMouseDrag, {120, 20}, kLeft);
        EXPECT_FALSE(toggle->IsInside());
        if (comeBack) DeliverMouse(*left, kJCMouseDrag, {30, 30}, kLeft);
        const juce::Point<int> release =
            comeBack ? juce::Point<int>{30, 30} : juce::Point<int>{120, 20};
        DeliverMouse(*left, kJCMouseUp, release, kLeft);
        EXPECT_FALSE(left->IsRendTrackerRunning());
        if (comeBack) {
            ASSERT_EQ(left->trackerHeard.size(), 1u);
            // A release on the picture reports the tracker's id, 5, and its node to the view. A
            // release elsewhere ends the gesture just the same but reports nothing.
            EXPECT_EQ(left->trackerHeard[0], (std::pair<unsigned int, ZKNode*>{5u, symbols[0]}));
        } else {
            EXPECT_TRUE(left->trackerHeard.empty());
        }
    }
}

TEST_F(RenderersOverScore, ASelectorSetsTheStateOfTheSiblingsItPassesOver) {
    symbols.push_back(AddSymbol("Sun", "-bounds:(40;0;50;10)"));
    symbols.push_back(AddSymbol("Comet", "-bounds:(60;0;70;10)"));
    symbols.push_back(AddSymbol("Venus", "-bounds:(80;0;90;10)"));
    // Columns of 50 map units, one per sibling; the sixth column is the marker layer.
    left->findNode = [this](const ZGPoint& p) -> ZKNode* {
        // The drag positions fall into columns by whole division: x 10 is column 0 (Star), 220 is
        // column 4 (Venus) and 270 is column 5, the marker layer.
        const int column = static_cast<int>(p.x / 50.0);
        if (column >= 0 && column < 5) return symbols[static_cast<size_t>(column)];
        return column == 5 ? markerLayer : nullptr;
    };
    const ZKNSClientID client = left->GetNSClient();
    SelectIn(left, {});
    for (bool select : {true, false}) {
        SCOPED_TRACE(select);
        auto* selector = new CBRendTrackerSelector(left, 9, symbols[0]);
        // The selector takes the opposite of its first node's state at the start. In the first
        // round Star is unselected, so it selects; the second round finds Star selected by the
        // first one, so it deselects. The rounds depend on this order.
        EXPECT_EQ(selector->Selects(), select);
        ASSERT_TRUE(left->AttachRendTracker(selector));
        DeliverMouse(*left, kJCMouseDown, {10, 10}, kLeft);
        EXPECT_EQ(symbols[0]->NState().IsSelected(client), select);
        // After the press alone the neighbour still has its earlier state, so what happens to it
        // later must come from the drag.
        EXPECT_NE(symbols[1]->NState().IsSelected(client), select);
        // The pointer jumps from column 0 to column 4 without an event over the three between, and
        // these must be set as well. The next move reaches the marker layer, which is not a
        // sibling of the symbols and stays unselected.
        DeliverMouse(*left, kJCMouseDrag, {220, 10}, kLeft);
        DeliverMouse(*left, kJCMouseDrag, {270, 10}, kLeft);
        DeliverMouse(*left, kJCMouseUp, {270, 10}, kLeft);
        for (ZKNode* node : symbols) EXPECT_EQ(node->NState().IsSelected(client), select);
        EXPECT_FALSE(markerLayer->NState().IsSelected(client));
        ASSERT_FALSE(left->trackerHeard.empty());
        EXPECT_EQ(left->trackerHeard.back(), (std::pair<unsigned int, ZKNode*>{9u, symbols[0]}));
    }
}

// Drags of tree selections between the Score and a second one, through the JUCE target entry
// points with hand-made details, the selection set as StartDragging sets it.
class DragsBetweenScores : public RenderersOverScore {
protected:
    void SetUp() override {
        RenderersOverScore::SetUp();
        // The second document must be a separate one, as a drop from another tree and a drop
        // within one tree are treated differently. It has its own view outside the body, so the
        // left view's score and this one share nothing but the static drag state.
        other = new CountingScore();
        ASSERT_EQ(other->OnDocumentNew("U", 0, true), 0);
        for (ZKNode* node : other->Tree()->Nodes())
            if (node->Object()->IsKindOf(ZKObjectLayerSymbol::_Class())) otherLayer = node;
        ASSERT_NE(otherLayer, nullptr);
        target = std::make_unique<LayeredRenderer>(other, nullptr, kCBScaleZoomable, 0);
        target->setSize(400, 400);
        target->nativeViewResized({400.0, 400.0});
        target->RefreshIfNeeded();
        // Left half: the symbol layer as last child; right half: nowhere.
        target->findTarget = [this](const ZGPoint& p, ZKNode** node, ZKLinkMode* mode) {
            // The point is in map units, with y growing upward in a view 400 high. A pointer at
            // pixel (120, 100) is map y 300 and gives last child; at pixel (130, 300) it is map y
            // 100 and gives mode 1. From x = 200 on there is no target.
            if (p.x >= 200.0) return false;
            *node = p.y >= 200.0 ? otherLayer : otherLayer;
            *mode = p.y >= 200.0 ? kZKLinkModeLastChild : 1;
            return true;
        };
        // JUCE keeps the current modifiers in a static. They are cleared before and after the
        // test, since a key left held would change what a drop does elsewhere.
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    }
    void TearDown() override {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        // The static selection refers to nodes of a document, so it is emptied before any document
        // goes. The target view follows, and only then the document it shows.
        CBRenderer::sCurrDDTreeSel = kZKNullTreeSel;
        target.reset();
        // GoogleTest runs TearDown even when SetUp stopped at a failed assertion, so the second
        // document may not have been made.
        if (other != nullptr) other->Delete();
        RenderersOverScore::TearDown();
    }

    // The drag's source is the left view and the position is in the target's pixels. The
    // description is what a view goes by when it decides whether a drag concerns it.
    juce::DragAndDropTarget::SourceDetails Details(
        juce::Point<int> at, const juce::var& description = CBRenderer::kDragDescription) {
        return {description, left, at};
    }

    int CountNamed(WKDocument* document, const char* name) const {
        int count = 0;
        for (ZKNode* node : document->Tree()->Nodes())
            if (node->Object() != nullptr && node->Object()->kallGetName() == ZKString(name))
                ++count;
        return count;
    }

    CountingScore* other = nullptr;
    ZKNode* otherLayer = nullptr;
    std::unique_ptr<LayeredRenderer> target;
};

TEST_F(DragsBetweenScores, ADropFromAnotherDocumentCopiesWhateverTheKeysAndNotesThePoint) {
    // A drag with a foreign description is turned down, so other JUCE drags passing over the view
    // are left alone.
    EXPECT_FALSE(target->isInterestedInDragSource(Details({10, 10}, juce::var("other"))));
    ASSERT_TRUE(target->isInterestedInDragSource(Details({10, 10})));
    CBRenderer::sCurrDDTreeSel = Selection({symbols[0]});
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
    target->itemDragEnter(Details({120, 100}));
    EXPECT_EQ(target->GetDropNode(), otherLayer);
    EXPECT_EQ(target->GetDropLinkMode(), kZKLinkModeLastChild);
    // Painting clears the refresh state left by the drag's entry; without it the check after the
    // next move could not tell whether that move asked for a drawing.
    ViewPicture picture(400, 400);
    picture.Paint(*target);
    ASSERT_EQ(target->marksDrawn.size(), 1u);
    // Within the same zone nothing is to be drawn again; into another one, the mark moves.
    target->itemDragMove(Details({130, 110}));
    EXPECT_EQ(target->GetRefreshState(), kCBRendStateNone);
    target->itemDragMove(Details({130, 300}));
    EXPECT_EQ(target->GetRefreshState(), kCBRendStateHilite);
    EXPECT_EQ(target->GetDropLinkMode(), 1u);
    target->itemDragMove(Details({120, 320}));

    target->itemDropped(Details({120, 320}));
    EXPECT_EQ(CountNamed(other, "Star"), 1);
    EXPECT_EQ(CountNamed(score, "Star"), 1);
    // The drop point is stored with y counted from the bottom: pixel y 320 in a view 400 high
    // becomes 80.
    EXPECT_EQ(CBRenderer::sMouseDropCtxPos, (ZGPoint{120.0, 80.0}));
    EXPECT_TRUE(CBRenderer::sCurrDDTreeSel.IsEmpty());
    ASSERT_EQ(target->postTreatments.size(), 1u);
    // The view is told which command ran and how many nodes it produced, here one.
    EXPECT_EQ(target->postTreatments[0], (std::pair<int, size_t>{kWKCmdID_SmartDragAndDrop, 1u}));
    EXPECT_EQ(target->GetDropNode(), nullptr);
}

TEST_F(DragsBetweenScores, WithinOneTreeADropMovesUnlessOnlyAltIsHeld) {
    // The left view of the Score is the target: after Moon in the symbol layer.
    ZKNode* moon = symbols[1];
    left->findTarget = [moon](const ZGPoint&, ZKNode** node, ZKLinkMode* mode) {
        *node = moon;
        *mode = 4;
        return true;
    };
    // Star's count goes from 1 to 1 with no key, to 2 with Alt alone, and stays at 2 with Alt and
    // Shift, where the drop moves again.
    for (int modifiers : {0, static_cast<int>(juce::ModifierKeys::altModifier),
                          juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier}) {
        SCOPED_TRACE(modifiers);
        const int before = CountNamed(score, "Star");
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys(modifiers);
        // Looked up anew in each round, as a move or a copy may have changed which node is the
        // first Star. Moon is the fixed point beside which each drop lands, so its pointer is
        // kept.
        ZKNode* star = NodeNamed("Star");
        CBRenderer::sCurrDDTreeSel = Selection({star});
        left->itemDragEnter(Details({20, 20}));
        EXPECT_EQ(left->GetDropNode(), moon);
        left->itemDropped(Details({20, 20}));
        const bool copied = modifiers == juce::ModifierKeys::altModifier;
        EXPECT_EQ(CountNamed(score, "Star"), before + (copied ? 1 : 0));
        EXPECT_EQ(moon->Next()->Object()->kallGetName(), ZKString("Star"));
    }
}

TEST_F(DragsBetweenScores, RefusedTargetsAndReadOnlyDocumentsShowNoMarkAndTakeNothing) {
    CBRenderer::sCurrDDTreeSel = Selection({symbols[0]});
    // A symbol takes no children: the handler refuses.
    ZKNode* moon = symbols[1];
    left->findTarget = [moon](const ZGPoint&, ZKNode** node, ZKLinkMode* mode) {
        *node = moon;
        *mode = 2;
        return true;
    };
    left->itemDragEnter(Details({20, 20}));
    EXPECT_EQ(left->GetDropNode(), nullptr);
    // At x = 300 the target's callback returns false, so there is no node to mark; on the left
    // view a node was named but the handler refused it. Both end without a mark.
    target->itemDragEnter(Details({300, 20}));
    EXPECT_EQ(target->GetDropNode(), nullptr);
    target->itemDragExit(Details({300, 20}));

    auto* locked = new WKDocument(2, kWKDocumentFlagReadOnly | kWKDocumentFlagNotRegistered);
    {
        // The inner scope destroys the view before its document is deleted below.
        LayeredRenderer view(locked, nullptr, kCBScaleZoomable, 0);
        ASSERT_TRUE(locked->Tree()->IsReadOnly());
        view.nativeViewResized({200.0, 200.0});
        bool asked = false;
        view.findTarget = [&](const ZGPoint&, ZKNode** node, ZKLinkMode* mode) {
            asked = true;
            *node = nullptr;
            *mode = 2;
            return true;
        };
        const std::string before = TreeForm();
        view.itemDragEnter(Details({20, 20}));
        EXPECT_EQ(view.GetDropNode(), nullptr);
        view.itemDropped(Details({20, 20}));
        // The view checks for a read-only tree before it looks for a target, so the callback is
        // not even asked.
        EXPECT_FALSE(asked);
        EXPECT_EQ(TreeForm(), before);
        EXPECT_TRUE(view.postTreatments.empty());
    }
    locked->Delete();

    // An empty selection starts no drag.
    CBRenderer::sCurrDDTreeSel = kZKNullTreeSel;
    // The points are given in map units for a view 400 high: pixel (5, 5) is (5, 395).
    const CBMouseEvent drag(JCMouseEvent(MakeMouseEvent(*left, {5, 5}, kLeft), kJCMouseDrag),
                            {5.0, 395.0}, {5.0, 395.0}, {5.0, 395.0}, {5.0, 395.0});
    EXPECT_FALSE(left->StartDragging(drag, ZKTreeSel(score->Tree()), nullptr));
    EXPECT_TRUE(CBRenderer::sCurrDDTreeSel.IsEmpty());
}

// The same drag as the user makes it: a press and a drag in a view of the Score in one window
// start JUCE's drag, the pointer moves over a view of the other Score in a second window and is
// released there. Every event reaches JUCE the way the display reports it, through the first
// window's peer, which keeps sending them to the view pressed until the release. JUCE finds the
// window under a point among this program's windows by their screen bounds, not through the
// display, so neither where the real pointer is nor other programs' windows decide the target.
class DragAcrossWindowsSerial : public DragsBetweenScores {
protected:
    void SetUp() override {
        DragsBetweenScores::SetUp();
        source = std::make_unique<LayeredRenderer>(score, nullptr, kCBScaleZoomable, 0);
        source->setSize(300, 300);
        source->nativeViewResized({300.0, 300.0});
        source->RefreshIfNeeded();
        // The first drag event starts JUCE's drag and later ones do not, because dragStarted then
        // holds true. If the start is refused it stays false and the next drag event tries again.
        source->onMouse = [this](const CBMouseEvent& event) {
            if (event.mouseState == kJCMouseDrag && !dragStarted)
                dragStarted = source->StartDragging(event, Selection({symbols[0]}), nullptr);
        };
        // The windows must not overlap, since JUCE picks the one under a point by its bounds. The
        // left edges are 400 pixels apart and the source view is 300 wide.
        sourceWindow = ShowInWindow("source", *source, {20, 30});
        targetWindow = ShowInWindow("target", *target, {420, 30});
        PumpMessages(150);
    }
    void TearDown() override {
        // The windows give up their content first because the fixture owns both views. They are
        // then closed before the views are destroyed, and the source view goes before the base
        // class deletes the score it shows.
        for (juce::DocumentWindow* window : {sourceWindow.get(), targetWindow.get()})
            if (window != nullptr) window->clearContentComponent();
        sourceWindow.reset();
        targetWindow.reset();
        source.reset();
        DragsBetweenScores::TearDown();
    }

    // Sends one mouse event through the source window's peer at a point of a view.
    void Send(juce::Component& view, juce::Point<int> at, juce::ModifierKeys mods) {
        juce::ComponentPeer* peer = sourceWindow->getPeer();
        ASSERT_NE(peer, nullptr);
        SendThroughPeer(*peer, peer->getComponent().getLocalPoint(&view, at).toFloat(), mods);
        PumpMessages(30);
    }

    std::unique_ptr<LayeredRenderer> source;
    std::unique_ptr<juce::DocumentWindow> sourceWindow;
    std::unique_ptr<juce::DocumentWindow> targetWindow;
    bool dragStarted = false;
};

TEST_F(DragAcrossWindowsSerial, ADragFromOneWindowIntoAnotherCopiesTheNode) {
    ASSERT_TRUE(source->isShowing());
    ASSERT_TRUE(target->isShowing());
    const std::string sourceBefore = TreeForm();
    // The target document must start without a Star, or the single one counted at the end would
    // not prove a copy.
    ASSERT_EQ(CountNamed(other, "Star"), 0);

    Send(*source, {50, 50}, kLeft);
    // The step of 8 by 6 pixels with the button held is a move of 10 pixels, which reaches the
    // source view as a drag and makes its handler start JUCE's drag.
    Send(*source, {58, 56}, kLeft);
    ASSERT_TRUE(dragStarted);
    EXPECT_TRUE(source->isDragAndDropActive());
    EXPECT_EQ(CBRenderer::sCurrDDTreeSel.Nodes().size(), 1u);
    // A window appears under the real pointer, wherever it is, as on a shared display: the
    // crossing events it causes must not end the drag.
    WindowUnderPointer crossing;
    ASSERT_TRUE(crossing.WaitForPaints(4, 5000));
    EXPECT_TRUE(source->isDragAndDropActive());

    // Over the target's lower left quarter: the symbol layer would take the copy as last child.
    Send(*source, {70, 60}, kLeft);
    // Pixel y 300 is map y 100 in the target, so its callback gives mode 1, as in the test with
    // hand-made details.
    Send(*target, {100, 300}, kLeft);
    EXPECT_EQ(target->GetDropNode(), otherLayer);
    EXPECT_EQ(target->GetDropLinkMode(), 1u);
    Send(*target, {110, 310}, kLeft);
    // The release is an event without any button flag. JUCE then delivers the drop to the view
    // below this point, which stores it as (120, 80).
    Send(*target, {120, 320}, juce::ModifierKeys());

    EXPECT_EQ(CountNamed(other, "Star"), 1);
    // The source tree must be exactly as before, which shows that a drag between documents copies
    // and does not move.
    EXPECT_EQ(TreeForm(), sourceBefore);
    EXPECT_EQ(CBRenderer::sMouseDropCtxPos, (ZGPoint{120.0, 80.0}));
    ASSERT_EQ(target->postTreatments.size(), 1u);
    EXPECT_EQ(target->postTreatments[0], (std::pair<int, size_t>{kWKCmdID_SmartDragAndDrop, 1u}));
    EXPECT_EQ(target->GetDropNode(), nullptr);
    EXPECT_TRUE(CBRenderer::sCurrDDTreeSel.IsEmpty());
    // The drag's picture goes away by itself once the button is up.
    EXPECT_TRUE(
        WaitUntil("the drag's picture to go", [&] { return !source->isDragAndDropActive(); }));
    // JUCE fades the picture out through the desktop's animator, whose proxy window must be gone
    // before the display closes at the program's end.
    juce::ComponentAnimator& animator = juce::Desktop::getInstance().getAnimator();
    EXPECT_TRUE(WaitUntil("the picture's fade to end", [&] { return !animator.isAnimating(); }));
}

}  // namespace
