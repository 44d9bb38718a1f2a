// Time markers: created from arguments, clamped by their setters, stored as records and
// dictionaries, and drawn as lines across the view.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/draw/ZKDrawStyles.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "tests/graphics/DrawingProbe.h"
#include "tests/graphics/GeometryPrinters.h"
#include "tests/objects/ObjectRecords.h"
#include "tests/objects/ObjectsTestEnvironment.h"
#include "tests/objects/ShapeTestSupport.h"
#include "tests/objects/TestClasses.h"

namespace {

// Positions that are not finite are replaced by 0, both from arguments and from records; these
// constants supply such input.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The shape level (16 bytes) and the marker level (32 bytes) end every marker record.
constexpr size_t kLevelsSize = 48;
// The X follows the 16 bytes of the shape level, so its offset within the last 48 bytes is 48 - 32
// = 16.
constexpr size_t kXOffset = kLevelsSize - 32;

// Gives the caller a new marker to own. The tests put it in an ObjectGuard straight away, so that
// a failed ASSERT, which returns early, doesn't leak it.
ZKObjectMarker* NewMarker(const char* arguments) {
    return ZKNewWithArgsText<ZKObjectMarker>(arguments);
}

// A Y above 0 turns on the frequency option, while 0 or a negative Y leaves it off. Giving a
// weight turns on the weight option even if the weight is limited, as -1 is to 0. The coordinates
// are checked apart: (nan;4) loses its X and keeps its Y.
TEST(Marker, TakesItsPositionAndWeightFromArguments) {
    struct Case {
        const char* arguments;
        ZGPoint position;
        double weight;
        uint32_t options;
    };
    const Case cases[] = {
        {"", {0, 0}, 1, 0},
        {"-pos:(-5;0)", {0, 0}, 1, 0},
        {"-pos:(12.5;0)", {12.5, 0}, 1, 0},
        {"-pos:(3;0.5)", {3, 0.5}, 1, ZKObjectMarker::kOptionFrequency},
        {"-pos:(3;-2)", {3, 0}, 1, 0},
        {"-pos:(nan;4)", {0, 4}, 1, ZKObjectMarker::kOptionFrequency},
        {"-pos:not-a-point", {0, 0}, 1, 0},
        {"-weight:2", {0, 0}, 1, ZKObjectMarker::kOptionWeight},
        {"-weight:-1", {0, 0}, 0, ZKObjectMarker::kOptionWeight},
        {"-weight:0.25 -pos:(7;1)", {7, 1}, 0.25, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ZKObjectMarker* marker = NewMarker(c.arguments);
        ObjectGuard guard(marker);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->GetPosition(), c.position);
        EXPECT_EQ(marker->GetWeight(), c.weight);
        EXPECT_EQ(marker->GetOptions(), c.options);
    }
}

TEST(Marker, NeverTakesADefaultName) {
    ZKObjectMarker* unnamed = NewMarker("-pos:(1;0)");
    ObjectGuard guard(unnamed);
    ASSERT_NE(unnamed, nullptr);
    // The class's user name is offered to every new object; a marker refuses it.
    EXPECT_TRUE(unnamed->Name().IsEmpty());
    // The second argument marks the name as a default, which the marker turns down by returning
    // false. With false there, the same call sets the name.
    EXPECT_FALSE(unnamed->kallSetName("Marker", true));
    EXPECT_TRUE(unnamed->Name().IsEmpty());
    EXPECT_TRUE(unnamed->kallSetName("Cue", false));
    EXPECT_STREQ(unnamed->Name().c_str(), "Cue");
    // Setting the name it already has also returns false, since nothing changes.
    EXPECT_FALSE(unnamed->kallSetName("Cue", false));

    ZKObjectMarker* named = NewMarker("-name:Start");
    ObjectGuard namedGuard(named);
    EXPECT_STREQ(named->Name().c_str(), "Start");
}

// New bounds move the marker to their centre, limited to 0 and above. {10, 20, 14, 40} has the
// centre (12, 30). The marker's own bounds then reach 0.0005 to both sides in X and 100000 in Y,
// so Y runs from 30 - 100000 = -99970 to 100030.
TEST(Marker, MapBoundsFollowTheFrequencyOption) {
    struct Case {
        const char* arguments;
        ZGRect set;
        ZGPoint position;
        ZGRect bounds;
    };
    const Case cases[] = {
        // Without frequency the Y is kept and the bounds span every frequency.
        {"-pos:(5;0)", {10, 20, 14, 40}, {12, 0}, {11.9995, -100000, 12.0005, 100000}},
        {"-pos:(5;2)", {10, 20, 14, 40}, {12, 30}, {11.9995, -99970, 12.0005, 100030}},
        {"-pos:(5;2)", {-10, -20, 4, 10}, {0, 0}, {-0.0005, -100000, 0.0005, 100000}},
        {"-pos:(5;2)", {kNaN, 2, 4, 6}, {0, 4}, {-0.0005, -99996, 0.0005, 100004}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ZKObjectMarker* marker = NewMarker(c.arguments);
        ObjectGuard guard(marker);
        // This must run before SetMapBounds, because it checks the position that came from the
        // arguments.
        if (!marker->HasFrequency()) {
            EXPECT_EQ(marker->GetPosition().y, 0);
        }
        marker->SetMapBounds(c.set);
        EXPECT_EQ(marker->GetPosition(), c.position);
        const ZGRect bounds = marker->GetMapBounds();
        // 12 ± 0.0005 has no exact double, so X needs a tolerance. The Y limits are whole numbers
        // and compare exactly.
        EXPECT_NEAR(bounds.x0, c.bounds.x0, 1e-9);
        EXPECT_NEAR(bounds.x1, c.bounds.x1, 1e-9);
        EXPECT_EQ(bounds.y0, c.bounds.y0);
        EXPECT_EQ(bounds.y1, c.bounds.y1);
    }
    // A marker without frequency keeps its Y under new bounds.
    ZKObjectMarker* flat = NewMarker("-pos:(5;0)");
    ObjectGuard guard(flat);
    // The centre of these bounds is (2, 60); the X is taken and the 60 is dropped.
    flat->SetMapBounds(ZGRect{1, 50, 3, 70});
    EXPECT_EQ(flat->GetPosition(), (ZGPoint{2, 0}));
}

TEST(MarkerRecord, RoundTripsInBothByteOrders) {
    // The values 3, 0.5 and 0.25 are exact in binary. The weight is stored in 4 bytes, so one such
    // as 0.1 would come back slightly changed and fail the exact comparisons.
    ZKObjectMarker* marker = NewMarker("-name:Cue -pos:(3;0.5) -weight:0.25");
    ObjectGuard guard(marker);
    struct Case {
        unsigned int order;
        std::vector<uint8_t> levels;
    };
    // After the 16 zeros of the shape level come the X and Y as 8-byte doubles, the weight as a
    // 4-byte float, the options as a 4-byte integer and 8 reserved zeros. In order 1 the X, 3, is
    // 40 08 and six zeros; in order 2 the same bytes run backwards. A field that is moved or
    // resized breaks existing records as well as this table.
    const Case cases[] = {
        {1, {0,    0,    0, 0, 0, 0, 0, 0, 0,    0,    0, 0, 0, 0, 0, 0,  // shape level
             0x40, 0x08, 0, 0, 0, 0, 0, 0, 0x3F, 0xE0, 0, 0, 0, 0, 0, 0,
             0x3E, 0x80, 0, 0, 0, 0, 0, 3, 0,    0,    0, 0, 0, 0, 0, 0}},
        {2, {0, 0, 0,    0,    0, 0, 0, 0,    0, 0, 0, 0, 0, 0, 0,    0,  // shape level
             0, 0, 0,    0,    0, 0, 8, 0x40, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F,
             0, 0, 0x80, 0x3E, 3, 0, 0, 0,    0, 0, 0, 0, 0, 0, 0,    0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        const std::vector<uint8_t> record = RecordOf(marker, c.order);
        std::vector<uint8_t> ids;
        // The length is passed because the text holds a zero byte after each ID; a plain C string
        // would end at the first. These 16 bytes are the same in both byte orders.
        AppendText(&ids, "_marker\0_marker\0", 16);
        EXPECT_EQ(std::vector<uint8_t>(record.begin(), record.begin() + 16), ids);
        EXPECT_EQ(RecordTail(record, kLevelsSize), c.levels);

        auto* copy = static_cast<ZKObjectMarker*>(ObjectFrom(record, 1, c.order));
        ObjectGuard copyGuard(copy);
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->Name().c_str(), "Cue");
        EXPECT_EQ(copy->GetPosition(), (ZGPoint{3, 0.5}));
        EXPECT_EQ(copy->GetWeight(), 0.25);
        EXPECT_EQ(copy->GetOptions(), 3u);
        // Writing the copy again must give the same bytes, which also covers fields without a
        // getter used here.
        EXPECT_EQ(RecordOf(copy, c.order), record);
    }
}

// The record of a marker with its X replaced by the value, and its reserved shape bytes set.
std::vector<uint8_t> RecordWithX(double x) {
    ZKObjectMarker* marker = NewMarker("-pos:(3;4)");
    ObjectGuard guard(marker);
    // Order 2 is little-endian, so the bytes of the double can be copied in just as a
    // little-endian machine holds them.
    std::vector<uint8_t> record = RecordOf(marker, 2);
    // The X starts 48 - 16 = 32 bytes before the end of the record. Counting from the end keeps
    // this right whatever the length of the part before the levels.
    std::memcpy(&record[record.size() - kLevelsSize + kXOffset], &x, sizeof x);
    std::memset(&record[record.size() - kLevelsSize], 0x5A, 16);
    return record;
}

// Reading doesn't apply the limit of the setters: -7.5 stays negative and 1e300 stays huge. NaN
// and both infinities become 0, and the Y of 4 next to them is untouched.
TEST(MarkerRecord, ReadsFiniteValuesAsTheyStandAndOthersAsZero) {
    struct Case {
        double stored;
        double read;
    };
    for (const Case& c :
         {Case{-7.5, -7.5}, Case{1e300, 1e300}, Case{kNaN, 0}, Case{kInf, 0}, Case{-kInf, 0}}) {
        SCOPED_TRACE(c.stored);
        auto* marker = static_cast<ZKObjectMarker*>(ObjectFrom(RecordWithX(c.stored)));
        ObjectGuard guard(marker);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->GetPosition().x, c.read);
        EXPECT_EQ(marker->GetPosition().y, 4);
        // The reserved bytes are skipped and written again as zeros.
        const std::vector<uint8_t> again = RecordOf(marker);
        EXPECT_EQ(std::vector<uint8_t>(again.end() - kLevelsSize, again.end() - kLevelsSize + 16),
                  std::vector<uint8_t>(16, 0));
    }
    // The next setter clamps what the file held.
    auto* negative = static_cast<ZKObjectMarker*>(ObjectFrom(RecordWithX(-7.5)));
    ObjectGuard guard(negative);
    // The marker gets its own bounds back, whose centre is -7.5. The setter limits that to 0,
    // although the move itself asks for no change.
    negative->SetMapBounds(negative->GetMapBounds());
    EXPECT_EQ(negative->GetPosition().x, 0);
}

TEST(MarkerRecord, ACutRecordIsRefused) {
    ZKObjectMarker* marker = NewMarker("-pos:(3;4)");
    ObjectGuard guard(marker);
    std::vector<uint8_t> record = RecordOf(marker);
    // The cuts end in different fields, counted from the end: 1 byte falls in the reserved zeros,
    // 9 reaches the options, 20 the Y, and 40 removes the whole marker level and half of the shape
    // level. Even a record that lacks just a reserved byte is refused, and the error code is set.
    for (size_t cut : {1, 9, 20, 40}) {
        SCOPED_TRACE(cut);
        const std::vector<uint8_t> shorter(record.begin(), record.end() - cut);
        EXPECT_EQ(ObjectFrom(shorter), nullptr);
        EXPECT_NE(ZKClass::GetErrorNew(), 0);
    }
}

TEST(MarkerDictionary, RoundTripsAndClamps) {
    ZKObjectMarker* marker = NewMarker("-name:Cue -pos:(3;0.5) -weight:0.25");
    ObjectGuard guard(marker);
    ZKDictionary dictionary;
    ASSERT_EQ(ZKClass::WriteObjectToDictionary(marker, dictionary), 0);
    // The dictionary holds the options as names with a space between them, not as the number 3.
    EXPECT_EQ(ZKValueGetasZKString(dictionary.GetValue("Options")), ZKString("Frequency Weight"));
    auto* copy =
        static_cast<ZKObjectMarker*>(ZKClass::NewObjectFromDictionary(nullptr, dictionary));
    ObjectGuard copyGuard(copy);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->Name().c_str(), "Cue");
    EXPECT_EQ(copy->GetPosition(), (ZGPoint{3, 0.5}));
    EXPECT_EQ(copy->GetWeight(), 0.25);
    EXPECT_EQ(copy->GetOptions(), 3u);

    struct Case {
        const char* what;
        ZKDictionary properties;
        ZGPoint position;
        double weight;
        uint32_t options;
    };
    // Makes a dictionary with a single key, so that a case shows what that key changes and that
    // the missing ones leave their values alone.
    auto with = [](const char* key, const ZKValue& value) {
        ZKDictionary d;
        d.SetValue(key, value);
        return d;
    };
    // The options change just through their own key: a position limited to (0, 0) keeps the
    // frequency option, unlike a marker created with a Y of 0. The text replaces the whole set, so
    // "Weight" gives 2 and an unknown name gives 0, while the weight itself stays 0.25.
    const Case cases[] = {
        {"nothing", ZKDictionary(), {3, 0.5}, 0.25, 3},
        {"negative position",
         with("Position", ZKValueSetasZGPoint(ZGPoint{-2, -1})),
         {0, 0},
         0.25,
         3},
        {"weight above 1", with("Weight", ZKValueSetasFloat64(1.7)), {3, 0.5}, 1, 3},
        {"weight below 0", with("Weight", ZKValueSetasFloat64(-1)), {3, 0.5}, 0, 3},
        {"one option", with("Options", ZKValueSetasZKString("Weight")), {3, 0.5}, 0.25, 2},
        {"unknown option", with("Options", ZKValueSetasZKString("Loud")), {3, 0.5}, 0.25, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZKObjectMarker* target = NewMarker("-pos:(3;0.5) -weight:0.25");
        ObjectGuard targetGuard(target);
        EXPECT_EQ(target->kalcSetObjectProperties(c.properties), 0);
        EXPECT_EQ(target->GetPosition(), c.position);
        EXPECT_EQ(target->GetWeight(), c.weight);
        EXPECT_EQ(target->GetOptions(), c.options);
    }
}

// Draws a marker at map (10.4, 12) into a 20 × 20 probe with the flags.
struct MarkerDrawing {
    // The marker is drawn where the event's rectangle says, not at the position in its arguments,
    // which here decides whether there is a frequency tick. The guard takes the marker, so the
    // marker must be declared before it: members are initialised in the order of their
    // declaration.
    MarkerDrawing(const char* arguments, uint32_t flags, double alpha = 1)
        : marker(NewMarker(arguments)), guard(marker), probe(20, 20) {
        probe.ctx.alpha = alpha;
        ZKDrawEvent event;
        event.rect = ZGRect{10.4, 12, 10.4, 12};
        event.flags = flags;
        status = ZKObjectShape::DrawShape(marker, probe.ctx, event);
    }
    ZKObjectMarker* marker;
    ObjectGuard guard;
    DrawingProbe probe;
    // A value other than 0 until DrawShape has returned, so success can't be reported by default.
    int status = -1;
};

TEST(MarkerDrawing, LinesFollowTheFlags) {
    // The point (10.4, 12) rounds to the pixel boundary x = 10; without antialiasing a 1-pixel
    // line there lights column 9, a 3-pixel line columns 8 to 10.
    struct Case {
        uint32_t flags;
        std::vector<int> columns;
        bool selectionLine;
    };
    // 0x100 and 0x400 alone leave the marker out. 0x2000 adds the wide selection line and wins
    // over 0x400, but together with 0x4000 it leaves the thin line alone. 0x1000 changes nothing
    // in these cases.
    const Case cases[] = {
        {0, {9}, false},
        {0x200, {9}, false},
        {0x100, {}, false},
        {0x400, {}, false},
        {0x2000, {8, 9, 10}, true},
        {0x400 | 0x2000, {8, 9, 10}, true},
        {0x3000, {8, 9, 10}, true},
        {0x1000, {9}, false},
        {0x400 | 0x1000, {}, false},
        {0x2000 | 0x4000, {9}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        MarkerDrawing drawing("-pos:(10.4;0)", c.flags);
        EXPECT_EQ(drawing.status, 0);
        // The first, a middle and the last of the 20 rows show that the line spans the full
        // height, although the rectangle has no height.
        for (int y : {0, 10, 19}) EXPECT_EQ(LitColumns(drawing.probe, y), c.columns) << y;
        if (c.columns.empty()) continue;
        // The body line is white (no layer), drawn over the selection line.
        EXPECT_EQ(drawing.probe.At(9, 5), kZGColorWhite);
        // Column 9 is covered by the white line, so the selection colour can be seen just in
        // columns 8 and 10.
        EXPECT_EQ(drawing.probe.At(8, 5) == kZGColorSelected, c.selectionLine);
        EXPECT_EQ(drawing.probe.At(10, 5) == kZGColorSelected, c.selectionLine);
    }
}

TEST(MarkerDrawing, FrequencyAddsATick) {
    // A Y above 0 in the arguments turns on the tick. It reaches 4 pixels to both sides of x = 10,
    // which gives the columns 6 to 13.
    MarkerDrawing drawing("-pos:(10.4;12)", 0);
    // The tick at y = 12 lights one row, 8 pixels about the line.
    EXPECT_EQ(LitColumns(drawing.probe, 12), (std::vector<int>{6, 7, 8, 9, 10, 11, 12, 13}));
    // The rows above and below hold just the line, so the tick is one pixel high.
    EXPECT_EQ(LitColumns(drawing.probe, 11), std::vector<int>{9});
    EXPECT_EQ(LitColumns(drawing.probe, 13), std::vector<int>{9});
    MarkerDrawing without("-pos:(10.4;0)", 0);
    EXPECT_EQ(LitColumns(without.probe, 12), std::vector<int>{9});
}

TEST(MarkerDrawing, BodyTakesTheContextsAlphaAndEdgesDoNot) {
    MarkerDrawing body("-pos:(10.4;0)", 0, 0.5);
    // Half of 255 is 127.5; the tolerance of 1 allows it to be rounded either way.
    EXPECT_NEAR(body.probe.At(9, 5).alpha, 128, 1);
    // With the selection line the marker ignores the context's alpha: the white line and the
    // selection colour are both opaque at 0.5.
    MarkerDrawing edges("-pos:(10.4;0)", 0x2000, 0.5);
    EXPECT_EQ(edges.probe.At(9, 5), kZGColorWhite);
    EXPECT_EQ(edges.probe.At(8, 5), kZGColorSelected);
}

TEST(MarkerDrawing, RoundsTheMappedPointToWholePixels) {
    struct Case {
        double x;
        double scale;
        int column;
    };
    // The point is scaled first and rounded afterwards: 2.4 × 4 = 9.6 rounds to 10 and lights
    // column 9, while rounding 2.4 first would give 8 and column 7. At x = 0 the column would be
    // -1, outside the probe, so nothing is lit.
    for (const Case& c :
         {Case{10.4, 1, 9}, Case{10.6, 1, 10}, Case{5.1, 2, 9}, Case{2.4, 4, 9}, Case{0, 1, -1}}) {
        SCOPED_TRACE(testing::Message() << c.x << " × " << c.scale);
        ZKObjectMarker* marker = NewMarker("");
        ObjectGuard guard(marker);
        DrawingProbe probe(20, 20);
        probe.ctx.transform = ZGAffineTransformMakeScale(c.scale, c.scale);
        // Drawing ignores the context's clip and transform once the point is mapped.
        probe.ctx.SetClipRect(ZGRect{0, 0, 1, 1});
        ZKDrawEvent event;
        event.rect = ZGRect{c.x, 0, c.x, 0};
        marker->DrawShape(probe.ctx, event);
        // Row 10 lies outside the 1 × 1 clip set above, so a lit column there shows that the clip
        // was not applied.
        EXPECT_EQ(LitColumns(probe, 10),
                  c.column < 0 ? std::vector<int>{} : std::vector<int>{c.column});
    }
}

}  // namespace

namespace {

TEST(MarkerHitTest, ReachesTheLineAndTheTickWithinTheTolerance) {
    struct Case {
        const char* arguments;
        ZGPoint point;
        double scale;
        bool hit;
        ZKFindZone zone;
    };
    // The tolerance is 3 and includes its limit: (13, 7) is 3 away from (10, 4) both ways and hits
    // the tick, while 13.5 is 3.5 away and misses. At scale 10, 0.2 map units are 2 view units and
    // hit, but 0.5 are 5 and miss. Near the line but far from the frequency, the zone is the body.
    const Case cases[] = {
        {"-pos:(10;4)", {12, 100}, 1, true, kZKFindZoneBody},
        {"-pos:(10;4)", {7, 5}, 1, true, kZKFindZoneFrequency},
        {"-pos:(10;4)", {13, 7}, 1, true, kZKFindZoneFrequency},
        {"-pos:(10;4)", {13.5, 4}, 1, false, kZKFindZoneBody},
        {"-pos:(10;0)", {12, 0}, 1, true, kZKFindZoneBody},
        // The tolerance is in view units.
        {"-pos:(10;4)", {10.2, 0}, 10, true, kZKFindZoneBody},
        {"-pos:(10;4)", {10.5, 0}, 10, false, kZKFindZoneBody},
        {"-pos:(10;4)", {10.1, 4.2}, 10, true, kZKFindZoneFrequency},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.arguments << " " << c.point.x << ", " << c.point.y);
        ZKObjectMarker* marker = NewMarker(c.arguments);
        ObjectGuard guard(marker);
        // No expected zone is 99, so finding it afterwards shows that a miss leaves the caller's
        // variable alone. The zone named in a case that misses is not used.
        ZKFindZone zone = 99;
        EXPECT_EQ(marker->HitTest(c.point, ZGAffineTransformMakeScale(c.scale, c.scale), 3, &zone),
                  c.hit);
        EXPECT_EQ(zone, c.hit ? c.zone : 99u);
    }
}

}  // namespace
