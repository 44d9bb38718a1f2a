/*
 * Checks the functions that read numbers, times, geometry and colours from text and those that
 * write them. A reader returns whether it accepted the text and stores the given default when it
 * did not, which is why the refused rows of the tables repeat that default. A writer returns the
 * buffer it filled, so its call can stand directly inside a comparison or a reader. Most tests run
 * under two locales, since printf and strtod follow the decimal separator of the process-wide
 * locale. That locale has to be put back to "C" after each test that changes it.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "kernel/text/ZKScopedPrintfFloatSepAsDot.h"
#include "kernel/text/ZKStringForms.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every case runs under the "C" locale and again under one whose decimal separator is a comma.
class TextForms : public ::testing::TestWithParam<const char*> {
protected:
    // setlocale returns null when the locale is not installed. The ASSERT then skips the test
    // body, which would otherwise run under the previous locale and prove nothing.
    void SetUp() override {
        ASSERT_NE(std::setlocale(LC_ALL, GetParam()), nullptr)
            << GetParam() << " is missing (scripts/setup generates it)";
    }
    // The locale belongs to the whole process, and tests without the fixture count on "C".
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

INSTANTIATE_TEST_SUITE_P(Locales, TextForms, ::testing::Values("C", "de_DE.UTF-8"),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "de_DE.UTF-8" cannot serve as it stands.
                             return std::string(info.param[0] == 'C' ? "C" : "DecimalComma");
                         });

// The parameterised tests mean something only if the second locale really changes printf, so that
// is shown first. The rest nests two guards: the comma may come back only when the outer one ends.
TEST(TextFormsLocale, CommaLocaleReallyWritesCommas) {
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    EXPECT_STREQ(text, "1,5");
    {
        const ZKScopedPrintfFloatSepAsDot outer;
        {
            const ZKScopedPrintfFloatSepAsDot inner;
            std::snprintf(text, sizeof text, "%.1f", 1.5);
            EXPECT_STREQ(text, "1.5");
        }
        // inner has ended, yet the dot stays, so a guard must restore what it found rather than
        // the locale from before all guards.
        std::snprintf(text, sizeof text, "%.1f", 2.5);
        EXPECT_STREQ(text, "2.5");
    }
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    EXPECT_STREQ(text, "1,5");
    std::setlocale(LC_ALL, "C");
}

// Reading stops at the first character that is no digit, so "12abc" gives 12. The 32-bit readers
// take a value that fits 64 bits and keep its low half: 4294967297 is 2^32 + 1 and reads as 1, and
// 2147483648 as the lowest int. The unsigned readers refuse negative values but take "-0".
TEST_P(TextForms, IntegersReadWholeAndRefuseWhatDoesNotFit) {
    struct Case {
        const char* text;
        bool sintOk;
        int sint;
        bool uintOk;
        unsigned int uint;
        bool sint64Ok;
        long long sint64;
        bool uint64Ok;
        unsigned long long uint64;
    };
    const Case cases[] = {
        {"42", true, 42, true, 42, true, 42, true, 42},
        {"  -7", true, -7, false, 9, true, -7, false, 9},
        {"12abc", true, 12, true, 12, true, 12, true, 12},
        {"-3", true, -3, false, 9, true, -3, false, 9},
        {"-0", true, 0, true, 0, true, 0, true, 0},
        {"4294967297", true, 1, true, 1, true, 4294967297LL, true, 4294967297ULL},
        {"2147483648", true, -2147483647 - 1, true, 2147483648u, true, 2147483648LL, true,
         2147483648ULL},
        {"9223372036854775808", false, 9, true, 0, false, 9, true, 9223372036854775808ULL},
        {"18446744073709551615", false, 9, true, 0xFFFFFFFFu, false, 9, true,
         18446744073709551615ULL},
        {"18446744073709551616", false, 9, false, 9, false, 9, false, 9},
        {"-9223372036854775808", true, 0, false, 9, true, -9223372036854775807LL - 1, false, 9},
        {"abc", false, 9, false, 9, false, 9, false, 9},
        {"", false, 9, false, 9, false, 9, false, 9},
        {"+5", true, 5, true, 5, true, 5, true, 5},
    };
    for (const Case& c : cases) {
        // The results start at 0 and the default is 9, so a refused text is seen to have stored
        // the default and not just left the variable alone.
        int sint = 0;
        unsigned int uint = 0;
        long long sint64 = 0;
        unsigned long long uint64 = 0;
        EXPECT_EQ(strGetasSInt(c.text, &sint, 9), c.sintOk) << c.text;
        EXPECT_EQ(sint, c.sint) << c.text;
        EXPECT_EQ(strGetasUInt(c.text, &uint, 9), c.uintOk) << c.text;
        EXPECT_EQ(uint, c.uint) << c.text;
        EXPECT_EQ(strGetasSInt64(c.text, &sint64, 9), c.sint64Ok) << c.text;
        EXPECT_EQ(sint64, c.sint64) << c.text;
        EXPECT_EQ(strGetasUInt64(c.text, &uint64, 9), c.uint64Ok) << c.text;
        EXPECT_EQ(uint64, c.uint64) << c.text;
    }
    // A null text is refused like an empty one.
    int sint = 0;
    EXPECT_FALSE(strGetasSInt32(nullptr, &sint, 5));
    EXPECT_EQ(sint, 5);
}

// The text is read as a number, which then has to be 0 or 1: " 1x" passes as 1, while 2, -1 and
// the word true are refused. The default is true and value starts as false, so refused rows show
// that the default was stored.
TEST_P(TextForms, BoolsAreZeroOrOne) {
    struct Case {
        const char* text;
        bool ok;
        bool value;
    };
    const Case cases[] = {
        {"1", true, true},   {"0", true, false},    {" 1x", true, true}, {"2", false, true},
        {"-1", false, true}, {"true", false, true}, {"", false, true},
    };
    for (const Case& c : cases) {
        bool value = false;
        EXPECT_EQ(strGetasBool(c.text, &value, true), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST_P(TextForms, RealsReadWithADotWhateverTheLength) {
    // The long texts have 70, 200 and 154 characters and must be read to their end. overflow200 is
    // 196 nines followed by "e400", so a reader that cut off the tail would lose the exponent and
    // accept a number that it has to refuse.
    const std::string digits70 = "1" + std::string(69, '0');
    const std::string digits200 = "1" + std::string(199, '0');
    const std::string overflow200 = std::string(196, '9') + "e400";
    const std::string longFraction = "0." + std::string(150, '0') + "25";
    struct Case {
        std::string text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"1.5", true, 1.5},
        {"-2.25e3", true, -2250.0},
        {"  3.5", true, 3.5},
        {"1.5abc", true, 1.5},
        {"1,5", true, 1.0},  // the comma is never a decimal point
        {"abc", false, -1.0},
        {"", false, -1.0},
        {"1e400", false, -1.0},
        {digits70, true, 1e69},
        {digits200, true, 1e199},
        {overflow200, false, -1.0},
        {longFraction, true, 2.5e-151},
    };
    for (const Case& c : cases) {
        double value = 0.0;
        EXPECT_EQ(strGetasFloat64(c.text.c_str(), &value, -1.0), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    ASSERT_EQ(overflow200.size(), 200u);

    float f = 0.0f;
    EXPECT_TRUE(strGetasFloat32("0.1", &f, -1.0f));
    // Compared with the float literal, so the result must be the float nearest to 0.1.
    EXPECT_EQ(f, 0.1f);
    EXPECT_FALSE(strGetasFloat32("1e39", &f, -1.0f));  // beyond a 32-bit float
    EXPECT_EQ(f, -1.0f);
}

// A minus in front applies to the whole time, even when the hours are 0: "-1:00:30" is -(3600 +
// 30) = -3630 and "-0:00:15" is -15. A minus in a later field has no effect, so "2:-30" is 120 +
// 30 = 150. A colon at the end opens no further field, and a field too large for its type refuses
// the text.
TEST_P(TextForms, TimesReadHoursMinutesAndSeconds) {
    struct Case {
        const char* text;
        bool ok;
        double seconds;
    };
    const Case cases[] = {
        {"1:30", true, 90.0},
        {"-1:00:30", true, -3630.0},
        {"-0:00:15", true, -15.0},
        {"42.5", true, 42.5},
        {"1:02:05.5", true, 3725.5},
        {" \t-0:30", true, -30.0},
        {"2:-30", true, 150.0},
        {"-2:30", true, -150.0},
        {"1:30:", true, 90.0},
        {"abc", false, -1.0},
        {"", false, -1.0},
        {"1:99999999999", false, -1.0},
        {"99999999999:30", false, -1.0},
    };
    for (const Case& c : cases) {
        double seconds = 0.0;
        EXPECT_EQ(strGetasTimeHMS(c.text, &seconds, -1.0), c.ok) << c.text;
        EXPECT_EQ(seconds, c.seconds) << c.text;
    }
}

// The text has to start with the bracket, and a number has to be followed directly by its
// separator. Spaces before a number are accepted, as in "; 3", and the closing bracket may be
// missing. A single bad field refuses the whole text, so "(1;2;3;1e999)" stores the default in all
// four places.
TEST_P(TextForms, GeometryReadsEveryField) {
    // The number has 43 characters. A double near 1e40 has no room for the .5, so the expected
    // values are plain 1e40.
    const std::string big = "1" + std::string(40, '0') + ".5";
    const std::string longRect = "(" + big + ";" + big + ";" + big + ";-" + big + ")";
    struct Case {
        std::string text;
        bool ok;
        ZGRect rect;
    };
    const Case cases[] = {
        {"(1;2;3;4)", true, {1, 2, 3, 4}},   {"(-1.5;2e3; 3;4.25)", true, {-1.5, 2000, 3, 4.25}},
        {"(1;2;3;4", true, {1, 2, 3, 4}},    {longRect, true, {1e40, 1e40, 1e40, -1e40}},
        {" (1;2;3;4)", false, {9, 9, 9, 9}}, {"(1 ;2;3;4)", false, {9, 9, 9, 9}},
        {"(1;2;3)", false, {9, 9, 9, 9}},    {"(1;2;3;1e999)", false, {9, 9, 9, 9}},
        {"", false, {9, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        ZGRect rect;
        EXPECT_EQ(strGetasZGRect(c.text.c_str(), &rect, {9, 9, 9, 9}), c.ok) << c.text;
        EXPECT_EQ(rect, c.rect) << c.text;
    }
    // Keeps the long row long: four numbers of 43 characters, the punctuation and one minus make
    // 178.
    ASSERT_GT(longRect.size(), 63u * 2);

    ZGPoint p;
    EXPECT_TRUE(strGetasZGPoint("(1.5;-2)", &p, {}));
    EXPECT_EQ(p, (ZGPoint{1.5, -2}));
    // One number where two are needed gives the default in both fields, not the half that was
    // read.
    EXPECT_FALSE(strGetasZGPoint("(1.5)", &p, {7, 7}));
    EXPECT_EQ(p, (ZGPoint{7, 7}));
    ZGSize s;
    EXPECT_TRUE(strGetasZGSize("(10;20)", &s, {}));
    EXPECT_EQ(s, (ZGSize{10, 20}));
    ZGInterval i;
    EXPECT_TRUE(strGetasZGInterval("(0.25;0.75)", &i, {}));
    EXPECT_EQ(i, (ZGInterval{0.25, 0.75}));
}

// Decimal parts above 255 are held to 255 however many digits they have, negative ones are
// refused, and a missing fourth part reads as 255. The hexadecimal form takes exactly 6 or 8
// digits. " F8000" and "0x8000" are six characters long, so a check of the length alone would let
// them through.
TEST_P(TextForms, ColoursReadDecimalAndHexadecimal) {
    const ZGColor fallback{1, 2, 3, 4};
    struct Case {
        const char* text;
        bool hex;
        bool ok;
        ZGColor colour;
    };
    const Case cases[] = {
        {"(300;0;10)", false, true, {255, 0, 10, 255}},
        {"(1;2;3;4)", false, true, {1, 2, 3, 4}},
        {"( 10; 20; 30)", false, true, {10, 20, 30, 255}},
        {"(99999999999999999999999;0;0)", false, true, {255, 0, 0, 255}},
        {"(1;2)", false, false, fallback},
        {"(-1;0;0)", false, false, fallback},
        {"1;2;3", false, false, fallback},
        {"FF8000", true, true, {255, 128, 0, 255}},
        {"11223344", true, true, {0x11, 0x22, 0x33, 0x44}},
        {"ff8000", true, true, {255, 128, 0, 255}},
        {"FF8000F", true, false, fallback},
        {"FF80", true, false, fallback},
        {"GG8000", true, false, fallback},
        {" F8000", true, false, fallback},
        {"0x8000", true, false, fallback},
    };
    for (const Case& c : cases) {
        ZGColor colour;
        const bool ok = c.hex ? strGetasZGColorHex(c.text, &colour, fallback)
                              : strGetasZGColor(c.text, &colour, fallback);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(colour, c.colour) << c.text;
    }
}

// -1 asks for the six decimals of plain "%f", and more than 9 decimals are held to 9, so 12 writes
// nine. 2.75 and 1234.5 lie exactly between two results and go to the even one, 2.8 and 1234.
TEST_P(TextForms, NumbersWriteWithADot) {
    char text[64];
    struct Case {
        double value;
        int decimals;
        const char* expected;
    };
    const Case cases[] = {
        {1.25, 12, "1.250000000"}, {1.5, -1, "1.500000"}, {2.75, 1, "2.8"},
        {-0.5, 3, "-0.500"},       {1234.5, 0, "1234"},   {0.1, 9, "0.100000000"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(strSetasFloat64(text, c.value, c.decimals), c.expected) << c.value;
    }
    EXPECT_STREQ(strSetasFloat32(text, 0.5f, 2), "0.50");
    EXPECT_STREQ(strSetasBool(text, true), "1");
    EXPECT_STREQ(strSetasSInt(text, -5), "-5");
    // Written as a subtraction because 9223372036854775808 does not fit a long long before the
    // minus is applied.
    EXPECT_STREQ(strSetasSInt64(text, -9223372036854775807LL - 1), "-9223372036854775808");
    EXPECT_STREQ(strSetasUInt(text, 4000000000u), "4000000000");
    EXPECT_STREQ(strSetasUInt64(text, 18446744073709551615ULL), "18446744073709551615");
    EXPECT_STREQ(strSetasChannCount(text, 0), "<None>");
    EXPECT_STREQ(strSetasChannCount(text, 1), "Mono");
    EXPECT_STREQ(strSetasChannCount(text, 2), "Stereo");
    EXPECT_STREQ(strSetasChannCount(text, 6), "6Ch");
}

// A text that does not fit is replaced by an empty one instead of being cut, so that part of a
// number is never taken for the whole. The closing zero needs room too: "1234.50" has 7 characters
// and just fits into 8 bytes.
TEST_P(TextForms, WritersNeverOverrunTheBuffer) {
    char small[8];
    EXPECT_STREQ(strSetasFloat64(small, 1e300, 2), "");
    EXPECT_STREQ(strSetasZGRect(small, ZGRect{1, 2, 3, 4}, 2), "");
    EXPECT_STREQ(strSetasFloat64(small, 1.5, 2), "1.50");
    EXPECT_STREQ(strSetasFloat64(small, 1234.5, 2), "1234.50");
    EXPECT_STREQ(strSetasFloat64(small, 12345.5, 2), "");  // 8 characters and the 0
    // With a capacity of 0 nothing is written, and the null buffer is handed back as it came.
    char* none = nullptr;
    EXPECT_EQ(strSetasFloat64(none, 0, 1.5, 2), nullptr);
}

// The time is rounded to the requested decimals first and split afterwards, so 59.6 without
// decimals becomes 60 and reads "0:01:00", not "0:00:60". The short form leaves out hours that are
// 0, and minutes too when both are 0. A value that rounds to 0 loses its minus, as -0.4 shows.
TEST_P(TextForms, TimesRoundBeforeSplitting) {
    char text[64];
    struct Case {
        double seconds;
        int decimals;
        bool shortForm;
        const char* expected;
    };
    const Case cases[] = {
        {3725.5, 1, false, "1:02:05.5"},
        {65, 0, false, "0:01:05"},
        {65, 0, true, "01:05"},
        {59.6, 0, false, "0:01:00"},
        {59.6, 0, true, "01:00"},
        {59.96, 1, false, "0:01:00.0"},
        {3599.9999999, -1, false, "1:00:0.000000"},  // "%lf" is not padded
        {12.5, 1, true, "12.5"},
        {-12.5, 1, true, "-12.5"},
        {-30, 0, false, "-0:00:30"},
        {-65, 2, true, "-01:05.00"},
        {-0.4, 0, false, "0:00:00"},
        {7.25, 2, false, "0:00:07.25"},
        {5.5, -1, false, "0:00:5.500000"},
        {108000.5, 3, false, "30:00:00.500"},
        {1.5, 12, false, "0:00:01.500000000"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(strSetasTimeHMS(text, c.seconds, c.decimals, c.shortForm), c.expected)
            << c.seconds << " " << c.decimals;
    }
}

// Negative times and NaN read "0s". With -1 the size of the value picks the decimals: 5.5 gets
// two, 30 gets one, and 75.5 gets none and rounds to 1m16s. Rounding carries into the next unit,
// so 59.96 becomes 60.0 and is written "1m00.0s". A request for 5 decimals is held to 3.
TEST_P(TextForms, DurationsChooseTheirUnit) {
    char text[64];
    struct Case {
        double seconds;
        int decimals;
        const char* expected;
    };
    const Case cases[] = {
        {-5, -1, "0s"},          {kNaN, -1, "0s"},
        {0.0000001, 2, "0s"},    {0.005, -1, "5.000ms"},
        {0.05, 1, "0.050s"},     {0.5, -1, "0.500s"},
        {75.5, -1, "1m16s"},     {3725.25, 2, "1h02m05.25s"},
        {5.5, -1, "5.50s"},      {59.96, -1, "1m00.0s"},
        {12.3456, 5, "12.346s"}, {30, -1, "30.0s"},
        {7200, 1, "2h00m00.0s"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(strSetasDuration(text, c.seconds, c.decimals), c.expected)
            << c.seconds << " " << c.decimals;
    }
}

// Units step by 1000, not by 1024, so 1500 bytes are 1.5 KB. Negative counts read like 0.
TEST_P(TextForms, ByteCountsUseDecimalUnits) {
    char text[64];
    struct Case {
        long long bytes;
        const char* expected;
    };
    const Case cases[] = {
        {0, "0 Byte"},       {-4, "0 Byte"},           {1, "1 Bytes"},
        {999, "999 Bytes"},  {1500, "1.5 KB"},         {10000, "10.0 KB"},
        {25000000, "25 MB"}, {2500000000LL, "2.5 GB"}, {20000000000000LL, "20 TB"},
    };
    for (const Case& c : cases) EXPECT_STREQ(strSetasMemory(text, c.bytes), c.expected) << c.bytes;
}

// The decimals follow the same rule as for single numbers: -1 writes six and 12 is held to nine.
TEST_P(TextForms, GeometryAndColoursWriteTheirForms) {
    char text[160];
    EXPECT_STREQ(strSetasZGPoint(text, ZGPoint{1.5, -2}, 2), "(1.50;-2.00)");
    EXPECT_STREQ(strSetasZGSize(text, ZGSize{3, 4}, 0), "(3;4)");
    EXPECT_STREQ(strSetasZGInterval(text, ZGInterval{0.25, 0.5}, -1), "(0.250000;0.500000)");
    EXPECT_STREQ(strSetasZGRect(text, ZGRect{0, 1, 2, 3}, 1), "(0.0;1.0;2.0;3.0)");
    EXPECT_STREQ(strSetasZGRect(text, ZGRect{0, 1, 2, 3}, 12),
                 "(0.000000000;1.000000000;2.000000000;3.000000000)");
    // Each part is padded to three digits, and the flag decides whether the fourth one is written.
    EXPECT_STREQ(strSetasZGColor(text, ZGColor{255, 0, 10, 255}, true), "(255;000;010;255)");
    EXPECT_STREQ(strSetasZGColor(text, ZGColor{255, 0, 10, 255}, false), "(255;000;010)");
    // Two digits for each part: 255, 128, 0 and 64 give FF, 80, 00 and 40.
    EXPECT_STREQ(strSetasZGColorHex(text, ZGColor{255, 128, 0, 64}, true), "FF800040");
    EXPECT_STREQ(strSetasZGColorHex(text, ZGColor{255, 128, 0, 64}, false), "FF8000");
}

TEST_P(TextForms, WrittenValuesReadBackEqual) {
    // The largest double has 309 digits before the dot, which makes 317 characters with a minus,
    // the dot and six decimals. Four of those with brackets and separators take 1273, so a
    // rectangle fits.
    char text[1400];
    // Six decimals hold the fractions of these values and of their halves completely, which is
    // what allows an exact comparison. A value such as 0.1234567 would come back changed.
    const double reals[] = {0.0, -1.5, 1e62, 1e300, -1.7976931348623157e308, 123456.75};
    for (double v : reals) {
        double back = 0.0;
        EXPECT_TRUE(strGetasFloat64(strSetasFloat64(text, v, -1), &back, 0.0)) << v;
        EXPECT_EQ(back, v) << text;
        const ZGRect r{v, -v, v / 2, 1.0};
        ZGRect rectBack;
        EXPECT_TRUE(strGetasZGRect(strSetasZGRect(text, r, -1), &rectBack, {}));
        EXPECT_EQ(rectBack, r) << text;
    }
    const unsigned long long unsigneds[] = {0, 1ULL << 63, 18446744073709551615ULL};
    for (unsigned long long v : unsigneds) {
        unsigned long long back = 0;
        EXPECT_TRUE(strGetasUInt64(strSetasUInt64(text, v), &back, 0)) << v;
        EXPECT_EQ(back, v);
    }
    // Multiples of a quarter second, so that two decimals lose nothing.
    const double times[] = {0.0, 90.25, -3630.5, 86399.75};
    for (double t : times) {
        double back = 0.0;
        EXPECT_TRUE(strGetasTimeHMS(strSetasTimeHMS(text, t, 2, false), &back, 0.0));
        EXPECT_EQ(back, t) << text;
    }
    const ZGColor colours[] = {kZGNullColor, kZGColorCyan, ZGColor{1, 2, 3, 4}};
    for (ZGColor c : colours) {
        ZGColor back;
        // The fourth part has to be written here, or the 4 of the last colour would read back as
        // 255.
        EXPECT_TRUE(strGetasZGColor(strSetasZGColor(text, c, true), &back, {}));
        EXPECT_EQ(back, c);
        EXPECT_TRUE(strGetasZGColorHex(strSetasZGColorHex(text, c, true), &back, {}));
        EXPECT_EQ(back, c);
    }
}

// 3 * 86400 + 3661 is three days, one hour, one minute and one second after the start of 1970,
// hence the 4th at 01:01:01. A time before 1970 is shown as its start. In a TZ value the sign is
// reversed, so "CET-1" is one hour ahead of UTC and 22:13:20 reads 23:13:20.
TEST_P(TextForms, DatesUseTheLocalTimeZone) {
    const char* savedTZ = std::getenv("TZ");
    // Copied because the text behind getenv's pointer may change once setenv is called. The
    // pointer is used afterwards only to tell whether TZ was set.
    const std::string saved = savedTZ != nullptr ? savedTZ : "";
    char text[128];
    struct Case {
        const char* zone;
        long long time;
        bool weekday, minutes, seconds;
        const char* expected;
    };
    const Case cases[] = {
        {"UTC0", 0, false, false, false, "01/01/1970"},
        {"UTC0", 3 * 86400 + 3661, true, true, true, "Sun 04/01/1970 01:01:01"},
        {"UTC0", 3 * 86400 + 3661, false, true, false, "04/01/1970 01:01"},
        {"UTC0", -5000, false, true, false, "01/01/1970 00:00"},
        {"CET-1", 1700000000, true, true, true, "Tue 14/11/2023 23:13:20"},
    };
    for (const Case& c : cases) {
        setenv("TZ", c.zone, 1);
        EXPECT_STREQ(strSetasSysDate(text, c.time, c.weekday, c.minutes, c.seconds), c.expected)
            << c.time;
    }
    if (savedTZ != nullptr) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        // A variable that was not set before is removed again rather than left with an empty text.
        unsetenv("TZ");
    }
}

// A typed entry is read whole or not at all: no character is skipped, so "0:01:05" is never a
// number that scanning stopped in, and "0,25" never 0.
TEST_P(TextForms, EntriesReadAsTypedOrNotAtAll) {
    // A single comma counts as a decimal point. With exactly three digits behind it, it could also
    // mark thousands, so the number reader refuses "1,000" and "2,500". It takes "0,250", since no
    // thousands start with a lone 0, and "12,3456", which has four digits. A time may have a sign
    // only in front and a fraction only in its last field, so "0:-30" and "1.5:30" are refused.
    struct Case {
        const char* text;
        bool numberOk;
        double number;
        bool timeOk;
        double seconds;
    };
    const Case cases[] = {
        {"42", true, 42, true, 42},
        {"  -7.5 ", true, -7.5, true, -7.5},
        {"+3", true, 3, true, 3},
        {"1e3", true, 1000, true, 1000},
        {"2.5e-1", true, 0.25, true, 0.25},
        {"0,25", true, 0.25, true, 0.25},
        {"-2,5", true, -2.5, true, -2.5},
        {",5", true, 0.5, true, 0.5},
        {"0,250", true, 0.25, true, 0.25},
        {"12,3456", true, 12.3456, true, 12.3456},
        // A thousand or two and a half: refused rather than guessed. A time has no thousands.
        {"1,000", false, -1, true, 1},
        {"2,500", false, -1, true, 2.5},
        {"1,5.0", false, -1, false, -1},
        {"1,2,3", false, -1, false, -1},
        {"0:01:05", false, -1, true, 65},
        {"1:05", false, -1, true, 65},
        {"0:01:05.25", false, -1, true, 65.25},
        {"0:01:05,5", false, -1, true, 65.5},
        {"-0:30", false, -1, true, -30},
        {"1:02:03:04", false, -1, false, -1},
        {"0:-30", false, -1, false, -1},
        {"1.5:30", false, -1, false, -1},
        {"12abc", false, -1, false, -1},
        {"1a5", false, -1, false, -1},
        {"1 5", false, -1, false, -1},
        {"5-", false, -1, false, -1},
        {"--5", false, -1, false, -1},
        {"inf", false, -1, false, -1},
        {"nan", false, -1, false, -1},
        {"0x10", false, -1, false, -1},
        {"1e999", false, -1, false, -1},
        {"", false, -1, false, -1},
        {"   ", false, -1, false, -1},
        {"-", false, -1, false, -1},
        {".", false, -1, false, -1},
        {"1:", false, -1, false, -1},
    };
    for (const Case& c : cases) {
        double number = 0.0;
        EXPECT_EQ(strGetasEnteredFloat64(c.text, &number, -1.0), c.numberOk) << c.text;
        EXPECT_EQ(number, c.number) << c.text;
        double seconds = 0.0;
        // The same text goes to both readers: a number without colons is a time in seconds, while
        // one with colons is never a number.
        EXPECT_EQ(strGetasEnteredTimeHMS(c.text, &seconds, -1.0), c.timeOk) << c.text;
        EXPECT_EQ(seconds, c.seconds) << c.text;
    }
    // A null text stores the given default like any refused one, first 3.0 and then 4.0.
    double untouched = 0.0;
    EXPECT_FALSE(strGetasEnteredFloat64(nullptr, &untouched, 3.0));
    EXPECT_EQ(untouched, 3.0);
    EXPECT_FALSE(strGetasEnteredTimeHMS(nullptr, &untouched, 4.0));
    EXPECT_EQ(untouched, 4.0);
}

// The texts live in eight buffers used in turn, so a returned pointer keeps its text for seven
// further calls. A caller that needs it longer has to copy it.
TEST(TextForms, MessageTextsRotateThroughEightBuffers) {
    const char* first = _zkstr(ZGPoint{1, 2}, 1);
    EXPECT_STREQ(first, "(1.0;2.0)");
    const char* second = _zkstr(ZGPoint{3, 4}, 0);
    EXPECT_STREQ(second, "(3;4)");
    EXPECT_STREQ(first, "(1.0;2.0)");  // still intact
    // With first and second, these six calls use up all eight buffers, so the next one lands in
    // the buffer of first again.
    for (int i = 0; i < 6; ++i) _zkstr(ZGPoint{0, 0}, 0);
    const char* ninth = _zkstr(ZGPoint{5, 6}, 0);
    EXPECT_EQ(ninth, first);
    EXPECT_STREQ(first, "(5;6)");

    EXPECT_STREQ(_zkstr(kZGColorRed), "(255;000;000;255)");
    EXPECT_STREQ(_zkstr(ZGSize{2, 3}, 2), "(2.00;3.00)");
    // Each number has 21 digits, a dot and nine decimals, so the whole text would take 129
    // characters. It is cut at 63, where strSetasZGRect would give an empty text instead.
    const std::string rect = _zkstr(ZGRect{1e20, 2e20, 3e20, 4e20}, 9);
    EXPECT_EQ(rect.size(), 63u);  // cut to its 64-byte buffer
    EXPECT_EQ(rect.substr(0, 12), "(10000000000");
}

}  // namespace
