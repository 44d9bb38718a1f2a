// Repository files are read back from the repository folder, where anything may have put bytes
// under their names. Input: a byte whose low four bits give the level-0 count (1 to 16) and whose
// high bit keeps the file's size as it is, then the file's bytes (otherwise padded with zeros or
// cut to the size the analysis expects, so that the header and the blocks are read). The file is
// checked, opened, its blocks loaded at every level and drawn.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/images/ZGBitmap.h"
#include "sound/analysis/SRChannel.h"
#include "sound/analysis/SRDataProvider.h"
#include "sound/analysis/SRDrawBlocks.h"
#include "sound/analysis/SREquatzTable.h"
#include "sound/analysis/SRProcess.h"
#include "sound/analysis/SRRepositoryFolder.h"

namespace {

// Opens what exists; never computes.
class ReadOnlyProvider : public SRDataProvider {
public:
    ~ReadOnlyProvider() override { StopProcess(); }
    int OnProcessStart(bool) override { return -1; }
    int ComputeBlockLevel0(const ZTArray<void*>&, uint32_t) override { return -1; }
    int ComputeBlockLevelN(void*, const ZTArray<const void*>&) override { return -1; }
    void OnProcessEnd(bool) override {}
};

volatile uint16_t sCellSink = 0;

// The repository folder of the analysis: made once, removed at exit.
struct RepositoryFolder {
    RepositoryFolder() { SRSetRepositoryFolder(ZKFilePath(folder.Path())); }
    FuzzFolder folder{"zono-fuzz-repository-"};
};

const std::string& Folder() {
    static const RepositoryFolder repository;
    return repository.folder.Path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string& folder = Folder();
    const SRProcessSetup setup{1, (data[0] & 15u) + 1, 64, 4, 8, 4, {0, 0, 10, 100}};
    SRBlockOffsetArray layout;
    layout.SetupAndFill(setup.blockCount, setup.reductionFactor);
    const uint64_t expected = GetRoundedToMemmapPageSize(kSRRepFileHeaderSize) +
                              GetRoundedToMemmapPageSize(64) * layout.GetTotalCount();
    std::vector<char> bytes(data + 1, data + size);
    if ((data[0] & 0x80u) == 0) bytes.resize(expected, 0);
    {
        std::ofstream out(folder + "ZONOS-fuzz-000", std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ReadOnlyProvider provider;
    Check(provider.SetupProcess(setup, "ZONOS-fuzz") == 0);
    provider.StartProcess(kSRProcessModeOpen);
    SREquatzTables tables;
    ZGBitmap bitmap(64, 8, 0);
    ZGContext ctx = bitmap.GetContextOfBitmap();
    ctx.transform = {64.0 / 160.0, 0, 0, 8.0 / 100.0, 0, 0};
    SRDrawBlocksAsBitmap(ctx, {-1e9, -1e9, 1e9, 1e9}, provider, 0, tables);
    if (provider.NeedAccessToBlocks()) {
        for (uint32_t level = 0; level < provider.BlockLevelCount(); ++level) {
            ZTArray<const void*> blocks;
            provider.LoadBlocks(&blocks, nullptr, nullptr, 0, level, 0, 16, true);
            // Every address handed out must hold a whole block of cells.
            for (const void* block : blocks) {
                if (block != nullptr) sCellSink = static_cast<const uint16_t*>(block)[31];
            }
        }
        provider.EndAccessToBlocks();
    }
    return 0;
}
