// Pastes into a Score's view, made with the user's clicks and keys on the display: a model copied
// in a Library's window lands in sight at the default size, whatever the Score's view selected
// meanwhile; a symbol copied from one Score lands in the other at the place it had where it was
// copied. "Serial": the clicks and keys go where the display sends them, which another program's
// window on the shared test display could change, so they run alone. One case a process.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/CApplication.h"
#include "app/CDocWindow.h"
#include "app/CDocument.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/start/WKLibStart.h"
#include "graphics/geometry/ZGAffineTransform.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/plugin/ZKObject.h"
#include "objects/shapes/ZKObjectShape.h"
#include "tests/app/AppHarness.h"
#include "tests/app/DisplayWindows.h"
#include "tests/kernel/FileTestSupport.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/selections/ZKTreePasteboard.h"
#include "tree/states/ZKTreeNState.h"
#include "views/base/CBRendScale.h"
#include "views/library/CLRenderer.h"
#include "views/library/CLWindBox.h"
#include "views/library/CLWindow.h"
#include "views/score/CSRendLayer.h"
#include "views/score/CSWindow.h"

namespace {

const juce::ModifierKeys kCtrl(juce::ModifierKeys::commandModifier);
// The size a model pasted without a place of its own takes in the view, in pixels.
constexpr double kDefaultSize = 80.0;

// A rectangle in a view's pixels, y down as JUCE counts them.
struct PixelRect {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

// The shape's map bounds as the view shows them.
PixelRect ShownAt(const CSRendLayer& view, const ZKNode* shape) {
    const ZGRect bounds = ZKObjectShape::GetMapBounds(shape->Object());
    const ZGAffineTransform mapToCtx = view.GetMapToCtxTransform();
    const ZGPoint a = ZGAffineTransformApply(mapToCtx, ZGPoint{bounds.x0, bounds.y0});
    const ZGPoint b = ZGAffineTransformApply(mapToCtx, ZGPoint{bounds.x1, bounds.y1});
    const double height = view.getHeight();
    return {std::min(a.x, b.x), height - std::max(a.y, b.y), std::max(a.x, b.x),
            height - std::min(a.y, b.y)};
}

std::string Describe(const PixelRect& r) {
    char text[120];
    std::snprintf(text, sizeof(text), "(%.1f, %.1f)-(%.1f, %.1f), %.1f x %.1f px", r.left, r.top,
                  r.right, r.bottom, r.right - r.left, r.bottom - r.top);
    return text;
}

// The Score's first symbol layer.
ZKNode* SymbolLayerOf(CDocument& score) {
    for (ZKNode* node : score.Tree()->Nodes()) {
        if (node->Object() != nullptr &&
            node->Object()->IsKindOf(ZKObjectLayerSymbol::_ClassQCastFlag()))
            return node;
    }
    return nullptr;
}

// The application started, and Scores over a 12 s tone in the room beside the rubrics, each made
// by the New Score command as a user makes one.
class AppPasteSerial : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareHarnessFolders();
        sound = folder / "twelve.wav";
        ASSERT_TRUE(WriteToneWav(sound, 12.0));
        ASSERT_EQ(harness.Start(), 0);
        ASSERT_TRUE(harness.WaitUntilStarted());
    }

    // The part of the room beside the rubrics from the share `from` of its width (or, not
    // across, of its height) to `to`: the windows of a case stand side by side, so that a click
    // on one never lands on another.
    static juce::Rectangle<int> RoomPart(double from, double to, bool across) {
        const juce::Rectangle<int> room = RoomBesideRubrics();
        const int size = across ? room.getWidth() : room.getHeight();
        const int start = (across ? room.getX() : room.getY()) + static_cast<int>(size * from);
        const int end = (across ? room.getX() : room.getY()) + static_cast<int>(size * to);
        return across ? room.withLeft(start).withRight(end) : room.withTop(start).withBottom(end);
    }

    // A new Score in the window's place, its layer view laid out; the view, or null.
    CSRendLayer* NewScore(const juce::Rectangle<int>& place) {
        CDocument* score = harness.NewScoreOverSound(sound);
        if (score == nullptr) return nullptr;
        score->GetDocWindow()->setBounds(place);
        auto* body = dynamic_cast<CSWindow*>(score->GetDocWindow()->GetBody());
        CSRendLayer* view = body != nullptr ? body->GetRendLayer(0u) : nullptr;
        const bool shown = view != nullptr && harness.WaitFor("the Score's view on screen", [&] {
            return view->isShowing() && view->getWidth() > 150 && view->getHeight() > 150;
        });
        EXPECT_TRUE(shown);
        return shown ? view : nullptr;
    }

    // A Library of the built-in models (the test vector's among them) written to a file and
    // opened as File > Open opens it, in the window's place with its folders open; its view, or
    // null.
    CLRenderer* OpenLibrary(const juce::Rectangle<int>& place) {
        const std::string path = folder / "Models.zkl";
        auto* models = new WKDocument(kWKDocumentTypeLibrary, kWKDocumentFlagNotRegistered);
        bool canceled = false;
        const bool written = WKLibStart::BuildTreeOfDefaultShapes(models) == 0 &&
                             models->DoDocumentSaveAs(ZKFilePath(path.c_str()), 0, &canceled) == 0;
        models->Delete();
        EXPECT_TRUE(written) << path;
        WKGandlerParam open(nullptr);
        open.WithOptionAsZKFilePath("DocPath", ZKFilePath(path.c_str()));
        if (!written || WKGandler::sShared.DoCmd_DocumentOpen(open, true) != 0) return nullptr;
        CDocument* library = harness.App().GetActiveDocument();
        auto* body = library != nullptr
                         ? dynamic_cast<CLWindow*>(library->GetDocWindow()->GetBody())
                         : nullptr;
        if (body == nullptr || !harness.WaitForSetup(*library)) return nullptr;
        library->GetDocWindow()->setBounds(place);
        CLRenderer& view = body->GetLibraryBox(0)->GetRenderer();
        for (ZKNode* f = view.GetRoot()->Sub(); f != nullptr; f = f->Next())
            view.DoToggleOpenFolder(f);
        view.RefreshIfNeeded();
        const ::testing::AssertionResult shown = harness.WaitFor(
            "the Library's models on screen",
            [&] { return view.isShowing() && ModelShownAt(view, "Test Vector").x >= 0; });
        EXPECT_TRUE(shown);
        return shown ? &view : nullptr;
    }

    // A test vector symbol over the pixels of the view (y down), added to the Score's symbol
    // layer as the pencil adds one; its node.
    ZKNode* AddSymbolOver(CSRendLayer& view, const juce::Rectangle<int>& pixels) {
        CDocument* score = dynamic_cast<CDocument*>(view.GetDocument());
        ZKNode* layer = score != nullptr ? SymbolLayerOf(*score) : nullptr;
        if (layer == nullptr) return nullptr;
        const ZGAffineTransform ctxToMap = ZGAffineTransformInvert(view.GetMapToCtxTransform());
        const double height = view.getHeight();
        const ZGPoint a = ZGAffineTransformApply(
            ctxToMap, ZGPoint{static_cast<double>(pixels.getX()), height - pixels.getBottom()});
        const ZGPoint b = ZGAffineTransformApply(
            ctxToMap, ZGPoint{static_cast<double>(pixels.getRight()), height - pixels.getY()});
        char args[200];
        std::snprintf(args, sizeof(args), "-bounds:(%.17g;%.17g;%.17g;%.17g)", a.x, a.y, b.x, b.y);
        ZKObject* object = ZKNewWithArgsText<ZKObject>(ZKClassIDFromText("tstVect"), args);
        if (object == nullptr || score->TreeHandler().DoEasyAddNewObject(&object, layer->Object(),
                                                                         kZKLinkModeLastChild) != 0)
            return nullptr;
        return object->Node();
    }

    // The window in front with the display's keyboard, as a click on it leaves it.
    ::testing::AssertionResult HoldTheKeyboard(juce::Component& window) {
        auto* top = dynamic_cast<juce::TopLevelWindow*>(window.getTopLevelComponent());
        if (top == nullptr) return ::testing::AssertionFailure() << "no window";
        top->toFront(true);
        return harness.WaitFor("the window to hold the display's keyboard", [top] {
            if (!top->isActiveWindow()) top->toFront(true);
            return top->isActiveWindow();
        });
    }

    // A click on the display at the view's point, once its window holds the keyboard: the
    // view's selection follows it.
    ::testing::AssertionResult ClickInView(CSRendLayer& view, juce::Point<int> at) {
        if (::testing::AssertionResult held = HoldTheKeyboard(view); !held) return held;
        if (!ClickOnDisplay(view, at))
            return ::testing::AssertionFailure() << "the display makes no clicks";
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult Selected(CSRendLayer& view, const ZKNode* node, bool selected) {
        return harness.WaitFor(
            selected ? "the click to select the symbol"
                     : "the click to leave the symbol unselected",
            [&] { return node->NState().IsSelected(view.GetNSClient()) == selected; });
    }

    // Ctrl+V typed on the display into the view's window: the one node pasted into the layer,
    // or null.
    ZKNode* PasteInto(CSRendLayer& view, ZKNode* layer) {
        const std::vector<ZKNode*> before = ChildrenOf(layer);
        EXPECT_TRUE(TypeOnDisplay(juce::KeyPress('v', kCtrl, 0)));
        const bool pasted = harness.WaitFor("Ctrl+V to paste into the Score", [&] {
            return ChildrenOf(layer).size() == before.size() + 1;
        });
        EXPECT_TRUE(pasted);
        if (!pasted) return nullptr;
        harness.RunLoop(50);
        SaveScreenshotPicture(view.getTopLevelComponent()->createComponentSnapshot(
                                  view.getTopLevelComponent()->getLocalBounds(), true),
                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        return ChildrenOf(layer).back();
    }

    TestFolder folder;
    std::string sound;
    AppHarness harness;
};

// A symbol of the Score clicked, then a model clicked in a Library's window and copied with
// Ctrl+C, then a click on an empty part of the Score's view, which leaves nothing selected there,
// and Ctrl+V: the model lands in the view, at the default size, not as a speck at the Score's
// origin.
TEST_F(AppPasteSerial, ALibraryModelPastedAfterAClickInTheScoreLandsInSightAtTheDefaultSize) {
    CSRendLayer* view = NewScore(RoomPart(0.0, 0.6, true));
    ASSERT_NE(view, nullptr);
    CDocument* score = dynamic_cast<CDocument*>(view->GetDocument());
    ASSERT_NE(score, nullptr);
    ZKNode* layer = SymbolLayerOf(*score);
    ASSERT_NE(layer, nullptr);
    const int w = view->getWidth();
    const int h = view->getHeight();
    ZKNode* symbol = AddSymbolOver(*view, {w / 2, h / 3, w / 6, h / 4});
    ASSERT_NE(symbol, nullptr);
    ASSERT_TRUE(ClickInView(*view, {w / 2 + w / 12, h / 3 + h / 8}));
    ASSERT_TRUE(Selected(*view, symbol, true));

    CLRenderer* modelView = OpenLibrary(RoomPart(0.6, 1.0, true));
    ASSERT_NE(modelView, nullptr);
    const juce::Point<int> modelAt = ModelShownAt(*modelView, "Test Vector");
    ASSERT_TRUE(HoldTheKeyboard(*modelView));
    ASSERT_TRUE(ClickOnDisplay(*modelView, modelAt));
    const CBRendScale& scale = modelView->GetScale();
    const ZKNode* model = modelView->FindNodeAtMapPos(
        ZGPoint{modelAt.x * scale.GetMapUnitsPerPixel().x + scale.GetCurrentMapBounds().x0,
                (modelView->getHeight() - modelAt.y) * scale.GetMapUnitsPerPixel().y +
                    scale.GetCurrentMapBounds().y0});
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(harness.WaitFor("the click to select the model", [&] {
        return model->NState().IsSelected(modelView->GetNSClient());
    }));
    ZKTreePasteboard::sShared.Clear();
    ASSERT_TRUE(TypeOnDisplay(juce::KeyPress('c', kCtrl, 0)));
    ASSERT_TRUE(harness.WaitFor("Ctrl+C to copy the model",
                                [] { return ZKTreePasteboard::sShared.TopNodeCount() == 1u; }));

    // Away from the symbol, in the lower left of the view.
    ASSERT_TRUE(ClickInView(*view, {w / 8, h - h / 8}));
    ASSERT_TRUE(Selected(*view, symbol, false));
    ZKNode* pasted = PasteInto(*view, layer);
    ASSERT_NE(pasted, nullptr);
    const PixelRect shown = ShownAt(*view, pasted);
    EXPECT_NEAR(shown.right - shown.left, kDefaultSize, 1.0) << Describe(shown);
    EXPECT_NEAR(shown.bottom - shown.top, kDefaultSize, 1.0) << Describe(shown);
    EXPECT_TRUE(shown.left >= 0.0 && shown.top >= 0.0 && shown.right <= w && shown.bottom <= h)
        << Describe(shown) << " in a view of " << w << " x " << h;
}

// A symbol clicked in one Score and copied with Ctrl+C; in a second Score of the same size over
// the same sound, a symbol clicked and then an empty part of the view, and Ctrl+V: the copy stands
// where the symbol stood in the first Score, at its time and frequency and size.
TEST_F(AppPasteSerial, ASymbolPastedIntoAnotherScoreKeepsItsPlace) {
    CSRendLayer* first = NewScore(RoomPart(0.0, 0.5, false));
    ASSERT_NE(first, nullptr);
    CSRendLayer* second = NewScore(RoomPart(0.5, 1.0, false));
    ASSERT_NE(second, nullptr);
    const int w = first->getWidth();
    const int h = first->getHeight();
    ASSERT_EQ(second->getWidth(), w);
    ASSERT_EQ(second->getHeight(), h);
    ZKNode* copied = AddSymbolOver(*first, {w / 3, h / 4, w / 5, h / 3});
    ASSERT_NE(copied, nullptr);
    ZKNode* other = AddSymbolOver(*second, {w / 2, h / 2, w / 6, h / 5});
    ASSERT_NE(other, nullptr);

    ASSERT_TRUE(ClickInView(*first, {w / 3 + w / 10, h / 4 + h / 6}));
    ASSERT_TRUE(Selected(*first, copied, true));
    ZKTreePasteboard::sShared.Clear();
    ASSERT_TRUE(TypeOnDisplay(juce::KeyPress('c', kCtrl, 0)));
    ASSERT_TRUE(harness.WaitFor("Ctrl+C to copy the symbol",
                                [] { return ZKTreePasteboard::sShared.TopNodeCount() == 1u; }));

    ASSERT_TRUE(ClickInView(*second, {w / 2 + w / 12, h / 2 + h / 10}));
    ASSERT_TRUE(Selected(*second, other, true));
    ASSERT_TRUE(ClickInView(*second, {w / 8, h - h / 8}));
    ASSERT_TRUE(Selected(*second, other, false));
    CDocument* score = dynamic_cast<CDocument*>(second->GetDocument());
    ASSERT_NE(score, nullptr);
    ZKNode* pasted = PasteInto(*second, SymbolLayerOf(*score));
    ASSERT_NE(pasted, nullptr);
    const ZGRect from = ZKObjectShape::GetMapBounds(copied->Object());
    const ZGRect to = ZKObjectShape::GetMapBounds(pasted->Object());
    const ZGPoint& perPixel = second->GetScale().GetMapUnitsPerPixel();
    EXPECT_NEAR(to.x0, from.x0, perPixel.x);
    EXPECT_NEAR(to.x1, from.x1, perPixel.x);
    EXPECT_NEAR(to.y0, from.y0, perPixel.y);
    EXPECT_NEAR(to.y1, from.y1, perPixel.y);
    const PixelRect was = ShownAt(*first, copied);
    const PixelRect is = ShownAt(*second, pasted);
    EXPECT_NEAR(is.left, was.left, 1.0) << Describe(is) << " for " << Describe(was);
    EXPECT_NEAR(is.top, was.top, 1.0) << Describe(is) << " for " << Describe(was);
    EXPECT_NEAR(is.right, was.right, 1.0) << Describe(is) << " for " << Describe(was);
    EXPECT_NEAR(is.bottom, was.bottom, 1.0) << Describe(is) << " for " << Describe(was);
}

}  // namespace
