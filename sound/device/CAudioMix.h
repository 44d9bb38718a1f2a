#pragma once

#include <cstdint>

#include "sound/buffers/WTSampleBuffer.h"
#include "sound/descriptions/WKAudioInfo.h"

// What the audio device plays: the mix of every playing document, which the document manager
// provides. The device's master source calls the real-time part; the device manager calls the
// refresh when the output channels change.
class CAudioMix {
public:
    virtual ~CAudioMix() = default;

    // Main thread, when the device starts: the device's block format (channels, block frames,
    // rate). The mix allocates here what the audio thread will use.
    virtual void PrepareRealTimeAudioResources(const WKAudioInfo& info) = 0;
    // Main thread, when the device stops.
    virtual void ReleaseRealTimeAudioResources() = 0;
    // Audio thread: renders the next block of frames (0: the prepared block frame count) and sets
    // *out to it, or to null when nothing is prepared. The block stays the mix's and stays valid
    // until the next call or release; the caller may stack working windows on it but must leave
    // it as it found it. Allocates nothing and takes no lock.
    virtual void GetNextRealTimeAudioBlock(WTSampleBuffer<double>** out, uint64_t frames) = 0;
    // Main thread: every open document refreshes what it plays (the output channels changed).
    virtual void ForceRefreshAllDocuments() = 0;
};
