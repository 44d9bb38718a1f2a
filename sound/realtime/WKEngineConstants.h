#pragma once

#include <cstdint>

// The fixed limits and durations of the real-time engine, shared by the player, the scrubbers,
// the block renderer and the memory pools that are sized for them.

// The most channels a sound may bring.
inline constexpr uint32_t kWKEngineSourceChannelCountMax = 16;
// The largest ratio of source frames to device frames that rendering reads from one provider.
inline constexpr uint32_t kWKEngineSourceResampleRatioMax = 64;
// A speed within this of 0 counts as stopped.
inline constexpr double kWKEngineSpeedEpsilon = 0.001;
// The shortest span the renderer plays, in seconds.
inline constexpr double kWKEngineSpanDurMin = 0.0001;
// The shortest loop window, in seconds.
inline constexpr double kWKEngineLoopWindowDurMin = 0.0005;
// Exact copies (no resampling) only for play intervals longer than this, in seconds.
inline constexpr double kWKEngineTrueCopySpanDurMin = 0.5;

// A scrubber this close to its target (seconds) snaps onto it.
inline constexpr double kWKEngineScratchStopDur = 0.001;
// A scrubbing speed above this magnitude stops scrubbing.
inline constexpr double kWKEngineScratchSpeedMax = 32.0;
// The number of 256-frame blocks per second at 44100 Hz: smoothing factors are given per such
// block and raised to this power times a block's duration.
inline constexpr double kWKEngineSmoothingBlocksPerSecond = 172.265625;

// The largest play speed the preferences allow; with the shortest loop window it bounds how many
// loop sectors one block can need.
inline constexpr double kWKEngineSpeedMax = 16.0;
// Room for loop sectors: at least the minimum, ⌈kWKEngineSpeedMax / kWKEngineLoopWindowDurMin ·
// block duration⌉ plus the margin, at most the maximum.
inline constexpr uint32_t kWKEngineLoopSectorReserveMin = 350;
inline constexpr uint32_t kWKEngineLoopSectorReserveMargin = 35;
inline constexpr uint32_t kWKEngineLoopSectorReserveMax = 65536;
// Room for zone sectors.
inline constexpr uint32_t kWKEngineZoneSectorReserve = 350;
