/*
 * Turns a user's transport requests into one state per audio block. Requests are stored in relaxed
 * atomics and, mute masks apart, counted as changes; a start from a stop first checks the attached
 * sound's file. ComputeRTCurrState then takes a pending seek, advances the scrub or the rewind
 * ramp, has ComputeNewState work out where the block begins and ends, and writes the position and
 * any stop back for the user side to read. What the audio thread reaches through pointers
 * (provider, zones, scrubber) is exchanged only with the gate closed, so a block sees either the
 * old set or the new one.
 */
#include "sound/player/WKSoundPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "kernel/values/ZKConstants.h"
#include "sound/providers/WKProvider.h"
#include "sound/providers/WKProviderMgr.h"
#include "sound/realtime/WKAudioGate.h"
#include "sound/realtime/WKEngineConstants.h"
#include "sound/realtime/WKSoundBandPass.h"
#include "sound/settings/WKSoundSettings.h"

namespace {

// NaN can mark "no seek" because SetUserTime refuses values that are not finite. It has to be
// tested with isnan, since NaN compares unequal even to itself.
constexpr double kNoSeek = std::numeric_limits<double>::quiet_NaN();
// Rewind and fast forward grow by 2 % per 256-frame block at 44100 Hz.
constexpr double kRwdFwdGrowth = 1.02;
// The ramp multiplies, so a start from speed 0 would stay at 0 for ever; this floor gives it
// something to grow from.
constexpr double kRwdFwdSpeedMinFromPlay = 0.1;
constexpr uint64_t kAllChannelsMuted = 0xFFFF;

// At or below the floor the gain is exactly 0, true silence and not just a small number. Above it,
// 0 dB gives 1 and -6 dB gives 10^-0.3, about 0.501.
double GainFromVolume(double dB, double volumeMin) {
    return dB > volumeMin ? std::pow(10.0, 0.05 * dB) : 0.0;
}

// The inverse of GainFromVolume. Comparing with the floor's own gain first keeps a gain of 0 away
// from log10, which would return minus infinity; 0.5 gives about -6.02 dB.
double VolumeFromGain(double gain, double volumeMin) {
    return gain > std::pow(10.0, 0.05 * volumeMin) ? 20.0 * std::log10(gain) : volumeMin;
}

// x mod L for the loop: fmod for x ≥ 0, L − fmod(−x, L) below.
double LoopModulo(double x, double length) {
    // With L = 4, x = 5 gives 1 and x = -1 gives 4 - 1 = 3. The length must be above 0, because
    // fmod by 0 is NaN; ComputeNewState drops the loop for an empty interval before it calls this.
    return x >= 0.0 ? std::fmod(x, length) : length - std::fmod(-x, length);
}

}  // namespace

// The zones start as an empty array, not a null pointer, because Zones() dereferences it without a
// test. The default loop mode is read here once; afterwards only SetUserLoop changes the loop.
WKSoundPlayer::WKSoundPlayer(WKSoundBandPass* bandPass, WKAudioGate* gate)
    : fBandPass(bandPass),
      fGate(gate != nullptr ? *gate : WKAudioGate::sShared),
      fZones(std::make_unique<WKTrackZoneArray>()),
      fCounter(kZKNullStampSync),
      fLoop(WKSoundSettings::sShared.GetPlayer().defaultLoopMode),
      fPendingTime(kNoSeek) {}

WKSoundPlayer::~WKSoundPlayer() {
    // The gate is not closed here, so the audio thread must have stopped using this player before
    // it is destroyed.
    if (fProvider != nullptr) fProvider->Unhold();
}

bool WKSoundPlayer::IsValidSoundFile() const {
    return fProvider != nullptr && fProvider->GetFileInfo().valid != 0;
}

ZKFilePath WKSoundPlayer::SoundPath() const {
    return fProvider != nullptr ? fProvider->GetFilePath() : ZKFilePath();
}

ZKString WKSoundPlayer::SoundName() const {
    return fProvider != nullptr ? fProvider->GetName() : ZKString();
}

WKAudioInfo WKSoundPlayer::SoundInfo() const {
    return fProvider != nullptr ? fProvider->GetBestInfo() : WKAudioInfo();
}

double WKSoundPlayer::SoundDuration() const {
    return SoundInfo().duration;
}

uint32_t WKSoundPlayer::SoundChannelCount() const {
    return SoundInfo().channelCount;
}

uint64_t WKSoundPlayer::SoundFrameCount() const {
    return SoundInfo().frameCount;
}

double WKSoundPlayer::SoundSampleRate() const {
    return SoundInfo().sampleRate;
}

ZKString WKSoundPlayer::GetStatusName() const {
    return SoundName();
}

ZKString WKSoundPlayer::GetStatusInfo() const {
    return fProvider != nullptr ? fProvider->GetFormatString() : ZKString();
}

ZKString WKSoundPlayer::GetStatusNameAndTime() const {
    return fProvider != nullptr ? fProvider->GetNameAndDurationString() : ZKString();
}

ZKString WKSoundPlayer::GetStatusNameAndInfo() const {
    return fProvider != nullptr ? fProvider->GetNameAndFormatString() : ZKString();
}

bool WKSoundPlayer::IsStarted() const {
    return IsUserPlay() || IsUserScrub() || IsUserRewind() || IsUserForward();
}

// Without a provider the start is allowed: there is no file to check, and the transport then runs
// over an empty interval.
bool WKSoundPlayer::FollowSoundBeforeStart() {
    if (fProvider == nullptr) return true;
    if (WKProviderMgr::sShared.FollowFileOnDisk(fProvider) == WKProviderMgr::kFollowReread) {
        // The identifier is the same, so the attachment is renewed only because the description
        // stamp differs; that brings in the new duration and clamps the selection to it.
        SetAttachedProvider(fProvider);
    }
    // Asked after the reread, which may itself have failed or have cured an earlier error.
    if (fProvider->GetError() == WKProvider::kErrorNone) return true;
    ++fRefusedStarts;
    return false;
}

bool WKSoundPlayer::SetUserPlay(bool play) {
    // Asking for the play state already set still counts as a request while rewinding or
    // fast-forwarding, since it ends that mode: SetUserPlay(true) during a rewind over play
    // returns to plain play.
    if (play == IsUserPlay() && !IsUserRewind() && !IsUserForward()) return false;
    if (play && !IsStarted() && !FollowSoundBeforeStart()) return false;
    fPlay.store(play, std::memory_order_relaxed);
    fRewind.store(false, std::memory_order_relaxed);
    fForward.store(false, std::memory_order_relaxed);
    Changed();
    return true;
}

bool WKSoundPlayer::DoUserTogglePlay() {
    // When nothing is started the play flag is off, so the toggle can only be a start and the file
    // check applies.
    if (!IsStarted() && !FollowSoundBeforeStart()) return false;
    // During rewind or fast forward the toggle means "play from here", even if play was off
    // before; it does not stop the transport.
    if (IsUserRewind() || IsUserForward()) {
        fRewind.store(false, std::memory_order_relaxed);
        fForward.store(false, std::memory_order_relaxed);
        fPlay.store(true, std::memory_order_relaxed);
    } else {
        fPlay.store(!IsUserPlay(), std::memory_order_relaxed);
    }
    Changed();
    return true;
}

bool WKSoundPlayer::DoUserRewind() {
    return ToggleRwdFwd(&fRewind, &fForward);
}

bool WKSoundPlayer::DoUserForward() {
    return ToggleRwdFwd(&fForward, &fRewind);
}

bool WKSoundPlayer::ToggleRwdFwd(std::atomic<bool>* mode, std::atomic<bool>* other) {
    // Turning a mode off leaves the play flag alone, so a sound that was playing goes on at its
    // own speed and one that was stopped stops again.
    const bool on = !mode->load(std::memory_order_relaxed);
    if (on && !IsStarted() && !FollowSoundBeforeStart()) return false;
    if (on) {
        // Only the magnitude is kept, because ComputeNewState gives rewind its minus sign. Playing
        // at -2 starts the ramp at 2, playing at 0.05 starts it at 0.1, and a start from a stop at
        // 1. Going straight from one mode to the other restarts the ramp as well.
        const double speed =
            IsUserPlay() ? std::max(kRwdFwdSpeedMinFromPlay, std::fabs(GetUserSpeed())) : 1.0;
        fRwdFwdSpeed.store(speed, std::memory_order_relaxed);
    }
    mode->store(on, std::memory_order_relaxed);
    other->store(false, std::memory_order_relaxed);
    Changed();
    return true;
}

void WKSoundPlayer::SwapScrubber(std::unique_ptr<WKSoundScrubber> scrubber) {
    {
        // The audio thread calls the scrubber through the plain pointer, so pointer, speed and
        // flags change together while no block is inside the gate. A block therefore finds fScrub
        // set only when there is a scrubber behind it.
        WKAudioGateClosed closed(fGate);
        std::swap(fScrubber, scrubber);
        // A new scrub must not begin at the speed the last one ended with.
        fScrubSpeed.store(0.0, std::memory_order_relaxed);
        fScrubberActive.store(fScrubber != nullptr && fScrubber->IsActive(),
                              std::memory_order_relaxed);
        fScrub.store(fScrubber != nullptr, std::memory_order_relaxed);
    }
    // `scrubber` now holds the old one, deleted here with the gate open again.
}

bool WKSoundPlayer::SetUserScrubMode(bool scrub) {
    if (scrub == IsUserScrub()) return false;
    if (scrub && !IsStarted() && !FollowSoundBeforeStart()) return false;
    // The scrubber starts from GetUserTime, so a seek that no block has taken yet is honoured. The
    // play flag is not touched: a sound that played before the scrub plays on after it.
    SwapScrubber(scrub ? WKSoundScrubber::NewScrubber(
                             WKSoundSettings::sShared.GetPlayer().scratchEnabled, GetUserTime())
                       : nullptr);
    Changed();
    return true;
}

bool WKSoundPlayer::SetUserLoop(bool loop) {
    if (loop == IsUserLoop()) return false;
    fLoop.store(loop, std::memory_order_relaxed);
    Changed();
    return true;
}

bool WKSoundPlayer::SetUserMute(bool mute) {
    if (mute == IsUserMute()) return false;
    fMute.store(mute, std::memory_order_relaxed);
    Changed();
    return true;
}

bool WKSoundPlayer::SetUserVolume(double dB) {
    if (!std::isfinite(dB)) return false;
    const WKSoundSettings::Player settings = WKSoundSettings::sShared.GetPlayer();
    // std::clamp is undefined when the upper limit is below the lower one, so a maximum set under
    // the minimum collapses to the minimum. The test for a change comes after clamping: a request
    // beyond the maximum, made when already there, returns false.
    dB = std::clamp(dB, settings.volumeMin, std::max(settings.volumeMin, settings.volumeMax));
    if (dB == GetUserVolume()) return false;
    fVolume.store(dB, std::memory_order_relaxed);
    fGain.store(GainFromVolume(dB, settings.volumeMin), std::memory_order_relaxed);
    Changed();
    return true;
}

bool WKSoundPlayer::SetUserGain(double gain) {
    if (!std::isfinite(gain)) return false;
    const WKSoundSettings::Player settings = WKSoundSettings::sShared.GetPlayer();
    // The negative start value means "not computed yet". A computed gain is 0 or more, so it is
    // worked out once and kept for the player's life.
    if (fGainMax < 0.0) fGainMax = GainFromVolume(settings.volumeMax, settings.volumeMin);
    gain = std::clamp(gain, 0.0, fGainMax);
    if (gain == GetUserGain()) return false;
    fGain.store(gain, std::memory_order_relaxed);
    // Volume and gain are two views of one setting, and each setter writes both. The audio side
    // uses only the gain.
    fVolume.store(VolumeFromGain(gain, settings.volumeMin), std::memory_order_relaxed);
    Changed();
    return true;
}

bool WKSoundPlayer::SetUserSpeed(double speed) {
    if (!std::isfinite(speed)) return false;
    // The magnitude keeps the limits in order for std::clamp even if the setting is negative, and
    // allows the same speed in both directions.
    const double speedMax = std::fabs(WKSoundSettings::sShared.GetPlayer().speedMax);
    speed = std::clamp(speed, -speedMax, speedMax);
    if (speed == GetUserSpeed()) return false;
    fSpeed.store(speed, std::memory_order_relaxed);
    Changed();
    return true;
}

bool WKSoundPlayer::DoUserSpeedSens() {
    fSpeed.store(-GetUserSpeed(), std::memory_order_relaxed);
    Changed();
    return true;
}

// Steps the magnitude through kSpeeds and puts the sign back, so "more" at -1 gives -1.5. Only the
// sign of n matters, not its size.
bool WKSoundPlayer::DoUserSpeedMoreOrLess(int n) {
    const double speed = GetUserSpeed();
    const double sign = speed < 0.0 ? -1.0 : 1.0;
    double m = std::fabs(speed);
    constexpr int kCount = static_cast<int>(std::size(kSpeeds));
    // 0.125 is the lowest step down, so this never brings the sound to a halt. From 1.2 the first
    // entry not below it is 1.5 and the one before, 1.0, is taken; from exactly 1.0 the result is
    // 2/3.
    if (n < 0 && m > kSpeeds[1]) {
        for (int i = 1; i < kCount; ++i) {
            if (kSpeeds[i] >= m) {
                m = kSpeeds[i - 1];
                break;
            }
        }
    } else if (n > 0 && m < kSpeeds[kCount - 1]) {
        // From 1.2 the last entry not above it is 1.0, so 1.5 is taken; from 0 the leading entry
        // matches and gives 0.125. Reading i + 1 stays inside the table because the magnitude is
        // below the last entry.
        for (int i = kCount - 1; i >= 0; --i) {
            if (kSpeeds[i] <= m) {
                m = kSpeeds[i + 1];
                break;
            }
        }
    }
    return SetUserSpeed(sign * m);
}

// A pending seek wins over the stored position, so the user side sees the new time at once, before
// a block has taken it.
double WKSoundPlayer::GetUserTime() const {
    const double pending = fPendingTime.load(std::memory_order_relaxed);
    return std::isnan(pending) ? fUserTime.load(std::memory_order_relaxed) : pending;
}

bool WKSoundPlayer::SetUserTime(double t) {
    if (!std::isfinite(t)) return false;
    const double current = GetUserTime();
    if (!IsUserScrub() || fScrubber == nullptr) {
        if (t == current) return false;
        // Both values are needed. A block already running may overwrite fUserTime with its own
        // end, but the pending seek survives that; once a block has taken the seek, GetUserTime
        // falls back on fUserTime, which must not show the old position until the block writes
        // back.
        fUserTime.store(t, std::memory_order_relaxed);
        fPendingTime.store(t, std::memory_order_release);
        Changed();
        return true;
    }
    // The pointer may be dragged past either end of the ruler, or over a Score longer than the
    // sound: the scrub stays within the sound.
    t = ClampIntoSound(t);
    double speed = 0.0;
    const bool answer = fScrubber->SetCurrentTargetTime(t, current, &speed);
    fScrubSpeed.store(speed, std::memory_order_relaxed);
    // An active scrubber moves the position itself, block by block, so no seek is left here. With
    // an inactive one the target is stored as an ordinary seek.
    if (fScrubber->IsActive()) {
        if (answer) Changed();
        return answer;
    }
    const bool moved = t != current;
    if (moved) {
        fUserTime.store(t, std::memory_order_relaxed);
        fPendingTime.store(t, std::memory_order_release);
    }
    if (moved || answer) Changed();
    return moved || answer;
}

ZKTimeIntv WKSoundPlayer::GetTimeSelection() const {
    return ZKTimeIntv{fSelBegin.load(std::memory_order_relaxed),
                      fSelEnd.load(std::memory_order_relaxed)};
}

ZKTimeIntv WKSoundPlayer::GetSoundInterval() const {
    return ZKTimeIntv{fSoundBegin.load(std::memory_order_relaxed),
                      fSoundEnd.load(std::memory_order_relaxed)};
}

ZKTimeIntv WKSoundPlayer::PlayInterval() const {
    const ZKTimeIntv selection = GetTimeSelection();
    return selection.begin < selection.end ? selection : GetSoundInterval();
}

bool WKSoundPlayer::DoUserToBegin() {
    // While scrubbing, the position belongs to the scrubber and its target, so a jump is refused.
    if (IsUserScrub()) return false;
    fRewind.store(false, std::memory_order_relaxed);
    fForward.store(false, std::memory_order_relaxed);
    return SetUserTime(PlayInterval().begin);
}

bool WKSoundPlayer::DoUserToEnd() {
    if (IsUserScrub()) return false;
    fRewind.store(false, std::memory_order_relaxed);
    fForward.store(false, std::memory_order_relaxed);
    // If the sound is playing forward without a loop, the next block starts at the end and so
    // stops the transport. A later start from there goes back to the beginning of the interval.
    return SetUserTime(PlayInterval().end);
}

bool WKSoundPlayer::IsUserMutedChannel(uint32_t channel) const {
    // The range is tested first because shifting a 64-bit value by 64 or more is undefined.
    return channel < kWKEngineSourceChannelCountMax && (GetUserMutedChannels() >> channel & 1) != 0;
}

bool WKSoundPlayer::SetUserMutedChannel(uint32_t channel, bool muted) {
    if (channel >= kWKEngineSourceChannelCountMax) return false;
    const uint64_t bit = uint64_t{1} << channel;
    // The atomic operation returns the mask as it was, which tells whether the bit changed without
    // a second read. Muting channel 2 uses bit 4: a mask of 1 becomes 5, the old bit was 0, and
    // the answer is true.
    const uint64_t before = muted ? fMutedChannels.fetch_or(bit, std::memory_order_relaxed)
                                  : fMutedChannels.fetch_and(~bit, std::memory_order_relaxed);
    return ((before & bit) != 0) != muted;
}

bool WKSoundPlayer::SetUserMutedChannels(bool muted) {
    const uint64_t mask = muted ? kAllChannelsMuted : 0;
    return fMutedChannels.exchange(mask, std::memory_order_relaxed) != mask;
}

double WKSoundPlayer::ClampIntoSound(double t) const {
    // Without a sound the end is 0, so every finite time becomes 0.
    return t <= 0.0 ? 0.0 : std::min(t, fSoundEnd.load(std::memory_order_relaxed));
}

bool WKSoundPlayer::SetTimeSelection(const ZKTimeIntv& interval, bool exact) {
    if (!std::isfinite(interval.begin) || !std::isfinite(interval.end)) return false;
    ZKTimeIntv selection = interval;
    const double minimum = WKSoundSettings::sShared.GetPlayer().minSelDuration;
    // With a minimum of 0.1 s, [2.00, 2.02] has its middle at 2.01 and becomes [1.96, 2.06]. An
    // empty or reversed selection is not widened, since it means "no selection".
    if (!exact && minimum > 0.0 && selection.end - selection.begin < minimum &&
        selection.begin < selection.end) {
        const double middle = 0.5 * (selection.begin + selection.end);
        selection.begin = middle - 0.5 * minimum;
        selection.end = selection.begin + minimum;
    }
    if (!(selection.begin < selection.end)) selection = kZKNullTimeIntv;
    // Clamping comes after widening, so near an edge the result can be shorter than the minimum:
    // [0, 0.02] widens to [-0.04, 0.06] and ends as [0, 0.06]. A selection wholly past the end
    // collapses to (end, end), which PlayInterval treats as none.
    selection.begin = ClampIntoSound(selection.begin);
    selection.end = ClampIntoSound(selection.end);
    const ZKTimeIntv current = GetTimeSelection();
    if (selection.begin == current.begin && selection.end == current.end) return false;
    fSelBegin.store(selection.begin, std::memory_order_relaxed);
    fSelEnd.store(selection.end, std::memory_order_relaxed);
    Changed();
    return true;
}

bool WKSoundPlayer::SetFreqSelection(double low, double high) {
    return fBandPass != nullptr && fBandPass->SetFreqSelection(low, high);
}

void WKSoundPlayer::SetAttachedProvider(WKProvider* provider) {
    const WKProviderID current = fProvider != nullptr ? fProvider->GetID() : kWKNullProviderID;
    const WKProviderID next = provider != nullptr ? provider->GetID() : kWKNullProviderID;
    const uint32_t stamp = provider != nullptr ? provider->GetDescriptionStamp() : 0;
    if (current == next && stamp == fProviderStamp) return;
    // Everything the audio thread will read is made before the gate closes.
    const double duration = provider != nullptr ? provider->GetBestInfo().duration : 0.0;
    auto zones = std::make_unique<WKTrackZoneArray>();
    if (provider != nullptr) {
        // The new hold is taken before the old one is released. When the same provider is attached
        // again, its hold count cannot fall to nothing in between.
        provider->Hold();
        zones->push_back(WKTrackZone::Make(next, 0.0, duration));
        zones->RelinkZonesProviders();
        double total = 0.0;
        uint32_t channels = 0;
        zones->UpdateZonesLocalTime(&total, &channels);
    }
    WKProvider* previous = fProvider;
    {
        WKAudioGateClosed closed(fGate);
        fProvider = provider;
        fProviderStamp = stamp;
        std::swap(fZones, zones);
        fSoundBegin.store(0.0, std::memory_order_relaxed);
        fSoundEnd.store(duration, std::memory_order_relaxed);
        // fSoundEnd must be stored before this, because ClampIntoSound reads it. If the new sound
        // lasts 5 s, a selection of [3, 8] becomes [3, 5], and [6, 8] becomes the empty (5, 5), so
        // the whole sound plays.
        fSelBegin.store(ClampIntoSound(fSelBegin.load(std::memory_order_relaxed)),
                        std::memory_order_relaxed);
        fSelEnd.store(ClampIntoSound(fSelEnd.load(std::memory_order_relaxed)),
                      std::memory_order_relaxed);
    }
    // Released only after the gate has been closed and opened again, when no block can still be
    // using the old provider. The old zones, now in the local variable, go when the function
    // returns.
    if (previous != nullptr) previous->Unhold();
    Changed();
}

// Works out a block of e seconds from the user side without storing anything; the caller writes
// the results back. Scrubbing and a stopped transport return early, so the loop and the end of the
// interval concern only play, rewind and fast forward.
WKPlayableRTState WKSoundPlayer::ComputeNewState(double e, double time, bool reposition) const {
    const WKSoundSettings::Player settings = WKSoundSettings::sShared.GetPlayer();
    const bool scrub = IsUserScrub();
    const bool rewind = IsUserRewind();
    const bool forward = IsUserForward();
    WKPlayableRTState q;
    q.playing = IsUserPlay() || scrub || rewind || forward;
    q.audible = !IsUserMute();
    q.scrubbing = scrub;
    const double rwdFwd = GetRwdFwdSpeed();
    // The order sets the priority: scrub over rewind, rewind over fast forward, and play's own
    // speed last.
    q.speed = scrub     ? fScrubSpeed.load(std::memory_order_relaxed)
              : rewind  ? -rwdFwd
              : forward ? rwdFwd
                        : GetUserSpeed();
    q.looping = IsUserLoop() && !scrub && !rewind && !forward;
    q.gain = GetUserGain() * (rewind || forward ? settings.rwdFwdGainAttenuation : 1.0);
    const ZKTimeIntv interval = PlayInterval();
    q.begin = interval.begin;
    q.end = interval.end;
    q.time = time;
    q.mutedChannels = GetUserMutedChannels();
    // A sound that hardly moves is made silent, though the transport still counts as playing.
    if (q.audible && std::fabs(q.speed) <= kWKEngineSpeedEpsilon) q.audible = false;
    if (q.scrubbing) {
        // However fast the scrub goes and however long it coasts after the last target, it
        // stays within the sound.
        q.time = ClampIntoSound(time);
        // With an inactive scrubber the position stays where the seek put it. Scrubbing is bounded
        // by the whole sound, not by the selection.
        q.nextTime = ClampIntoSound(
            fScrubberActive.load(std::memory_order_relaxed) ? q.time + q.speed * e : q.time);
        return q;
    }
    if (!q.playing) {
        q.nextTime = time;
        return q;
    }
    const bool forwardPlay = q.speed >= 0.0;
    // Only a start, or the end of a scrub, moves the position into the interval. The bound the
    // sound runs towards counts as outside: over [2, 5], a forward start at 5 goes to 2, while a
    // backward start at 5 stays there.
    if (reposition && q.begin < q.end) {
        if (forwardPlay && !(q.time >= q.begin && q.time < q.end)) q.time = q.begin;
        if (!forwardPlay && !(q.time > q.begin && q.time <= q.end)) q.time = q.end;
    }
    const double length = q.end - q.begin;
    // An empty play interval cannot loop (it would wrap by 0): the end is reached below.
    if (q.looping && length <= 0.0) q.looping = false;
    if (e > 0.0 && q.looping) {
        if (forwardPlay) {
            // Over [2, 5] from 4.9 at speed 1 for 0.2 s: 2.9 + 0.2 = 3.1, modulo 3 is 0.1, so the
            // next block starts at 2.1.
            q.nextTime = q.begin + LoopModulo((q.time - q.begin) + q.speed * e, length);
        } else {
            // The same measured back from the end: from 2.1 at speed -1 for 0.2 s, 2.9 + 0.2 = 3.1
            // leaves 0.1, and the next block starts at 4.9.
            q.nextTime = q.end - LoopModulo((q.end - q.time) - q.speed * e, length);
        }
        return q;
    }
    q.nextTime = e > 0.0 ? q.time + q.speed * e : q.time;
    if (q.looping) return q;
    // The position stops exactly on the bound. Without a sound both bounds are 0, so play from
    // position 0 ends in its first block.
    if (forwardPlay && q.nextTime >= q.end) {
        q.nextTime = q.end;
        q.endReached = true;
    } else if (!forwardPlay && q.nextTime <= q.begin) {
        q.nextTime = q.begin;
        q.endReached = true;
    }
    return q;
}

WKPlayableRTState WKSoundPlayer::ComputeRTCurrState(double elapsed, bool reset) {
    const double rwdFwdMax = WKSoundSettings::sShared.GetPlayer().rwdFwdSpeed;
    bool stopped = false;
    // A seek made before this block starts it; one made while it runs is left for the next.
    const double seek = fPendingTime.exchange(kNoSeek, std::memory_order_acquire);
    double time = std::isnan(seek) ? fUserTime.load(std::memory_order_relaxed) : seek;
    if (!reset) {
        // The scrubber may rewrite the start time and the speed, so it has to run before
        // ComputeNewState reads them.
        if (IsUserScrub() && fScrubber != nullptr) {
            double speed = fScrubSpeed.load(std::memory_order_relaxed);
            if (fScrubber->ComputeCurrentRTScrub(elapsed, &time, &speed, &stopped)) Changed();
            fScrubSpeed.store(speed, std::memory_order_relaxed);
        } else if (IsUserRewind() || IsUserForward()) {
            double speed = GetRwdFwdSpeed();
            if (speed < rwdFwdMax) {
                // The exponent is the block's length counted in reference blocks, so the ramp
                // takes the same time whatever the block size: a block twice as long grows by 1.02
                // squared, 1.0404. A speed that starts at or above the limit is left as it is.
                speed *= std::pow(kRwdFwdGrowth, kWKEngineSmoothingBlocksPerSecond * elapsed);
                Changed();
                if (speed > rwdFwdMax) {
                    speed = rwdFwdMax;
                    Changed();
                }
                fRwdFwdSpeed.store(speed, std::memory_order_relaxed);
            }
        }
        fPrevState = fCurrState;
    } else {
        fPrevState = kWKNullPlayableRTState;
    }
    // After a reset the previous state is null, hence not playing, so a reset repositions too.
    const bool reposition = !fPrevState.playing || fPrevState.scrubbing;
    WKPlayableRTState q = ComputeNewState(elapsed, time, reposition);
    if (stopped) q.audible = false;
    fCurrState = q;
    if (reset) {
        // After a reset the previous state differs from the current one in audibility at most, so
        // comparing the two shows a sound coming in, not a jump in speed or position.
        fPrevState = q;
        fPrevState.audible = false;
    }
    fUserTime.store(q.nextTime, std::memory_order_relaxed);
    if (q.endReached) {
        // Reaching a bound by rewind or fast forward ends that mode but keeps play on, if it was
        // on. A rewind to the beginning thus plays forward again at a positive speed; after a fast
        // forward to the end, the next block either wraps with the loop or stops.
        const bool keepPlaying = IsUserPlay() && (IsUserRewind() || IsUserForward());
        fPlay.store(keepPlaying, std::memory_order_relaxed);
        fRewind.store(false, std::memory_order_relaxed);
        fForward.store(false, std::memory_order_relaxed);
        Changed();
    }
    return q;
}
