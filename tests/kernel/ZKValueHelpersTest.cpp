/*
 * Checks the free functions that turn plain C++ values (numbers, texts, paths, colours, geometry,
 * enumerations) into a ZKValue and back. A setter builds the value, which is compared with a
 * hand-made one or read back by the matching getter. Many getters come in two forms: one returns
 * the result, or a null constant or zero on failure, the other fills an output and returns whether
 * it could. What a failed getter does to its output differs between types, so the outputs start
 * with marker contents such as 99 or {9, 9}, which show whether they were left alone or reset.
 */
#include "kernel/values/ZKValueHelpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "ValueItems.h"
#include "kernel/values/ZKConstants.h"
#include "kernel/values/ZKTimeIntv.h"

namespace {

// The marker options of the markers: a table as its users write them.
const ZKValueEnums kMarkerOptions[] = {{1, "Frequency"}, {2, "Weight"}, {0, ""}};
// The list ends at the entry with the empty word, not at the first number 0: "None" has the number
// 0 too, and the words after it are still found.
const ZKValueEnums kWithNone[] = {
    {0, "None"}, {1, "Frequency"}, {2, "Weight"}, {3, "Both"}, {0, ""}};

// Builds a dictionary in one expression, so that the expected values can be written inline in the
// case tables. The list elements are const, so the values are copied into the dictionary.
ZKDictionary Fields(std::initializer_list<std::pair<const char*, ZKValue>> fields) {
    ZKDictionary d;
    for (const auto& [key, value] : fields) d.SetValue(key, value);
    return d;
}

TEST(ZKValueHelpers, IntegersKeepTheLowBitsOfTheirOutput) {
    signed char s8 = 0;
    // A number too large for the output is cut, not refused: 300 is 256 + 44, so 44 is left in 8
    // bits, and 70000 leaves 4464 in 16.
    EXPECT_TRUE(ZKValueGetasSInt(IntegerValue(300), &s8, false));
    EXPECT_EQ(s8, 44);
    short s16 = 0;
    EXPECT_TRUE(ZKValueGetasSInt(IntegerValue(70000), &s16, false));
    EXPECT_EQ(s16, 70000 - 65536);
    long long s64 = 0;
    // With conversion on, a real is rounded, not cut: 2.5 gives 3.
    EXPECT_TRUE(ZKValueGetasSInt(RealValue(2.5), &s64, true));
    EXPECT_EQ(s64, 3);
    // The returning form gives an int-sized result here: the bit above the low 32 is dropped and 5
    // remains. A text counts as 0 unless conversion is asked for.
    EXPECT_EQ(ZKValueGetasSInt(IntegerValue(0x100000005LL), false), 5);
    EXPECT_EQ(ZKValueGetasSInt(TextValue("12"), false), 0);
    EXPECT_EQ(ZKValueGetasSInt(TextValue("12"), true), 12);

    unsigned char u8 = 7;
    unsigned short u16 = 7;
    unsigned int u32 = 7;
    unsigned long u64l = 7;
    unsigned long long u64 = 7;
    // The unsigned getters refuse a negative number for each output width and leave the output
    // alone. The five outputs therefore still hold 7 each, and their sum is 35.
    const ZKValue minusOne = IntegerValue(-1);
    EXPECT_FALSE(ZKValueGetasUInt(minusOne, &u8, false));
    EXPECT_FALSE(ZKValueGetasUInt(minusOne, &u16, false));
    EXPECT_FALSE(ZKValueGetasUInt(minusOne, &u32, false));
    EXPECT_FALSE(ZKValueGetasUInt(minusOne, &u64l, false));
    EXPECT_FALSE(ZKValueGetasUInt(minusOne, &u64, false));
    EXPECT_EQ(u8 + u16 + u32 + u64l + u64, 35u);
    EXPECT_EQ(ZKValueGetasUInt(minusOne, false), 0u);
    // Only the sign is a reason to refuse. A positive number that is too wide is cut, so 0x1FF
    // keeps its low eight bits, 0xFF.
    EXPECT_TRUE(ZKValueGetasUInt(IntegerValue(0x1FF), &u8, false));
    EXPECT_EQ(u8, 0xFF);

    // Unsigned numbers are stored by their 64 bits.
    const ZKValue big = ZKValueSetasUInt(0xFFFFFFFFFFFFFFFFull);
    EXPECT_TRUE(big.IsEqual(IntegerValue(-1)));
    ZKValue v;
    // The form that takes a pointer returns a reference to that same value, not to a copy, so the
    // addresses must match.
    EXPECT_EQ(&ZKValueSetasSInt(&v, -5), &v);
    EXPECT_TRUE(v.IsEqual(IntegerValue(-5)));
}

TEST(ZKValueHelpers, RealsAndBools) {
    // The float is widened to a double before it is stored. 0.1f widened is not the double 0.1, so
    // the expected value needs the cast.
    EXPECT_TRUE(ZKValueSetasFloat32(0.1f).IsEqual(RealValue(static_cast<double>(0.1f))));
    float f = 0;
    EXPECT_TRUE(ZKValueGetasFloat32(RealValue(0.1), &f, false));
    EXPECT_EQ(f, 0.1f);
    // An integer is not taken for a real unless conversion is on. Without it the returning form
    // falls back to 0.0, which the caller cannot tell from a stored zero.
    EXPECT_EQ(ZKValueGetasFloat64(IntegerValue(2), false), 0.0);
    EXPECT_EQ(ZKValueGetasFloat64(IntegerValue(2), true), 2.0);
    EXPECT_EQ(ZKValueGetasZGCoord(TextValue("1.25"), true), 1.25);
    EXPECT_TRUE(ZKValueSetasZGCoord(3.0).IsEqual(RealValue(3.0)));
    EXPECT_TRUE(ZKValueGetasBool(BoolValue(true), false));
    EXPECT_FALSE(ZKValueGetasBool(IntegerValue(1), false));
    EXPECT_TRUE(ZKValueGetasBool(IntegerValue(1), true));
}

TEST(ZKValueHelpers, TextsAndPaths) {
    // The addresses are compared because on failure the getter returns a reference to the shared
    // constant, which stays valid after the call. A reference to a temporary would dangle.
    EXPECT_EQ(&ZKValueGetasZKString(IntegerValue(1)), &kZKNullString);
    EXPECT_EQ(ZKValueGetasZKString(TextValue("abc")), ZKString("abc"));
    ZKString text("kept");
    // On a wrong tag the text getter leaves its output alone. The path getter further down empties
    // it instead, so callers cannot keep a default in a path output.
    EXPECT_FALSE(ZKValueGetasZKString(IntegerValue(1), &text));
    EXPECT_EQ(text, ZKString("kept"));

    // Paths are stored with forward slashes, whatever separators they were made with. Reading a
    // stored "a\\b" turns the separators as well.
    const ZKValue path = ZKValueSetasZKFilePath(ZKFilePath("C:\\dir\\file.txt"));
    EXPECT_TRUE(path.IsEqual(TextValue("C:/dir/file.txt")));
    EXPECT_EQ(ZKValueGetasZKFilePath(TextValue("a\\b")), ZKFilePath("a/b"));
    ZKFilePath out("/old");
    EXPECT_FALSE(ZKValueGetasZKFilePath(IntegerValue(1), &out));
    EXPECT_TRUE(out.IsEmpty());
}

TEST(ZKValueHelpers, Utf16TextsAreHexadecimalUnits) {
    const ZKUniChars units = {0x0041, 0x00E9};
    // Each unit is written as four upper-case hexadecimal digits, with ";" between units and none
    // at the end. No units give an empty text, not an empty value.
    EXPECT_TRUE(ZKValueSetasZKUniChars(units).IsEqual(TextValue("0041;00E9")));
    EXPECT_TRUE(ZKValueSetasZKUniChars(ZKUniChars()).IsEqual(TextValue("")));
    // Reading is more lenient than writing: it takes commas, blanks, lower case and short numbers,
    // and keeps the low 16 bits, so 10041 gives 0x41. One bad part fails the whole text, and the
    // units read before it are dropped: "0041;zz" gives an empty output, not {0x41}.
    struct Case {
        const char* name;
        ZKValue value;
        bool ok;
        ZKUniChars expected;
    } cases[] = {
        {"units", TextValue("0041;00E9"), true, {0x41, 0xE9}},
        {"commas, blanks and lower case", TextValue(" 41 ,e9\t;FFFF"), true, {0x41, 0xE9, 0xFFFF}},
        {"low 16 bits", TextValue("10041"), true, {0x41}},
        {"code unit 0", TextValue("0041;0000"), false, {}},
        {"not a number", TextValue("0041;zz"), false, {}},
        {"empty part", TextValue("0041;;0042"), false, {}},
        {"empty text", TextValue(""), true, {}},
        {"not a text", IntegerValue(65), false, {}},
    };
    for (const Case& c : cases) {
        // The output starts with one unit, so that an empty result proves that the getter cleared
        // it, on failure too.
        ZKUniChars out = {0x7A};
        EXPECT_EQ(ZKValueGetasZKUniChars(c.value, &out), c.ok) << c.name;
        EXPECT_EQ(out, c.expected) << c.name;
    }
    // An empty value is the exception: the getter fails without touching the output, whereas the
    // integer in the table above cleared it.
    ZKUniChars untouched = {0x7A};
    EXPECT_FALSE(ZKValueGetasZKUniChars(ZKValue(), &untouched));
    EXPECT_EQ(untouched, ZKUniChars{0x7A});
    EXPECT_EQ(ZKValueGetasZKUniChars(TextValue("0061")), ZKUniChars{0x61});
}

TEST(ZKValueHelpers, ArraysOfTextsAndPaths) {
    ZKStringArray texts;
    texts.push_back("a");
    // An empty text inside the array has to survive the round trip. Dropping it would shift the
    // elements after it.
    texts.push_back("");
    const ZKValue value = ZKValueSetasZKStringArray(texts);
    ZKStringArray back;
    EXPECT_TRUE(ZKValueGetasZKStringArray(value, &back));
    EXPECT_EQ(back, texts);

    // One element that is not a text fails the whole array. The "a" before it is not kept, and the
    // output ends up empty.
    ZKValueArray mixed;
    mixed.push_back(TextValue("a"));
    mixed.push_back(IntegerValue(1));
    back = texts;
    EXPECT_FALSE(ZKValueGetasZKStringArray(ArrayValue(mixed), &back));
    EXPECT_TRUE(back.empty());
    // The output is filled again to tell two failures apart: an empty value leaves it alone, while
    // a value with another tag, here a text, empties it.
    back = texts;
    EXPECT_FALSE(ZKValueGetasZKStringArray(ZKValue(), &back));
    EXPECT_EQ(back, texts);
    EXPECT_FALSE(ZKValueGetasZKStringArray(TextValue("a"), &back));
    EXPECT_TRUE(back.empty());

    ZKFilePathArray paths;
    paths.push_back(ZKFilePath("/a/b"));
    paths.push_back(ZKFilePath("c"));
    ZKFilePathArray pathsBack;
    EXPECT_TRUE(ZKValueGetasZKFilePathArray(ZKValueSetasZKFilePathArray(paths), &pathsBack));
    EXPECT_EQ(pathsBack, paths);
}

TEST(ZKValueHelpers, ContainersAndBlocks) {
    // As with texts, a wrong tag yields the shared null object itself. It can be used without a
    // null check, but not told from a stored empty container by its content.
    EXPECT_EQ(&ZKValueGetasZKValueArray(IntegerValue(1)), &kZKNullValueArray);
    EXPECT_EQ(&ZKValueGetasZKDictionary(IntegerValue(1)), &kZKNullDictionary);
    EXPECT_EQ(&ZKValueGetasBinary(IntegerValue(1)), &kZKNullMemoryBlock);
    ZKDictionary d;
    d.SetValue("k", IntegerValue(1));
    const ZKValue value = ZKValueSetasZKDictionary(d);
    EXPECT_TRUE(ZKValueGetasZKDictionary(value).IsEqual(d));
    ZKDictionary out;
    EXPECT_TRUE(ZKValueGetasZKDictionary(value, &out));
    EXPECT_TRUE(out.IsEqual(d));
    EXPECT_TRUE(ZKValueGetasBinary(ZKValueSetasBinary(ZKMemoryBlock("ab", 2)))
                    .IsEqual(ZKMemoryBlock("ab", 2)));
}

TEST(ZKValueHelpers, ColoursAreTexts) {
    // Each component is padded to three digits and alpha comes last, so the text has a fixed
    // width.
    EXPECT_TRUE(
        ZKValueSetasZGColor(ZGColor{255, 0, 0, 128}).IsEqual(TextValue("(255;000;000;128)")));
    // Components above 255 are limited rather than cut: 300 becomes 255, where its low eight bits
    // would be 44. A missing alpha reads as 255. A text that is no colour leaves the output at its
    // nines.
    struct Case {
        const char* text;
        bool ok;
        ZGColor expected;
    } cases[] = {
        {"(255;000;000;128)", true, {255, 0, 0, 128}},
        {"(300;1;2)", true, {255, 1, 2, 255}},
        {"red", false, {9, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        ZGColor out{9, 9, 9, 9};
        EXPECT_EQ(ZKValueGetasZGColor(TextValue(c.text), &out, false), c.ok) << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
    }
    EXPECT_EQ(ZKValueGetasZGColor(IntegerValue(1), true), kZGNullColor);

    const ZGColorArray colours = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    EXPECT_EQ(ZKValueGetasZGColorArray(ZKValueSetasZGColorArray(colours), false), colours);
}

TEST(ZKValueHelpers, GeometryValuesAreDictionaries) {
    // The members are stored as reals even when they are whole. The expected fields must be reals
    // too, since an integer 1 and a real 1.0 are not equal as values.
    EXPECT_TRUE(
        ZKValueSetasZGPoint(ZGPoint{1.5, -2})
            .IsEqual(DictionaryValue(Fields({{"x", RealValue(1.5)}, {"y", RealValue(-2)}}))));
    EXPECT_TRUE(
        ZKValueSetasZGSize(ZGSize{3, 4})
            .IsEqual(DictionaryValue(Fields({{"width", RealValue(3)}, {"height", RealValue(4)}}))));
    EXPECT_TRUE(ZKValueSetasZGRect(ZGRect{1, 2, 3, 4})
                    .IsEqual(DictionaryValue(Fields({{"x1", RealValue(1)},
                                                     {"y1", RealValue(2)},
                                                     {"x2", RealValue(3)},
                                                     {"y2", RealValue(4)}}))));
    EXPECT_TRUE(
        ZKValueSetasZGInterval(ZGInterval{5, 6})
            .IsEqual(DictionaryValue(Fields({{"beg", RealValue(5)}, {"end", RealValue(6)}}))));
    EXPECT_TRUE(
        ZKValueSetasZKTimeIntv(ZKTimeIntv{7, 8})
            .IsEqual(DictionaryValue(Fields({{"beg", RealValue(7)}, {"end", RealValue(8)}}))));

    // Both fields must be readable, or the output stays at {9, 9}. With only x present, the x that
    // could be read is not written either, so a caller never sees half a point. The conversion
    // flag reaches down to the fields: the text "1.5" counts as 1.5 only when it is on.
    struct Case {
        const char* name;
        ZKValue value;
        bool convert;
        bool ok;
        ZGPoint expected;
    } cases[] = {
        {"reals",
         DictionaryValue(Fields({{"x", RealValue(1)}, {"y", RealValue(2)}})),
         false,
         true,
         {1, 2}},
        {"only x", DictionaryValue(Fields({{"x", RealValue(1)}})), true, false, {9, 9}},
        {"texts without conversion",
         DictionaryValue(Fields({{"x", TextValue("1.5")}, {"y", TextValue("2")}})),
         false,
         false,
         {9, 9}},
        {"texts with conversion",
         DictionaryValue(Fields({{"x", TextValue("1.5")}, {"y", TextValue("2")}})),
         true,
         true,
         {1.5, 2}},
        {"integers with conversion",
         DictionaryValue(Fields({{"x", IntegerValue(1)}, {"y", IntegerValue(2)}})),
         true,
         true,
         {1, 2}},
        {"empty dictionary", DictionaryValue(ZKDictionary()), true, false, {9, 9}},
        {"not a dictionary", TextValue("(1;2)"), true, false, {9, 9}},
    };
    for (const Case& c : cases) {
        ZGPoint out{9, 9};
        EXPECT_EQ(ZKValueGetasZGPoint(c.value, &out, c.convert), c.ok) << c.name;
        EXPECT_EQ(out, c.expected) << c.name;
    }
    EXPECT_EQ(ZKValueGetasZGPoint(IntegerValue(1), true), kZGNullPoint);
    EXPECT_EQ(ZKValueGetasZGRect(ZKValueSetasZGRect(ZGRect{1, 2, 3, 4}), false),
              (ZGRect{1, 2, 3, 4}));
    EXPECT_EQ(ZKValueGetasZGSize(ZKValueSetasZGSize(ZGSize{3, 4}), false), (ZGSize{3, 4}));
    EXPECT_EQ(ZKValueGetasZGInterval(ZKValueSetasZGInterval(ZGInterval{5, 6}), false),
              (ZGInterval{5, 6}));
    EXPECT_EQ(ZKValueGetasZKTimeIntv(ZKValueSetasZKTimeIntv(ZKTimeIntv{7, 8}), false),
              (ZKTimeIntv{7, 8}));
    EXPECT_EQ(ZKValueGetasZKTimeIntv(IntegerValue(1), true), kZKNullTimeIntv);

    const ZGPointArray points = {{1, 2}, {3, 4}};
    EXPECT_EQ(ZKValueGetasZGPointArray(ZKValueSetasZGPointArray(points), false), points);
    // The first element is a valid point and the second is not, even with conversion on. The array
    // fails as a whole and the output is emptied, unlike a single point, which keeps its old
    // contents.
    ZKValueArray broken;
    broken.push_back(ZKValueSetasZGPoint(ZGPoint{1, 2}));
    broken.push_back(IntegerValue(3));
    ZGPointArray out = points;
    EXPECT_FALSE(ZKValueGetasZGPointArray(ArrayValue(broken), &out, true));
    EXPECT_TRUE(out.empty());
}

TEST(ZKValueHelpers, PlacementsAreWords) {
    // The low hexadecimal digit is the horizontal word and the next one the vertical word. Several
    // digits share a word, so a round trip brings them to one form: 3 is written like 2 and reads
    // back as 2, so 0x03 becomes 0x02 and 0x30 becomes 0x20, and 4 is written as "Stretch" and
    // reads back as 5.
    struct Case {
        ZGPlacement placement;
        const char* h;
        const char* v;
        ZGPlacement readBack;
    } cases[] = {
        {0x00, "Left", "Bottom", 0x00},     {0x01, "Center", "Bottom", 0x01},
        {0x02, "Right", "Bottom", 0x02},    {0x03, "Right", "Bottom", 0x02},
        {0x22, "Right", "Top", 0x22},       {0x11, "Center", "Center", 0x11},
        {0x44, "Stretch", "Stretch", 0x55}, {0x30, "Left", "Top", 0x20},
    };
    for (const Case& c : cases) {
        const ZKValue value = ZKValueSetasZGPlacement(c.placement);
        EXPECT_TRUE(
            value.IsEqual(DictionaryValue(Fields({{"h", TextValue(c.h)}, {"v", TextValue(c.v)}}))))
            << c.placement;
        EXPECT_EQ(ZKValueGetasZGPlacement(value, false), c.readBack) << c.placement;
    }
    ZGPlacement out = 7;
    // Words are matched with their case, and an unknown word counts as 0 without failing. "left"
    // and "?" therefore succeed with 0, which is also what "Left" and "Bottom" give.
    EXPECT_TRUE(ZKValueGetasZGPlacement(
        DictionaryValue(Fields({{"h", TextValue("left")}, {"v", TextValue("?")}})), &out, false));
    EXPECT_EQ(out, 0u);
    out = 7;
    // What does fail is a missing field or one that is not a text, even with conversion on. The
    // output then keeps its 7.
    EXPECT_FALSE(
        ZKValueGetasZGPlacement(DictionaryValue(Fields({{"h", TextValue("Right")}})), &out, true));
    EXPECT_FALSE(ZKValueGetasZGPlacement(
        DictionaryValue(Fields({{"h", IntegerValue(2)}, {"v", TextValue("Top")}})), &out, true));
    EXPECT_EQ(out, 7u);
}

TEST(ZKValueHelpers, EnumeratedNumbersAreWords) {
    EXPECT_TRUE(ZKValueSetasEnum(2, kMarkerOptions).IsEqual(TextValue("Weight")));
    // A number outside the table is written as an empty text, so the number itself is lost.
    EXPECT_TRUE(ZKValueSetasEnum(5, kMarkerOptions).IsEqual(TextValue("")));
    // An unknown word, also one that differs only in case, succeeds with 0. Only a value that is
    // not a text fails, and it leaves the 99 in place.
    struct Case {
        ZKValue value;
        bool ok;
        uint32_t expected;
    } cases[] = {
        {TextValue("Weight"), true, 2},
        {TextValue("weight"), true, 0},
        {TextValue(""), true, 0},
        {IntegerValue(2), false, 99},
    };
    for (const Case& c : cases) {
        uint32_t out = 99;
        EXPECT_EQ(ZKValueGetasEnum(c.value, &out, kMarkerOptions), c.ok);
        EXPECT_EQ(out, c.expected);
    }
    // In this table each number equals the position of its entry, so the results 3 and 2 fit both.
    EXPECT_EQ(ZKValueEnumsFindEnum(kWithNone, 3), 3u);
    EXPECT_EQ(ZKValueEnumsFindEnum(kWithNone, 4), kZKNotFound);
    EXPECT_EQ(ZKValueEnumsFindWord(kWithNone, "Weight"), 2u);
    // The end entry is not part of the table: searching for its empty word finds nothing.
    EXPECT_EQ(ZKValueEnumsFindWord(kWithNone, ""), kZKNotFound);
}

TEST(ZKValueHelpers, FlagSetsAreWordLists) {
    // A word is written when all bits of its number are set in the flags. "Both" is 3, so flags 1
    // leave it out and flags 3 bring it in after its two parts. A number 0 has no bits to miss, so
    // "None" is written for any flags.
    struct Write {
        const ZKValueEnums* table;
        uint32_t flags;
        const char* text;
    } writes[] = {
        {kMarkerOptions, 3, "Frequency Weight"},
        {kMarkerOptions, 2, "Weight"},
        {kMarkerOptions, 0, ""},
        {kWithNone, 0, "None"},
        {kWithNone, 1, "None Frequency"},
        {kWithNone, 3, "None Frequency Weight Both"},
    };
    for (const Write& w : writes) {
        EXPECT_TRUE(ZKValueSetasFlags(w.flags, w.table).IsEqual(TextValue(w.text))) << w.text;
    }
    // Reading joins the numbers of the known words and skips the rest: "Weight Bogus" gives 2.
    // Repeated or leading blanks do no harm. A value that is not a text fails and keeps the 99.
    struct Read {
        ZKValue value;
        bool ok;
        uint32_t expected;
    } reads[] = {
        {TextValue("Weight Bogus"), true, 2},
        {TextValue("Frequency Weight"), true, 3},
        {TextValue("Frequency  Weight"), true, 3},
        {TextValue(" Weight"), true, 2},
        {TextValue(""), true, 0},
        {IntegerValue(3), false, 99},
    };
    for (const Read& r : reads) {
        uint32_t out = 99;
        EXPECT_EQ(ZKValueGetasFlags(r.value, &out, kMarkerOptions), r.ok);
        EXPECT_EQ(out, r.expected);
    }
}

TEST(ZKValueHelpers, TimeIntervalTexts) {
    // The parentheses are required. Failure sets the interval to {0, 0} instead of keeping the
    // nines, and a null text is an allowed input that fails in the same way.
    struct Case {
        const char* text;
        bool ok;
        ZKTimeIntv expected;
    } cases[] = {
        {"(1.5;2.5)", true, {1.5, 2.5}},
        {"1.5;2.5", false, {0, 0}},
        {"", false, {0, 0}},
        {nullptr, false, {0, 0}},
    };
    for (const Case& c : cases) {
        ZKTimeIntv out{9, 9};
        EXPECT_EQ(strGetasZKTimeIntv(c.text, &out), c.ok);
        EXPECT_EQ(out, c.expected);
    }
    double time = 9;
    // The number is read from the start of the text and the unit after it is passed over. Without
    // a number the call fails and sets the time to 0.
    EXPECT_TRUE(strGetasZKTime("2.5s", &time));
    EXPECT_EQ(time, 2.5);
    EXPECT_FALSE(strGetasZKTime("s", &time));
    EXPECT_EQ(time, 0.0);
}

TEST(ZKValueHelpers, SharedConstants) {
    EXPECT_TRUE(kZKNullString.IsEmpty());
    EXPECT_TRUE(kZKNullStringArray.empty());
    EXPECT_TRUE(kZKNullUniChars.empty());
    EXPECT_EQ(kZKNullStampSync, 0u);
    // The null version stamp is 1, not 0 like the null sync stamp, so a test against 0 does not
    // detect it.
    EXPECT_EQ(kZKNullStampVers, 1u);
    EXPECT_EQ(kZKUndefStampVers, 0xFFFFFFFFu);
    EXPECT_EQ(kZKUnaryNormIntv, (ZKNormIntv{0, 1}));
    EXPECT_EQ(kZKNullNormIntv, (ZKNormIntv{0, 0}));
    EXPECT_EQ(kZKNullKeyC15, ZKKeyC15::_key0);
    // The sizes are pinned, so an added member or padding in either key type fails here.
    EXPECT_EQ(sizeof(ZKKeyC15), 16u);
    EXPECT_EQ(sizeof(ZKKeyC7), 8u);
    for (char c : kZKNullKeyC7.chars) EXPECT_EQ(c, 0);
}

}  // namespace
