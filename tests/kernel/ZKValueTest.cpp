/*
 * Checks ZKValue itself, a value that holds a tag and one payload of the matching kind, or
 * nothing. The tests set a payload and look at the tag, at the address of the payload and at what
 * the getters return. Together they fix three sets of rules: who owns the payload through copies,
 * moves and assignments from within the value itself, when two values are equal, and how numbers,
 * bools and texts convert into each other. A getter that fails must leave its output as it was, so
 * the outputs start with a value that the case does not expect.
 */
#include "kernel/values/ZKValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ValueItems.h"
#include "kernel/memory/ZKMemoryBlock.h"
#include "kernel/text/ZKString.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueArray.h"

namespace {

TEST(ZKValue, EmptyByDefaultAndAfterClear) {
    ZKValue v;
    EXPECT_TRUE(v.IsEmpty());
    EXPECT_EQ(v.Type(), kZKValueTypeNull);
    v.SetasZKString(ZKString("x"));
    EXPECT_EQ(v.Type(), kZKValueTypeString);
    v.Clear();
    EXPECT_TRUE(v.IsEmpty());
    // The form without an argument returns a pointer to the payload, or null when the tag does not
    // match. After Clear there is no text left to point to.
    EXPECT_EQ(v.GetasZKString(), nullptr);
}

// The tags are compared with literal numbers instead of the named constants, so a changed constant
// fails here.
TEST(ZKValue, SettersSetTheirTags) {
    ZKValue v;
    v.SetasBool(true);
    EXPECT_EQ(v.Type(), 0x626F6F6Cu);
    v.SetasInteger(5);
    EXPECT_EQ(v.Type(), 0x696E7467u);
    // The setter returns the number it stored.
    EXPECT_EQ(v.SetasFloat(1.5), 1.5);
    EXPECT_EQ(v.Type(), 0x7265616Cu);
    v.SetasZKString(ZKString("a"));
    EXPECT_EQ(v.Type(), 0x73747267u);
    v.SetasZKValueArray(ZKValueArray());
    EXPECT_EQ(v.Type(), 0x61727279u);
    v.SetasZKDictionary(ZKDictionary());
    EXPECT_EQ(v.Type(), 0x64696374u);
    v.SetasBinary(ZKMemoryBlock("ab", 2));
    EXPECT_EQ(v.Type(), 0x62696E61u);
}

TEST(ZKValue, AssigningToItselfOrItsOwnPayloadChangesNothing) {
    ZKValue v = TextValue("hello");
    const ZKString* payload = v.GetasZKString();
    v.Assign(v);
    // The argument is a reference to the payload that the setter replaces. Releasing the old text
    // before reading the argument would leave that reference dangling. The unchanged address shows
    // that the payload was not even reallocated.
    v.SetasZKString(*v.GetasZKString());
    EXPECT_EQ(v.GetasZKString(), payload);
    EXPECT_EQ(*v.GetasZKString(), ZKString("hello"));
}

TEST(ZKValue, SettingAnElementOfItsOwnArrayKeepsTheElement) {
    ZKValueArray inner;
    inner.push_back(IntegerValue(7));
    ZKValueArray outer;
    ZKValue innerValue;
    innerValue.SetasZKValueArray(inner);
    outer.push_back(innerValue);
    ZKValue v;
    v.SetasZKValueArray(outer);
    // The new payload is part of the old one.
    v.SetasZKValueArray(*(*v.GetasZKValueArray())[0].GetasZKValueArray());
    // The inner array lived inside the outer one that was just replaced. It can only arrive intact
    // if it was copied before the old payload was released.
    ASSERT_NE(v.GetasZKValueArray(), nullptr);
    EXPECT_TRUE(v.GetasZKValueArray()->IsEqual(inner));
    // The same holds for operator=: the source is an element of the array that v owns and gives up
    // in this statement.
    v = (*v.GetasZKValueArray())[0];
    EXPECT_TRUE(v.IsEqual(IntegerValue(7)));
}

TEST(ZKValue, CopiesAreDeep) {
    ZKValueArray array;
    array.push_back(IntegerValue(1));
    ZKValue original;
    original.SetasZKValueArray(array);
    ZKValue copy = original;
    // Both the source array and the original value change after the copy was made. The copy must
    // still have its single element, and a payload at an address of its own.
    array.push_back(IntegerValue(2));
    original.SetasZKValueArray(array);
    EXPECT_EQ(copy.GetasZKValueArray()->size(), 1u);
    EXPECT_NE(copy.GetasZKValueArray(), original.GetasZKValueArray());
    EXPECT_FALSE(copy.IsEqual(original));
}

TEST(ZKValue, MovingLeavesTheSourceEmpty) {
    ZKValue source = TextValue("abc");
    const ZKString* payload = source.GetasZKString();
    // A move hands over the payload itself, so the text keeps its address, and the source becomes
    // an empty value that can be tested.
    ZKValue target(std::move(source));
    EXPECT_TRUE(source.IsEmpty());
    EXPECT_EQ(target.GetasZKString(), payload);
}

TEST(ZKValue, EqualityFollowsTagsAndPayloads) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ZKMemoryBlock block1("abc", 3), block2("abd", 3);
    ZKValue bin1, bin2, bin1Copy;
    bin1.SetasBinary(block1);
    bin2.SetasBinary(block2);
    // This block is built separately from block1, so equality with bin1 can only come from
    // comparing the bytes.
    bin1Copy.SetasBinary(ZKMemoryBlock("abc", 3));
    // The tags are compared first, without conversion: integer 1 and real 1.0 differ, as do an
    // empty value and false. Reals follow the usual floating-point rules, so a NaN does not equal
    // itself, while 0.0 equals -0.0.
    struct Case {
        const char* name;
        ZKValue a, b;
        bool equal;
    } cases[] = {
        {"two empty values", ZKValue(), ZKValue(), true},
        {"integer 1 and real 1.0", IntegerValue(1), RealValue(1.0), false},
        {"equal integers", IntegerValue(-4), IntegerValue(-4), true},
        {"different integers", IntegerValue(4), IntegerValue(5), false},
        {"two NaNs", RealValue(nan), RealValue(nan), false},
        {"0.0 and -0.0", RealValue(0.0), RealValue(-0.0), true},
        {"equal texts", TextValue("a"), TextValue("a"), true},
        {"texts differing in case", TextValue("a"), TextValue("A"), false},
        {"bools", BoolValue(true), BoolValue(true), true},
        {"different bools", BoolValue(true), BoolValue(false), false},
        {"equal blocks", bin1, bin1Copy, true},
        {"different blocks", bin1, bin2, false},
        {"empty and false", ZKValue(), BoolValue(false), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.IsEqual(c.b), c.equal) << c.name;
        // Each pair is also compared the other way round, since equality must not depend on which
        // side is asked.
        EXPECT_EQ(c.b.IsEqual(c.a), c.equal) << c.name;
    }
}

TEST(ZKValue, ArraysAndDictionariesCompareByContent) {
    ZKValueArray a1, a2;
    a1.push_back(IntegerValue(1));
    a2.push_back(IntegerValue(1));
    ZKValue v1, v2;
    v1.SetasZKValueArray(a1);
    v2.SetasZKValueArray(a2);
    EXPECT_TRUE(v1.IsEqual(v2));
    a2.push_back(IntegerValue(2));
    v2.SetasZKValueArray(a2);
    EXPECT_FALSE(v1.IsEqual(v2));

    ZKDictionary d1, d2;
    d1.SetValue("k", IntegerValue(1));
    d2.SetValue("k", IntegerValue(1));
    v1.SetasZKDictionary(d1);
    v2.SetasZKDictionary(d2);
    EXPECT_TRUE(v1.IsEqual(v2));
    // The tag rule reaches into containers: the key and the number stay the same, but the integer
    // 1 becomes a real 1.0, and the dictionaries differ.
    d2.SetValue("k", RealValue(1.0));
    v2.SetasZKDictionary(d2);
    EXPECT_FALSE(v1.IsEqual(v2));
}

// One conversion to an integer. The expected number is used only when ok is true; otherwise the
// output must keep its start value.
struct IntegerCase {
    const char* name;
    ZKValue value;
    bool convert;
    bool ok;
    long long expected;
};

TEST(ZKValue, GetasIntegerConvertsAsDocumented) {
    const double inf = std::numeric_limits<double>::infinity();
    const long long max = std::numeric_limits<long long>::max();
    const long long min = std::numeric_limits<long long>::min();
    // Halves round upwards, not away from zero: 2.5 gives 3 and -2.5 gives -2. A text is first
    // read as a whole number up to the first character that does not fit, so "2.7" gives 2 and
    // "1e3" gives 1. Twenty nines are too large for that and are read as a real, which saturates.
    // The real 2^63 is one above the largest long long and saturates too, while -2^63 is exactly
    // the smallest one. NaN has no integer and fails.
    const IntegerCase cases[] = {
        {"integer", IntegerValue(-9), false, true, -9},
        {"real without conversion", RealValue(2.5), false, false, 0},
        {"real 2.5 rounds up", RealValue(2.5), true, true, 3},
        {"real -2.5 rounds up", RealValue(-2.5), true, true, -2},
        {"real 2.4", RealValue(2.4), true, true, 2},
        {"bool true", BoolValue(true), true, true, 1},
        {"text 2.7 reads as a whole number", TextValue("2.7"), true, true, 2},
        {"text 1e3 reads its leading number", TextValue("1e3"), true, true, 1},
        {"text 99999999999999999999 reads as a real", TextValue("99999999999999999999"), true, true,
         max},
        {"text abc", TextValue("abc"), true, false, 0},
        {"text without conversion", TextValue("2"), false, false, 0},
        {"NaN fails", RealValue(std::nan("")), true, false, 0},
        {"text nan fails", TextValue("nan"), true, false, 0},
        {"+inf saturates", RealValue(inf), true, true, max},
        {"-inf saturates", RealValue(-inf), true, true, min},
        {"2^63 saturates", RealValue(9223372036854775808.0), true, true, max},
        {"-2^63 is exact", RealValue(-9223372036854775808.0), true, true, min},
        {"-1e300 saturates", RealValue(-1e300), true, true, min},
        {"empty value", ZKValue(), true, false, 0},
    };
    for (const IntegerCase& c : cases) {
        long long out = 12345;
        EXPECT_EQ(c.value.GetasInteger(&out, c.convert), c.ok) << c.name;
        // On failure the 12345 must still be there: the getter may not write a partial result.
        EXPECT_EQ(out, c.ok ? c.expected : 12345) << c.name;
    }
}

TEST(ZKValue, GetasBoolConvertsAsDocumented) {
    // A text is tried as a whole number before it is tried as a real. "0.5" stops at the point
    // with 0 and is false, while ".5" has no leading digits, is read as the real 0.5 and is true.
    // NaN is true because it is not equal to 0. The word "true" is no number and fails.
    struct Case {
        const char* name;
        ZKValue value;
        bool convert;
        bool ok;
        bool expected;
    } cases[] = {
        {"bool", BoolValue(true), false, true, true},
        {"integer without conversion", IntegerValue(1), false, false, false},
        {"integer 0", IntegerValue(0), true, true, false},
        {"integer -3", IntegerValue(-3), true, true, true},
        {"real 0.0", RealValue(0.0), true, true, false},
        {"NaN is true", RealValue(std::nan("")), true, true, true},
        {"text 0.5 reads as the whole number 0", TextValue("0.5"), true, true, false},
        {"text 7", TextValue("7"), true, true, true},
        {"text .5 reads as a real", TextValue(".5"), true, true, true},
        {"text true fails", TextValue("true"), true, false, false},
        {"empty value", ZKValue(), true, false, false},
    };
    for (const auto& c : cases) {
        // A failing getter leaves the opposite of the expected answer in place.
        bool out = !c.expected;
        EXPECT_EQ(c.value.GetasBool(&out, c.convert), c.ok) << c.name;
        EXPECT_EQ(out, c.ok ? c.expected : !c.expected) << c.name;
    }
}

TEST(ZKValue, GetasFloatConvertsAsDocumented) {
    // No rounding is involved here, so the text "2.75" keeps its fraction, unlike in the integer
    // getter. As there, an integer or a text is refused without conversion or without a number to
    // read.
    struct Case {
        const char* name;
        ZKValue value;
        bool convert;
        bool ok;
        double expected;
    } cases[] = {
        {"real", RealValue(0.25), false, true, 0.25},
        {"integer without conversion", IntegerValue(2), false, false, 0},
        {"integer", IntegerValue(-2), true, true, -2.0},
        {"bool", BoolValue(true), true, true, 1.0},
        {"text", TextValue("2.75"), true, true, 2.75},
        {"text abc", TextValue("abc"), true, false, 0},
    };
    for (const auto& c : cases) {
        double out = 99.0;
        EXPECT_EQ(c.value.GetasFloat(&out, c.convert), c.ok) << c.name;
        EXPECT_EQ(out, c.ok ? c.expected : 99.0) << c.name;
    }
}

TEST(ZKValue, ObjectGettersCopyOnlyTheMatchingTag) {
    // The outputs start with contents of their own, so the sizes checked after each refused call
    // show that the getter neither cleared nor replaced them.
    ZKValue v = TextValue("abc");
    ZKString text("untouched");
    ZKValueArray array;
    array.push_back(IntegerValue(1));
    ZKDictionary dictionary;
    dictionary.SetValue("k", IntegerValue(1));
    ZKMemoryBlock block("z", 1);
    EXPECT_TRUE(v.GetasZKString(&text));
    EXPECT_EQ(text, ZKString("abc"));
    EXPECT_FALSE(v.GetasZKValueArray(&array));
    EXPECT_EQ(array.size(), 1u);
    EXPECT_FALSE(v.GetasZKDictionary(&dictionary));
    EXPECT_EQ(dictionary.Count(), 1u);
    EXPECT_FALSE(v.GetasBinary(&block));
    EXPECT_EQ(block.Size(), 1u);
    EXPECT_EQ(v.GetasZKValueArray(), nullptr);
    EXPECT_EQ(v.GetasZKDictionary(), nullptr);
    EXPECT_EQ(v.GetasBinary(), nullptr);

    // Setting a binary block replaces the text in the value, so its text getter now fails. The
    // string filled earlier is a separate copy and still holds "abc".
    v.SetasBinary(ZKMemoryBlock("xyz", 3));
    EXPECT_TRUE(v.GetasBinary(&block));
    EXPECT_TRUE(block.IsEqual(ZKMemoryBlock("xyz", 3)));
    EXPECT_FALSE(v.GetasZKString(&text));
    EXPECT_EQ(text, ZKString("abc"));
}

}  // namespace
