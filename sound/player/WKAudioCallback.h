#pragma once

#include "kernel/values/ZKTimeIntv.h"
#include "sound/buffers/WTSampleBuffer.h"
#include "sound/player/WKSoundPlayer.h"
#include "sound/realtime/WKAudioSector.h"

class WKAudioMemory;
class WKProvider;
class WKSoundBandPass;

// Renders one block of a document's sound on the audio thread: from the player's previous and
// current real-time states it finds the stretches of the sounds that the block covers, reads them
// by exact copy or by resampling, routes the sound's channels to the device's, fades at starts,
// stops, zone borders and loop points, ramps the gain, runs the band-pass filter and silences the
// output channels the user muted. It works only
// in buffers, the matrix and the sector lists lent by the real-time memory: no allocation, no lock,
// no system call. The caller has entered the audio gate, so the player's provider, zones and the
// memory stay as they are for the block.
//
// At most kWKEngineSourceChannelCountMax channels of a sound are read: the pools hold no more.
class WKAudioCallback {
public:
    // Modes of the provider reads: none defined beyond the default.
    static constexpr uint32_t kModeDefault = 0;
    // The resampler's mode word: this flag with the quality in the low bits.
    static constexpr uint32_t kResampleModeFlag = 0x100;
    // The routing pattern: repeat the sound's channels over the outputs, wrap the surplus, a mono
    // sound at 0.707 to every output.
    static constexpr uint32_t kRouteDistribution = 7;

    // The memory is not owned; with realTime the resampler's quality follows
    // "Engine.ResamplingQuality", else the best quality is used.
    WKAudioCallback(WKAudioMemory* memory, bool realTime);

    // The player's new current state for a block of `elapsed` seconds.
    WKPlayableRTState UpdatePlayerRTState(WKSoundPlayer* player, double elapsed, bool reset);
    // Renders the block into out (the device format, from pool 1): true when the player was
    // playing in the previous or the current block.
    bool GrabAudioBlockOfPlayer(WTSampleBuffer<double>* out, const WKSoundPlayer& player,
                                WKSoundBandPass* bandPass);
    // Renders the loop's passes; true when some pass gave sound.
    bool GrabAudioBlockOfTrackInLoop(WTSampleBuffer<double>* buffer, const WKTrackZoneArray& zones,
                                     const WKAudioLoopDesc& loopDesc, double speed,
                                     bool exactCopyAllowed, bool* exactCopy);
    // Renders the track part [t0, t1] (reversed in time when t0 > t1); true when some zone gave
    // sound.
    bool GrabAudioBlockOfTrack(WTSampleBuffer<double>* buffer, const WKTrackZoneArray& zones,
                               const ZKTimeIntv& interval, double speed, bool exactCopyAllowed,
                               bool* exactCopy);
    // Reads one provider into the buffer's working window: the window's first frame lies
    // frameOffset (−0.5 … 0.5) frames from the source time. True on success (else the window is
    // cleared); *exactCopy tells whether it was an exact copy.
    bool GrabAudioBlockOfProvider(WTSampleBuffer<double>* buffer, double frameOffset,
                                  const WKProvider& provider, double sourceTime, double scale,
                                  double speed, uint32_t modeBits, bool exactCopyAllowed,
                                  bool* exactCopy);
    // Adds in into out over the range through a gain matrix of the working channels, filled with
    // the routing pattern.
    bool ApplyRouteMultiChannels(WTSampleBuffer<double>* out, const WTSampleBuffer<double>& in,
                                 const WKSampleRange& range);
    // The start and stop fades over the first or last ⌊"Engine.BornFadeDuration" · rate + 0.5⌋
    // frames (at most the block's).
    void ApplyOnBornBufferFadeIn(WTSampleBuffer<double>* buffer);
    void ApplyOnDeadBufferFadeOut(WTSampleBuffer<double>* buffer);
    // The frames of those fades for a buffer.
    static uint64_t BornFadeFrameCount(const WTSampleBuffer<double>& buffer);
    // Silences the output channels whose bit is set in `after`, the previous block's mask being
    // `before`: a channel muted from this block on fades out over the block's last frames, as
    // many as a stop fades, one unmuted fades in over as many first frames, and one muted in both
    // is zeros. Bits beyond the buffer's channels are ignored.
    static void ApplyChannelMutes(WTSampleBuffer<double>* buffer, uint64_t before, uint64_t after);

private:
    // Reads the provider's frames into the source pool and resamples them into the window.
    bool ResampleProvider(WTSampleBuffer<double>* buffer, const WKProvider& provider,
                          uint32_t channels, double step, int64_t p0, double phi);
    // Applies a sector's fades over the buffer's window.
    static void ApplySectorFades(WTSampleBuffer<double>* buffer, const WKAudioSector& sector);

    WKAudioMemory* const fMemory;
    const bool fRealTime;
};
