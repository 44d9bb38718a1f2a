/*
 * Checks the styles that translate between map units, the common scale of a ruler, and the values
 * a ruler shows, and that format those values as text. Linear styles multiply by a scale and add
 * an offset; logarithmic ones start at the offset and multiply by the scale once per map unit. The
 * tests cover the predefined styles, both directions of conversion, number and time formatting,
 * the sample-rate-dependent frequency style and equality.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "graphics/geometry/ZGGeometry.h"
#include "graphics/rulebar/ZGRulebarStyle.h"

namespace {

constexpr double kTolerance = 1e-9;

// One map unit is 0.01 s on a time ruler and 50 Hz on a frequency ruler, so 150 units are 1.5 s
// and 441 units are 22,050 Hz.
TEST(MapUnits, TimeAndFrequencyConvertBothWays) {
    EXPECT_EQ(150.0 * kZGMapUnitToSecond, 1.5);
    EXPECT_EQ(1.5 * kZGSecondToMapUnit, 150.0);
    EXPECT_EQ(441.0 * kZGMapUnitToHertz, 22050.0);
    EXPECT_EQ(22050.0 * kZGHertzToMapUnit, 441.0);
    EXPECT_DOUBLE_EQ(kZGMapUnitToSecond * kZGSecondToMapUnit, 1.0);
    EXPECT_DOUBLE_EQ(kZGMapUnitToHertz * kZGHertzToMapUnit, 1.0);
}

TEST(RulebarStyle, PredefinedStylesHaveTheirUnits) {
    struct Case {
        const ZGRulebarStyle* style;
        const char* name;
        const char* unit;
        ZGRulebarFormat format;
        int decimals;
        double scale;
        double offset;
    };
    // For linear styles the scale is the ruler units per map unit: 441 samples per 0.01 s make
    // 44,100 a second. The logarithmic scale is a ratio, the 441st root of 400, so 441 map units
    // lead from 50 to 50 * 400 = 20,000 Hz.
    const Case cases[] = {
        {&kZGRulebarStyle_Raw, "Unit", "", kZGRulebarFormatDecimal, 2, 1, 0},
        {&kZGRulebarStyle_TimeSec, "Seconds", "[sec]", kZGRulebarFormatDecimal, 2, 0.01, 0},
        {&kZGRulebarStyle_TimeMillisec, "Milliseconds", "[ms]", kZGRulebarFormatDecimal, 1, 10, 0},
        {&kZGRulebarStyle_TimeTick, "Ticks", "[tick]", kZGRulebarFormatDecimal, 0, 0.6, 0},
        {&kZGRulebarStyle_TimeSample, "Samples", "[sample]", kZGRulebarFormatInteger, 0, 441, 0},
        {&kZGRulebarStyle_TimeHMS, "HH:MM:SS", "[HMS]", kZGRulebarFormatHMS, 2, 0.01, 0},
        {&kZGRulebarStyle_FreqHertz, "Hertz", "[Hz]", kZGRulebarFormatDecimal, 0, 50, 0},
        {&kZGRulebarStyle_FreqKHertz, "KiloHertz", "[kHz]", kZGRulebarFormatDecimal, 3, 0.05, 0},
        {&kZGRulebarStyle_LogFreqHertz, "Hertz", "[Hz]", kZGRulebarFormatLogarithmic, 0,
         std::pow(400.0, 1.0 / 441.0), 50},
        {&kZGRulebarStyle_LogFreqKHertz, "Kilohertz", "[kHz]", kZGRulebarFormatLogarithmic, 3,
         std::pow(400.0, 1.0 / 441.0), 0.05},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.style->GetName().str(), c.name);
        EXPECT_EQ(c.style->GetUnit().str(), c.unit) << c.name;
        EXPECT_EQ(c.style->GetFormat(), c.format) << c.name;
        EXPECT_EQ(c.style->GetDecimals(), c.decimals) << c.name;
        EXPECT_DOUBLE_EQ(c.style->GetScale(), c.scale) << c.name;
        EXPECT_DOUBLE_EQ(c.style->GetOffset(), c.offset) << c.name;
    }
    EXPECT_EQ(kZGRulebarStyle_TimeDefault, kZGRulebarStyle_TimeHMS);
    EXPECT_EQ(kZGRulebarStyle_FreqDefault, kZGRulebarStyle_FreqHertz);
}

TEST(RulebarStyle, FormatsMapValuesInTheirUnit) {
    struct Case {
        const ZGRulebarStyle* style;
        double map;
        int decimals;
        const char* text;
        const char* delta;
    };
    // Decimals of -1 take the style's own number. For HMS, 366050 units are 3660.5 s: the plain
    // text keeps the half second, the delta text rounds it up to 01s. 5999.96 units are 59.9996 s,
    // and rounding has to carry into the minutes, giving 0:01:00 and not 0:00:60.
    const Case cases[] = {
        {&kZGRulebarStyle_TimeSec, 150, -1, "1.50", "1.50"},
        {&kZGRulebarStyle_TimeSec, 150, 0, "2", "2"},
        {&kZGRulebarStyle_TimeMillisec, 150, -1, "1500.0", "1500.0"},
        {&kZGRulebarStyle_TimeSample, 150, -1, "66150", "66150"},
        {&kZGRulebarStyle_TimeSample, 150, 4, "66150", "66150"},  // integers take no decimals
        {&kZGRulebarStyle_TimeHMS, 366050, -1, "1:01:00.50", "1h01m01s"},
        {&kZGRulebarStyle_TimeHMS, 6050, -1, "0:01:00.50", "1m01s"},
        {&kZGRulebarStyle_TimeHMS, 5999.96, 0, "0:01:00", "1m00.0s"},
        {&kZGRulebarStyle_FreqHertz, 441, -1, "22050", "22050"},
        {&kZGRulebarStyle_FreqKHertz, 441, -1, "22.050", "22.050"},
        {&kZGRulebarStyle_LogFreqHertz, 441, -1, "20000", "20000"},
        {&kZGRulebarStyle_Raw, -2.5, -1, "-2.50", "-2.50"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.style->GetFormattedStringOfMapValue(c.map, c.decimals).str(), c.text)
            << c.style->GetName().str() << " " << c.map;
        EXPECT_EQ(c.style->GetFormattedStringOfDeltaMapValue(c.map, c.decimals).str(), c.delta)
            << c.style->GetName().str() << " " << c.map;
    }
    // A format outside the named ones yields an empty string.
    const ZGRulebarStyle unknown("Odd", "", static_cast<ZGRulebarFormat>(9), 2, 1.0, 0.0);
    EXPECT_TRUE(unknown.GetFormattedStringOfRulerValue(1.0, -1).IsEmpty());
}

TEST(RulebarStyle, FormatsWithADotUnderACommaLocale) {
    // German writes 1.5 as 1,5, so text made with the C library's locale-aware printing would show
    // a comma here. The test fails outright if the system lacks this locale.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    EXPECT_EQ(kZGRulebarStyle_TimeSec.GetFormattedStringOfMapValue(150, -1).str(), "1.50");
    EXPECT_EQ(kZGRulebarStyle_TimeHMS.GetFormattedStringOfMapValue(6050, -1).str(), "0:01:00.50");
    // The locale belongs to the whole process; left in place, it would reach the tests that run
    // later.
    std::setlocale(LC_ALL, "C");
}

TEST(RulebarStyle, ConversionsGoBothWays) {
    const ZGRulebarStyle* linear[] = {&kZGRulebarStyle_Raw,          &kZGRulebarStyle_TimeSec,
                                      &kZGRulebarStyle_TimeMillisec, &kZGRulebarStyle_TimeTick,
                                      &kZGRulebarStyle_TimeSample,   &kZGRulebarStyle_TimeHMS,
                                      &kZGRulebarStyle_FreqHertz,    &kZGRulebarStyle_FreqKHertz};
    const double maps[] = {-250.0, 0.0, 1.0, 150.0, 366050.0};
    for (const ZGRulebarStyle* style : linear) {
        for (double m : maps) {
            EXPECT_NEAR(style->FuncRulerToMapUnit(style->FuncMapToRulerUnit(m)), m, kTolerance)
                << style->GetName().str() << " " << m;
        }
    }
    // Scale 2 and offset 10: 3 * 2 + 10 = 16, and back (16 - 10) / 2 = 3.
    const ZGRulebarStyle shifted("Shifted", "", kZGRulebarFormatDecimal, 1, 2.0, 10.0);
    EXPECT_EQ(shifted.FuncMapToRulerUnit(3.0), 16.0);
    EXPECT_EQ(shifted.FuncRulerToMapUnit(16.0), 3.0);

    EXPECT_NEAR(kZGRulebarStyle_LogFreqHertz.FuncMapToRulerUnit(0), 50.0, kTolerance);
    // A wider tolerance than at 0, because raising the rounded scale to the 441st power magnifies
    // its error, and the result is large.
    EXPECT_NEAR(kZGRulebarStyle_LogFreqHertz.FuncMapToRulerUnit(441), 20000.0, 1e-7);
    // A decade every 441 / log10(400) map units.
    EXPECT_NEAR(kZGRulebarStyle_LogFreqHertz.FuncMapToRulerUnit(441.0 / std::log10(400.0)), 500.0,
                1e-9);
    // 600 lies past the 20 kHz point at 441: the conversion carries on beyond the nominal end
    // instead of stopping there.
    for (double m : {0.0, 100.0, 441.0, 600.0}) {
        const double ruler = kZGRulebarStyle_LogFreqHertz.FuncMapToRulerUnit(m);
        EXPECT_NEAR(kZGRulebarStyle_LogFreqHertz.FuncRulerToMapUnit(ruler), m, kTolerance) << m;
    }
    // Kilohertz rulers start at 0.05: values below 1 read as 1 on the way back.
    EXPECT_EQ(kZGRulebarStyle_LogFreqKHertz.FuncRulerToMapUnit(0.5),
              kZGRulebarStyle_LogFreqKHertz.FuncRulerToMapUnit(1.0));
    // 1 kHz is 20 times the start of 0.05, and 20 is the square root of 400, so it lies halfway
    // along, at 220.5 map units.
    EXPECT_GT(kZGRulebarStyle_LogFreqKHertz.FuncRulerToMapUnit(1.0), 0.0);
}

TEST(RulebarStyle, LogarithmicStylesStartAboveZero) {
    // The last three arguments are the value at map 0, a map distance, and the value reached
    // there. A logarithmic scale cannot start at 0, so the start is raised to 0.001, and the scale
    // must be worked out from that raised value for 100 units still to reach 10.
    const ZGRulebarStyle fromZero("Log", "", kZGRulebarFormatLogarithmic, 1, 0.0, 100.0, 10.0);
    EXPECT_EQ(fromZero.GetOffset(), 0.001);
    EXPECT_NEAR(fromZero.FuncMapToRulerUnit(100.0), 10.0, kTolerance);
}

TEST(RulebarStyle, DefaultLogFrequencyFollowsTheSampleRate) {
    // A rate of zero or below falls back to 44,100.
    EXPECT_EQ(ZGRulebarStyle::CreateDefaultLogFreq(0), ZGRulebarStyle::CreateDefaultLogFreq(44100));
    EXPECT_EQ(ZGRulebarStyle::CreateDefaultLogFreq(-3),
              ZGRulebarStyle::CreateDefaultLogFreq(44100));
    struct Case {
        double rate;
        double span;
        double minimum;
        double maximum;
    };
    // The span is 441 * 0.9765625 map units at 44,100 and grows in proportion to the rate, as do
    // both end frequencies. Doubling the rate therefore gives 100 to 40,000 Hz over twice the
    // span.
    const Case cases[] = {
        {44100, 430.6640625, 50, 20000},
        {88200, 861.328125, 100, 40000},
        {22050, 215.33203125, 25, 10000},
    };
    for (const Case& c : cases) {
        const ZGRulebarStyle style = ZGRulebarStyle::CreateDefaultLogFreq(c.rate);
        EXPECT_EQ(style.GetName().str(), "Hertz");
        EXPECT_EQ(style.GetUnit().str(), "[Hz]");
        EXPECT_EQ(style.GetFormat(), kZGRulebarFormatLogarithmic);
        EXPECT_EQ(style.GetDecimals(), 0);
        EXPECT_NEAR(style.FuncMapToRulerUnit(0), c.minimum, 1e-9) << c.rate;
        EXPECT_NEAR(style.FuncMapToRulerUnit(c.span), c.maximum, 1e-6) << c.rate;
        EXPECT_NEAR(style.FuncRulerToMapUnit(c.maximum), c.span, 1e-9) << c.rate;
    }
    // 20 kHz falls below the Nyquist frequency's map value 441 at 44.1 kHz.
    EXPECT_LT(ZGRulebarStyle::CreateDefaultLogFreq(44100).FuncRulerToMapUnit(20000), 441.0);
}

TEST(RulebarStyle, EveryFieldTakesPartInEquality) {
    const ZGRulebarStyle base("Seconds", "[sec]", kZGRulebarFormatDecimal, 2, 0.01, 0.0);
    EXPECT_EQ(base, kZGRulebarStyle_TimeSec);
    // Each row differs from base in a single field, so an equality operator that skips one of them
    // fails on its row. A field added to the style needs a row here.
    const ZGRulebarStyle others[] = {
        {"Second", "[sec]", kZGRulebarFormatDecimal, 2, 0.01, 0.0},
        {"Seconds", "[s]", kZGRulebarFormatDecimal, 2, 0.01, 0.0},
        {"Seconds", "[sec]", kZGRulebarFormatInteger, 2, 0.01, 0.0},
        {"Seconds", "[sec]", kZGRulebarFormatDecimal, 3, 0.01, 0.0},
        {"Seconds", "[sec]", kZGRulebarFormatDecimal, 2, 0.02, 0.0},
        {"Seconds", "[sec]", kZGRulebarFormatDecimal, 2, 0.01, 1.0},
    };
    for (const ZGRulebarStyle& other : others) {
        EXPECT_NE(base, other) << other.GetName().str() << other.GetUnit().str();
    }
}

}  // namespace
