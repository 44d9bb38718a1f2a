// Symbol groups: the bounds arithmetic of grouping and ungrouping, the drawing of the children in
// the group's rectangle, the records and dictionaries, and the aspect panel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "graphics/geometry/ZGRectRotated.h"
#include "kernel/files/ZKFile.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "objects/shapes/ZKObjectSymbolGroup.h"
#include "tests/graphics/DrawingProbe.h"
#include "tests/graphics/GeometryPrinters.h"
#include "tests/objects/ObjectRecords.h"
#include "tests/objects/ObjectsTestEnvironment.h"
#include "tests/objects/ShapeTestSupport.h"
#include "tests/objects/TestClasses.h"
#include "tree/nodes/ZKNodeArray.h"

namespace {

constexpr double kPi = std::numbers::pi;
// The group's own level closes its record: 4 bytes of options, 4 of aspect as a float, and 8 more
// that are zero in the records compared below.
constexpr size_t kGroupLevelSize = 16;

// The bounds are the rectangle before it is turned; the rotation is in radians.
struct Placed {
    ZGRect bounds;
    double rotation;
};

// A group whose node holds test symbols placed as given, grouped as the group command does.
struct Grouped {
    // The children must be in the tree, with their places set, before either group call below,
    // since both work from the places the symbols have at that moment.
    explicit Grouped(const std::vector<Placed>& placed)
        : group(ZKNew<ZKObjectSymbolGroup>(nullptr)), tree(group) {
        for (const Placed& p : placed) {
            auto* symbol = ZKNew<CTestSymbol>(nullptr);
            symbol->SetMapBounds(p.bounds);
            symbol->SetRotation(p.rotation);
            nodes.push_back(tree.Add(symbol));
            children.push_back(symbol);
        }
        // This order matters. The first call reads the children's own map bounds to fix the
        // group's rectangle, rotation and aspect; the second then rewrites each child as fractions
        // of that rectangle. Afterwards the original places survive only in the Placed list, which
        // the tests therefore keep for comparison.
        group->InitSelfBoundsWithSubSymbols(nodes);
        group->ComputeSubSymbolsBoundsAfterGroup();
    }

    // Declared before tree because members are initialised in declaration order and tree is built
    // from this pointer.
    ZKObjectSymbolGroup* group;
    ShapeTree tree;
    ZKNodeArray nodes;
    std::vector<CTestSymbol*> children;
};

// The absolute value keeps the result positive even if a rectangle has its sides in reverse order.
double Area(const ZGRect& r) {
    return std::fabs(r.Width() * r.Height());
}

// The axis-aligned box of every child's corners once turned back by the angle about the point.
ZGRect BoxTurnedBack(const std::vector<Placed>& placed, const ZGPoint& c, double angle) {
    // Starting inside out lets the first corner set all four sides. With nothing placed, the box
    // would come back still inverted.
    ZGRect box{1e300, 1e300, -1e300, -1e300};
    for (const Placed& p : placed) {
        ZGPoint corners[4];
        ZGRectRotatedGetTrapezoid(p.bounds, p.rotation, corners);
        for (const ZGPoint& q : corners) {
            const double dx = q.x - c.x;
            const double dy = q.y - c.y;
            // This is a turn by minus the angle. With a quarter turn, an offset of (0, 1) from the
            // point becomes (1, 0), undoing the counterclockwise turn that took (1, 0) to (0, 1).
            const double x = c.x + std::cos(angle) * dx + std::sin(angle) * dy;
            const double y = c.y - std::sin(angle) * dx + std::cos(angle) * dy;
            box = ZGRect{std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x),
                         std::max(box.y1, y)};
        }
    }
    return box;
}

// The enclosing rectangle is 30 wide and 15 high, and the aspect is height over width, 15 / 30 =
// 0.5. Children are stored as fractions of it: the first ends at 10 / 30 and 10 / 15, the second
// starts at 20 / 30 and 5 / 15.
TEST(SymbolGroup, GroupingGivesTheEnclosingRectangleAndRelativeChildren) {
    Grouped grouped({{{0, 0, 10, 10}, 0}, {{20, 5, 30, 15}, 0}});
    ExpectNear(grouped.group->GetMapBounds(), ZGRect{0, 0, 30, 15});
    EXPECT_EQ(grouped.group->GetRotation(), 0.0);
    EXPECT_DOUBLE_EQ(grouped.group->GetAspectRatio(), 0.5);
    ExpectNear(grouped.children[0]->GetMapBounds(), ZGRect{0, 0, 1.0 / 3, 2.0 / 3});
    ExpectNear(grouped.children[1]->GetMapBounds(), ZGRect{2.0 / 3, 1.0 / 3, 1, 1});
}

// The cases cover unturned symbols, symbols half a turn apart, and symbols with no common
// direction, so that each way of choosing the group's rotation is undone.
TEST(SymbolGroup, UngroupingRestoresTheChildren) {
    const std::vector<std::vector<Placed>> cases = {
        {{{0, 0, 10, 10}, 0}, {{20, 5, 30, 15}, 0}},
        {{{0, 0, 10, 4}, kPi / 4}, {{20, 5, 30, 15}, 5 * kPi / 4}},
        {{{5, 5, 15, 8}, 0.3}, {{20, 5, 30, 15}, 1.2}, {{2, 30, 4, 40}, 5.5}},
    };
    for (const std::vector<Placed>& placed : cases) {
        SCOPED_TRACE(placed.size());
        // The bounds still have the aspect recorded at grouping, so keeping proportions must make
        // no difference to where the children return.
        for (bool proportional : {false, true}) {
            Grouped grouped(placed);
            grouped.group->SetKeepProportions(proportional);
            grouped.group->RestoreSubSymbolsBoundsBeforeUngroup();
            for (size_t i = 0; i < placed.size(); ++i) {
                ExpectNear(grouped.children[i]->GetMapBounds(), placed[i].bounds);
                // Angles are compared modulo a full turn: a child placed at 5.5 may come back as
                // 5.5 - 2 * pi, and the remainder of that difference is 0.
                EXPECT_NEAR(std::remainder(grouped.children[i]->GetRotation() - placed[i].rotation,
                                           2 * kPi),
                            0.0, 1e-9);
            }
        }
    }
}

TEST(SymbolGroup, ParallelSymbolsGiveTheirDirection) {
    // The two angles differ by pi, and a rectangle turned by half a turn has its sides along the
    // same lines, so the symbols count as parallel although their rotations differ.
    const std::vector<Placed> placed = {{{0, 0, 10, 4}, kPi / 4}, {{20, 5, 30, 15}, 5 * kPi / 4}};
    Grouped grouped(placed);
    EXPECT_NEAR(grouped.group->GetRotation(), kPi / 4, 1e-12);
    // The group, turned with them, holds every corner exactly.
    const ZGRect& g = grouped.group->GetMapBounds();
    // A rotated rectangle turns about its own centre, so turning the corners back about that point
    // must give the group's unrotated bounds, position included.
    const ZGPoint c{(g.x0 + g.x1) / 2, (g.y0 + g.y1) / 2};
    ExpectNear(BoxTurnedBack(placed, c, kPi / 4), g);
}

TEST(SymbolGroup, SymbolsOfOtherDirectionsTakeTheSmallestBoxOfTheSearch) {
    // The directions are 1.2 radians apart, neither parallel nor at a right angle (about 1.571),
    // so no single direction suits both and the group has to search.
    const std::vector<Placed> placed = {{{0, 0, 40, 2}, 0.5}, {{10, 10, 12, 30}, 0.5 + 1.2}};
    Grouped grouped(placed);
    const double theta = grouped.group->GetRotation();
    // The search goes in half degrees, pi / 360, so the chosen angle divided by that step must be
    // a whole number up to rounding.
    const double steps = theta / (kPi / 360);
    EXPECT_NEAR(steps, std::round(steps), 1e-6);
    EXPECT_LE(theta, kPi / 2 + 1e-12);
    // At 0 and at a quarter turn the box is the same with width and height swapped, so the areas
    // tie. As the later of equal steps wins, 0 is not chosen.
    EXPECT_GT(theta, 0.0);
    const ZGRect& g = grouped.group->GetMapBounds();
    const ZGPoint c{(g.x0 + g.x1) / 2, (g.y0 + g.y1) / 2};
    ExpectNear(BoxTurnedBack(placed, c, theta), g);
    // No step of the search gives a smaller box; a later step never gives an equal one.
    for (int k = 0; k <= 180; ++k) {
        const double other = k * (kPi / 360);
        // Turning about a different point only shifts the box and leaves its size alone, so the
        // chosen group's centre serves for every angle tried.
        const double area = Area(BoxTurnedBack(placed, c, other));
        // Earlier steps may tie with the chosen one, later ones must be strictly larger: that pins
        // down which of several equal boxes wins. The margin of 1e-9 leaves out the chosen step
        // itself.
        if (other < theta - 1e-9) {
            EXPECT_GE(area, Area(g) - 1e-6) << k;
        } else if (other > theta + 1e-9) {
            EXPECT_GT(area, Area(g) + 1e-9) << k;
        }
    }
}

TEST(SymbolGroup, NothingToGroupGivesTheSmallestSquare) {
    ZKObjectSymbolGroup* group = ZKNew<ZKObjectSymbolGroup>(nullptr);
    ObjectGuard guard(group);
    // A rotation other than zero is set first, so that the check at the end shows that grouping
    // resets it even when there are no nodes.
    group->SetRotation(1.0);
    group->InitSelfBoundsWithSubSymbols(ZKNodeArray());
    ExpectNear(group->GetMapBounds(), ZGRect{-0.0005, -0.0005, 0.0005, 0.0005});
    EXPECT_EQ(group->GetRotation(), 0.0);
}

TEST(SymbolGroup, AcceptsSymbolsOfAnyClass) {
    ZKObjectSymbolGroup* group = ZKNew<ZKObjectSymbolGroup>(nullptr);
    ObjectGuard guard(group);
    // The list ends with a null entry. Naming the symbol class alone is enough to admit the
    // classes derived from it.
    const ZKClass* const* classes = group->zkmGetAuthoChildClasses();
    ASSERT_NE(classes, nullptr);
    EXPECT_EQ(classes[0], ZKObjectSymbol::_Class());
    EXPECT_EQ(classes[1], nullptr);
}

TEST(SymbolGroupDrawing, AProportionalGroupKeepsItsAspect) {
    struct Case {
        bool proportional;
        int bottom, top;  // the lit rows of the middle column
    };
    // The rectangle is 80 by 80 and the recorded aspect 0.5. Kept in proportion, the content is 80
    // * 0.5 = 40 high and centred on 50, so it lights rows 30 to 69; scaled freely it lights 10 to
    // 89. The width is 80 in both cases.
    const Case cases[] = {{true, 30, 69}, {false, 10, 89}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proportional);
        Grouped grouped({{{0, 0, 40, 20}, 0}});
        ASSERT_DOUBLE_EQ(grouped.group->GetAspectRatio(), 0.5);
        grouped.group->SetKeepProportions(c.proportional);
        // Changing the bounds leaves the recorded aspect at 0.5; the difference between the two is
        // what the proportional case shows.
        grouped.group->SetMapBounds(ZGRect{10, 10, 90, 90});
        DrawingProbe probe(100, 100);
        ZKDrawEvent event;
        event.rect = grouped.group->GetMapBounds();
        EXPECT_EQ(grouped.group->zkmDraw(probe.ctx, event), 0);
        const std::vector<int> rows = LitRows(probe, 50);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front(), c.bottom);
        EXPECT_EQ(rows.back(), c.top);
        EXPECT_EQ(LitColumns(probe, 50).front(), 10);
        EXPECT_EQ(LitColumns(probe, 50).back(), 89);
    }
}

TEST(SymbolGroupDrawing, ChildrenTurnWithTheGroupAndFadeWithTheirOpacity) {
    // The children take the first and last quarter of the group's width, leaving a gap between
    // them.
    Grouped grouped({{{0, 0, 10, 10}, 0}, {{30, 0, 40, 10}, 0}});
    grouped.children[1]->SetOpacity(0.5);
    DrawingProbe probe(100, 100);
    ZKDrawEvent event;
    // Before the turn the children would cover x from 30 to 40 and from 60 to 70. The quarter turn
    // about (50, 50) takes those to the same ranges of y, with x from 45 to 55. The probes below
    // test both children, the gap at the centre, and (35, 50), which only an unturned first child
    // would cover.
    event.rect = ZGRect{30, 45, 70, 55};
    event.angle = kPi / 2;
    event.flags = kZKDrawFlagNoErrorMark;
    EXPECT_EQ(grouped.group->zkmDraw(probe.ctx, event), 0);
    // Turned a quarter about (50, 50): the first child lies below the centre, the second above.
    EXPECT_EQ(probe.At(50, 33), CTestSymbol::kBodyColour);
    EXPECT_NEAR(probe.At(50, 67).alpha, 128, 1);
    EXPECT_EQ(probe.At(50, 50).alpha, 0);
    EXPECT_EQ(probe.At(35, 50).alpha, 0);
}

TEST(SymbolGroupRecord, RoundTripsInBothByteOrders) {
    Grouped grouped({{{0, 0, 10, 10}, 0}, {{20, 5, 30, 15}, 0}});
    grouped.group->SetKeepProportions(true);
    struct Case {
        unsigned int order;
        std::vector<uint8_t> level;
    };
    // The same fields in both byte orders: options of 2 with proportions kept, then 0.5 as the
    // float 0x3F000000. Bytes are reversed within each field, while the fields keep their order.
    const Case cases[] = {
        {1, {0, 0, 0, 2, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {2, {2, 0, 0, 0, 0, 0, 0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        const std::vector<uint8_t> record = RecordOf(grouped.group, c.order);
        EXPECT_EQ(RecordTail(record, kGroupLevelSize), c.level);
        auto* copy = static_cast<ZKObjectSymbolGroup*>(ObjectFrom(record, 1, c.order));
        ObjectGuard guard(copy);
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->IsKeepingProportions());
        // Exact equality holds because 0.5 loses nothing when stored as a 32-bit float.
        EXPECT_EQ(copy->GetAspectRatio(), 0.5);
        EXPECT_EQ(RecordOf(copy, c.order), record);
    }
}

// Reads the group record with the document version the reader is told.
ZKObjectSymbolGroup* ReadGroup(const std::vector<uint8_t>& record, unsigned int version,
                               unsigned int mode) {
    ZKFile file(record.data(), static_cast<unsigned int>(record.size()));
    // Order 2 has to match the order the callers pass to RecordOf when they make the record.
    file.SetEndianness(2);
    EXPECT_EQ(file.OpenForRead(), 0);
    // The version must be in place before the object is read, because it decides whether the
    // stored options and aspect are used. The caller owns the returned group and checks it for
    // null.
    file.SetDocumentVersion(version);
    return static_cast<ZKObjectSymbolGroup*>(ZKClass::NewObjectFromFile(nullptr, file, mode));
}

TEST(SymbolGroupRecord, OldDocumentsAndUnrecordedAspectsTakeTheBoundsAspect) {
    // Bounds of 40 by 10 have the aspect 0.25, far from the 2.0 stored below, so the value read
    // back tells which source it came from.
    ZKObjectSymbolGroup* group = ZKNew<ZKObjectSymbolGroup>("-bounds:(0;0;40;10)");
    ObjectGuard guard(group);
    group->SetKeepProportions(true);
    group->SetAspectRatio(2.0);
    const std::vector<uint8_t> record = RecordOf(group, 2);
    // Zero stands for an aspect that was not recorded.
    group->SetAspectRatio(0.0);
    const std::vector<uint8_t> unrecorded = RecordOf(group, 2);
    struct Case {
        const std::vector<uint8_t>* record;
        unsigned int version;
        unsigned int mode;
        bool proportional;
        double aspect;
    };
    // Version 0x20000 ignores both the stored flag and the stored 2.0; version 0x30000 takes both.
    // Version 0 also reads the flag, and only the zero aspect falls back to 10 / 40 = 0.25.
    const Case cases[] = {
        {&record, 0x20000, 1, false, 0.25},
        {&record, 0x30000, 1, true, 2.0},
        {&unrecorded, 0, 1, true, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        ZKObjectSymbolGroup* copy = ReadGroup(*c.record, c.version, c.mode);
        ObjectGuard copyGuard(copy);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->IsKeepingProportions(), c.proportional);
        EXPECT_DOUBLE_EQ(copy->GetAspectRatio(), c.aspect);
        EXPECT_EQ(copy->GetMapBounds(), (ZGRect{0, 0, 40, 10}));
    }
}

// A stored aspect that is no ratio at all (infinite, not a number, negative) would squeeze a
// proportional group's children into a line when they are drawn or ungrouped: it counts as
// unrecorded, so that a new group takes the aspect of its bounds.
TEST(SymbolGroupRecord, AStoredAspectThatIsNoRatioCountsAsUnrecorded) {
    ZKObjectSymbolGroup* group = ZKNew<ZKObjectSymbolGroup>("-bounds:(0;0;40;10)");
    ObjectGuard guard(group);
    group->SetKeepProportions(true);
    group->SetAspectRatio(2.0);
    const std::vector<uint8_t> record = RecordOf(group, 2);
    // The aspect's 32-bit float, least significant byte first, after the 4 bytes of options.
    const size_t aspectAt = record.size() - kGroupLevelSize + 4;
    struct Case {
        const char* name;
        uint8_t bytes[4];
    };
    // The last entry is the float -2.0, finite and ruled out by its sign alone, so a check for
    // finite values would not be enough.
    const Case cases[] = {
        {"infinite", {0x00, 0x00, 0x80, 0x7F}},
        {"not a number", {0x00, 0x00, 0xC0, 0x7F}},
        {"negative", {0x00, 0x00, 0x00, 0xC0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bad = record;
        std::memcpy(bad.data() + aspectAt, c.bytes, sizeof c.bytes);
        auto* copy = ReadGroup(bad, 0, 1);
        ASSERT_NE(copy, nullptr);
        // Ungrouping reaches the children through the group's node, so the copy needs a tree here.
        // The null check has to come first.
        ShapeTree tree(copy);
        EXPECT_TRUE(copy->IsKeepingProportions());
        EXPECT_DOUBLE_EQ(copy->GetAspectRatio(), 0.25);
        // A child filling the group gets the group's whole rectangle back when ungrouped.
        auto* child = ZKNew<CTestSymbol>("-bounds:(0;0;1;1)");
        tree.Add(child);
        // The proportions are still kept, so a wrong aspect would shrink the child: only 0.25, the
        // aspect of the 40 by 10 bounds, gives back the full rectangle.
        copy->RestoreSubSymbolsBoundsBeforeUngroup();
        ExpectNear(child->GetMapBounds(), ZGRect{0, 0, 40, 10});
    }
}

TEST(SymbolGroupDictionary, RoundTripsAndClampsTheAspect) {
    ZKObjectSymbolGroup* group = ZKNew<ZKObjectSymbolGroup>(nullptr);
    ObjectGuard guard(group);
    group->SetKeepProportions(true);
    group->SetAspectRatio(0.75);
    ZKDictionary dictionary;
    ASSERT_EQ(group->zkmGetObjectProperties(&dictionary), 0);
    ZKObjectSymbolGroup* copy = ZKNew<ZKObjectSymbolGroup>(nullptr);
    ObjectGuard copyGuard(copy);
    EXPECT_EQ(copy->zkmSetObjectProperties(dictionary), 0);
    EXPECT_TRUE(copy->IsKeepingProportions());
    EXPECT_EQ(copy->GetAspectRatio(), 0.75);

    // This form has the aspect alone. The negative value becomes 0 without an error being
    // returned, and the missing flag leaves the group's setting as it was.
    ZKDictionary negative;
    negative.SetValue(ZKString("AspectRatio"), ZKValueSetasFloat64(-3.0));
    EXPECT_EQ(copy->zkmSetObjectProperties(negative), 0);
    EXPECT_EQ(copy->GetAspectRatio(), 0.0);
    EXPECT_TRUE(copy->IsKeepingProportions());

    ZKDictionary infinite;
    infinite.SetValue(ZKString("AspectRatio"),
                      ZKValueSetasFloat64(std::numeric_limits<double>::infinity()));
    // The previous step left the aspect at 0. Without a new value here, the check below would pass
    // even if the infinite value were simply ignored.
    copy->SetAspectRatio(0.75);
    EXPECT_EQ(copy->zkmSetObjectProperties(infinite), 0);
    EXPECT_EQ(copy->GetAspectRatio(), 0.0);
}

TEST(SymbolGroupInspector, TheMenuChoosesScaledOrProportional) {
    std::unique_ptr<ZKGUIDesc> desc(ZKObjectSymbolGroup::BuildInspectorGUIDesc());
    ASSERT_NE(desc, nullptr);
    // Checked with an assertion because the next line reads the second item. Indexes start at 0,
    // so index 1 is the proportional choice.
    ASSERT_EQ(desc->GetMenuItemCount(1), 2u);
    EXPECT_STREQ(desc->GetMenuItemAtIndex(1, 1).c_str(), "Proportional");
    ZKObjectSymbolGroup* group = ZKNew<ZKObjectSymbolGroup>(nullptr);
    ObjectGuard guard(group);
    group->SetKeepProportions(true);
    ZKGUIEvent open{};
    // Opening carries the group's state into the panel: the flag set above must select index 1.
    open.signal = kZKGUISignalOpen;
    EXPECT_EQ(group->zkmInspector(*desc, open), 0);
    EXPECT_EQ(desc->GetMenuIndex(1), 1u);

    // The change event names only the control, and the handler takes the choice from the panel, so
    // the menu must be set before the event is sent. Index 0 clears the flag, and the handler
    // writes the action's name into the event.
    desc->SetMenuIndex(1, 0);
    ZKGUIEvent change{};
    change.signal = kZKGUISignalChange;
    change.controlID = 1;
    EXPECT_EQ(group->zkmInspector(*desc, change), 0);
    EXPECT_FALSE(group->IsKeepingProportions());
    EXPECT_STREQ(change.actionName.c_str(), "Change Group Aspect");
}

}  // namespace
