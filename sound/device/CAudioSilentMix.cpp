/*
 * Keeps one cleared block, allocated on prepare, and lends out its address without filling it
 * again; a request for 0 frames accepts whatever size was prepared.
 */
#include "sound/device/CAudioSilentMix.h"

void CAudioSilentMix::PrepareRealTimeAudioResources(const WKAudioInfo& info) {
    fBlock.AllocateClean(info.channelCount, info.frameCount, info.sampleRate);
}

void CAudioSilentMix::ReleaseRealTimeAudioResources() {
    fBlock.Free();
}

void CAudioSilentMix::GetNextRealTimeAudioBlock(WTSampleBuffer<double>** out, uint64_t frames) {
    const bool served = !fBlock.IsEmpty() && (frames == 0 || frames == fBlock.FrameCount());
    *out = served ? &fBlock : nullptr;
}
