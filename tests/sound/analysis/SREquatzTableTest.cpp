// Colour tables: presets, expansion, edits and both stored forms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueArray.h"
#include "kernel/values/ZKValueHelpers.h"
#include "sound/analysis/SREquatzTable.h"

namespace {

constexpr ZGColor kBlack{0, 0, 0, 255};
constexpr ZGColor kWhite{255, 255, 255, 255};

// The table has 16384 entries and 4/7 of that is 9362.3, so red becomes full at entry 9362 and
// green rises from there. Full green would fall on entry 16384, just past the end, which is why
// the last entry stops at 254.
TEST(SREquatzTable, FireRampsThroughRedToNearlyYellow) {
    SREquatzTable table;
    ASSERT_TRUE(table.ApplyPreset(3));
    const ZGColor* colors = table.GetColtab();
    EXPECT_EQ(colors[0], kBlack);
    EXPECT_EQ(colors[9361], (ZGColor{254, 0, 0, 255}));
    EXPECT_EQ(colors[9362], (ZGColor{255, 0, 0, 255}));
    EXPECT_EQ(colors[16383], (ZGColor{255, 254, 0, 255}));
}

TEST(SREquatzTable, ForkStretchesTheRampBetweenItsBounds) {
    SREquatzTable table;
    table.SetDefault();
    // The bounds fall on entries 0.25 × 16384 = 4096 and 0.75 × 16384 = 12288. Entries below are
    // black, entries from 12288 on are white, and entry 8192 lies halfway, where 127.5 is cut to
    // 127.
    table.SetForkMin(0.25f, false);
    table.SetForkMax(0.75f, false);
    const ZGColor* colors = table.GetColtab();
    for (uint32_t k : {0u, 4095u}) EXPECT_EQ(colors[k], kBlack) << k;
    for (uint32_t k : {12288u, 16383u}) EXPECT_EQ(colors[k], kWhite) << k;
    EXPECT_EQ(colors[8192].red, 127);
}

TEST(SREquatzTable, OutlandishForkBoundsStayInsideTheTable) {
    // Bounds as a file may hold them: huge, infinite, reversed, not numbers.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float bounds[][2] = {{-1e30f, 1e30f}, {-inf, inf}, {inf, -inf}, {nan, nan}, {2, -3}};
    for (const auto& b : bounds) {
        ZKFile file(kZKFileMemory);
        ASSERT_EQ(file.CreateForReadWrite(), 0);
        SREquatzTable source;
        source.ApplyPreset(6);
        ASSERT_EQ(source.WriteToFile(file), 0);
        // The two fork bounds are the floats at bytes 4 to 11, behind a four-byte count.
        // Overwriting them in a valid file gets values past the setters, and the rest still reads
        // normally.
        ASSERT_EQ(file.SetPos(4), 0);
        ASSERT_EQ(ZKFileWriteFloat32(file, b[0]), 0);
        ASSERT_EQ(ZKFileWriteFloat32(file, b[1]), 0);
        ASSERT_EQ(file.SetPos(0), 0);
        SREquatzTable table;
        ASSERT_EQ(table.ReadFromFile(file), 0);
        // Fetching the colours needs the bounds as table positions. Converting an infinity or a
        // NaN to an integer is undefined in C++, so they have to be brought into range first.
        const ZGColor* colors = table.GetColtab();
        ASSERT_NE(colors, nullptr);
        EXPECT_EQ(colors[0].alpha, 255);
    }
}

TEST(SREquatzTable, PresetsResetTheirPointsFirst) {
    SREquatzTable table;
    table.ApplyPreset(6);
    // An unknown preset reports false but still resets the points, so nothing of preset 6 may
    // remain.
    EXPECT_FALSE(table.ApplyPreset(9));
    for (uint32_t i = 0; i < SREquatzTable::kPointCount; ++i) {
        EXPECT_EQ(table.GetEnable(i), 0);
        EXPECT_EQ(table.GetColor(i), kBlack);
        // Compared exactly, so the product is written as i × (1/7); i / 7 could differ in the last
        // bit.
        EXPECT_EQ(table.GetAmpli(i), static_cast<float>(i) * (1.0f / 7.0f));
    }
    const struct {
        uint32_t preset;
        float amplitudes[8];
    } cases[] = {
        {7, {0, 0, 0, 0.4f, 0.4f, 0.4f, 6 * (1.0f / 7.0f), 1}},
        {8, {0, 0, 0, 3 * (1.0f / 7.0f), 0.5f, 0.5f, 6 * (1.0f / 7.0f), 1}},
    };
    // Both presets move some points and leave the others at i / 7, which point 6 shows; running
    // them one after the other also shows that the first leaves nothing behind.
    for (const auto& c : cases) {
        table.ApplyPreset(c.preset);
        for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(table.GetAmpli(i), c.amplitudes[i]) << i;
    }
    table.ApplyPreset(2);
    EXPECT_EQ(table.GetColor(1), kWhite);
    EXPECT_EQ(table.GetColor(7), (ZGColor{36, 36, 36, 255}));
}

TEST(SREquatzTable, SetAmpliKeepsThePointsInOrder) {
    SREquatzTable table;
    table.SetDefault();
    // Points 4 to 6 lie at 4/7, 5/7 and 6/7, all below 0.9, so they are lifted to 0.9 with point
    // 3. Point 7 at 1 is already above it.
    EXPECT_TRUE(table.SetAmpli(3, 0.9f, false));
    const float expected[] = {0, 1.0f / 7, 2 * (1.0f / 7.0f), 0.9f, 0.9f, 0.9f, 0.9f, 1};
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(table.GetAmpli(i), expected[i]) << i;
    }
    // False means that nothing changed: the value is already set, or, in the next line, the index
    // is past the last point.
    EXPECT_FALSE(table.SetAmpli(3, 0.9f, false));
    EXPECT_FALSE(table.SetAmpli(8, 0.5f, false));
    // With the flag set, the other points are scaled along: point 7 goes from 1 to 0.5 and point 3
    // from 0.9 to 0.45.
    EXPECT_TRUE(table.SetAmpli(7, 0.5f, true));
    EXPECT_FLOAT_EQ(table.GetAmpli(3), 0.45f);
}

TEST(SREquatzTable, FindPresetIgnoresTheFork) {
    SREquatzTable table;
    table.ApplyPreset(8);
    table.SetForkMin(0.2f, false);
    table.SetForkMax(0.8f, false);
    uint32_t preset = 0;
    EXPECT_TRUE(table.FindPreset(&preset));
    EXPECT_EQ(preset, 8u);
    // One changed colour is enough for no preset to match, and the output is then overwritten
    // instead of keeping the 8.
    table.SetColor(3, kWhite);
    EXPECT_FALSE(table.FindPreset(&preset));
    EXPECT_EQ(preset, SREquatzTable::kNoPreset);
}

TEST(SREquatzTable, DefaultTableWritesNothing) {
    SREquatzTables tables;
    ZKDictionary dict;
    // Writing has to clear the dictionary first, or this entry would survive a table that has
    // nothing to store.
    dict.SetValue("stale", ZKValueSetasBool(true));
    tables.GetTable(0)->WriteToDictionary(&dict);
    EXPECT_TRUE(dict.IsEmpty());
    tables.GetTable(4)->ApplyPreset(3);
    ZKValue value;
    tables.WriteToValue(&value);
    const ZKValueArray& elements = ZKValueGetasZKValueArray(value);
    // Tables in their default state are left out, so the position in the array says nothing about
    // the table; the Channel entry does.
    ASSERT_EQ(elements.size(), 1u);
    const ZKDictionary& element = ZKValueGetasZKDictionary(elements[0]);
    unsigned int channel = 0;
    EXPECT_TRUE(ZKValueGetasUInt(element.GetValue("Channel"), &channel, false));
    EXPECT_EQ(channel, 4u);
    EXPECT_STREQ(ZKValueGetasZKString(element.GetValue("Preset")).c_str(), "Fire");
}

// A set whose tables differ from the defaults in every way a table can.
SREquatzTables EditedSet() {
    SREquatzTables tables;
    // Table 1 is a plain preset, table 2 differs in its fork only, and table 8 has points that no
    // longer match its preset and must be stored one by one. The rest stay at their defaults.
    tables.GetTable(1)->ApplyPreset(5);
    tables.GetTable(2)->SetForkMin(0.125f, false);
    SREquatzTable* custom = tables.GetTable(8);
    custom->ApplyPreset(4);
    custom->SetColor(2, ZGColor{1, 2, 3, 4});
    custom->SetAmpli(5, 0.3f, false);
    custom->SetEnable(1, 1);
    return tables;
}

void ExpectSameTables(const SREquatzTables& a, const SREquatzTables& b) {
    for (uint32_t t = 0; t < SREquatzTables::kTableCount; ++t) {
        const SREquatzTable& x = *a.GetTable(t);
        const SREquatzTable& y = *b.GetTable(t);
        // Floats are compared exactly, as storing must not round them.
        EXPECT_EQ(x.GetForkMin(), y.GetForkMin()) << t;
        EXPECT_EQ(x.GetForkMax(), y.GetForkMax()) << t;
        for (uint32_t i = 0; i < SREquatzTable::kPointCount; ++i) {
            EXPECT_EQ(x.GetEnable(i), y.GetEnable(i)) << t << ":" << i;
            EXPECT_EQ(x.GetColor(i), y.GetColor(i)) << t << ":" << i;
            EXPECT_EQ(x.GetAmpli(i), y.GetAmpli(i)) << t << ":" << i;
        }
    }
}

TEST(SREquatzTables, SetsRoundTripInBothByteOrdersAndAsValues) {
    const SREquatzTables edited = EditedSet();
    for (unsigned int order : {kZKFileBigEndian, kZKFileLittleEndian}) {
        ZKFile file(kZKFileMemory);
        ASSERT_EQ(file.CreateForReadWrite(), 0);
        // The order is set once on the file object and serves for both writing and reading back.
        file.SetEndianness(order);
        ASSERT_EQ(edited.WriteToFile(file), 0);
        unsigned long long size = 0;
        file.GetFileInfo(&size, nullptr, nullptr);
        // After the table count of 4 bytes, each table takes 124: 12 for a count and the two fork
        // bounds, 20 zero bytes, 4 + 8 × 4 for the amplitudes, the same for the colours, and 4 + 8
        // × 2 for the enable flags. That makes 1120 bytes in all.
        EXPECT_EQ(size, 4u + 9 * (12 + 20 + 36 + 36 + 20));
        ASSERT_EQ(file.SetPos(0), 0);
        SREquatzTables read;
        // Table 3 is at its default in the written set, so reading has to replace this preset and
        // not just fill in the edited tables.
        read.GetTable(3)->ApplyPreset(6);
        ASSERT_EQ(read.ReadFromFile(file), 0);
        ExpectSameTables(read, edited);
    }
    ZKValue value;
    edited.WriteToValue(&value);
    SREquatzTables read;
    // The value form leaves out default tables, so the tables it does not mention must be at their
    // defaults after reading.
    ASSERT_TRUE(read.ReadFromValue(value, false));
    ExpectSameTables(read, edited);
}

TEST(SREquatzTable, LongArraysKeepEightItemsAndShortOnesArePadded) {
    ZKFile file(kZKFileMemory);
    ASSERT_EQ(file.CreateForReadWrite(), 0);
    ZKFileWriteUInt32(file, 8);
    ZKFileWriteFloat32(file, 0.0);
    ZKFileWriteFloat32(file, 1.0);
    ZKFileWriteZeros(file, 20);
    // The two surplus amplitudes still have to be read past, or the colour count would be taken
    // from the middle of them.
    ZKFileWriteUInt32(file, 10);  // amplitudes: two more than the table holds
    for (int i = 0; i < 10; ++i) ZKFileWriteFloat32(file, i * 0.1);
    ZKFileWriteUInt32(file, 2);  // colours: six fewer
    ZKFileWriteZGColor(file, kWhite);
    ZKFileWriteZGColor(file, ZGColor{9, 9, 9, 9});
    ZKFileWriteUInt32(file, 8);
    for (int i = 0; i < 8; ++i) ZKFileWriteUInt16(file, 1);
    ASSERT_EQ(file.SetPos(0), 0);
    SREquatzTable table;
    ASSERT_EQ(table.ReadFromFile(file), 0);
    EXPECT_FLOAT_EQ(table.GetAmpli(7), 0.7f);
    EXPECT_EQ(table.GetColor(1), (ZGColor{9, 9, 9, 9}));
    // Points for which the file has no colour become black.
    EXPECT_EQ(table.GetColor(2), kBlack);
    EXPECT_EQ(table.GetEnable(7), 1);
    // An array that claims more items than the bytes left is an error, and the points stay.
    ASSERT_EQ(file.SetPos(32), 0);
    // Byte 32 holds the amplitude count, behind 4 + 8 + 20 bytes. 100000 floats would take 400000
    // bytes, far more than the file has.
    ZKFileWriteUInt32(file, 100000);
    ASSERT_EQ(file.SetPos(0), 0);
    SREquatzTable untouched;
    untouched.SetDefault();
    EXPECT_NE(untouched.ReadFromFile(file), 0);
    // White is the default colour of the last point, so the failed read has not replaced the
    // points.
    EXPECT_EQ(untouched.GetColor(7), kWhite);
}

TEST(SREquatzTable, DictionaryBoundsAreClampedAndNotNumbersIgnored) {
    ZKDictionary dict;
    dict.SetValue("Fork.min", ZKValueSetasFloat32(0.9f));
    // A NaN is skipped, so the maximum stays at its default of 1 while the minimum from the same
    // dictionary is taken.
    dict.SetValue("Fork.max", ZKValueSetasFloat32(std::numeric_limits<float>::quiet_NaN()));
    SREquatzTable table;
    table.SetDefault();
    ASSERT_TRUE(table.ReadFromDictionary(dict, false));
    EXPECT_EQ(table.GetForkMin(), 0.9f);
    EXPECT_EQ(table.GetForkMax(), 1.0f);
    // Clamping 3 and −1 to the range gives 1 and 0, which are the wrong way round; the table must
    // end with its minimum at 0 and its maximum at 1.
    dict.SetValue("Fork.min", ZKValueSetasFloat32(3.0f));
    dict.SetValue("Fork.max", ZKValueSetasFloat32(-1.0f));
    ASSERT_TRUE(table.ReadFromDictionary(dict, false));
    EXPECT_EQ(table.GetForkMin(), 0.0f);
    EXPECT_EQ(table.GetForkMax(), 1.0f);
}

}  // namespace
