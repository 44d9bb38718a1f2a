/*
 * Checks one sound provider from describing its file to loading and copying the samples. Each test
 * writes a file, adjusts the settings and constructs a provider, which describes the file and
 * fixes its kind at once; loading is a separate step, and copies need it to have happened. What
 * libsndfile decodes is the reference for both mapped and decoded providers. Several tests cut the
 * file between those steps and check the status, error, log lines and zeros that follow. The
 * mapping preference has to be set before the provider it concerns is constructed.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ProviderFixtures.h"
#include "SoundFileFixtures.h"
#include "kernel/system/ZKStatus.h"
#include "sound/buffers/WTSampleBuffer.h"
#include "sound/providers/WKProvider.h"
#include "sound/providers/WKProviderStatus.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/kernel/LogCapture.h"

namespace {

constexpr double kRate = 44100.0;
// The start positions, expected counts and duration text below are worked out from this length.
constexpr uint64_t kFrames = 5000;
constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

class ProviderTest : public ::testing::Test {
protected:
    std::string WriteWav(const std::string& name, uint32_t channels = 2,
                         uint64_t frames = kFrames) {
        // No folder is created here, so the name must be a plain file name.
        const std::string path = fFolder / name;
        EXPECT_TRUE(WriteSndFile(path, kWav16, channels, kRate, MakeTone(channels, frames, kRate)));
        return path;
    }

    TestFolder fFolder;
    ProviderSettings fSettings;
};

// A sound's samples as libsndfile decodes them, the reference of every copy.
struct Reference {
    explicit Reference(const std::string& path) : samples(ReadSndFileFloats(path, &channels)) {}
    // Samples are interleaved: in a stereo sound, frame 15 of channel 1 is at index 31. The caller
    // must stay within the sound.
    float At(uint64_t frame, uint32_t channel) const { return samples[frame * channels + channel]; }
    // This must stay declared before the samples. Members are initialised in order of declaration,
    // so it is set to 0 first and then filled in by the read that initialises the samples; the
    // other way round, the count would be reset to 0.
    uint32_t channels = 0;
    std::vector<float> samples;
};

// Checks dst (copied from sound frame start) against the reference: sound frames inside the
// sound, zeros outside.
template <typename T>
void ExpectFramesFrom(const WTSampleBuffer<T>& dst, int64_t start, const Reference& ref) {
    // The count is signed so that it can be compared with positions before the sound, which are
    // negative. The reference must have at least one channel.
    const int64_t frames = static_cast<int64_t>(ref.samples.size() / ref.channels);
    for (uint32_t c = 0; c < dst.ChannelCount(); ++c) {
        for (uint64_t k = 0; k < dst.FrameCount(); ++k) {
            const int64_t f = start + static_cast<int64_t>(k);
            // With a start of -100, buffer frames 0 to 99 must be zero and buffer frame 100 must
            // hold sound frame 0.
            const T want = f >= 0 && f < frames ? static_cast<T>(ref.At(f, c)) : T(0);
            // A mismatch only leaves this helper; the calling test carries on.
            ASSERT_EQ(*dst.SamplePtrConst(c, k), want) << "channel " << c << " frame " << k;
        }
    }
}

TEST_F(ProviderTest, KindFollowsTheFileAndTheMappingPreference) {
    const std::string wav = WriteWav("tone.wav");
    const std::string mp3 = fFolder / "tone.mp3";
    WriteBytes(mp3, EncodeMp3(2, 20000, kRate, 128, true));
    struct Case {
        std::string path;
        bool mapping;
        uint32_t kind;
    };
    // The preference matters for the WAV alone, whose samples lie in the file as plain PCM. An MP3
    // has to be decoded either way.
    const Case cases[] = {
        {wav, true, WKProvider::kKindMapped},
        {wav, false, WKProvider::kKindDecoded},
        {mp3, true, WKProvider::kKindDecoded},
        {mp3, false, WKProvider::kKindDecoded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (c.mapping ? " mapped" : " decoded"));
        fSettings.Mapping(c.mapping);
        WKProvider provider(c.path);
        EXPECT_EQ(provider.GetKind(), c.kind);
        // Construction describes the file without loading it; the synchronous load then finishes
        // before it returns.
        EXPECT_EQ(provider.GetLoadState(), WKProvider::kLoadToDo);
        EXPECT_EQ(provider.LoadSoundSync(), 0);
        EXPECT_EQ(provider.GetLoadState(), WKProvider::kLoadDone);
        EXPECT_EQ(provider.GetError(), WKProvider::kErrorNone);
        EXPECT_TRUE(provider.IsSoundDataCompletelyAvailable());
        EXPECT_DOUBLE_EQ(provider.LoadingProgress(), 1.0);
    }
}

TEST_F(ProviderTest, UndescribableFilesGiveKindZeroWithTheirError) {
    const std::string text = fFolder.WriteFile("notes.wav", "these are not samples\n");
    struct Case {
        std::string path;
        uint32_t error;
        int status;
    };
    // A missing file counts as lost, while a file that is there but cannot be understood counts as
    // failed.
    const Case cases[] = {
        {fFolder / "missing.wav", WKProvider::kErrorLost, kWKErrProviderFileNotFound},
        {text, WKProvider::kErrorFailed, kWKErrProviderUnknownFormat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The capture has to exist before the provider, because it is the constructor that logs
        // the error.
        LogCapture log;
        WKProvider provider(c.path);
        EXPECT_EQ(provider.GetKind(), WKProvider::kKindNone);
        EXPECT_EQ(provider.GetLoadState(), WKProvider::kLoadDone);
        EXPECT_EQ(provider.GetError(), c.error);
        EXPECT_EQ(CountCodeLines(log.Take(), c.status), 1);
        EXPECT_EQ(provider.GetFormatString(), ZKString("(Unknown Format)"));
        // A constructor cannot return a status, so Reinit is the way to get the same error as a
        // result.
        EXPECT_EQ(provider.Reinit(c.path), c.status);
        // The load state is already done, so this returns 0 without having loaded anything.
        // Success here does not mean that samples are available, as the next line shows.
        EXPECT_EQ(provider.LoadSoundSync(), 0);
        EXPECT_FALSE(provider.IsSoundDataCompletelyAvailable());
    }
}

// Gives dst two channels of noise, so that a copy must write every sample it claims.
template <typename T>
void MakeNoisy(WTSampleBuffer<T>& dst, uint64_t frames) {
    ASSERT_TRUE(dst.Allocate(2, frames, kRate, false));
    dst.FillWithNoise(0.5, kWKSampleRangeAll);
}

// Copies every channel from frame start.
template <typename T>
bool CopyAll(const WKProvider& provider, WTSampleBuffer<T>& dst, int64_t start, bool zero,
             uint64_t* copied = nullptr) {
    return provider.CopySampleBuffer(dst, WKProvider::kAllChannels, WKProvider::kAllChannels, start,
                                     zero, copied);
}

template <typename T>
void ExpectCopiesOfBothKinds(const std::string& path, WKProvider& mapped, WKProvider& decoded) {
    const Reference ref(path);
    // The three starts cover a copy that begins before the sound, one wholly inside it and one
    // that runs past its end.
    for (const int64_t start : {int64_t{-100}, int64_t{0}, int64_t{kFrames - 300}}) {
        SCOPED_TRACE(start);
        for (WKProvider* provider : {&mapped, &decoded}) {
            WTSampleBuffer<T> dst;
            MakeNoisy(dst, 1000);
            // None of the expected counts is 7, so a count left unwritten is noticed.
            uint64_t copied = 7;
            EXPECT_TRUE(CopyAll(*provider, dst, start, false, &copied));
            // From -100, the 1000 frames reach sound frame 899, which makes 900 real ones. From
            // 4700, only 300 remain before the end at 5000.
            EXPECT_EQ(copied, start < 0 ? 900u : start == 0 ? 1000u : 300u);
            // Frames outside the sound must be zero although zeroing was not asked for: once a
            // copy overlaps the sound, it clears the rest of the buffer.
            ExpectFramesFrom(dst, start, ref);
        }
    }
    // One channel into one channel.
    WTSampleBuffer<T> one;
    ASSERT_TRUE(one.AllocateClean(1, 1000, kRate));
    for (WKProvider* provider : {&mapped, &decoded}) {
        // Buffer channel 0 receives sound channel 1 from frame 10 on, so buffer frame 5 holds
        // sound frame 15.
        EXPECT_TRUE(provider->CopySampleBuffer(one, 0, 1, 10, false));
        EXPECT_EQ(*one.SamplePtrConst(0, 5), static_cast<T>(ref.At(15, 1)));
    }
    // Past the end: nothing copied, zeros only when asked.
    for (WKProvider* provider : {&mapped, &decoded}) {
        for (const bool zero : {false, true}) {
            WTSampleBuffer<T> dst;
            MakeNoisy(dst, 1000);
            uint64_t copied = 7;
            // The start is the first position after the last frame, so nothing overlaps.
            EXPECT_FALSE(CopyAll(*provider, dst, kFrames, zero, &copied));
            EXPECT_EQ(copied, 0u);
            // Without the flag the noise must be left in place, so the buffer is all zeros exactly
            // when the flag is set.
            EXPECT_EQ(dst.IsAlmostZero(kWKSampleRangeAll, T(0)), zero);
        }
    }
}

TEST_F(ProviderTest, CopiesOfBothKindsAgreeWithTheFileSampleForSample) {
    const std::string path = WriteWav("tone.wav");
    fSettings.Mapping(true);
    WKProvider mapped(path);
    // Changing the preference does not affect the provider already constructed, so both kinds can
    // be open on one file.
    fSettings.Mapping(false);
    WKProvider decoded(path);
    ASSERT_EQ(mapped.GetKind(), WKProvider::kKindMapped);
    ASSERT_EQ(decoded.GetKind(), WKProvider::kKindDecoded);
    ASSERT_EQ(mapped.LoadSoundSync(), 0);
    ASSERT_EQ(decoded.LoadSoundSync(), 0);
    ExpectCopiesOfBothKinds<float>(path, mapped, decoded);
    ExpectCopiesOfBothKinds<double>(path, mapped, decoded);

    // Interleaved: 1000 frames asked 50 before the end give 50, then zeros.
    const Reference ref(path);
    for (WKProvider* provider : {&mapped, &decoded}) {
        std::vector<float> floats(2000, 9.0f);
        std::vector<double> doubles(2000, 9.0);
        // The count goes in as the frames wanted and comes back as the frames copied, so each call
        // needs its own variable.
        uint32_t nf = 1000, nd = 1000;
        EXPECT_TRUE(provider->CopyRawInterleavedSampleBuffer(floats.data(), &nf, kFrames - 50));
        EXPECT_TRUE(provider->CopyRawInterleavedSampleBuffer(doubles.data(), &nd, kFrames - 50));
        EXPECT_EQ(nf, 50u);
        EXPECT_EQ(nd, 50u);
        for (size_t i = 0; i < floats.size(); ++i) {
            // Fifty stereo frames make 100 values, starting at index (5000 - 50) * 2 = 9900 of the
            // reference. The rest must be zeros in place of the filler 9.
            const float want = i < 100 ? ref.samples[(kFrames - 50) * 2 + i] : 0.0f;
            ASSERT_EQ(floats[i], want) << i;
            ASSERT_EQ(doubles[i], static_cast<double>(want)) << i;
        }
        uint32_t beyond = 10;
        // A start beyond the end fails, yet it still sets the count to 0 and clears the start of
        // the buffer.
        EXPECT_FALSE(provider->CopyRawInterleavedSampleBuffer(floats.data(), &beyond, kFrames + 1));
        EXPECT_EQ(beyond, 0u);
        EXPECT_EQ(floats[0], 0.0f);
    }
}

TEST_F(ProviderTest, CopiesFromAProviderNotLoadingFail) {
    WKProvider provider(WriteWav("tone.wav"));
    WTSampleBuffer<float> dst;
    MakeNoisy(dst, 100);
    uint64_t copied = 7;
    EXPECT_FALSE(CopyAll(provider, dst, 0, true, &copied));
    // Before any load, this copy leaves the count as it was, unlike a copy past the end, which
    // sets it to 0. The buffer is still zeroed, as asked.
    EXPECT_EQ(copied, 7u);
    EXPECT_TRUE(dst.IsAlmostZero(kWKSampleRangeAll, 0.0f));
    uint32_t frames = 10;
    float raw[20];
    EXPECT_FALSE(provider.CopyRawInterleavedSampleBuffer(raw, &frames, 0));
    // The interleaved copy does write its count in the same situation.
    EXPECT_EQ(frames, 0u);
}

TEST_F(ProviderTest, OversizedSoundsAreRefusedBeforeAllocating) {
    const std::string sparse600M = fFolder / "long.wav";
    ASSERT_TRUE(WriteSparseWav16(sparse600M, 1, 600000000, 44100));
    const std::string sparse1G = fFolder / "longer.wav";
    ASSERT_TRUE(WriteSparseWav16(sparse1G, 1, uint64_t{1} << 30, 44100));
    const std::string wide = WriteWav("wide.wav", 65, 100);
    struct Case {
        const char* name;
        std::string path;
        uint32_t maxMB;
        bool mapping;
    };
    // As four-byte samples, 600,000,000 frames would take 2400 million bytes, over the limit of
    // 2000 MB. At the same size, 2^30 frames would take 4096 MB, under the limit of 8000, so the
    // length of a single channel matters too. The sound of 65 channels has only 100 frames, so it
    // is refused for its channels and not for its size, mapped or not.
    const Case cases[] = {
        {"600M frames under the default limit", sparse600M, 2000, false},
        {"a channel of 2^30 frames under a larger limit", sparse1G, 8000, false},
        {"65 channels decoded", wide, 2000, false},
        {"65 channels mapped", wide, 2000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fSettings.MaxMB(c.maxMB).Mapping(c.mapping);
        LogCapture log;
        WKProvider provider(c.path);
        // The description succeeds even for these sounds; it is the load that refuses them.
        ASSERT_EQ(provider.GetError(), WKProvider::kErrorNone);
        EXPECT_EQ(provider.LoadSoundSync(), kWKErrProviderTooBig);
        EXPECT_EQ(CountCodeLines(log.Take(), kWKErrProviderTooBig), 1);
        EXPECT_EQ(provider.GetLoadState(), WKProvider::kLoadDone);
        EXPECT_EQ(provider.GetError(), WKProvider::kErrorFailed);
        EXPECT_EQ(provider.GetUsedMemory(), 0u);
    }
}

TEST_F(ProviderTest, AZeroBlockSizeStillLoadsTheWholeSound) {
    const std::string path = WriteWav("tone.wav");
    // A block size of zero must not keep the load from advancing.
    fSettings.Mapping(false).BlockMB(0);
    LogCapture log;
    WKProvider provider(path);
    ASSERT_EQ(provider.LoadSoundSync(), 0);
    // The warning about a shorter sound would mean that the load stopped before the described
    // length.
    EXPECT_EQ(CountCodeLines(log.Take(), kWKWarnProviderShorter), 0);
    WTSampleBuffer<float> dst;
    ASSERT_TRUE(dst.AllocateClean(2, kFrames, kRate));
    ASSERT_TRUE(CopyAll(provider, dst, 0, false));
    ExpectFramesFrom(dst, 0, Reference(path));
}

TEST_F(ProviderTest, AFileCutAfterItWasDescribedLoadsTheFramesItHolds) {
    constexpr uint64_t kKept = 1000;
    for (const bool mapping : {true, false}) {
        SCOPED_TRACE(mapping ? "mapped" : "decoded");
        fSettings.Mapping(mapping);
        const std::string path =
            WriteWav(mapping ? "cut-mapped.wav" : "cut-decoded.wav", 2, 200000);
        // The reference has to be read before the cut, while the file still holds all its frames.
        const Reference whole(path);
        WKProvider provider(path);
        // A stereo frame of 16-bit samples takes 4 bytes, so this keeps the header and 1000
        // frames. The provider has already described 200000, and that gap is what the load must
        // notice.
        ASSERT_TRUE(CutFile(path, kCanonicalWavHeader + kKept * 4));
        LogCapture log;
        EXPECT_EQ(provider.LoadSoundSync(), 0);
        // A shorter file is a warning here and not an error, for mapped and decoded sounds alike.
        EXPECT_EQ(CountCodeLines(log.Take(), kWKWarnProviderShorter), 1);
        EXPECT_EQ(provider.GetError(), WKProvider::kErrorNone);
        // Copies across the cut: the frames the file held, then silence.
        WTSampleBuffer<double> dst;
        MakeNoisy(dst, 150000);
        CopyAll(provider, dst, 0, true);
        for (uint64_t f = 0; f < dst.FrameCount(); ++f) {
            const double want = f < kKept ? whole.At(f, 1) : 0.0;
            ASSERT_EQ(*dst.SamplePtrConst(1, f), want) << f;
        }
        std::vector<float> raw(2 * 150000, 9.0f);
        uint32_t n = 150000;
        // Starting at frame 500 leaves 500 real frames before the cut. The second value is
        // therefore frame 500 of channel 1, and the last one belongs to frame 150499, far beyond
        // the cut.
        provider.CopyRawInterleavedSampleBuffer(raw.data(), &n, 500);
        EXPECT_EQ(raw[1], whole.At(500, 1));
        EXPECT_EQ(raw.back(), 0.0f);
    }
}

TEST_F(ProviderTest, AMappedFileCutBeforeItsDataFailsToLoad) {
    fSettings.Mapping(true);
    const std::string path = WriteWav("cut.wav");
    WKProvider provider(path);
    // Only the header remains, so no described frame is left to map. The load then fails, whereas
    // a file that keeps some of its frames loads with a warning.
    ASSERT_TRUE(CutFile(path, kCanonicalWavHeader));
    EXPECT_EQ(provider.LoadSoundSync(), kWKErrProviderOpen);
    EXPECT_EQ(provider.GetLoadState(), WKProvider::kLoadDone);
    EXPECT_EQ(provider.GetError(), WKProvider::kErrorFailed);
    EXPECT_EQ(provider.GetUsedMemory(), 0u);
}

// Another program cuts a mapped sound (a re-export over it) while the provider holds its mapping:
// the reads that meet the cut see zeros instead of ending the program, and fail.
constexpr uint64_t kCutFrames = 1000;

// The load is run by hand as a start, repeated steps and an end, so that the file can be cut
// between the start and the first step.
TEST_F(ProviderTest, AMappedFileCutWhileItLoadsFailsTheLoad) {
    fSettings.Mapping(true).BlockMB(1);
    const std::string path = WriteWav("cut-loading.wav", 2, 200000);
    WKProvider provider(path);
    ASSERT_EQ(provider.GetKind(), WKProvider::kKindMapped);
    ASSERT_EQ(provider.LowLoadStart(), 0);
    ASSERT_TRUE(CutFile(path, kCanonicalWavHeader + kCutFrames * 4));
    LogCapture log;
    int status = 0;
    // The limit of four steps keeps the test from running forever if the state never leaves
    // loading. The status kept is that of the last step.
    for (int step = 0; step < 4 && provider.GetLoadState() == WKProvider::kLoadLoading; ++step) {
        status = provider.LowLoadNext();
    }
    EXPECT_EQ(status, kZKErrFileRead);
    EXPECT_EQ(CountCodeLines(log.Take(), kZKErrFileRead), 1);
    EXPECT_EQ(provider.GetError(), WKProvider::kErrorFailed);
    EXPECT_EQ(provider.LoadingProgress(), 0.0);
    // A failed load is closed by the end call too; the done state and the released memory are
    // checked after it.
    provider.LowLoadEnd();
    EXPECT_EQ(provider.GetLoadState(), WKProvider::kLoadDone);
    EXPECT_EQ(provider.GetUsedMemory(), 0u);
}

TEST_F(ProviderTest, CopiesFromAMappedFileCutAfterItLoadedFail) {
    fSettings.Mapping(true);
    const std::string path = WriteWav("cut-loaded.wav", 2, 200000);
    const Reference whole(path);
    WKProvider provider(path);
    ASSERT_EQ(provider.LoadSoundSync(), 0);
    WTSampleBuffer<float> dst;
    MakeNoisy(dst, 150000);
    // A full copy works before the cut, and frame 140000, far beyond the later cut at 1000, has
    // its true value. The failures below therefore come from the cut alone.
    ASSERT_TRUE(CopyAll(provider, dst, 0, true));
    ASSERT_EQ(*dst.SamplePtrConst(1, 140000), whole.At(140000, 1));
    ASSERT_TRUE(CutFile(path, kCanonicalWavHeader + kCutFrames * 4));
    uint64_t copied = 7;
    EXPECT_FALSE(CopyAll(provider, dst, 0, true, &copied));
    // The first 1000 frames are still in the file, yet the copy as a whole counts as failed: it
    // reports 0 frames and leaves only zeros.
    EXPECT_EQ(copied, 0u);
    for (uint64_t f = 0; f < dst.FrameCount(); ++f) {
        ASSERT_EQ(*dst.SamplePtrConst(1, f), 0.0f) << f;
    }
    // Once cut, the mapping no longer holds the sound: a copy of the part before the cut fails
    // too, rather than mixing what the file now holds with the zeros.
    MakeNoisy(dst, 100);
    EXPECT_FALSE(CopyAll(provider, dst, 0, false));
    std::vector<float> raw(2 * 150000, 9.0f);
    uint32_t n = 150000;
    EXPECT_FALSE(provider.CopyRawInterleavedSampleBuffer(raw.data(), &n, 0));
    EXPECT_EQ(n, 0u);
    // All 300000 values must be zero, including those before the cut. The cast matches the signed
    // type that std::count returns.
    EXPECT_EQ(std::count(raw.begin(), raw.end(), 0.0f), static_cast<long>(raw.size()));
}

// A WAV of no frames ends where its data would begin: it loads as an empty sound whether its
// data are mapped or decoded, without a line in the log.
TEST_F(ProviderTest, AValidSoundOfNoFramesLoadsAsEmptyMappedOrNot) {
    for (const bool mapping : {true, false}) {
        SCOPED_TRACE(mapping ? "mapped" : "decoded");
        fSettings.Mapping(mapping);
        const std::string path = WriteWav(mapping ? "empty-mapped.wav" : "empty-decoded.wav", 2, 0);
        // The file is exactly as long as its header, so it holds no sample bytes.
        ASSERT_EQ(ReadFileText(path).size(), kCanonicalWavHeader);
        LogCapture log;
        WKProvider provider(path);
        // The valid flag tells an empty sound from a file that could not be described, since a
        // frame count of 0 alone would not.
        ASSERT_TRUE(provider.GetFileInfo().valid);
        EXPECT_EQ(provider.GetFileInfo().frameCount, 0u);
        EXPECT_EQ(provider.GetKind(), mapping ? WKProvider::kKindMapped : WKProvider::kKindDecoded);
        EXPECT_EQ(provider.LoadSoundSync(), 0);
        EXPECT_EQ(provider.GetLoadState(), WKProvider::kLoadDone);
        EXPECT_EQ(provider.GetError(), WKProvider::kErrorNone);
        EXPECT_EQ(provider.LoadingFrameCount(), 0u);
        EXPECT_TRUE(log.Take().empty());
    }
}

TEST_F(ProviderTest, StatusTextsNameTheSoundAndItsFormat) {
    WKProvider provider(WriteWav("tone.wav"));
    EXPECT_EQ(provider.GetName(), ZKString("tone"));
    EXPECT_EQ(provider.GetNameAndFormatString(),
              ZKString("tone / ") + provider.GetFileInfo().GetShortInfoString());
    // The duration is 5000 / 44100 = 0.1134 seconds, shown to three decimals.
    EXPECT_EQ(provider.GetNameAndDurationString(), ZKString("tone (0.113s)"));
}

TEST(ProviderColour, FollowsTheIdentifierModuloEight) {
    struct Case {
        uint32_t index;
        ZGColor color;
        const char* name;
    };
    // The caller reduces the identifier: 9 & 7 gives 1, which is green. The function itself does
    // not wrap, so index 8 gives black and an empty name.
    const Case cases[] = {
        {0, {128, 0, 0, 255}, "Red"},
        {9 & 7, {0, 128, 0, 255}, "Green"},
        {7, {128, 64, 0, 255}, "Brown"},
        {8, kZGColorBlack, ""},
    };
    for (const Case& c : cases) {
        // The name starts out non-empty so that the empty result for index 8 proves it was
        // overwritten.
        ZKString name("x");
        EXPECT_EQ(WKProviderGetUIDataColor(c.index, &name), c.color) << c.index;
        EXPECT_EQ(name, ZKString(c.name));
    }
}

}  // namespace
