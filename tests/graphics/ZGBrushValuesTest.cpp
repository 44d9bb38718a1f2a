/*
 * Pins how brushes and pens turn into dictionary values and back. BrushOfStyle makes a sample for
 * a style, WriteToValue stores it, and Keys flattens the nested dictionaries into sorted dotted
 * paths that can be compared with a list. The style decides which keys are written, and without a
 * known style the reader takes no brush values at all. Reading changes an existing object in
 * place: absent or unreadable entries leave its values alone, and numbers out of range are
 * clamped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GeometryPrinters.h"
#include "graphics/drawing/ZGBrush.h"
#include "graphics/drawing/ZGPen.h"
#include "graphics/geometry/ZGGeometry.h"
#include "kernel/text/ZKString.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueHelpers.h"

namespace {

// The keys of a dictionary value and of the dictionaries inside it, as dotted paths, sorted.
void CollectKeys(const ZKDictionary& d, const std::string& prefix, std::vector<std::string>* out) {
    // Recursion replaces an inner dictionary by its entries: Center holding x and y gives Center.x
    // and Center.y, with no entry for Center itself. An empty inner dictionary therefore leaves no
    // trace in the list.
    for (const auto& [key, value] : d) {
        const std::string path = prefix + std::string(key.c_str());
        if (const ZKDictionary* inner = value.GetasZKDictionary()) {
            CollectKeys(*inner, path + ".", out);
        } else {
            out->push_back(path);
        }
    }
}

// Sorting makes the result independent of the dictionary's iteration order, so expected lists must
// be written in sorted order. A value that is not a dictionary gives an empty list.
std::vector<std::string> Keys(const ZKValue& v) {
    std::vector<std::string> keys;
    if (const ZKDictionary* d = v.GetasZKDictionary()) CollectKeys(*d, "", &keys);
    std::sort(keys.begin(), keys.end());
    return keys;
}

const ZKDictionary& Dict(const ZKValue& v) {
    const ZKDictionary* d = v.GetasZKDictionary();
    // ASSERT_NE needs a function returning void, so this records the failure and goes on; the
    // static empty dictionary then gives the caller a valid reference.
    EXPECT_NE(d, nullptr);
    static const ZKDictionary empty;
    return d != nullptr ? *d : empty;
}

// The sample values differ from a new brush's defaults: pattern 17 against 1, blend 0.3 against
// 0.5, centre 0.2 and 0.9 against 0.5. A key lost on the way thus shows up as a default after
// reading. The None style takes the default branch and returns an untouched brush.
ZGBrush BrushOfStyle(ZGBrushStyle style) {
    ZGBrush b;
    switch (style) {
        case kZGBrushStyleSolid:
            b.SetStyleSolid({10, 20, 30, 40});
            break;
        case kZGBrushStylePattern:
            b.SetStylePattern({10, 20, 30, 40}, {50, 60, 70, 80}, 17);
            break;
        case kZGBrushStyleLinearGradient:
            b.SetStyleLinearGradient({10, 20, 30, 40}, {50, 60, 70, 80}, 0.3, kPi / 4);
            break;
        case kZGBrushStyleRadialGradient:
            b.SetStyleRadialGradient({10, 20, 30, 40}, {50, 60, 70, 80}, 0.3, 0.2, 0.9);
            break;
        default:
            break;
    }
    return b;
}

TEST(BrushValues, DictionariesHoldOnlyTheKeysOfTheStyle) {
    struct Case {
        ZGBrushStyle style;
        const char* word;
        std::vector<std::string> keys;
    };
    // Each style has its own set of keys: the angle belongs to the linear gradient and the centre
    // to the radial one, while the blend is common to both. The fill mode is stored for none of
    // them.
    const Case cases[] = {
        {kZGBrushStyleNone, "None", {"Style"}},
        {kZGBrushStyleSolid, "Solid", {"Color", "Style"}},
        {kZGBrushStylePattern, "Pattern", {"Color", "Color2", "Pattern", "Style"}},
        {kZGBrushStyleLinearGradient,
         "LinearGradient",
         {"Angle", "Blend", "Color", "Color2", "Style"}},
        {kZGBrushStyleRadialGradient,
         "RadialGradient",
         {"Blend", "Center.x", "Center.y", "Color", "Color2", "Style"}},
    };
    for (const Case& c : cases) {
        ZKValue v;
        BrushOfStyle(c.style).WriteToValue(&v);
        EXPECT_EQ(Keys(v), c.keys) << c.word;
        ZKString word;
        ASSERT_TRUE(ZKValueGetasZKString(Dict(v).GetValue("Style"), &word));
        EXPECT_STREQ(word.c_str(), c.word);
    }
}

TEST(BrushValues, DictionariesRoundTripEveryStyle) {
    for (ZGBrushStyle style : {kZGBrushStyleNone, kZGBrushStyleSolid, kZGBrushStylePattern,
                               kZGBrushStyleLinearGradient, kZGBrushStyleRadialGradient}) {
        const ZGBrush written = BrushOfStyle(style);
        ZKValue v;
        written.WriteToValue(&v);
        // Starts from defaults, so what the dictionary leaves out keeps its default value.
        ZGBrush read;
        EXPECT_TRUE(read.ReadFromValue(v, false));
        EXPECT_EQ(read.GetStyle(), written.GetStyle());
        EXPECT_EQ(read.GetColor(), written.GetColor()) << style;
        // Relies on the order of the style constants, where None and Solid come before Pattern.
        // Those two write no Color2, so the new brush keeps its null second colour.
        EXPECT_EQ(read.GetColor2(),
                  style >= kZGBrushStylePattern ? written.GetColor2() : kZGNullColor);
        EXPECT_EQ(read.GetPatternIndex(), written.GetPatternIndex());
        EXPECT_FLOAT_EQ(read.GetGradientBlend(), written.GetGradientBlend());
        // The angle goes through degrees and back, which can cost the last float bits, hence a
        // tolerance instead of equality.
        EXPECT_NEAR(read.GetGradientAngle(), written.GetGradientAngle(), 1e-6);
        EXPECT_FLOAT_EQ(read.GetGradientCenterX(), written.GetGradientCenterX());
        EXPECT_FLOAT_EQ(read.GetGradientCenterY(), written.GetGradientCenterY());
    }
}

TEST(BrushValues, AnglesAreDegreesInTheDictionary) {
    ZKValue v;
    BrushOfStyle(kZGBrushStyleLinearGradient).WriteToValue(&v);
    double degrees = 0;
    ASSERT_TRUE(ZKValueGetasFloat64(Dict(v).GetValue("Angle"), &degrees, false));
    EXPECT_NEAR(degrees, 45.0, 1e-5);
    // Exact equality pins the arithmetic: the angle is rounded to float first, then multiplied by
    // the factor, and widened to double at the end. Converting in another order could change the
    // last digits.
    EXPECT_EQ(degrees, static_cast<double>(static_cast<float>(kPi / 4) * kRadToDegF));

    ZKDictionary d;
    d.SetValue("Style", ZKValueSetasZKString(ZKString("LinearGradient")));
    // Reading converts to radians and then normalises: -90 degrees is -π/2, which becomes 3π/2.
    d.SetValue("Angle", ZKValueSetasFloat64(-90));
    ZKValue dv;
    dv.SetasZKDictionary(d);
    ZGBrush b;
    b.ReadFromValue(dv, false);
    EXPECT_FLOAT_EQ(b.GetGradientAngle(), static_cast<float>(3 * kPi / 2));
}

TEST(BrushValues, ReadingClampsAndKeepsWhatIsMissingOrUnreadable) {
    ZKDictionary d;
    d.SetValue("Style", ZKValueSetasZKString(ZKString("RadialGradient")));
    d.SetValue("Blend", ZKValueSetasFloat64(3));
    d.SetValue("Center.x", ZKValueSetasZKString(ZKString("0.25")));
    // A number cannot be read as a colour, so the brush keeps the colour it had.
    d.SetValue("Color", ZKValueSetasFloat64(1));
    ZKValue v;
    v.SetasZKDictionary(d);
    ZGBrush b = BrushOfStyle(kZGBrushStyleSolid);
    b.ReadFromValue(v, false);
    EXPECT_EQ(b.GetStyle(), kZGBrushStyleRadialGradient);
    EXPECT_EQ(b.GetGradientBlend(), 1.0f);
    // A text is a number only with the conversion flag.
    EXPECT_EQ(b.GetGradientCenterX(), 0.5f);
    EXPECT_EQ(b.GetColor(), (ZGColor{10, 20, 30, 40}));
    // The same dictionary read again with conversion allowed now turns the text 0.25 into the
    // centre.
    b.ReadFromValue(v, true);
    EXPECT_EQ(b.GetGradientCenterX(), 0.25f);

    ZKDictionary pattern;
    pattern.SetValue("Style", ZKValueSetasZKString(ZKString("Pattern")));
    // Reading limits the pattern index as the setter does: 900 becomes 53.
    pattern.SetValue("Pattern", ZKValueSetasUInt(900));
    v.SetasZKDictionary(pattern);
    b.ReadFromValue(v, false);
    EXPECT_EQ(b.GetPatternIndex(), 53);
}

// The custom gradient is removed before the style is looked at, and without a known style nothing
// else is taken over: the green in the first dictionary is ignored. The call still returns true,
// so the result does not tell a caller whether a brush was found.
TEST(BrushValues, WithoutAKnownStyleOnlyTheCustomGradientGoes) {
    ZTBrushCustomGradient<double> g;
    const double factors[] = {0, 1};
    g.SetFactors(factors, factors, 2);
    ZGBrush original;
    original.SetStyleLinearGradient(kZGColorRed, kZGColorBlue, g, 1.0);
    ZGBrush expected = original;
    expected.ResetCustomGradient();

    ZKDictionary noStyle;
    noStyle.SetValue("Color", ZKValueSetasZGColor(kZGColorGreen));
    ZKDictionary unknownStyle;
    unknownStyle.SetValue("Style", ZKValueSetasZKString(ZKString("Hatched")));
    // The three inputs are a dictionary without a style, one with an unknown style word, and a
    // plain number that is no dictionary at all.
    ZKValue values[3];
    values[0].SetasZKDictionary(noStyle);
    values[1].SetasZKDictionary(unknownStyle);
    values[2].SetasFloat(4);
    for (const ZKValue& v : values) {
        ZGBrush b = original;
        EXPECT_TRUE(b.ReadFromValue(v, true));
        EXPECT_EQ(b, expected);
    }
}

TEST(PenValues, DictionariesRoundTripAndSkipTheRestForNoBrush) {
    ZGPen pen(kZGBrushStylePattern, kZGColorRed, kZGColorBlue, 7.5, kZGPenSizeModeAbsolute);
    pen.SetRatio(0.4);
    pen.SetAngle(kPi / 3);
    ZKValue v;
    pen.WriteToValue(&v);
    // The brush sits in an inner dictionary under Brush, and the pen's own values stand beside it.
    EXPECT_EQ(Keys(v),
              (std::vector<std::string>{"Angle", "Brush.Color", "Brush.Color2", "Brush.Pattern",
                                        "Brush.Style", "Ratio", "Size", "SizeMode"}));
    ZGPen read;
    EXPECT_TRUE(read.ReadFromValue(v, false));
    EXPECT_EQ(read.GetSizeMode(), kZGPenSizeModeAbsolute);
    EXPECT_EQ(read.GetSize(), 7.5f);
    EXPECT_FLOAT_EQ(read.GetRatio(), 0.4f);
    EXPECT_NEAR(read.GetAngle(), static_cast<float>(kPi / 3), 1e-6);
    EXPECT_EQ(read.GetBrush().GetStyle(), kZGBrushStylePattern);
    EXPECT_EQ(read.GetBrush().GetColor2(), kZGColorBlue);

    ZGPen none;
    none.SetSize(9);
    // v still holds the first pen here. The single remaining key shows that writing replaces the
    // old content, and that a pen with the None style stores neither its size nor its angle.
    none.WriteToValue(&v);
    EXPECT_EQ(Keys(v), (std::vector<std::string>{"Brush.Style"}));
    ZKDictionary d;
    d.SetValue("Brush.Style", ZKValueSetasZKString(ZKString("None")));
    // The None style ends the reading, so this size is ignored and p keeps 7.5.
    d.SetValue("Size", ZKValueSetasFloat64(50));
    v.SetasZKDictionary(d);
    ZGPen p = pen;
    p.ReadFromValue(v, false);
    EXPECT_EQ(p.GetBrush().GetStyle(), kZGBrushStyleNone);
    EXPECT_EQ(p.GetSize(), 7.5f);
}

TEST(PenValues, EmptyDictionariesChangeNothingAndValuesAreClamped) {
    ZGPen pen(kZGBrushStyleSolid, kZGColorRed, kZGColorRed, 3, kZGPenSizeModeRelative);
    // An exact copy taken before reading makes a change in any compared field visible.
    const ZGPen before = pen;
    ZKValue empty;
    empty.SetasZKDictionary(ZKDictionary());
    EXPECT_TRUE(pen.ReadFromValue(empty, false));
    EXPECT_EQ(pen, before);

    ZKDictionary d;
    // Out-of-range numbers go through the pen's limits: size 500 becomes 96 and ratio -2 becomes
    // 0. An angle of 270 degrees loses half a turn and becomes 90, or π/2.
    d.SetValue("Size", ZKValueSetasFloat64(500));
    d.SetValue("Ratio", ZKValueSetasFloat64(-2));
    d.SetValue("Angle", ZKValueSetasFloat64(270));
    d.SetValue("SizeMode", ZKValueSetasZKString(ZKString("Absolute")));
    ZKValue v;
    v.SetasZKDictionary(d);
    // Without "Brush" the brush keeps its style (only its custom gradient would go).
    pen.ReadFromValue(v, false);
    EXPECT_EQ(pen.GetBrush().GetStyle(), kZGBrushStyleSolid);
    EXPECT_EQ(pen.GetSize(), 96.0f);
    EXPECT_EQ(pen.GetRatio(), 0.0f);
    EXPECT_FLOAT_EQ(pen.GetAngle(), static_cast<float>(kPi / 2));
    EXPECT_EQ(pen.GetSizeMode(), kZGPenSizeModeAbsolute);
}

}  // namespace
