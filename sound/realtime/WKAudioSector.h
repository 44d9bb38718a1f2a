#pragma once

#include <cstdint>

#include "kernel/containers/ZTArray.h"
#include "kernel/values/ZKConstants.h"
#include "kernel/values/ZKTimeIntv.h"

// One stretch of an audio block as the block renderer plays it: where it comes from, where it lies
// in the block and how it fades. A plain value; kWKNullAudioSector is all zero.
struct WKAudioSector {
    // The zone it comes from (zone sectors).
    uint32_t zoneIndex = 0;
    // The stretch on the track's time line, seconds (zone sectors).
    ZKTimeIntv localIntv;
    // The stretch of the play interval to read, seconds (loop sectors).
    ZKTimeIntv sourceIntv;
    // Where it lies in the block, as fractions 0 … 1 of the block.
    ZKNormIntv blockPart;
    // The part of the block where it fades in, and the fade curve's positions at its ends.
    ZKNormIntv fadeInPart;
    ZKNormIntv fadeInRamp;
    // The same for the fade-out.
    ZKNormIntv fadeOutPart;
    ZKNormIntv fadeOutRamp;
    // The block part is [0, 1].
    bool wholeBlock = false;
    bool hasFadeIn = false;
    bool hasFadeOut = false;

    friend bool operator==(const WKAudioSector&, const WKAudioSector&) = default;
};

inline constexpr WKAudioSector kWKNullAudioSector{};

// The sectors of one block, in block order: those of the zones, and those of a loop's passes.
using WKAudioZoneDesc = ZTArray<WKAudioSector>;
using WKAudioLoopDesc = ZTArray<WKAudioSector>;
