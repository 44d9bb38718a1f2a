// The layer view of a score window at work: its cursor modes, the arrow tool's clicks and menus
// driven by JUCE mouse events, its keys, its commands and the placement of the shapes that a
// paste, a duplicate or a drop makes (one end to end, from a library window), over a Score of test
// symbols in a real score window.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "WaitUntil.h"
#include "LayeredRenderer.h"
#include "ScriptedResponder.h"
#include "app/CAppResources.h"
#include "app/rubrics/CRubrics.h"
#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKDocPrefs.h"
#include "export/ZKScoxpMgr.h"
#include "export/ZKScoxpParam.h"
#include "graphics/manager/ZGGraphicsMgr.h"
#include "kernel/values/ZKTimeIntv.h"
#include "objects/folders/ZKObjectFolderShape.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectShape.h"
#include "sound/player/WKAudioSource.h"
#include "sound/player/WKSoundPlayer.h"
#include "sound/settings/WKSoundSettings.h"
#include "tests/engine/CommandScore.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/sound/ProviderFixtures.h"
#include "tests/views/ViewsTestSupport.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/selections/ZKTreeSel.h"
#include "tree/states/ZKTreeNState.h"
#include "views/base/CBRendTracker.h"
#include "views/dialogs/CBPanelFindSymbols.h"
#include "views/dialogs/CSPanelZoomEdit.h"
#include "views/library/CLRenderer.h"
#include "views/score/CSRendCtrl.h"
#include "views/score/CSRendLayer.h"
#include "views/score/CSToolBar.h"
#include "views/score/CSWindBox.h"
#include "views/score/CSWindow.h"
#include "widgets/controller/JCController.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/native/JCNativeComponent.h"
#include "widgets/rulebar/JCRulebar.h"

namespace {

using Mods = juce::ModifierKeys;
constexpr int kLeft = Mods::leftButtonModifier;
constexpr int kRight = Mods::rightButtonModifier;
constexpr int kShift = Mods::shiftModifier;
constexpr int kAlt = Mods::altModifier;
constexpr int kCommand = Mods::commandModifier;

// The first component of the class in the tree under root, root included; null when none.
template <class T>
T* FindComponent(juce::Component& root) {
    if (auto* found = dynamic_cast<T*>(&root)) return found;
    for (juce::Component* child : root.getChildren())
        if (T* found = FindComponent<T>(*child)) return found;
    return nullptr;
}

// A rubric window that only notes which rubrics it was asked to show.
class RubricsSpy : public CRubricWindowPort {
public:
    RubricsSpy() { CRubrics::sShared.AddRubricWindow(this); }
    ~RubricsSpy() override { CRubrics::sShared.RemoveRubricWindow(this); }
    bool IsRubricVisible(int number) const override { return number == shown; }
    void SetRubricVisible(int number, bool show) override {
        if (show) shown = number;
        ++requests;
    }
    void HoldVisibility() override {}
    void RestoreVisibility() override {}
    int shown = 0;
    int requests = 0;
};

// The export's user interface, which records the job it is asked to set up and cancels it.
class ExportSpy : public ZKScoxpMgrLibext {
public:
    bool DoDialogExportSetup(ZKScoxpParam* param, const ZKGUICaller* caller) override {
        ++asked;
        kind = param->Kind();
        client = param->ViewClient();
        lastCaller = caller;
        return false;
    }
    bool DoAlertAskStopProcesses(const ZKGUICaller*) override { return true; }
    int asked = 0;
    uint32_t kind = 0;
    ZKNSClientID client = kZKNullNSClientID;
    const ZKGUICaller* lastCaller = nullptr;
};

// A score window of one box over the command Score, its tree actions heard as the document's
// window hears them; a second symbol layer with a symbol of its own, and two markers.
class LayerTools : public CommandScore {
protected:
    void SetUp() override {
        scoreFlags = kWKDocumentFlagMixesAudio;
        CommandScore::SetUp();
        static const bool sResources = (CAppResources::Initialize(), true);
        (void)sResources;
        score->Prefs().Gui_SelectOnAllLayers = false;
        score->Prefs().Gui_MagnetismEnabled = false;
        big = AddSymbol("Big", "-bounds:(100;100;160;160)");
        ZKObject* layer2 = ZKNew<ZKObjectLayerSymbol>(nullptr);
        ASSERT_EQ(score->TreeHandler().DoEasyAddNewObject(&layer2, symbolLayer->Parent()->Object(),
                                                          kZKLinkModeLastChild),
                  0);
        symbolLayer2 = layer2->Node();
        ZKObject* other =
            ZKNewWithArgsText<ZKObject>(ZKClassIDMake("tstVect"), "-bounds:(250;100;300;150)");
        ASSERT_EQ(score->TreeHandler().DoEasyAddNewObject(&other, layer2, kZKLinkModeLastChild), 0);
        otherSymbol = other->Node();
        for (ZKObject* marker :
             {ZKNew<ZKObjectMarker>("-pos:(150;0)"), ZKNew<ZKObjectMarker>("-pos:(250;0)")}) {
            ASSERT_EQ(score->TreeHandler().DoEasyAddNewObject(&marker, markerLayer->Object(),
                                                              kZKLinkModeLastChild),
                      0);
            markers.push_back(marker->Node());
        }
        ASSERT_EQ(score->History().Reopen(), 0);
        window = std::make_unique<CSWindow>(score, nullptr);
        window->ApplyUserSettingsToWindow(BoxSettings({1.0}));
        window->setSize(800, 600);
        window->ResizeWindowContent();
        score->listener = [this](const ZKTreeActionParam& param) {
            window->ListenToGandler(param);
        };
        view = window->GetRendLayer(0u);
        column = window->GetRendCtrl(0u);
        ASSERT_NE(view, nullptr);
        ASSERT_NE(column, nullptr);
        // Off screen the views hear their sizes from here.
        for (CBRenderer* renderer :
             {static_cast<CBRenderer*>(view), static_cast<CBRenderer*>(column)})
            renderer->nativeViewResized({static_cast<double>(renderer->getWidth()),
                                         static_cast<double>(renderer->getHeight())});
        Settle();
        ASSERT_TRUE(column->SetCurrentEditedLayer(symbolLayer));
        Settle();
        // Clicks below make the view current unless a case says otherwise.
        view->SetAsCurrentRendererTarget(false);
    }
    void TearDown() override {
        Mods::currentModifiers = Mods();
        score->listener = nullptr;
        window.reset();
        CommandScore::TearDown();
    }

    void Settle() {
        column->RefreshIfNeeded();
        view->idlingCallbackSub();
        view->RefreshIfNeeded();
    }

    // The JUCE position (y down) of a map point in the view.
    juce::Point<int> At(const ZGPoint& map) const {
        const ZGPoint p = ZGAffineTransformApply(view->GetMapToCtxTransform(), map);
        return {static_cast<int>(std::lround(p.x)),
                static_cast<int>(std::lround(view->getHeight() - p.y))};
    }

    // A press and its release with these keys held, in the event and on the keyboard.
    void Click(const juce::Point<int>& at, int buttons, int keys = 0) {
        Mods::currentModifiers = Mods(keys);
        DeliverMouse(*view, kJCMouseDown, at, Mods(buttons | keys));
        DeliverMouse(*view, kJCMouseUp, at, Mods(buttons | keys));
        Mods::currentModifiers = Mods();
    }

    bool Selected(const ZKNode* node) const {
        return node->NState().IsSelected(view->GetNSClient());
    }
    std::vector<ZKNode*> SelectedNodes() const {
        const ZKTreeSelWithNState sel(score->Tree(), view->GetNSClient());
        return {sel.Nodes().begin(), sel.Nodes().end()};
    }
    void SelectOnly(const std::vector<ZKNode*>& nodes) {
        score->Tree()->NState().DeselectAll(view->GetNSClient());
        for (ZKNode* node : nodes) node->NState().SetSelected(view->GetNSClient(), true, false);
        view->ImmediateRefresh(kCBRendStateLastBuffer, true);
    }
    static ZGRect Bounds(const ZKNode* node) { return ZKObjectShape::GetMapBounds(node->Object()); }

    WKSoundPlayer& Player() { return score->AudioSource()->Player(); }
    bool UseSound(double seconds) {
        // A new file each time: an earlier test's sound may still be mapped and read by a worker,
        // and a file rewritten under its mapping faults the reader.
        static int made = 0;
        const std::string path = TestRoot() + "tools-1ch-" + std::to_string(++made) + ".wav";
        if (!WriteSparseWav16(path, 1, static_cast<uint64_t>(seconds * 44100.0), 44100))
            return false;
        score->Prefs().SetSoundFilePath(ZKFilePath(path.c_str()));
        score->AudioSource()->SynchronizeWithDoc(true);
        view->ImmediateRefresh(kCBRendStateItems, true);
        return Player().IsValidSoundFile();
    }

    std::unique_ptr<CSWindow> window;
    CSRendLayer* view = nullptr;
    CSRendCtrl* column = nullptr;
    ZKNode* big = nullptr;
    ZKNode* symbolLayer2 = nullptr;
    ZKNode* otherSymbol = nullptr;
    std::vector<ZKNode*> markers;
};

void ExpectRectNear(const ZGRect& actual, const ZGRect& expected) {
    EXPECT_NEAR(actual.x0, expected.x0, 1e-9);
    EXPECT_NEAR(actual.y0, expected.y0, 1e-9);
    EXPECT_NEAR(actual.x1, expected.x1, 1e-9);
    EXPECT_NEAR(actual.y1, expected.y1, 1e-9);
}

// --- Cursor modes -------------------------------------------------------------------------------

TEST_F(LayerTools, TheCursorModeFollowsTheToolAndExactlyAltOrCommand) {
    struct Case {
        unsigned int tool;
        int modes[5];  // no key, alt, Ctrl (command), shift, Ctrl + alt
    };
    const int keys[5] = {0, kAlt, kCommand, kShift, kCommand | kAlt};
    for (const Case& c : {Case{0, {0, 0, 0, 0, 0}}, Case{1, {1, 2, 3, 1, 1}},
                          Case{2, {3, 2, 1, 3, 3}}, Case{3, {4, 4, 3, 4, 4}}}) {
        window->GetToolBar().GetCursors().SetToolMode(c.tool);
        for (int k = 0; k < 5; ++k) {
            SCOPED_TRACE(testing::Message() << "tool " << c.tool << " keys " << keys[k]);
            Mods::currentModifiers = Mods(keys[k]);
            view->ComputeCursorMode();
            EXPECT_EQ(view->GetCursorMode(), c.modes[k]);
            // A mouse move recomputes it too.
            Mods::currentModifiers = Mods();
            view->ComputeCursorMode();
            Mods::currentModifiers = Mods(keys[k]);
            DeliverMouse(*view, kJCMouseMove, {5, 5}, Mods(keys[k]));
            EXPECT_EQ(view->GetCursorMode(), c.modes[k]);
        }
    }
    // Fixed while a tracker runs.
    window->GetToolBar().GetCursors().SetToolMode(1);
    Mods::currentModifiers = Mods();
    view->ComputeCursorMode();
    ASSERT_EQ(view->GetCursorMode(), 1);
    ASSERT_TRUE(view->AttachRendTracker(new CBRendTrackerSelector(view, 0, symbols[0])));
    window->GetToolBar().GetCursors().SetToolMode(2);
    Mods::currentModifiers = Mods(kAlt);
    view->ComputeCursorMode();
    EXPECT_EQ(view->GetCursorMode(), 1);
    view->DeleteRendTracker();
    view->ComputeCursorMode();
    EXPECT_EQ(view->GetCursorMode(), 2);
}

TEST_F(LayerTools, AViewWithoutAToolbarIsAlwaysTheArrow) {
    CSRendLayer alone(score, nullptr);
    for (int keys : {0, kAlt, kCommand}) {
        Mods::currentModifiers = Mods(keys);
        alone.ComputeCursorMode();
        EXPECT_EQ(alone.GetCursorMode(), 0);
    }
    alone.OnClosing();
}

// --- The arrow tool's clicks --------------------------------------------------------------------

TEST_F(LayerTools, ARightClickOnAShapeSelectsItAloneAndShowsTheViewsMenu) {
    SelectOnly({symbols[0]});
    ScriptedResponder responder;
    responder.AnswerMenu(0);
    Click(At({130, 130}), kRight);
    EXPECT_EQ(SelectedNodes(), std::vector<ZKNode*>{big});
    ASSERT_EQ(responder.Questions().size(), 1u);
    const juce::StringArray& items = responder.Last().items;
    for (const char* item : {"Cut", "Copy", "Duplicate", "Delete"})
        EXPECT_TRUE(items.contains(item)) << item;
    EXPECT_FALSE(items.contains("Zoom By Default"));

    // A chosen item goes to the view: delete.
    const unsigned int count = symbolLayer->CountChildren();
    responder.AnswerMenu(kWKCmdID_EditDelete);
    Click(At({130, 130}), kRight);
    EXPECT_EQ(symbolLayer->CountChildren(), count - 1);
    for (ZKNode* child = symbolLayer->Sub(); child != nullptr; child = child->Next())
        EXPECT_NE(Bounds(child), (ZGRect{100, 100, 160, 160}));
}

TEST_F(LayerTools, ARightClickOnEmptySpaceClearsAndShowsTheWindowsMenu) {
    SelectOnly({big, symbols[1]});
    ScriptedResponder responder;
    responder.AnswerMenu(kWKCmdID_ZiewOptionMagnetismEnabled);
    Click(At({400, 300}), kRight);
    EXPECT_TRUE(SelectedNodes().empty());
    ASSERT_EQ(responder.Questions().size(), 1u);
    const juce::StringArray& items = responder.Last().items;
    EXPECT_TRUE(items.contains("Zoom By Default"));
    EXPECT_TRUE(items.contains("Synchronized Panels"));
    EXPECT_FALSE(items.contains("Copy"));
    // The chosen item went to the window.
    EXPECT_TRUE(score->Prefs().Gui_MagnetismEnabled);
}

TEST_F(LayerTools, ToggleClicksReachOnlyTheEditedLayersShapes) {
    score->Prefs().Gui_SelectOnAllLayers = true;
    SelectOnly({big});
    // Ctrl (the command key here) and shift both toggle; neither opens a menu.
    ScriptedResponder responder;
    Click(At({5, 5}), kLeft, kCommand);
    EXPECT_TRUE(Selected(symbols[0]));
    EXPECT_TRUE(Selected(big));
    Click(At({130, 130}), kLeft, kShift);
    EXPECT_FALSE(Selected(big));
    EXPECT_TRUE(Selected(symbols[0]));
    // A shape of another layer: nothing changes, the edited layer stays.
    Click(At({275, 125}), kLeft, kCommand);
    EXPECT_FALSE(Selected(otherSymbol));
    EXPECT_EQ(SelectedNodes(), std::vector<ZKNode*>{symbols[0]});
    EXPECT_EQ(column->GetCurrentEditedLayer(), symbolLayer);
    EXPECT_TRUE(responder.Questions().empty());
}

TEST_F(LayerTools, ThePressThatMakesTheViewCurrentKeepsTheSelection) {
    SelectOnly({big});
    column->SetAsCurrentRendererTarget(false);
    Click(At({400, 300}), kLeft);
    EXPECT_TRUE(view->IsCurrentRendererTarget());
    EXPECT_EQ(SelectedNodes(), std::vector<ZKNode*>{big});
    // The next one clears it; one with a key held does not.
    Click(At({400, 300}), kLeft, kShift);
    EXPECT_EQ(SelectedNodes(), std::vector<ZKNode*>{big});
    Click(At({400, 300}), kLeft);
    EXPECT_TRUE(SelectedNodes().empty());
}

TEST_F(LayerTools, SelectionOnAllLayersMakesTheClickedShapesLayerTheEditedOne) {
    // Off: only the edited layer's shapes can be hit.
    Click(At({275, 125}), kLeft);
    EXPECT_TRUE(SelectedNodes().empty());
    EXPECT_EQ(column->GetCurrentEditedLayer(), symbolLayer);
    score->Prefs().Gui_SelectOnAllLayers = true;
    Click(At({275, 125}), kLeft);
    EXPECT_EQ(SelectedNodes(), std::vector<ZKNode*>{otherSymbol});
    EXPECT_EQ(column->GetCurrentEditedLayer(), symbolLayer2);
    // And back by a click on the first layer's shape.
    Click(At({130, 130}), kLeft);
    EXPECT_EQ(SelectedNodes(), std::vector<ZKNode*>{big});
    EXPECT_EQ(column->GetCurrentEditedLayer(), symbolLayer);
}

TEST_F(LayerTools, ADoubleClickOnAShapeShowsTheInspector) {
    RubricsSpy rubrics;
    DeliverMouse(*view, kJCMouseDown, At({130, 130}), Mods(kLeft));
    DeliverMouse(*view, kJCMouseUp, At({130, 130}), Mods(kLeft));
    EXPECT_EQ(rubrics.shown, 0);
    DeliverMouse(*view, kJCMouseDoubleClick, At({130, 130}), Mods(kLeft));
    EXPECT_EQ(rubrics.shown, CRubrics::kInspector);
    // Not on empty space.
    rubrics.shown = 0;
    DeliverMouse(*view, kJCMouseDown, At({400, 300}), Mods(kLeft));
    DeliverMouse(*view, kJCMouseUp, At({400, 300}), Mods(kLeft));
    DeliverMouse(*view, kJCMouseDoubleClick, At({400, 300}), Mods(kLeft));
    EXPECT_EQ(rubrics.shown, 0);
}

TEST_F(LayerTools, NoToolActsWhileThePlayerPlays) {
    ASSERT_TRUE(UseSound(30.0));
    window->GetToolBar().GetCursors().SetToolMode(kCSToolModeZoom);
    const ZGPoint zoom = view->GetScale().GetCurrentZoomRatio();
    Player().SetUserPlay(true);
    ASSERT_TRUE(Player().IsUserPlay());
    EXPECT_FALSE(view->CanRunRendTracker());
    EXPECT_FALSE(view->CanRunRendTrackerForEdit());
    // Alt with the zoom tool: a zoom-out step, but not now.
    Click(At({200, 200}), kLeft, kAlt);
    EXPECT_EQ(view->GetScale().GetCurrentZoomRatio(), zoom);
    // The create tool shows no warning either.
    window->GetToolBar().GetCursors().SetToolMode(kCSToolModeCreate);
    column->DoHideAllLayers();
    ASSERT_EQ(column->GetCurrentEditedLayer(), nullptr);
    Click(At({200, 200}), kLeft);
    EXPECT_TRUE(view->GetDisplayedInfo().IsEmpty());
    Player().SetUserPlay(false);
    ASSERT_TRUE(view->CanRunRendTracker());
    window->GetToolBar().GetCursors().SetToolMode(kCSToolModeZoom);
    Click(At({200, 200}), kLeft, kAlt);
    EXPECT_LT(view->GetScale().GetCurrentZoomRatio().x, zoom.x);
    EXPECT_LT(view->GetScale().GetCurrentZoomRatio().y, zoom.y);
}

TEST_F(LayerTools, TheCreateToolWarnsWithoutALayerOrAUniqueModel) {
    window->GetToolBar().GetCursors().SetToolMode(kCSToolModeCreate);
    SelectOnly({big});
    column->DoHideAllLayers();
    ASSERT_EQ(column->GetCurrentEditedLayer(), nullptr);
    Click(At({200, 200}), kLeft);
    EXPECT_EQ(view->GetDisplayedInfo(), ZKString("Select a layer"));
    EXPECT_TRUE(view->IsDisplayedInfoWarning());

    // A symbol layer: a press does nothing, a drag clears the selection and asks for a model.
    view->ClearDisplayedInfo(false);
    column->DoShowAllLayers();
    ASSERT_TRUE(column->SetCurrentEditedLayer(symbolLayer));
    Settle();
    SelectOnly({big});
    DeliverMouse(*view, kJCMouseDown, At({200, 200}), Mods(kLeft));
    EXPECT_TRUE(view->GetDisplayedInfo().IsEmpty());
    EXPECT_TRUE(Selected(big));
    DeliverMouse(*view, kJCMouseDrag, At({220, 180}), Mods(kLeft));
    DeliverMouse(*view, kJCMouseUp, At({220, 180}), Mods(kLeft));
    EXPECT_EQ(view->GetDisplayedInfo(), ZKString("Select a unique symbol in palette"));
    EXPECT_TRUE(SelectedNodes().empty());

    // A marker layer: the press asks for a marker model.
    ASSERT_TRUE(column->SetCurrentEditedLayer(markerLayer));
    Settle();
    Click(At({200, 200}), kLeft);
    EXPECT_EQ(view->GetDisplayedInfo(), ZKString("Select a unique marker in palette"));
}

// --- Keys ---------------------------------------------------------------------------------------

TEST_F(LayerTools, ArrowsMoveTheSelectionOnePixelOrTenWithAltOneUndoEach) {
    SelectOnly({big});
    const ZGPoint units = view->GetScale().GetMapUnitsPerPixel();
    const ZGRect start = Bounds(big);
    const auto shifted = [&](double dx, double dy) {
        return ZGRect{start.x0 + dx * units.x, start.y0 + dy * units.y, start.x1 + dx * units.x,
                      start.y1 + dy * units.y};
    };
    ASSERT_TRUE(view->keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
    ExpectRectNear(Bounds(big), shifted(1, 0));
    ASSERT_TRUE(view->keyPressed(juce::KeyPress(juce::KeyPress::upKey, Mods(kAlt), 0)));
    ExpectRectNear(Bounds(big), shifted(1, 10));
    // Other keys with an arrow still move one pixel.
    ASSERT_TRUE(view->keyPressed(juce::KeyPress(juce::KeyPress::downKey, Mods(kShift), 0)));
    ExpectRectNear(Bounds(big), shifted(1, 9));
    ASSERT_TRUE(view->keyPressed(juce::KeyPress(juce::KeyPress::leftKey, Mods(kAlt), 0)));
    ExpectRectNear(Bounds(big), shifted(-9, 9));
    // The moved shape stays selected; each press is its own step.
    EXPECT_TRUE(Selected(big));
    for (const ZGRect& expected : {shifted(1, 9), shifted(1, 10), shifted(1, 0), start}) {
        WKGandlerParam param(score);
        ASSERT_TRUE(WKGandler::sShared.GetUndoRedoState(kWKCmdID_EditUndo, param, nullptr));
        ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_EditUndo));
        ExpectRectNear(Bounds(big), expected);
    }
    WKGandlerParam param(score);
    EXPECT_FALSE(WKGandler::sShared.GetUndoRedoState(kWKCmdID_EditUndo, param, nullptr));
}

TEST_F(LayerTools, WithTheNavigationShownArrowsWalkThroughTheShapes) {
    RubricsSpy rubrics;
    rubrics.shown = CRubrics::kNavigation;
    ASSERT_TRUE(column->SetCurrentEditedLayer(markerLayer));
    Settle();
    const ZGRect first = Bounds(markers[0]);
    ASSERT_TRUE(view->keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
    EXPECT_EQ(SelectedNodes(), std::vector<ZKNode*>{markers[0]});
    ASSERT_TRUE(view->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(SelectedNodes(), std::vector<ZKNode*>{markers[1]});
    ASSERT_TRUE(view->keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_EQ(SelectedNodes(), std::vector<ZKNode*>{markers[0]});
    // Nothing moved.
    EXPECT_EQ(Bounds(markers[0]), first);
}

// --- Placement of new shapes --------------------------------------------------------------------

TEST_F(LayerTools, DuplicatesLandTwentyPixelsRightAndLowerOrOnlyRightForMarkers) {
    const ZGPoint units = view->GetScale().GetMapUnitsPerPixel();
    SelectOnly({big});
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_EditDuplicate));
    std::vector<ZKNode*> copies = SelectedNodes();
    ASSERT_EQ(copies.size(), 1u);
    ASSERT_NE(copies[0], big);
    ExpectRectNear(Bounds(copies[0]), {100 + 20 * units.x, 100 - 20 * units.y, 160 + 20 * units.x,
                                       160 - 20 * units.y});

    ASSERT_TRUE(column->SetCurrentEditedLayer(markerLayer));
    Settle();
    SelectOnly({markers[0]});
    const ZGRect marker = Bounds(markers[0]);
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_EditDuplicate));
    copies = SelectedNodes();
    ASSERT_EQ(copies.size(), 1u);
    ASSERT_NE(copies[0], markers[0]);
    ExpectRectNear(Bounds(copies[0]),
                   {marker.x0 + 20 * units.x, marker.y0, marker.x1 + 20 * units.x, marker.y1});
}

TEST_F(LayerTools, APasteLandsWhereTheCopyWasAlsoAfterAColumnClick) {
    SelectOnly({big});
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_EditCopy));
    // A click on a row of the column (which keeps no transform of its own) in between.
    DeliverMouse(*column, kJCMouseDown, {100, 15}, Mods(kLeft));
    DeliverMouse(*column, kJCMouseUp, {100, 15}, Mods(kLeft));
    ASSERT_TRUE(column->IsCurrentRendererTarget());
    SelectOnly({});
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_EditPaste));
    const std::vector<ZKNode*> pasted = SelectedNodes();
    ASSERT_EQ(pasted.size(), 1u);
    ASSERT_NE(pasted[0], big);
    EXPECT_EQ(pasted[0]->Parent(), symbolLayer);
    ExpectRectNear(Bounds(pasted[0]), Bounds(big));
}

TEST_F(LayerTools, APasteWithoutARecordedTransformGetsAnEightyPixelSquare) {
    SelectOnly({big});
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_EditCopy));
    SelectOnly({});
    // As after a copy in a view that keeps no transform.
    CBRenderer::sPboardMapToCtxAFT = kZGNullAffineTransform;
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_EditPaste));
    const std::vector<ZKNode*> pasted = SelectedNodes();
    ASSERT_EQ(pasted.size(), 1u);
    const ZGRect& ctx = view->GetScale().GetCurrentCtxBounds();
    const double cy = (ctx.y0 + ctx.y1 - 80.0) / 2;
    const ZGAffineTransform toMap = ZGAffineTransformInvert(view->GetMapToCtxTransform());
    const ZGPoint a = ZGAffineTransformApply(toMap, {40.0, cy - 40.0});
    const ZGPoint b = ZGAffineTransformApply(toMap, {120.0, cy + 40.0});
    ExpectRectNear(Bounds(pasted[0]), {a.x, a.y, b.x, b.y});
}

TEST_F(LayerTools, ThreeDroppedSymbolsBecomeSquaresSideBySideFromTheDropPoint) {
    view->GetScale().SetCurrentMapBounds(ZGPoint{0.0, 0.0}, ZGPoint{2.0, 1.0});
    view->ImmediateRefresh(kCBRendStateAllBuffers, false);
    const ZKTreeSel dragged = Selection({symbols[0], symbols[1], big});
    const ZGPoint drop{100.0, 150.0};
    ASSERT_TRUE(view->OnDraggingDrop(dragged, drop, true));
    std::vector<ZKNode*> made = SelectedNodes();
    ASSERT_EQ(made.size(), 3u);
    const ZGPoint centre = ZGAffineTransformApply(view->GetMapToCtxTransform(), drop);
    const ZGAffineTransform toMap = ZGAffineTransformInvert(view->GetMapToCtxTransform());
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(made[i]->Parent(), symbolLayer);
        const double x = std::round(centre.x) + 88.0 * static_cast<double>(i);
        const double y = std::round(centre.y);
        const ZGPoint a = ZGAffineTransformApply(toMap, {x - 40.0, y - 40.0});
        const ZGPoint b = ZGAffineTransformApply(toMap, {x + 40.0, y + 40.0});
        ExpectRectNear(Bounds(made[i]), {a.x, a.y, b.x, b.y});
        // 80 pixels at 2 pixels a unit across, 1 a unit high.
        EXPECT_NEAR(Bounds(made[i]).Width(), 40.0, 1e-9);
        EXPECT_NEAR(Bounds(made[i]).Height(), 80.0, 1e-9);
    }
}

TEST_F(LayerTools, SymbolsDroppedOverAMarkerLayerAreRefusedUntilTheDragLeaves) {
    ASSERT_TRUE(column->SetCurrentEditedLayer(markerLayer));
    Settle();
    const ZKTreeSel dragged = Selection({big});
    ZKNode* node = markerLayer;
    ZKLinkMode mode = 7;
    EXPECT_FALSE(view->DoDraggingFindNodeAtPoint(dragged, {10.0, 10.0}, &node, &mode));
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(view->GetDisplayedInfo(), ZKString("Select a layer of symbols"));
    EXPECT_TRUE(view->IsDisplayedInfoWarning());
    // Shown until replaced, not for the standard two seconds.
    EXPECT_GT(view->GetDisplayedInfoExpiry(), JCGetApplicationTime() + 1000.0);
    view->OnDraggingOver(dragged, {20.0, 20.0}, true, false);
    EXPECT_EQ(view->GetDropNode(), nullptr);
    view->OnDraggingLeave();
    EXPECT_TRUE(view->GetDisplayedInfo().IsEmpty());
    // Dropped anyway: nothing is made.
    const size_t before = score->Tree()->Nodes().size();
    EXPECT_FALSE(view->OnDraggingDrop(dragged, {20.0, 20.0}, true));
    EXPECT_EQ(score->Tree()->Nodes().size(), before);
    EXPECT_TRUE(view->GetDisplayedInfo().IsEmpty());

    // Markers go to the marker layer, symbols to a symbol layer; anything else nowhere, silently.
    EXPECT_TRUE(view->DoDraggingFindNodeAtPoint(Selection({markers[0]}), {}, &node, &mode));
    EXPECT_EQ(node, markerLayer);
    EXPECT_EQ(mode, kZKLinkModeLastChild);
    EXPECT_FALSE(view->DoDraggingFindNodeAtPoint(Selection({symbolLayer2}), {}, &node, &mode));
    EXPECT_TRUE(view->GetDisplayedInfo().IsEmpty());
    ASSERT_TRUE(column->SetCurrentEditedLayer(symbolLayer));
    EXPECT_FALSE(view->DoDraggingFindNodeAtPoint(Selection({markers[0]}), {}, &node, &mode));
    EXPECT_EQ(view->GetDisplayedInfo(), ZKString("Select a layer of markers"));
}

// --- Commands -----------------------------------------------------------------------------------

TEST_F(LayerTools, SelectAllNoneAndInvertWorkOnTheEditedLayer) {
    SelectOnly({symbols[0]});
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_EditSelectInvert));
    EXPECT_EQ(SelectedNodes(), (std::vector<ZKNode*>{symbols[1], big}));
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_EditSelectAll));
    EXPECT_EQ(SelectedNodes(), (std::vector<ZKNode*>{symbols[0], symbols[1], big}));
    EXPECT_FALSE(Selected(otherSymbol));
    // The rebuilt selection is what the next command takes.
    EXPECT_EQ(view->GetCurrentTreeSelForInspector().Nodes().size(), 3u);
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_EditSelectNone));
    EXPECT_TRUE(SelectedNodes().empty());
    // Without an edited layer none is offered.
    column->DoHideAllLayers();
    ASSERT_EQ(column->GetCurrentEditedLayer(), nullptr);
    for (int id : {kWKCmdID_EditSelectAll, kWKCmdID_EditSelectNone, kWKCmdID_EditSelectInvert,
                   kWKCmdID_EditSelectSearch})
        EXPECT_FALSE(view->CanMenuCommand(id)) << id;
}

TEST_F(LayerTools, GoToSelectionScrollsOnlyToAnOffscreenShapeWithThePlayerIdle) {
    ASSERT_TRUE(UseSound(60.0));
    ZKNode* far = AddSymbol("Far", "-bounds:(4000;100;4040;140)");
    view->ImmediateRefresh(kCBRendStateItems, true);
    view->ImmediateRefreshScrollTo({0.0, 0.0}, false);
    SelectOnly({big});
    const ZGPoint origin = view->GetScale().GetCurrentMapOrigin();
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_ViewGotoSel));
    EXPECT_EQ(view->GetScale().GetCurrentMapOrigin(), origin);

    SelectOnly({far});
    Player().SetUserPlay(true);
    EXPECT_FALSE(view->CanMenuCommand(kWKCmdID_ViewGotoSel));
    view->DoGotoSel(0);
    EXPECT_EQ(view->GetScale().GetCurrentMapOrigin(), origin);
    Player().SetUserPlay(false);
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_ViewGotoSel));
    const ZGRect& visible = view->GetScale().GetCurrentMapBounds();
    EXPECT_LE(visible.x0, 4020.0);
    EXPECT_GE(visible.x1, 4020.0);
    EXPECT_NEAR((visible.x0 + visible.x1) / 2, 4020.0, 1.0);
}

TEST_F(LayerTools, PreviousAndNextWalkTheEditedLayersShapesInTime) {
    ASSERT_TRUE(column->SetCurrentEditedLayer(markerLayer));
    Settle();
    EXPECT_TRUE(view->CanMenuCommand(kWKCmdID_ViewGotoSelNext));
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_ViewGotoSelNext));
    EXPECT_EQ(SelectedNodes(), std::vector<ZKNode*>{markers[0]});
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_ViewGotoSelNext));
    EXPECT_EQ(SelectedNodes(), std::vector<ZKNode*>{markers[1]});
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_ViewGotoSelNext));
    EXPECT_EQ(SelectedNodes(), std::vector<ZKNode*>{markers[1]});
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_ViewGotoSelPrev));
    EXPECT_EQ(SelectedNodes(), std::vector<ZKNode*>{markers[0]});
    // An empty edited layer offers neither.
    ASSERT_TRUE(column->SetCurrentEditedLayer(symbolLayer2));
    WKGandlerParam param(score);
    param.Action().WithTreeSel(Selection({otherSymbol}));
    ASSERT_EQ(WKGandler::sShared.DoGenericCommand(kWKCmdID_EditDelete, param, false), 0);
    EXPECT_FALSE(view->CanMenuCommand(kWKCmdID_ViewGotoSelNext));
    EXPECT_FALSE(view->CanMenuCommand(kWKCmdID_ViewGotoSelPrev));
}

TEST_F(LayerTools, TheSelectedMarkersGiveTheWindowsTimeSelection) {
    ASSERT_TRUE(UseSound(10.0));
    ASSERT_TRUE(column->SetCurrentEditedLayer(markerLayer));
    Settle();
    EXPECT_FALSE(view->CanMenuCommand(kWKCmdID_ZiewShapeSelToTimeSel));
    SelectOnly({markers[0], markers[1]});
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_ZiewShapeSelToTimeSel));
    const ZKTimeIntv selection = Player().GetTimeSelection();
    EXPECT_DOUBLE_EQ(selection.begin, 1.5);
    EXPECT_DOUBLE_EQ(selection.end, 2.5);
}

TEST_F(LayerTools, AMarkerAtPlayTimeNeedsAPlayTimeAfterZeroAndAMarkerLayer) {
    ASSERT_TRUE(UseSound(10.0));
    ASSERT_TRUE(column->SetCurrentEditedLayer(markerLayer));
    Settle();
    ASSERT_EQ(Player().GetUserTime(), 0.0);
    EXPECT_FALSE(view->CanMenuCommand(kWKCmdID_MarkerNewAtPlayTime));
    const unsigned int count = markerLayer->CountChildren();
    view->DoMarkerNewAtPlayTime();
    EXPECT_EQ(markerLayer->CountChildren(), count);
    Player().SetUserTime(3.0);
    EXPECT_TRUE(view->CanMenuCommand(kWKCmdID_MarkerNewAtPlayTime));
    view->DoMarkerNewAtPlayTime();
    EXPECT_EQ(markerLayer->CountChildren(), count + 1);
    ASSERT_TRUE(column->SetCurrentEditedLayer(symbolLayer));
    EXPECT_FALSE(view->CanMenuCommand(kWKCmdID_MarkerNewAtPlayTime));
}

TEST_F(LayerTools, AZoomThatChangesTheScaleMarksLevelOneAndOneThatDoesNotMarksNothing) {
    score->SetModified(0);
    view->RefreshIfNeeded();
    ViewPicture picture(view->getWidth(), view->getHeight());
    picture.Paint(*view);
    ASSERT_EQ(view->GetRefreshState(), kCBRendStateNone);
    view->DoZoomDefault();
    picture.Paint(*view);
    score->SetModified(0);
    view->DoZoomDefault();
    EXPECT_EQ(score->ModifiedLevel(), 0u);
    EXPECT_LT(view->GetRefreshState(), kCBRendStateAllBuffers);
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_ViewZoomInX));
    EXPECT_EQ(score->ModifiedLevel(), 1u);
    EXPECT_GE(view->GetRefreshState(), kCBRendStateAllBuffers);
    EXPECT_GT(view->GetScale().GetCurrentZoomRatio().x, 1.0);
    EXPECT_DOUBLE_EQ(view->GetScale().GetCurrentZoomRatio().y, 1.0);
    score->SetModified(0);
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_ViewZoomDefault));
    EXPECT_EQ(score->ModifiedLevel(), 1u);
    EXPECT_DOUBLE_EQ(view->GetScale().GetCurrentZoomRatio().x, 1.0);
    // Out as far as it goes: then the command is not offered and changes nothing.
    while (view->CanMenuCommand(kWKCmdID_ViewZoomOut)) view->DoMenuCommand(kWKCmdID_ViewZoomOut);
    score->SetModified(0);
    view->DoZoomOut(kJCOrientationBoth);
    EXPECT_EQ(score->ModifiedLevel(), 0u);
}

TEST_F(LayerTools, ZoomValuesSetTheVisibleRectangleFromTheDialog) {
    ASSERT_TRUE(UseSound(30.0));
    ScriptedResponder responder;
    responder.AnswerDialog([](juce::Component& content) {
        auto* panel = FindComponent<CSPanelZoomEdit>(content);
        if (panel == nullptr) return 0;
        panel->FieldAt(CSPanelZoomEdit::kTimeStart).setText("1", false);
        panel->textEditorReturnKeyPressed(panel->FieldAt(CSPanelZoomEdit::kTimeStart));
        return 1;
    });
    score->SetModified(0);
    const ZGRect before = view->GetScale().GetCurrentMapBounds();
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_ViewZoomEdit));
    ASSERT_EQ(responder.Questions().size(), 1u);
    EXPECT_EQ(responder.Last().kind, QuestionKind::kDialog);
    // The scale keeps its origin on whole pixels at the new zoom.
    EXPECT_NEAR(view->GetScale().GetCurrentMapBounds().x0, 100.0, 2.0);
    EXPECT_NE(view->GetScale().GetCurrentMapBounds(), before);
    EXPECT_EQ(score->ModifiedLevel(), 1u);
    // Cancelled: nothing.
    responder.AnswerDialog([](juce::Component&) { return 0; });
    score->SetModified(0);
    const ZGRect kept = view->GetScale().GetCurrentMapBounds();
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_ViewZoomEdit));
    EXPECT_EQ(view->GetScale().GetCurrentMapBounds(), kept);
    EXPECT_EQ(score->ModifiedLevel(), 0u);
}

TEST_F(LayerTools, ExportsOfferMovieAndImagesAndHandTheViewsJobToTheManager) {
    EXPECT_TRUE(view->CanMenuCommand(kWKCmdID_DocumentExportAsMovie));
    EXPECT_TRUE(view->CanMenuCommand(kWKCmdID_DocumentExportAsImages));
    EXPECT_FALSE(view->CanMenuCommand(kWKCmdID_DocumentPageSetup));
    EXPECT_FALSE(view->CanMenuCommand(kWKCmdID_DocumentPrint));
    auto spy = std::make_unique<ExportSpy>();
    ExportSpy* seen = spy.get();
    ZKScoxpMgr::sShared.SetZKLibExtendedFunctions(std::move(spy));
    struct Case {
        int id;
        uint32_t kind;
    };
    for (const Case& c : {Case{kWKCmdID_DocumentExportAsMovie, ZKScoxpParam::kKindMovie},
                          Case{kWKCmdID_DocumentExportAsImages, ZKScoxpParam::kKindImages}}) {
        SCOPED_TRACE(c.id);
        const int before = seen->asked;
        ASSERT_TRUE(view->DoMenuCommand(c.id));
        EXPECT_EQ(seen->asked, before + 1);
        EXPECT_EQ(seen->kind, c.kind);
        EXPECT_EQ(seen->client, view->GetNSClient());
        EXPECT_EQ(seen->lastCaller, static_cast<const juce::Component*>(window.get()));
    }
    // Not offered: not done.
    const int before = seen->asked;
    EXPECT_FALSE(view->DoMenuCommand(kWKCmdID_DocumentPrint));
    EXPECT_EQ(seen->asked, before);
    EXPECT_EQ(ZKScoxpMgr::sShared.ProcessCount(), 0u);
    ZKScoxpMgr::sShared.SetZKLibExtendedFunctions(nullptr);
}

TEST_F(LayerTools, TheInspectorAndCommandsFollowTheViewsSelectionOrTheColumn) {
    SelectOnly({});
    // Without a selection of its own: the edited layer is the target, and a back layer or the
    // edited layer chosen in the column is what the inspector shows.
    EXPECT_EQ(view->GetCurrentTargetNode(), symbolLayer);
    EXPECT_TRUE(view->GetCurrentTreeSelForInspector().IsEmpty());
    symbolLayer->NState().SetSelected(column->GetNSClient(), true, false);
    column->ImmediateRefresh(kCBRendStateInPlace, true);
    ASSERT_EQ(column->GetCurrentTreeSelForInspector().Nodes().size(), 1u);
    EXPECT_EQ(view->GetCurrentTreeSelForInspector().Nodes()[0], symbolLayer);
    symbolLayer->NState().SetSelected(column->GetNSClient(), false, false);
    symbolLayer2->NState().SetSelected(column->GetNSClient(), true, false);
    column->ImmediateRefresh(kCBRendStateInPlace, true);
    EXPECT_TRUE(view->GetCurrentTreeSelForInspector().IsEmpty());
    // With one: the view's own.
    SelectOnly({big});
    EXPECT_EQ(view->GetCurrentTreeSelForInspector().Nodes()[0], big);
    ZGPoint centre;
    ASSERT_TRUE(view->GetCurrentSelMapPos(&centre));
    EXPECT_EQ(centre, (ZGPoint{130.0, 130.0}));
    EXPECT_EQ(view->FindNodeAtMapPos({130.0, 130.0}), big);
    EXPECT_EQ(view->FindNodeAtMapPos({275.0, 125.0}), nullptr);
}

TEST_F(LayerTools, TheInfoBarShowsThePointersCoordinatesUntilItLeaves) {
    DeliverMouse(*view, kJCMouseMove, At({130, 130}), Mods());
    const juce::String shown = window->GetInfoBar().GetCoordinatesLabel().getText();
    EXPECT_TRUE(shown.isNotEmpty());
    DeliverMouse(*view, kJCMouseExit, At({130, 130}), Mods());
    EXPECT_TRUE(window->GetInfoBar().GetCoordinatesLabel().getText().isEmpty());
}

}  // namespace

namespace {

// --- Gestures
// -------------------------------------------------------------------------------------

// A press, drags through the points and a release at the last, with no key held.
void Gesture(CSRendLayer& view, const std::vector<juce::Point<int>>& points) {
    Mods::currentModifiers = Mods();
    DeliverMouse(view, kJCMouseDown, points.front(), Mods(kLeft));
    for (size_t i = 1; i < points.size(); ++i)
        DeliverMouse(view, kJCMouseDrag, points[i], Mods(kLeft));
    DeliverMouse(view, kJCMouseUp, points.back(), Mods(kLeft));
}

TEST_F(LayerTools, ADragMovesTheShapeItStartsOnAndABandSelectsOnEmptySpace) {
    const ZGPoint units = view->GetScale().GetMapUnitsPerPixel();
    // A press on an unselected shape selects it alone, so the drag that follows moves it.
    SelectOnly({symbols[0]});
    const ZGRect start = Bounds(big);
    const juce::Point<int> from = At({130, 130});
    Gesture(*view, {from, from + juce::Point<int>(10, 0), from + juce::Point<int>(30, -10)});
    ExpectRectNear(Bounds(big), {start.x0 + 20 * units.x, start.y0 + 10 * units.y,
                                 start.x1 + 20 * units.x, start.y1 + 10 * units.y});
    EXPECT_EQ(SelectedNodes(), std::vector<ZKNode*>{big});
    EXPECT_FALSE(view->IsRendTrackerRunning());
    EXPECT_EQ(view->GetRendDrawMode(), 0u);
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_EditUndo));
    ExpectRectNear(Bounds(big), start);

    // A band over the two small symbols from empty space.
    SelectOnly({});
    Gesture(*view, {At({-5, 40}), At({0, 35}), At({40, -5})});
    EXPECT_EQ(SelectedNodes(), (std::vector<ZKNode*>{symbols[0], symbols[1]}));

    // Shift held on a shape: neither a move nor a band.
    SelectOnly({big});
    Mods::currentModifiers = Mods(kShift);
    DeliverMouse(*view, kJCMouseDown, from, Mods(kLeft | kShift));
    DeliverMouse(*view, kJCMouseDrag, from + juce::Point<int>(20, 0), Mods(kLeft | kShift));
    EXPECT_FALSE(view->IsRendTrackerRunning());
    DeliverMouse(*view, kJCMouseUp, from + juce::Point<int>(20, 0), Mods(kLeft | kShift));
    Mods::currentModifiers = Mods();
    ExpectRectNear(Bounds(big), start);
}

TEST_F(LayerTools, ADragOnTheHandleOfTheOnlySelectedShapeResizesIt) {
    SelectOnly({big});
    const ZGPoint units = view->GetScale().GetMapUnitsPerPixel();
    const juce::Point<int> corner = At({160, 160});
    // The drag that starts the gesture is still within reach of the handle.
    Gesture(*view, {corner, corner + juce::Point<int>(2, 0), corner + juce::Point<int>(20, 0)});
    const ZGRect after = Bounds(big);
    EXPECT_NEAR(after.x0, 100.0, 1e-9);
    EXPECT_NEAR(after.y0, 100.0, 1e-9);
    // The handle follows the pointer to where it is released.
    EXPECT_NEAR(after.x1, 160.0 + 20 * units.x, 1e-6);
    EXPECT_NEAR(after.y1, 160.0, 1e-6);
}

TEST_F(LayerTools, TheZoomAndScrollToolsStartTheirTrackers) {
    window->GetToolBar().GetCursors().SetToolMode(kCSToolModeZoom);
    const ZGPoint zoom = view->GetScale().GetCurrentZoomRatio();
    score->SetModified(0);
    Click(At({200, 200}), kLeft);
    EXPECT_GT(view->GetScale().GetCurrentZoomRatio().x, zoom.x);
    EXPECT_GT(view->GetScale().GetCurrentZoomRatio().y, zoom.y);
    EXPECT_EQ(score->ModifiedLevel(), 1u);
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_ViewZoomDefault));
    // With the scroll tool, a drag there and back leaves the view where it was.
    ASSERT_TRUE(UseSound(30.0));
    window->GetToolBar().GetCursors().SetToolMode(kCSToolModeScroll);
    view->ImmediateRefreshScrollTo({500.0, 0.0}, false);
    const ZGPoint origin = view->GetScale().GetCurrentMapOrigin();
    Gesture(*view, {{200, 200}, {210, 200}, {260, 200}, {210, 200}});
    EXPECT_EQ(view->GetScale().GetCurrentMapOrigin(), origin);
    Gesture(*view, {{200, 200}, {210, 200}, {260, 200}});
    EXPECT_LT(view->GetScale().GetCurrentMapOrigin().x, origin.x);
}

TEST_F(LayerTools, UndoTypedDuringTheMoveOfANewSymbolEndsTheGestureWithoutACommand) {
    // The new symbol, made from a model as the create tool makes it, is the view's selection.
    WKGandlerParam add(score);
    add.Action().WithFarTreeSel(Selection({big}));
    add.Action().WithTargetNode(symbolLayer, kZKLinkModeLastChild);
    ASSERT_EQ(WKGandler::sShared.DoCmd_SymbolNewFromModel(add), 0);
    ZKNode* made = symbolLayer->LastChild();
    ASSERT_NE(made, big);
    Settle();
    SelectOnly({made});
    const juce::Point<int> from = At({130, 130});
    DeliverMouse(*view, kJCMouseDown, from, Mods(kLeft));
    DeliverMouse(*view, kJCMouseDrag, from + juce::Point<int>(10, 0), Mods(kLeft));
    DeliverMouse(*view, kJCMouseDrag, from + juce::Point<int>(30, 0), Mods(kLeft));
    ASSERT_TRUE(view->IsRendTrackerRunning());
    ASSERT_NE(view->GetRendDrawMode(), 0u);
    const unsigned int children = symbolLayer->CountChildren();
    // Ctrl+Z: the undo reaches the document through the view's command.
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_EditUndo));
    EXPECT_EQ(symbolLayer->CountChildren(), children - 1);
    EXPECT_EQ(view->GetRendDrawMode(), 0u);
    EXPECT_GE(view->GetRefreshState(), kCBRendStateAllBuffers);
    ViewPicture picture(view->getWidth(), view->getHeight());
    picture.Paint(*view);
    // The gesture goes on to its release and issues nothing: the symbol's making is still the
    // one step to undo.
    const ZGRect bigBefore = Bounds(big);
    DeliverMouse(*view, kJCMouseDrag, from + juce::Point<int>(40, 0), Mods(kLeft));
    DeliverMouse(*view, kJCMouseUp, from + juce::Point<int>(40, 0), Mods(kLeft));
    EXPECT_FALSE(view->IsRendTrackerRunning());
    ExpectRectNear(Bounds(big), bigBefore);
    WKGandlerParam state(score);
    ZKString undoName;
    unsigned int at = 0;
    EXPECT_FALSE(WKGandler::sShared.GetUndoRedoState(kWKCmdID_EditUndo, state, &undoName) &&
                 undoName.Find("Move", 0, &at));
    // The next gesture works.
    SelectOnly({});
    const ZGPoint units = view->GetScale().GetMapUnitsPerPixel();
    Gesture(*view, {from, from + juce::Point<int>(10, 0), from + juce::Point<int>(20, 0)});
    ExpectRectNear(Bounds(big), {bigBefore.x0 + 10 * units.x, bigBefore.y0,
                                 bigBefore.x1 + 10 * units.x, bigBefore.y1});
}

// --- Find
// -----------------------------------------------------------------------------------------

TEST_F(LayerTools, FindSelectsTheMatchesAndShowsThemOrBeeps) {
    ASSERT_TRUE(UseSound(60.0));
    ZKNode* far = AddSymbol("Far", "-bounds:(4000;100;4040;140)");
    view->ImmediateRefresh(kCBRendStateItems, true);
    const auto byName = [](const char* name) {
        return [name](juce::Component& content) {
            auto* panel = FindComponent<CBPanelFindSymbols>(content);
            if (panel == nullptr) return 0;
            panel->TypeToggle().setToggleState(false, juce::sendNotificationSync);
            panel->NameToggle().setToggleState(true, juce::sendNotificationSync);
            panel->NameField().setText(name, false);
            panel->textEditorReturnKeyPressed(panel->NameField());
            return 1;
        };
    };
    ScriptedResponder responder;
    responder.AnswerDialog(byName("Far"));
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_EditSelectSearch));
    EXPECT_EQ(SelectedNodes(), std::vector<ZKNode*>{far});
    const ZGRect& visible = view->GetScale().GetCurrentMapBounds();
    EXPECT_TRUE(visible.x0 <= 4020.0 && 4020.0 <= visible.x1);

    responder.AnswerDialog(byName("Nothing Like It")).ExpectBeep();
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_EditSelectSearch));
    ASSERT_EQ(responder.Questions().size(), 3u);
    EXPECT_EQ(responder.Last().kind, QuestionKind::kBeep);
    EXPECT_TRUE(SelectedNodes().empty());
}

// --- On the screen, through the window's peer ----------------------------------------------------

// The score window shown on the screen, the user's mouse reaching it through its window's peer
// as the display hands it over. JUCE then gives every drag the position of its press, and sends
// the first drag only once the pointer has left the press: here it lands 40 pixels away, as a
// quick hand makes it.
class LayerToolsOnScreen : public LayerTools {
protected:
    void SetUp() override {
        ZGGraphicsMgr::Initialize(ZGGraphicsMgr::kApplicationOptions);
        LayerTools::SetUp();
        if (HasFatalFailure()) return;
        scoreWindow = ShowInWindow("score", *window, {340, 30});
        // The views and rulers draw into the window, as in a document's window.
        JCNativeComponent::completeCreationOnAllChildren(window.get(), scoreWindow.get(), true);
        Settle();
    }
    void TearDown() override {
        if (scoreWindow != nullptr) scoreWindow->clearContentComponent();
        scoreWindow.reset();
        LayerTools::TearDown();
        ZGGraphicsMgr::Terminate();
    }

    // One event at a point of the target, through the peer of the window that the display sends
    // it to: the target's own unless a button held since a press elsewhere keeps it there.
    void Send(juce::Component& target, juce::Point<int> at, Mods mods,
              juce::Component* pressed = nullptr) {
        juce::ComponentPeer* peer = (pressed != nullptr ? pressed : &target)->getPeer();
        ASSERT_NE(peer, nullptr);
        SendThroughPeer(*peer, peer->getComponent().getLocalPoint(&target, at).toFloat(), mods);
    }

    // A press at the first point, drags through the others and the release at the last, with
    // the keys held throughout.
    void UserGesture(juce::Component& target, const std::vector<juce::Point<int>>& points,
                     int keys = 0) {
        for (const juce::Point<int>& at : points) Send(target, at, Mods(kLeft | keys));
        Send(target, points.back(), Mods(keys));
        Mods::currentModifiers = Mods();
    }

    // JUCE's drag ends once the button is up, and its picture fades out through the desktop's
    // animator, whose window must be gone before the display closes at the program's end.
    static void WaitForTheDragToEnd(const CBRenderer& source) {
        EXPECT_TRUE(
            WaitUntil("the drag's picture to go", [&] { return !source.isDragAndDropActive(); }));
        juce::ComponentAnimator& animator = juce::Desktop::getInstance().getAnimator();
        EXPECT_TRUE(
            WaitUntil("the picture's fade to end", [&] { return !animator.isAnimating(); }));
    }

    std::unique_ptr<juce::DocumentWindow> scoreWindow;
};

// The first motion lands 40 pixels from the press, the next one a pixel further: the symbol
// follows the whole 41 pixels, not the last one.
TEST_F(LayerToolsOnScreen, APressedSymbolMovesByThePointersWholeTravel) {
    ASSERT_TRUE(view->isShowing());
    const ZGPoint units = view->GetScale().GetMapUnitsPerPixel();
    SelectOnly({});
    const ZGRect start = Bounds(big);
    const juce::Point<int> from = At({130, 130});
    UserGesture(*view, {from, from + juce::Point<int>(40, 10), from + juce::Point<int>(41, 10)});
    ExpectRectNear(Bounds(big), {start.x0 + 41 * units.x, start.y0 - 10 * units.y,
                                 start.x1 + 41 * units.x, start.y1 - 10 * units.y});
    EXPECT_EQ(SelectedNodes(), std::vector<ZKNode*>{big});
    EXPECT_FALSE(view->IsRendTrackerRunning());
    view->RefreshIfNeeded();
    SaveScreenshot(Snapshot(*window), "score_symbol_moved_by_a_quick_drag");
    // One step puts it back.
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_EditUndo));
    ExpectRectNear(Bounds(big), start);
}

TEST_F(LayerToolsOnScreen, AHandDragOutAndBackLeavesTheViewWhereItWas) {
    ASSERT_TRUE(UseSound(30.0));
    window->GetToolBar().GetCursors().SetToolMode(kCSToolModeScroll);
    view->ImmediateRefreshScrollTo({500.0, 0.0}, false);
    const ZGPoint origin = view->GetScale().GetCurrentMapOrigin();
    const ZGPoint units = view->GetScale().GetMapUnitsPerPixel();
    UserGesture(*view, {{200, 200}, {240, 200}, {260, 200}, {200, 200}});
    EXPECT_EQ(view->GetScale().GetCurrentMapOrigin(), origin);
    // Out only: the content follows the pointer's whole travel.
    UserGesture(*view, {{200, 200}, {240, 200}, {241, 200}});
    EXPECT_EQ(view->GetScale().GetCurrentMapOrigin(), (ZGPoint{origin.x - 41 * units.x, origin.y}));
}

// The handle on the middle of the right edge reaches 3 pixels each side of it: the first motion
// leaves it, and the gesture still resizes from where it began.
TEST_F(LayerToolsOnScreen, ADragBeginningOnAThinEdgeResizesTheShape) {
    SelectOnly({big});
    const ZGPoint units = view->GetScale().GetMapUnitsPerPixel();
    const juce::Point<int> edge = At({160, 130});
    UserGesture(*view, {edge, edge + juce::Point<int>(40, 0), edge + juce::Point<int>(41, 0)});
    ExpectRectNear(Bounds(big), {100.0, 100.0, 160.0 + 41 * units.x, 160.0});
    EXPECT_EQ(SelectedNodes(), std::vector<ZKNode*>{big});
}

// --- The time ruler ------------------------------------------------------------------------------

// Ctrl+click in the box's time ruler puts the player at the clicked time and starts it (the
// document's "Start on Click", on by default); Ctrl+Alt scrubs while the button is held, the
// player's time following the pointer, and the release leaves it at the last place.
TEST_F(LayerToolsOnScreen, ACommandClickInTheTimeRulerPlaysFromThereAndCommandAltScrubs) {
    ASSERT_TRUE(UseSound(30.0));
    JCRulebar& ruler = window->GetScoreWindBox(0)->GetTimeRuler();
    ASSERT_TRUE(ruler.isShowing());
    view->ImmediateRefreshScrollTo({500.0, 0.0}, false);
    double begin = 0.0;
    double end = 0.0;
    ruler.GetMapRange(&begin, &end);
    ASSERT_EQ(begin, 500.0);
    const auto secondsAt = [&](int x) {
        return (begin + x * (end - begin) / ruler.getWidth()) / 100.0;
    };
    const int y = ruler.getHeight() / 2;
    ASSERT_TRUE(score->Prefs().Player_StartOnClick);
    ASSERT_TRUE(Player().SetUserTime(1.0));

    UserGesture(ruler, {{300, y}}, kCommand);
    EXPECT_NEAR(Player().GetUserTime(), secondsAt(300), 1e-9);
    EXPECT_TRUE(Player().IsUserPlay());
    // The play cursor stands there, over the view, in the document's cursor colour.
    view->ImmediateRefresh(kCBRendStateHilite, false);
    const juce::Image shot = Snapshot(*window);
    SaveScreenshot(shot, "score_time_ruler_command_click");
    const juce::Point<int> cursor = window->getLocalPoint(view, juce::Point<int>(299, 100));
    const ZGColor red = score->Prefs().Player_CursorColor;
    EXPECT_EQ(PixelAt(shot, cursor.x, cursor.y), juce::Colour(red.red, red.green, red.blue));
    Player().SetUserPlay(false);

    // Without scratching, a scrubbed time is the player's time at once.
    const WKSoundSettings::Player saved = WKSoundSettings::sShared.GetPlayer();
    WKSoundSettings::Player noScratch = saved;
    noScratch.scratchEnabled = false;
    WKSoundSettings::sShared.SetPlayer(noScratch);
    const Mods scrub(kLeft | kCommand | kAlt);
    for (int x : {100, 180, 140}) {
        Send(ruler, {x, y}, scrub);
        EXPECT_TRUE(Player().IsUserScrub()) << x;
        EXPECT_NEAR(Player().GetUserTime(), secondsAt(x), 1e-9) << x;
    }
    Send(ruler, {140, y}, Mods(kCommand | kAlt));
    Mods::currentModifiers = Mods();
    EXPECT_FALSE(Player().IsUserScrub());
    EXPECT_NEAR(Player().GetUserTime(), secondsAt(140), 1e-9);
    EXPECT_FALSE(Player().IsUserPlay());
    WKSoundSettings::sShared.SetPlayer(saved);
}

// --- A row of the layer column dragged -----------------------------------------------------------

// The drag starts JUCE's drag of the row: one of its own, as the pointer may leave the window.
class LayerColumnOnScreenSerial : public LayerToolsOnScreen {};

TEST_F(LayerColumnOnScreenSerial, ADragCarriesTheRowPressedWhereverItsFirstMotionLands) {
    ASSERT_TRUE(column->isShowing());
    const auto pixelOf = [&](ZKNode* node) {
        const CBRendItem* row = nullptr;
        for (const CBRendItem* item : column->GetItems())
            if (item->GetNode() == node) row = item;
        EXPECT_NE(row, nullptr);
        const ZGRect ctx =
            column->GetScale().MapToCtxRect(row != nullptr ? row->GetBounds() : ZGRect{});
        return juce::Point<int>(static_cast<int>(ctx.x0 + ctx.Width() / 2),
                                column->getHeight() - static_cast<int>(ctx.y0 + ctx.Height() / 2));
    };
    const juce::Point<int> press = pixelOf(symbolLayer2);
    const juce::Point<int> away = press + juce::Point<int>(0, 40);
    const ZGRect& visible = column->GetScale().GetCurrentMapBounds();
    ZKNode* landing = column->FindNodeAtMapPos({visible.x0 + away.x, visible.y1 - away.y});
    ASSERT_NE(landing, nullptr);
    ASSERT_NE(landing, symbolLayer2);
    CBRenderer::sCurrDDTreeSel = kZKNullTreeSel;
    const std::string before = TreeForm();

    Send(*column, press, Mods(kLeft));
    Send(*column, away, Mods(kLeft));
    ASSERT_TRUE(column->isDragAndDropActive());
    ASSERT_EQ(CBRenderer::sCurrDDTreeSel.Nodes().size(), 1u);
    EXPECT_EQ(CBRenderer::sCurrDDTreeSel.Nodes()[0], symbolLayer2);
    // Released outside every window of the program: nothing is dropped.
    Send(*column, away + juce::Point<int>(-300, 0), Mods(kLeft));
    Send(*column, away + juce::Point<int>(-300, 0), Mods());
    WaitForTheDragToEnd(*column);
    EXPECT_EQ(TreeForm(), before);
}

// --- A model dragged from a library window -------------------------------------------------------

// The user's drag of a model from a library window onto the layer view of the score window: a
// press on the model's cell and a drag start JUCE's drag, the pointer moves into the score
// window and is released over the view. Every event goes through the library window's peer, as
// the display sends them while the button is held.
class LibraryDropAcrossWindowsSerial : public LayerToolsOnScreen {
protected:
    void SetUp() override {
        LayerToolsOnScreen::SetUp();
        if (HasFatalFailure()) return;
        library = new WKDocument(kWKDocumentTypeLibrary, kWKDocumentFlagNotRegistered);
        ASSERT_EQ(library->OnDocumentNew(ZKString("L"), 0, false), 0);
        ZKObject* folder = ZKNew<ZKObjectFolderShape>("-name:\"Models\"");
        ASSERT_EQ(AddToLibrary(folder, library->Tree()->GetNode(kZKRootNodeID)), 0);
        ZKObject* symbol =
            ZKNewWithArgsText<ZKObject>(ZKClassIDMake("tstVect"), "-bounds:(0;0;10;10)");
        ASSERT_NE(symbol, nullptr);
        symbol->kallSetName("Model", false);
        ASSERT_EQ(AddToLibrary(symbol, folder->Node()), 0);
        model = symbol->Node();

        libraryView = std::make_unique<CLRenderer>(library, nullptr);
        libraryView->ApplyUserSettingsToRenderer(ZKDictionary());
        folder->Node()->NState().SetOpened(libraryView->GetNSClient(), true);
        libraryView->setSize(300, 300);
        libraryView->nativeViewResized({300.0, 300.0});
        libraryView->ImmediateRefresh(kCBRendStateItems, true);
        libraryWindow = ShowInWindow("library", *libraryView, {20, 30});
        Settle();
    }
    void TearDown() override {
        if (libraryWindow != nullptr) libraryWindow->clearContentComponent();
        libraryWindow.reset();
        libraryView.reset();
        CBRenderer::sCurrDDTreeSel = kZKNullTreeSel;
        if (library != nullptr) library->Delete();
        LayerToolsOnScreen::TearDown();
    }

    int AddToLibrary(ZKObject* object, ZKNode* target) {
        ZKTreeActionParam param(library->Tree());
        param.WithNewObject(object).WithTargetNode(target, kZKLinkModeLastChild);
        return library->TreeHandler().DoAddNewObjects(param);
    }

    // The button went down in the library window: the display sends it every event until the
    // release.
    void SendFromLibrary(juce::Component& target, juce::Point<int> at, Mods mods) {
        Send(target, at, mods, libraryView.get());
        PumpMessages(30);
    }

    // The model's cell centre in the library view (its map units are pixels, y up).
    juce::Point<int> ModelCell() const {
        const ZGPoint centre = libraryView->GetItems().GetItemCenterByNode(model);
        const ZGRect& visible = libraryView->GetScale().GetCurrentMapBounds();
        return {static_cast<int>(std::lround(centre.x - visible.x0)),
                static_cast<int>(std::lround(visible.y1 - centre.y))};
    }
    ZKNode* LibraryNodeAt(juce::Point<int> at) const {
        const ZGRect& visible = libraryView->GetScale().GetCurrentMapBounds();
        return libraryView->FindNodeAtMapPos({visible.x0 + at.x, visible.y1 - at.y});
    }

    size_t SymbolsOfLayer() const {
        size_t count = 0;
        for (ZKNode* node = symbolLayer->Sub(); node != nullptr; node = node->Next()) ++count;
        return count;
    }

    WKDocument* library = nullptr;
    ZKNode* model = nullptr;
    std::unique_ptr<CLRenderer> libraryView;
    std::unique_ptr<juce::DocumentWindow> libraryWindow;
};

TEST_F(LibraryDropAcrossWindowsSerial, AModelDroppedOnTheLayerViewIsCopiedThereInOneUndoStep) {
    ASSERT_TRUE(libraryView->isShowing());
    ASSERT_TRUE(view->isShowing());
    const size_t libraryNodes = library->Tree()->Nodes().size();
    const size_t before = SymbolsOfLayer();
    const juce::Point<int> cell = ModelCell();
    ASSERT_TRUE(libraryView->getLocalBounds().contains(cell));

    // The first motion lands 40 pixels below the press, off the model's cell: the drag still
    // carries the model pressed.
    const juce::Point<int> away = cell + juce::Point<int>(0, 40);
    ASSERT_TRUE(libraryView->getLocalBounds().contains(away));
    ASSERT_NE(LibraryNodeAt(away), model);
    const Mods left(kLeft);
    SendFromLibrary(*libraryView, cell, left);
    SendFromLibrary(*libraryView, away, left);
    SendFromLibrary(*libraryView, away + juce::Point<int>(3, 2), left);
    ASSERT_TRUE(libraryView->isDragAndDropActive());
    ASSERT_EQ(CBRenderer::sCurrDDTreeSel.Nodes().size(), 1u);
    EXPECT_EQ(CBRenderer::sCurrDDTreeSel.Nodes()[0], model);
    // A window appears under the real pointer, as on a shared display: the drag goes on.
    WindowUnderPointer crossing;
    ASSERT_TRUE(crossing.WaitForPaints(4, 5000));
    EXPECT_TRUE(libraryView->isDragAndDropActive());

    const juce::Point<int> drop(view->getWidth() / 2, view->getHeight() / 2);
    SendFromLibrary(*view, drop - juce::Point<int>(10, 10), left);
    SendFromLibrary(*view, drop, left);
    SendFromLibrary(*view, drop, Mods());

    ASSERT_EQ(SymbolsOfLayer(), before + 1);
    const std::vector<ZKNode*> made = SelectedNodes();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->Parent(), symbolLayer);
    EXPECT_EQ(made[0]->Object()->kallGetName(), ZKString("Model"));
    // An 80-pixel square centred where the button came up.
    const double height = view->getHeight();
    const ZGAffineTransform toMap = ZGAffineTransformInvert(view->GetMapToCtxTransform());
    const ZGPoint a = ZGAffineTransformApply(toMap, {drop.x - 40.0, height - drop.y - 40.0});
    const ZGPoint b = ZGAffineTransformApply(toMap, {drop.x + 40.0, height - drop.y + 40.0});
    ExpectRectNear(Bounds(made[0]), {a.x, a.y, b.x, b.y});
    // The Library keeps its model.
    EXPECT_EQ(library->Tree()->Nodes().size(), libraryNodes);
    EXPECT_EQ(model->Parent()->Object()->kallGetName(), ZKString("Models"));

    // One step takes the copy away, and no other step is left.
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_EditUndo));
    EXPECT_EQ(SymbolsOfLayer(), before);
    WKGandlerParam param(score);
    EXPECT_FALSE(WKGandler::sShared.GetUndoRedoState(kWKCmdID_EditUndo, param, nullptr));
    WaitForTheDragToEnd(*libraryView);
}

}  // namespace
