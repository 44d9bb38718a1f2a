#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include "kernel/text/ZKString.h"
#include "sound/buffers/WTSampleBuffer.h"

// The crossings between the engine's types and JUCE's: kernel text is Mac Roman, JUCE's is
// Unicode (UTF-8 at its edges), so every text that passes from one to the other goes through
// these functions and the character-set conversion happens in one place.

// The string's UTF-8 bytes converted to Mac Roman; characters Mac Roman lacks become "?".
ZKString JC2ZKString(const juce::String& string);
// The Mac Roman text converted to UTF-8 and read as such.
juce::String ZK2JCString(const ZKString& string);

// The sample blocks between the engine's planar doubles and JUCE's float channels. Both copy
// min(JUCE channels, engine channels) channels of min(max(0, info.numSamples), engine frames)
// frames, between the engine's current window from its frame 0 and JUCE's block from
// info.startSample; nothing when either count is 0. They allocate nothing and take no lock: the
// audio thread calls them.

// Engine → JUCE: each written JUCE channel is marked as not clear. JUCE channels beyond the
// engine's count and frames beyond the engine's frame count are left as they were.
void WK2JCAudioSampleBuffer(const juce::AudioSourceChannelInfo& info,
                            const WTSampleBuffer<double>& buffer);
// JUCE → engine.
void JC2WKAudioSampleBuffer(WTSampleBuffer<double>* buffer,
                            const juce::AudioSourceChannelInfo& info);

// The free space on the volume of the file (or folder): true when the system can tell, a full
// volume (0 bytes) included; false when it cannot (a missing folder, say). Megabytes (when asked):
// the bytes divided by 1,000,000, the remainder dropped, 0 when unknown. Text (when asked): the
// kernel's size text ("2.0 MB") when known, "?? MB" otherwise.
bool JCGetDiskFreeSpace(const juce::File& file, double* megabytes, juce::String* text);
// The same from a count the caller has: known tells whether bytes holds one.
bool JCDiskFreeSpaceFromBytes(bool known, unsigned long long bytes, double* megabytes,
                              juce::String* text);
