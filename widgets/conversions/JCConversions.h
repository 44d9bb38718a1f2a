#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include "kernel/files/ZKFilePath.h"
#include "kernel/files/ZKFilePathArray.h"
#include "kernel/system/ZKPlatformDefs.h"
#include "kernel/text/ZKString.h"
#include "kernel/text/ZKStringArray.h"
#include "sound/buffers/WTSampleBuffer.h"

// The crossings between the engine's types and JUCE's: kernel text is Mac Roman, JUCE's is
// Unicode (UTF-8 at its edges), so every text that passes from one to the other goes through
// these functions and the character-set conversion happens in one place.

// The string's UTF-8 bytes converted to Mac Roman; characters Mac Roman lacks become "?".
ZKString JC2ZKString(const juce::String& string);
// The Mac Roman text converted to UTF-8 and read as such.
juce::String ZK2JCString(const ZKString& string);

// The empty text and the file without path, as default arguments and null results.
extern const juce::String kJCNullString;
extern const juce::File kJCNullFile;

// Paths cross by the kernel's own rule for names from the file system, not as text: a name that
// Mac Roman can't hold (or that is not UTF-8, or holds a 0 byte or a backslash) gives the empty
// path and one logged line, never a stand-in such as "?" that would name another file. With
// asDirectory the path ends with "/".
ZKFilePath JC2ZKFilePath(const juce::File& file, bool asDirectory);
// The path's text converted to UTF-8, taken as it is (no check against the file system).
juce::File ZK2JCFilePath(const ZKFilePath& path);

// The array forms empty the target first and keep the order. Files whose path can't be held are
// skipped (each logged once by JC2ZKFilePath).
void JC2ZKStringArray(ZKStringArray* target, const juce::StringArray& source);
void ZK2JCStringArray(juce::StringArray* target, const ZKStringArray& source);
void JC2ZKFilePathArray(ZKFilePathArray* target, const juce::Array<juce::File>& source);
void ZK2JCFilePathArray(juce::Array<juce::File>* target, const ZKFilePathArray& source);

// printf into a juce::String; the bytes are taken as UTF-8. A null or empty format, or a failed or
// empty result, gives the empty text.
juce::String JCStringFormatted(const char* format, ...) ZK_PRINTF_FORMAT(1, 2);

// Gives the processor away, sleeps, and reads the application's clock in seconds.
void JCYield();
void JCDelay(double seconds);
double JCGetApplicationTime();
// The sleep JCDelay makes, so that a test sees the sleeps asked for instead of waiting: installs
// the procedure (null: the system's sleep) and returns the one it replaces. Main thread only.
using JCDelayProc = void (*)(double seconds);
JCDelayProc JCSetDelayProc(JCDelayProc proc);
// The clock JCGetApplicationTime reads, so that a test sets the time that waits are measured on:
// installs the procedure (null: the application's clock) and returns the one it replaces. Main
// thread only.
using JCApplicationTimeProc = double (*)();
JCApplicationTimeProc JCSetApplicationTimeProc(JCApplicationTimeProc proc);

// The sound files among dropped paths: empties target, then appends in order each path that is
// not a folder, can be held as a kernel path, and carries an extension that some sound-file
// reader recognises. True when at least one was kept.
bool JCFilterAndConvertSoundFilePaths(ZKFilePathArray* target, const juce::StringArray& paths);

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
