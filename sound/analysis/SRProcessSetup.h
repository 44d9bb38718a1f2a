#pragma once

#include <cstdint>

#include "graphics/geometry/ZGRect.h"

// What an analysis is: its channels and pyramid, the picture size of one block and the map
// bounds of the first level-0 block. Compared as raw memory, so that two set-ups are equal only
// when every bit is (0.0 and −0.0 differ).
struct SRProcessSetup {
    uint32_t channelCount = 0;
    uint32_t blockCount = 0;       // n, the level-0 blocks
    uint32_t blockMemorySize = 0;  // bytes of data in one block
    uint32_t reductionFactor = 0;  // f, children per parent block
    uint32_t blockCtxWidth = 0;    // picture columns of one block
    uint32_t blockCtxHeight = 0;   // picture rows of one block
    ZGRect firstBlockBounds;       // map bounds of the first level-0 block

    // The channel count, n and the block memory size are not 0, f > 1, the context width is a
    // non-zero multiple of f and x1 > x0.
    bool IsValid() const;
    bool IsEqual(const SRProcessSetup& other) const;
    // The map rectangle of all level-0 blocks side by side.
    ZGRect GetGlobalBlocksMapBounds() const;
};
static_assert(sizeof(SRProcessSetup) == 56, "the set-up is compared as raw memory: no padding");

inline constexpr SRProcessSetup kSRNullProcessSetup{};

// What StartProcess may do: only open the repository files that exist, or also compute what is
// missing.
using SRProcessMode = uint32_t;
inline constexpr SRProcessMode kSRProcessModeOpen = 0;
inline constexpr SRProcessMode kSRProcessModeCompute = 1;

// GetProcessState's answers.
inline constexpr uint32_t kSRProcessStateNone = 1;        // nothing open
inline constexpr uint32_t kSRProcessStateIncomplete = 2;  // open, not complete, not running
inline constexpr uint32_t kSRProcessStateRunning = 3;
inline constexpr uint32_t kSRProcessStateComplete = 4;
