#pragma once

#include "sound/device/CAudioMix.h"

// The mix the device plays until the engine installs its documents' mix: silence in blocks of
// the prepared format.
class CAudioSilentMix : public CAudioMix {
public:
    void PrepareRealTimeAudioResources(const WKAudioInfo& info) override;
    void ReleaseRealTimeAudioResources() override;
    // The silent block; null when not prepared or when another frame count is asked for.
    void GetNextRealTimeAudioBlock(WTSampleBuffer<double>** out, uint64_t frames) override;
    void ForceRefreshAllDocuments() override {}

private:
    WTSampleBuffer<double> fBlock;
};
