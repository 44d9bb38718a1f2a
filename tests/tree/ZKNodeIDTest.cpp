/*
 * Checks node identifiers held as plain integers, with 0 as the null one, as they pass through
 * text, binary files, arrays and generic values. Each test builds its own inputs, so no test
 * depends on another having run. Several tables hold one case per row and loop over them with
 * non-fatal checks, so one bad row doesn't hide the rest. Output variables often start with a
 * marker such as 99, 12345 or {7}, which separates a call that overwrites its output from one that
 * leaves it alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kernel/files/ZKFile.h"
#include "kernel/system/ZKLog.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueArray.h"
#include "tree/nodes/ZKNodeID.h"
#include "tree/nodes/ZKNodeIDArray.h"
#include "tree/nodes/ZKTreeRenum.h"
#include "tree/nodes/ZKTreeStatus.h"

namespace {

TEST(ZKNodeID, ReadsDecimalTextAndGivesNullForOtherText) {
    struct Row {
        const char* text;
        ZKNodeID id;
    };
    // Text that isn't a number gives 0, the same result as the null identifier, so a caller can't
    // tell the two apart from the return value. A leading space is accepted, and the last row is
    // the largest 32-bit signed value.
    const Row rows[] = {{"12", 12}, {"-3", -3}, {"abc", 0},
                        {"", 0},    {" 7", 7},  {"2147483647", 2147483647}};
    for (const Row& row : rows) EXPECT_EQ(ZKNodeIDFromZKString(row.text), row.id) << row.text;
}

TEST(ZKNodeID, WritesDecimalText) {
    EXPECT_EQ(ZKStringFromZKNodeID(42), "42");
    EXPECT_EQ(ZKStringFromZKNodeID(-5), "-5");
    EXPECT_EQ(ZKStringFromZKNodeID(kZKNullNodeID), "0");
}

TEST(ZKNodeID, RoundTripsThroughFilesInEitherByteOrder) {
    ZKFile file(kZKFileMemory);
    ASSERT_EQ(file.CreateForReadWrite(), 0);
    ASSERT_EQ(ZKFileWriteZKNodeID(file, 0x01020304, kZKFileBigEndian), 0);
    ASSERT_EQ(ZKFileWriteZKNodeID(file, -2, 0), 0);
    const void* data = nullptr;
    unsigned long long size = 0;
    ASSERT_EQ(file.GetMemoryStreamDataPtr(&data, &size), 0);
    // Must stop the test on failure, because the comparisons below read bytes 0 to 7 through the
    // raw pointer.
    ASSERT_EQ(size, 8u);
    const auto* bytes = static_cast<const uint8_t*>(data);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    // With flags of 0 the low byte comes first: -2 is 0xFFFFFFFE, stored as FE FF FF FF.
    EXPECT_EQ(std::vector<uint8_t>(bytes + 4, bytes + 8),
              (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));

    // Writing left the position at the end, so rewind before reading back in the order and byte
    // order used for writing.
    ASSERT_EQ(file.SetPos(0), 0);
    ZKNodeID a = 0, b = 0;
    EXPECT_EQ(ZKFileReadZKNodeID(file, &a, kZKFileBigEndian), 0);
    EXPECT_EQ(ZKFileReadZKNodeID(file, &b, 0), 0);
    EXPECT_EQ(a, 0x01020304);
    EXPECT_EQ(b, -2);
    ZKLogErrorMute();
    // Both identifiers have been consumed, so this third read runs out of data and must return a
    // negative code. The check is non-fatal, so the unmute below still runs if it fails.
    EXPECT_LT(ZKFileReadZKNodeID(file, &a, 0), 0);
    ZKLogErrorUnmute();
}

TEST(ZKNodeIDArray, TellsStrictOrder) {
    struct Row {
        std::vector<ZKNodeID> ids;
        bool sorted;
    };
    // Equal neighbours break strict order, while arrays with no or one element count as sorted.
    const Row rows[] = {
        {{}, true}, {{5}, true}, {{1, 2, 9}, true}, {{1, 1}, false}, {{3, 2}, false}};
    for (const Row& row : rows) {
        ZKNodeIDArray array(row.ids.begin(), row.ids.end());
        EXPECT_EQ(array.IsStrictlySortedByID(), row.sorted) << ::testing::PrintToString(row.ids);
    }
}

TEST(ZKNodeIDArray, SortKeepsEqualIdentifiers) {
    ZKNodeIDArray array{9, 2, 5, 2};
    array.SortByID();
    EXPECT_EQ(array, (ZKNodeIDArray{2, 2, 5, 9}));
}

TEST(ZKNodeIDArray, SearchesSortedIdentifiers) {
    struct Row {
        std::vector<ZKNodeID> ids;
        ZKNodeID id;
        bool found;
        unsigned int index;
    };
    const Row rows[] = {
        {{2, 5, 9}, 7, false, 0xFFFFFFFFu},  {{2, 7, 9}, 7, true, 1},     {{2, 7, 9}, 2, true, 0},
        {{2, 7, 9}, 10, false, 0xFFFFFFFFu}, {{}, 3, false, 0xFFFFFFFFu},
    };
    for (const Row& row : rows) {
        ZKNodeIDArray array(row.ids.begin(), row.ids.end());
        // A miss must replace this marker with 0xFFFFFFFF, not leave it as it was.
        unsigned int index = 12345;
        EXPECT_EQ(array.BSearchID(row.id, &index), row.found) << row.id;
        EXPECT_EQ(index, row.index) << row.id;
    }
}

TEST(ZKNodeIDArray, NeverFindsTheNullIdentifier) {
    // Zero is present at index 1 of a sorted array, yet the search refuses it and, unlike an
    // ordinary miss, leaves the index untouched.
    ZKNodeIDArray array{-1, 0, 1};
    unsigned int index = 12345;
    EXPECT_FALSE(array.BSearchID(kZKNullNodeID, &index));
    EXPECT_EQ(index, 12345u);
}

TEST(ZKNodeIDArray, GivesTheNextIdentifierAfterTheLast) {
    // An empty array yields 2, not 1; otherwise the result is one past the last element, here 9 +
    // 1.
    EXPECT_EQ(ZKNodeIDArray().GetNextAvailableNodeID(), 2);
    EXPECT_EQ((ZKNodeIDArray{1, 2, 9}).GetNextAvailableNodeID(), 10);
}

TEST(ZKNodeIDArray, CopiesRawIdentifiers) {
    ZKNodeIDArray array{4, 5};
    // The old 7 must vanish, since grabbing replaces the target's contents and doesn't append.
    ZTNumberArray<int, int, 32> raw{7};
    array.GrabRawNodeIDs(&raw);
    EXPECT_EQ(raw, (ZTNumberArray<int, int, 32>{4, 5}));

    array.FillWithRawNodeIDs(ZTNumberArray<int, int, 32>{8, 1});
    EXPECT_EQ(array, (ZKNodeIDArray{8, 1}));
    const int values[] = {3, 6, 9};
    array.FillWithRawNodeIDs(values, 2);
    EXPECT_EQ(array, (ZKNodeIDArray{3, 6}));
    array.FillWithRawNodeIDs(values, 0);
    EXPECT_TRUE(array.empty());
    // Refilled first so that the null pointer call has something to clear, even though its count
    // is 3.
    array.FillWithRawNodeIDs(values, 3);
    array.FillWithRawNodeIDs(nullptr, 3);
    EXPECT_TRUE(array.empty());
}

TEST(ZKNodeIDArray, RenumbersUpToTheFirstUnknownIdentifier) {
    // Identifiers map to their 1-based place in the list: 1 to 1, 4 to 2 and 9 to 3.
    const ZKTreeRenum renum(ZKNodeIDArray{1, 4, 9}, true, 1);
    ZKNodeIDArray good{9, 0, -2, 4};
    // With true as the second argument, negative identifiers pass through unchanged, as 0 does
    // here.
    EXPECT_EQ(good.RenumberIDs(renum, true), 0);
    EXPECT_EQ(good, (ZKNodeIDArray{3, 0, -2, 2}));

    ZKNodeIDArray bad{4, 5, 9};
    EXPECT_EQ(bad.RenumberIDs(renum, true), kZKErrTreeBadNodeID);
    // Work happens in place and isn't undone on error: 4 became 2, the unknown 5 became 0, and 9
    // was never reached.
    EXPECT_EQ(bad, (ZKNodeIDArray{2, 0, 9}));

    ZKNodeIDArray negative{-2, 4};
    EXPECT_EQ(negative.RenumberIDs(renum, false), kZKErrTreeBadNodeID);
    EXPECT_EQ(negative, (ZKNodeIDArray{0, 4}));
}

}  // namespace

namespace {

TEST(ZKNodeIDValue, ReadsOnlyIntegerValues) {
    ZKValue integer = ZKValueSetasZKNodeID(-4);
    EXPECT_EQ(integer.Type(), kZKValueTypeInteger);
    ZKValue real;
    real.SetasFloat(3.0);
    ZKValue text;
    text.SetasZKString(ZKString("3"));
    struct Row {
        const ZKValue* value;
        bool read;
        ZKNodeID id;
    };
    const Row rows[] = {
        {&integer, true, -4}, {&real, false, 99}, {&text, false, 99}, {&kZKNullValue, false, 99}};
    for (const Row& row : rows) {
        ZKNodeID id = 99;
        EXPECT_EQ(ZKValueGetasZKNodeID(*row.value, &id), row.read);
        // A refused read keeps the 99, whereas the overload without an output argument returns the
        // null identifier. The real 3.0 is refused, not converted.
        EXPECT_EQ(id, row.id);
        EXPECT_EQ(ZKValueGetasZKNodeID(*row.value), row.read ? row.id : kZKNullNodeID);
    }
}

TEST(ZKNodeIDValue, RoundTripsArrays) {
    const ZKNodeIDArray ids{4, 5, -1};
    const ZKValue value = ZKValueSetasZKNodeIDArray(ids);
    EXPECT_EQ(value.Type(), kZKValueTypeArray);
    ZKNodeIDArray read{7};
    EXPECT_TRUE(ZKValueGetasZKNodeIDArray(value, &read));
    EXPECT_EQ(read, ids);
    EXPECT_EQ(ZKValueGetasZKNodeIDArray(value), ids);
}

TEST(ZKNodeIDValue, RefusesArraysWithOtherElements) {
    ZKValueArray elements;
    elements.push_back(ZKValueSetasZKNodeID(4));
    elements.push_back(ZKValueSetasZKNodeID(5));
    ZKValue text;
    text.SetasZKString(ZKString("6"));
    elements.push_back(text);
    ZKValue mixed;
    mixed.SetasZKValueArray(elements);
    ZKNodeIDArray read{7};
    EXPECT_FALSE(ZKValueGetasZKNodeIDArray(mixed, &read));
    // The two good elements before the text aren't kept; one bad element empties the whole result.
    EXPECT_TRUE(read.empty());

    read = ZKNodeIDArray{7};
    EXPECT_FALSE(ZKValueGetasZKNodeIDArray(kZKNullValue, &read));
    // A null value leaves the output as it was, but the integer value below clears it, so a false
    // return alone doesn't tell what the array holds.
    EXPECT_EQ(read, ZKNodeIDArray{7});
    EXPECT_FALSE(ZKValueGetasZKNodeIDArray(ZKValueSetasZKNodeID(3), &read));
    EXPECT_TRUE(read.empty());
}

}  // namespace
