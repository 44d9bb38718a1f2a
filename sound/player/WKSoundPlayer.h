#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "kernel/files/ZKFilePath.h"
#include "kernel/text/ZKString.h"
#include "kernel/values/ZKTimeIntv.h"
#include "sound/buffers/WTSampleBuffer.h"
#include "sound/descriptions/WKAudioInfo.h"
#include "sound/player/WKSoundScrubber.h"
#include "sound/player/WKTrackZone.h"

class WKAudioGate;
class WKProvider;
class WKSoundBandPass;

// The real-time state of one audio block, computed from the player's user side once per block.
// A plain value; kWKNullPlayableRTState is all zero.
struct WKPlayableRTState {
    // Not muted and the speed's magnitude above kWKEngineSpeedEpsilon.
    bool audible = false;
    // Play, scrub, rewind or fast forward is on.
    bool playing = false;
    bool scrubbing = false;
    // The loop is on and neither scrubbing, rewinding nor fast-forwarding.
    bool looping = false;
    // The block reached the end of the play interval.
    bool endReached = false;
    // The effective signed speed and the linear gain of the block.
    double speed = 0.0;
    double gain = 0.0;
    // The play interval, seconds: the time selection, or the whole sound when it is empty.
    double begin = 0.0;
    double end = 0.0;
    // Where the block starts and where the next one starts, seconds.
    double time = 0.0;
    double nextTime = 0.0;
    // The outputs the user muted, one bit per device channel from bit 0.
    uint64_t mutedChannels = 0;

    friend bool operator==(const WKPlayableRTState&, const WKPlayableRTState&) = default;
};

inline constexpr WKPlayableRTState kWKNullPlayableRTState{};

// The transport of one document's sound. The main thread changes the user side (play, scrub, loop,
// mute, volume, speed, rewind and fast forward, the play position, the selections); once per block
// the audio thread turns it into a WKPlayableRTState, keeping the previous block's beside it so
// that the renderer sees starts and stops.
//
// Threads: every field of the user side is an atomic, written by the main thread and read once per
// block by the audio thread (relaxed), the channel mask included, so that a mute reaches the next
// block without the change counter; the audio thread writes back the play position, the
// rewind/forward and scrub speeds, and the play, rewind and forward flags when the end is reached.
// A seek is a pending value that the audio thread takes by exchange, so a seek made while a block
// runs is taken by the next one. The attached provider, the zones and the scrubber are replaced
// only through the audio gate (made before it closes, freed after it reopens); the audio thread
// reads them only inside a block that entered the gate.
class WKSoundPlayer {
public:
    // The speed steps; the leading 0 is only a floor for stepping up.
    static constexpr double kSpeeds[16] = {0.0, 0.125,     1.0 / 6.0, 0.2, 0.25, 1.0 / 3.0,
                                           0.5, 2.0 / 3.0, 1.0,       1.5, 2.0,  3.0,
                                           4.0, 5.0,       6.0,       8.0};

    // Loop from "Player.DefaultLoopMode", gain 1, speed 1, both states null, no provider. The
    // filter (not owned, may be null) receives the frequency selection; the gate is the process's
    // unless a test gives its own.
    explicit WKSoundPlayer(WKSoundBandPass* bandPass = nullptr, WKAudioGate* gate = nullptr);
    // Gives up the hold on the attached provider.
    ~WKSoundPlayer();
    WKSoundPlayer(const WKSoundPlayer&) = delete;
    WKSoundPlayer& operator=(const WKSoundPlayer&) = delete;

    // The attached sound; empty or zero values without one (main thread).
    bool IsValidSoundFile() const;
    ZKFilePath SoundPath() const;
    ZKString SoundName() const;
    WKAudioInfo SoundInfo() const;
    double SoundDuration() const;
    uint32_t SoundChannelCount() const;
    uint64_t SoundFrameCount() const;
    double SoundSampleRate() const;
    ZKString GetStatusName() const;
    ZKString GetStatusInfo() const;
    ZKString GetStatusNameAndTime() const;
    ZKString GetStatusNameAndInfo() const;

    // The user's requests (main thread): true when something changed, and then the change counter
    // has been incremented (not by the mute-mask setters). Values that are not finite are refused:
    // false, and nothing changes.
    //
    // A play, scrub, rewind or fast forward that starts from a stop first looks at the attached
    // sound's file (WKProviderMgr::FollowFileOnDisk): one that another program changed is read
    // again and the sound interval renewed before anything plays. When the attached sound cannot
    // be read (its file is missing or no reader takes it) the start is refused (false, nothing
    // changes) and counted (GetRefusedStartCount), so that no silence plays in its place.
    bool SetUserPlay(bool play);
    bool DoUserTogglePlay();
    bool DoUserRewind();
    bool DoUserForward();
    bool SetUserScrubMode(bool scrub);
    bool SetUserLoop(bool loop);
    bool SetUserMute(bool mute);
    bool SetUserVolume(double dB);
    bool SetUserGain(double gain);
    bool SetUserSpeed(double speed);
    bool DoUserSpeedSens();
    bool DoUserSpeedMoreOrLess(int n);
    // While scrubbing, the time is the scrub's target, taken into the sound interval.
    bool SetUserTime(double t);
    bool DoUserToBegin();
    bool DoUserToEnd();
    bool IsUserMutedChannel(uint32_t channel) const;
    bool SetUserMutedChannel(uint32_t channel, bool muted);
    bool SetUserMutedChannels(bool muted);
    // Unless exact, a selection shorter than "Player.MinSelDuration" is widened about its middle;
    // a reversed or empty one becomes (0, 0); each end is clamped into the sound interval.
    bool SetTimeSelection(const ZKTimeIntv& interval, bool exact);
    // Hands the band to the filter; false without one.
    bool SetFreqSelection(double low, double high);

    // Attaches the provider (null: none), holding it and letting go of the previous one; nothing
    // when it has the same identifier and has not been described again since it was attached (a
    // sound replaced under it renews the interval, keeping the hold). The sound interval becomes
    // [0, duration], the selection is clamped into it and the zones become one zone over the
    // whole sound. Main thread.
    void SetAttachedProvider(WKProvider* provider);
    WKProvider* GetAttachedProvider() const { return fProvider; }
    // The zones of the track; read by the audio thread inside a block.
    const WKTrackZoneArray& Zones() const { return *fZones; }

    bool IsUserPlay() const { return fPlay.load(std::memory_order_relaxed); }
    bool IsUserScrub() const { return fScrub.load(std::memory_order_relaxed); }
    bool IsUserRewind() const { return fRewind.load(std::memory_order_relaxed); }
    bool IsUserForward() const { return fForward.load(std::memory_order_relaxed); }
    bool IsUserLoop() const { return fLoop.load(std::memory_order_relaxed); }
    bool IsUserMute() const { return fMute.load(std::memory_order_relaxed); }
    double GetUserVolume() const { return fVolume.load(std::memory_order_relaxed); }
    double GetUserGain() const { return fGain.load(std::memory_order_relaxed); }
    double GetUserSpeed() const { return fSpeed.load(std::memory_order_relaxed); }
    double GetUserTime() const;
    double GetRwdFwdSpeed() const { return fRwdFwdSpeed.load(std::memory_order_relaxed); }
    ZKTimeIntv GetTimeSelection() const;
    ZKTimeIntv GetSoundInterval() const;
    uint64_t GetUserMutedChannels() const { return fMutedChannels.load(std::memory_order_relaxed); }
    uint32_t GetChangeCounter() const { return fCounter.load(std::memory_order_relaxed); }
    // Whether play, scrub, rewind or fast forward is on.
    bool IsStarted() const;
    // The starts refused so far because the attached sound cannot be read (main thread).
    uint32_t GetRefusedStartCount() const { return fRefusedStarts; }

    // Audio thread, once per block of `elapsed` seconds: the new current state; the previous one
    // keeps the last block's (the null state with reset). A scrubbing block's times lie within
    // the sound interval.
    WKPlayableRTState ComputeRTCurrState(double elapsed, bool reset);
    const WKPlayableRTState& PreviousRTState() const { return fPrevState; }
    const WKPlayableRTState& CurrentRTState() const { return fCurrState; }

private:
    void Changed() { fCounter.fetch_add(1, std::memory_order_relaxed); }
    // Before a start from a stop: follows the attached sound's file on disk and renews the
    // attachment when it was read again; false, the refusal counted, when the sound cannot be
    // read.
    bool FollowSoundBeforeStart();
    // Turns the mode (rewind or fast forward) over and the other off; a mode turning on starts at
    // the playing speed (at least 0.1), or at 1 from a stop. False when a start from a stop is
    // refused.
    bool ToggleRwdFwd(std::atomic<bool>* mode, std::atomic<bool>* other);
    // The selection, or the sound interval when the selection is empty.
    ZKTimeIntv PlayInterval() const;
    WKPlayableRTState ComputeNewState(double elapsed, double time, bool reposition) const;
    double ClampIntoSound(double t) const;
    // Replaces the scrubber under the gate; the old one is deleted after it reopens.
    void SwapScrubber(std::unique_ptr<WKSoundScrubber> scrubber);

    WKSoundBandPass* const fBandPass;
    WKAudioGate& fGate;

    // Replaced only through the gate.
    WKProvider* fProvider = nullptr;
    // The provider's description stamp when it was attached.
    uint32_t fProviderStamp = 0;
    std::unique_ptr<WKTrackZoneArray> fZones;
    std::unique_ptr<WKSoundScrubber> fScrubber;

    // User side.
    std::atomic<uint32_t> fCounter;
    std::atomic<bool> fPlay{false};
    std::atomic<bool> fScrub{false};
    std::atomic<bool> fRewind{false};
    std::atomic<bool> fForward{false};
    std::atomic<bool> fLoop{false};
    std::atomic<bool> fMute{false};
    std::atomic<double> fVolume{0.0};
    std::atomic<double> fGain{1.0};
    std::atomic<double> fSpeed{1.0};
    std::atomic<double> fUserTime{0.0};
    // The seek the next block takes (NaN: none).
    std::atomic<double> fPendingTime;
    std::atomic<double> fSelBegin{0.0};
    std::atomic<double> fSelEnd{0.0};
    std::atomic<double> fSoundBegin{0.0};
    std::atomic<double> fSoundEnd{0.0};
    std::atomic<uint64_t> fMutedChannels{0};
    std::atomic<double> fRwdFwdSpeed{0.0};
    std::atomic<double> fScrubSpeed{0.0};
    std::atomic<bool> fScrubberActive{false};
    // The gain of "Player.VolumeMax", computed at the first SetUserGain.
    double fGainMax = -1.0;
    uint32_t fRefusedStarts = 0;

    // Audio thread.
    WKPlayableRTState fPrevState;
    WKPlayableRTState fCurrState;
};
