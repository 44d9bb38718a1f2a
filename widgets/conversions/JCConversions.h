#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <string>
#include <string_view>

#include "kernel/files/ZKFilePath.h"
#include "kernel/files/ZKFilePathArray.h"
#include "kernel/files/ZKSystemPath.h"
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

// The bytes of the file's path as the system holds them, into system. JUCE keeps the bytes of
// the names it lists, but a text that it has read character by character (to trim it, to decode
// a dropped file's address) names another file when its name is not UTF-8: a byte it can't read
// becomes another character, a white space that the trimming drops, or a 0 that ends the text.
// So each component is looked up among its folder's entries as JUCE reads them (the last one also
// with its trailing white space trimmed): the one entry that reads as the component is the one
// it stands for, whatever its bytes. False when more than one entry reads so (system then ends
// with the first of them): the name can't tell which file was meant. A component that no entry
// reads as (a new file's name, a folder that can't be read) stands for its own bytes.
bool JCSystemPathOfFile(const juce::File& file, std::string* system);

// Paths cross by the kernel's own rule for names from the file system, from the bytes of
// JCSystemPathOfFile, not as text: a name that Mac Roman can't hold (or that is not UTF-8, or
// holds a 0 byte or a backslash) or that can stand for more than one file gives the empty path
// and one logged line (−898), never a stand-in such as "?" that would name another file. With
// asDirectory the path ends with "/". Why a path gives none goes to *refusal when given.
ZKFilePath JC2ZKFilePath(const juce::File& file, bool asDirectory,
                         ZKPathRefusal* refusal = nullptr);
// A system path as the system's own tools show it, for the alerts that refuse it: its UTF-8
// characters as they are, each byte that is not UTF-8 as "?".
juce::String JCSystemPathForDisplay(std::string_view systemPath);
// The same of the bytes of JCSystemPathOfFile.
juce::String JCFilePathForDisplay(const juce::File& file);
// The refusal in the words of the alert that tells it, to follow "can't be opened: " and end
// with a full stop: "its path is longer than the 1023 bytes that Zonoscribe can keep".
juce::String JCPathRefusalText(ZKPathRefusal refusal);
// How many characters of a name an alert shows at most.
inline constexpr int kJCAlertNameMaxCharacters = 160;
// The name as an alert shows it: whole up to kJCAlertNameMaxCharacters characters, otherwise its
// beginning and its end around "…" in that many, so that the alert's reason and advice after it
// still fit in the alert, and both the folder and the file's own name stay readable.
juce::String JCNameForAlert(const juce::String& name);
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
// reader recognises. True when at least one was kept. Refused (when given) is emptied and
// receives, as the system shows them, the sound files whose names can't be held.
bool JCFilterAndConvertSoundFilePaths(ZKFilePathArray* target, const juce::StringArray& paths,
                                      juce::StringArray* refused = nullptr);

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
