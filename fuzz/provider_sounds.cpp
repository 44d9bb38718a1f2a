// A sound file whose header may say anything of its data (their length, position, sample format
// or channel count), loaded through a provider with its samples decoded and again with them
// mapped. Input: the file's bytes, named ".wav" (every reader still tries the content). A provider
// that loads must copy from anywhere in its sound, inside and beyond it, without reading outside
// what it holds; one that fails must hold nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/sound_file_support.h"
#include "kernel/system/ZKLog.h"
#include "sound/buffers/WTSampleBuffer.h"
#include "sound/providers/WKProvider.h"
#include "sound/settings/WKSoundSettings.h"

namespace {

void DropLogLine(const char*) {}

// Settings that keep a header's claims from allocating much: a sound is decoded only up to 1 MB
// of samples a channel (64 MB at the most channels), in blocks of 1 MB.
void Settle(bool mapping) {
    WKSoundSettings::Provider values = WKSoundSettings::sShared.GetProvider();
    values.useMemoryMapping = mapping;
    values.soundMaxSizeMB = 1;
    values.readBlockSizeMB = 1;
    WKSoundSettings::sShared.SetProvider(values);
}

void LoadAndCopy(const ZKFilePath& path, bool mapping) {
    Settle(mapping);
    WKProvider provider(path);
    provider.LoadSoundSync();
    Check(provider.GetLoadState() == WKProvider::kLoadDone);
    if (provider.GetError() != WKProvider::kErrorNone) {
        Check(provider.GetUsedMemory() == 0 && provider.LoadingFrameCount() == 0);
        return;
    }
    const WKAudioFileInfo& info = provider.GetFileInfo();
    Check(info.valid && provider.LoadingFrameCount() == info.frameCount);
    const uint32_t channels = info.channelCount;
    const int64_t frames = static_cast<int64_t>(info.frameCount);
    constexpr uint64_t kBlock = 4099;
    WTSampleBuffer<float> block;
    Check(block.AllocateClean(channels, kBlock, 44100.0));
    // The first and last blocks, some in between, and blocks across either end.
    const int64_t starts[] = {0, -100, frames - 100, frames / 3, frames / 2, frames - 1, frames};
    for (const int64_t start : starts) {
        uint64_t copied = 0;
        provider.CopySampleBuffer(block, WKProvider::kAllChannels, WKProvider::kAllChannels, start,
                                  true, &copied);
        Check(copied <= kBlock);
    }
    std::vector<float> interleaved(kBlock * channels);
    for (const int64_t start : starts) {
        if (start < 0) continue;
        uint32_t n = kBlock;
        provider.CopyRawInterleavedSampleBuffer(interleaved.data(), &n,
                                                static_cast<uint64_t>(start));
        Check(n <= kBlock);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZKSetCustomLogMessageProc(&DropLogLine, false);
    const FuzzInputFile file(data, size, ".wav");
    const ZKFilePath path(file.Path());
    LoadAndCopy(path, false);
    LoadAndCopy(path, true);
    ZKSetCustomLogMessageProc(nullptr, false);
    return 0;
}
