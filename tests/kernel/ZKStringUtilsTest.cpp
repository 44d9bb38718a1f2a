/*
 * Checks the helpers that read and rewrite a number at the end of a string, dump bytes as
 * hexadecimal and hash text. The suffix tests are tables, where the digit count found by the
 * reading call explains the zero padding expected from the rewriting calls. The hash tests fix
 * exact values, so a change to the algorithm shows up even if it stays consistent with itself.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "kernel/containers/ZTFastMap.h"
#include "kernel/text/ZKStringUtils.h"

namespace {

TEST(StringSuffixNumber, FindsAtMostEightTrailingDigits) {
    struct Case {
        const char* text;
        bool found;
        unsigned int value;
        // Counts leading zeros too, 3 for "v007", which the value 7 alone can't tell.
        unsigned int digits;
    };
    const Case cases[] = {
        {"Marker 09", true, 9, 2},
        {"Marker", false, 0, 0},
        {"", false, 0, 0},
        {"12", true, 12, 2},
        {"x1234567890", true, 34567890, 8},
        {"a1b", false, 0, 0},
        {"v007", true, 7, 3},
    };
    for (const Case& c : cases) {
        // Starting at 99 shows that both outputs are reset to 0 when no digit ends the text.
        unsigned int value = 99;
        unsigned int digits = 99;
        EXPECT_EQ(ZKStringSuffixNumberFind(c.text, &value, &digits), c.found) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(digits, c.digits) << c.text;
    }
}

TEST(StringSuffixNumber, ReplacesAndAddsKeepingTheWidth) {
    struct Case {
        const char* text;
        bool add;
        unsigned int number;  // the number, or the increment when adding
        // Stands in for the missing number when a suffix is forced: "Marker" with start 1 and
        // increment 1 becomes "Marker2". The replacing call doesn't take it.
        unsigned int start;
        bool force;
        bool result;
        const char* after;
    };
    // The old width is a minimum, not a limit: 0099 becomes 0100, but 9 grows to 10 and 007 to
    // 12345. In "x000000001" the last 8 of 9 digits are replaced by 0000005, so one leading zero
    // stays and the text gets shorter by one.
    const Case cases[] = {
        {"Marker 09", true, 1, 0, false, true, "Marker 10"},
        {"Marker", true, 1, 1, true, true, "Marker2"},
        {"Marker", true, 1, 1, false, false, "Marker"},
        {"Copy 0099", true, 1, 0, false, true, "Copy 0100"},
        {"Copy 9", true, 1, 0, false, true, "Copy 10"},
        {"Shape 7", false, 3, 0, false, true, "Shape 3"},
        {"Shape 007", false, 12345, 0, false, true, "Shape 12345"},
        {"x000000001", false, 5, 0, false, true, "x00000005"},  // 8 digits read, 7 written
        {"Shape", false, 4, 0, false, false, "Shape"},
        {"Shape", false, 4, 0, true, true, "Shape4"},
    };
    for (const Case& c : cases) {
        ZKString text(c.text);
        const bool result = c.add ? ZKStringSuffixNumberAdd(&text, c.number, c.start, c.force)
                                  : ZKStringSuffixNumberReplace(&text, c.number, c.force);
        EXPECT_EQ(result, c.result) << c.text;
        EXPECT_EQ(text.str(), c.after) << c.text;
    }
}

TEST(StringHexa, DumpsTwoUpperCaseDigitsPerByte) {
    const unsigned char bytes[] = {0x00, 0xAB, 0x5F};
    EXPECT_EQ(ZKStringHexaFromBinaryData(bytes, 2, "0x").str(), "0x00AB");
    EXPECT_EQ(ZKStringHexaFromBinaryData(bytes, 3, nullptr).str(), "00AB5F");
    // Without data the prefix is dropped as well, so the result is empty rather than "0x".
    EXPECT_TRUE(ZKStringHexaFromBinaryData(bytes, 0, "0x").IsEmpty());
    EXPECT_TRUE(ZKStringHexaFromBinaryData(nullptr, 3, "0x").IsEmpty());
}

TEST(StringHash, RotatesSevenBitsPerByte) {
    // 0x61 moved up 7 bits is 0x3080, with 0x62 it becomes 0x30E2, moved again 0x187100, and with
    // 0x63 it ends as 0x187163.
    EXPECT_EQ(ZKStringComputeHashCode32("abc"), 0x187163u);
    EXPECT_EQ(ZKStringComputeHashCode64("abc"), 0x187163u);
    EXPECT_EQ(ZKStringComputeHashCode32(""), 0u);
    // Past 32 bits the two differ: the 32-bit form wraps its high bits back into the low ones.
    EXPECT_EQ(ZKStringComputeHashCode32("abcdefgh"), 0x4D7D3F06u);
    // Eight bytes reach only 56 bits, so nothing has wrapped in the 64-bit form yet.
    EXPECT_EQ(ZKStringComputeHashCode64("abcdefgh"), 0xC38B1E4CB9B3E8u);
    // Bytes above 127 count as unsigned.
    EXPECT_EQ(ZKStringComputeHashCode32("\xFF"), 0xFFu);
    // The map must hash a ZKString key like the 64-bit function. The extra parentheses keep the
    // macro from splitting its argument at the template's comma.
    EXPECT_EQ((ZTFastMap<ZKString, int>::Hash(ZKString("abcdefgh"))), 0xC38B1E4CB9B3E8u);
}

}  // namespace
