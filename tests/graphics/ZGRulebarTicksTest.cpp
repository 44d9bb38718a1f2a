/*
 * Checks where a ruler puts its ticks and which of them carry labels, without drawing anything.
 * Ticks runs the computation with a fixed digit width, so the expected figures do not depend on a
 * font; Labels and LabelIntervals then reduce the result to label texts and spacing. The cases
 * cover linear and logarithmic styles, rulers that must stay empty, and extreme ranges where the
 * work must stay bounded. A last test ties the fixed-width entry point to the one that measures a
 * real font.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graphics/rulebar/ZGRulebarRender.h"

namespace {

using Tick = ZGRulebarRender::LRulerTick;

// The digit width of the worked figures.
constexpr double kDigitWidth = 7.0;

ZTArray<Tick> Ticks(const ZGRulebarStyle& style, double length, ZGInterval range,
                    double thickness = 20.0) {
    ZTArray<Tick> ticks;
    ZGRulebarRender::ComputeTicksWithDigitWidth(style, length, thickness, range, kDigitWidth,
                                                &ticks);
    return ticks;
}

// An unlabelled tick holds an empty string, which is skipped here; the order of the ticks is kept.
std::vector<std::string> Labels(const ZTArray<Tick>& ticks) {
    std::vector<std::string> labels;
    for (const Tick& t : ticks) {
        if (t.label[0] != '\0') labels.push_back(t.label);
    }
    return labels;
}

// The number of ticks from each labelled tick to the next.
std::vector<size_t> LabelIntervals(const ZTArray<Tick>& ticks) {
    std::vector<size_t> intervals;
    // An index past the end means that no label has been seen yet, so the ticks before the first
    // label add no interval.
    size_t last = ticks.size();
    for (size_t i = 0; i < ticks.size(); ++i) {
        if (ticks[i].label[0] == '\0') continue;
        if (last < ticks.size()) intervals.push_back(i - last);
        last = i;
    }
    return intervals;
}

TEST(RulebarTicks, SecondsOverTenSecondsLabelEverySecond) {
    // 1000 map units are 10 s, so 800 pixels give 80 to a second, and each tick has room for its
    // label.
    const ZTArray<Tick> ticks = Ticks(kZGRulebarStyle_TimeSec, 800.0, ZGInterval{0.0, 1000.0});
    ASSERT_EQ(ticks.size(), 11u);
    for (size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_EQ(ticks[i].position, 80.0 * i);
        EXPECT_EQ(std::string(ticks[i].label), std::to_string(i));
    }
}

TEST(RulebarTicks, SecondsOverAThousandSecondsLabelEveryHundred) {
    const ZTArray<Tick> ticks = Ticks(kZGRulebarStyle_TimeSec, 800.0, ZGInterval{0.0, 100000.0});
    const std::vector<std::string> expected = {"0",   "100", "200", "300", "400", "500",
                                               "600", "700", "800", "900", "1000"};
    EXPECT_EQ(Labels(ticks), expected);
    EXPECT_EQ(ticks.size(), expected.size());
    EXPECT_EQ(ticks[1].position, 80.0);
}

TEST(RulebarTicks, LinearHertzLabelsEveryFiveThousandWithTicksEveryThousand) {
    const ZTArray<Tick> ticks = Ticks(kZGRulebarStyle_FreqHertz, 400.0, ZGInterval{0.0, 441.0});
    // The range ends at 22,050 Hz, yet a label for 25,000 appears: that is map unit 500, about 454
    // pixels along a ruler of 400. Users of the ticks must expect positions past the end.
    const std::vector<std::string> expected = {"0", "5000", "10000", "15000", "20000", "25000"};
    EXPECT_EQ(Labels(ticks), expected);
    EXPECT_EQ(LabelIntervals(ticks), std::vector<size_t>(5, 5));
    // 1,000 Hz is 20 map units: 20 × 400 / 441 pixels.
    EXPECT_EQ(ticks[1].position, std::floor(20.0 * 400.0 / 441.0 + 0.5));
    EXPECT_EQ(ticks[1].label[0], '\0');
}

TEST(RulebarTicks, LogarithmicFrequenciesTickEveryDecade) {
    const ZGRulebarStyle style = ZGRulebarStyle::CreateDefaultLogFreq(44100.0);
    // The map distance at which this style reaches 20,000 Hz, so the 1000 pixels show 50 to 20,000
    // Hz.
    const double span = 441.0 * 0.9765625;
    const ZTArray<Tick> ticks = Ticks(style, 1000.0, ZGInterval{0.0, span});
    const std::vector<std::string> expected = {"10",   "50",    "100",   "500",    "1000",
                                               "5000", "10000", "50000", "100000", "500000"};
    EXPECT_EQ(Labels(ticks), expected);
    // Five decades, from 10 up to 900,000, with ticks at 1 to 9 times each power of ten. Labels go
    // to the 1 and the 5 of a decade.
    ASSERT_EQ(ticks.size(), 5u * 9u);
    // Ticks below 50 Hz and above 20,000 Hz lie outside the ruler but are kept.
    EXPECT_LT(ticks[0].position, 0.0);
    EXPECT_GT(ticks.back().position, 1000.0);
    // The ticks begin 10, 20, 30, 40, 50, so index 4 is the start of the ruler.
    EXPECT_EQ(ticks[4].position, 0.0);                                // 50 Hz
    // Indexes 9 and 18 are 100 and 1,000 Hz. The ruler covers a ratio of 400, or 2.602 decades,
    // and 1000 / 2.602 is about 384.3; the slack of 1 allows for rounding to whole pixels.
    EXPECT_NEAR(ticks[18].position - ticks[9].position, 384.0, 1.0);  // one decade
}

TEST(RulebarTicks, CrowdedDecadesShareLabels) {
    // The same span on 100 pixels: a decade is about 38 pixels, so one label every two decades.
    const ZGRulebarStyle style = ZGRulebarStyle::CreateDefaultLogFreq(44100.0);
    const ZTArray<Tick> ticks = Ticks(style, 100.0, ZGInterval{0.0, 441.0 * 0.9765625});
    const std::vector<std::string> expected = {"1", "100", "10000", "10e6"};
    EXPECT_EQ(Labels(ticks), expected);
    // Two ticks from label to label means a single tick per decade: 1, then 10 without a label,
    // then 100. The label 10e6 stands for the sixth power of ten, two decades above 10000.
    EXPECT_EQ(LabelIntervals(ticks), std::vector<size_t>(3, 2));
}

TEST(RulebarTicks, MillionsAreLabelledByTheirPower) {
    // 1,000 at map 0 rises to 10^9 at map 1000, six decades in all.
    const ZGRulebarStyle style("Hertz", "[Hz]", kZGRulebarFormatLogarithmic, 0, 1000.0, 1000.0,
                               1e9);
    const std::vector<std::string> labels = Labels(Ticks(style, 2000.0, ZGInterval{0.5, 999.5}));
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front(), "1000");
    EXPECT_EQ(labels[1], "5000");
    // Nothing stands between 10e8 and 10e9, so five times a power gets no label up here, although
    // 5000 does lower down.
    EXPECT_EQ(labels[labels.size() - 2], "10e8");
    EXPECT_EQ(labels.back(), "10e9");
}

TEST(RulebarTicks, EmptyOrDegenerateRulersHaveNoTicks) {
    struct Case {
        const char* what;
        const ZGRulebarStyle* style;
        double length;
        double thickness;
        ZGInterval range;
    };
    const double nan = std::nan("");
    // A length of 0.3 rounds to 0 pixels and counts as none. Comparisons with a NaN are false, so
    // a check for start >= end would not by itself catch that case.
    const Case cases[] = {
        {"empty range", &kZGRulebarStyle_TimeSec, 800.0, 20.0, {5.0, 5.0}},
        {"reversed range", &kZGRulebarStyle_TimeSec, 800.0, 20.0, {10.0, 5.0}},
        {"no thickness", &kZGRulebarStyle_TimeSec, 800.0, 0.0, {0.0, 1000.0}},
        {"no length", &kZGRulebarStyle_TimeSec, 0.0, 20.0, {0.0, 1000.0}},
        {"shorter than half a pixel", &kZGRulebarStyle_TimeSec, 0.3, 20.0, {0.0, 1000.0}},
        {"not a number", &kZGRulebarStyle_TimeSec, 800.0, 20.0, {nan, 1000.0}},
        {"both ends beyond the values", &kZGRulebarStyle_TimeSec, 800.0, 20.0, {1e21, 2e21}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Ticks(*c.style, c.length, c.range, c.thickness).empty()) << c.what;
    }
}

TEST(RulebarTicks, ExtremeRangesEndWithBoundedTicks) {
    struct Case {
        const char* what;
        const ZGRulebarStyle* style;
        double length;
        ZGInterval range;
    };
    // Doubles near 10^20 lie 16,384 apart, so adding a small step can leave a value unchanged, and
    // a loop waiting to pass the end that way would not finish.
    const Case cases[] = {
        // Steps far below the precision of values near 10^18.
        {"start near 10^18", &kZGRulebarStyle_TimeSec, 1920.0, {1e20 - 20000.0, 1e20}},
        {"span of one unit near 10^18",
         &kZGRulebarStyle_Raw,
         1920.0,
         {1e18 - 1000.0, 1e18 - 999.0}},
        {"log start of -10^6", &kZGRulebarStyle_LogFreqHertz, 1920.0, {-1e6, 441.0}},
        {"log start underflowing", &kZGRulebarStyle_LogFreqKHertz, 1920.0, {-1e6, -1e6 + 1.0}},
        {"tiny span", &kZGRulebarStyle_Raw, 1920.0, {0.0, 1e-300}},
        {"length 0.6", &kZGRulebarStyle_TimeSec, 0.6, {0.0, 1000.0}},
    };
    for (const Case& c : cases) {
        const ZTArray<Tick> ticks = Ticks(*c.style, c.length, c.range);
        // At most four ticks per whole pixel plus 64: 7,744 for a length of 1920, and 68 for 0.6,
        // which rounds to 1.
        EXPECT_LE(ticks.size(), 4.0 * std::floor(c.length + 0.5) + 64.0) << c.what;
        for (const Tick& t : ticks) {
            EXPECT_TRUE(std::isfinite(t.position)) << c.what;
        }
    }
}

TEST(RulebarTicks, NegativeRangesTickThroughZero) {
    // 10 units on 200 pixels: a label every 5 units, a tick every unit.
    const ZTArray<Tick> ticks = Ticks(kZGRulebarStyle_Raw, 200.0, ZGInterval{-5.0, 5.0});
    EXPECT_EQ(Labels(ticks), (std::vector<std::string>{"-5", "0", "5"}));
    // Three labels with five ticks each: the group begun at 5 is completed up to 9, so the last
    // position is 280 on a ruler of 200 pixels.
    ASSERT_EQ(ticks.size(), 15u);
    for (size_t i = 0; i < ticks.size(); ++i) EXPECT_EQ(ticks[i].position, 20.0 * i);
}

TEST(RulebarTicks, FontGivesTheDigitWidth) {
    const ZGFont font("DejaVu Sans", 11.0, kZGFontStyleRegular);
    // The measured width of "0" is rounded up to a whole pixel; both calls must agree on this for
    // their labels and tick counts to match.
    const double digit = std::ceil(font.GetTextExtent("0").width);
    ZTArray<Tick> fromFont;
    ZGRulebarRender::ComputeTicks(kZGRulebarStyle_FreqHertz, 400.0, 20.0, ZGInterval{0.0, 441.0},
                                  font, &fromFont);
    ZTArray<Tick> injected;
    ZGRulebarRender::ComputeTicksWithDigitWidth(kZGRulebarStyle_FreqHertz, 400.0, 20.0,
                                                ZGInterval{0.0, 441.0}, digit, &injected);
    EXPECT_EQ(Labels(fromFont), Labels(injected));
    EXPECT_EQ(fromFont.size(), injected.size());
}

}  // namespace
