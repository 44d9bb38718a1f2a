/*
 * Prepares a Score for export tests and provides the tools to check what an export wrote. Sounds
 * are synthesised by Sample, written by WriteWav, loaded by LoadedProvider and read back by
 * ChannelOf, so a test can compare them with the formula. Images are checked through their pixels
 * and the resolution stored in their headers. Tear-down detaches the sound before unused providers
 * are dropped, and also copes with a Score that the test has closed.
 */
#include "tests/export/ExportScore.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/documents/WKDocumentMgr.h"
#include "engine/documents/WKTreeHandler.h"
#include "graphics/images/ZGImageFile.h"
#include "sound/buffers/WTSampleBuffer.h"
#include "sound/providers/WKProvider.h"
#include "sound/providers/WKProviderMgr.h"
#include "sound/writers/WKSoundFileWriter.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "tests/kernel/FileTestSupport.h"
#include "tree/nodes/ZKNode.h"
#include "tree/states/ZKNodeNState.h"
#include "tree/selections/ZKTreePasteboard.h"
#include "engine/prefs/WKPrefs.h"
#include "sound/player/WKAudioSource.h"

void ExportScore::SetUp() {
    CommandScore::SetUp();
    ZKObject* object = ZKNew<ZKObjectMarker>("-pos:(%lf;0)", 15.0);
    ASSERT_EQ(score->TreeHandler().DoEasyAddNewObject(&object, markerLayer->Object(),
                                                      kZKLinkModeLastChild),
              0);
    // Starts the history afresh, so that adding the marker is not an undo step the test would see.
    ASSERT_EQ(score->History().Reopen(), 0);
    marker = object->Node();
    // The view shows every layer; decoded sounds of a few megabytes.
    for (const ZKNode* node : score->Tree()->Nodes()) {
        // Nodes() hands out const nodes, while the visibility in the export's view is state that
        // has to be written.
        const_cast<ZKNode*>(node)->NState().SetRealvis(kExportView, true);
    }
    settings.MaxMB(64).Mapping(false);
    WKDocumentMgr::sShared.AddDocument(score);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = TestRoot() + "export/" + info->test_suite_name() + "." + info->name() + "/";
    // Clears what an interrupted earlier run may have left, so that a test finds only its own
    // files.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
}

void ExportScore::TearDown() {
    // Detached first, so that the player no longer uses the provider when the unused ones are
    // removed below.
    if (WKAudioSource* source = score != nullptr ? score->AudioSource() : nullptr) {
        source->Player().SetAttachedProvider(nullptr);
    }
    if (score != nullptr) {
        CommandScore::TearDown();
    } else {
        // The test closed the Score itself.
        gWKPrefs->SetInternalVerboseLevel(savedLevel);
        ZKTreePasteboard::sShared.Clear();
    }
    WKProviderMgr::sShared.RemoveUnusedProviders();
    std::filesystem::remove_all(folder);
}

// The height of the view is fixed at 40 map units, so size alone sets the vertical scale. With 120
// × 60 pixels and a width of 40, a map unit is 3 pixels wide and 1.5 high.
ZKScoxpParam ExportScore::Job(const ZGSize& size, double width, double x1) const {
    return ZKScoxpParam(score, kExportView, ZKFilePath(folder + "Export.zono"), size,
                        {0.0, 0.0, width, 40.0}, {0.0, 0.0, x1, 40.0},
                        kZGRulebarStyle_TimeDefault, kZGRulebarStyle_FreqDefault);
}

ZGImagePixels ReadPixels(const std::string& path) {
    ZGImagePixels pixels;
    EXPECT_TRUE(ZGImageFile::ReadFromPath(ZKFilePath(path), &pixels)) << path;
    return pixels;
}

namespace {

// Builds the number from its most significant byte down, walking backwards for little-endian data:
// the bytes 34 12 read as 0x1234. A read past the end gives 0, so a truncated file ends in "not
// found" and not in a bad access.
uint32_t Read(const std::vector<uint8_t>& b, size_t at, int bytes, bool little) {
    uint32_t value = 0;
    if (at + bytes > b.size()) return 0;
    for (int i = 0; i < bytes; ++i) {
        const uint32_t byte = b[at + (little ? bytes - 1 - i : i)];
        value = (value << 8) | byte;
    }
    return value;
}

}  // namespace

double RecordedDpi(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
    if (b.size() > 20 && b[0] == 0xFF && b[1] == 0xD8) {
        // JFIF: "JFIF\0", version, units (1: per inch), x density.
        for (size_t i = 2; i + 14 < b.size(); ++i) {
            if (std::memcmp(&b[i], "JFIF", 5) == 0 && b[i + 7] == 1) return Read(b, i + 8, 2, false);
        }
        return 0.0;
    }
    if (b.size() > 8 && std::memcmp(b.data(), "\x89PNG", 4) == 0) {
        // i stands on the chunk's type, so its data starts at i + 4: x density, y density, then
        // the unit byte at i + 12, where 1 means per metre. The factor 0.0254 turns that into
        // inches. The stored density is a whole number, so 300 dpi, kept as 11811, comes back as
        // 299.9994 and needs a tolerance.
        for (size_t i = 8; i + 17 < b.size(); ++i) {
            if (std::memcmp(&b[i], "pHYs", 4) == 0 && b[i + 12] == 1) {
                return Read(b, i + 4, 4, false) * 0.0254;
            }
        }
        return 0.0;
    }
    if (b.size() > 8 && (b[0] == 'I' || b[0] == 'M')) {
        const bool little = b[0] == 'I';
        // Bytes 4 to 7 give the offset of the first directory, which is a two-byte count followed
        // by entries of 12 bytes each.
        const uint32_t ifd = Read(b, 4, 4, little);
        const uint32_t count = Read(b, ifd, 2, little);
        for (uint32_t e = 0; e < count; ++e) {
            const size_t entry = ifd + 2 + 12 * e;
            // Tag 282 is XResolution. Its value does not fit in the entry, which holds the offset
            // of a fraction instead: numerator, then denominator, so 3000000 / 10000 gives 300.
            if (Read(b, entry, 2, little) == 282) {
                const uint32_t at = Read(b, entry + 8, 4, little);
                const uint32_t den = Read(b, at + 4, 4, little);
                return den != 0 ? static_cast<double>(Read(b, at, 4, little)) / den : 0.0;
            }
        }
    }
    return 0.0;
}

// Six channels reach at most 6 × 0.1 + 0.01 × (0 + 1 + … + 5) = 0.75. The constant part tells
// channels apart even at frame 0, where every sine is 0.
double Sample(uint32_t channel, uint64_t frame) {
    // Small enough that six channels sum without clipping; each channel its own tone.
    return 0.1 * std::sin(0.01 * (channel + 1) * static_cast<double>(frame)) + 0.01 * channel;
}

bool WriteWav(const std::string& path, uint32_t channels, uint64_t frames, double rate) {
    std::unique_ptr<WKSoundFileWriter> writer = WKSoundFileWriter::New(
        ZKFilePath(path), kZKScoxpSoundTypeWAV.AudioFormat(), channels, rate, 0, 0.0);
    if (writer == nullptr || writer->Open() != 0) return false;
    std::vector<double> interleaved(static_cast<size_t>(channels) * frames);
    for (uint64_t i = 0; i < frames; ++i) {
        // Frames lie one after another with their channels side by side: in stereo, channel 1 of
        // frame 3 is at 3 × 2 + 1 = 7.
        for (uint32_t c = 0; c < channels; ++c) interleaved[i * channels + c] = Sample(c, i);
    }
    // Closing is part of the result, since a file that could not be finished is no use to a test.
    return writer->WriteNextFrames(interleaved.data(), frames) == 0 && writer->Close() == 0;
}

// Both failures are reported here, so a caller only has to check for null before using the
// provider.
WKProvider* LoadedProvider(const std::string& path) {
    WKProvider* provider = WKProviderMgr::sShared.RegisterProvider(ZKFilePath(path));
    EXPECT_NE(provider, nullptr) << path;
    if (provider == nullptr) return nullptr;
    const int status = provider->LoadSoundSync();
    EXPECT_EQ(status, 0) << path;
    return status == 0 ? provider : nullptr;
}

std::vector<double> ChannelOf(const WKProvider& provider, uint32_t channel) {
    const uint64_t frames = provider.GetFileInfo().frameCount;
    WTSampleBuffer<double> buffer;
    if (!buffer.AllocateClean(1, frames, provider.GetFileInfo().sampleRate)) return {};
    provider.CopySampleBuffer(buffer, 0, channel, 0, true);
    const double* samples = buffer.SamplePtrConst(0, 0);
    // Copied out, because the samples belong to the buffer, which ends with this function.
    return std::vector<double>(samples, samples + frames);
}
