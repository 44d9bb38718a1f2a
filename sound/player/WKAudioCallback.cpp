/*
 * Renders one block of a player from its previous and current states. GrabAudioBlockOfPlayer takes
 * the looped or the plain track path, then applies the start and stop fades, the gain, the band
 * pass and the channel mutes, in that order. The track path cuts the block into sectors of zones,
 * and each sector reads its provider either frame for frame or through the resampler. Working
 * buffers, sector lists and the gain matrix are borrowed from one WKAudioMemory. The render only
 * reads the player's states; advancing them is left to UpdatePlayerRTState.
 */
#include "sound/player/WKAudioCallback.h"

#include <algorithm>
#include <cmath>

#include "sound/player/WKAudioHelpers.h"
#include "sound/providers/WKProvider.h"
#include "sound/realtime/WKAudioMemory.h"
#include "sound/realtime/WKEngineConstants.h"
#include "sound/realtime/WKSoundBandPass.h"
#include "sound/settings/WKSoundSettings.h"

namespace {

// Steps within this of ±1 read the source frames as they are.
constexpr double kExactStepTolerance = 1e-6;
// The real-time resampler's qualities, and the one used off the audio thread.
constexpr uint32_t kQualityMin = 1;
constexpr uint32_t kQualityMax = 3;
constexpr uint32_t kQualityOffline = 4;
// The pools the renderer uses.
constexpr int kPoolRender = 2;
constexpr int kPoolZone = 3;
// Takes all the provider's channels of a source stretch at once; tried first.
constexpr int kPoolSourceAll = 4;
// Takes a single channel, for stretches too long for the pool above.
constexpr int kPoolSourceOne = 5;

WKSampleRange NormRange(const ZKNormIntv& part) {
    WKSampleRange range;
    range.normalized = true;
    range.normIntv = part;
    return range;
}

// Lends a buffer of the memory for a scope.
class Lent {
public:
    // The buffer may be null when the memory could not lend one, so users test get() before
    // anything else.
    Lent(WKAudioMemory* memory, WTSampleBuffer<double>* buffer)
        : fMemory(memory), fBuffer(buffer) {}
    ~Lent() {
        if (fBuffer != nullptr) fMemory->ReleaseWorkingBuffer(fBuffer);
    }
    // A copy would release the same buffer twice.
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;
    WTSampleBuffer<double>* operator->() const { return fBuffer; }
    WTSampleBuffer<double>* get() const { return fBuffer; }

private:
    WKAudioMemory* fMemory;
    WTSampleBuffer<double>* fBuffer;
};

// The render and the resampler both count channels by this capped number, so they agree on how
// many a provider gives.
uint32_t ProviderChannels(const WKProvider& provider) {
    return std::min(provider.GetBestInfo().channelCount, kWKEngineSourceChannelCountMax);
}

}  // namespace

// Here realTime changes only the resampling quality; the pools used are the same either way.
WKAudioCallback::WKAudioCallback(WKAudioMemory* memory, bool realTime)
    : fMemory(memory), fRealTime(realTime) {}

WKPlayableRTState WKAudioCallback::UpdatePlayerRTState(WKSoundPlayer* player, double elapsed,
                                                       bool reset) {
    return player->ComputeRTCurrState(elapsed, reset);
}

// The length of the fades at starts, stops and mute changes, rounded to a whole frame and cut to
// the block: 0.005 s at 48000 Hz is 240 frames, but 64 in a block of 64. A negative duration gives
// 0, which means no fade.
uint64_t WKAudioCallback::BornFadeFrameCount(const WTSampleBuffer<double>& buffer) {
    const double seconds = std::max(0.0, WKSoundSettings::sShared.BornFadeDuration());
    const double frames = std::floor(seconds * buffer.SampleRate() + 0.5);
    if (!(frames > 0.0)) return 0;
    return std::min<uint64_t>(static_cast<uint64_t>(frames), buffer.FrameCount());
}

void WKAudioCallback::ApplyOnBornBufferFadeIn(WTSampleBuffer<double>* buffer) {
    const uint64_t n = BornFadeFrameCount(*buffer);
    if (n > 0) buffer->ApplyFadeIn(0.0, 1.0, WKSampleRange{WKSampleRange::kAllChannels, 0, n});
}

void WKAudioCallback::ApplyOnDeadBufferFadeOut(WTSampleBuffer<double>* buffer) {
    const uint64_t n = BornFadeFrameCount(*buffer);
    if (n > 0) {
        buffer->ApplyFadeOut(
            0.0, 1.0, WKSampleRange{WKSampleRange::kAllChannels, buffer->FrameCount() - n, n});
    }
}

// Returns false only when the player plays in neither state. A playing but inaudible player gives
// true with silence, which still passes through the filter, so the filter's ringing can run out.
bool WKAudioCallback::GrabAudioBlockOfPlayer(WTSampleBuffer<double>* out,
                                             const WKSoundPlayer& player,
                                             WKSoundBandPass* bandPass) {
    out->Zeroset(kWKSampleRangeAll);
    const WKPlayableRTState& p = player.PreviousRTState();
    const WKPlayableRTState& q = player.CurrentRTState();
    if (!p.playing && !q.playing) return false;
    if (p.audible || q.audible) {
        // Starting and becoming audible both count as born, stopping and becoming inaudible as
        // dead. On a stop the block is still rendered from q's time, because the fade-out needs
        // sound to work on.
        const bool born = (q.playing && !p.playing) || (q.audible && !p.audible);
        const bool dead = (p.playing && !q.playing) || (p.audible && !q.audible);
        Lent render(fMemory, fMemory->RetainWorkingBuffer(kPoolRender));
        if (render.get() != nullptr) {
            render->Zeroset(kWKSampleRangeAll);
            const double rate = out->SampleRate();
            const double d = rate > 0.0 ? static_cast<double>(out->FrameCount()) / rate : 0.0;
            // An exact copy rounds its start to a whole frame. Spans no longer than the limit go
            // through the resampler instead, which keeps the fraction.
            const bool exactAllowed = q.end - q.begin > kWKEngineTrueCopySpanDurMin;
            bool exact = false;
            bool gave = false;
            if (q.looping) {
                // This list is still being walked while GrabAudioBlockOfTrack refills the zone
                // list for each loop sector, so the two must stay separate lists.
                WKAudioLoopDesc& loop = fMemory->LoopSectors();
                WKAudioHelpers::ComputeLoopDesc(&loop, {q.begin, q.end},
                                                WKSoundSettings::sShared.SpanFadeDuration(), q.time,
                                                d, 0.0, q.speed);
                gave = GrabAudioBlockOfTrackInLoop(render.get(), player.Zones(), loop, q.speed,
                                                   exactAllowed, &exact);
            } else {
                // At a negative speed the interval ends before it begins: 512 frames at 48000 Hz
                // and speed -2 from 10 s run from 10 to about 9.9787 s. GrabAudioBlockOfTrack
                // takes that order as the sign to play backwards.
                gave = GrabAudioBlockOfTrack(render.get(), player.Zones(),
                                             {q.time, q.time + d * q.speed}, q.speed, exactAllowed,
                                             &exact);
            }
            out->Copy(*render.get(), kWKSampleRangeAll);
            if (gave && born) ApplyOnBornBufferFadeIn(out);
            if (gave && dead) ApplyOnDeadBufferFadeOut(out);
        }
    }
    // Ramps from the old gain to the new one across the block, so a gain change makes no jump at
    // its start.
    out->ApplyGain(p.gain, q.gain, kWKSampleRangeAll);
    if (bandPass != nullptr) bandPass->ApplyRTFilter(out, fMemory);
    // After the filter, so that its ringing cannot leak into a muted output.
    ApplyChannelMutes(out, p.mutedChannels, q.mutedChannels);
    return true;
}

// Bit c of each mask is channel c. With before = 1 and after = 2, channel 0 fades in and channel 1
// fades out.
void WKAudioCallback::ApplyChannelMutes(WTSampleBuffer<double>* buffer, uint64_t before,
                                        uint64_t after) {
    if ((before | after) == 0) return;
    const uint64_t frames = buffer->FrameCount();
    const uint64_t n = BornFadeFrameCount(*buffer);
    // Shifting a 64-bit mask by 64 or more is undefined, so channels from 64 on are never muted.
    const uint32_t channels = std::min<uint32_t>(buffer->ChannelCount(), 64);
    for (uint32_t c = 0; c < channels; ++c) {
        const bool was = (before >> c & 1) != 0;
        const bool is = (after >> c & 1) != 0;
        if (!was && !is) continue;
        // A channel muted in both states is cleared. Without fade frames a change holds for the
        // whole block: newly muted is cleared, newly unmuted is left as it is.
        if (was == is || n == 0) {
            if (is) buffer->Zeroset(WKSampleRange{c, 0, frames});
        } else if (is) {
            // Sounding until the fade at the block's end, like a stop.
            buffer->ApplyFadeOut(0.0, 1.0, WKSampleRange{c, frames - n, n});
        } else {
            buffer->ApplyFadeIn(0.0, 1.0, WKSampleRange{c, 0, n});
        }
    }
}

void WKAudioCallback::ApplySectorFades(WTSampleBuffer<double>* buffer,
                                       const WKAudioSector& sector) {
    if (sector.hasFadeIn) buffer->ApplyFadeIn(sector.fadeInRamp, NormRange(sector.fadeInPart));
    if (sector.hasFadeOut) buffer->ApplyFadeOut(sector.fadeOutRamp, NormRange(sector.fadeOutPart));
}

// A single sector is rendered straight into the buffer. Several are rendered one by one into a
// scratch buffer and added, so that sectors which overlap are mixed rather than overwritten. True
// when at least one sector gave sound.
bool WKAudioCallback::GrabAudioBlockOfTrackInLoop(WTSampleBuffer<double>* buffer,
                                                  const WKTrackZoneArray& zones,
                                                  const WKAudioLoopDesc& loopDesc, double speed,
                                                  bool exactCopyAllowed, bool* exactCopy) {
    buffer->Zeroset(kWKSampleRangeAll);
    if (loopDesc.empty() || buffer->IsEmpty()) return false;
    if (loopDesc.size() == 1) {
        const WKAudioSector& sector = loopDesc.front();
        if (!buffer->StackWorkingSubRange(sector.blockPart)) return false;
        const bool gave = GrabAudioBlockOfTrack(buffer, zones, sector.sourceIntv, speed,
                                                exactCopyAllowed, exactCopy);
        buffer->UnstackWorkingSubRange();
        // Applied once the sub-range is unstacked, because the fade parts are laid out on the
        // whole block and not on the sector's part.
        if (gave) ApplySectorFades(buffer, sector);
        return gave;
    }
    Lent scratch(fMemory, fMemory->RetainWorkingBufferSameAs(*buffer));
    if (scratch.get() == nullptr) return false;
    bool gave = false;
    for (const WKAudioSector& sector : loopDesc) {
        scratch->Zeroset(kWKSampleRangeAll);
        if (!scratch->StackWorkingSubRange(sector.blockPart)) continue;
        const bool sectorGave = GrabAudioBlockOfTrack(scratch.get(), zones, sector.sourceIntv,
                                                      speed, exactCopyAllowed, exactCopy);
        scratch->UnstackWorkingSubRange();
        if (!sectorGave) continue;
        ApplySectorFades(scratch.get(), sector);
        buffer->CopyAdd(*scratch.get(), NormRange(sector.blockPart));
        gave = true;
    }
    return gave;
}

// Works in ascending time whatever the direction: the interval is put in order, the providers are
// read at the absolute speed, and a backward interval is turned round at the end. An interval from
// 5 to 4 s is rendered as 4 to 5 s and then reversed.
bool WKAudioCallback::GrabAudioBlockOfTrack(WTSampleBuffer<double>* buffer,
                                            const WKTrackZoneArray& zones,
                                            const ZKTimeIntv& interval, double speed,
                                            bool exactCopyAllowed, bool* exactCopy) {
    const ZKTimeIntv ordered{std::min(interval.begin, interval.end),
                             std::max(interval.begin, interval.end)};
    buffer->Zeroset(kWKSampleRangeAll);
    WKAudioZoneDesc& desc = fMemory->ZoneSectors();
    WKAudioHelpers::ComputeZoneDesc(&desc, zones, ordered);
    if (buffer->IsEmpty() || desc.empty()) return false;
    Lent zone(fMemory, fMemory->RetainWorkingBuffer(kPoolZone));
    // Gives the zone buffer the same window as the target block, so that a sector's blockPart
    // falls on the same frames in both.
    if (zone.get() != nullptr && !zone->CopyWorkingSubRanges(*buffer)) return false;
    const uint32_t bufferChannels = buffer->ChannelCount();
    bool gave = false;
    bool first = true;
    for (const WKAudioSector& sector : desc) {
        const WKTrackZone& track = zones[sector.zoneIndex];
        if (track.provider == nullptr) continue;
        const uint32_t channels = ProviderChannels(*track.provider);
        if (channels == 0) continue;
        // Only the first rendered sector may write directly into the buffer, and only with equal
        // channel counts. A later one would overwrite what is already there, so it goes through
        // the zone buffer and is added.
        WTSampleBuffer<double>* target = first && bufferChannels == channels ? buffer : zone.get();
        if (target == nullptr) continue;
        first = false;
        target->SetWorkingChannelCount(channels, true);
        // The part's first frame is the nearest whole frame; the fraction left over shifts the
        // source instead.
        const double x = static_cast<double>(target->FrameCount()) * sector.blockPart.begin;
        const uint64_t windowStart = target->RealFramePosition();
        if (!target->StackWorkingSubRange(sector.blockPart)) {
            // The zone buffer gets its channel count back on each way out, since the next sector's
            // provider may have another count.
            if (target != buffer) target->ResetWorkingChannelCount();
            continue;
        }
        // With 100 frames and a part beginning at 0.253, x is 25.3. If the part is placed at frame
        // 25 the fraction is 0.3, and the source is read 0.3 step earlier; placed at 26 for an x
        // of 25.8, it is -0.2 and the source is read later.
        const double fraction = std::clamp(
            x - static_cast<double>(target->RealFramePosition() - windowStart), -0.5, 0.5);
        const double sourceTime = track.GetSourceTimeFromLocalTime(sector.localIntv.begin);
        const bool ok =
            GrabAudioBlockOfProvider(target, fraction, *track.provider, sourceTime, track.scale,
                                     std::fabs(speed), kModeDefault, exactCopyAllowed, exactCopy);
        target->UnstackWorkingSubRange();
        if (ok) {
            ApplySectorFades(target, sector);
            if (target != buffer)
                ApplyRouteMultiChannels(buffer, *target, NormRange(sector.blockPart));
            gave = true;
        }
        if (target != buffer) target->ResetWorkingChannelCount();
    }
    // Done last and once, so that the sectors and their fades, all laid out in ascending time,
    // turn round together.
    if (interval.begin > interval.end && gave) buffer->Reverse(kWKSampleRangeAll);
    return gave;
}

bool WKAudioCallback::GrabAudioBlockOfProvider(WTSampleBuffer<double>* buffer, double frameOffset,
                                               const WKProvider& provider, double sourceTime,
                                               double scale, double speed, uint32_t modeBits,
                                               bool exactCopyAllowed, bool* exactCopy) {
    (void)modeBits;
    const uint64_t n = buffer->FrameCount();
    const uint32_t channels = std::min(buffer->ChannelCount(), ProviderChannels(provider));
    if (n == 0 || channels == 0) return false;
    const double sourceRate = provider.GetBestInfo().sampleRate;
    // Source frames per output frame: 44100 Hz into 48000 Hz at speed 1 and scale 1 gives 0.91875,
    // and scale 2 halves it. The track path passes an absolute speed, so there a negative step
    // comes from a negative scale.
    const double step = speed * sourceRate / (scale * buffer->SampleRate());
    const double position = sourceTime * sourceRate - frameOffset * step;
    // A zero scale or rate can make these infinite or NaN, and casting such a value to an integer
    // is undefined. Half the 64-bit range leaves room for the offsets subtracted from p0 later.
    if (!std::isfinite(step) || !std::isfinite(position) ||
        std::fabs(position) > static_cast<double>(INT64_MAX / 2)) {
        buffer->Zeroset(kWKSampleRangeAll);
        return false;
    }
    // Floor rather than truncation keeps phi in 0 to 1 before the start of the source too: -0.25
    // gives p0 = -1 and phi = 0.75.
    const double whole = std::floor(position);
    const int64_t p0 = static_cast<int64_t>(whole);
    const double phi = position - whole;
    bool ok = false;
    if (exactCopyAllowed && (std::fabs(step - 1.0) <= kExactStepTolerance ||
                             std::fabs(step + 1.0) <= kExactStepTolerance)) {
        // Rounds to the nearest source frame. Backwards, the n frames before the position are read
        // and then reversed: p0 = 1000, n = 256 and phi = 0 read frames 744 to 999.
        const int64_t start =
            p0 - (step < 0.0 ? static_cast<int64_t>(n) : 0) + (phi >= 0.5 ? 1 : 0);
        ok = provider.CopySampleBuffer(*buffer, WKProvider::kAllChannels, WKProvider::kAllChannels,
                                       start, true);
        if (ok && step < 0.0) buffer->Reverse(kWKSampleRangeAll);
        // Tells which path was taken, not whether it succeeded; over several sectors the last
        // one's value remains.
        if (exactCopy != nullptr) *exactCopy = true;
    } else {
        ok = ResampleProvider(buffer, provider, channels, step, p0, phi);
        if (exactCopy != nullptr) *exactCopy = false;
    }
    if (!ok) buffer->Zeroset(kWKSampleRangeAll);
    return ok;
}

bool WKAudioCallback::ResampleProvider(WTSampleBuffer<double>* buffer, const WKProvider& provider,
                                       uint32_t channels, double step, int64_t p0, double phi) {
    // A setting of 0 gives quality 1, and 2 or more gives 3. Off the audio thread the setting is
    // ignored.
    const uint32_t quality =
        fRealTime
            ? std::clamp(WKSoundSettings::sShared.ResamplingQuality() + 1, kQualityMin, kQualityMax)
            : kQualityOffline;
    const uint32_t mode = kResampleModeFlag | quality;
    uint64_t border = 0, body = 0, total = 0;
    if (!buffer->ComputeSourceFrameCountNeededToResample(step, &border, &body, &total))
        return false;
    // Places the body so that it starts at p0, or ends just before it when the step is negative.
    // With p0 = 1000, border 8 and body 300, reading starts at 992 forwards, and at 692 backwards
    // with the body on 700 to 999.
    const int64_t start =
        p0 - static_cast<int64_t>(border) - (step < 0.0 ? static_cast<int64_t>(body) : 0);
    const WKSampleRange bodyRange{WKSampleRange::kAllChannels, border, body};
    // A stretch too long for this pool is read one channel at a time below, at the cost of a
    // provider call per channel.
    if (total <= fMemory->PoolFrameCount(kPoolSourceAll)) {
        Lent source(fMemory, fMemory->RetainWorkingBuffer(kPoolSourceAll));
        if (source.get() == nullptr) return false;
        source->SetWorkingChannelCount(ProviderChannels(provider), true);
        if (!source->StackWorkingSubRange(0, total)) return false;
        provider.CopySampleBuffer(*source.get(), WKProvider::kAllChannels, WKProvider::kAllChannels,
                                  start, true);
        // The source was filled with the provider's capped count, which may exceed the buffer's;
        // both are set to the smaller count before resampling.
        buffer->SetWorkingChannelCount(channels, true);
        source->SetWorkingChannelCount(channels, true);
        return buffer->CopyCastResample(*source.get(), kWKSampleRangeAll, bodyRange, step, phi,
                                        mode, nullptr);
    }
    if (total > fMemory->PoolFrameCount(kPoolSourceOne)) return false;
    Lent source(fMemory, fMemory->RetainWorkingBuffer(kPoolSourceOne));
    if (source.get() == nullptr || !source->StackWorkingSubRange(0, total)) return false;
    for (uint32_t c = 0; c < channels; ++c) {
        provider.CopySampleBuffer(*source.get(), 0, c, start, true);
        WKSampleRange dest{c, 0, WKSampleRange::kToTheEnd};
        WKSampleRange from{0, border, body};
        // A failure here may leave earlier channels written; GrabAudioBlockOfProvider clears the
        // buffer when it gets false.
        if (!buffer->CopyCastResample(*source.get(), dest, from, step, phi, mode, nullptr)) {
            return false;
        }
    }
    return true;
}

// Adds to what out already holds, so that each sector's sound joins the earlier ones. When no
// matrix can be had, out is left unchanged.
bool WKAudioCallback::ApplyRouteMultiChannels(WTSampleBuffer<double>* out,
                                              const WTSampleBuffer<double>& in,
                                              const WKSampleRange& range) {
    WKGainMatrix* matrix = fMemory->RetainWorkingGainMatrix(out->ChannelCount(), in.ChannelCount());
    if (matrix == nullptr) return false;
    matrix->DistributeDiagonal(kRouteDistribution, 0);
    const bool ok = out->CopyAddWithMatrix(in, *matrix, range);
    // Given back before returning, whether or not the add succeeded.
    fMemory->ReleaseWorkingGainMatrix(matrix);
    return ok;
}
