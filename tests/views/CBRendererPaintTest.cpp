// The renderer's layered drawing: what each pending state rebuilds, and that whatever the
// sequence of scrolls, requests and resizes, the view shows what a fresh full redraw shows.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "LayeredRenderer.h"
#include "ViewsTestSupport.h"
#include "graphics/offscreen/ZGOffScreen.h"
#include "widgets/controls/JCScrollbar.h"

namespace {

// Paints a LayeredRenderer into a bitmap, makes it pending work by a scroll, a request or a
// resize, paints again, and checks the result in two ways. The renderer's log of draw calls shows
// that no more was redrawn than the pending state asks, and a pixel comparison with a newly made
// renderer shows that no less was. Most tests follow one order: a first paint to leave the idle
// state, ClearCalls, the request, a second paint, then the checks. Requests only add up in the
// renderer's state, and it is the paint that spends them. The table-driven and seeded tests reuse
// the same fixture.
constexpr unsigned int kLayered = kCBScaleZoomable | kCBRendClearBeforeDrawing;

// Each test gets its own document, to which the renderers hold a plain pointer. The renderers are
// locals of the test body, so they are gone before the fixture's destructor calls Delete; a
// renderer kept as a member of a derived fixture would outlive the document.
struct PaintFixture : ::testing::Test {
    PaintFixture() : document(new TrackedDocument(nullptr)) {}
    ~PaintFixture() override { document->Delete(); }

    // A renderer of that size painted once.
    std::unique_ptr<LayeredRenderer> Make(unsigned int options, unsigned int buffers, int width,
                                          int height, const ViewPicture& picture) {
        // The size must come before the paint, because the resize builds the items and the layout
        // that the paint draws. The renderer comes back idle, with its first draw calls still in
        // the log, so callers use ClearCalls before they count.
        auto renderer = std::make_unique<LayeredRenderer>(document, nullptr, options, buffers);
        renderer->nativeViewResized({static_cast<double>(width), static_cast<double>(height)});
        picture.Paint(*renderer);
        return renderer;
    }

    // What a new renderer with the same buffers shows at the same place.
    int64_t DifferenceFromFresh(const LayeredRenderer& renderer, const ViewPicture& picture,
                                unsigned int options) {
        // Gives a second renderer the same buffer count, margins, size and map origin, paints it
        // once and counts the pixels that differ, so 0 means that the kept and shifted pixels are
        // as good as new ones. The options must be those of the renderer under test. Its
        // background colour is not carried over, so a test that changes it cannot compare this
        // way.
        ViewPicture fresh(picture.Width(), picture.Height());
        auto other = std::make_unique<LayeredRenderer>(document, nullptr, options,
                                                       renderer.GetOffScreenCount());
        // Margins are copied per buffer and before the resize, so that the other renderer's
        // buffers are first made at the same size as the ones compared.
        for (unsigned int i = 0; i < renderer.GetOffScreenCount(); ++i) {
            const ZGSize margin = renderer.GetOffScreenExsetMargin(i);
            other->SetupOffScreenExsetMargin(i, static_cast<unsigned int>(margin.width),
                                             static_cast<unsigned int>(margin.height));
        }
        other->nativeViewResized(renderer.GetScale().GetCurrentCtxSize());
        other->RefreshIfNeeded();
        // The origin is set on the scale before the first paint, so the other renderer draws whole
        // at this place and has no earlier picture to shift. It is read back because two pictures
        // of different places would make the count meaningless.
        other->GetScale().SetCurrentMapOrigin(renderer.GetScale().GetCurrentMapOrigin(), nullptr);
        EXPECT_EQ(other->GetScale().GetCurrentMapOrigin(),
                  renderer.GetScale().GetCurrentMapOrigin());
        fresh.Paint(*other);
        return CountDifferentPixels(picture.Bitmap(), fresh.Bitmap());
    }

    WKDocument* document;
};

TEST_F(PaintFixture, FirstPaintBuildsEverythingAndEndsIdle) {
    ViewPicture picture(800, 500);
    auto renderer = std::make_unique<LayeredRenderer>(document, nullptr, kLayered, 2);
    // A new renderer starts in the initial state before it has a size. The resize then builds the
    // items and the layout once but draws no buffer, so the state stays initial until the paint.
    EXPECT_EQ(renderer->GetRefreshState(), kCBRendStateInitial);
    renderer->nativeViewResized({800.0, 500.0});
    EXPECT_EQ(renderer->ItemsBuilt(), 1);
    EXPECT_EQ(renderer->BoundsBuilt(), 1);
    // The bars were filled for the new layout: the scale's change is spent.
    EXPECT_FALSE(renderer->GetScale().HasChanged());
    EXPECT_EQ(renderer->GetRefreshState(), kCBRendStateInitial);
    picture.Paint(*renderer);
    EXPECT_EQ(renderer->GetRefreshState(), kCBRendStateNone);
    // One call for each buffer, the bottom one first: the top buffer starts from a copy of the one
    // below, so that one has to be finished by then.
    ASSERT_EQ(renderer->Calls().size(), 2u);
    EXPECT_EQ(renderer->Calls()[0].buffer, 0u);
    EXPECT_EQ(renderer->Calls()[1].buffer, 1u);
    for (unsigned int i = 0; i < 2; ++i) {
        EXPECT_EQ(renderer->GetOffScreen(i)->BitmapSize(), (ZGSize{800.0, 500.0}));
        EXPECT_EQ(renderer->CallsOf(i)[0], (ZGRect{0.0, 0.0, 800.0, 500.0}));
    }
    // Guards the comparison below, since two blank pictures would also differ in 0 pixels.
    EXPECT_GT(CountColours(picture.Bitmap()), 20);
    EXPECT_EQ(DifferenceFromFresh(*renderer, picture, kLayered), 0);
}

TEST_F(PaintFixture, RequestsKeepTheHighestState) {
    ViewPicture picture(400, 300);
    auto renderer = Make(kLayered, 2, 400, 300, picture);
    // The second, lower request must not replace the first, or the top buffer's redraw would be
    // lost.
    renderer->NeedsRefresh(kCBRendStateLastBuffer, false);
    renderer->NeedsRefresh(kCBRendStateInPlace, false);
    EXPECT_EQ(renderer->GetRefreshState(), kCBRendStateLastBuffer);
    // The refresh step prepares items and layout only. The buffers are still to be drawn, so the
    // state has to survive it and wait for the paint.
    renderer->RefreshIfNeeded();
    EXPECT_EQ(renderer->GetRefreshState(), kCBRendStateLastBuffer);
}

TEST_F(PaintFixture, ShortScrollRedrawsOneStripPerBufferLongOneRedrawsAll) {
    ViewPicture picture(800, 500);
    auto renderer = Make(kLayered, 2, 800, 500, picture);
    renderer->ClearCalls();
    // The 100 pixels scrolled move the kept picture left, so 700 of the 800 columns are reused and
    // only x from 700 to 800 is drawn again, in both buffers.
    renderer->ImmediateRefreshScrollTo({100.0, 0.0}, false);
    EXPECT_EQ(renderer->GetScrollDelta(), (ZGPoint{100.0, 0.0}));
    picture.Paint(*renderer);
    ASSERT_EQ(renderer->Calls().size(), 2u);
    for (unsigned int i = 0; i < 2; ++i) {
        ASSERT_EQ(renderer->CallsOf(i).size(), 1u);
        EXPECT_EQ(renderer->CallsOf(i)[0], (ZGRect{700.0, 0.0, 800.0, 500.0}));
    }
    EXPECT_EQ(DifferenceFromFresh(*renderer, picture, kLayered), 0);

    renderer->ClearCalls();
    // The delta is counted from the last paint: 700 - 100 = 600, not 700. A strip 200 pixels wide
    // would still overlap, yet a scroll this long redraws each buffer whole instead of shifting
    // it.
    renderer->ImmediateRefreshScrollTo({700.0, 0.0}, false);
    EXPECT_EQ(renderer->GetScrollDelta(), (ZGPoint{600.0, 0.0}));
    picture.Paint(*renderer);
    ASSERT_EQ(renderer->Calls().size(), 2u);
    for (unsigned int i = 0; i < 2; ++i)
        EXPECT_EQ(renderer->CallsOf(i)[0], (ZGRect{0.0, 0.0, 800.0, 500.0}));
    EXPECT_EQ(DifferenceFromFresh(*renderer, picture, kLayered), 0);
}

TEST_F(PaintFixture, AScrollbarMoveIsAPendingScrollByTheScalesShift) {
    ViewPicture picture(800, 500);
    auto renderer = std::make_unique<LayeredRenderer>(document, nullptr, kLayered, 2);
    JCScrollbar horizontal(kJCOrientationHorizontal);
    JCScrollbar vertical(kJCOrientationVertical);
    JCScrollbar stranger(kJCOrientationHorizontal);
    for (JCScrollbar* bar : {&horizontal, &vertical, &stranger}) bar->setVisible(true);
    renderer->AttachScrollbars(&horizontal, &vertical);
    renderer->nativeViewResized({800.0, 500.0});
    picture.Paint(*renderer);
    // The bar's limit is the map's width and its thumb is as long as the view is wide, so one unit
    // on the bar is one pixel here. The deltas and strips below rely on that.
    ASSERT_EQ(horizontal.getMaximumRangeLimit(), LayeredRenderer::kMapWidth);
    ASSERT_EQ(horizontal.getCurrentRangeSize(), 800.0);

    // Moving a bar's thumb is the user's scroll: it reaches the view through JUCE's listener.
    const ZGPoint before = renderer->GetScale().GetCurrentMapOrigin();
    renderer->ClearCalls();
    // The synchronous notification calls the listener before setCurrentRange returns, so the state
    // can be checked at once without running the message loop.
    horizontal.setCurrentRange(horizontal.getCurrentRangeStart() + 150.0,
                               horizontal.getCurrentRangeSize(), juce::sendNotificationSync);
    EXPECT_EQ(renderer->GetRefreshState(), kCBRendStateScrolled);
    EXPECT_EQ(renderer->GetScale().GetCurrentMapOrigin(), (ZGPoint{before.x + 150.0, before.y}));
    EXPECT_EQ(renderer->GetScrollDelta(), (ZGPoint{150.0, 0.0}));
    picture.Paint(*renderer);
    // The strip starts at 800 - 150 = 650.
    for (unsigned int i = 0; i < 2; ++i) {
        ASSERT_EQ(renderer->CallsOf(i).size(), 1u);
        EXPECT_EQ(renderer->CallsOf(i)[0], (ZGRect{650.0, 0.0, 800.0, 500.0}));
    }
    EXPECT_EQ(DifferenceFromFresh(*renderer, picture, kLayered), 0);

    // The vertical bar runs top down over a map whose y grows upward: its thumb moved up is a
    // scroll toward larger map y.
    const ZGPoint middle = renderer->GetScale().GetCurrentMapOrigin();
    renderer->ClearCalls();
    vertical.setCurrentRange(vertical.getCurrentRangeStart() - 80.0, vertical.getCurrentRangeSize(),
                             juce::sendNotificationSync);
    EXPECT_EQ(renderer->GetRefreshState(), kCBRendStateScrolled);
    EXPECT_EQ(renderer->GetScale().GetCurrentMapOrigin(), (ZGPoint{middle.x, middle.y + 80.0}));
    EXPECT_EQ(renderer->GetScrollDelta(), (ZGPoint{0.0, 80.0}));
    picture.Paint(*renderer);
    for (unsigned int i = 0; i < 2; ++i) {
        ASSERT_EQ(renderer->CallsOf(i).size(), 1u);
        // Only the size of the strip is checked, 80 rows over the full width. Whether it lies at
        // the correct edge shows in the pixel comparison, as a strip drawn at the wrong one would
        // leave stale rows.
        EXPECT_EQ(renderer->CallsOf(i)[0].Width(), 800.0);
        EXPECT_EQ(renderer->CallsOf(i)[0].Height(), 80.0);
    }
    EXPECT_EQ(DifferenceFromFresh(*renderer, picture, kLayered), 0);

    // A bar the scale does not hold moves nothing.
    stranger.setRangeLimits(0.0, 3000.0, juce::dontSendNotification);
    // The listener is added by hand so that the move does reach the renderer, which then has to
    // tell the bar from its own two. Without this the checks below would hold simply because
    // nobody heard the move.
    stranger.addListener(renderer.get());
    stranger.setCurrentRange(400.0, 800.0, juce::sendNotificationSync);
    stranger.removeListener(renderer.get());
    EXPECT_EQ(renderer->GetRefreshState(), kCBRendStateNone);
    EXPECT_EQ(renderer->GetScale().GetCurrentMapOrigin(), (ZGPoint{middle.x, middle.y + 80.0}));
    // The bars are declared after the renderer and so are destroyed before it. Detaching them
    // keeps the renderer from holding pointers to bars that are gone.
    renderer->AttachScrollbars(nullptr, nullptr);
}

TEST_F(PaintFixture, LastBufferStateRedrawsOnlyTheTopBufferOverACopy) {
    ViewPicture picture(600, 400);
    auto renderer = Make(kLayered, 2, 600, 400, picture);
    renderer->ClearCalls();
    renderer->ImmediateRefresh(kCBRendStateLastBuffer, false);
    picture.Paint(*renderer);
    ASSERT_EQ(renderer->Calls().size(), 1u);
    EXPECT_EQ(renderer->Calls()[0].buffer, 1u);
    // Without the copy of buffer 0 the top buffer would show only the diamonds.
    EXPECT_EQ(DifferenceFromFresh(*renderer, picture, kLayered), 0);

    // With a single buffer the last one is also the bottom one. There is nothing below to copy, so
    // it is drawn whole.
    ViewPicture single(600, 400);
    auto alone = Make(kLayered, 1, 600, 400, single);
    alone->ClearCalls();
    alone->ImmediateRefresh(kCBRendStateLastBuffer, false);
    single.Paint(*alone);
    ASSERT_EQ(alone->Calls().size(), 1u);
    EXPECT_EQ(alone->Calls()[0].rect, (ZGRect{0.0, 0.0, 600.0, 400.0}));
}

// What one pending state rebuilds at the next refresh and paint of a view already shown.
struct StateWork {
    CBRendState state;
    unsigned int buffers;
    std::vector<unsigned int> redrawn;  // the buffers redrawn whole, in order
    int items;                          // item rebuilds
    int bounds;                         // layouts
};

// Read by rising cost: a highlight repaints from the kept buffers, the buffer states redraw
// pixels, the bounds states add a layout, and the items and initial states add an item rebuild on
// top. The buffers in each row are listed bottom first, because the test compares the order too. A
// row with 0 buffers expects one call, logged as buffer 0.
const StateWork kStateWork[] = {
    {kCBRendStateHilite, 2, {}, 0, 0},
    {kCBRendStateHilite, 1, {}, 0, 0},
    // Without buffers every paint draws the items into the view.
    {kCBRendStateHilite, 0, {0}, 0, 0},
    {kCBRendStateInPlace, 2, {0, 1}, 0, 0},
    {kCBRendStateLastBuffer, 2, {1}, 0, 0},
    {kCBRendStateLastBuffer, 1, {0}, 0, 0},
    {kCBRendStateAllBuffers, 2, {0, 1}, 0, 0},
    {kCBRendStateAllBuffers, 1, {0}, 0, 0},
    {kCBRendStateAllBuffers, 0, {0}, 0, 0},
    {kCBRendStateBoundsOnly, 2, {0, 1}, 0, 1},
    {kCBRendStateBoundsOnly, 1, {0}, 0, 1},
    {kCBRendStateBounds, 1, {0}, 0, 1},
    {kCBRendStateItems, 2, {0, 1}, 1, 1},
    {kCBRendStateItems, 1, {0}, 1, 1},
    {kCBRendStateInitial, 1, {0}, 1, 1},
};

class StateWorkTest : public PaintFixture, public ::testing::WithParamInterface<StateWork> {};

TEST_P(StateWorkTest, RebuildsWhatTheStateAsksAndShowsAFreshRedraw) {
    const StateWork& w = GetParam();
    ViewPicture picture(520, 360);
    auto renderer = Make(kLayered, w.buffers, 520, 360, picture);
    // A scroll first, so that a buffer that should have been redrawn and was not shows.
    renderer->ImmediateRefreshScrollTo({230.0, 140.0}, false);
    picture.Paint(*renderer);
    // The first resize has already built items and layout once, so the table's numbers are
    // compared with the growth from here, not with the totals.
    const int items = renderer->ItemsBuilt();
    const int bounds = renderer->BoundsBuilt();
    renderer->ClearCalls();
    renderer->ImmediateRefresh(w.state, false);
    picture.Paint(*renderer);
    EXPECT_EQ(renderer->GetRefreshState(), kCBRendStateNone);
    EXPECT_EQ(renderer->ItemsBuilt() - items, w.items);
    EXPECT_EQ(renderer->BoundsBuilt() - bounds, w.bounds);
    // The count is asserted before the loop so that a missing call ends the test instead of
    // reading past the end of the log.
    ASSERT_EQ(renderer->Calls().size(), w.redrawn.size());
    for (size_t i = 0; i < w.redrawn.size(); ++i) {
        EXPECT_EQ(renderer->Calls()[i].buffer, w.redrawn[i]);
        EXPECT_EQ(renderer->Calls()[i].rect, (ZGRect{0.0, 0.0, 520.0, 360.0}));
    }
    EXPECT_EQ(DifferenceFromFresh(*renderer, picture, kLayered), 0);
}

INSTANTIATE_TEST_SUITE_P(States, StateWorkTest, ::testing::ValuesIn(kStateWork));

TEST_F(PaintFixture, MarginsAreClampedAndGrowTheBuffers) {
    auto renderer = std::make_unique<LayeredRenderer>(document, nullptr, kLayered, 2);
    // The single value sets both directions, and 200 is cut to the limit of 128. Index 2 does not
    // exist with two buffers: setting it is ignored and reading it gives a zero size.
    renderer->SetupOffScreenExsetMargin(0, 200);
    renderer->SetupOffScreenExsetMargin(1, 30, 5);
    renderer->SetupOffScreenExsetMargin(2, 50);
    EXPECT_EQ(renderer->GetOffScreenExsetMargin(0), (ZGSize{128.0, 128.0}));
    EXPECT_EQ(renderer->GetOffScreenExsetMargin(1), (ZGSize{30.0, 5.0}));
    EXPECT_EQ(renderer->GetOffScreenExsetMargin(2), ZGSize{});
    ViewPicture picture(300, 200);
    renderer->nativeViewResized({300.0, 200.0});
    picture.Paint(*renderer);
    // The margin is added on all four sides of the view: 300 + 128 = 428 and 200 + 128 = 328,
    // starting at -128. Buffer 1 has its own margins, giving 300 + 30 = 330 and 200 + 5 = 205.
    EXPECT_EQ(renderer->GetOffScreen(0)->BitmapBounds(), (ZGRect{-128.0, -128.0, 428.0, 328.0}));
    EXPECT_EQ(renderer->GetOffScreen(1)->BitmapBounds(), (ZGRect{-30.0, -5.0, 330.0, 205.0}));
    // Each direction is limited by itself: 500 becomes 128 while 7 is kept.
    renderer->SetupAllOffScreensExsetMargin(500, 7);
    EXPECT_EQ(renderer->GetOffScreenExsetMargin(1), (ZGSize{128.0, 7.0}));
}

TEST_F(PaintFixture, DirtyTrackingRedrawsOnlyTheDirtyRectangle) {
    constexpr unsigned int options = kLayered | kCBRendDirtyTracking;
    ViewPicture picture(500, 400);
    auto renderer = Make(options, 2, 500, 400, picture);
    renderer->ClearCalls();
    // The rectangle reaches to y 900 on purpose: the draw calls must get it cut to the view's
    // height of 400. The same in-place state without dirty tracking redraws both buffers whole, as
    // the state table shows.
    renderer->SetDirtyCtxRect({100.0, 50.0, 180.0, 900.0});
    renderer->ImmediateRefresh(kCBRendStateInPlace, false);
    picture.Paint(*renderer);
    ASSERT_EQ(renderer->Calls().size(), 2u);
    for (unsigned int i = 0; i < 2; ++i)
        EXPECT_EQ(renderer->CallsOf(i)[0], (ZGRect{100.0, 50.0, 180.0, 400.0}));
    EXPECT_EQ(DifferenceFromFresh(*renderer, picture, options), 0);
}

// The view's old picture shows through the top buffer wherever the buffer lets it, on the first
// paint and on a repaint from the kept picture alike: only a buffer whose every pixel is opaque may
// simply replace what the view showed.
struct GroundCase {
    const char* name;
    unsigned int options;
    ZGColor background;
    // When true, the drawing itself covers the whole view, so the top buffer can end up opaque
    // even though nothing cleared it.
    bool mapBackground;
    // Whether each pixel of the top buffer is expected to have alpha 255.
    bool opaque;
};

class ShowThroughTest : public PaintFixture, public ::testing::WithParamInterface<GroundCase> {};

TEST_P(ShowThroughTest, TheTopBufferIsBlendedOverTheViewUnlessOpaque) {
    const GroundCase& c = GetParam();
    const ZGColor ground{30, 160, 90, 255};
    auto renderer = std::make_unique<LayeredRenderer>(document, nullptr, c.options, 2);
    renderer->SetBackgroundColor(c.background);
    renderer->drawsMapBackground = c.mapBackground;
    renderer->nativeViewResized({420.0, 300.0});
    ZGBitmap view(420, 300, kZGBitmapOptionZeroFill);
    for (int paint = 0; paint < 2; ++paint) {
        SCOPED_TRACE(paint == 0 ? "first paint" : "repaint from the kept picture");
        // The view is reset before each paint. Otherwise the second paint would blend over the
        // result of the first, and the ground could not be found under the see-through pixels.
        view.ClearPixels(ground);
        // A highlight request redraws no buffer, so the second paint has to show the kept picture.
        if (paint > 0) renderer->NeedsRefresh(kCBRendStateHilite, false);
        renderer->nativeViewPaint(view.GetContextOfBitmap());
        const ZGOffScreen& top = *renderer->GetOffScreen(1);
        // There are no margins, so pixel x, y of the buffer is pixel x, y of the view and the
        // loops can compare them directly.
        ASSERT_EQ(top.BitmapBounds(), (ZGRect{0.0, 0.0, 420.0, 300.0}));
        int64_t opaque = 0;
        int64_t through = 0;
        for (uint32_t y = 0; y < 300; ++y) {
            for (uint32_t x = 0; x < 420; ++x) {
                const ZGColor drawn = top.GetBitmap().GetPixelColor(x, y);
                const ZGColor shown = view.GetPixelColor(x, y);
                if (drawn.alpha == 255) {
                    ++opaque;
                    ASSERT_EQ(shown, drawn) << x << "," << y;
                } else {
                    ++through;
                    // Blended: the ground counts, so the pixel is opaque and not the buffer's.
                    ASSERT_EQ(shown.alpha, 255) << x << "," << y;
                    // A fully transparent pixel must leave the ground exactly as it was, while a
                    // translucent one must change from the buffer's own colour.
                    if (drawn.alpha == 0) {
                        ASSERT_EQ(shown, ground) << x << "," << y;
                    } else {
                        ASSERT_NE(shown, drawn) << x << "," << y;
                    }
                }
            }
        }
        EXPECT_GT(opaque, 0);
        // Checked both ways: an opaque case may have no see-through pixel, and the other cases
        // must have some, or they would not test blending at all.
        EXPECT_EQ(through == 0, c.opaque);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Grounds, ShowThroughTest,
    ::testing::Values(
        GroundCase{"opaque background", kLayered, {250, 250, 240, 255}, false, true},
        GroundCase{"translucent background", kLayered, {0, 0, 40, 40}, false, false},
        GroundCase{"no clearing", kCBScaleZoomable, {250, 250, 240, 255}, false, false},
        GroundCase{"no clearing, items cover all", kCBScaleZoomable, {0, 0, 0, 0}, true, true}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter's name, so the
        // spaces and the comma of the readable names are replaced.
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ' || ch == ',') ch = '_';
        return name;
    });

// A top buffer with wider margins than the one below keeps a frame the copy of that buffer does
// not reach. A clearing view with an opaque background fills it with the background, so that the
// whole buffer stays opaque (and paints as a copy) after every kind of rebuild. (That the view
// shows what a fresh redraw shows whatever the margins is the seeded sequences' check.)
TEST_F(PaintFixture, ATopBufferWiderThanTheOneBelowStaysOpaqueThroughEveryRebuild) {
    struct Step {
        const char* name;
        ZGPoint scroll;  // map units
        CBRendState state;
    };
    // The steps build on each other in this order. The margins differ by 16 - 4 = 12 pixels, so
    // the two short scrolls stay within the frame that only the top buffer has, while 40 goes
    // beyond its whole margin. The first step asks for nothing and paints the initial state.
    const Step steps[] = {
        {"first paint", {}, kCBRendStateNone},
        {"short scroll right and up", {6.0, 3.0}, kCBRendStateNone},
        {"short scroll left and down", {-10.0, -7.0}, kCBRendStateNone},
        {"scroll by more than the wider margin", {40.0, 0.0}, kCBRendStateNone},
        {"top buffer over a copy", {}, kCBRendStateLastBuffer},
        {"every buffer", {}, kCBRendStateAllBuffers},
    };
    ViewPicture picture(420, 300);
    auto renderer = std::make_unique<LayeredRenderer>(document, nullptr, kLayered, 2);
    renderer->SetBackgroundColor({250, 250, 240, 255});
    // With the map background off, only clearing can make the frame opaque, so a frame left out of
    // it shows up as see-through pixels.
    renderer->drawsMapBackground = false;
    renderer->SetupOffScreenExsetMargin(0, 4);
    renderer->SetupOffScreenExsetMargin(1, 16);
    renderer->nativeViewResized({420.0, 300.0});
    renderer->RefreshIfNeeded();
    // Starts away from the map's corner so that the scroll to the left and down has room and is
    // not cut short.
    renderer->GetScale().SetCurrentMapOrigin({300.0, 200.0}, nullptr);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.scroll.x != 0.0 || step.scroll.y != 0.0) {
            const ZGPoint origin = renderer->GetScale().GetCurrentMapOrigin();
            renderer->NeedsRefreshScrollTo({origin.x + step.scroll.x, origin.y + step.scroll.y},
                                           false);
        }
        if (step.state != kCBRendStateNone) renderer->NeedsRefresh(step.state, false);
        picture.Paint(*renderer);
        const ZGOffScreen& top = *renderer->GetOffScreen(1);
        ASSERT_EQ(top.BitmapBounds(), (ZGRect{-16.0, -16.0, 436.0, 316.0}));
        int64_t seeThrough = 0;
        // The loops cover the margins too: 300 + 2 × 16 = 332 rows and 420 + 2 × 16 = 452 columns.
        for (uint32_t y = 0; y < 332; ++y)
            for (uint32_t x = 0; x < 452; ++x)
                if (top.GetBitmap().GetPixelColor(x, y).alpha != 255) ++seeThrough;
        EXPECT_EQ(seeThrough, 0);
    }
}

// Seeded sequences of scrolls, requests and resizes against a fresh redraw after each step.
struct PaintSequence {
    uint32_t seed;
    unsigned int buffers;
    // Applied to all buffers and in both directions.
    unsigned int margin;
};

class PaintSequenceTest : public PaintFixture,
                          public ::testing::WithParamInterface<PaintSequence> {};

TEST_P(PaintSequenceTest, EveryStepShowsWhatAFreshRedrawShows) {
    const PaintSequence& p = GetParam();
    // A fixed seed repeats the same steps on each run with the same standard library. The
    // distributions may give other numbers with another library, so a failing step is best
    // replayed where it was seen.
    std::mt19937 random(p.seed);
    int width = 640;
    int height = 420;
    auto picture = std::make_unique<ViewPicture>(width, height);
    auto renderer = std::make_unique<LayeredRenderer>(document, nullptr, kLayered, p.buffers);
    renderer->SetupAllOffScreensExsetMargin(p.margin);
    renderer->nativeViewResized({static_cast<double>(width), static_cast<double>(height)});
    picture->Paint(*renderer);
    for (int step = 0; step < 14; ++step) {
        // Of the six equally likely kinds, 0 to 2 scroll, 3 and 4 request a state, and 5 resizes
        // the view.
        const int kind = std::uniform_int_distribution<int>(0, 5)(random);
        if (kind <= 2) {
            // A scroll of 1 to 900 px along one axis or both.
            const int axes = std::uniform_int_distribution<int>(0, 2)(random);
            std::uniform_int_distribution<int> amount(1, 900);
            std::uniform_int_distribution<int> sign(0, 1);
            // The target is not limited to the map here. The comparison reads back the origin the
            // scale really holds, so it stays valid wherever the scroll ends. For axes, 0 moves x,
            // 1 moves y and 2 moves both.
            ZGPoint origin = renderer->GetScale().GetCurrentMapOrigin();
            if (axes != 1) origin.x += (sign(random) != 0 ? 1 : -1) * amount(random);
            if (axes != 0) origin.y += (sign(random) != 0 ? 1 : -1) * amount(random);
            renderer->NeedsRefreshScrollTo(origin, false);
        } else if (kind <= 4) {
            renderer->NeedsRefresh(std::uniform_int_distribution<int>(1, 9)(random), false);
        } else {
            width = std::uniform_int_distribution<int>(200, 900)(random);
            height = std::uniform_int_distribution<int>(150, 700)(random);
            // The bitmap stands for the view and must have its new size, or the paint and the
            // comparison would cover different areas.
            picture = std::make_unique<ViewPicture>(width, height);
            renderer->nativeViewResized({static_cast<double>(width), static_cast<double>(height)});
        }
        renderer->RefreshIfNeeded();
        picture->Paint(*renderer);
        // Stops at the first difference, because later steps reuse the wrong pixels and would only
        // repeat the failure.
        ASSERT_EQ(DifferenceFromFresh(*renderer, *picture, kLayered), 0)
            << "step " << step << " kind " << kind;
    }
}

// The sets vary what is kept between paints: two buffers with no margin, a middling one and the
// largest allowed, one buffer with and without a margin, and no buffers, where each paint draws
// straight into the view.
INSTANTIATE_TEST_SUITE_P(Seeds, PaintSequenceTest,
                         ::testing::Values(PaintSequence{1, 2, 0}, PaintSequence{2, 2, 40},
                                           PaintSequence{3, 1, 0}, PaintSequence{4, 2, 128},
                                           PaintSequence{5, 1, 17}, PaintSequence{6, 0, 0}));

}  // namespace
