// The main thread draws and reads blocks while the worker computes them.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "graphics/drawing/ZGContext.h"
#include "graphics/images/ZGBitmap.h"
#include "sound/analysis/SRDrawBlocks.h"
#include "sound/analysis/SREquatzTable.h"
#include "tests/sound/analysis/AnalysisTestSupport.h"
#include "tests/sound/analysis/TestDataProvider.h"

namespace {

TEST(SRAnalysisThreads, ReadersPauseTheWorkerBetweenItsSteps) {
    RepositoryFolder folder;
    // 120 blocks of 10 map units make the 1200 units drawn below; a block has 8 × 4 cells of two
    // bytes, which fill its 64 bytes.
    const SRProcessSetup setup{2, 120, 64, 4, 8, 4, {0, 0, 10, 100}};
    TestDataProvider provider;
    ASSERT_EQ(provider.SetupProcess(setup, "ZONOS-threads"), 0);
    ASSERT_EQ(provider.StartProcess(kSRProcessModeCompute), 0);
    SREquatzTables tables;
    ZGBitmap bitmap(240, 8, 0);
    ZGContext ctx = bitmap.GetContextOfBitmap();
    ctx.transform = {240.0 / 1200.0, 0, 0, 8.0 / 100.0, 0, 0};
    // The round limit keeps a stuck worker from hanging the test; the check after the loop then
    // reports it.
    for (int round = 0; round < 20000 && !provider.IsProcessFinished(); ++round) {
        SRDrawBlocksAsBitmap(ctx, {0, 0, 1200, 100}, provider, round % 2, tables);
        ASSERT_TRUE(provider.NeedAccessToBlocks());
        ZTArray<const void*> blocks;
        // Asks for stored blocks only. Level-0 blocks are stored in order, so position a in the
        // array is also block index a.
        provider.LoadBlocks(&blocks, nullptr, nullptr, 1, 0, 0, 120, false);
        // Every block handed out is whole: its last cell is the one the provider wrote.
        for (uint32_t a = 0; a < blocks.size(); ++a) {
            const auto* cells = static_cast<const uint16_t*>(blocks[a]);
            // Cell 31 is the last of the 32.
            ASSERT_EQ(cells[31], TestDataProvider::Level0Cell(a, 1, 31)) << a;
        }
        // The pointers are not used past this call, which lets the worker go on.
        provider.EndAccessToBlocks();
        provider.IdleProcess();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(provider.IsProcessFinished());
    ASSERT_TRUE(provider.NeedAccessToBlocks());
    ZTArray<const void*> blocks;
    EXPECT_TRUE(provider.LoadBlocks(&blocks, nullptr, nullptr, 1, 0, 0, 120, false));
    EXPECT_EQ(blocks.size(), 120u);
    provider.EndAccessToBlocks();
}

}  // namespace
