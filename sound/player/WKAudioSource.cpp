#include "sound/player/WKAudioSource.h"

#include "kernel/system/ZKLog.h"
#include "sound/providers/WKProviderMgr.h"
#include "sound/realtime/WKAudioGate.h"

WKAudioSource::WKAudioSource(const WKAudioSourceOwner& owner, WKAudioGate* gate)
    : fOwnerID(owner.AudioOwnerID()),
      fAudioEnabled((owner.AudioOwnerFlags() & kWKAudioOwnerMixesAudio) != 0),
      fVerbose((owner.AudioOwnerFlags() & kWKAudioOwnerNotRegistered) == 0),
      fOwner(owner),
      fGate(gate != nullptr ? *gate : WKAudioGate::sShared),
      fPlayer(&fBandPass, &fGate),
      fCallback(&fMemory, fAudioEnabled) {}

WKAudioSource::~WKAudioSource() {
    ReleaseAudioResources();
}

bool WKAudioSource::PrepareAudioResources(const WKAudioInfo& deviceInfo) {
    if (fPrepared && fFormat.channelCount == deviceInfo.channelCount &&
        fFormat.frameCount == deviceInfo.frameCount &&
        fFormat.sampleRate == deviceInfo.sampleRate) {
        return true;
    }
    ReleaseAudioResources();
    // Not prepared: a block reads nothing below the flag, so everything is allocated with the
    // gate open.
    const bool ok =
        fMemory.PrepareAudioResources(deviceInfo) && fBandPass.PrepareAudioResources(deviceInfo);
    if (!ok) {
        fBandPass.ReleaseAudioResources();
        fMemory.ReleaseAudioResources();
        return false;
    }
    fFormat = deviceInfo;
    fLevelCount = deviceInfo.channelCount;
    fBlockLevels.assign(fLevelCount, 0.0);
    fLevels = std::make_unique<std::atomic<double>[]>(fLevelCount);
    ClearLevels();
    {
        WKAudioGateClosed closed(fGate);
        fPrepared = true;
    }
    if (fVerbose) {
        ZKLog(
            "# AUDIO: Has inited document with ChannelCount:%u BufferSize:%llu SampleRate:%.0lf.\n",
            deviceInfo.channelCount, static_cast<unsigned long long>(deviceInfo.frameCount),
            deviceInfo.sampleRate);
    }
    return true;
}

void WKAudioSource::ReleaseAudioResources() {
    if (!fPrepared) return;
    {
        WKAudioGateClosed closed(fGate);
        fPrepared = false;
    }
    // From here on a block stops at the flag: the buffers are freed with the gate open.
    fBandPass.ReleaseAudioResources();
    fMemory.ReleaseAudioResources();
    fFormat = WKAudioInfo();
    fLevels.reset();
    fLevelCount = 0;
    fBlockLevels.clear();
    fOverflow.store(false, std::memory_order_relaxed);
    fLastAudible.store(false, std::memory_order_relaxed);
    if (fVerbose) ZKLog("# AUDIO: Has released document audio resources.\n");
}

void WKAudioSource::SynchronizeWithDoc(bool waitAgain) {
    if (!fAudioEnabled) return;
    WKProviderMgr& providers = WKProviderMgr::sShared;
    // The player attaches (and lets go of the previous provider) through the gate. A sound file
    // changed on disk since another Score read it is read again, unless a Score still plays it.
    fPlayer.SetAttachedProvider(providers.RegisterProviderAsOnDisk(fOwner.AudioOwnerSoundPath()));
    if (waitAgain) WKAudioGateClosed again(fGate);
    providers.LoadAllProvidersSoundFile(kWKLoadModeNowAndIdle);
}

void WKAudioSource::GetNextAudioBlock(WTSampleBuffer<double>** block, uint64_t /*frames*/) {
    *block = nullptr;
    WKAudioGateBlock entered(fGate);
    if (!entered.IsEntered() || !fPrepared) return;
    WTSampleBuffer<double>* out = fMemory.RetainWorkingBuffer(WKAudioMemory::kPoolFirst);
    if (out == nullptr) return;
    out->Zeroset(kWKSampleRangeAll);
    const double rate = fFormat.sampleRate;
    const double duration = rate > 0.0 ? static_cast<double>(out->FrameCount()) / rate : 0.0;
    fCallback.UpdatePlayerRTState(&fPlayer, duration, false);
    const bool audible = fCallback.GrabAudioBlockOfPlayer(out, fPlayer, &fBandPass);
    fLastAudible.store(audible, std::memory_order_relaxed);
    bool over = false;
    if (audible && out->GetMaxLevels(&fBlockLevels, &over, kWKSampleRangeAll)) {
        if (over) out->ApplyClip(-1.0, 1.0, kWKSampleRangeAll);
        for (uint32_t c = 0; c < fLevelCount; ++c) {
            fLevels[c].store(fBlockLevels[c], std::memory_order_relaxed);
        }
        fOverflow.store(over, std::memory_order_relaxed);
    } else {
        out->Zeroset(kWKSampleRangeAll);
        ClearLevels();
    }
    // Given back at once: nothing else is lent from pool 1 before this block's next call, so the
    // caller reads it whole until then.
    fMemory.ReleaseWorkingBuffer(out);
    fMemory.DebugAssertAllWorkingBuffersAndMatrixesAreReleased();
    *block = out;
}

double WKAudioSource::GetLevel(uint32_t channel) const {
    return channel < fLevelCount ? fLevels[channel].load(std::memory_order_relaxed) : 0.0;
}

void WKAudioSource::ClearLevels() {
    for (uint32_t c = 0; c < fLevelCount; ++c) fLevels[c].store(0.0, std::memory_order_relaxed);
    fOverflow.store(false, std::memory_order_relaxed);
}
