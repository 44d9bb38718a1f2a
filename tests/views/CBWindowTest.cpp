// The window body and its boxes: splits, closes, resizes and commands as a table over a body of
// boxes that each hold two recording renderers; settings kept and given back; boxes closed, freed
// and destroyed with their renderers; node-state clients that outlast quick splits; ratios read
// from settings whatever they hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>

#include "GuiTestSupport.h"
#include "kernel/values/ZKValueArray.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/plugin/ZKGUIEvent.h"
#include "tests/views/ViewsTestSupport.h"
#include "tree/core/ZKTree.h"

namespace {

// Tests a stack of boxes over one document: a request to split, close or resize goes to a body,
// then its ratios, its current box and renderer, the document's modified level or a call log are
// compared with what is expected. A table drives the single requests; the tests after it take
// settings, deletion, client ids and events. The body writes to the log and holds uses of the
// document, so it is destroyed before either. Closing has two steps, the renderers at once and the
// box at the next idlingCallback, and several tests depend on what is alive in between.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// As an unsigned index this wraps to 0 when 1 is added, so a bound tested as index + 1 < count
// would let it pass. The drag row of kBoxRows expects it to be refused.
constexpr unsigned int kNone = std::numeric_limits<unsigned int>::max();

// Gives settings with a single entry, enough to tell by comparison which renderer received which
// stored dictionary.
ZKDictionary Named(const char* name) {
    ZKDictionary d;
    d.SetValue("Name", ZKValueSetasZKString(ZKString(name)));
    return d;
}

// A document with a body of 400 × 600 pixels over it.
class BodyFixture : public ::testing::Test {
protected:
    // Each test starts with a new document that reports its deletion through the flag. The height
    // of 600 is what the pixel rows of the table count on: a box of ratio 0.5 is 300 pixels high.
    void SetUp() override {
        document = new TrackedDocument(&deleted);
        body = std::make_unique<BoxesBody>(document, nullptr, &log);
        body->setSize(400, 600);
    }
    void TearDown() override {
        // The body goes first because it still uses the document. A test may already have let the
        // document die with the body, and a second Delete would then touch freed memory, hence the
        // flag.
        body.reset();
        if (!deleted) document->Delete();
    }
    // The current box's index and the current renderer's index in it (−1 for none).
    std::pair<int, int> Current() const {
        // With no current box this passes null, for which the index is −1, as
        // MovesTheCurrentRendererAndItsHilite checks.
        const int box = body->GetWindBoxIndex(body->GetCurrentWindBox());
        int renderer = -1;
        if (body->GetCurrentWindBox() != nullptr)
            renderer =
                body->GetCurrentWindBox()->GetRenderers().indexOf(body->GetCurrentRenderer());
        return {box, renderer};
    }
    void ExpectRatios(const std::vector<double>& expected) const {
        const std::vector<double> ratios = body->Ratios();
        // A failed ASSERT leaves this helper but not the test that called it. It keeps the loop
        // from reading past the shorter list.
        ASSERT_EQ(ratios.size(), expected.size());
        for (size_t i = 0; i < ratios.size(); ++i) EXPECT_NEAR(ratios[i], expected[i], 1e-12) << i;
    }

    bool deleted = false;
    // A raw pointer that dangles once the flag above is true; read the flag, not the document,
    // after the body's destruction.
    TrackedDocument* document = nullptr;
    // Declared ahead of the body, which holds its address and still writes "delete:" entries while
    // it is being destroyed.
    CallLog log;
    std::unique_ptr<BoxesBody> body;
};

// One request on a body set up with boxes of the given ratios (the current box chosen when not
// the first): what it answers and leaves.
struct BoxRow {
    const char* label;
    std::vector<double> ratios;
    int currentBox;  // −1: no current box; 0 and up: that box's first renderer
    std::function<bool(BoxesBody&)> request;
    std::vector<double> expectedRatios;
    int expectedBox;
    int expectedRenderer;
    // True means handled, not changed: a menu command that finds nothing to do, or whose panel
    // count is refused, still answers true.
    bool expectedResult;
    // The level counted from 0 just before the request: 2 in the rows that change the ratios, 0 in
    // the others.
    unsigned int expectedLevel;
};

// GoogleTest finds this by its name and argument type and shows the label for a failing row in
// place of the raw bytes of the struct.
void PrintTo(const BoxRow& row, std::ostream* os) {
    *os << row.label;
}

const BoxRow kBoxRows[] = {
    {"splitting the top box of two at 0.5 makes the new box current",
     {0.5, 0.5},
     0,
     [](BoxesBody& b) { return b.DoWindBoxSplitAtRatio(0, 0.5); },
     {0.25, 0.25, 0.5},
     0,
     0,
     true,
     2},
    {"closing the bottom box gives its ratio to the box above",
     {0.25, 0.25, 0.5},
     0,
     [](BoxesBody& b) { return b.DoWindBoxClose(2); },
     {0.25, 0.75},
     0,
     0,
     true,
     2},
    {"closing another box gives it to the box below, current when it was",
     {0.25, 0.25, 0.5},
     0,
     [](BoxesBody& b) { return b.DoWindBoxClose(0); },
     {0.5, 0.5},
     0,
     0,
     true,
     2},
    {"closing a middle box that is not current",
     {0.25, 0.25, 0.5},
     2,
     [](BoxesBody& b) { return b.DoWindBoxClose(1); },
     {0.25, 0.75},
     1,
     0,
     true,
     2},
    {"three panels from one",
     {1.0},
     0,
     [](BoxesBody& b) { return b.DoWindBoxSplitNBox(3); },
     {1.0 / 3, 1.0 / 3, 1.0 / 3},
     0,
     0,
     true,
     2},
    {"one panel from four removes the bottom three",
     {0.25, 0.25, 0.25, 0.25},
     3,
     [](BoxesBody& b) { return b.DoWindBoxSplitNBox(1); },
     {1.0},
     0,
     0,
     true,
     2},
    {"dragging a boundary up by 30 pixels over a box of 300",
     {0.5, 0.5},
     0,
     [](BoxesBody& b) { return b.DoWindBoxResizing(0, -30); },
     {0.45, 0.55},
     0,
     0,
     true,
     2},
    {"a resize by 0 changes nothing and marks nothing",
     {0.5, 0.5},
     0,
     [](BoxesBody& b) { return b.DoWindBoxResizing(0, 0); },
     {0.5, 0.5},
     0,
     0,
     true,
     0},
    {"the last box cannot be closed",
     {1.0},
     0,
     [](BoxesBody& b) { return b.DoWindBoxClose(0); },
     {1.0},
     0,
     0,
     false,
     0},
    {"a box index past the stack is refused",
     {0.5, 0.5},
     0,
     [](BoxesBody& b) { return b.DoWindBoxClose(2) || b.DoWindBoxSplitAtRatio(2, 0.5); },
     {0.5, 0.5},
     0,
     0,
     false,
     0},
    {"no tenth box",
     {1, 1, 1, 1, 1, 1, 1, 1, 1},
     0,
     [](BoxesBody& b) { return b.DoWindBoxSplitAtRatio(0, 0.5); },
     std::vector<double>(9, 1.0 / 9),
     0,
     0,
     false,
     0},
    {"split ratios at 0.01 and 0.99 are refused",
     {0.5, 0.5},
     0,
     [](BoxesBody& b) {
         // Joined by ||, an answer of false proves that each call ran and was refused, since the
         // first one accepted would end the chain with true. NaN needs its own call: it compares
         // false with both limits, so a test for values outside them would miss it.
         return b.DoWindBoxSplitAtRatio(0, 0.01) || b.DoWindBoxSplitAtRatio(0, 0.99) ||
                b.DoWindBoxSplitAtRatio(0, kNaN);
     },
     {0.5, 0.5},
     0,
     0,
     false,
     0},
    {"panel counts 0 and 10 are refused",
     {0.5, 0.5},
     0,
     [](BoxesBody& b) { return b.DoWindBoxSplitNBox(0) || b.DoWindBoxSplitNBox(10); },
     {0.5, 0.5},
     0,
     0,
     false,
     0},
    {"no drag leaves a box without height",
     {0.5, 0.5},
     0,
     [](BoxesBody& b) {
         // Each box is 300 pixels high, so −300 would leave nothing of the upper one and 300
         // nothing of the lower. Box 1 is the last and has no boundary under it to drag.
         return b.DoWindBoxResizing(0, -300) || b.DoWindBoxResizing(0, 300) ||
                b.DoWindBoxResizing(1, 10) || b.DoWindBoxResizing(kNone, 10);
     },
     {0.5, 0.5},
     0,
     0,
     false,
     0},
    {"8257 closes the current box",
     {0.25, 0.25, 0.5},
     1,
     [](BoxesBody& b) { return b.DoMenuCommand(8257); },
     {0.25, 0.75},
     1,
     0,
     true,
     2},
    {"8258 splits the current box",
     {0.5, 0.5},
     1,
     [](BoxesBody& b) { return b.DoMenuCommand(8258); },
     {0.5, 0.25, 0.25},
     1,
     0,
     true,
     2},
    {"8257 without a current box is handled and does nothing",
     {0.5, 0.5},
     -1,
     [](BoxesBody& b) { return b.DoMenuCommand(8257); },
     {0.5, 0.5},
     -1,
     -1,
     true,
     0},
    {"8258 without a current box is handled and does nothing",
     {0.5, 0.5},
     -1,
     [](BoxesBody& b) { return b.DoMenuCommand(8258); },
     {0.5, 0.5},
     -1,
     -1,
     true,
     0},
    {"12312 makes three panels",
     {1.0},
     0,
     [](BoxesBody& b) { return b.DoMenuCommand(12312); },
     {1.0 / 3, 1.0 / 3, 1.0 / 3},
     0,
     0,
     true,
     2},
    {"12319 is offered but ten panels are refused",
     {0.5, 0.5},
     0,
     [](BoxesBody& b) { return b.DoMenuCommand(12319); },
     {0.5, 0.5},
     0,
     0,
     true,
     0},
};

// Joins the fixture to the table, so each row runs as a test with a document and body of its own
// and no row sees what another left.
class BoxRequests : public BodyFixture, public ::testing::WithParamInterface<BoxRow> {};

TEST_P(BoxRequests, AnswerAndLeaveTheStack) {
    const BoxRow& row = GetParam();
    body->ApplyUserSettingsToWindow(BoxSettings(row.ratios));
    body->NotifyWindBoxesHasChanged();
    if (row.currentBox < 0) {
        // Takes the current box away as well: the rows that start here expect −1 for both box and
        // renderer.
        body->SetCurrentRendererTarget(nullptr, false);
    } else {
        body->SetCurrentRendererTarget(&body->Box(row.currentBox).Left(), false);
    }
    // Setting up may have marked the document; from 0, the level read below comes from the request
    // alone.
    document->SetModified(0);
    const std::vector<double> before = body->Ratios();

    EXPECT_EQ(row.request(*body), row.expectedResult);
    ExpectRatios(row.expectedRatios);
    EXPECT_EQ(Current(), std::make_pair(row.expectedBox, row.expectedRenderer));
    EXPECT_EQ(document->ModifiedLevel(), row.expectedLevel);
    if (!row.expectedResult) {
        // Exact equality, where ExpectRatios allows 1e-12: a refused request must not even
        // recompute the ratios with a rounding error.
        EXPECT_EQ(body->Ratios(), before);
    }
    // The ratios always share the whole height.
    const std::vector<double> ratios = body->Ratios();
    EXPECT_NEAR(std::accumulate(ratios.begin(), ratios.end(), 0.0), 1.0, 1e-12);
}

// TEST_P alone only defines the test; this makes one of it for each row, so a new case needs no
// more than a row in the table.
INSTANTIATE_TEST_SUITE_P(CBWindow, BoxRequests, ::testing::ValuesIn(kBoxRows));

TEST_F(BodyFixture, AnswersTheBoxMenuItemsAfterTheCurrentRenderer) {
    body->ApplyUserSettingsToWindow(BoxSettings({1.0}));
    struct Item {
        int id;
        bool activeWithOne;
        bool activeWithNine;
    };
    // Closing is off with one box left and splitting is off at nine. The ten panel items stay
    // active at both counts, even 12319, whose request is then refused.
    std::vector<Item> items = {{8257, false, true}, {8258, true, false}, {8260, true, true}};
    for (int id = 12310; id <= 12319; ++id) items.push_back({id, true, true});
    for (const int count : {1, 9}) {
        // Asking for the count that is already there is a success too: the first round asks one
        // box for one panel.
        ASSERT_TRUE(body->DoWindBoxSplitNBox(static_cast<unsigned int>(count)));
        for (const Item& item : items) {
            // Emptied for each item, so that the first entry read below belongs to this item's
            // update.
            log.clear();
            juce::ApplicationCommandInfo info(item.id);
            EXPECT_TRUE(body->OnMenuUpdate(item.id, info)) << item.id;
            // A new ApplicationCommandInfo has no flags set and counts as enabled, so an inactive
            // item shows only if the body sets isDisabled.
            const bool active = (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
            EXPECT_EQ(active, count == 1 ? item.activeWithOne : item.activeWithNine) << item.id;
            // The current renderer was asked first.
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.front(), "menu" + std::to_string(item.id) + ":box0.left");
        }
    }
    // An id that neither the renderers nor the body take is answered with false, both for the
    // update and for the command.
    juce::ApplicationCommandInfo other(8261);
    EXPECT_FALSE(body->OnMenuUpdate(8261, other));
    EXPECT_FALSE(body->DoMenuCommand(8261));
    EXPECT_FALSE(body->CanMenuCommand(0));
}

TEST_F(BodyFixture, GivesBackItsSettingsToAFreshBody) {
    // The second box stores one entry for its two renderers and the third stores three. A renderer
    // without an entry gets empty settings, and the entry too many is dropped.
    body->ApplyUserSettingsToWindow(BoxSettings(
        {0.2, 0.3, 0.5},
        {{Named("a"), Named("b")}, {Named("c")}, {Named("d"), Named("e"), Named("extra")}}));
    ZKDictionary grabbed;
    body->GrabUserSettingsFromWindow(&grabbed);

    bool freshDeleted = false;
    auto* freshDocument = new TrackedDocument(&freshDeleted);
    {
        // Outlives the body declared after it, as the fixture's log does. The inner scope ends
        // both before the document is deleted.
        CallLog freshLog;
        BoxesBody fresh(freshDocument, nullptr, &freshLog);
        fresh.ApplyUserSettingsToWindow(grabbed);
        ASSERT_EQ(fresh.GetWindBoxCount(), 3);
        EXPECT_EQ(fresh.Ratios(), body->Ratios());
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(fresh.Box(i).Left().Settings() == body->Box(i).Left().Settings()) << i;
            EXPECT_TRUE(fresh.Box(i).Right().Settings() == body->Box(i).Right().Settings()) << i;
        }
        // Compared with the stored value itself: if both bodies lost their settings, the
        // comparisons between them in the loop would still pass.
        EXPECT_TRUE(fresh.Box(0).Right().Settings() == Named("b"));
        EXPECT_TRUE(fresh.Box(1).Right().Settings().IsEmpty());
        ZKDictionary again;
        fresh.GrabUserSettingsFromWindow(&again);
        // Writing, reading and writing again gives the same dictionary, so nothing is added or
        // lost by a round trip.
        EXPECT_TRUE(again == grabbed);
        EXPECT_EQ(fresh.GetCurrentWindBox(), fresh.GetWindBox(0));
        EXPECT_EQ(fresh.GetCurrentRenderer(), &fresh.Box(0).Left());
    }
    // The fresh body is gone, but the document still has its own use and must be deleted by hand.
    EXPECT_FALSE(freshDeleted);
    freshDocument->Delete();
}

TEST_F(BodyFixture, TakesNineOfTwelveStoredBoxesAndMakesOneOfNone) {
    std::vector<std::vector<ZKDictionary>> renderers;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "r" + std::to_string(i);
        renderers.push_back({Named(name.c_str())});
    }
    body->ApplyUserSettingsToWindow(BoxSettings(std::vector<double>(12, 1.0), renderers));
    ASSERT_EQ(body->GetWindBoxCount(), 9);
    for (int i = 0; i < 9; ++i) {
        const std::string name = "r" + std::to_string(i);
        EXPECT_TRUE(body->Box(i).Left().Settings() == Named(name.c_str())) << i;
    }
    // The shares are worked out over the nine boxes kept: each 1.0 becomes 1 / 9, not 1 / 12.
    ExpectRatios(std::vector<double>(9, 1.0 / 9));

    // Settings without any "Boxes" and settings with an empty list must both end in one box of the
    // full height.
    for (const ZKDictionary& settings : {ZKDictionary(), BoxSettings({})}) {
        CallLog otherLog;
        BoxesBody other(document, nullptr, &otherLog);
        other.ApplyUserSettingsToWindow(settings);
        ASSERT_EQ(other.GetWindBoxCount(), 1);
        EXPECT_EQ(other.Ratios(), std::vector<double>{1.0});
    }
}

// Settings come from files: whatever "Ratio" holds, the shares are finite, positive and sum to 1.
TEST_F(BodyFixture, ReadsOnlyUsableRatios) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    ZKValueArray boxes;
    // Nine values, as many as a body takes, so none of them is cut off before it is read.
    const std::vector<ZKValue> values = {ZKValueSetasFloat64(kNaN),
                                         ZKValueSetasFloat64(kInf),
                                         ZKValueSetasFloat64(-kInf),
                                         ZKValueSetasFloat64(0.0),
                                         ZKValueSetasFloat64(-1.0),
                                         ZKValueSetasFloat64(1e308),
                                         ZKValueSetasZKString(ZKString("0.5")),
                                         ZKValue(),
                                         ZKValueSetasFloat64(1e-300)};
    for (const ZKValue& value : values) {
        ZKDictionary box;
        // The empty value stands for a box stored with no "Ratio" at all.
        if (!value.IsEmpty()) box.SetValue("Ratio", value);
        ZKValue v;
        v.SetasZKDictionary(std::move(box));
        boxes.push_back(std::move(v));
    }
    ZKDictionary settings;
    settings.SetValue("Boxes", ZKValueSetasZKValueArray(boxes));
    body->ApplyUserSettingsToWindow(settings);
    body->NotifyWindBoxesHasChanged();
    ASSERT_EQ(body->GetWindBoxCount(), 9);
    double sum = 0.0;
    for (double ratio : body->Ratios()) {
        // The last value makes this strict: 1e-300 divided by a sum near 1e308 is far below the
        // smallest double and would come out as 0. Taken as 1 it gives about 1e-308, still above
        // 0.
        EXPECT_TRUE(std::isfinite(ratio) && ratio > 0.0) << ratio;
        sum += ratio;
    }
    EXPECT_NEAR(sum, 1.0, 1e-12);
    // The box stored with 1e308 takes nearly all the height; the others are refused as 1.
    EXPECT_GT(body->Ratios()[5], 0.99);
    // Every box can still be resized.
    for (unsigned int i = 0; i + 1 < 9; ++i)
        EXPECT_EQ(body->DoWindBoxResizing(i, 0),
                  body->GetWindBox(static_cast<int>(i))->getHeight() > 0)
            << i;

    // Stored without "Ratio" three boxes share the height in thirds.
    CallLog otherLog;
    BoxesBody other(document, nullptr, &otherLog);
    other.ApplyUserSettingsToWindow(BoxSettings({kNaN, kNaN, kNaN}));
    for (double ratio : other.Ratios()) EXPECT_NEAR(ratio, 1.0 / 3, 1e-12);
}

TEST_F(BodyFixture, RefusesToResizeABoxWithoutHeight) {
    // With no height, 10 pixels have no ratio to stand for, and dividing by the height would put
    // infinity into the shares. The request must be refused with the ratios and the level
    // untouched.
    body->setSize(400, 0);
    body->ApplyUserSettingsToWindow(BoxSettings({0.5, 0.5}));
    body->NotifyWindBoxesHasChanged();
    document->SetModified(0);
    EXPECT_FALSE(body->DoWindBoxResizing(0, 10));
    EXPECT_EQ(body->Ratios(), (std::vector<double>{0.5, 0.5}));
    EXPECT_EQ(document->ModifiedLevel(), 0u);
}

TEST_F(BodyFixture, ClosesRenderersAtOnceAndFreesTheBoxAtTheNextIdleCall) {
    body->ApplyUserSettingsToWindow(BoxSettings({0.5, 0.5}));
    // Kept across the close on purpose of the checks below: the box leaves the stack but stays
    // allocated until idlingCallback, after which this pointer must not be read.
    CBWindBox* closed = body->GetWindBox(1);
    log.clear();
    ASSERT_TRUE(body->DoWindBoxClose(1));
    EXPECT_EQ(log, (CallLog{"close:box1.right", "close:box1.left"}));
    EXPECT_EQ(body->getIndexOfChildComponent(closed), -1);
    EXPECT_EQ(body->GetWindBoxesToFreeCount(), 1);
    EXPECT_EQ(body->Box(0).Left().GetWindow(), body.get());
    EXPECT_EQ(static_cast<TestBox*>(closed)->Left().GetWindow(), nullptr);
    log.clear();
    body->idlingCallback();
    EXPECT_EQ(body->GetWindBoxesToFreeCount(), 0);
    // The waiting box is freed before the remaining renderers get their idle call, and its
    // renderers go before the box itself, right then left.
    const CallLog expected{"delete:box1.right", "delete:box1.left", "delete:box1", "idle:box0.left",
                           "idle:box0.right"};
    EXPECT_EQ(log, expected);
}

TEST_F(BodyFixture, ABoxClosedFromItsOwnResizerLivesUntilTheIdleCall) {
    body->ApplyUserSettingsToWindow(BoxSettings({0.5, 0.5}));
    body->NotifyWindBoxesHasChanged();
    // The resizer is part of the box it closes. Freeing that box inside the double click would
    // destroy the resizer while its own mouse handler is still running.
    CBWindBoxResizer& resizer = body->Box(0).Resizer();
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    DeliverMouse(resizer, kJCMouseDown, {5, 5}, left);
    DeliverMouse(resizer, kJCMouseUp, {5, 5}, left);
    // A single press and release on the resizer must not close anything; only the double click
    // does.
    ASSERT_EQ(body->GetWindBoxCount(), 2);
    log.clear();
    DeliverMouse(resizer, kJCMouseDoubleClick, {5, 5},
                 juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
    ASSERT_EQ(body->GetWindBoxCount(), 1);
    EXPECT_EQ(log, (CallLog{"close:box0.right", "close:box0.left"}));
    // The resizer still stands: its box is freed only now.
    EXPECT_FALSE(resizer.IsPressed());
    log.clear();
    body->idlingCallback();
    EXPECT_NE(std::find(log.begin(), log.end(), "delete:box0"), log.end());
}

TEST_F(BodyFixture, DestroyedItDeletesEveryBoxAndTheDocumentOnlyItHeld) {
    body->ApplyUserSettingsToWindow(BoxSettings({0.25, 0.25, 0.5}));
    ASSERT_TRUE(body->DoWindBoxClose(1));
    // This comes to 11. The terms count three boxes, not two, because the closed one still waits
    // to be freed and keeps its uses until then.
    EXPECT_EQ(document->UseCount(), 1 + 1 + 2 * 3 + 3);
    // The document's own use goes; the views keep it alive.
    document->ReleaseUse();
    EXPECT_FALSE(deleted);
    log.clear();
    // Drops the last uses, so the document dies here and TearDown skips its Delete. The closed box
    // never saw an idle call; the body's destruction must free it too.
    body.reset();
    EXPECT_TRUE(deleted);
    for (const char* box : {"delete:box0", "delete:box1", "delete:box2"})
        EXPECT_NE(std::find(log.begin(), log.end(), box), log.end()) << box;
}

// A tree has 31 view clients: boxes set to one and back to nine within one tick must leave
// every renderer with a client of its own.
TEST_F(BodyFixture, NineBoxesToOneAndBackLeaveEveryRendererAClient) {
    body->ApplyUserSettingsToWindow(BoxSettings({1.0}));
    ASSERT_TRUE(body->DoWindBoxSplitNBox(9));
    ASSERT_TRUE(body->DoWindBoxSplitNBox(1));
    // Nine boxes have 18 renderers, and the 8 boxes just closed still hold 16 that await the idle
    // call. Together that is 34, more than the 31 clients, so a renderer has to give its client
    // back when closed, not when deleted.
    ASSERT_TRUE(body->DoWindBoxSplitNBox(9));
    std::vector<ZKNSClientID> clients;
    for (RecordingRenderer* renderer : body->Renderers()) {
        EXPECT_NE(renderer->GetNSClient(), kZKNullNSClientID) << renderer->Name();
        clients.push_back(renderer->GetNSClient());
    }
    // Sorted first because std::unique only drops equal neighbours; an unchanged end then means
    // that no two renderers share a client.
    std::sort(clients.begin(), clients.end());
    EXPECT_EQ(std::unique(clients.begin(), clients.end()), clients.end());
    // Deletes the 16 old renderers, whose former clients may have new owners by now. Their
    // deletion must not unregister those, which the loop below checks.
    body->idlingCallback();
    for (RecordingRenderer* renderer : body->Renderers())
        EXPECT_EQ(document->Tree()->NState().GetRegisteredGUIClient(
                      static_cast<const CBRenderer*>(renderer)),
                  renderer->GetNSClient());
}

TEST_F(BodyFixture, PassesTreeActionsAndEditsToEveryRenderer) {
    body->ApplyUserSettingsToWindow(BoxSettings({0.5, 0.5}));
    log.clear();
    ZKTreeActionParam param(document->Tree());
    body->ListenToGandler(param);
    // The order is part of the check: boxes from the top, and the left renderer before the right
    // in each.
    EXPECT_EQ(log, (CallLog{"gandler:box0.left", "gandler:box0.right", "gandler:box1.left",
                            "gandler:box1.right"}));

    // An edit still in progress is shown by the renderers and recorded nowhere.
    log.clear();
    ZKGUIEvent event{};
    event.inProgress = 1;
    event.actionName = "Change Colour";
    // The selection is empty, yet the four renderers must hear of the edit.
    body->OnEditingTreeSelObjectsContent(event, kZKNullTreeSel);
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(),
                      [](const std::string& s) { return s.rfind("editing-in-progress:", 0) == 0; }),
        4);
    for (RecordingRenderer* renderer : body->Renderers())
        EXPECT_EQ(renderer->HeardInProgress(), 1) << renderer->Name();
    // No reset precedes this, so it also requires that applying the settings left the level at 0.
    EXPECT_EQ(document->ModifiedLevel(), 0u);
}

TEST_F(BodyFixture, MovesTheCurrentRendererAndItsHilite) {
    body->ApplyUserSettingsToWindow(BoxSettings({0.5, 0.5}));
    EXPECT_TRUE(body->HasSeveralRenderersShown());
    RecordingRenderer& target = body->Box(1).Right();
    body->SetCurrentRendererTarget(&target, false);
    EXPECT_EQ(body->GetCurrentWindBox(), body->GetWindBox(1));
    EXPECT_TRUE(target.IsCurrentRendererTarget());
    EXPECT_FALSE(body->Box(0).Left().IsCurrentRendererTarget());
    // Becoming current changes how the renderer is drawn, so it must have a refresh pending.
    EXPECT_GE(target.GetRefreshState(), 1);
    EXPECT_EQ(body->FindWindBoxFromRenderer(&target), body->GetWindBox(1));
    EXPECT_TRUE(body->IsLastWindBox(body->GetWindBox(1)));
    EXPECT_EQ(body->GetWindBoxIndex(nullptr), -1);

    // A press on another renderer makes it current, activating it once.
    RecordingRenderer& other = body->Box(0).Left();
    other.mouseEvent(JCMouseEvent(
        MakeMouseEvent(other, {3, 3}, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)),
        kJCMouseDown));
    EXPECT_EQ(body->GetCurrentRenderer(), &other);
}

}  // namespace
