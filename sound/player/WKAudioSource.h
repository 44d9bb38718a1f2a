#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "kernel/containers/ZTArray.h"
#include "sound/buffers/WTSampleBuffer.h"
#include "sound/descriptions/WKAudioInfo.h"
#include "sound/player/WKAudioCallback.h"
#include "sound/player/WKAudioSourceOwner.h"
#include "sound/player/WKSoundPlayer.h"
#include "sound/realtime/WKAudioMemory.h"
#include "sound/realtime/WKSoundBandPass.h"

class WKAudioGate;

// The real-time side of one Score: its sound player, band-pass filter, real-time memory and block
// renderer, and the per-channel peaks of the last block. The main thread prepares and releases it
// with the device's block format and binds the player to the owner's sound; the audio thread asks
// it for the next block.
//
// Threads: what a block reads (the prepared flag, the memory, the player's provider and zones, the
// filter's buffers) changes only through the audio gate: the main side allocates while the source
// is not prepared (a block then touches nothing but the flag), raises the flag inside the closed
// gate, and on release lowers it inside the closed gate before freeing anything. The levels and
// the overflow flag are atomics that the audio thread writes once per block.
class WKAudioSource {
public:
    // Not prepared, no sound; the owner is not owned. The gate is the process's unless a test
    // gives its own.
    explicit WKAudioSource(const WKAudioSourceOwner& owner, WKAudioGate* gate = nullptr);
    // Releases what a prepare left.
    ~WKAudioSource();
    WKAudioSource(const WKAudioSource&) = delete;
    WKAudioSource& operator=(const WKAudioSource&) = delete;

    // Main thread. Nothing (true) when prepared with the same channels, block frames and rate.
    // Otherwise releases, then prepares the memory, the player and the filter for the format, one
    // level 0 per device channel and a clear overflow flag, and logs the format unless the owner
    // is not registered. False, released, for an invalid format or a refused allocation.
    bool PrepareAudioResources(const WKAudioInfo& deviceInfo);
    // Main thread. Nothing when not prepared; otherwise keeps blocks out from here on (waiting for
    // one in progress through the gate), then frees the filter's, the player's and the memory's
    // buffers, empties the levels and logs unless the owner is not registered.
    void ReleaseAudioResources();
    // Main thread. Nothing unless the owner mixes audio. Registers the owner's sound path with the
    // provider manager as the file is on disk (WKProviderMgr::RegisterProviderAsOnDisk) and
    // attaches its provider (none for an empty path) through the gate, its interval renewed when
    // the provider was described again since; with waitAgain, waits once more for a block in
    // progress; then asks the manager to load every sound not loaded yet.
    void SynchronizeWithDoc(bool waitAgain);

    // Audio thread. Renders the next block of the prepared format (the frame count asked is not
    // used) and sets *block to it; null when not prepared or while the gate is closed. The block
    // stays valid until the next call, but a release may free it: a caller reads it within its own
    // entry of the gate, as the document manager's mix does. Levels are measured before clipping;
    // a block with a sample beyond ±1 sets the overflow flag and is clipped to [−1, 1]. A block
    // that did not play is zeros, with zero levels and no overflow. No allocation, lock or system
    // call.
    void GetNextAudioBlock(WTSampleBuffer<double>** block, uint64_t frames);

    uint32_t OwnerID() const { return fOwnerID; }
    bool IsAudioEnabled() const { return fAudioEnabled; }
    bool IsPrepared() const { return fPrepared; }
    WKSoundPlayer& Player() { return fPlayer; }
    const WKSoundPlayer& Player() const { return fPlayer; }
    WKSoundBandPass& BandPass() { return fBandPass; }

    // What the last block gave, written by the audio thread and read on the main thread: whether
    // it played, the peak of each device channel (0 beyond them) and whether a sample exceeded ±1.
    bool IsLastBlockAudible() const { return fLastAudible.load(std::memory_order_relaxed); }
    uint32_t LevelCount() const { return fLevelCount; }
    double GetLevel(uint32_t channel) const;
    bool IsOverflow() const { return fOverflow.load(std::memory_order_relaxed); }

private:
    void ClearLevels();

    const uint32_t fOwnerID;
    const bool fAudioEnabled;
    const bool fVerbose;
    const WKAudioSourceOwner& fOwner;
    WKAudioGate& fGate;

    WKSoundBandPass fBandPass;
    WKSoundPlayer fPlayer;
    WKAudioMemory fMemory;
    WKAudioCallback fCallback;

    // Written only inside the closed gate; everything below it is touched by blocks only while
    // it is set.
    bool fPrepared = false;
    WKAudioInfo fFormat;
    // The audio thread's measure of the last block, then published to the atomics.
    ZTArray<double> fBlockLevels;
    std::unique_ptr<std::atomic<double>[]> fLevels;
    uint32_t fLevelCount = 0;
    std::atomic<bool> fOverflow{false};
    std::atomic<bool> fLastAudible{false};
};
