#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "graphics/drawing/ZGContext.h"
#include "graphics/geometry/ZGAffineTransform.h"
#include "kernel/system/ZKPlatformDefs.h"
#include "objects/shapes/ZKMagneticGrid.h"
#include "tests/graphics/DrawingProbe.h"

namespace {

// The dragged shape of most cases: 20 × 10 map units at the origin, moved by the drag offset.
constexpr ZGRect kDragged{0, 0, 20, 10};
// An extent that lies along the dragged shape's path, so that its distance along a horizontal
// line is 0.
constexpr ZGRect kNearExtent{0, 200, 30, 230};

TEST(MagneticGrid, KeepsOnlyTheKindsOfEachDirection) {
    ZKMagneticGrid grid(ZGAffineTransformMakeScale(2, 3));
    grid.AddHorizontalLine(kNearExtent, 10, kZKMagneticMinX | kZKMagneticCenterX);
    grid.AddVerticalLine(kNearExtent, 10, kZKMagneticMaxY);
    EXPECT_TRUE(grid.GetLines().empty());
    grid.AddHorizontalLine(ZGRect{5, 7, 1, 2}, 10, 0x177);
    grid.AddVerticalLine(kNearExtent, 4, kZKMagneticMinX | kZKMagneticMaxY);
    ASSERT_EQ(grid.GetLines().size(), 2u);
    const ZKMagneticGrid::ZKLine& h = grid.GetLines()[0];
    EXPECT_EQ(h.kinds, 0x7u);
    EXPECT_EQ(h.vertical, 0);
    EXPECT_EQ(h.unbounded, 1);
    EXPECT_EQ(h.position, 30);
    EXPECT_EQ(h.extent, (ZGRect{2, 6, 10, 21}));
    const ZKMagneticGrid::ZKLine& v = grid.GetLines()[1];
    EXPECT_EQ(v.kinds, kZKMagneticMinX);
    EXPECT_EQ(v.vertical, 1);
    EXPECT_EQ(v.unbounded, 0);
    EXPECT_EQ(v.position, 8);
}

TEST(MagneticGrid, SnapsWithinFiveRoundedUnits) {
    struct Case {
        double dragY;  // the dragged shape's lower edge, 100 − dragY units below the line
        bool snaps;
        double snappedY;
    };
    const Case cases[] = {
        {95, true, 100},     {94, false, 94},     {105, true, 100},     {106, false, 106},
        {95.5, true, 100.5}, {94.5, false, 94.5}, {105.5, true, 100.5}, {104.5, true, 100.5},
        {100, true, 100},    {99.6, true, 99.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dragY);
        ZKMagneticGrid grid(kZGAffineTransformIdentity);
        grid.AddHorizontalLine(kNearExtent, 100, kZKMagneticMinY);
        ZGPoint offset{3, c.dragY};
        EXPECT_EQ(grid.AttemptToSnapOnCurrentGrid(&offset, kDragged, true), c.snaps);
        EXPECT_EQ(offset, (ZGPoint{3, c.snappedY}));
        EXPECT_EQ(grid.GetLastHorizontalLine(), c.snaps ? 0u : kZKNotFound);
        EXPECT_EQ(grid.GetLastVerticalLine(), kZKNotFound);
        EXPECT_EQ(grid.GetSnappedRect(),
                  c.snaps ? (ZGRect{3, c.snappedY, 23, c.snappedY + 10}) : kZGNullRect);
    }
}

TEST(MagneticGrid, TheLastSnapHoldsToTwiceTheReach) {
    // Line 0 at 100 and line 1 at 88, both for the lower edge, their owners equally near.
    ZKMagneticGrid grid(kZGAffineTransformIdentity);
    grid.AddHorizontalLine(ZGRect{0, 100, 30, 120}, 100, kZKMagneticMinY);
    grid.AddHorizontalLine(ZGRect{0, 88, 30, 120}, 88, kZKMagneticMinY);
    struct Move {
        double dragY;
        uint32_t line;  // the line snapped, kZKNotFound for none
    };
    const Move moves[] = {
        {96, 0},   // 4 from line 0, 8 from line 1
        {93, 0},   // line 0 at 7 counts as 3.5, line 1 at 5: the last snap holds
        {91, 1},   // line 0 at 9 counts as 4.5, line 1 at 3 is nearer
        {95, 1},   // line 1 at 7 counts as 3.5, line 0 at 5
        {99, 0},   // line 1 at 11 counts as 5.5: out of reach; line 0 at 1
        {110, 0},  // line 0 at 10 counts as 5
        {111, kZKNotFound},
        {110, kZKNotFound},  // a failed attempt forgot the last snap: 10 is out of reach again
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.dragY);
        ZGPoint offset{0, m.dragY};
        const bool snapped = grid.AttemptToSnapOnCurrentGrid(&offset, kDragged, true);
        EXPECT_EQ(snapped, m.line != kZKNotFound);
        EXPECT_EQ(grid.GetLastHorizontalLine(), m.line);
        const double lineY = m.line == 0 ? 100 : m.line == 1 ? 88 : m.dragY;
        EXPECT_EQ(offset.y, lineY);
    }
    // A fresh grid takes the nearer line where the old snap held.
    ZKMagneticGrid fresh(kZGAffineTransformIdentity);
    fresh.AddHorizontalLine(ZGRect{0, 100, 30, 120}, 100, kZKMagneticMinY);
    fresh.AddHorizontalLine(ZGRect{0, 88, 30, 120}, 88, kZKMagneticMinY);
    ZGPoint offset{0, 93};
    EXPECT_TRUE(fresh.AttemptToSnapOnCurrentGrid(&offset, kDragged, true));
    EXPECT_EQ(fresh.GetLastHorizontalLine(), 1u);
}

TEST(MagneticGrid, ChoosesAmongLinesByDistanceThenByOwner) {
    struct Line {
        bool vertical;
        double position;
        uint32_t kinds;
        ZGRect extent;
    };
    struct Case {
        const char* name;
        ZGPoint drag;  // kDragged moved by it
        std::vector<Line> lines;
        uint32_t horizontal, vertical;  // the lines snapped
        ZGPoint snapped;                // the corrected offset
    };
    constexpr ZGRect kFarAlongX{500, 0, 600, 300};
    constexpr ZGRect kFarAlongY{0, 500, 300, 600};
    constexpr uint32_t kNone = kZKNotFound;
    const Case cases[] = {
        {"within 3 units the nearer owner wins over the nearer line",
         {0, 50},
         {{false, 52, kZKMagneticMinY, kFarAlongX}, {false, 47, kZKMagneticMinY, kNearExtent}},
         1,
         kNone,
         {0, 47}},
        {"the nearer owner wins whatever the order of the lines",
         {0, 50},
         {{false, 47, kZKMagneticMinY, kNearExtent}, {false, 52, kZKMagneticMinY, kFarAlongX}},
         0,
         kNone,
         {0, 47}},
        {"one line within 3 units and another at 4: the nearer line wins",
         {0, 50},
         {{false, 52, kZKMagneticMinY, kFarAlongX}, {false, 46, kZKMagneticMinY, kNearExtent}},
         0,
         kNone,
         {0, 52}},
        {"equal distances beyond 3: the centre, tried last, wins",
         {0, 50},
         {{false, 59, kZKMagneticCenterY, kNearExtent},
          {false, 64, kZKMagneticMaxY, kNearExtent},
          {false, 46, kZKMagneticMinY, kNearExtent}},
         0,
         kNone,
         {0, 54}},
        {"equal distances beyond 3: the larger edge wins over the smaller",
         {0, 50},
         {{false, 64, kZKMagneticMaxY, kNearExtent}, {false, 46, kZKMagneticMinY, kNearExtent}},
         0,
         kNone,
         {0, 54}},
        {"equal distances and owners within 3: the later candidate wins",
         {0, 50},
         {{false, 62, kZKMagneticMaxY, kNearExtent}, {false, 48, kZKMagneticMinY, kNearExtent}},
         0,
         kNone,
         {0, 52}},
        {"a line snaps only the edges of its kinds",
         {0, 50},
         {{false, 50, kZKMagneticMaxY, kNearExtent}, {false, 56, kZKMagneticMinY, kNearExtent}},
         kNone,
         kNone,
         {0, 50}},
        {"vertical lines compare their owners along y",
         {0, 50},
         {{true, -2, kZKMagneticMinX, kFarAlongY}, {true, 23, kZKMagneticMaxX, kNearExtent}},
         kNone,
         1,
         {3, 50}},
        {"both directions snap at once",
         {0, 50},
         {{false, 52, kZKMagneticMinY, kNearExtent}, {true, -4, kZKMagneticMinX, kNearExtent}},
         0,
         1,
         {-4, 52}},
        {"a marker's line snaps at any height",
         {197, 10000},
         {{true, 200, 0x170, ZGRect{200, 0, 200, 5}}},
         kNone,
         0,
         {200, 10000}},
        {"a marker's line has no distance along it",
         {197, -10000},
         {{true, 199, kZKMagneticMinX, ZGRect{199, 0, 220, 10}},
          {true, 200, 0x170, ZGRect{200, 0, 200, 5}}},
         kNone,
         1,
         {200, -10000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZKMagneticGrid grid(kZGAffineTransformIdentity);
        for (const Line& l : c.lines) {
            if (l.vertical) {
                grid.AddVerticalLine(l.extent, l.position, l.kinds);
            } else {
                grid.AddHorizontalLine(l.extent, l.position, l.kinds);
            }
        }
        ZGPoint offset = c.drag;
        const bool snaps = c.horizontal != kNone || c.vertical != kNone;
        EXPECT_EQ(grid.AttemptToSnapOnCurrentGrid(&offset, kDragged, true), snaps);
        EXPECT_EQ(grid.GetLastHorizontalLine(), c.horizontal);
        EXPECT_EQ(grid.GetLastVerticalLine(), c.vertical);
        EXPECT_EQ(offset, c.snapped);
        if (snaps) {
            EXPECT_EQ(grid.GetSnappedRect(),
                      (ZGRect{c.snapped.x, c.snapped.y, c.snapped.x + 20, c.snapped.y + 10}));
        }
    }
}

TEST(MagneticGrid, DecidesInDeviceUnitsAndCorrectsInMapUnits) {
    // Device x = 2·x + 10, device y = −3·y + 400.
    ZKMagneticGrid grid(ZGAffineTransform{2, 0, 0, -3, 10, 400});
    grid.AddHorizontalLine(ZGRect{0, 100, 10, 120}, 100, kZKMagneticMaxY);
    grid.AddVerticalLine(ZGRect{50, 90, 60, 110}, 50, kZKMagneticCenterX);
    EXPECT_EQ(grid.GetLines()[0].position, 100);
    EXPECT_EQ(grid.GetLines()[0].extent, (ZGRect{10, 40, 30, 100}));
    EXPECT_EQ(grid.GetLines()[1].position, 110);
    // The dragged map rectangle (46, 98.5, 56, 108.5) lies at device x 102..122, y 74.5..104.5:
    // its larger device y is 4 units from the horizontal line, its centre x 2 from the vertical.
    ZGPoint offset{46, 98.5};
    ASSERT_TRUE(grid.AttemptToSnapOnCurrentGrid(&offset, ZGRect{0, 0, 10, 10}, true));
    EXPECT_DOUBLE_EQ(offset.x, 45);
    EXPECT_DOUBLE_EQ(offset.y, 98.5 + 4.0 / 3.0);
    EXPECT_EQ(grid.GetSnappedRect(), (ZGRect{100, 70.5, 120, 100.5}));
    // Five device units are 2.5 map units along x: one more map unit is out of reach.
    ZKMagneticGrid wide(ZGAffineTransform{2, 0, 0, -3, 10, 400});
    wide.AddVerticalLine(ZGRect{50, 90, 60, 110}, 50, kZKMagneticMinX);
    offset = ZGPoint{47, 0};
    EXPECT_FALSE(wide.AttemptToSnapOnCurrentGrid(&offset, ZGRect{0, 0, 10, 10}, true));
    offset = ZGPoint{47.5, 0};
    EXPECT_TRUE(wide.AttemptToSnapOnCurrentGrid(&offset, ZGRect{0, 0, 10, 10}, true));
    EXPECT_DOUBLE_EQ(offset.x, 50);
}

TEST(MagneticGrid, ASingularTransformReportsASnapWithoutCorrection) {
    ZKMagneticGrid grid(ZGAffineTransform{1, 0, 0, 0, 0, 0});
    EXPECT_EQ(grid.GetInverse(), kZGNullAffineTransform);
    grid.AddVerticalLine(kNearExtent, 100, kZKMagneticMinX);
    ZGPoint offset{97, 0};
    EXPECT_TRUE(grid.AttemptToSnapOnCurrentGrid(&offset, kDragged, true));
    EXPECT_EQ(offset, (ZGPoint{97, 0}));
    EXPECT_EQ(grid.GetLastVerticalLine(), 0u);
}

TEST(MagneticGrid, FailsWithoutLinesOffsetOrPermission) {
    ZKMagneticGrid empty(kZGAffineTransformIdentity);
    ZGPoint offset{0, 98};
    EXPECT_FALSE(empty.AttemptToSnapOnCurrentGrid(&offset, kDragged, true));

    ZKMagneticGrid grid(kZGAffineTransformIdentity);
    grid.AddHorizontalLine(kNearExtent, 100, kZKMagneticMinY);
    ASSERT_TRUE(grid.AttemptToSnapOnCurrentGrid(&offset, kDragged, true));
    EXPECT_FALSE(grid.AttemptToSnapOnCurrentGrid(nullptr, kDragged, true));
    EXPECT_EQ(grid.GetLastHorizontalLine(), kZKNotFound);

    ASSERT_TRUE(grid.AttemptToSnapOnCurrentGrid(&offset, kDragged, true));
    offset = ZGPoint{0, 98};
    EXPECT_FALSE(grid.AttemptToSnapOnCurrentGrid(&offset, kDragged, false));
    EXPECT_EQ(offset, (ZGPoint{0, 98}));
    EXPECT_EQ(grid.GetLastHorizontalLine(), kZKNotFound);
    EXPECT_EQ(grid.GetSnappedRect(), kZGNullRect);
    DrawingProbe probe(40, 40);
    grid.DrawCurrentSnappingLines(probe.ctx);
    EXPECT_TRUE(probe.IsBlank());
}

// Whether (x, y) lies within one pixel of the border of r.
bool OnFrame(int x, int y, const ZGRect& r) {
    const double cx = x + 0.5, cy = y + 0.5;
    const bool inOuter = cx > r.x0 - 1 && cx < r.x1 + 1 && cy > r.y0 - 1 && cy < r.y1 + 1;
    const bool inInner = cx > r.x0 + 1 && cx < r.x1 - 1 && cy > r.y0 + 1 && cy < r.y1 - 1;
    return inOuter && !inInner;
}

TEST(MagneticGrid, DrawsTheSnappedLinesDottedPastBothShapes) {
    ZKMagneticGrid grid(kZGAffineTransformIdentity);
    grid.AddHorizontalLine(ZGRect{10, 60, 30, 80}, 60, kZKMagneticMaxY);
    grid.AddVerticalLine(ZGRect{72, 0, 90, 20}, 72, kZKMagneticMaxX);
    ZGPoint offset{48, 48};
    ASSERT_TRUE(grid.AttemptToSnapOnCurrentGrid(&offset, kDragged, true));
    ASSERT_EQ(grid.GetSnappedRect(), (ZGRect{52, 50, 72, 60}));

    DrawingProbe probe(120, 100);
    // The view scrolled 5 units since the grid was made; its own drawing state does not matter.
    probe.ctx.transform = ZGAffineTransformMakeTranslation(5, 0);
    probe.ctx.alpha = 0;
    probe.ctx.brush.SetStyleSolid(kZGColorGreen);
    grid.DrawCurrentSnappingLines(probe.ctx);

    // In the probe's pixels: the horizontal segment at y 60 from x −5 to 97 and its owner's frame
    // (15, 60, 35, 80); the vertical segment at x 77 from y −20 to 80 and its owner's frame
    // (77, 0, 95, 20). The pen is 2 pixels wide.
    const auto onHorizontal = [](int x, int y) { return (y == 59 || y == 60) && x < 97; };
    const auto onVertical = [](int x, int y) { return (x == 76 || x == 77) && y < 80; };
    int leftEnd = 0, rightEnd = 0, between = 0, topEnd = 0, frames = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 120; ++x) {
            const ZGColor c = probe.At(x, y);
            if (c == kZGNullColor) continue;
            ASSERT_EQ(c, ZKMagneticGrid::kGridColor) << x << "," << y;
            const bool onFrames =
                OnFrame(x, y, ZGRect{15, 60, 35, 80}) || OnFrame(x, y, ZGRect{77, 0, 95, 20});
            ASSERT_TRUE(onHorizontal(x, y) || onVertical(x, y) || onFrames) << x << "," << y;
            leftEnd += onHorizontal(x, y) && x < 8;
            rightEnd += onHorizontal(x, y) && x >= 89;
            between += onVertical(x, y) && y > 21 && y < 58;
            topEnd += onVertical(x, y) && y >= 72;
            frames += onFrames && !onHorizontal(x, y) && !onVertical(x, y);
        }
    }
    EXPECT_GT(leftEnd, 0);
    EXPECT_GT(rightEnd, 0);
    EXPECT_GT(between, 0);
    EXPECT_GT(topEnd, 0);
    EXPECT_GT(frames, 40);
    // The dots leave gaps.
    EXPECT_LT(probe.PaintedInRow(59) + probe.PaintedInRow(60), 2 * 97);
}

}  // namespace
