// The score window following the analysis processes of a Score's back layers: the info bar's
// progress while they run, the sound information and one redraw when they end, and the start of
// the processes of back layers that a command adds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "engine/documents/WKDocProcess.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKDocPrefs.h"
#include "objects/layers/ZKObjectLayerGroup.h"
#include "tests/engine/DocumentsTestSupport.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "widgets/conversions/JCConversions.h"
#include "views/score/CSInfoBar.h"
#include "views/score/CSWindow.h"

namespace {

using Calls = std::vector<std::string>;

// The application clock while a test sets it, in seconds.
double sNow = 0.0;
double TestNow() {
    return sNow;
}

class ScoreWindowProcesses : public ::testing::Test {
protected:
    void SetUp() override {
        score = NewDocument(kWKDocumentTypeScore);
        ASSERT_EQ(score->OnDocumentNew(ZKString(), 0, true), 0);
        for (int i = 0; i < 2; ++i) Add(nullptr);
        // The window holds a use of the document; the pointer keeps its own.
        window = std::make_unique<CSWindow>(score.get(), nullptr);
        window->ApplyUserSettingsToWindow(ZKDictionary());
        window->setSize(800, 600);
        CTestBackLayer::Calls().clear();
    }
    void TearDown() override { window.reset(); }

    // A new back layer in the first layer group; the edit's parameter when asked for.
    CTestBackLayer* Add(ZKTreeActionParam* out) {
        CTestBackLayer* layer = ZKNew<CTestBackLayer>(nullptr);
        ZKNode* group = nullptr;
        for (ZKNode* node : score->Tree()->Nodes()) {
            if (node->Object()->IsKindOf(ZKObjectLayerGroup::_Class())) {
                group = node;
                break;
            }
        }
        ZKTreeActionParam param(score->Tree());
        param.WithNewObject(layer).WithTargetNode(group, kZKLinkModeLastChild);
        EXPECT_EQ(score->TreeHandler().DoAddNewObjects(param), 0);
        if (out != nullptr) out->CopyResults(param);
        layers.push_back(layer);
        return layer;
    }
    std::string Call(size_t layer, const char* text) const {
        return std::to_string(layers[layer]->Node()->ID()) + " " + text;
    }

    DocumentPtr score;
    std::vector<CTestBackLayer*> layers;
    std::unique_ptr<CSWindow> window;
};

TEST_F(ScoreWindowProcesses, ShowsTheRunningProcessesAndRedrawsOnceWhenTheyEnd) {
    CSInfoBar& bar = window->GetInfoBar();
    bar.DisplaySoundInfo("the sound");
    window->idlingCallbackSub();
    const unsigned int redraws = window->GetFullRedrawCount();
    EXPECT_FALSE(window->IsProgressShown());

    layers[0]->progress = 0.25;
    layers[1]->progress = 0.75;
    ASSERT_EQ(layers[0]->kallSetIdling(true), 0);
    ASSERT_EQ(layers[1]->kallSetIdling(true), 0);
    window->idlingCallbackSub();
    EXPECT_TRUE(window->IsProgressShown());
    EXPECT_TRUE(bar.GetProgressBar().isVisible());
    EXPECT_EQ(bar.GetInfoLabel().getText(), "2 Processes");
    EXPECT_EQ(bar.GetProgressBar().getProgressValue(), 25.0);
    // Not at the first tick, nor within the next 5 seconds.
    window->idlingCallbackSub();
    EXPECT_EQ(window->GetFullRedrawCount(), redraws);
    // The processes button offers the stop while they run.
    EXPECT_TRUE(window->CanMenuCommand(8277));
    EXPECT_FALSE(window->CanMenuCommand(8278));

    ASSERT_EQ(layers[0]->kallSetIdling(false), 0);
    ASSERT_EQ(layers[1]->kallSetIdling(false), 0);
    window->idlingCallbackSub();
    EXPECT_FALSE(window->IsProgressShown());
    EXPECT_FALSE(bar.GetProgressBar().isVisible());
    EXPECT_EQ(bar.GetInfoLabel().getText(), "the sound");
    EXPECT_EQ(window->GetFullRedrawCount(), redraws + 1);
    window->idlingCallbackSub();
    EXPECT_EQ(window->GetFullRedrawCount(), redraws + 1);
}

// The periodic redraw read on a clock the test moves: every 5 seconds while processes run,
// counted from the first tick that saw them, and never while none runs.
TEST_F(ScoreWindowProcesses, RedrawsEveryFiveSecondsOnlyWhileProcessesRun) {
    struct Clock {
        Clock() { JCSetApplicationTimeProc(TestNow); }
        ~Clock() { JCSetApplicationTimeProc(nullptr); }
    } clock;
    sNow = 1000.0;
    window->idlingCallbackSub();
    const unsigned int redraws = window->GetFullRedrawCount();

    // Nothing runs: time passing alone redraws nothing.
    for (double step : {4.0, 5.0, 30.0}) {
        sNow += step;
        window->idlingCallbackSub();
    }
    EXPECT_EQ(window->GetFullRedrawCount(), redraws);

    ASSERT_EQ(layers[0]->kallSetIdling(true), 0);
    const double start = sNow;
    // Each tick's time after the first running one, and the redraws counted after it.
    struct Tick {
        double at;
        unsigned int redraws;
    };
    const Tick ticks[] = {
        {0.0, 0}, {1.0, 0}, {4.999, 0}, {5.0, 1}, {5.001, 1}, {9.5, 1},
        {10.0, 2}, {12.0, 2}, {40.0, 3}, {44.0, 3}, {45.0, 4},
    };
    for (const Tick& tick : ticks) {
        sNow = start + tick.at;
        window->idlingCallbackSub();
        EXPECT_EQ(window->GetFullRedrawCount(), redraws + tick.redraws) << "at " << tick.at;
    }
    EXPECT_TRUE(window->IsProgressShown());

    // The end redraws once; then time passing redraws nothing more.
    ASSERT_EQ(layers[0]->kallSetIdling(false), 0);
    window->idlingCallbackSub();
    const unsigned int ended = redraws + 5;
    EXPECT_EQ(window->GetFullRedrawCount(), ended);
    for (double step : {5.0, 5.0, 60.0}) {
        sNow += step;
        window->idlingCallbackSub();
    }
    EXPECT_EQ(window->GetFullRedrawCount(), ended);

    // Processes started again count their 5 seconds afresh: not at once, although the last
    // periodic redraw is long past.
    ASSERT_EQ(layers[1]->kallSetIdling(true), 0);
    window->idlingCallbackSub();
    sNow += 4.0;
    window->idlingCallbackSub();
    EXPECT_EQ(window->GetFullRedrawCount(), ended);
    sNow += 1.0;
    window->idlingCallbackSub();
    EXPECT_EQ(window->GetFullRedrawCount(), ended + 1);
    ASSERT_EQ(layers[1]->kallSetIdling(false), 0);
}

TEST_F(ScoreWindowProcesses, ABackLayerAddedByACommandStartsAloneAtOnce) {
    score->Prefs().Process_AutoStart = true;
    window->DoStartProcesses();
    EXPECT_EQ(CTestBackLayer::Calls(),
              (Calls{Call(0, "process_start:1"), Call(1, "process_start:1")}));
    CTestBackLayer::Calls().clear();

    ZKTreeActionParam param(score->Tree());
    Add(&param);
    window->ListenToGandler(param);
    EXPECT_EQ(CTestBackLayer::Calls(), (Calls{Call(2, "process_start:1")}));

    // An edit that did nothing starts nothing.
    CTestBackLayer::Calls().clear();
    ZKTreeActionParam nothing(score->Tree());
    window->ListenToGandler(nothing);
    EXPECT_TRUE(CTestBackLayer::Calls().empty());
}

TEST_F(ScoreWindowProcesses, StopsRunningProcessesOnlyWhenTheyRun) {
    window->DoStopProcesses();
    EXPECT_TRUE(CTestBackLayer::Calls().empty());
    ASSERT_EQ(layers[0]->kallSetIdling(true), 0);
    window->DoStopProcesses();
    EXPECT_EQ(CTestBackLayer::Calls(),
              (Calls{Call(0, "process_stop"), Call(1, "process_stop")}));
}

}  // namespace
