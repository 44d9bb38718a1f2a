// Symbols: their geometry kept valid by the setters, their records and dictionaries, their
// instant properties, and their drawing with frames, handles and error marks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "graphics/geometry/ZGGeometry.h"
#include "graphics/geometry/ZGRectRotated.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/draw/ZKDrawStyles.h"
#include "objects/draw/ZKFindParam.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "objects/shapes/ZKSymbolLifeLog.h"
#include "tests/graphics/DrawingProbe.h"
#include "tests/graphics/GeometryPrinters.h"
#include "tests/objects/ObjectRecords.h"
#include "tests/objects/ObjectsTestEnvironment.h"
#include "tests/objects/ShapeTestSupport.h"
#include "tests/objects/TestClasses.h"

namespace {

// Neither value may survive in a symbol: the setter and record cases below expect 0 wherever one
// of these is given.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The symbol level (64 bytes) comes before the test symbol's own level (40 bytes).
constexpr size_t kSymbolLevelSize = 64;
constexpr size_t kTestLevelSize = 40;

// Builds a test symbol from "-key:value" text, the route most tests here take to their starting
// state. The caller owns the result and either hands it to an ObjectGuard or deletes it with
// ZKClass::DeleteObject.
CTestSymbol* NewSymbol(const char* arguments) {
    return ZKNewWithArgsText<CTestSymbol>(arguments);
}

TEST(Symbol, TakesItsGeometryFromArguments) {
    struct Case {
        const char* arguments;
        ZGRect bounds;
        double rotation, opacity;
    };
    // Arguments obey the same limits as the setters. "(5;2;3;2)" has its x swapped to 3..5 and its
    // zero height widened to 0.001 about y = 2, giving 1.9995..2.0005. A rotation of -π/2 gains a
    // full turn and becomes 3π/2, while 0.0004 is close enough to zero to become 0. Bounds that
    // can't be parsed leave the default unit square.
    const Case cases[] = {
        {"", {0, 0, 1, 1}, 0, 1},
        {"-bounds:(5;2;3;2)", {3, 1.9995, 5, 2.0005}, 0, 1},
        {"-bounds:(1;5;3;2)", {1, 2, 3, 5}, 0, 1},
        {"-bounds:nothing", {0, 0, 1, 1}, 0, 1},
        {"-rotation:-1.5707963267948966", {0, 0, 1, 1}, 3 * kPi / 2, 1},
        {"-rotation:0.0004", {0, 0, 1, 1}, 0, 1},
        {"-opacity:2", {0, 0, 1, 1}, 0, 1},
        {"-opacity:-1", {0, 0, 1, 1}, 0, 0},
        {"-opacity:0.4 -bounds:(0;0;2;1) -rotation:1.5707963267948966", {0, 0, 2, 1}, kPi / 2, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        CTestSymbol* symbol = NewSymbol(c.arguments);
        ObjectGuard guard(symbol);
        ASSERT_NE(symbol, nullptr);
        ExpectNear(symbol->GetMapBounds(), c.bounds);
        EXPECT_NEAR(symbol->GetRotation(), c.rotation, 1e-12);
        EXPECT_EQ(symbol->GetOpacity(), c.opacity);
        // The expected box is built from the normalised rotation in the table, so a box worked out
        // from the raw argument, or left over from the default square, would fail here.
        ExpectNear(symbol->GetMapBoundsBox(),
                   ZGRectRotatedGetBoundsBox(symbol->GetMapBounds(), c.rotation));
    }
}

TEST(Symbol, MapBoundsAreNormalisedWidenedAndKeptRightOfZero) {
    struct Case {
        const char* what;
        ZGRect given;
        ZGRect kept;
    };
    // The rows fix the order of the steps. Non-finite coordinates become 0, edges are sorted, a
    // side under 0.001 is widened about its middle, and a rectangle whose upper edge is still
    // negative is shifted until that edge is 0. So y from -2 to -5 sorts to -5..-2 and moves up by
    // 2 to -3..0, keeping its height of 3. The last row's lower edge stays at -0.0005, because
    // only the upper edge has to reach zero.
    const Case cases[] = {
        {"as given", {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"flat", {5, 2, 3, 2}, {3, 1.9995, 5, 2.0005}},
        {"left of zero", {-4, 1, -1, 2}, {-3, 1, 0, 2}},
        {"flipped y", {1, 5, 3, 2}, {1, 2, 3, 5}},
        {"flipped both", {3, 5, 1, 2}, {1, 2, 3, 5}},
        {"below zero, flipped", {1, -2, 3, -5}, {1, -3, 3, 0}},
        {"a point left of and below zero", {-1, -3, -1, -3}, {-0.001, -0.001, 0, 0}},
        {"thin and flipped in y", {0, 4, 10, 3.9999}, {0, 3.99945, 10, 4.00045}},
        {"not numbers", {kNaN, kInf, 2, -kInf}, {0, -0.0005, 2, 0.0005}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTestSymbol* symbol = NewSymbol("");
        ObjectGuard guard(symbol);
        symbol->SetMapBounds(c.given);
        ExpectNear(symbol->GetMapBounds(), c.kept);
        // These symbols have no rotation, so the box must equal the kept bounds. This catches a
        // setter that stores the bounds but leaves the old box in place.
        ExpectNear(symbol->GetMapBoundsBox(), c.kept);
    }
}

TEST(Symbol, RotationStaysInOneTurn) {
    struct Case {
        double given, kept;
    };
    // Angles are brought into 0 up to, but not including, 2π by adding or taking off whole turns:
    // 100 loses 15 turns and ends near 5.752, and -7 gains two and ends near 5.566. Angles very
    // close to a whole turn become exactly 0 from either side; 0.0005 short of a turn snaps, but
    // 0.0011 past zero is kept.
    const Case cases[] = {
        {0, 0},
        {1, 1},
        {-kPi / 2, 3 * kPi / 2},
        {k2Pi - 0.0005, 0},
        {0.0004, 0},
        {0.0011, 0.0011},
        {k2Pi, 0},
        {-k2Pi, 0},
        {5 * kPi / 2, kPi / 2},
        {-7, 4 * kPi - 7},
        {100, 100 - 15 * k2Pi},
        {kNaN, 0},
        {kInf, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        CTestSymbol* symbol = NewSymbol("-bounds:(0;0;2;1)");
        ObjectGuard guard(symbol);
        symbol->SetRotation(c.given);
        EXPECT_NEAR(symbol->GetRotation(), c.kept, 1e-9);
        EXPECT_GE(symbol->GetRotation(), 0);
        // The bound is strict: a full turn must be stored as 0, so that one orientation doesn't
        // have two values.
        EXPECT_LT(symbol->GetRotation(), k2Pi);
    }
}

TEST(Symbol, BoundsBoxFollowsTheRotation) {
    CTestSymbol* symbol = NewSymbol("-bounds:(0;0;2;1)");
    ObjectGuard guard(symbol);
    symbol->SetRotation(kPi / 2);
    // 2 × 1 turned a quarter about (1, 0.5) is 1 × 2 about the same centre.
    ExpectNear(symbol->GetMapBoundsBox(), ZGRect{0.5, -0.5, 1.5, 1.5});
    // The map bounds are the unturned rectangle. Rotation changes only the box derived from them.
    ExpectNear(symbol->GetMapBounds(), ZGRect{0, 0, 2, 1});
    // Moving the symbol must keep its quarter turn and refresh the box. The new 4 × 2 rectangle is
    // centred on (12, 11), so turned it spans 11..13 by 9..13.
    symbol->SetMapBounds(ZGRect{10, 10, 14, 12});
    ExpectNear(symbol->GetMapBoundsBox(), ZGRect{11, 9, 13, 13});
    symbol->SetRotation(0);
    ExpectNear(symbol->GetMapBoundsBox(), ZGRect{10, 10, 14, 12});
}

TEST(Symbol, OpacityIsClamped) {
    struct Case {
        double given, kept;
    };
    // Values outside 0..1 go to the nearer end. NaN has no nearer end and becomes 0, which plain
    // comparisons against the two limits would not ensure, since they are false for NaN.
    for (const Case& c :
         {Case{-0.5, 0}, Case{0, 0}, Case{0.3, 0.3}, Case{1, 1}, Case{1.5, 1}, Case{kNaN, 0}}) {
        SCOPED_TRACE(c.given);
        CTestSymbol* symbol = NewSymbol("");
        ObjectGuard guard(symbol);
        symbol->SetOpacity(c.given);
        EXPECT_EQ(symbol->GetOpacity(), c.kept);
    }
}

// The log of symbols set up and deleted, which the layers' hit indexes follow: each change in
// order, with the deletions told apart, and a refusal for a range the log no longer holds.
TEST(Symbol, LogsItsLifeChangesInOrder) {
    // The count runs on across all symbols in the process, including those of earlier tests, so
    // only the difference from this starting value means anything.
    const uint64_t first = ZKObjectSymbol::GetLifeChangeCount();
    CTestSymbol* a = NewSymbol("-bounds:(1;2;3;4)");
    CTestSymbol* b = NewSymbol("-bounds:(5;6;7;8)");
    // From here on `a` is a dangling pointer. The checks below compare its address with the log
    // entries and must not look inside it.
    ZKClass::DeleteObject(a);
    const uint64_t last = ZKObjectSymbol::GetLifeChangeCount();
    // Two symbols set up and one deleted make three changes. This is an ASSERT because the entries
    // are indexed below.
    ASSERT_EQ(last - first, 3u);
    std::vector<ZKSymbolLifeChange> changes;
    ASSERT_TRUE(ZKSymbolGetLifeChanges(first, last, &changes));
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].symbol, a);
    EXPECT_FALSE(changes[0].deleted);
    EXPECT_EQ(changes[1].symbol, b);
    EXPECT_FALSE(changes[1].deleted);
    EXPECT_EQ(changes[2].symbol, a);
    EXPECT_TRUE(changes[2].deleted);
    // A range that runs backwards is refused, and so is one that ends beyond the newest change.
    EXPECT_FALSE(ZKSymbolGetLifeChanges(last, first, &changes));
    EXPECT_FALSE(ZKSymbolGetLifeChanges(first, last + 1, &changes));
    // Each pass logs two changes, one for setting up and one for deleting, so the loop writes
    // twice the log's size and is certain to push out the three changes recorded above.
    for (unsigned int i = 0; i < kZKSymbolLifeLogSize; ++i) ZKClass::DeleteObject(NewSymbol(""));
    EXPECT_FALSE(ZKSymbolGetLifeChanges(first, last, &changes));
    EXPECT_EQ(changes.size(), 3u) << "a refusal appends nothing";
    // `b` is deleted by hand and only now, so that its own deletion stays out of the range
    // examined above.
    ZKClass::DeleteObject(b);
}

TEST(SymbolRecord, RoundTripsInBothByteOrders) {
    CTestSymbol* symbol =
        NewSymbol("-name:Sym -bounds:(1;2;3;4) -opacity:0.5 -rotation:0.25 -natural:(0;0;2;1)");
    ObjectGuard guard(symbol);
    struct Case {
        unsigned int order;
        std::vector<uint8_t> level;
    };
    // Order 1 stores the high byte first and order 2 the low byte first, reversing each value
    // within its own width while the fields keep their places. The bounds take four 8-byte
    // doubles, and opacity and rotation a 4-byte float each: 1.0 is 3F F0 and six zeros, 0.5 is 3F
    // 00 00 00 and 0.25 is 3E 80 00 00. With 24 zero bytes after them, that makes the 64 bytes of
    // the level.
    const Case cases[] = {
        {1, {0x3F, 0xF0, 0, 0, 0,    0,    0, 0, 0x40, 0,    0, 0, 0, 0, 0, 0,  // x0, y0
             0x40, 0x08, 0, 0, 0,    0,    0, 0, 0x40, 0x10, 0, 0, 0, 0, 0, 0,  // x1, y1
             0x3F, 0,    0, 0, 0x3E, 0x80, 0, 0,                                // opacity, rotation
             0,    0,    0, 0, 0,    0,    0, 0, 0,    0,    0, 0, 0, 0, 0, 0,
             0,    0,    0, 0, 0,    0,    0, 0}},
        {2, {0, 0, 0, 0,    0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0,    0x40,
             0, 0, 0, 0,    0, 0, 0x08, 0x40, 0, 0, 0, 0, 0, 0, 0x10, 0x40,
             0, 0, 0, 0x3F, 0, 0, 0x80, 0x3E, 0, 0, 0, 0, 0, 0, 0,    0,
             0, 0, 0, 0,    0, 0, 0,    0,    0, 0, 0, 0, 0, 0, 0,    0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        const std::vector<uint8_t> record = RecordOf(symbol, c.order);
        // Levels are stored one after another, with the test symbol's last. The final 104 bytes
        // therefore start with the 64 of the symbol level, and whatever comes before them doesn't
        // matter here.
        const std::vector<uint8_t> levels = RecordTail(record, kSymbolLevelSize + kTestLevelSize);
        EXPECT_EQ(std::vector<uint8_t>(levels.begin(), levels.begin() + kSymbolLevelSize), c.level);
        auto* copy = static_cast<CTestSymbol*>(ObjectFrom(record, 1, c.order));
        ObjectGuard copyGuard(copy);
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->Name().c_str(), "Sym");
        EXPECT_EQ(copy->GetMapBounds(), (ZGRect{1, 2, 3, 4}));
        // Exact comparison works although the record holds only floats, because 0.5 and 0.25 have
        // exact float forms. A value such as 0.1 would come back slightly changed.
        EXPECT_EQ(copy->GetOpacity(), 0.5);
        EXPECT_EQ(copy->GetRotation(), 0.25);
        EXPECT_EQ(copy->GetMapBoundsBox(), symbol->GetMapBoundsBox());
        EXPECT_EQ(copy->zkmGetNaturalBounds(), (ZGRect{0, 0, 2, 1}));
        // Writing the copy again must give the same bytes, which also covers the levels that the
        // checks above don't look at.
        EXPECT_EQ(RecordOf(copy, c.order), record);
    }
}

// The record of a symbol with the symbol level's map bounds and rotation replaced.
std::vector<uint8_t> RecordWith(const ZGRect& bounds, float rotation) {
    // Patching the bytes gets values into a record that the setters would have corrected, such as
    // NaN or a flat rectangle.
    CTestSymbol* symbol = NewSymbol("");
    ObjectGuard guard(symbol);
    // Order 2 puts the low byte first, so the memcpy calls below, which copy values as they lie in
    // memory, match the record only on a little-endian machine.
    std::vector<uint8_t> record = RecordOf(symbol, 2);
    // Counting back from the end finds the symbol level without knowing the size of the levels
    // before it. Both level sizes must stay in step with the record format, or the patch lands on
    // other fields.
    uint8_t* level = &record[record.size() - kSymbolLevelSize - kTestLevelSize];
    std::memcpy(level, &bounds, sizeof bounds);
    // The rotation lies 36 bytes in, after 32 bytes of bounds and 4 of opacity. It must be copied
    // as a float; a double would run over the next four bytes.
    std::memcpy(level + 36, &rotation, sizeof rotation);
    return record;
}

TEST(SymbolRecord, ReadsFiniteValuesAsTheyStandAndOthersAsZero) {
    struct Case {
        const char* what;
        ZGRect stored;
        float rotation;
        ZGRect bounds;
        double readRotation;
    };
    // Each value is judged alone: in the second row the finite 1 survives among three coordinates
    // that turn to 0. The result is not widened afterwards, unlike in SetMapBounds, and 7.5 stays
    // although it is more than a full turn.
    const Case cases[] = {
        // A file is not clamped: a flat, flipped rectangle left of zero reads as it stands.
        {"unclamped", {5, 2, -3, 2}, 7.5f, {5, 2, -3, 2}, 7.5},
        {"not numbers",
         {kNaN, 1, kInf, -kInf},
         std::numeric_limits<float>::quiet_NaN(),
         {0, 1, 0, 0},
         0},
        {"infinite rotation",
         {1, 2, 3, 4},
         std::numeric_limits<float>::infinity(),
         {1, 2, 3, 4},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* symbol = static_cast<CTestSymbol*>(ObjectFrom(RecordWith(c.stored, c.rotation)));
        ObjectGuard guard(symbol);
        ASSERT_NE(symbol, nullptr);
        EXPECT_EQ(symbol->GetMapBounds(), c.bounds);
        EXPECT_EQ(symbol->GetRotation(), c.readRotation);
        // The record was patched in its bounds and rotation only, so a matching box shows that
        // reading works it out from the values just read.
        EXPECT_EQ(symbol->GetMapBoundsBox(), ZGRectRotatedGetBoundsBox(c.bounds, c.readRotation));
        // The reference position must be a finite number even when the stored bounds held NaN and
        // infinities.
        EXPECT_TRUE(std::isfinite(ZKObjectShape::GetReferenceMapPosX(symbol)));
    }
}

TEST(SymbolDictionary, RoundTripsWithTheRotation) {
    CTestSymbol* symbol = NewSymbol("-name:Sym -bounds:(1;2;3;4) -opacity:0.5 -rotation:1");
    ObjectGuard guard(symbol);
    ZKDictionary dictionary;
    ASSERT_EQ(ZKClass::WriteObjectToDictionary(symbol, dictionary), 0);
    // Checks the key by name, because a round trip alone would still pass if writer and reader
    // agreed on a different one.
    EXPECT_EQ(ZKValueGetasFloat64(dictionary.GetValue("Rotation"), false), 1.0);
    auto* copy = static_cast<CTestSymbol*>(ZKClass::NewObjectFromDictionary(nullptr, dictionary));
    ObjectGuard copyGuard(copy);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->Name().c_str(), "Sym");
    EXPECT_EQ(copy->GetMapBounds(), (ZGRect{1, 2, 3, 4}));
    EXPECT_EQ(copy->GetOpacity(), 0.5);
    EXPECT_EQ(copy->GetRotation(), 1.0);
    EXPECT_EQ(copy->GetMapBoundsBox(), symbol->GetMapBoundsBox());
}

TEST(SymbolDictionary, SettersClampEveryKey) {
    // Makes a dictionary with a single key, so each row also shows that the properties without a
    // key keep their earlier values.
    auto with = [](const char* key, const ZKValue& value) {
        ZKDictionary d;
        d.SetValue(key, value);
        return d;
    };
    struct Case {
        const char* what;
        ZKDictionary properties;
        ZGRect bounds;
        double rotation, opacity;
    };
    // Every row starts from bounds (1, 2, 3, 4), opacity 0.5 and rotation 1. Unlike a record, a
    // dictionary goes through the same limits as the setters: an opacity of 3 becomes 1, -π/2
    // becomes 3π/2, and an angle 0.0002 short of a full turn becomes 0.
    const Case cases[] = {
        // Older files have no rotation: the symbol keeps its own.
        {"nothing", ZKDictionary(), {1, 2, 3, 4}, 1, 0.5},
        {"flat bounds",
         with("Bounds", ZKValueSetasZGRect(ZGRect{5, 2, 3, 2})),
         {3, 1.9995, 5, 2.0005},
         1,
         0.5},
        {"flipped bounds",
         with("Bounds", ZKValueSetasZGRect(ZGRect{1, 5, 3, 2})),
         {1, 2, 3, 5},
         1,
         0.5},
        {"opacity", with("Opacity", ZKValueSetasFloat64(3)), {1, 2, 3, 4}, 1, 1},
        {"rotation",
         with("Rotation", ZKValueSetasFloat64(-kPi / 2)),
         {1, 2, 3, 4},
         3 * kPi / 2,
         0.5},
        {"rotation near a turn",
         with("Rotation", ZKValueSetasFloat64(k2Pi - 0.0002)),
         {1, 2, 3, 4},
         0,
         0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTestSymbol* symbol = NewSymbol("-bounds:(1;2;3;4) -opacity:0.5 -rotation:1");
        ObjectGuard guard(symbol);
        // The call reports success even when it had to correct the value it was given.
        EXPECT_EQ(symbol->kalcSetObjectProperties(c.properties), 0);
        ExpectNear(symbol->GetMapBounds(), c.bounds);
        EXPECT_NEAR(symbol->GetRotation(), c.rotation, 1e-12);
        EXPECT_EQ(symbol->GetOpacity(), c.opacity);
        ExpectNear(symbol->GetMapBoundsBox(),
                   ZGRectRotatedGetBoundsBox(symbol->GetMapBounds(), c.rotation));
    }
    // A dictionary without a rotation gives a new symbol none.
    ZKDictionary old;
    // The missing key has a different effect here than above: an existing symbol keeps its
    // rotation of 1, while one created from the dictionary starts at 0.
    old.SetValue("Class", ZKValueSetasZKString("tstSymb"));
    old.SetValue("Bounds", ZKValueSetasZGRect(ZGRect{1, 2, 3, 4}));
    auto* unrotated = static_cast<CTestSymbol*>(ZKClass::NewObjectFromDictionary(nullptr, old));
    ObjectGuard guard(unrotated);
    ASSERT_NE(unrotated, nullptr);
    EXPECT_EQ(unrotated->GetRotation(), 0);
    EXPECT_EQ(unrotated->GetMapBounds(), (ZGRect{1, 2, 3, 4}));
}

TEST(Symbol, AnswersItsInstantProperties) {
    CTestSymbol* symbol = NewSymbol(
        "-bounds:(0;0;2;1) -rotation:1.5707963267948966 "
        "-natural:(0;0;4;3)");
    ObjectGuard guard(symbol);
    struct Case {
        const char* key;
        ZGRect rect;
    };
    // "Bounds" answers with the unturned rectangle and "BoundsBox" with the space it takes up once
    // turned. The 2 × 1 rectangle about (1, 0.5) becomes 1 × 2, hence 0.5..1.5 by -0.5..1.5.
    for (const Case& c : {Case{"Bounds", {0, 0, 2, 1}}, Case{"BoundsBox", {0.5, -0.5, 1.5, 1.5}},
                          Case{"NaturalBounds", {0, 0, 4, 3}}}) {
        SCOPED_TRACE(c.key);
        ZKValue value;
        EXPECT_EQ(symbol->kalcGetInstantProperty(c.key, &value), 0);
        ExpectNear(ZKValueGetasZGRect(value, false), c.rect);
    }
    // The value starts out filled, so the check below proves that an unknown key empties it and
    // doesn't merely leave it alone. The call still returns 0.
    ZKValue other = ZKValueSetasFloat64(3);
    EXPECT_EQ(symbol->kalcGetInstantProperty("Colour", &other), 0);
    EXPECT_TRUE(other.IsEmpty());
}

// A 100 × 60 probe with a test symbol drawn into it under the flags.
struct SymbolDrawing {
    // All the drawing happens in the constructor, so a test only has to build one of these and
    // look at the pixels. The event carries the symbol's own bounds and angle, and `alpha` goes
    // into the context before the shape is drawn.
    SymbolDrawing(const char* arguments, uint32_t flags, double alpha = 1)
        : symbol(NewSymbol(arguments)), guard(symbol), probe(100, 60) {
        probe.ctx.alpha = alpha;
        ZKDrawEvent event;
        event.rect = symbol->GetMapBounds();
        event.angle = symbol->GetRotation();
        event.flags = flags;
        status = ZKObjectShape::DrawShape(symbol, probe.ctx, event);
    }
    // Needs the exact body colour at full strength, so it can't be used for a faded symbol; the
    // opacity test reads the pixel's alpha instead.
    bool Body(int x, int y) const { return probe.At(x, y) == CTestSymbol::kBodyColour; }
    bool Frame(int x, int y, ZGColor colour) const { return ColourNear(probe, x, y, 1, colour); }
    // Whether the eight handles are drawn: white at each handle point of the rectangle.
    bool Handles(const ZGRect& r) const {
        // Points are cut down to whole pixels and taken from the rectangle as given, without any
        // rotation. Turned symbols need their handle pixels checked one by one.
        for (const ZGPoint& p : ZKFindZoneHandlePoints(r)) {
            if (probe.At(static_cast<int>(p.x), static_cast<int>(p.y)) != kZGColorWhite) {
                return false;
            }
        }
        return true;
    }
    // The order of these members matters: they are initialised as declared, and `guard` is built
    // from `symbol`. On the way out the probe goes first and the guard after it.
    CTestSymbol* symbol;
    ObjectGuard guard;
    DrawingProbe probe;
    // Stays at -1 until DrawShape has returned, so it can't be mistaken for the 0 of a successful
    // drawing.
    int status = -1;
};

TEST(SymbolDrawing, BodyFrameAndHandlesFollowTheFlags) {
    const ZGRect r{20, 10, 80, 50};
    struct Case {
        uint32_t flags;
        bool body, edges;
    };
    // As the rows show, 0x400 leaves out the body and 0x2000 adds the frame and handles,
    // independently of each other. 0x4000 cancels the edges again, 0x1000 alone adds none, and
    // 0x100 alone leaves the probe blank.
    const Case cases[] = {
        {0, true, false},
        {0x200, true, false},
        {0x100, false, false},
        {0x2000, true, true},
        {0x400 | 0x2000, false, true},
        {0x3000, true, true},
        {0x1000, true, false},
        {0x2000 | 0x4000, true, false},
        {0x400, false, false},
        {0x400 | 0x1000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        SymbolDrawing drawing("-bounds:(20;10;80;50)", c.flags);
        EXPECT_EQ(drawing.status, 0);
        EXPECT_EQ(drawing.Body(50, 20), c.body);
        // The three frame points lie between handles, which sit at x = 20, 50, 80 and y = 10, 30,
        // 50. On a handle the pixel would be white and say nothing about the frame.
        EXPECT_EQ(drawing.Frame(20, 20, kZGColorSelected), c.edges);
        EXPECT_EQ(drawing.Frame(80, 40, kZGColorSelected), c.edges);
        EXPECT_EQ(drawing.Frame(35, 10, kZGColorSelected), c.edges);
        EXPECT_EQ(drawing.Handles(r), c.edges);
        if (!c.body && !c.edges) {
            EXPECT_TRUE(drawing.probe.IsBlank());
        }
        // Nothing outside the frame and its handles.
        EXPECT_EQ(drawing.probe.At(5, 55).alpha, 0);
        EXPECT_EQ(drawing.probe.At(95, 5).alpha, 0);
    }
    // Without edges the body fills exactly the rectangle.
    SymbolDrawing body("-bounds:(20;10;80;50)", 0);
    std::vector<int> columns;
    for (int x = 20; x < 80; ++x) columns.push_back(x);
    // The right edge is exclusive: columns 20 to 79 are lit and 80 is not, which makes exactly 60
    // columns for a width of 60.
    EXPECT_EQ(LitColumns(body.probe, 30), columns);
}

TEST(SymbolDrawing, AFailedBodyShowsTheErrorCross) {
    struct Case {
        uint32_t flags;
        bool cross, edges;
    };
    // 0x20000 suppresses the cross, but only while no edges are drawn: together with 0x2000 the
    // cross appears after all.
    const Case cases[] = {
        {0, true, false},
        {0x20000, false, false},
        {0x2000, true, true},
        {0x2000 | 0x20000, true, true},
        // No body drawn, so nothing failed.
        {0x400 | 0x2000, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        SymbolDrawing drawing("-bounds:(20;10;80;50) -drawfail:5", c.flags);
        // The body's own result, 5 from "-drawfail:5", must reach the caller unchanged, whether or
        // not a cross is shown. With 0x400 the body is never asked to draw, so the result is 0.
        EXPECT_EQ(drawing.status, (c.flags & 0x400) != 0 ? 0 : 5);
        EXPECT_FALSE(drawing.Body(50, 20));
        // The diagonals cross at the centre and pass (35, 20) and (65, 20).
        EXPECT_EQ(drawing.Frame(50, 30, kZGColorSelError), c.cross);
        // The diagonal from (20, 10) to (80, 50) moves 2 in y for every 3 in x, so 15 to the right
        // of the corner it is at y = 20. The other diagonal mirrors it at x = 65.
        EXPECT_EQ(drawing.Frame(35, 20, kZGColorSelError), c.cross);
        EXPECT_EQ(drawing.Frame(65, 20, kZGColorSelError), c.cross);
        // The error mark includes a frame along the rectangle. Where edges are drawn as well, the
        // selection colour is the one left on that frame, so the error colour shows there only
        // without them.
        EXPECT_EQ(drawing.Frame(20, 20, kZGColorSelError), c.cross && !c.edges);
        EXPECT_EQ(drawing.Frame(20, 20, kZGColorSelected), c.edges);
        if (!c.cross && !c.edges) {
            EXPECT_TRUE(drawing.probe.IsBlank());
        }
    }
}

TEST(SymbolDrawing, NaturalAspectFitsTheBodyAboutItsCentre) {
    struct Case {
        const char* arguments;
        uint32_t flags;
        int first, last;  // the lit columns of the middle row
    };
    // The rectangle is 80 × 20, centred on (50, 30). With 0x10000 the body takes the largest size
    // of its natural aspect that fits: 1:1 gives 20 × 20 in columns 40..59, and 1:2 gives 10 × 20
    // in columns 45..54. Without the flag the aspect is ignored and the body fills all 80 columns.
    const Case cases[] = {
        {"-natural:(0;0;1;1)", 0, 10, 89},
        {"-natural:(0;0;1;1)", 0x10000, 40, 59},
        {"-natural:(0;0;1;2)", 0x10000, 45, 54},
        {"-natural:(0;0;8;1)", 0x10000, 10, 89},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.arguments << " " << c.flags);
        std::string arguments = std::string("-bounds:(10;20;90;40) ") + c.arguments;
        SymbolDrawing drawing(arguments.c_str(), c.flags);
        const std::vector<int> columns = LitColumns(drawing.probe, 30);
        // Has to stop the test, since front() and back() on an empty vector are undefined.
        ASSERT_FALSE(columns.empty());
        EXPECT_EQ(columns.front(), c.first);
        EXPECT_EQ(columns.back(), c.last);
    }
    // An aspect wider than the rectangle's keeps the width and narrows the height: 80 × 10.
    SymbolDrawing wide("-bounds:(10;20;90;40) -natural:(0;0;8;1)", 0x10000);
    EXPECT_EQ(LitRows(wide.probe, 50), (std::vector<int>{25, 26, 27, 28, 29, 30, 31, 32, 33, 34}));
}

TEST(SymbolDrawing, TurnsWithItsRotation) {
    SymbolDrawing turned("-bounds:(20;20;80;40) -rotation:1.5707963267948966", 0x2000);
    // A quarter turn about (50, 30): the body spans x 40..60 and y 0..60.
    EXPECT_TRUE(turned.Body(50, 5));
    // (45, 50) lies outside the unturned rectangle and (25, 30) inside it, so the pair fails if
    // the rotation is ignored.
    EXPECT_TRUE(turned.Body(45, 50));
    EXPECT_FALSE(turned.Body(25, 30));
    EXPECT_EQ(turned.probe.At(25, 30).alpha, 0);
    // The handles turn too: those of the bottom and top edges' middles land at (60, 30) and
    // (40, 30).
    EXPECT_EQ(turned.probe.At(60, 30), kZGColorWhite);
    EXPECT_EQ(turned.probe.At(40, 30), kZGColorWhite);
    // (80, 30) is where the right edge's middle handle would be without the turn.
    EXPECT_NE(turned.probe.At(80, 30), kZGColorWhite);
}

TEST(SymbolDrawing, OpacityFadesTheBodyOnly) {
    // The symbol's opacity multiplies the context's alpha: 0.5 × 0.5 × 255 is 63.75, so the body
    // pixel has an alpha of about 64. The frame and the handle at (20, 30) must keep their full
    // colours in spite of both factors.
    SymbolDrawing faded("-bounds:(20;10;80;50) -opacity:0.5", 0x2000, 0.5);
    EXPECT_NEAR(faded.probe.At(50, 20).alpha, 64, 1);
    EXPECT_TRUE(faded.Frame(20, 20, kZGColorSelected));
    EXPECT_EQ(faded.probe.At(20, 30), kZGColorWhite);
}

TEST(SymbolDrawing, VectorSymbolsTakeTheQuickOrEditingBrushAndPen) {
    // Created by class ID as a plain ZKObject. The cast to ZKObjectSymbol further down relies on
    // this class being a kind of symbol.
    ZKObject* vect = ZKNew<ZKObject>(ZKClassIDMake("tstVect"), nullptr);
    ObjectGuard guard(vect);
    ASSERT_NE(vect, nullptr);
    CTestSymbol* plain = NewSymbol("");
    ObjectGuard plainGuard(plain);
    struct Case {
        uint32_t flags;
        const ZGBrush* brush;
        const ZGPen* pen;
    };
    // When both bits are set, editing wins over quick. Brushes and pens are compared by address,
    // so the event has to point at these shared objects and not at equal copies.
    const Case cases[] = {
        {0x10, &kZGBrushQuick, &kZGPenQuick},
        {0x20, &kZGBrushEditing, &kZGPenEditing},
        {0x30, &kZGBrushEditing, &kZGPenEditing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        ZKDrawEvent event;
        event.flags = c.flags;
        ZKDrawEventSetupForSymbol(event, static_cast<ZKObjectSymbol*>(vect));
        EXPECT_EQ(event.brush, c.brush);
        EXPECT_EQ(event.pen, c.pen);
        ZKDrawEvent other;
        other.flags = c.flags;
        // The same flags must give an ordinary symbol no brush or pen; only the vector symbol
        // receives them.
        ZKDrawEventSetupForSymbol(other, plain);
        EXPECT_EQ(other.brush, &kZGNullBrush);
        EXPECT_EQ(other.pen, &kZGNullPen);
        // A null symbol is accepted and leaves the event with the null brush.
        ZKDrawEventSetupForSymbol(other, nullptr);
        EXPECT_EQ(other.brush, &kZGNullBrush);
    }
}

}  // namespace

namespace {

TEST(SymbolHitTest, FindsTheBodyAndTheHandlesOfSelectedSymbols) {
    const ZGAffineTransform identity = kZGAffineTransformIdentity;
    // View y grows downward in a 60-pixel view.
    const ZGAffineTransform flipped = ZGAffineTransformConcat(
        ZGAffineTransformMakeScale(1, -1), ZGAffineTransformMakeTranslation(0, 60));
    struct Case {
        const char* what;
        const char* arguments;
        ZGAffineTransform t;
        ZGPoint point;
        bool selected, hit;
        ZKFindZone zone;
    };
    // Points are in map units and only the tolerance of 3 is in view units. At tenfold zoom, x =
    // 8.4 is 4 view units past the edge at 8 and misses, while 8.25 is 2.5 past it and hits. Zones
    // combine one bit per edge: 0x1 top, 0x2 right, 0x4 bottom, 0x8 left, so the bottom-right
    // corner is 0x6. A turned symbol keeps its edge names: the right edge's middle moves from (80,
    // 30) to (50, 60) and is still 0x2.
    const Case cases[] = {
        {"inside", "-bounds:(20;10;80;50)", identity, {50, 30}, true, true, 0},
        {"near the top-right corner", "-bounds:(20;10;80;50)", identity, {82, 52}, true, true, 0x3},
        {"unselected corner", "-bounds:(20;10;80;50)", identity, {82, 52}, false, true, 0},
        {"beyond the tolerance", "-bounds:(20;10;80;50)", identity, {83.5, 30}, true, false, 0},
        {"left middle", "-bounds:(20;10;80;50)", identity, {18, 31}, true, true, 0x8},
        {"bottom middle", "-bounds:(20;10;80;50)", identity, {50, 8}, true, true, 0x4},
        // Handles are named by the map edges they move, whatever the view does with y.
        {"flipped view, bottom-right", "-bounds:(20;10;80;50)", flipped, {80, 10}, true, true, 0x6},
        {"flipped view, top middle", "-bounds:(20;10;80;50)", flipped, {50, 51}, true, true, 0x1},
        // A quarter turn about (50, 30): inside the turned rectangle only.
        {"turned, inside",
         "-bounds:(20;20;80;40) -rotation:1.5707963267948966",
         identity,
         {50, 5},
         false,
         true,
         0},
        {"turned, outside",
         "-bounds:(20;20;80;40) -rotation:1.5707963267948966",
         identity,
         {25, 30},
         false,
         false,
         0},
        {"turned, handle of the right edge's middle",
         "-bounds:(20;20;80;40) "
         "-rotation:1.5707963267948966",
         identity,
         {51, 59},
         true,
         true,
         0x2},
        // The tolerance is in view units.
        {"zoomed, one unit out",
         "-bounds:(2;1;8;5)",
         ZGAffineTransformMakeScale(10, 10),
         {8.4, 3},
         false,
         false,
         0},
        {"zoomed, a quarter unit out",
         "-bounds:(2;1;8;5)",
         ZGAffineTransformMakeScale(10, 10),
         {8.25, 3},
         true,
         true,
         0x2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTestSymbol* symbol = NewSymbol(c.arguments);
        ObjectGuard guard(symbol);
        // 99 is not a zone that any row expects, so finding it again after a miss proves that
        // HitTest leaves the output alone unless it hits. An unselected symbol can be hit too, but
        // only with zone 0.
        ZKFindZone zone = 99;
        EXPECT_EQ(symbol->HitTest(c.point, c.t, 3, c.selected, &zone), c.hit);
        EXPECT_EQ(zone, c.hit ? c.zone : 99u);
    }
}

}  // namespace
