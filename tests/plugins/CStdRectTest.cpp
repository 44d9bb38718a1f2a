// The rectangle class: its record in both byte orders, its dictionary form, its inspector panel
// and its pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "graphics/drawing/ZGBrush.h"
#include "graphics/drawing/ZGPen.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/gui/ZKGUICtrlMirror.h"
#include "objects/gui/ZKGUIDescMirror.h"
#include "objects/plugin/ZKGUIConstants.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "plugins/shapes/rectangle/CStdRect.h"
#include "tests/graphics/DrawingProbe.h"
#include "tests/objects/ObjectRecords.h"
#include "tests/objects/ShapeTestSupport.h"
#include "tests/objects/TestClasses.h"
#include "tests/plugins/ShapePluginsSupport.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Pixels are compared with this colour as a whole, so the sampled points have to be fully covered
// ones, not blended edge pixels.
constexpr ZGColor kRed{255, 0, 0, 255};

// Returns a raw pointer that may be null. Callers hand it to an ObjectGuard before asserting on
// it, because a failed ASSERT leaves the test at once and only destructors still run.
CStdRect* NewRect(const char* args = "-default") {
    return ZKNewWithArgsText<CStdRect>(args);
}

// Draws the rectangle's content through its class into the probe.
void Draw(const CStdRect* rect, DrawingProbe* probe, const ZGRect& where, double angle,
          const ZGBrush& brush, const ZGPen& pen) {
    // EXPECT records a non-zero status without stopping, so the caller's pixel checks still run
    // and show what was drawn.
    EXPECT_EQ(DrawContent(rect, probe, where, angle, brush, pen), 0);
}

TEST(RectangleClass, NewRectangleIsHalfRoundedInTheUnitSquare) {
    CStdRect* rect = NewRect();
    ObjectGuard guard(rect);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->GetRounding(), 0.5);
    // Goes through the slot the class resolved instead of a direct call, so the slot's
    // registration is tested along with the bounds.
    EXPECT_EQ(ZKCallSlot<kZKSlotGetNaturalBounds>(
                  rect, rect->Class()->ResolvedSlot(kZKSlotGetNaturalBounds)),
              (ZGRect{0, 0, 1, 1}));
    // Without "-default" nothing is set.
    CStdRect* bare = NewRect("-name:bare");
    ObjectGuard bareGuard(bare);
    ASSERT_NE(bare, nullptr);
    // 0.0 here against 0.5 above shows that the half rounding comes from handling "-default", not
    // from construction.
    EXPECT_EQ(bare->GetRounding(), 0.0);
}

TEST(RectangleRecord, HoldsTheRoundingAsAFloatAndTwelveZerosInBothByteOrders) {
    CStdRect* rect = NewRect();
    ObjectGuard guard(rect);
    ASSERT_NE(rect, nullptr);
    // 0.25 is exact in a 32-bit float, so the value can be compared for equality after the round
    // trip.
    rect->SetRounding(0.25);
    for (unsigned int order : {1u, 2u}) {
        SCOPED_TRACE(order);
        // The writer, the expected bytes and the reader must all use the same order; mixing them
        // would compare swapped floats.
        const std::vector<uint8_t> record = RecordOf(rect, order);
        // The class's own level is the end of the record: 4 bytes of float and 12 zero bytes, 16
        // in all.
        EXPECT_EQ(RecordTail(record, CStdRect::kRecordLevelSize),
                  RecordBytes(order).F32(0.25f).Zeros(12).Bytes());
        auto* copy = static_cast<CStdRect*>(ObjectFrom(record, 1, order));
        ObjectGuard copyGuard(copy);
        ASSERT_NE(copy, nullptr);
        // The static_cast above checks nothing, so the class is confirmed separately.
        EXPECT_EQ(copy->ClassID(), CStdRect::_ClassID());
        EXPECT_EQ(copy->GetRounding(), 0.25);
        // Compares the whole record, so the levels before the rectangle's own must survive the
        // round trip too.
        EXPECT_EQ(RecordOf(copy, order), record);
    }
    // Stored as a 32-bit float: 0.3 comes back as its nearest float.
    rect->SetRounding(0.3);
    auto* narrowed = static_cast<CStdRect*>(ObjectFrom(RecordOf(rect)));
    ObjectGuard narrowedGuard(narrowed);
    ASSERT_NE(narrowed, nullptr);
    // 0.3f widened to double is about 0.3000000119, so comparing with plain 0.3 would fail.
    EXPECT_EQ(narrowed->GetRounding(), static_cast<double>(0.3f));
}

TEST(RectangleRecord, RoundingOutOfRangeOrNotANumberIsMendedOnReading) {
    CStdRect* rect = NewRect();
    ObjectGuard guard(rect);
    ASSERT_NE(rect, nullptr);
    struct Case {
        float stored;
        double read;
    };
    // Finite values and infinity go to the nearer end of 0 to 1: 5 becomes 1, -3 becomes 0. NaN
    // has no nearer end, since it compares false with both limits, and becomes 0.5.
    const Case cases[] = {{5.0f, 1.0},
                          {-3.0f, 0.0},
                          {std::numeric_limits<float>::quiet_NaN(), 0.5},
                          {std::numeric_limits<float>::infinity(), 1.0}};
    for (unsigned int order : {1u, 2u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << order << " " << c.stored);
            // The value is put straight into the bytes of a valid record, so it reaches the reader
            // without passing through SetRounding.
            const std::vector<uint8_t> record =
                WithLevel(RecordOf(rect, order), RecordBytes(order).F32(c.stored).Zeros(12).Bytes());
            auto* read = static_cast<CStdRect*>(ObjectFrom(record, 1, order));
            ObjectGuard readGuard(read);
            ASSERT_NE(read, nullptr);
            // The expected values 0, 0.5 and 1 are exact as float and as double, so neither this
            // comparison nor the cast below loses anything.
            EXPECT_EQ(read->GetRounding(), c.read);
            // What is written back is the mended value.
            EXPECT_EQ(RecordTail(RecordOf(read, order), CStdRect::kRecordLevelSize),
                      RecordBytes(order).F32(static_cast<float>(c.read)).Zeros(12).Bytes());
        }
    }
}

TEST(RectangleRecord, ShortRecordFailsWithAStatus) {
    CStdRect* rect = NewRect();
    ObjectGuard guard(rect);
    ASSERT_NE(rect, nullptr);
    std::vector<uint8_t> record = RecordOf(rect);
    // Dropping 6 of the level's 16 bytes leaves the float whole and cuts only the zeros, so the
    // reader must insist on the padding as well.
    record.resize(record.size() - 6);
    EXPECT_EQ(ObjectFrom(record), nullptr);
    // The failed call returns only a null pointer; the reason is read from the class afterwards,
    // before another object is created.
    EXPECT_NE(ZKClass::GetErrorNew(), 0);
}

TEST(RectangleDictionary, RoundingIsClampedAndOtherValuesLeaveIt) {
    struct Case {
        const char* what;
        ZKValue value;
        double rounding;
    };
    // Numbers are clamped to 0 to 1, an integer counts as a number, and NaN becomes 0.5. The last
    // two rows expect the starting 0.25 to stay.
    const Case cases[] = {
        {"1.7", ZKValueSetasFloat64(1.7), 1.0},
        {"-0.2", ZKValueSetasFloat64(-0.2), 0.0},
        {"0.8", ZKValueSetasFloat64(0.8), 0.8},
        {"NaN", ZKValueSetasFloat64(kNaN), 0.5},
        {"integer 1", ZKValueSetasSInt(1), 1.0},
        {"a word", ZKValueSetasZKString(ZKString("round")), 0.25},
        {"a dictionary", ZKValue(), 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CStdRect* rect = NewRect();
        ObjectGuard guard(rect);
        ASSERT_NE(rect, nullptr);
        // 0.25 differs from the default 0.5 and from every converted result in the table, so an
        // untouched rounding can't be mistaken for a reset one.
        rect->SetRounding(0.25);
        ZKDictionary properties;
        // An empty value marks the row where "Rounding" is absent: the dictionary then holds only
        // an unrelated key, whose 0.9 must not be picked up.
        if (c.value.IsEmpty()) {
            properties.SetValue("Other", ZKValueSetasFloat64(0.9));
        } else {
            properties.SetValue("Rounding", c.value);
        }
        // The status is 0 for ignored values too; a word in place of a number is not an error.
        EXPECT_EQ(rect->kalcSetObjectProperties(properties), 0);
        EXPECT_EQ(rect->GetRounding(), c.rounding);
    }
}

TEST(RectangleDictionary, WritesTheRoundingAndReadsBackEqual) {
    CStdRect* rect = NewRect("-default -name:Box");
    ObjectGuard guard(rect);
    ASSERT_NE(rect, nullptr);
    rect->SetRounding(0.3);
    ZKDictionary own;
    EXPECT_EQ(rect->zkmGetObjectProperties(&own), 0);
    // The object also has a name, yet only the rounding appears here: this call writes the class's
    // own properties. The full form below brings the name back.
    EXPECT_EQ(own.Count(), 1u);
    // The dictionary keeps the double, so 0.3 returns exactly, unlike in the binary record.
    EXPECT_EQ(ZKValueGetasFloat64(own.GetValue("Rounding"), false), 0.3);

    ZKDictionary form;
    ASSERT_EQ(ZKClass::WriteObjectToDictionary(rect, form), 0);
    ZKObject* copy = ZKClass::NewObjectFromDictionary(nullptr, form);
    ObjectGuard copyGuard(copy);
    ASSERT_NE(copy, nullptr);
    // ASSERT, because the cast on the next line is valid only for this class.
    ASSERT_EQ(copy->ClassID(), CStdRect::_ClassID());
    EXPECT_EQ(static_cast<CStdRect*>(copy)->GetRounding(), 0.3);
    EXPECT_EQ(copy->kallGetName(), ZKString("Box"));
}

TEST(RectangleInspector, ShowsTheRoundingAndAppliesEitherControlClamped) {
    struct Case {
        unsigned int control;
        const char* typed;
        double rounding;
    };
    const Case cases[] = {{CStdRect::kCtrlRoundingNumber, "1.7", 1.0},
                          {CStdRect::kCtrlRoundingNumber, "-0.2", 0.0},
                          {CStdRect::kCtrlRoundingSlider, "0.75", 0.75},
                          {CStdRect::kCtrlRoundingSlider, "3", 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.control << " := " << c.typed);
        // Two objects share the panel, so one edit has to reach both.
        ClassPanel panel(CStdRect::_Class(), {"-default", "-default"});
        // Open comes first: it loads the controls from the objects, which the two checks below
        // rely on.
        panel.Send(kZKGUISignalOpen, 0);
        EXPECT_EQ(panel.Control(CStdRect::kCtrlRoundingNumber)->GetValueAsFloat64(), 0.5);
        EXPECT_EQ(panel.Control(CStdRect::kCtrlRoundingSlider)->GetValueAsFloat64(), 0.5);
        const ZKGUIEvent event = panel.Change(c.control, c.typed);
        EXPECT_EQ(event.actionName, ZKString("Change Rectangle Curvature"));
        EXPECT_EQ(panel.At<CStdRect>(0)->GetRounding(), c.rounding);
        EXPECT_EQ(panel.At<CStdRect>(1)->GetRounding(), c.rounding);
        // Both controls must show the clamped result, including the one typed into: "1.7" in the
        // number control ends as 1.0 in both.
        EXPECT_EQ(panel.Control(CStdRect::kCtrlRoundingNumber)->GetValueAsFloat64(), c.rounding);
        EXPECT_EQ(panel.Control(CStdRect::kCtrlRoundingSlider)->GetValueAsFloat64(), c.rounding);
    }
    // Any other control or signal changes nothing and names nothing.
    ClassPanel panel(CStdRect::_Class(), {"-default"});
    EXPECT_TRUE(panel.Send(kZKGUISignalChange, 7).actionName.IsEmpty());
    EXPECT_TRUE(panel.Send(kZKGUISignalOpen, 0).actionName.IsEmpty());
    EXPECT_EQ(panel.At<CStdRect>(0)->GetRounding(), 0.5);
}

TEST(RectangleInspector, PanelHoldsTheCurvatureRow) {
    ClassPanel panel(CStdRect::_Class(), {"-default"});
    ASSERT_NE(panel.Panel(), nullptr);
    // Starting at -1 proves that the call wrote the values, since the expected width is 0. The
    // range below starts the same way.
    int width = -1, height = -1;
    panel.Panel()->GetPanelSize(&width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 28);
    EXPECT_EQ(panel.Panel()->GetControllerCount(), 3u);
    int x = 0, y = 0, w = 0, h = 0;
    panel.Control(CStdRect::kCtrlRoundingSlider)->GetBounds(&x, &y, &w, &h);
    // As vectors, the four numbers are compared and reported together.
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{130, 2, 98, 20}));
    double low = -1, high = -1;
    panel.Control(CStdRect::kCtrlRoundingSlider)->GetRange(&low, &high);
    EXPECT_EQ(low, 0.0);
    EXPECT_EQ(high, 1.0);
    EXPECT_EQ(panel.Control(CStdRect::kCtrlRoundingNumber)->GetValuePrecision(), 2);
}

TEST(RectanglePixels, SmallRoundingsFillTheCornerAndHalfLeavesIt) {
    struct Case {
        double rounding;
        bool cornerFilled;
    };
    // 0.01 must give the same filled corner pixel as 0.0; only the larger rounding cuts it away.
    for (const Case& c : {Case{0.0, true}, Case{0.01, true}, Case{0.5, false}}) {
        SCOPED_TRACE(c.rounding);
        CStdRect* rect = NewRect();
        ObjectGuard guard(rect);
        ASSERT_NE(rect, nullptr);
        rect->SetRounding(c.rounding);
        DrawingProbe probe(400, 400);
        Draw(rect, &probe, ZGRect{0, 0, 400, 400}, 0.0, Solid(kRed), kZGNullPen);
        EXPECT_EQ(probe.At(0, 0) == kRed, c.cornerFilled);
        // The box ends at 400, which is exclusive, so 399 is the last pixel inside it.
        EXPECT_EQ(probe.At(399, 399) == kRed, c.cornerFilled);
        EXPECT_EQ(probe.At(200, 200), kRed);
        // The middle of the top edge stays filled even at 0.5, so rounding takes away corners
        // without shrinking the shape.
        EXPECT_EQ(probe.At(200, 0), kRed);
    }
}

TEST(RectanglePixels, RotatedRectangleCoversTheRotatedBox) {
    CStdRect* rect = NewRect();
    ObjectGuard guard(rect);
    ASSERT_NE(rect, nullptr);
    rect->SetRounding(0.0);
    DrawingProbe probe(400, 400);
    // 200 × 100 about (200, 200), turned a quarter: 100 × 200.
    Draw(rect, &probe, ZGRect{100, 150, 300, 250}, std::numbers::pi / 2, Solid(kRed), kZGNullPen);
    // The turned box spans x 150 to 250 and y 100 to 300. These two points lie outside the
    // unturned box, whose y runs from 150 to 250.
    EXPECT_EQ(probe.At(200, 110), kRed);
    EXPECT_EQ(probe.At(200, 290), kRed);
    EXPECT_EQ(probe.At(160, 200), kRed);
    // These two points lie inside the unturned box only, so a draw that ignored the angle would
    // fail here. The box looks the same for a quarter turn either way, so the direction is not
    // tested.
    EXPECT_NE(probe.At(110, 200), kRed);
    EXPECT_NE(probe.At(290, 200), kRed);
    EXPECT_EQ(LitColumns(probe, 200).front(), 150);
    // The right edge at 250 is exclusive, so columns 150 to 249 make exactly 100 pixels.
    EXPECT_EQ(LitColumns(probe, 200).back(), 249);
}

TEST(RectanglePixels, InvisiblePenAndTransparentBrushChangeNoPixel) {
    CStdRect* rect = NewRect();
    ObjectGuard guard(rect);
    ASSERT_NE(rect, nullptr);
    DrawingProbe probe(400, 400);
    Draw(rect, &probe, ZGRect{0, 0, 400, 400}, 0.3, Solid(ZGColor{255, 0, 0, 0}), kZGNullPen);
    // Also confirms that the probe is still blank for the pen test below, which reuses it.
    EXPECT_TRUE(probe.IsBlank());
    // The pen alone draws the outline.
    ZGPen pen;
    pen.SetSize(4.0f);
    pen.SetBrush(Solid(kRed));
    Draw(rect, &probe, ZGRect{100, 100, 300, 300}, 0.0, kZGNullBrush, pen);
    EXPECT_FALSE(probe.IsBlank());
    // The centre is 100 pixels from each edge, far beyond a 4 pixel pen, so red here would mean
    // that the null brush had filled the shape.
    EXPECT_NE(probe.At(200, 200), kRed);
}

}  // namespace
