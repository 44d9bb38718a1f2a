// Resizing a turned rectangle by dragging one of its handles.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/geometry/ZGGeometry.h"
#include "objects/draw/ZGBoundsFromFindZone.h"
#include "tests/graphics/GeometryPrinters.h"
#include "tests/objects/ShapeTestSupport.h"

namespace {

// Calls the function once per row and compares the four sides. The rows show how the zone bits
// combine: 0x1 moves the top, 0x2 the right, 0x4 the bottom and 0x8 the left edge, so a corner is
// a sum such as 0x6.
TEST(BoundsFromFindZone, DraggedHandleMovesItsEdges) {
    struct Case {
        const char* what;
        ZGRect r;
        double angle;
        ZGPoint p;
        ZKFindZone zone;
        // keepCentre scales about the middle, so the opposite edge moves as well: a right edge
        // pulled from 10 to 15 is 10 from the centre at 5, which gives -5 to 15. keepProportions
        // uses one factor for both axes: 15 / 10 = 1.5 makes the height 6, spread evenly about y =
        // 2.
        bool keepCentre, keepProportions;
        ZGRect expected;
    };
    const ZGRect r{0, 0, 10, 4};
    // Rectangles read left, bottom, right, top with y growing upwards. Where a corner keeps its
    // proportions the horizontal factor decides: 20 / 10 = 2 gives a height of 8 below the fixed
    // top edge at 4, hence -4, although the point itself lies at -10.
    const Case cases[] = {
        {"right edge", r, 0, {15, 2}, 0x2, false, false, {0, 0, 15, 4}},
        {"right edge in proportion", r, 0, {15, 2}, 0x2, false, true, {0, -1, 15, 5}},
        {"right edge about the centre", r, 0, {15, 2}, 0x2, true, false, {-5, 0, 15, 4}},
        {"right edge, point off the axis", r, 0, {15, 30}, 0x2, false, false, {0, 0, 15, 4}},
        {"top edge", r, 0, {3, 10}, 0x1, false, false, {0, 0, 10, 10}},
        {"bottom edge", r, 0, {3, -2}, 0x4, false, false, {0, -2, 10, 4}},
        {"left edge", r, 0, {-5, 0}, 0x8, false, false, {-5, 0, 10, 4}},
        {"bottom-right corner", r, 0, {20, -10}, 0x6, false, false, {0, -10, 20, 4}},
        {"bottom-right corner in proportion (horizontal factor)",
         r,
         0,
         {20, -10},
         0x6,
         false,
         true,
         {0, -4, 20, 4}},
        {"top-left corner about the centre", r, 0, {-5, 6}, 0x9, true, false, {-5, -2, 15, 6}},
        {"left edge past the right one flips", r, 0, {20, 2}, 0x8, false, false, {10, 0, 20, 4}},
        {"left edge onto the anchor is 0.1 wide",
         r,
         0,
         {10, 2},
         0x8,
         false,
         false,
         {9.95, 0, 10.05, 4}},
        {"body moves nothing", r, 0, {50, 50}, 0, false, false, {0, 0, 10, 4}},
        {"unnormalised rectangle", {10, 4, 0, 0}, 0, {15, 2}, 0x2, false, false, {0, 0, 15, 4}},
        {"a flat rectangle grows to 0.1",
         {0, 2, 10, 2},
         0,
         {15, 2},
         0x2,
         false,
         false,
         {0, 1.95, 15, 2.05}},
        {"an axis without extent keeps its factor at 1",
         {5, 0, 5, 4},
         0,
         {0, 2},
         0x8,
         false,
         false,
         {4.95, 0, 5.05, 4}},
        // Turned by a quarter: the right handle sits at (5, 7); dragged to (5, 12) it lies at
        // (15, 2) in the rectangle's own axes, and the new centre turns back about (5, 2).
        {"quarter turn", r, kPi / 2, {5, 12}, 0x2, false, false, {-2.5, 2.5, 12.5, 6.5}},
        {"half turn", r, kPi, {-5, 2}, 0x2, false, false, {-5, 0, 10, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectNear(
            ZGComputeBoundsFromFindZone(c.r, c.angle, c.p, c.zone, c.keepCentre, c.keepProportions),
            c.expected);
    }
}

TEST(BoundsFromFindZone, EveryHandleFollowsThePointUnderRotation) {
    // Each handle of a turned rectangle, dragged to where it is, leaves the rectangle as it is.
    const ZGRect r{2, 3, 12, 7};
    const double angle = 0.7;
    // The centre of r, (2 + 12) / 2 and (3 + 7) / 2. It has to follow r, because the handles are
    // turned about it below.
    const ZGPoint c{7, 5};
    for (ZKFindZone zone : kZKHandleZones) {
        SCOPED_TRACE(zone);
        const ZGPoint local = ZKFindZoneHandlePoint(r, zone);
        // Turns the handle about the centre by the same angle that the function has to undo. The
        // right handle (12, 5) is 5 from the centre and lands near (10.82, 8.22).
        const ZGPoint world{
            c.x + std::cos(angle) * (local.x - c.x) - std::sin(angle) * (local.y - c.y),
            c.y + std::sin(angle) * (local.x - c.x) + std::cos(angle) * (local.y - c.y)};
        ExpectNear(ZGComputeBoundsFromFindZone(r, angle, world, zone, false, false), r);
    }
}

}  // namespace
