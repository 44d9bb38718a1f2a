// The map scale: its documented cases with no bars and with real scroll bars attached, the
// reachable area after zooms, an origin asked for before the first layout, and values that are
// not finite.
#include "views/base/CBRendScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "widgets/controls/JCScrollbar.h"

namespace {

// The factor of one zoom step: a zoom in from ratio 1 leaves 1 / kRoot2 map units per pixel.
constexpr double kRoot2 = 1.4142135623730951;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A scale with its bars: real visible scroll bars, or none.
struct ScaleWithBars {
    ScaleWithBars(unsigned int options, bool realBars) : scale(options) {
        if (realBars) {
            horizontal = std::make_unique<JCScrollbar>(kJCOrientationHorizontal);
            vertical = std::make_unique<JCScrollbar>(kJCOrientationVertical);
            horizontal->setVisible(true);
            vertical->setVisible(true);
            // The scale gets plain pointers; the bars stay owned by this struct, next to the scale
            // that uses them.
            scale.AttachScrollbars(nullptr, horizontal.get(), vertical.get());
        }
    }
    // Lays the scale out: view size, then content.
    void Layout(ZGSize view, ZGRect content) {
        // Both the size and the content must be known before a request for an origin takes effect,
        // so the rows call this before they scroll.
        scale.SetCurrentCtxSize(view);
        scale.SetGlobalMapBounds(content, false);
    }

    CBRendScale scale;
    std::unique_ptr<JCScrollbar> horizontal;
    std::unique_ptr<JCScrollbar> vertical;
};

// The check receives a scale that is just zoomable. A row that needs other options or a fresh
// scale builds its own and looks at s.horizontal to learn whether to give it real bars, so it
// still runs in both variants.
struct ScaleRow {
    const char* label;
    std::function<void(ScaleWithBars&)> check;
};

// GoogleTest finds this overload by the argument's type and prints the label for a failed row
// instead of its raw bytes.
void PrintTo(const ScaleRow& row, std::ostream* os) {
    *os << row.label;
}

const ScaleRow kScaleRows[] = {
    {"zooming in from 16 does nothing; from 12 it stops at 16",
     [](ScaleWithBars& s) {
         ScaleWithBars z(kCBScaleZoomable, s.horizontal != nullptr);
         z.Layout({800, 400}, {0, 0, 10000, 1000});
         ASSERT_TRUE(z.scale.SetCurrentZoomRatioX(16.0));
         EXPECT_FALSE(z.scale.CanZoomIn(kJCOrientationHorizontal));
         EXPECT_FALSE(z.scale.DoZoomIn(kJCOrientationHorizontal));
         EXPECT_EQ(z.scale.GetCurrentZoomRatio().x, 16.0);
         // One step from 12 would be 12 × 1.414, about 16.97. That is over the limit, so the ratio
         // ends at 16, and the step still returns true because the ratio changed.
         ASSERT_TRUE(z.scale.SetCurrentZoomRatioX(12.0));
         EXPECT_TRUE(z.scale.CanZoomIn(kJCOrientationHorizontal));
         EXPECT_TRUE(z.scale.DoZoomIn(kJCOrientationHorizontal));
         EXPECT_EQ(z.scale.GetCurrentZoomRatio().x, 16.0);
         EXPECT_EQ(z.scale.GetMapUnitsPerPixel().x, 1.0 / 16.0);
     }},
    {"zooms below the limits become the limits",
     [](ScaleWithBars& s) {
         ScaleWithBars z(kCBScaleZoomable, s.horizontal != nullptr);
         // The horizontal limit is 1/512 and the vertical one 1/32, so both requests lie below
         // theirs. The call returns true because the ratio did move, to the limits, and it works
         // before a layout.
         EXPECT_TRUE(z.scale.SetCurrentZoomRatio({0.001, 0.01}));
         EXPECT_EQ(z.scale.GetCurrentZoomRatio(), (ZGPoint{0.001953125, 0.03125}));
         EXPECT_EQ(z.scale.GetMapUnitsPerPixel(), (ZGPoint{512.0, 32.0}));
         EXPECT_FALSE(z.scale.CanZoomOut(kJCOrientationBoth));
     }},
    {"a zoom in keeps the horizontal centre, snapped to a whole pixel",
     [](ScaleWithBars& s) {
         ScaleWithBars z(kCBScaleZoomable | kCBScaleKeepCenterX, s.horizontal != nullptr);
         z.Layout({800, 400}, {0, 0, 10000, 1000});
         ASSERT_EQ(z.scale.GetCurrentMapBounds().x0, 0.0);
         ASSERT_TRUE(z.scale.DoZoomIn(kJCOrientationHorizontal));
         const double units = 1.0 / kRoot2;
         // The view 0 to 800 has its centre at 400. After the step it is 800 × 0.7071 = 565.69
         // units wide, so it should start at 117.16, which is pixel 165.69. Snapped to pixel 166,
         // it starts at 117.38.
         EXPECT_DOUBLE_EQ(z.scale.GetCurrentMapBounds().x0, 166 * units);
         EXPECT_NEAR(z.scale.GetCurrentMapBounds().x0, 117.38, 0.01);
         const ZGRect& r = z.scale.GetCurrentMapBounds();
         // Snapping moves the start by up to half a pixel, and the centre moves with it: here it
         // lands at about 400.22.
         EXPECT_NEAR((r.x0 + r.x1) / 2.0, 400.0, units / 2.0);
     }},
    {"a content narrower than the view cannot be scrolled",
     [](ScaleWithBars& s) {
         s.Layout({800, 400}, {50, 0, 250, 1000});
         // The content is 200 wide and the view shows 800 units, so the reachable area is widened
         // to the view. It has no room left to scroll and the start stays at 50, where the content
         // begins.
         EXPECT_EQ(s.scale.GetReachableMapBounds().Width(), 800.0);
         for (double x : {-500.0, 49.0, 51.0, 300.0, 5000.0}) {
             s.scale.SetCurrentMapOrigin({x, 0}, nullptr);
             EXPECT_EQ(s.scale.GetCurrentMapBounds().x0, 50.0) << x;
         }
     }},
    {"anchored at the top, the extra room goes below the content",
     [](ScaleWithBars& s) {
         ScaleWithBars t(kCBScaleAnchorTop, s.horizontal != nullptr);
         t.Layout({800, 500}, {0, -300, 1000, 0});
         // The y axis points up, so y1 is the top. The content is 300 high in a view of 500, and
         // the missing 200 go under it, from -300 down to -500.
         EXPECT_EQ(t.scale.GetReachableMapBounds().y0, -500.0);
         EXPECT_EQ(t.scale.GetReachableMapBounds().y1, 0.0);
     }},
    {"anchored at the top, a view showing all of a content keeps its top as the content grows",
     [](ScaleWithBars& s) {
         ScaleWithBars t(kCBScaleAnchorTop | kCBScaleKeepCenterY, s.horizontal != nullptr);
         t.Layout({800, 500}, {0, -300, 1000, 0});
         ASSERT_EQ(t.scale.GetCurrentMapBounds().y1, 0.0);
         // The centre was halfway down the old area. Keeping that place in the new content would
         // centre the view at -1000 and hide the first rows; the top has to win over the kept
         // centre here.
         ASSERT_TRUE(t.scale.SetGlobalMapBounds({0, -2000, 1000, 0}, false));
         EXPECT_EQ(t.scale.GetCurrentMapBounds().y1, 0.0);
         EXPECT_EQ(t.scale.GetCurrentMapBounds().y0, -500.0);
     }},
    {"anchored at the top, a view showing the first rows keeps them as it shrinks or grows",
     [](ScaleWithBars& s) {
         ScaleWithBars t(kCBScaleAnchorTop | kCBScaleKeepCenterY, s.horizontal != nullptr);
         // The rows fill half of the view: its centre lies in the room below them.
         t.Layout({220, 600}, {0, -300, 220, 0});
         ASSERT_EQ(t.scale.GetCurrentMapBounds().y1, 0.0);
         // Shrinks first, then grows past the 300 units of rows. Keeping the old centre of -300 at
         // height 200 would show -400 to -200, mostly the empty room, so the top edge is held
         // instead.
         for (double height : {200.0, 100.0, 450.0, 800.0}) {
             ASSERT_TRUE(t.scale.SetCurrentCtxSize({220, height}));
             EXPECT_EQ(t.scale.GetCurrentMapBounds().y1, 0.0) << height;
             EXPECT_EQ(t.scale.GetCurrentMapBounds().y0, -height) << height;
         }
     }},
    {"anchored at the top, a view scrolled down the rows keeps its centre as it shrinks",
     [](ScaleWithBars& s) {
         ScaleWithBars t(kCBScaleAnchorTop | kCBScaleKeepCenterY, s.horizontal != nullptr);
         t.Layout({220, 600}, {0, -2000, 220, 0});
         // The origin is the lower edge, so the view spans -1200 to -600 with its centre at -900.
         // At height 200 the same centre gives -1000 to -800.
         ASSERT_TRUE(t.scale.SetCurrentMapOrigin({0, -1200}, nullptr));
         ASSERT_TRUE(t.scale.SetCurrentCtxSize({220, 200}));
         EXPECT_EQ(t.scale.GetCurrentMapBounds().y0, -1000.0);
         EXPECT_EQ(t.scale.GetCurrentMapBounds().y1, -800.0);
     }},
    {"an origin snaps to a whole pixel",
     [](ScaleWithBars& s) {
         ScaleWithBars z(kCBScaleZoomable, s.horizontal != nullptr);
         z.Layout({800, 400}, {0, 0, 10000, 1000});
         ASSERT_TRUE(z.scale.SetCurrentZoomRatio({2.0, 2.0}));
         ZGPoint shift;
         // At zoom 2 a pixel is 0.5 units. 10.3 is pixel 20.6, which rounds to 21 and gives 10.5.
         // The shift is reported in pixels, hence 21 and not 10.5.
         EXPECT_TRUE(z.scale.SetCurrentMapOrigin({10.3, 0}, &shift));
         EXPECT_EQ(z.scale.GetCurrentMapBounds().x0, 10.5);
         EXPECT_EQ(shift, (ZGPoint{21.0, 0.0}));
     }},
    {"the bars show the reachable width, the visible part and its place",
     [](ScaleWithBars& s) {
         s.Layout({250, 250}, {0, 0, 1000, 1000});
         s.scale.SetCurrentMapOrigin({100, 100}, nullptr);
         ASSERT_TRUE(s.scale.HasChanged());
         // Moving the map just marks the scale as changed; the bars follow when this is called.
         // The mark is cleared without bars too.
         s.scale.UpdateBarsIfNeeded();
         EXPECT_FALSE(s.scale.HasChanged());
         if (s.horizontal == nullptr) return;
         EXPECT_EQ(s.horizontal->getRangeLimit(), juce::Range<double>(0, 1000));
         EXPECT_EQ(s.horizontal->getCurrentRange(), juce::Range<double>(100, 350));
         EXPECT_EQ(s.vertical->getRangeLimit(), juce::Range<double>(0, 1000));
         // The vertical bar runs down while the map's y runs up, so its start is the distance from
         // the top of the map: 1000 - 350 = 650.
         EXPECT_EQ(s.vertical->getCurrentRange(), juce::Range<double>(650, 900));
         // And back: the vertical bar at its top shows the top of the map.
         ZGPoint shift;
         EXPECT_TRUE(s.scale.HandleScrollbarEvent(s.vertical.get(), 0.0, &shift));
         EXPECT_EQ(s.scale.GetCurrentMapBounds().y1, 1000.0);
         // The view is 250 high, so with its top at 1000 it starts at 750. It started at 100,
         // which makes a shift of 650.
         EXPECT_EQ(shift, (ZGPoint{0.0, 650.0}));
         EXPECT_TRUE(s.scale.HandleScrollbarEvent(s.horizontal.get(), 20.0, &shift));
         EXPECT_EQ(s.scale.GetCurrentMapBounds().x0, 20.0);
         EXPECT_EQ(shift, (ZGPoint{-80.0, 0.0}));
     }},
    {"coordinates read in the default styles",
     [](ScaleWithBars& s) {
         const ZKString text = s.scale.GetStringCoordinates({100, 20});
         // Put together from the same rule styles the scale is expected to use, so the row checks
         // the order, units and spacing without fixing how numbers are written.
         ZKString expected = kZGRulebarStyle_TimeDefault.GetFormattedStringOfMapValue(100, -1);
         expected += " ";
         expected += kZGRulebarStyle_TimeDefault.GetUnit();
         expected += "  ";
         expected += kZGRulebarStyle_FreqDefault.GetFormattedStringOfMapValue(20, -1);
         expected += " ";
         expected += kZGRulebarStyle_FreqDefault.GetUnit();
         EXPECT_EQ(std::string(text.c_str()), std::string(expected.c_str()));
         EXPECT_NE(std::string(text.c_str()).find("  "), std::string::npos);
     }},
    {"zoomed out eight steps from a scrolled origin, no scroll goes before the content",
     [](ScaleWithBars& s) {
         ScaleWithBars z(kCBScaleZoomable | kCBScaleKeepCenterX, s.horizontal != nullptr);
         z.Layout({800, 400}, {100, 0, 5100, 1000});
         ASSERT_TRUE(z.scale.SetCurrentMapOrigin({3000, 0}, nullptr));
         // Eight steps of the square root of 2 make a factor of 16. The view then shows 12800
         // units, more than the 5000 of content, although it started from an origin far inside it.
         for (int i = 0; i < 8; ++i) ASSERT_TRUE(z.scale.DoZoomOut(kJCOrientationHorizontal));
         EXPECT_GE(z.scale.GetCurrentMapBounds().x0, 100.0);
         for (double x : {-1e6, 0.0, 99.0, 100.0, 2500.0, 5000.0, 1e9}) {
             z.scale.SetCurrentMapOrigin({x, 0}, nullptr);
             const ZGRect& r = z.scale.GetCurrentMapBounds();
             EXPECT_GE(r.x0, 100.0) << x;
             // The small tolerance takes up the rounding of repeated steps by an irrational
             // factor.
             EXPECT_LE(r.x1, z.scale.GetReachableMapBounds().x1 + 1e-9) << x;
             z.scale.UpdateBarsIfNeeded();
             // Without bars the map checks above still count; just the bar's range is skipped.
             if (z.horizontal == nullptr) continue;
             const juce::Range<double> range = z.horizontal->getCurrentRange();
             EXPECT_GE(range.getStart(), 0.0) << x;
             EXPECT_LE(range.getEnd(), z.horizontal->getMaximumRangeLimit()) << x;
         }
         if (z.horizontal == nullptr) return;
         // Positions before the start of the bar and far past its end, so the limit must hold for
         // scrolling by the bar as well as by origin.
         for (double start : {-300.0, 0.0, 17.0, 1e7}) {
             z.scale.HandleScrollbarEvent(z.horizontal.get(), start, nullptr);
             EXPECT_GE(z.scale.GetCurrentMapBounds().x0, 100.0) << start;
         }
     }},
    {"zoomed in on a content narrower than the view, no scroll passes its end",
     [](ScaleWithBars& s) {
         ScaleWithBars z(kCBScaleZoomable, s.horizontal != nullptr);
         z.Layout({800, 400}, {0, 0, 200, 1000});
         // At 16 the view shows 800 / 16 = 50 units, less than the content's 200. The reachable
         // area has to shrink back from the 800 it had at ratio 1 to end at 200, which makes 150
         // the last possible start.
         ASSERT_TRUE(z.scale.SetCurrentZoomRatioX(16.0));
         EXPECT_EQ(z.scale.GetReachableMapBounds().x1, 200.0);
         for (double x : {0.0, 150.0, 180.0, 1000.0}) {
             z.scale.SetCurrentMapOrigin({x, 0}, nullptr);
             EXPECT_LE(z.scale.GetCurrentMapBounds().x1, 200.0) << x;
         }
         z.scale.UpdateBarsIfNeeded();
         if (z.horizontal == nullptr) return;
         z.scale.HandleScrollbarEvent(z.horizontal.get(), 1e6, nullptr);
         EXPECT_LE(z.scale.GetCurrentMapBounds().x1, 200.0);
     }},
};

class ScaleCases : public ::testing::TestWithParam<std::tuple<bool, ScaleRow>> {};

TEST_P(ScaleCases, HoldWithTheBars) {
    const auto& [realBars, row] = GetParam();
    // Built anew for each case, so no row sees the zoom or origin of another.
    ScaleWithBars s(kCBScaleZoomable, realBars);
    row.check(s);
}

INSTANTIATE_TEST_SUITE_P(CBRendScale, ScaleCases,
                         ::testing::Combine(::testing::Values(false, true),
                                            ::testing::ValuesIn(kScaleRows)),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // labels cannot be used. The index runs on through both halves and
                             // keeps the names unique.
                             return std::string(std::get<0>(info.param) ? "RealBars" : "NoBars") +
                                    std::to_string(info.index);
                         });

// An origin read from stored settings before the view has a size and a content is shown by the
// first layout, clamped; a later request replaces it.
TEST(CBRendScale, KeepsAnOriginAskedForBeforeTheFirstLayout) {
    CBRendScale scale(kCBScaleZoomable);
    // False because nothing moved yet: the request is kept rather than applied, and the size
    // alone, set next, is not enough to apply it.
    EXPECT_FALSE(scale.SetCurrentMapOrigin({6000, 0}, nullptr));
    EXPECT_TRUE(scale.HasPendingOrigin());
    scale.SetCurrentCtxSize({800, 400});
    EXPECT_TRUE(scale.HasPendingOrigin());
    scale.SetGlobalMapBounds({0, 0, 10000, 1000}, true);
    EXPECT_FALSE(scale.HasPendingOrigin());
    EXPECT_EQ(scale.GetCurrentMapOrigin(), (ZGPoint{6000, 0}));

    CBRendScale clamped(0);
    clamped.SetCurrentMapOrigin({6000, 0}, nullptr);
    // Asked twice before the layout, and with the content given before the size. The later request
    // counts, and it is clamped to 10000 - 800 = 9200, the last start that still fills the view.
    clamped.SetCurrentMapOrigin({20000, 0}, nullptr);
    clamped.SetGlobalMapBounds({0, 0, 10000, 1000}, false);
    clamped.SetCurrentCtxSize({800, 400});
    EXPECT_EQ(clamped.GetCurrentMapOrigin(), (ZGPoint{9200, 0}));

    CBRendScale later(0);
    // The two axes are asked for separately; the second request must not drop the first, and the
    // layout shows both.
    later.SetCurrentMapOriginX(3000, nullptr);
    later.SetCurrentMapOriginY(200, nullptr);
    later.SetCurrentCtxSize({800, 400});
    later.SetGlobalMapBounds({0, 0, 10000, 1000}, false);
    EXPECT_EQ(later.GetCurrentMapOrigin(), (ZGPoint{3000, 200}));
    // Laid out, a request applies at once.
    EXPECT_TRUE(later.SetCurrentMapOrigin({100, 0}, nullptr));
    EXPECT_EQ(later.GetCurrentMapOrigin(), (ZGPoint{100, 0}));
    EXPECT_FALSE(later.HasPendingOrigin());
}

// Content that grows under a view keeping its centre: the centre keeps its relative place, except
// in a view that showed all of the old content, which stays at the start instead of jumping to the
// end of the new one.
TEST(CBRendScale, GrowingContentKeepsTheCentresPlaceOrTheStartWhenAllWasShown) {
    CBRendScale narrow(kCBScaleZoomable | kCBScaleKeepCenterX);
    narrow.SetCurrentCtxSize({800, 400});
    narrow.SetGlobalMapBounds({0, 0, 4000, 400}, false);
    ASSERT_TRUE(narrow.SetCurrentMapOrigin({1600, 0}, nullptr));
    // Centre 2000 of 4000: the middle of the new content, 20000 of 40000.
    narrow.SetGlobalMapBounds({0, 0, 40000, 400}, false);
    // The origin lies half a view, 400, before the centre at 20000.
    EXPECT_EQ(narrow.GetCurrentMapOrigin().x, 19600.0);

    CBRendScale wide(kCBScaleZoomable | kCBScaleKeepCenterX);
    wide.SetCurrentCtxSize({800, 400});
    wide.SetGlobalMapBounds({0, 0, 500, 400}, false);
    ASSERT_EQ(wide.GetCurrentMapOrigin().x, 0.0);
    // The view of 800 covers all 500 units, so its centre at 400 says nothing about a place in the
    // content. Carried over as 400 of 500, it would become 32000 of 40000.
    wide.SetGlobalMapBounds({0, 0, 40000, 400}, false);
    EXPECT_EQ(wide.GetCurrentMapOrigin().x, 0.0);
}

// A snapshot for comparing the scale before and after a call. A field added to the scale's state
// has to be added here too, or a change to it goes unnoticed.
struct ScaleState {
    ZGRect global, reachable, current, ctx;
    ZGPoint units, zoom;
    friend bool operator==(const ScaleState&, const ScaleState&) = default;
};

ScaleState StateOf(const CBRendScale& s) {
    // The values must follow the order of the members: four of them are rectangles, so the
    // compiler would accept two that are swapped.
    return {s.GetGlobalMapBounds(),  s.GetReachableMapBounds(), s.GetCurrentMapBounds(),
            s.GetCurrentCtxBounds(), s.GetMapUnitsPerPixel(),   s.GetCurrentZoomRatio()};
}

TEST(CBRendScale, RefusesValuesThatAreNotFinite) {
    CBRendScale scale(kCBScaleZoomable | kCBScaleKeepCenterX | kCBScaleKeepCenterY);
    scale.SetCurrentCtxSize({800, 400});
    scale.SetGlobalMapBounds({0, 0, 10000, 1000}, false);
    // Moves away from the start, so a refused request that reset the origin to zero would differ
    // from the snapshot.
    scale.SetCurrentMapOrigin({300, 100}, nullptr);
    const ScaleState before = StateOf(scale);
    // Starts at a value other than zero, so that the last check can tell a shift that was written
    // from one that was left alone.
    ZGPoint shift{7, 7};
    const std::function<bool()> requests[] = {
        [&] {
            // One bad coordinate refuses the whole pair; the valid one must not be applied on its
            // own.
            return scale.SetCurrentZoomRatio({kNaN, 1});
        },
        [&] {
            return scale.SetCurrentZoomRatio({1, kInf});
        },
        [&] { return scale.SetCurrentZoomRatioX(-kInf); },
        [&] {
            return scale.SetCurrentMapBounds({0, 0}, {kNaN, kNaN});
        },
        [&] {
            return scale.SetCurrentMapBounds(ZGRect{0, 0, kInf, 10});
        },
        [&] {
            return scale.SetCurrentMapOrigin({kNaN, 0}, &shift);
        },
        [&] { return scale.SetCurrentMapOriginX(kInf, &shift); },
        [&] {
            return scale.SetCurrentMapCenter({0, -kInf}, &shift);
        },
        [&] {
            return scale.SetCurrentCtxSize({kNaN, 400});
        },
        [&] {
            return scale.SetCurrentCtxSize({800, kInf});
        },
        [&] {
            return scale.SetGlobalMapBounds({0, 0, kNaN, 10}, true);
        },
        [&] { return scale.SetGlobalMapWidth(kInf, false); },
        [&] { return scale.HandleScrollbarEvent(nullptr, kNaN, &shift); },
    };
    for (size_t i = 0; i < std::size(requests); ++i) {
        EXPECT_FALSE(requests[i]()) << i;
        EXPECT_TRUE(StateOf(scale) == before) << i;
        // A refused origin must not be stored either, or a later layout would bring it back.
        EXPECT_FALSE(scale.HasPendingOrigin()) << i;
    }
    // The refused calls that take the shift report that nothing moved.
    EXPECT_EQ(shift, kZGNullPoint);
}

// The reachable area follows every change of the units per pixel.
TEST(CBRendScale, RecomputesTheReachableAreaOnEveryZoom) {
    CBRendScale scale(kCBScaleZoomable);
    scale.SetCurrentCtxSize({800, 400});
    scale.SetGlobalMapBounds({0, 0, 1000, 300}, false);
    // Run in order on one scale, so each zoom starts from the state left by the one before, and
    // the area has to both grow and shrink.
    const std::function<bool()> zooms[] = {
        [&] {
            return scale.SetCurrentZoomRatio({0.25, 0.25});
        },
        [&] {
            return scale.SetCurrentMapBounds({0, 0}, {4, 4});
        },
        [&] { return scale.DoZoomOut(kJCOrientationBoth); },
        [&] { return scale.DoZoomDefault(); },
        [&] {
            return scale.SetCurrentZoomRatio({16, 16});
        },
        [&] { return scale.DoZoomToFit(); },
    };
    for (size_t i = 0; i < std::size(zooms); ++i) {
        ASSERT_TRUE(zooms[i]()) << i;
        const ZGPoint& u = scale.GetMapUnitsPerPixel();
        const ZGRect& r = scale.GetReachableMapBounds();
        // The area is the larger of the content and what the view shows. At ratio 0.25 the view
        // shows 800 × 4 = 3200 units, wider than 1000; at 16 it shows 50, and the content's 1000
        // counts.
        EXPECT_DOUBLE_EQ(r.Width(), std::max(1000.0, 800 * u.x)) << i;
        EXPECT_DOUBLE_EQ(r.Height(), std::max(300.0, 400 * u.y)) << i;
        // The view has to stay inside the new area as well, not just the area be right.
        EXPECT_GE(scale.GetCurrentMapBounds().x0, 0.0) << i;
        EXPECT_LE(scale.GetCurrentMapBounds().x1, r.x1 + 1e-9) << i;
    }
}

}  // namespace
