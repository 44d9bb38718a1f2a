#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

#include "sound/device/CAudioMix.h"

// A mix that plays a sine per channel (440 Hz times the channel's number) and, when asked,
// records every sample it renders into storage reserved in advance, so that the audio thread
// never allocates. Prepare, release and refresh calls are counted.
class SineMix : public CAudioMix {
public:
    explicit SineMix(size_t recordFrames = 0) : fRecordCapacity(recordFrames) {}

    void PrepareRealTimeAudioResources(const WKAudioInfo& info) override {
        fInfo = info;
        fBlock.AllocateClean(info.channelCount, info.frameCount, info.sampleRate);
        fRecord.assign(info.channelCount, {});
        for (auto& channel : fRecord) channel.reserve(fRecordCapacity);
        ++prepares;
    }
    void ReleaseRealTimeAudioResources() override {
        fBlock.Free();
        ++releases;
    }
    void GetNextRealTimeAudioBlock(WTSampleBuffer<double>** out, uint64_t frames) override {
        if (fBlock.IsEmpty() || (frames != 0 && frames != fBlock.FrameCount())) {
            *out = nullptr;
            return;
        }
        for (uint32_t c = 0; c < fBlock.ChannelCount(); ++c) {
            double* samples = fBlock.SamplePtr(c, 0);
            for (uint64_t f = 0; f < fBlock.FrameCount(); ++f) {
                const double t = static_cast<double>(fFrame + f) / fInfo.sampleRate;
                samples[f] = 0.5 * std::sin(2.0 * M_PI * 440.0 * (c + 1) * t);
                if (fRecord[c].size() < fRecordCapacity) fRecord[c].push_back(samples[f]);
            }
        }
        fFrame += fBlock.FrameCount();
        blocks.fetch_add(1);
        *out = &fBlock;
    }
    void ForceRefreshAllDocuments() override { ++refreshes; }

    const WKAudioInfo& Info() const { return fInfo; }
    // The samples of a channel rendered so far (up to the record's size).
    const std::vector<double>& Recorded(uint32_t channel) const { return fRecord[channel]; }

    int prepares = 0;
    int releases = 0;
    int refreshes = 0;
    std::atomic<uint64_t> blocks{0};

private:
    size_t fRecordCapacity;
    WKAudioInfo fInfo;
    WTSampleBuffer<double> fBlock;
    uint64_t fFrame = 0;
    std::vector<std::vector<double>> fRecord;
};
