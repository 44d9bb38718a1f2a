// Keys pressed while the program starts, before the start's last tick has loaded the classes,
// the plug-ins and the repository: Ctrl+N and Ctrl+, pressed as soon as the main window shows
// wait for the start, then run; the run that follows draws, saves and reopens as any other, and
// the user's repository stays in use. Keys and clicks go through the windows' peers, as the
// window system hands them over. One case a process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/CApplication.h"
#include "app/CCommonMenuBar.h"
#include "app/CDocWindow.h"
#include "app/CDocument.h"
#include "app/CMenuBarHelpers.h"
#include "app/CPanelPref.h"
#include "app/rubrics/CRubricLibraries.h"
#include "app/rubrics/CRubrics.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/env/WKLibEnv.h"
#include "engine/prefs/WKPrefs.h"
#include "graphics/geometry/ZGGeometry.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/plugin/ZKClass.h"
#include "objects/plugin/ZKObject.h"
#include "objects/shapes/ZKObjectShape.h"
#include "tests/app/AppHarness.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/objects/BundleFolders.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/states/ZKNodeNState.h"
#include "views/base/CBRenderer.h"
#include "views/library/CLRenderer.h"
#include "views/score/CSRendCtrl.h"
#include "views/score/CSRendLayer.h"
#include "views/score/CSToolBar.h"
#include "views/score/CSWindBox.h"
#include "views/score/CSWindow.h"

namespace fs = std::filesystem;

namespace {

const juce::ModifierKeys kCmd(juce::ModifierKeys::commandModifier);

// Ctrl with a key as the X server's keyboard gives it: with a letter, JUCE gets the control
// character as the text.
juce::KeyPress CtrlKey(char key) {
    const juce::juce_wchar text = key >= 'a' && key <= 'z' ? key - 'a' + 1 : key;
    return juce::KeyPress(key, kCmd, text);
}

// The left button pressed, moved through the points and released, in the component's
// coordinates, through its window's peer.
void Gesture(juce::Component& component, const std::vector<juce::Point<int>>& points) {
    juce::ComponentPeer* peer = component.getPeer();
    ASSERT_NE(peer, nullptr) << component.getName();
    static juce::int64 time = juce::Time::currentTimeMillis();
    // Far enough from the last gesture never to make a double-click.
    time += 1000;
    const juce::ModifierKeys down(juce::ModifierKeys::leftButtonModifier);
    for (size_t i = 0; i <= points.size(); ++i) {
        const bool release = i == points.size();
        const juce::Point<int> at = points[release ? i - 1 : i];
        const juce::ModifierKeys mods = release ? juce::ModifierKeys() : down;
        juce::ModifierKeys::currentModifiers = mods;
        time += 20;
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse,
                               peer->globalToLocal(component.localPointToGlobal(at).toFloat()),
                               mods, juce::MouseInputSource::defaultPressure, 0.0f, time);
    }
    juce::ModifierKeys::currentModifiers = {};
}

void Click(juce::Component& component, juce::Point<int> at) {
    Gesture(component, {at});
}

// The layer's row in the column: the middle of its eye, in the column's pixels; x is -1 without
// a row.
juce::Point<int> EyeShownAt(const CSRendCtrl& column, const ZKNode* layer) {
    for (const CBRendItem* item : column.GetItems()) {
        const auto* row = dynamic_cast<const CSRendItemLayer*>(item);
        if (row == nullptr || row->GetNode() != layer) continue;
        const ZGRect eye = column.GetScale().MapToCtxRect(row->GetEyeRect());
        return {static_cast<int>(eye.x0 + eye.Width() / 2),
                column.getHeight() - static_cast<int>(eye.y0 + eye.Height() / 2)};
    }
    return {-1, -1};
}

ZKNode* FirstSymbolLayer(WKDocument* score) {
    for (ZKNode* node : score->Tree()->Nodes()) {
        if (node->Object() != nullptr &&
            node->Object()->IsKindOf(ZKObjectLayerSymbol::_ClassQCastFlag()))
            return node;
    }
    return nullptr;
}

// The pixels of the area that differ (by more than a rounding) between two pictures.
int ChangedIn(const juce::Image& before, const juce::Image& after,
              const juce::Rectangle<int>& area) {
    int changed = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y) {
        for (int x = area.getX(); x < area.getRight(); ++x) {
            if (!before.getBounds().contains(x, y) || !after.getBounds().contains(x, y)) continue;
            const juce::Colour a = before.getPixelAt(x, y);
            const juce::Colour b = after.getPixelAt(x, y);
            if (std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) +
                    std::abs(a.getBlue() - b.getBlue()) >
                24)
                ++changed;
        }
    }
    return changed;
}

class AppEarlyCommands : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareHarnessFolders();
        // The rectangles' plug-in beside the test bundle, as the program installs it.
        InstallBundle(ZK_RECTANGLE_PLUGIN_PATH, TestRoot() + "app/Bundled/Plugins/",
                      "RectanglePlugin");
    }

    // The program started and ticked up to the start's last tick, which has not come yet: the
    // main window shows, the plug-ins are not loaded.
    void StartUpToTheLastTick() {
        ASSERT_EQ(harness.Start(), 0);
        while (harness.App().GetStartupCountdown() > 1) harness.Tick();
        ASSERT_FALSE(harness.App().IsStarted());
        ASSERT_NE(harness.App().GetMainWindow(), nullptr);
        ASSERT_TRUE(harness.App().GetMainWindow()->isShowing());
    }

    // Ctrl+N pressed in the main window before the start completes: nothing is made nor asked
    // then; the start's last tick comes, and the new Score asks for its sound (given, or
    // cancelled when empty). The Score's window body once its first idle call has run.
    CSWindow* NewScoreByAnEarlyCtrlN(const std::string& sound) {
        StartUpToTheLastTick();
        if (::testing::Test::HasFatalFailure()) return nullptr;
        EXPECT_TRUE(TypeKey(*harness.App().GetMainWindow(), CtrlKey('n')));
        EXPECT_TRUE(harness.App().HasHeldCommand()) << "the command waits for the start";
        EXPECT_TRUE(WKDocumentMgr::sShared.Documents().empty()) << "nothing made before the start";
        EXPECT_TRUE(harness.Responder().Questions().empty()) << "nothing asked before the start";
        if (sound.empty()) {
            harness.Responder().Cancel(QuestionKind::kOpenFiles);
        } else {
            harness.Responder().AnswerOpenFiles({juce::File(sound)});
        }
        harness.Tick();
        EXPECT_TRUE(harness.App().IsStarted());
        CDocument* document = nullptr;
        const ::testing::AssertionResult made =
            harness.WaitFor("the Score of the early Ctrl+N, once the start completed", [&] {
                document = harness.App().GetActiveDocument();
                return document != nullptr && document->IsSetupComplete();
            });
        EXPECT_TRUE(made);
        if (!made) return nullptr;
        EXPECT_TRUE(harness.WaitForAnswers("the question for the Score's sound"));
        // Its sound was the only question: no alert of a failed document.
        EXPECT_EQ(harness.Responder().Questions().size(), 1u);
        EXPECT_EQ(harness.Responder().Last().title, "Choose a Sound File");
        EXPECT_FALSE(harness.App().HasHeldCommand());
        EXPECT_EQ(WKDocumentMgr::sShared.Documents().size(), 1u);
        return document->GetDocWindow() != nullptr
                   ? dynamic_cast<CSWindow*>(document->GetDocWindow()->GetBody())
                   : nullptr;
    }

    AppHarness harness;
};

// A rectangle drawn with the pencil in the Score that an early Ctrl+N made shows in the view: the
// pixels of its outline change.
TEST_F(AppEarlyCommands, CtrlNBeforeTheStartMakesAScoreThatDrawsItsRectangle) {
    TestFolder folder;
    const std::string sound = folder / "tone.wav";
    ASSERT_TRUE(WriteToneWav(sound, 4.0));
    CSWindow* body = NewScoreByAnEarlyCtrlN(sound);
    ASSERT_NE(body, nullptr);
    CDocWindow* window = harness.App().GetActiveWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(
        harness.WaitFor("the sound's analysis to end", [&] { return !body->IsProcessRunning(); }));
    CSWindBox* box = body->GetScoreWindBox(0);
    ASSERT_NE(box, nullptr);
    CSRendLayer* view = box->GetRendLayer();
    ASSERT_NE(view, nullptr);
    WKDocument* score = view->GetDocument();
    ZKNode* symbols = FirstSymbolLayer(score);
    ASSERT_NE(symbols, nullptr);
    ASSERT_EQ(box->GetRendCtrl()->GetCurrentEditedLayer(), symbols)
        << "a new Score edits its symbols layer";

    // The Rectangle model clicked in the libraries rubric, the pencil in the toolbar.
    if (!CRubrics::sShared.IsVisible(CRubrics::kLibraries)) {
        EXPECT_TRUE(TypeKey(*window, juce::KeyPress(juce::KeyPress::F5Key)));
    }
    auto* libraries =
        dynamic_cast<CRubricLibraries*>(CRubrics::sShared.FindRubric(CRubrics::kLibraries));
    ASSERT_NE(libraries, nullptr);
    CRubricLibPanel* models = libraries->GetCurrentLibPanel();
    ASSERT_NE(models, nullptr);
    CLRenderer* modelView = models->GetRenderer();
    ASSERT_NE(modelView, nullptr);
    ASSERT_TRUE(harness.WaitFor("the libraries rubric to show its models",
                                [&] { return modelView->isShowing(); }));
    const juce::Point<int> modelAt = ModelShownAt(*modelView, "Rectangle");
    ASSERT_GE(modelAt.x, 0) << "the libraries rubric shows the Rectangle model";
    Click(*modelView, modelAt);
    ASSERT_TRUE(harness.WaitFor("the clicked model to be the pencil's", [&] {
        return CRubrics::sShared.GetCurrentShapeModel().Nodes().size() == 1u;
    }));
    Click(
        body->GetToolBar().GetCursors().GetButton(kCSToolModeCreate),
        body->GetToolBar().GetCursors().GetButton(kCSToolModeCreate).getLocalBounds().getCentre());
    ASSERT_EQ(body->GetToolBar().GetCursors().GetToolMode(), kCSToolModeCreate);

    const int w = view->getWidth();
    const int h = view->getHeight();
    ASSERT_GT(w, 200);
    ASSERT_GT(h, 150);
    harness.RunLoop(50);
    const juce::Image before = view->createComponentSnapshot(view->getLocalBounds(), true);
    const juce::Rectangle<int> drawn(w / 4, h / 4, w / 3, h / 3);
    std::vector<juce::Point<int>> path{drawn.getTopLeft(),
                                       drawn.getTopLeft() + juce::Point<int>(1, 0)};
    for (int step = 1; step <= 8; ++step)
        path.push_back(drawn.getTopLeft() +
                       (drawn.getBottomRight() - drawn.getTopLeft()) * step / 8);
    Gesture(*view, path);
    std::vector<ZKNode*> made;
    ASSERT_TRUE(harness.WaitFor("the drag to make a rectangle", [&] {
        made = ChildrenOf(symbols);
        return made.size() == 1u;
    }));
    EXPECT_STREQ(made[0]->Object()->Class()->UserName().c_str(), "Rectangle");
    // Nothing selected, so that the picture shows the rectangle, not its handles.
    EXPECT_TRUE(TypeKey(
        *window, juce::KeyPress('a', kCmd.withFlags(juce::ModifierKeys::shiftModifier), 1)));
    juce::Image after;
    // The outline: a band a few pixels wide along the edges of the rectangle drawn.
    const auto outlineChanged = [&](const juce::Image& picture) {
        int changed = 0;
        for (const juce::Rectangle<int>& edge :
             {drawn.withHeight(1).expanded(0, 3),
              drawn.withY(drawn.getBottom()).withHeight(1).expanded(0, 3),
              drawn.withWidth(1).expanded(3, 0),
              drawn.withX(drawn.getRight()).withWidth(1).expanded(3, 0)})
            changed += ChangedIn(before, picture, edge);
        return changed;
    };
    EXPECT_TRUE(
        harness.WaitFor("the rectangle to show in the view",
                        [&] {
                            view->ImmediateRefresh(kCBRendStateItems, true);
                            after = view->createComponentSnapshot(view->getLocalBounds(), true);
                            return outlineChanged(after) > drawn.getWidth() + drawn.getHeight();
                        }))
        << "outline pixels changed: " << outlineChanged(after);
    SaveScreenshotPicture(after, "early-ctrl-n-rectangle");
    EXPECT_FALSE(made[0]->NState().IsSelected(view->GetNSClient()));
    EXPECT_TRUE(harness.Quit(0x2000));
}

// A layer hidden with a click on its eye in the Score that an early Ctrl+N made, saved with
// Ctrl+Shift+S, closed with Ctrl+W and opened again: it is hidden again.
TEST_F(AppEarlyCommands, CtrlNBeforeTheStartMakesAScoreWhoseHiddenLayerReopensHidden) {
    CSWindow* body = NewScoreByAnEarlyCtrlN("");
    ASSERT_NE(body, nullptr);
    CDocument* document = harness.App().GetActiveDocument();
    CDocWindow* window = document->GetDocWindow();
    CSRendCtrl* column = body->GetScoreWindBox(0)->GetRendCtrl();
    ASSERT_NE(column, nullptr);
    ZKNode* symbols = FirstSymbolLayer(document);
    ASSERT_NE(symbols, nullptr);
    const ZKNodeID symbolsID = symbols->ID();
    const juce::Point<int> eye = EyeShownAt(*column, symbols);
    ASSERT_GE(eye.x, 0) << "the column shows the symbols layer's row";
    ASSERT_TRUE(symbols->NState().IsUservis(column->GetNSClient()));
    Click(*column, eye);
    ASSERT_TRUE(harness.WaitFor("the click on the eye to hide the layer", [&] {
        return !symbols->NState().IsUservis(column->GetNSClient());
    }));

    TestFolder folder;
    const std::string path = folder / "hidden-layer.zks";
    // Save As: a hidden layer alone leaves the Score unchanged for Save.
    harness.Responder().AnswerSaveFile(juce::File(path));
    EXPECT_TRUE(TypeKey(
        *window, juce::KeyPress('s', kCmd.withFlags(juce::ModifierKeys::shiftModifier), 0x13)));
    ASSERT_TRUE(harness.WaitFor("the Score to be saved", [&] { return fs::exists(path); }));
    EXPECT_FALSE(document->IsModified());
    EXPECT_TRUE(TypeKey(*window, CtrlKey('w')));
    ASSERT_TRUE(harness.WaitFor("the Score to close",
                                [] { return WKDocumentMgr::sShared.Documents().empty(); }));

    // Opened again from the recent files, as the File menu offers it.
    CCommonMenuBar* bar = harness.App().GetMainWindow()->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    bar->menuItemSelected(CMenuBarHelpers::kItemRecentFirst, 0);
    CDocument* reopened = nullptr;
    ASSERT_TRUE(harness.WaitFor("the Score to open again", [&] {
        reopened = harness.App().GetActiveDocument();
        return reopened != nullptr && reopened->IsSetupComplete();
    }));
    EXPECT_EQ(std::string(reopened->FilePath().String().c_str()), path);
    auto* again = dynamic_cast<CSWindow*>(reopened->GetDocWindow()->GetBody());
    ASSERT_NE(again, nullptr);
    CSRendCtrl* reopenedColumn = again->GetScoreWindBox(0)->GetRendCtrl();
    ZKNode* layer = reopened->Tree()->GetNode(symbolsID);
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(layer->NState().IsUservis(reopenedColumn->GetNSClient()))
        << "the layer hidden before the save is hidden again";
    SaveScreenshotPicture(again->createComponentSnapshot(again->getLocalBounds(), true),
                      "early-ctrl-n-hidden-layer-reopened");
    EXPECT_TRUE(harness.Quit(0x2000));
}

// Ctrl+N held down long enough to repeat, then Ctrl+O, pressed in the main window before the start
// completes: once it has, each runs in the order pressed, as if the person had waited for each.
// The new Score comes and asks for its sound; once that is answered, the Open chooser comes. The
// key held down makes one Score, not one a repeat.
TEST_F(AppEarlyCommands, CtrlNThenCtrlOBeforeTheStartMakeAScoreThenAskWhatToOpen) {
    StartUpToTheLastTick();
    CAppMainWindow& main = *harness.App().GetMainWindow();
    for (int repeat = 0; repeat < 3; ++repeat) EXPECT_TRUE(TypeKey(main, CtrlKey('n')));
    EXPECT_TRUE(TypeKey(main, CtrlKey('o')));
    EXPECT_TRUE(harness.App().HasHeldCommand()) << "the commands wait for the start";
    EXPECT_TRUE(WKDocumentMgr::sShared.Documents().empty()) << "nothing made before the start";
    EXPECT_TRUE(harness.Responder().Questions().empty()) << "nothing asked before the start";

    // The Score's sound, then what to open: both cancelled, as a person may.
    harness.Responder().Cancel(QuestionKind::kOpenFiles).Cancel(QuestionKind::kOpenFiles);
    harness.Tick();
    EXPECT_TRUE(harness.App().IsStarted());
    ASSERT_TRUE(harness.WaitForAnswers("the Score's sound, then what to open"));
    ASSERT_EQ(harness.Responder().Questions().size(), 2u);
    EXPECT_EQ(harness.Responder().Questions()[0].title, "Choose a Sound File");
    EXPECT_EQ(harness.Responder().Questions()[1].title, "Open Document(s)");
    ASSERT_TRUE(harness.WaitFor("every held command to have run, its documents set up", [&] {
        if (harness.App().HasHeldCommand()) return false;
        for (WKDocument* document : WKDocumentMgr::sShared.Documents()) {
            const auto* shown = dynamic_cast<const CDocument*>(document);
            if (shown == nullptr || !shown->IsSetupComplete()) return false;
        }
        return true;
    }));
    ASSERT_EQ(WKDocumentMgr::sShared.Documents().size(), 1u) << "one Score for the held Ctrl+N";
    EXPECT_EQ(WKDocumentMgr::sShared.Documents().front()->DocumentType(), kWKDocumentTypeScore);
    EXPECT_EQ(harness.Responder().Questions().size(), 2u);
    EXPECT_TRUE(harness.Quit(0x2000));
}

// Ctrl+, pressed before the start completes opens the preferences once it has: their repository
// panel shows the user's repository, no false alert says it is out of reach, and it stays the
// one in use.
TEST_F(AppEarlyCommands, CtrlCommaBeforeTheStartOpensThePreferencesWithTheUsersRepository) {
    TestFolder folder;
    const std::string repository = folder.MakeFolder("repository");
    WriteHarnessPrefs(repository);
    // The start warns of a user's repository on a nearly full disk, which is not this case's.
    CApplication::SetFreeSpaceQuery([](const juce::File&, double* megabytes, juce::String*) {
        if (megabytes != nullptr) *megabytes = 1.0e6;
        return true;
    });
    StartUpToTheLastTick();
    EXPECT_TRUE(TypeKey(*harness.App().GetMainWindow(), CtrlKey(',')));
    EXPECT_TRUE(harness.App().HasHeldCommand()) << "the command waits for the start";
    bool startedWhenShown = false;
    juce::String fieldShown;
    CReposState stateShown = CReposState::kUnavailable;
    harness.Responder().AnswerDialog([&](juce::Component& content) {
        startedWhenShown = harness.App().IsStarted();
        auto& main = dynamic_cast<CPanelPrefMain&>(content);
        fieldShown = main.GetRepos().GetPathField().getText();
        stateShown = main.GetRepos().GetShownState();
        EXPECT_TRUE(ClickButtonNamed(content, "Cancel"));
        return 0;
    });
    EXPECT_TRUE(harness.Responder().Questions().empty()) << "nothing shown before the start";
    harness.Tick();
    EXPECT_TRUE(harness.App().IsStarted());
    ASSERT_TRUE(harness.WaitForAnswers("the preferences to open once the start completed"));
    EXPECT_TRUE(startedWhenShown);
    EXPECT_EQ(fieldShown, juce::String(repository));
    EXPECT_EQ(stateShown, CReposState::kNone);
    // The preferences were the only question: no alert about the repository.
    ASSERT_EQ(harness.Responder().Questions().size(), 1u);
    EXPECT_EQ(harness.Responder().Last().kind, QuestionKind::kDialog);
    EXPECT_TRUE(WKLibEnv::IsUserRepositoryOk());
    EXPECT_EQ(std::string(WKLibEnv::GetStandardPath(kWKStdPathRepository).String().c_str()),
              std::string(WKLibEnv::GetUserRepository().String().c_str()));
    EXPECT_EQ(std::string(WKPrefs::sShared.Values().Repository_DirPath.String().c_str()),
              std::string(WKLibEnv::GetUserRepository().String().c_str()));
    EXPECT_FALSE(WKLibEnv::GetUserRepository().IsEmpty());
    WriteHarnessPrefs("");
    EXPECT_TRUE(harness.Quit());
}

}  // namespace
