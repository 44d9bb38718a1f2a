/*
 * Turns a block count into running totals of the pyramid's level sizes and answers the level
 * queries from neighbouring totals. Until SetupAndFill has built a layout, those queries give 0.
 */
#include "sound/analysis/SRBlockOffsetArray.h"

void SRBlockOffsetArray::SetupAndFill(uint32_t n, uint32_t f) {
    fOffsets.clear();
    fFactor = f;
    // With f = 1 a level of several blocks would never shrink and the loop would not end.
    if (n == 0 || f <= 1) return;
    uint64_t total = 0;
    uint64_t level = n;
    fOffsets.push_back(0);
    for (;;) {
        total += level;
        fOffsets.push_back(total);
        if (level <= 1) break;
        // Exact: the quotient in doubles can fall below a whole number it should reach.
        level = (level + f - 1) / f;
    }
}

uint32_t SRBlockOffsetArray::GetLevelCount() const {
    return fOffsets.size() < 2 ? 0 : static_cast<uint32_t>(fOffsets.size() - 1);
}

uint64_t SRBlockOffsetArray::GetLevelOffset(uint32_t level) const {
    return level < GetLevelCount() ? fOffsets[level] : 0;
}

uint32_t SRBlockOffsetArray::GetLevelBlockCount(uint32_t level) const {
    return level < GetLevelCount() ? static_cast<uint32_t>(fOffsets[level + 1] - fOffsets[level])
                                   : 0;
}

void SRBlockOffsetArray::ComputeIntermediateBlocksSavedFlags(ZTArray<uint8_t>* flags,
                                                             uint32_t computed) const {
    flags->clear();
    const uint32_t levels = GetLevelCount();
    if (levels == 0) return;
    // Handled apart because a last parent may have fewer than f children: 10 / 4 rounds down to 2,
    // yet level 1 has 3 blocks.
    const bool complete = computed >= GetLevelBlockCount(0);
    flags->assign(GetTotalCount(), complete ? 1 : 0);
    if (complete) return;
    uint64_t saved = computed;
    for (uint32_t level = 0; level < levels && saved > 0; ++level) {
        std::fill_n(flags->begin() + static_cast<std::ptrdiff_t>(fOffsets[level]), saved, 1);
        // With n = 10, f = 4 and computed = 9, the levels get 9, 2 and 0 flags.
        saved /= fFactor;
    }
}
