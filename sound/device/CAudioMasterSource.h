#pragma once

#include <cstdint>
#include <functional>

#include <juce_audio_basics/juce_audio_basics.h>

#include "sound/device/CAudioMix.h"

// The JUCE audio source that the device plays: the mix of every playing document, in the
// engine's blocks of the prepared size, served in whatever request sizes JUCE makes.
class CAudioMasterSource : public juce::AudioSource {
public:
    // The device's current block format, read when the source is prepared (its channel count is
    // the number of channels the mix renders).
    using TDeviceInfoFn = std::function<WKAudioInfo()>;

    CAudioMasterSource(CAudioMix* mix, TDeviceInfoFn deviceInfo);
    ~CAudioMasterSource() override;

    // Main thread: the device's channel count, the block size (0 when negative) and the rate
    // make the description the mix is prepared with; the read position starts over.
    void prepareToPlay(int samplesPerBlockExpected, double sampleRate) override;
    // Main thread.
    void releaseResources() override;
    // Audio thread: fills exactly info.numSamples frames from info.startSample. The mix renders
    // blocks of the prepared size; the source keeps its read position in the last block and asks
    // for the next one when that is used up, so that requests of any size play every frame once
    // and in order. Without a block (not prepared) the rest of the request is cleared. JUCE
    // channels beyond the mix's are cleared. Allocates nothing and takes no lock.
    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override;

private:
    CAudioMix* fMix;
    TDeviceInfoFn fDeviceInfo;
    // The last block rendered, and the frames of it already served.
    WTSampleBuffer<double>* fBlock = nullptr;
    uint64_t fReadPosition = 0;
};
