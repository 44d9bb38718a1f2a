// The spiral class: its points and natural bounds, its record in both byte orders and in the
// 2.0.0 form, the mending of records that hold anything, its dictionary form, randomising, its
// inspector panel and its pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "graphics/drawing/ZGPen.h"
#include "kernel/system/ZKSys.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/gui/ZKGUICtrlMirror.h"
#include "plugins/shapes/spiral/CStdSpiral.h"
#include "tests/graphics/DrawingProbe.h"
#include "tests/objects/ObjectRecords.h"
#include "tests/objects/ShapeTestSupport.h"
#include "tests/objects/TestClasses.h"
#include "tests/plugins/ShapePluginsSupport.h"

namespace {

// The tests build spirals from property dictionaries or from records made by hand, then compare
// getters, points, bounds, record bytes and painted pixels with values worked out apart from the
// object under test. Level lays out the expected bytes field by field, and FreshBounds rebuilds a
// spiral from the getters, so bounds left stale after a change show up. Record tests put such a
// level into the record of a real spiral and read the result. Objects go under a guard before the
// null check, since a failed ASSERT returns from the test at once.
constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr ZGColor kRed{255, 0, 0, 255};

// The result may be null, so callers check it before use. With the default arguments the spiral
// has 2.3 turns, step 1, phase 0, curvature 0 and neither flag set.
CStdSpiral* NewSpiral(const char* args = "-default") {
    return ZKNewWithArgsText<CStdSpiral>(args);
}

// A new spiral given the properties.
CStdSpiral* SpiralWith(const ZKDictionary& properties) {
    CStdSpiral* spiral = NewSpiral();
    if (spiral != nullptr) {
        // EXPECT and not ASSERT: a fatal assertion can only stand in a function that returns void.
        EXPECT_EQ(spiral->kalcSetObjectProperties(properties), 0);
    }
    return spiral;
}

// Sets all six keys, so the spiral that takes them keeps nothing of its defaults. The values go in
// as given; it is the spiral's setter that limits them, so a whorl of 20 given here comes out as
// 10.
ZKDictionary Properties(double whorl, double step, double phase, double curvature,
                        bool proportional = false, bool closed = false) {
    ZKDictionary properties;
    properties.SetValue("Whorl", ZKValueSetasFloat64(whorl));
    properties.SetValue("Step", ZKValueSetasFloat64(step));
    properties.SetValue("Phase", ZKValueSetasFloat64(phase));
    properties.SetValue("Curvature", ZKValueSetasFloat64(curvature));
    properties.SetValue("Proportional", ZKValueSetasBool(proportional));
    properties.SetValue("Closed", ZKValueSetasBool(closed));
    return properties;
}

// Asks for the points anew at each call, so the count belongs to the fields as they are now and
// not to any stored bounds.
size_t PointCount(const CStdSpiral* spiral) {
    ZGPointArray points;
    spiral->LowComputeNaturalPoints(&points);
    return points.size();
}

// The natural bounds that a spiral of the same fields computes afresh.
ZGRect FreshBounds(const CStdSpiral* spiral) {
    // The fields pass through the getters and back in through the setter, which makes the new
    // spiral compute its bounds instead of taking stored ones. The setter also clamps, so a spiral
    // that keeps a step above 180 from a record can't be compared this way.
    CStdSpiral* fresh = SpiralWith(Properties(spiral->GetWhorl(), spiral->GetStep(),
                                              spiral->GetPhase(), spiral->GetCurvature(),
                                              spiral->IsProportional(), spiral->IsClosed()));
    ObjectGuard guard(fresh);
    // A step below 1 only a record can hold: it counts as 1.
    return fresh != nullptr ? fresh->zkmGetNaturalBounds() : kZGNullRect;
}

// One bad edge is enough to fail: bounds with NaN in only x0 and y1 count as not finite.
bool IsFinite(const ZGRect& r) {
    return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) &&
           std::isfinite(r.y1);
}

// The spiral's own level: bounds, flags, then curvature, whorl, step and phase as stored.
std::vector<uint8_t> Level(unsigned int order, const ZGRect& bounds, uint32_t flags, float curvature,
                           float whorl, float step, float phase) {
    // The fields add up to 64 bytes: 32 of bounds, 4 of flags, 16 of numbers and 12 of zeros. The
    // numbers are stored as 32-bit floats, so a value such as 2.3 loses digits on its way through
    // a record, while 0.25 or 3.5 comes back exactly.
    return RecordBytes(order)
        .F64(bounds.x0)
        .F64(bounds.y0)
        .F64(bounds.x1)
        .F64(bounds.y1)
        .U32(flags)
        .F32(curvature)
        .F32(whorl)
        .F32(step)
        .F32(phase)
        .Zeros(12)
        .Bytes();
}

// The count is whorl × 360 / step, cut to a whole number: 1 turn at step 90 gives 4, 10 turns at
// step 180 give 20, and 0.1 turns at step 180 give 0.2 and so no point at all.
TEST(SpiralPoints, CountFollowsWhorlAndStep) {
    struct Case {
        double whorl;
        double step;
        size_t points;
    };
    // 2.3 × 360 computes to just under 828 and is truncated.
    const Case cases[] = {{2.3, 1, 827}, {10, 1, 3600}, {1, 90, 4}, {0.1, 180, 0}, {10, 180, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.whorl << " " << c.step);
        CStdSpiral* spiral = SpiralWith(Properties(c.whorl, c.step, 0, 0));
        ObjectGuard guard(spiral);
        ASSERT_NE(spiral, nullptr);
        EXPECT_EQ(PointCount(spiral), c.points);
    }
}

TEST(SpiralPoints, StartOutsideAtThePhaseAndEndOneStepFromTheCentre) {
    CStdSpiral* spiral = SpiralWith(Properties(1, 90, 90, 0));
    ObjectGuard guard(spiral);
    ASSERT_NE(spiral, nullptr);
    ZGPointArray points;
    spiral->LowComputeNaturalPoints(&points);
    // Fatal, because the loop below indexes four points.
    ASSERT_EQ(points.size(), 4u);
    // Four points a quarter turn apart, radius 4Δ down to Δ (Δ = π/2), counter-clockwise from
    // straight up.
    const double delta = std::acos(-1.0) / 2;
    const ZGPoint expected[] = {
        {0, 4 * delta}, {-3 * delta, 0}, {0, -2 * delta}, {delta, 0}};
    for (size_t i = 0; i < 4; ++i) {
        // The sines and cosines of quarter turns are not exactly 0 in floating point, hence a
        // tolerance in place of equality.
        EXPECT_NEAR(points[i].x, expected[i].x, 1e-12) << i;
        EXPECT_NEAR(points[i].y, expected[i].y, 1e-12) << i;
    }
}

TEST(SpiralBounds, NoPointsGiveATinySquareAboutTheOrigin) {
    // 0.1 × 360 / 180 is 0.2, which is cut to zero points.
    CStdSpiral* spiral = SpiralWith(Properties(0.1, 180, 0, 0));
    ObjectGuard guard(spiral);
    ASSERT_NE(spiral, nullptr);
    // The square has sides of 0.001, so even an empty spiral has a width and height above zero.
    ExpectNear(spiral->zkmGetNaturalBounds(), ZGRect{-0.0005, -0.0005, 0.0005, 0.0005});
    // And nothing is drawn.
    DrawingProbe probe(100, 100);
    ZGPen pen;
    pen.SetBrush(Solid(kRed));
    // Both a red fill and a red pen are handed over, so a blank bitmap shows that neither painted.
    // Having nothing to draw is still a success and returns 0.
    EXPECT_EQ(DrawContent(spiral, &probe, ZGRect{0, 0, 100, 100}, 0, Solid(kRed), pen), 0);
    EXPECT_TRUE(probe.IsBlank());
}

TEST(SpiralBounds, FollowTheSplineOfThePoints) {
    CStdSpiral* spiral = NewSpiral();
    ObjectGuard guard(spiral);
    ASSERT_NE(spiral, nullptr);
    ZGPointArray points;
    spiral->LowComputeNaturalPoints(&points);
    // The box starts at the first point and not at zero, which would wrongly pull the origin into
    // it. Indexing is fine here because a new spiral has 827 points.
    ZGRect box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const ZGPoint& p : points) {
        box = ZGRect{std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x),
                     std::max(box.y1, p.y)};
    }
    // Curvature 0 draws straight lines: the box of the points.
    ExpectNear(spiral->zkmGetNaturalBounds(), box);
}

TEST(SpiralRecord, CurrentFormIsByteExactInBothByteOrdersAndReadsBackEqual) {
    // All four numbers are exact as 32-bit floats, so the copy's getters can be compared with
    // plain equality.
    CStdSpiral* spiral = SpiralWith(Properties(3.5, 2, 45, 0.25, true, false));
    ObjectGuard guard(spiral);
    ASSERT_NE(spiral, nullptr);
    const ZGRect bounds = spiral->zkmGetNaturalBounds();
    for (unsigned int order : {1u, 2u}) {
        SCOPED_TRACE(order);
        const std::vector<uint8_t> record = RecordOf(spiral, order);
        // The spiral's own level is the last part of the record; what its base classes wrote comes
        // before it and is left out here.
        EXPECT_EQ(RecordTail(record, CStdSpiral::kRecordLevelSize),
                  Level(order, bounds, CStdSpiral::kFlagProportional, 0.25f, 3.5f, 2.0f, 45.0f));
        auto* copy = static_cast<CStdSpiral*>(ObjectFrom(record, 1, order));
        ObjectGuard copyGuard(copy);
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->IsProportional());
        EXPECT_FALSE(copy->IsClosed());
        EXPECT_EQ(copy->GetWhorl(), 3.5);
        EXPECT_EQ(copy->GetStep(), 2.0);
        EXPECT_EQ(copy->GetPhase(), 45.0);
        EXPECT_EQ(copy->GetCurvature(), 0.25);
        EXPECT_EQ(copy->zkmGetNaturalBounds(), bounds);
        // Writing the copy must give the whole record again, base class levels included, so a
        // field that is read but kept wrongly shows even without a getter.
        EXPECT_EQ(RecordOf(copy, order), record);
    }
}

TEST(SpiralRecord, VersionTwoRecordReadsIntegerAnglesAndIsWrittenInTheCurrentForm) {
    CStdSpiral* spiral = NewSpiral();
    ObjectGuard guard(spiral);
    ASSERT_NE(spiral, nullptr);
    // Not what the spiral would compute: two turns start at a radius of 4π, about 12.6, far
    // outside this box. Equality further down therefore shows that the bounds were read and not
    // recomputed.
    const ZGRect stored{-1, -2, 3, 4};
    for (unsigned int order : {1u, 2u}) {
        SCOPED_TRACE(order);
        // This level has the same length as the current one but holds step and phase as the
        // integers 3 and 90 where the current form has floats. Nothing in the bytes tells the two
        // apart, so the document version given to the reader has to decide.
        const std::vector<uint8_t> old = WithLevel(RecordOf(spiral, order),
                                                   RecordBytes(order)
                                                       .F64(stored.x0)
                                                       .F64(stored.y0)
                                                       .F64(stored.x1)
                                                       .F64(stored.y1)
                                                       .U32(CStdSpiral::kFlagClosed)
                                                       .F32(0.5f)
                                                       .F32(2.0f)
                                                       .U32(3)
                                                       .U32(90)
                                                       .Zeros(12)
                                                       .Bytes());
        auto* read = static_cast<CStdSpiral*>(
            ObjectFromVersion(old, order, CStdSpiral::kDocumentVersionIntegerAngles));
        ObjectGuard readGuard(read);
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(read->IsClosed());
        EXPECT_FALSE(read->IsProportional());
        EXPECT_EQ(read->GetStep(), 3.0);
        EXPECT_EQ(read->GetPhase(), 90.0);
        EXPECT_EQ(read->GetWhorl(), 2.0);
        EXPECT_EQ(read->GetCurvature(), 0.5);
        // The stored bounds are taken as read.
        EXPECT_EQ(read->zkmGetNaturalBounds(), stored);
        // Step and phase are now expected as the floats 3.0 and 90.0: reading converted the
        // integers, and writing does not keep the old layout.
        EXPECT_EQ(RecordTail(RecordOf(read, order), CStdSpiral::kRecordLevelSize),
                  Level(order, stored, CStdSpiral::kFlagClosed, 0.5f, 2.0f, 3.0f, 90.0f));
        // Read as a current record, the same integers are other numbers altogether.
        auto* current = static_cast<CStdSpiral*>(ObjectFromVersion(old, order, 0x00020100));
        ObjectGuard currentGuard(current);
        ASSERT_NE(current, nullptr);
        EXPECT_NE(current->GetStep(), 3.0);
    }
}

TEST(SpiralRecord, AnythingStoredReadsDrawsAndWritesBackFinite) {
    // The want fields are what the getters must give after reading. They are doubles, so a default
    // such as 2.3 has to arrive as the double and not as a widened float.
    struct Case {
        const char* what;
        ZGRect bounds;
        float curvature, whorl, step, phase;
        double wantWhorl, wantStep, wantPhase, wantCurvature;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const ZGRect nanBounds{kNaN, 0, 1, kNaN};
    const ZGRect fine{-1, -1, 1, 1};
    // NaN and infinity give way to the defaults 2.3, 1, 0 and 0, even where a limit would seem
    // nearer: an infinite whorl becomes 2.3, not 10. Finite values of whorl, phase and curvature
    // are clamped, so phase 1000 becomes 360 and whorl -5 becomes 0.1. A finite step is kept even
    // outside 1 to 180; its wanted value is written 1e30f because the float differs from the
    // double 1e30.
    const Case cases[] = {
        {"whorl 1e30", fine, 0, 1e30f, 1, 0, 10, 1, 0, 0},
        {"whorl NaN", fine, 0, kNaNf, 1, 0, 2.3, 1, 0, 0},
        {"whorl -5", fine, 0, -5, 1, 0, 0.1, 1, 0, 0},
        {"whorl infinite", fine, 0, inf, 1, 0, 2.3, 1, 0, 0},
        {"step NaN", fine, 0, 10, kNaNf, 0, 10, 1, 0, 0},
        {"step infinite", fine, 0, 10, -inf, 0, 10, 1, 0, 0},
        {"step 0.5 kept", fine, 0, 10, 0.5f, 0, 10, 0.5, 0, 0},
        {"step 1e30 kept", fine, 0, 10, 1e30f, 0, 10, 1e30f, 0, 0},
        {"phase 1000", fine, 0, 2, 1, 1000, 2, 1, 360, 0},
        {"phase NaN", fine, 0, 2, 1, kNaNf, 2, 1, 0, 0},
        {"curvature 7", fine, 7, 2, 1, 0, 2, 1, 0, 1},
        {"curvature NaN", fine, kNaNf, 2, 1, 0, 2, 1, 0, 0},
        {"bounds NaN", nanBounds, 0.5f, 2, 1, 30, 2, 1, 30, 0.5},
    };
    CStdSpiral* spiral = NewSpiral();
    ObjectGuard guard(spiral);
    ASSERT_NE(spiral, nullptr);
    for (unsigned int order : {1u, 2u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << order << " " << c.what);
            // Only the last level is replaced. The base class levels stay those of a real spiral,
            // so whatever goes wrong comes from the fields under test.
            const std::vector<uint8_t> record = WithLevel(
                RecordOf(spiral, order),
                Level(order, c.bounds, 0, c.curvature, c.whorl, c.step, c.phase));
            auto* read = static_cast<CStdSpiral*>(ObjectFrom(record, 1, order));
            ObjectGuard readGuard(read);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->GetWhorl(), c.wantWhorl);
            EXPECT_EQ(read->GetStep(), c.wantStep);
            EXPECT_EQ(read->GetPhase(), c.wantPhase);
            EXPECT_EQ(read->GetCurvature(), c.wantCurvature);
            // The kept step of 0.5 must not double the count: with 10 turns it gives 3600 points,
            // as step 1 does, and not 7200.
            EXPECT_LE(PointCount(read), CStdSpiral::kMaxPoints);
            const ZGRect bounds = read->zkmGetNaturalBounds();
            EXPECT_TRUE(IsFinite(bounds));
            // Finite stored bounds are kept as they are, even when whorl or phase had to be mended
            // and no longer fit them. Only bounds with a bad edge are computed again from the
            // mended fields.
            if (IsFinite(c.bounds)) {
                EXPECT_EQ(bounds, c.bounds);
            } else {
                EXPECT_EQ(bounds, FreshBounds(read));
            }
            // It draws, and what it writes back reads again into the same record.
            DrawingProbe probe(100, 100);
            ZGPen pen;
            pen.SetBrush(Solid(kRed));
            EXPECT_EQ(DrawContent(read, &probe, ZGRect{0, 0, 100, 100}, 0, kZGNullBrush, pen), 0);
            const std::vector<uint8_t> written = RecordOf(read, order);
            auto* again = ObjectFrom(written, 1, order);
            ObjectGuard againGuard(again);
            ASSERT_NE(again, nullptr);
            // The comparison is with the first rewrite and not with the record that was read,
            // since mended fields make those two differ. From the first rewrite on, nothing may
            // change any more.
            EXPECT_EQ(RecordOf(again, order), written);
        }
    }
}

TEST(SpiralRecord, StepBelowOneFromAnOldWriterCountsAsOne) {
    CStdSpiral* spiral = NewSpiral();
    ObjectGuard guard(spiral);
    ASSERT_NE(spiral, nullptr);
    const std::vector<uint8_t> record = WithLevel(
        RecordOf(spiral), Level(2, ZGRect{-1, -1, 1, 1}, 0, 0, 2.3f, 0.5f, 0));
    auto* read = static_cast<CStdSpiral*>(ObjectFrom(record));
    ObjectGuard readGuard(read);
    ASSERT_NE(read, nullptr);
    // The getter reports the stored 0.5; only the computing of the points counts it as 1. Through
    // the dictionary the same 0.5 would be stored as 1.
    EXPECT_EQ(read->GetStep(), 0.5);
    ZGPointArray halfStep;
    read->LowComputeNaturalPoints(&halfStep);
    // The whorl comes from the object and not from the literal 2.3, because the record holds it as
    // a float. With another whorl the two point lists could not be compared for exact equality.
    CStdSpiral* unit = SpiralWith(Properties(read->GetWhorl(), 1, 0, 0));
    ObjectGuard unitGuard(unit);
    ASSERT_NE(unit, nullptr);
    ZGPointArray oneStep;
    unit->LowComputeNaturalPoints(&oneStep);
    EXPECT_EQ(halfStep, oneStep);
}

TEST(SpiralDictionary, SixKeysClampedWithDefaultsForNaN) {
    CStdSpiral* spiral = SpiralWith(Properties(3, 5, 45, 0.5, true, true));
    ObjectGuard guard(spiral);
    ASSERT_NE(spiral, nullptr);
    ZKDictionary own;
    ASSERT_EQ(spiral->zkmGetObjectProperties(&own), 0);
    // The count catches a key that is written without being expected, which the look-ups below
    // would miss.
    EXPECT_EQ(own.Count(), 6u);
    EXPECT_TRUE(ZKValueGetasBool(own.GetValue("Proportional"), false));
    EXPECT_TRUE(ZKValueGetasBool(own.GetValue("Closed"), false));
    EXPECT_EQ(ZKValueGetasFloat64(own.GetValue("Whorl"), false), 3.0);
    EXPECT_EQ(ZKValueGetasFloat64(own.GetValue("Step"), false), 5.0);
    EXPECT_EQ(ZKValueGetasFloat64(own.GetValue("Phase"), false), 45.0);
    EXPECT_EQ(ZKValueGetasFloat64(own.GetValue("Curvature"), false), 0.5);

    struct Case {
        const char* key;
        double value;
        double whorl, step, phase, curvature;
    };
    // Each row changes one key of a spiral with whorl 3, step 5, phase 45 and curvature 0.5, and
    // the other three numbers must stay. Values out of range go to the nearer limit. NaN goes to
    // the default and not back to the former value: a NaN whorl gives 2.3, not 3.
    const Case cases[] = {
        {"Whorl", 20, 10, 5, 45, 0.5},      {"Whorl", 0, 0.1, 5, 45, 0.5},
        {"Whorl", kNaN, 2.3, 5, 45, 0.5},   {"Step", 0.5, 3, 1, 45, 0.5},
        {"Step", 500, 3, 180, 45, 0.5},     {"Step", kNaN, 3, 1, 45, 0.5},
        {"Phase", -10, 3, 5, 0, 0.5},       {"Phase", 720, 3, 5, 360, 0.5},
        {"Phase", kNaN, 3, 5, 0, 0.5},      {"Curvature", 1.7, 3, 5, 45, 1},
        {"Curvature", -0.2, 3, 5, 45, 0},   {"Curvature", kNaN, 3, 5, 45, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.value);
        CStdSpiral* edited = SpiralWith(Properties(3, 5, 45, 0.5));
        ObjectGuard editedGuard(edited);
        ASSERT_NE(edited, nullptr);
        ZKDictionary one;
        // A dictionary with a single key: keys that are absent leave their fields alone.
        one.SetValue(c.key, ZKValueSetasFloat64(c.value));
        ASSERT_EQ(edited->kalcSetObjectProperties(one), 0);
        EXPECT_EQ(edited->GetWhorl(), c.whorl);
        EXPECT_EQ(edited->GetStep(), c.step);
        EXPECT_EQ(edited->GetPhase(), c.phase);
        EXPECT_EQ(edited->GetCurvature(), c.curvature);
        // Setting a property must also bring the bounds up to date; otherwise they would still be
        // those of the unedited spiral.
        EXPECT_EQ(edited->zkmGetNaturalBounds(), FreshBounds(edited));
    }
}

TEST(SpiralDictionary, DictionaryFormReadsBackEqual) {
    CStdSpiral* spiral = SpiralWith(Properties(4.5, 3, 120, 0.75, false, true));
    ObjectGuard guard(spiral);
    ASSERT_NE(spiral, nullptr);
    ZKDictionary form;
    ASSERT_EQ(ZKClass::WriteObjectToDictionary(spiral, form), 0);
    auto* copy = static_cast<CStdSpiral*>(ZKClass::NewObjectFromDictionary(nullptr, form));
    ObjectGuard copyGuard(copy);
    ASSERT_NE(copy, nullptr);
    // The cast above is unchecked, so this is what shows that the dictionary led back to a spiral.
    ASSERT_EQ(copy->ClassID(), CStdSpiral::_ClassID());
    // Comparing records covers the whole object, with the fields of its base classes, and not only
    // the six properties.
    EXPECT_EQ(RecordOf(copy), RecordOf(spiral));
}

TEST(SpiralRandomize, SmallAmountsNeverChangeTheClosedFlag) {
    // A fixed seed lets a failure be repeated with the same draws.
    arh::randomInit(12345);
    for (bool closed : {false, true}) {
        CStdSpiral* spiral = SpiralWith(Properties(2.3, 1, 0, 0, true, closed));
        ObjectGuard guard(spiral);
        ASSERT_NE(spiral, nullptr);
        // The same spiral is randomised over and over, each round starting from the last result,
        // so values that creep past a limit would be caught. The fatal checks stop at the first
        // bad round instead of reporting up to a thousand.
        for (int i = 0; i < 1000; ++i) {
            // Called through the resolved slot of the class, so the test also covers the entry in
            // the slot table; the second part calls the method directly.
            ASSERT_EQ(ZKCallSlot<kZKSlotRandomize>(
                          spiral, spiral->Class()->ResolvedSlot(kZKSlotRandomize), 0.3),
                      0);
            ASSERT_EQ(spiral->IsClosed(), closed) << i;
            ASSERT_TRUE(spiral->IsProportional());
            ASSERT_GE(spiral->GetWhorl(), CStdSpiral::kWhorlMin);
            ASSERT_LE(spiral->GetWhorl(), CStdSpiral::kWhorlMax);
            ASSERT_GE(spiral->GetStep(), CStdSpiral::kStepMin);
            ASSERT_LE(spiral->GetStep(), CStdSpiral::kStepMax);
            ASSERT_GE(spiral->GetPhase(), CStdSpiral::kPhaseMin);
            ASSERT_LE(spiral->GetPhase(), CStdSpiral::kPhaseMax);
            ASSERT_GE(spiral->GetCurvature(), CStdSpiral::kCurvatureMin);
            ASSERT_LE(spiral->GetCurvature(), CStdSpiral::kCurvatureMax);
        }
        EXPECT_EQ(spiral->zkmGetNaturalBounds(), FreshBounds(spiral));
    }
    // Above one half the flag is drawn too: both values come up.
    CStdSpiral* spiral = NewSpiral();
    ObjectGuard guard(spiral);
    ASSERT_NE(spiral, nullptr);
    int closedCount = 0;
    for (int i = 0; i < 200; ++i) {
        spiral->zkmRandomize(0.8);
        closedCount += spiral->IsClosed() ? 1 : 0;
    }
    // Strict on both sides: the 200 rounds must hold at least one closed and one open spiral.
    EXPECT_GT(closedCount, 0);
    EXPECT_LT(closedCount, 200);
}

TEST(SpiralInspector, EachChangeNamesItsActionAndRecomputesTheBounds) {
    // The text is what goes into the control, the action is the name expected in the event, empty
    // when nothing changes, and the rest is the whole state expected afterwards, so a control that
    // moves a second field fails too.
    struct Case {
        unsigned int control;
        const char* typed;
        const char* action;
        double whorl, step, phase, curvature;
        bool proportional, closed;
    };
    // The spiral starts as a new one: 2.3 turns, step 1, phase 0, curvature 0, neither flag.
    const Case cases[] = {
        {CStdSpiral::kCtrlAspect, "1", "Change Spiral Aspect", 2.3, 1, 0, 0, true, false},
        {CStdSpiral::kCtrlStyle, "1", "Change Spiral Style", 2.3, 1, 0, 0, false, true},
        {CStdSpiral::kCtrlWhorlNumber, "20", "Change Spiral Whorl", 10, 1, 0, 0, false, false},
        {CStdSpiral::kCtrlWhorlSlider, "0.5", "Change Spiral Whorl", 0.5, 1, 0, 0, false, false},
        // Clamped back to the step it has: nothing changes, so no action is named.
        {CStdSpiral::kCtrlStepNumber, "0", "", 2.3, 1, 0, 0, false, false},
        {CStdSpiral::kCtrlStepSlider, "45", "Change Spiral Step", 2.3, 45, 0, 0, false, false},
        {CStdSpiral::kCtrlPhaseNumber, "400", "Change Spiral Phase", 2.3, 1, 360, 0, false, false},
        {CStdSpiral::kCtrlPhaseSlider, "90", "Change Spiral Phase", 2.3, 1, 90, 0, false, false},
        {CStdSpiral::kCtrlCurvatureNumber, "1.7", "Change Spiral Curvature", 2.3, 1, 0, 1, false,
         false},
        {CStdSpiral::kCtrlCurvatureSlider, "0.4", "Change Spiral Curvature", 2.3, 1, 0, 0.4,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.control << " := " << c.typed);
        // A new panel and spiral for each row, so that edits don't add up from one row to the
        // next.
        ClassPanel panel(CStdSpiral::_Class(), {"-default"});
        // The open signal comes before any change; the two checks below then find the spiral's
        // values in the controls.
        panel.Send(kZKGUISignalOpen, 0);
        EXPECT_EQ(panel.Control(CStdSpiral::kCtrlWhorlNumber)->GetValueAsFloat64(), 2.3);
        EXPECT_EQ(panel.Control(CStdSpiral::kCtrlStepSlider)->GetValueAsFloat64(), 1.0);
        const ZGRect before = panel.At<CStdSpiral>(0)->zkmGetNaturalBounds();
        const ZKGUIEvent event = panel.Change(c.control, c.typed);
        EXPECT_EQ(event.actionName, ZKString(c.action));
        const CStdSpiral* spiral = panel.At<CStdSpiral>(0);
        EXPECT_EQ(spiral->GetWhorl(), c.whorl);
        EXPECT_EQ(spiral->GetStep(), c.step);
        EXPECT_EQ(spiral->GetPhase(), c.phase);
        EXPECT_EQ(spiral->GetCurvature(), c.curvature);
        EXPECT_EQ(spiral->IsProportional(), c.proportional);
        EXPECT_EQ(spiral->IsClosed(), c.closed);
        EXPECT_EQ(spiral->zkmGetNaturalBounds(), FreshBounds(spiral));
        // Of the rows in this range only the two that change the whorl, to 10 and to 0.5, pass the
        // second condition. They must move the bounds; without this check, bounds that ignore
        // every edit would have to be caught by the comparison above alone.
        if (c.control >= CStdSpiral::kCtrlWhorlNumber && c.control <= CStdSpiral::kCtrlPhaseSlider &&
            c.whorl != 2.3) {
            EXPECT_NE(spiral->zkmGetNaturalBounds(), before);
        }
        // Both controls of a number show what was kept.
        if (c.control >= CStdSpiral::kCtrlWhorlNumber) {
            // The two controls of a number have neighbouring IDs, the odd one first. An even ID
            // steps back by one, so 4 and 3 both lead to 3, which is then compared with 4. New
            // controls must keep this pairing for the check to hold.
            const unsigned int first = c.control - (c.control % 2 == 0 ? 1 : 0);
            EXPECT_EQ(panel.Control(first)->GetValueAsFloat64(),
                      panel.Control(first + 1)->GetValueAsFloat64());
        }
    }
    ClassPanel panel(CStdSpiral::_Class(), {"-default"});
    // A change signal sent for control 42 without any edit must not name an action.
    EXPECT_TRUE(panel.Send(kZKGUISignalChange, 42).actionName.IsEmpty());
}

// The columns and rows that hold a painted pixel.
ZGRect PaintedBox(const DrawingProbe& probe) {
    // The box starts inside out, so the first painted pixel sets all four edges. If nothing was
    // painted it stays that way, and the edge checks of the caller fail by a wide margin.
    ZGRect box{1e9, 1e9, -1e9, -1e9};
    for (int y = 0; y < static_cast<int>(probe.bitmap.GetHeight()); ++y) {
        for (int x = 0; x < static_cast<int>(probe.bitmap.GetWidth()); ++x) {
            // A pixel with any alpha counts, so the faint rim of a smoothed line widens the box.
            // The edges are pixel indices, which puts the far ones up to a pixel short of the
            // painted area.
            if (probe.At(x, y).alpha == 0) continue;
            box = ZGRect{std::min<double>(box.x0, x), std::min<double>(box.y0, y),
                         std::max<double>(box.x1, x), std::max<double>(box.y1, y)};
        }
    }
    return box;
}

TEST(SpiralPixels, ProportionalSpiralKeepsItsAspectCentredAndScaledOneFills) {
    ZGPen pen;
    pen.SetBrush(Solid(kRed));
    pen.SetSize(1.0);
    for (bool proportional : {true, false}) {
        SCOPED_TRACE(proportional);
        CStdSpiral* spiral = SpiralWith(Properties(3, 10, 0, 0, proportional, false));
        ObjectGuard guard(spiral);
        ASSERT_NE(spiral, nullptr);
        const ZGRect natural = spiral->zkmGetNaturalBounds();
        const double aspect = natural.Height() / natural.Width();
        // Twice as wide as the natural aspect, 100 high, centred at x 200.
        const double width = 2 * 100 / aspect;
        // The bitmap is 400 wide and the target is centred at 200, so a width below 380 leaves
        // more than 10 pixels on each side and nothing is cut off.
        ASSERT_LT(width, 380);
        const ZGRect where{200 - width / 2, 50, 200 + width / 2, 150};
        DrawingProbe probe(400, 300);
        ASSERT_EQ(DrawContent(spiral, &probe, where, 0, kZGNullBrush, pen), 0);
        const ZGRect painted = PaintedBox(probe);
        // A proportional spiral is held by the height and takes half the width: with an aspect of
        // 1 it covers x 150 to 250, while the other one fills 100 to 300.
        const double expectedWidth = proportional ? width / 2 : width;
        // Two pixels of tolerance leave room for the pen's width, smoothing and the rounding to
        // pixel indices.
        EXPECT_NEAR(painted.x0, 200 - expectedWidth / 2, 2.0);
        EXPECT_NEAR(painted.x1, 200 + expectedWidth / 2, 2.0);
        EXPECT_NEAR(painted.y0, 50, 2.0);
        EXPECT_NEAR(painted.y1, 150, 2.0);
    }
}

TEST(SpiralPixels, PhaseNinetyStartsStraightUpFromTheCentre) {
    CStdSpiral* spiral = SpiralWith(Properties(1, 1, 90, 0));
    ObjectGuard guard(spiral);
    ASSERT_NE(spiral, nullptr);
    ZGPointArray points;
    spiral->LowComputeNaturalPoints(&points);
    ASSERT_FALSE(points.empty());
    EXPECT_NEAR(points.front().x, 0.0, 1e-9);
    // Natural coordinates count y upward, so up from the centre is positive and y1 is the top
    // edge.
    EXPECT_GT(points.front().y, 0.0);
    // The outermost point is the top of the natural bounds.
    EXPECT_NEAR(spiral->zkmGetNaturalBounds().y1, points.front().y, 1e-9);
}

}  // namespace
