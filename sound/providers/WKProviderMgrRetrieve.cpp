// The retrieval of lost sound files in a folder tree.

#include <cstdio>
#include <cstring>

#include "kernel/files/ZKFileUtils.h"
#include "kernel/system/ZKLog.h"
#include "sound/providers/WKProviderMgr.h"
#include "sound/readers/WKSoundFileReader.h"

namespace {

// A compressed file's frame count is an estimate: MP3 candidates may differ by this much.
constexpr uint64_t kMp3FrameTolerance = 4096;

// One lost sound being searched.
struct WKRetrieveItem {
    WKProviderID id = kWKNullProviderID;
    ZKString fileName;
    // The provider's file description when valid, else the one its document recorded.
    WKAudioInfo expected;
    bool found = false;
    ZKFilePath foundPath;
};

struct RetrieveContext {
    // Borrowed: the array is a local of RetrieveAllLostSounds and outlives the walk.
    ZTArray<WKRetrieveItem>* items;
    // Counts items, not files: one file that serves two lost providers of the same name adds 2.
    // The callback compares it with the item count to end the walk.
    uint32_t retrieved;
    uint32_t weak;
    bool allowWeak;
};

// The index of the first item of that file name, or kZKNotFound.
unsigned int _FindRetrieveByFileName(const ZTArray<WKRetrieveItem>& items, const ZKString& name) {
    unsigned int index = kZKNotFound;
    items.FindIf([&name](const WKRetrieveItem& item) { return item.fileName == name; }, &index);
    return index;
}

// Channel count and sample rate must be equal. The frame count must be equal too, unless the
// candidate is an MP3: against 1000000 expected frames, an MP3 of 1003000 passes, one of 1005000
// fails, and a WAV of 1000001 fails.
bool StreamsMatch(const WKAudioInfo& expected, const WKAudioFileInfo& candidate) {
    if (expected.channelCount != candidate.channelCount ||
        expected.sampleRate != candidate.sampleRate) {
        return false;
    }
    const uint64_t a = expected.frameCount, b = candidate.frameCount;
    // The smaller is taken from the larger because an unsigned difference below zero would wrap to
    // a huge value.
    const uint64_t difference = a > b ? a - b : b - a;
    const bool mp3 = std::strcmp(candidate.format.code, "mp3") == 0;
    return difference == 0 || (mp3 && difference <= kMp3FrameTolerance);
}

// The walk's callback: true while some item is still unfound.
bool _LowRetrieveCB(const ZKFilePath& path, void* data) {
    auto* context = static_cast<RetrieveContext*>(data);
    ZTArray<WKRetrieveItem>& items = *context->items;
    const ZKString name = path.FileName();
    const unsigned int first = _FindRetrieveByFileName(items, name);
    // The name is tested before the file is opened, so the costly reading of a description is
    // spent only on files that bear a lost sound's name.
    if (first == kZKNotFound) return true;
    WKAudioFileInfo info;
    if (WKSoundFileReader::ReadSoundInfo(path, &info, nullptr, nullptr) != 0 || !info.valid) {
        return true;
    }
    // Several lost providers may share a file name while expecting different streams, so the loop
    // goes on after a match.
    for (size_t i = first; i < items.size(); ++i) {
        WKRetrieveItem& item = items[i];
        // The first matching file of the walk wins; a later one of the same name never replaces
        // it.
        if (item.found || item.fileName != name) continue;
        bool weak = false;
        if (item.expected.valid) {
            // allowWeak plays no part here: an item with a known description is refused on a
            // mismatch even when weak matches are allowed.
            if (!StreamsMatch(item.expected, info)) continue;
        } else if (context->allowWeak) {
            weak = true;
        } else {
            continue;
        }
        item.found = true;
        item.foundPath = path;
        ++context->retrieved;
        if (weak) ++context->weak;
    }
    return context->retrieved < items.size();
}

}  // namespace

int WKProviderMgr::RetrieveAllLostSounds(const ZKFilePath& folder, bool allowWeak, uint32_t* lost,
                                         uint32_t* retrieved, uint32_t* weak,
                                         uint32_t* duplicates) {
    const auto exclusion = Exclude();
    ZTArray<WKRetrieveItem> items;
    items.reserve(20);
    uint32_t undescribed = 0;
    for (const WKProvider* provider : GetSortedProviders()) {
        if (provider->GetError() != WKProvider::kErrorLost) continue;
        WKRetrieveItem item;
        item.id = provider->GetID();
        item.fileName = provider->GetFilePath().FileName();
        item.expected = provider->GetBestInfo();
        if (!item.expected.valid) ++undescribed;
        items.push_back(std::move(item));
    }
    const uint32_t total = static_cast<uint32_t>(items.size());
    RetrieveContext context{&items, 0, 0, allowWeak};
    int status = 0;
    uint32_t removed = 0;
    // Without allowWeak an item lacking a description can never match, so a walk is pointless when
    // all lack one. With 3 lost and 3 undescribed, 3 < 3 is false: the walk is skipped, status
    // stays 0 and the log reports 0 of 3.
    if (total > 0 && (allowWeak || undescribed < total)) {
        ZKFilePath root = folder;
        root.ForceDirectorySyntax();
        status = ZKFileUtils::ParseDirectory(root, true, &_LowRetrieveCB, &context);
    }
    if (status != 0) {
        // A folder that cannot be walked changes nothing.
        context = RetrieveContext{&items, 0, 0, allowWeak};
    } else {
        if (context.retrieved > 0) {
            // Providers are replaced only after the whole walk has succeeded, which is why the
            // callback merely records paths.
            for (const WKRetrieveItem& item : items) {
                if (!item.found) continue;
                char designation[16];
                std::snprintf(designation, sizeof designation, "#%u", item.id);
                // The old provider is named by identifier, since its file name may be shared by
                // other lost sounds.
                ReplaceSoundProvider(ZKFilePath(designation), item.foundPath, false);
            }
            RemoveUnusedDuplicates(&removed);
        }
        ZKString line;
        line.Appendf("# PROVIDERS: Has retrieved %u sound(s) on a total of %u.", context.retrieved,
                     total);
        if (removed > 0) line.Appendf(" %u duplicate(s) have been removed.", removed);
        if (context.weak > 0) {
            line.Appendf(
                " WARNING: %u of those sound(s) have been identified weakly (only by their file "
                "name).",
                context.weak);
        }
        line += "\n";
        ZKLog("%s", line.c_str());
    }
    const bool failed = status != 0;
    // After a failed walk all four results are 0: the context was reset and removed was never
    // changed.
    if (lost != nullptr) *lost = failed ? 0 : total;
    if (retrieved != nullptr) *retrieved = context.retrieved;
    if (weak != nullptr) *weak = context.weak;
    if (duplicates != nullptr) *duplicates = removed;
    return status;
}
