#pragma once

#include <cstdint>

#include "kernel/containers/ZTArray.h"

// The layout of a block pyramid: level 0 holds the blocks computed from the sound, and each
// block of a higher level summarises f blocks of the level below, up to a last level of one
// block. The offsets are the global index of each level's first block (all levels numbered in
// one sequence, level 0 first), followed by the total count T. The counts are exact integer
// quotients: a level of m blocks has a parent level of ⌈m / f⌉. Offsets are 64-bit, since T
// can pass 2^32 where n does not.
class SRBlockOffsetArray {
public:
    // Empties the layout and keeps f; for n ≥ 1 and f ≥ 2 fills it with 0 and the running totals
    // of the level sizes (n = 10, f = 4: 0, 10, 13, 14). Otherwise the layout stays empty.
    void SetupAndFill(uint32_t n, uint32_t f);

    uint32_t GetReductionFactor() const { return fFactor; }
    // The number of levels; 0 for an empty layout.
    uint32_t GetLevelCount() const;
    // The global index of the level's first block, and its block count; 0 beyond the levels.
    uint64_t GetLevelOffset(uint32_t level) const;
    uint32_t GetLevelBlockCount(uint32_t level) const;
    // T, the blocks of every level; 0 for an empty layout.
    uint64_t GetTotalCount() const { return fOffsets.empty() ? 0 : fOffsets.back(); }
    const ZTArray<uint64_t>& GetOffsets() const { return fOffsets; }

    // The saved flag of every block (T flags, 1 saved) when the first `computed` level-0 blocks
    // and every parent whose children are all among them are stored: the first c_k blocks of
    // level k, c_0 = computed and c_{k+1} = ⌊c_k / f⌋; all saved from the level-0 count on. Empty
    // for an empty layout.
    void ComputeIntermediateBlocksSavedFlags(ZTArray<uint8_t>* flags, uint32_t computed) const;

private:
    ZTArray<uint64_t> fOffsets;
    uint32_t fFactor = 0;
};
