// Block drawing: the resampling tables and the pixels they give.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "graphics/drawing/ZGContext.h"
#include "graphics/images/ZGBitmap.h"
#include "sound/analysis/SRDrawBlocks.h"
#include "sound/analysis/SREquatzTable.h"
#include "tests/sound/analysis/AnalysisTestSupport.h"
#include "tests/sound/analysis/TestDataProvider.h"

namespace {

// One contribution: source cell src goes into destination pixel dest with this weight.
struct Record {
    int dest, src;
    double weight;
};

// The records of a table, run ends and the table end left out; fails the test on a null table.
std::vector<Record> Records(bool vertical, const ZGRect& dest, int destSize, const ZGRect& src,
                            int srcSize) {
    SRMapTrans* table = nullptr;
    SRMapTransCompute(&table, vertical, dest, destSize, src, srcSize);
    std::vector<Record> records;
    // An EXPECT, as the ASSERT macros return without a value and do not compile in a function that
    // returns a vector.
    EXPECT_NE(table, nullptr);
    if (table == nullptr) return records;
    for (const SRMapTrans* r = table; r->dest != kSRMapTransEndOfTable; ++r) {
        // Run ends carry a negative dest and are skipped, while the table end stops the loop.
        if (r->dest >= 0) records.push_back({r->dest, r->src, r->weight});
    }
    // The caller owns the table and releases it with free, not delete.
    std::free(table);
    return records;
}

void ExpectRecords(const std::vector<Record>& got, const std::vector<Record>& want,
                   const char* what) {
    // The wanted records are only the start of the table, so it may be longer; the check also
    // keeps the loop from indexing past its end.
    ASSERT_GE(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].dest, want[i].dest) << what << " record " << i;
        EXPECT_EQ(got[i].src, want[i].src) << what << " record " << i;
        EXPECT_NEAR(got[i].weight, want[i].weight, 1e-12) << what << " record " << i;
    }
}

TEST(SRMapTransCompute, WeighsEachCellByTheShareItCovers) {
    // Zoomed out, pixel 0 covers cells 0 to 2.5: two whole cells weigh 1 / 2.5 = .4 and the half
    // one .2. Magnified, a pixel is 0.25 cells wide, so pixel 3 spans 0.85 to 1.1 and takes .15 /
    // .25 = .6 from cell 0 and .4 from cell 1.
    const struct {
        const char* what;
        ZGRect dest;
        int destSize;
        ZGRect src;
        int srcSize;
        std::vector<Record> first;
    } cases[] = {
        {"one to one", {0, 0, 8, 1}, 8, {0, 0, 8, 1}, 8, {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}}},
        {"zoomed out 2.5",
         {0, 0, 4, 1},
         4,
         {0, 0, 10, 1},
         10,
         {{0, 0, .4}, {0, 1, .4}, {0, 2, .2}, {1, 2, .2}, {1, 3, .4}, {1, 4, .4}}},
        {"magnified 4, shifted 0.1",
         {0, 0, 40, 1},
         40,
         {0.1, 0, 10.1, 1},
         20,
         {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, .6}, {3, 1, .4}, {4, 1, 1}}},
    };
    for (const auto& c : cases) {
        ExpectRecords(Records(false, c.dest, c.destSize, c.src, c.srcSize), c.first, c.what);
    }
}

TEST(SRMapTransCompute, RunsOfAFullReductionAddUpToOne) {
    SRMapTrans* table = nullptr;
    // Uses the vertical direction, where 23 cells go into 7 pixels, about 3.29 cells each, so runs
    // share the cells on their borders.
    SRMapTransCompute(&table, true, {0, 0, 1, 7}, 7, {0, 0, 1, 23}, 23);
    ASSERT_NE(table, nullptr);
    double sum = 0.0;
    int runs = 0;
    for (const SRMapTrans* r = table; r->dest != kSRMapTransEndOfTable; ++r) {
        // A run holds the records of one pixel, and its weights must add up to 1 or the pixel
        // would come out too dark or too bright.
        if (r->dest == kSRMapTransEndOfRun) {
            EXPECT_NEAR(sum, 1.0, 1e-12) << "run " << runs;
            sum = 0.0;
            ++runs;
        } else {
            sum += r->weight;
        }
    }
    std::free(table);
    EXPECT_EQ(runs, 7);
}

TEST(SRMapTransCompute, RefusesWhatGivesNoPixelOrNoIndex) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Half a pixel gives no pixel to fill; the others have edges that are not finite or too large
    // for an integer index.
    const ZGRect dests[] = {{0, 0, 0.5, 1}, {0, 0, nan, 1}, {-inf, 0, inf, 1}, {0, 0, 1e300, 1}};
    for (const ZGRect& dest : dests) {
        // Starts as a non-null value that is not dereferenced, so a null afterwards shows that the
        // function itself stored it.
        SRMapTrans* table = reinterpret_cast<SRMapTrans*>(1);
        SRMapTransCompute(&table, false, dest, 100, {0, 0, 10, 1}, 10);
        EXPECT_EQ(table, nullptr) << dest.x0 << ".." << dest.x1;
    }
}

// Ten level-0 blocks of 8 × 4 cells, each 10 map units wide and 100 high, f = 4.
SRProcessSetup OneChannel(uint32_t blockMemorySize = 64) {
    // 8 × 4 cells of two bytes need exactly the default of 64 bytes.
    return {1, 10, blockMemorySize, 4, 8, 4, {0, 0, 10, 100}};
}

class SRDrawBlocksTest : public ::testing::Test {
protected:
    // Computes the first `blocks` level-0 blocks (and their parents).
    void Compute(uint32_t blocks, uint32_t blockMemorySize = 64) {
        // Starts the process held, computes the given number of blocks and stops it, so that
        // drawing afterwards reads a fixed state with no worker running.
        ASSERT_TRUE(fProvider.StartHeld(OneChannel(blockMemorySize), "ZONOS-draw"));
        fProvider.Step(blocks);
        fProvider.StopProcess();
    }
    // A context whose map rectangle (0, 0, mapWidth, 100) fills the bitmap.
    static ZGContext Context(const ZGBitmap& bitmap, double mapWidth) {
        ZGContext ctx = bitmap.GetContextOfBitmap();
        // Scales map units to pixels: a bitmap 8 wide with mapWidth 10 gets 0.8 pixels a unit,
        // which makes a block of 10 units and 8 cells one pixel per cell.
        ctx.transform = {bitmap.GetWidth() / mapWidth, 0, 0, bitmap.GetHeight() / 100.0, 0, 0};
        return ctx;
    }
    // The pixel at column x of memory row `row`.
    static ZGColor Pixel(const ZGBitmap& bitmap, uint32_t x, uint32_t row) {
        // GetPixelColor counts rows from the other end, so memory row 0 is its row GetHeight() −
        // 1.
        return bitmap.GetPixelColor(x, bitmap.GetHeight() - 1 - row);
    }
    ZGColor CellColor(uint32_t block, uint32_t column, uint32_t row) const {
        // Cells are stored row by row, 8 to a row.
        const uint16_t cell = TestDataProvider::Level0Cell(block, 0, column + 8 * row);
        // Keeps the low 14 bits, which index the 16384 colours of the table.
        return fTables.GetTable(0)->GetColtab()[cell & 0x3FFF];
    }

    // Declared before the provider, so the folder is in place first and is removed only after the
    // provider has gone.
    RepositoryFolder fRepository;
    TestDataProvider fProvider;
    SREquatzTables fTables;
    const ZGRect kEverywhere{-1e9, -1e9, 1e9, 1e9};
};

TEST_F(SRDrawBlocksTest, OneBlockOnePixelPerCell) {
    Compute(10);
    fTables.GetTable(0)->ApplyPreset(6);
    ZGBitmap bitmap(8, 4, 0);
    ASSERT_TRUE(SRDrawBlocksAsBitmap(Context(bitmap, 10), kEverywhere, fProvider, 0, fTables));
    for (uint32_t row = 0; row < 4; ++row) {
        for (uint32_t x = 0; x < 8; ++x) {
            EXPECT_EQ(Pixel(bitmap, x, row), CellColor(0, x, row)) << x << "," << row;
        }
    }
}

TEST_F(SRDrawBlocksTest, MissingBlocksAreHatchedFromAnEightPixelBoundary) {
    Compute(5);
    ZGBitmap bitmap(100, 4, 0);
    // One pixel per map unit: a block is 10 pixels wide and its 8 cells are 1.25 pixels each.
    ASSERT_TRUE(SRDrawBlocksAsBitmap(Context(bitmap, 100), kEverywhere, fProvider, 0, fTables));
    // Blocks 0 to 4 cover columns 0 to 49; the hatch starts at 48.
    int hatchedBefore = 0, hatchedAfter = 0;
    for (uint32_t x = 0; x < 100; ++x) {
        for (uint32_t row = 0; row < 4; ++row) {
            const bool hatch = Pixel(bitmap, x, row) == ZGColor{63, 63, 63, 255};
            (x < 48 ? hatchedBefore : hatchedAfter) += hatch ? 1 : 0;
        }
    }
    EXPECT_EQ(hatchedBefore, 0);
    // The hatch leaves some pixels unpainted, so the test asks for some grey pixels and not for a
    // number.
    EXPECT_GT(hatchedAfter, 0);
    // Column 47 is the eighth pixel of block 4, which starts at 40. Its centre lies at 7.5 × 0.8 =
    // 6 cells, where cell 6 begins.
    EXPECT_EQ(Pixel(bitmap, 47, 0), CellColor(4, 6, 0));
}

TEST_F(SRDrawBlocksTest, EdgesAreDrawnOnlyOnABackgroundOtherThanBlack) {
    Compute(10);
    // Every cell but the first is white, so that a line of the background shows.
    fTables.GetTable(0)->SetForkMax(0.0001f, false);
    const struct {
        ZGColor background;
        int lineLength;
    } cases[] = {{ZGColor{0, 0, 0, 255}, 0}, {ZGColor{0, 0, 200, 255}, 15}};
    for (const auto& c : cases) {
        fTables.GetTable(0)->SetColor(0, c.background);
        // The view is twice as high as the blocks: their top edge runs across the middle of
        // row 4 (from the top), which the cells cover half.
        ZGBitmap bitmap(16, 9, 0);
        ZGContext ctx = bitmap.GetContextOfBitmap();
        // 20 units over 16 pixels show two blocks at one pixel per cell. 200 units over 9 rows put
        // the block edge at height 100 after 4.5 rows, in the middle of row 4.
        ctx.transform = {16.0 / 20.0, 0, 0, 9.0 / 200.0, 0, 0};
        ASSERT_TRUE(SRDrawBlocksAsBitmap(ctx, kEverywhere, fProvider, 0, fTables));
        int line = 0;
        // Column 0 is left out, so a full line counts 15 pixels.
        for (uint32_t x = 1; x < 16; ++x) line += Pixel(bitmap, x, 4) == c.background ? 1 : 0;
        EXPECT_EQ(line, c.lineLength) << int(c.background.blue);
    }
}

TEST_F(SRDrawBlocksTest, TooSmallABlockMemoryDrawsTheBackgroundOnly) {
    // One byte less than the 64 that the 8 × 4 cells need. Drawing reports failure but must still
    // paint the background.
    Compute(10, 63);
    ZGBitmap bitmap(8, 4, 0);
    EXPECT_FALSE(SRDrawBlocksAsBitmap(Context(bitmap, 10), kEverywhere, fProvider, 0, fTables));
    for (uint32_t x = 0; x < 8; ++x) EXPECT_EQ(Pixel(bitmap, x, 2), ZGColor(0, 0, 0, 255)) << x;
}

}  // namespace
