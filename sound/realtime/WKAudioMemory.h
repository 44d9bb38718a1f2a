#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "sound/buffers/WTSampleBuffer.h"
#include "sound/descriptions/WKAudioInfo.h"
#include "sound/realtime/WKAudioSector.h"
#include "sound/signal/WKGainMatrix.h"

// Everything that rendering one document's audio block can need, allocated when the device's
// block format is known, so that the audio thread never allocates: five pools of double buffers,
// one gain matrix and the two sector lists of the block renderer. Buffers and the matrix are lent
// by counters: retaining takes the next free one of a pool, releasing gives the last one back
// (in the reverse order of retaining), and every count is back at 0 at the end of each block.
//
// Prepared and released on the main thread while the audio thread keeps out; lent and given back
// only on the audio thread, without locks.
//
// With c device channels, N frames a block, B the resampler's border (28 frames) and 16 the most
// channels a sound brings, the pools hold:
//   1: 2 buffers of c × N        the output block, the band-pass filter's dry copy
//   2: 3 buffers of c × N        the player's rendering buffer and scratch buffers like it
//   3: 1 buffer of 16 × N        the track renderer's per-zone buffer
//   4: 1 buffer of 16 × (4N+2B)  a provider's source frames, all channels at once
//   5: 1 buffer of 1 × (64N+2B)  a provider's source frames, one channel at a time
class WKAudioMemory {
public:
    static constexpr int kPoolFirst = 1;
    static constexpr int kPoolLast = 5;

    // The pools' buffers (empty, each carrying its pool number as its user flag), the matrix and
    // the sector lists with their minimum room; no format.
    WKAudioMemory();
    ~WKAudioMemory();
    WKAudioMemory(const WKAudioMemory&) = delete;
    WKAudioMemory& operator=(const WKAudioMemory&) = delete;

    // Stores the device's block format and allocates every buffer (zeroed) and the matrix for it,
    // and room in the loop sector list for the block length (see LoopSectorReserve). False, with
    // everything released, for an invalid format or a refused allocation. Nothing may be lent.
    bool PrepareAudioResources(const WKAudioInfo& deviceInfo);
    // Empties both sector lists, frees every buffer and the matrix (they stay in their pools),
    // clears the format and the counts.
    void ReleaseAudioResources();

    // The prepared format (invalid when released).
    const WKAudioInfo& DeviceInfo() const { return fDeviceInfo; }
    // The frames each buffer of the pool holds (0 when released or for no pool).
    uint64_t PoolFrameCount(int pool) const;
    // The buffers the pool holds, and how many are lent now (0 for no pool).
    uint32_t PoolBufferCount(int pool) const;
    uint32_t RetainedCount(int pool) const;

    // The next buffer of the pool, its working channel count and windows reset, counted as lent.
    // Null for a pool number outside 1 … 5, before prepare, or when every buffer of the pool is
    // lent (the caller renders silence).
    WTSampleBuffer<double>* RetainWorkingBuffer(int pool);
    // The next buffer of the pool of the given one, addressing the same channels and windows of
    // the block. Null as RetainWorkingBuffer.
    WTSampleBuffer<double>* RetainWorkingBufferSameAs(const WTSampleBuffer<double>& buffer);
    // Gives back a buffer of a pool (the last one lent); a buffer of no pool, or null, is ignored.
    void ReleaseWorkingBuffer(WTSampleBuffer<double>* buffer);

    // The matrix, cleared to 0 × 0, or resized to outputs × inputs zeros (at most the device's
    // channels × 16), counted as lent. Null before prepare, when it is lent already, or for a
    // shape beyond its capacity.
    WKGainMatrix* RetainWorkingGainMatrix();
    WKGainMatrix* RetainWorkingGainMatrix(uint32_t outputs, uint32_t inputs);
    // Gives the matrix back; anything else is ignored.
    void ReleaseWorkingGainMatrix(WKGainMatrix* matrix);

    // True when nothing is lent: every pool's count and the matrix count are 0.
    bool AreAllWorkingBuffersAndMatrixesReleased() const;
    // The end-of-block check: asserts AreAllWorkingBuffersAndMatrixesReleased in debug builds
    // (the test builds); nothing in release builds.
    void DebugAssertAllWorkingBuffersAndMatrixesAreReleased() const;

    // The block renderer's sector lists; their room is reserved so that filling them on the audio
    // thread does not allocate.
    WKAudioZoneDesc& ZoneSectors() { return fZoneSectors; }
    WKAudioLoopDesc& LoopSectors() { return fLoopSectors; }

    // The loop sectors one block of the given length and rate can need: ⌈16 / 0.0005 s · frames /
    // rate⌉ + 35 (the fastest speed through the shortest loop window), at least 350 and at most
    // 65536; 350 without a positive rate.
    static uint32_t LoopSectorReserve(uint64_t frames, double rate);

private:
    struct Pool {
        std::vector<std::unique_ptr<WTSampleBuffer<double>>> buffers;
        uint32_t retained = 0;
    };
    const Pool* PoolAt(int pool) const;
    Pool* PoolAt(int pool);

    WKAudioInfo fDeviceInfo;
    std::array<Pool, kPoolLast> fPools;
    WKGainMatrix fMatrix;
    uint32_t fMatrixRetained = 0;
    WKAudioZoneDesc fZoneSectors;
    WKAudioLoopDesc fLoopSectors;
};
