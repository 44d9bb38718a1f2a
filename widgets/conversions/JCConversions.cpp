/*
 * Carries values between JUCE's types and the kernel's: strings, file paths, lists of both and
 * audio blocks, along with display texts for paths and free disk space. Kernel strings are
 * converted as MacRoman and JUCE's as UTF-8. Files take a longer route: JCSystemPathOfFile first
 * looks up each name as its folder holds it, and a path that could mean two files is refused
 * before a kernel path is made. Delays and the application time go through two replaceable
 * function pointers that start out with the system's versions.
 */
#include "widgets/conversions/JCConversions.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/files/ZKFilePath.h"
#include "kernel/files/ZKFileUtils.h"
#include "kernel/files/ZKSystemPath.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/system/ZKSys.h"
#include "kernel/text/ZKStringEncoding.h"
#include "kernel/text/ZKStringForms.h"
#include "sound/readers/WKSoundFileReader.h"

const juce::String kJCNullString;
const juce::File kJCNullFile;

ZKString JC2ZKString(const juce::String& string) {
    const juce::CharPointer_UTF8 utf8 = string.toUTF8();
    // sizeInBytes counts the terminating zero, which must not become part of the string: "é"
    // reports 3 bytes and 2 are passed on.
    const ZKString bytes(utf8.getAddress(), static_cast<unsigned int>(utf8.sizeInBytes() - 1));
    return ZKStringCopyWithEncoding(bytes, kZKStringEncodingUTF8, kZKStringEncodingMacRoman);
}

juce::String ZK2JCString(const ZKString& string) {
    const ZKString utf8 =
        ZKStringCopyWithEncoding(string, kZKStringEncodingMacRoman, kZKStringEncodingUTF8);
    // Points into utf8, which therefore has to stay alive until fromUTF8 has copied the bytes.
    const std::string_view text = utf8.view();
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

// Rebuilds the path from the root, one component at a time, taking each name's bytes from the
// listing of the folder reached so far. This matters for names that are not UTF-8, where JUCE's
// text need not hold the bytes on the disk.
bool JCSystemPathOfFile(const juce::File& file, std::string* system) {
    // Split on the bytes: JUCE's own splitting counts characters where the text is not UTF-8.
    const std::string full = file.getFullPathName().toStdString();
    std::vector<std::string> components;
    // Empty pieces are skipped: "/a//b/" gives "a" and "b".
    for (size_t start = 0; start <= full.size();) {
        size_t end = full.find('/', start);
        if (end == std::string::npos) end = full.size();
        if (end > start) components.push_back(full.substr(start, end - start));
        start = end + 1;
    }
    system->clear();
    std::vector<std::string> entries;
    for (size_t i = 0; i < components.size(); ++i) {
        std::string bytes = components[i];
        const juce::String component(juce::CharPointer_UTF8(bytes.c_str()));
        const bool last = i + 1 == components.size();
        size_t found = 0;
        // When the folder can't be listed or has no such entry, as for a file yet to be created,
        // the component keeps the bytes it came with.
        if (ZKSystemFolderEntryNames(system->empty() ? "/" : *system, &entries)) {
            for (const std::string& entry : entries) {
                // Read as JUCE reads the names it lists; a dropped file's name is trimmed too.
                const juce::String read(juce::CharPointer_UTF8(entry.c_str()));
                // Counting goes on after the first match to find rivals: if "a.wav" is asked for
                // as the last component and the folder holds both "a.wav" and "a.wav " with a
                // trailing space, two match and the path is ambiguous.
                if (read == component || (last && read.trimEnd() == component)) {
                    if (++found == 1) bytes = entry;
                }
            }
        }
        *system += '/';
        *system += bytes;
        // Tested after the name is appended, so on failure the caller still has the path up to and
        // including the ambiguous component for its message.
        if (found > 1) return false;
    }
    // A path without components is the root itself.
    if (system->empty()) system->assign(1, '/');
    return true;
}

// An ambiguous file never reaches the kernel's conversion and leaves the path as constructed. The
// list functions below drop results that are empty, and refusal may be null for callers that don't
// need the reason.
ZKFilePath JC2ZKFilePath(const juce::File& file, bool asDirectory, ZKPathRefusal* refusal) {
    ZKFilePath path;
    std::string system;
    if (JCSystemPathOfFile(file, &system)) {
        ZKFilePathFromSystemPath(system, asDirectory, &path, refusal);
    } else {
        if (refusal != nullptr) *refusal = ZKPathRefusal::kAmbiguous;
        ZKLogError(kZKErrPathEncoding,
                   "The path \"%s\" can stand for more than one file: its name reads as another's",
                   ZKSystemPathForDisplay(system).c_str());
    }
    return path;
}

juce::String JCSystemPathForDisplay(std::string_view systemPath) {
    std::string shown;
    size_t position = 0;
    while (position < systemPath.size()) {
        const size_t start = position;
        char32_t character;
        // A valid character is copied with its own bytes. A failed decode adds one question mark
        // and steps on by a byte, so broken input can't stall the loop and the result is fit for
        // fromUTF8.
        if (ZKDecodeUTF8Character(systemPath, &position, &character)) {
            shown.append(systemPath.substr(start, position - start));
        } else {
            shown += '?';
            ++position;
        }
    }
    return juce::String::fromUTF8(shown.data(), static_cast<int>(shown.size()));
}

juce::String JCFilePathForDisplay(const juce::File& file) {
    std::string system;
    JCSystemPathOfFile(file, &system);
    return JCSystemPathForDisplay(system);
}

juce::String JCPathRefusalText(ZKPathRefusal refusal) {
    switch (refusal) {
        case ZKPathRefusal::kTooLong:
            return "its path is longer than the " + juce::String(kZKSystemPathBufferSize - 1) +
                   " bytes that Zonoscribe can keep";
        case ZKPathRefusal::kAmbiguous:
            return "its name reads as the name of another file in its folder, so it can stand for "
                   "more than one file";
        case ZKPathRefusal::kNoCurrentFolder:
            return "the current folder, in which its name is taken, can't be found";
        // No refusal gets the same text as kNotHeld, so the answer means something only after a
        // conversion has failed.
        case ZKPathRefusal::kNone:
        case ZKPathRefusal::kNotHeld:
            break;
    }
    return "its name holds bytes that are not UTF-8 or characters that Zonoscribe cannot keep in "
           "its documents";
}

juce::String JCNameForAlert(const juce::String& name) {
    const int length = name.length();
    if (length <= kJCAlertNameMaxCharacters) return name;
    // The end holds the file's own name, worth a character more than the folders before it.
    const int head = (kJCAlertNameMaxCharacters - 1) / 2;
    // The two parts and the ellipsis fill the limit exactly: a limit of 10 would give 4 + 1 + 5.
    const int tail = kJCAlertNameMaxCharacters - 1 - head;
    return name.substring(0, head) + juce::String::charToString(0x2026) +
           name.substring(length - tail);
}

juce::File ZK2JCFilePath(const ZKFilePath& path) {
    // Skips the check in JUCE's File constructor, which asserts on a path that is not absolute.
    return juce::File::createFileWithoutCheckingPath(ZK2JCString(path.String()));
}

void JC2ZKStringArray(ZKStringArray* target, const juce::StringArray& source) {
    target->clear();
    target->reserve(static_cast<size_t>(source.size()));
    for (const juce::String& string : source) target->push_back(JC2ZKString(string));
}

void ZK2JCStringArray(juce::StringArray* target, const ZKStringArray& source) {
    target->clearQuick();
    target->ensureStorageAllocated(static_cast<int>(source.size()));
    for (const ZKString& string : source) target->add(ZK2JCString(string));
}

void JC2ZKFilePathArray(ZKFilePathArray* target, const juce::Array<juce::File>& source) {
    target->clear();
    target->reserve(static_cast<size_t>(source.size()));
    for (const juce::File& file : source) {
        ZKFilePath path = JC2ZKFilePath(file, false);
        // Files without a kernel path are left out, so the target can be shorter than the source
        // and its indices need not match.
        if (!path.IsEmpty()) target->push_back(std::move(path));
    }
}

void ZK2JCFilePathArray(juce::Array<juce::File>* target, const ZKFilePathArray& source) {
    target->clearQuick();
    target->ensureStorageAllocated(static_cast<int>(source.size()));
    for (const ZKFilePath& path : source) target->add(ZK2JCFilePath(path));
}

juce::String JCStringFormatted(const char* format, ...) {
    if (format == nullptr || format[0] == '\0') return {};
    va_list args;
    va_start(args, format);
    char* text = nullptr;
    const int length = vasprintf(&text, format, args);
    va_end(args);
    // vasprintf returns a negative number on failure and leaves the pointer undefined, so it must
    // not be freed then. A length of 0 still comes with an allocated empty string, which must be.
    if (length <= 0) {
        if (length == 0) std::free(text);
        return {};
    }
    const std::unique_ptr<char, decltype(&std::free)> owned(text, &std::free);
    // The length counts bytes, and the formatted text, including what the arguments put into it,
    // is read as UTF-8.
    return juce::String::fromUTF8(text, length);
}

void JCYield() {
    juce::Thread::yield();
}

namespace {

void SystemDelay(double seconds) {
    ZKSys::SleepMicroSec(seconds * 1000000.0);
}

// Never null, because JCSetDelayProc turns null into the default; JCDelay can therefore call it
// without a test. The application time pointer below follows the same rule.
JCDelayProc sDelayProc = &SystemDelay;

double SystemApplicationTime() {
    return ZKSys::GetCurrentApplicationTimeMicroSec() * 1e-6;
}

JCApplicationTimeProc sApplicationTimeProc = &SystemApplicationTime;

}  // namespace

void JCDelay(double seconds) {
    sDelayProc(seconds);
}

// Returns the procedure that was in force, so a caller can put it back later by passing it in
// again; null restores the system's delay. The pointer is a plain variable without a lock, so it
// should be changed only while no other thread is using it.
JCDelayProc JCSetDelayProc(JCDelayProc proc) {
    const JCDelayProc previous = sDelayProc;
    sDelayProc = proc != nullptr ? proc : &SystemDelay;
    return previous;
}

double JCGetApplicationTime() {
    return sApplicationTimeProc();
}

JCApplicationTimeProc JCSetApplicationTimeProc(JCApplicationTimeProc proc) {
    const JCApplicationTimeProc previous = sApplicationTimeProc;
    sApplicationTimeProc = proc != nullptr ? proc : &SystemApplicationTime;
    return previous;
}

namespace {

// Whether the system path's name ends with an extension of the list, however the rest of it
// reads (JUCE's own search for the extension counts characters where the name is not UTF-8).
bool HasExtension(std::string_view systemPath, const ZKStringArray& extensions) {
    const size_t dot = systemPath.rfind('.');
    const size_t slash = systemPath.rfind('/');
    // A dot before the last slash belongs to a folder: "/a.b/c" has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return false;
    }
    // Only the extension is moved onto a plain name, so the kernel's own comparison decides even
    // when the rest of the name can't be held.
    ZKFilePath name("name");
    name.AddExtension(ZKString(std::string(systemPath.substr(dot + 1))));
    return name.HasExtension(extensions);
}

}  // namespace

bool JCFilterAndConvertSoundFilePaths(ZKFilePathArray* target, const juce::StringArray& paths,
                                      juce::StringArray* refused) {
    target->clear();
    if (refused != nullptr) refused->clear();
    const ZKStringArray& extensions = WKSoundFileReader::GetRecognizedFileExtensions();
    if (extensions.empty()) return false;
    for (const juce::String& text : paths) {
        const juce::File file = juce::File::createFileWithoutCheckingPath(text);
        // Folders end up in neither list, even when they are named like a sound file.
        if (file.isDirectory()) continue;
        ZKFilePath path = JC2ZKFilePath(file, false);
        if (!path.IsEmpty()) {
            if (path.HasExtension(extensions)) target->push_back(std::move(path));
        } else if (refused != nullptr) {
            std::string system;
            JCSystemPathOfFile(file, &system);
            // The kernel path is empty here, so the extension is judged from the system path.
            // Files of other types go unreported, as they would have been passed over anyway.
            if (HasExtension(system, extensions)) refused->add(JCSystemPathForDisplay(system));
        }
    }
    return !target->empty();
}

namespace {

// The channels and frames that both sides hold.
struct TBlockShape {
    int channels = 0;
    int frames = 0;
};

TBlockShape SharedShape(const juce::AudioSourceChannelInfo& info,
                        const WTSampleBuffer<double>& buffer) {
    if (info.buffer == nullptr) return {};
    const int channels =
        std::min<int>(info.buffer->getNumChannels(), static_cast<int>(buffer.ChannelCount()));
    // Negative counts become 0 before the cast; −1 taken as unsigned would be huge, and the
    // buffer's whole length would win. The start sample is not checked, so info must describe a
    // region inside its JUCE buffer.
    const uint64_t frames = std::min<uint64_t>(static_cast<uint64_t>(std::max(0, info.numSamples)),
                                               buffer.FrameCount());
    return {channels, static_cast<int>(frames)};
}

}  // namespace

// Copies only what both sides hold and leaves the rest of the JUCE buffer as it was: with a mono
// source, a second output channel is not silenced. The source is read from its frame 0, while the
// target is written from info.startSample. Values beyond ±1 are not clipped.
void WK2JCAudioSampleBuffer(const juce::AudioSourceChannelInfo& info,
                            const WTSampleBuffer<double>& buffer) {
    const TBlockShape shape = SharedShape(info, buffer);
    if (shape.channels == 0 || shape.frames == 0) return;
    for (int c = 0; c < shape.channels; ++c) {
        const double* from = buffer.SamplePtrConst(static_cast<uint32_t>(c), 0);
        // getWritePointer marks the channel as not clear.
        float* to = info.buffer->getWritePointer(c, info.startSample);
        for (int i = 0; i < shape.frames; ++i) to[i] = static_cast<float>(from[i]);
    }
}

// The reverse copy, under the same limits: it doesn't resize the target, and frames or channels
// beyond the shared shape keep their old samples.
void JC2WKAudioSampleBuffer(WTSampleBuffer<double>* buffer,
                            const juce::AudioSourceChannelInfo& info) {
    const TBlockShape shape = SharedShape(info, *buffer);
    if (shape.channels == 0 || shape.frames == 0) return;
    for (int c = 0; c < shape.channels; ++c) {
        const float* from = info.buffer->getReadPointer(c, info.startSample);
        double* to = buffer->SamplePtr(static_cast<uint32_t>(c), 0);
        for (int i = 0; i < shape.frames; ++i) to[i] = from[i];
    }
}

bool JCDiskFreeSpaceFromBytes(bool known, unsigned long long bytes, double* megabytes,
                              juce::String* text) {
    constexpr unsigned long long kBytesPerMegabyte = 1000000;
    // Whole megabytes, since the division is between integers: 2999999 bytes give 2.0. Either
    // output may be null.
    if (megabytes != nullptr) {
        *megabytes = known ? static_cast<double>(bytes / kBytesPerMegabyte) : 0.0;
    }
    if (text != nullptr) {
        // The byte count is capped at LLONG_MAX because strSetasMemory is given a signed number; a
        // larger count would turn negative in the cast.
        if (known) {
            char buffer[64];
            *text = juce::String::fromUTF8(
                strSetasMemory(buffer, static_cast<long long>(
                                           std::min<unsigned long long>(bytes, LLONG_MAX))));
        } else {
            *text = "?? MB";
        }
    }
    return known;
}

bool JCGetDiskFreeSpace(const juce::File& file, double* megabytes, juce::String* text) {
    unsigned long long bytes = 0;
    const bool known =
        ZKFileUtils::GetVolumeFreeBytes(ZKFilePath(JC2ZKString(file.getFullPathName())), &bytes);
    return JCDiskFreeSpaceFromBytes(known, bytes, megabytes, text);
}
