/*
 * Cuts the mix's fixed-size blocks into the request sizes JUCE asks for. The block pointer and
 * read position carry the unused rest of a block from one request to the next, and both preparing
 * and releasing drop them, because the block belongs to the mix.
 */
#include "sound/device/CAudioMasterSource.h"

#include <algorithm>
#include <utility>

#include "widgets/conversions/JCConversions.h"

CAudioMasterSource::CAudioMasterSource(CAudioMix* mix, TDeviceInfoFn deviceInfo)
    : fMix(mix), fDeviceInfo(std::move(deviceInfo)) {}

CAudioMasterSource::~CAudioMasterSource() = default;

void CAudioMasterSource::prepareToPlay(int samplesPerBlockExpected, double sampleRate) {
    const WKAudioInfo device = fDeviceInfo ? fDeviceInfo() : kWKNullAudioInfo;
    WKAudioInfo info;
    // Without a device function or channels the description comes out cleared, and the mix is
    // still told so.
    info.Setup(device.channelCount, static_cast<uint64_t>(std::max(0, samplesPerBlockExpected)),
               sampleRate);
    fBlock = nullptr;
    fReadPosition = 0;
    fMix->PrepareRealTimeAudioResources(info);
}

void CAudioMasterSource::releaseResources() {
    fBlock = nullptr;
    fReadPosition = 0;
    fMix->ReleaseRealTimeAudioResources();
}

void CAudioMasterSource::getNextAudioBlock(const juce::AudioSourceChannelInfo& info) {
    if (info.buffer == nullptr || info.numSamples <= 0) return;
    int served = 0;
    int mixChannels = 0;
    while (served < info.numSamples) {
        if (fBlock == nullptr || fReadPosition >= fBlock->FrameCount()) {
            fReadPosition = 0;
            fMix->GetNextRealTimeAudioBlock(&fBlock, 0);
            // An empty block counts as none; otherwise the loop would ask again forever without
            // advancing.
            if (fBlock != nullptr && fBlock->FrameCount() == 0) fBlock = nullptr;
            if (fBlock == nullptr) break;
        }
        // With blocks of 512 and requests of 200, the third request takes the last 112 frames and
        // then 88 of a new block.
        const uint64_t left = fBlock->FrameCount() - fReadPosition;
        const int count = static_cast<int>(
            std::min<uint64_t>(left, static_cast<uint64_t>(info.numSamples - served)));
        if (!fBlock->StackWorkingSubRange(fReadPosition, static_cast<uint64_t>(count))) {
            fBlock = nullptr;
            break;
        }
        WK2JCAudioSampleBuffer(
            juce::AudioSourceChannelInfo(info.buffer, info.startSample + served, count), *fBlock);
        mixChannels = std::max(mixChannels, static_cast<int>(fBlock->ChannelCount()));
        // Restores the full block, since the loop's next FrameCount must again be that of the
        // whole block.
        fBlock->UnstackWorkingSubRange();
        fReadPosition += static_cast<uint64_t>(count);
        served += count;
    }
    // Without a block the rest of the request is silence.
    if (served < info.numSamples)
        info.buffer->clear(info.startSample + served, info.numSamples - served);
    for (int c = mixChannels; c < info.buffer->getNumChannels(); ++c)
        info.buffer->clear(c, info.startSample, served);
}
