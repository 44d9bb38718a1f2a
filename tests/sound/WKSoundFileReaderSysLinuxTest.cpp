/*
 * Encodes short tones into a scratch folder, reads them back through the FFmpeg reader and judges
 * the result by a sine fit at 440 Hz, because AAC and Opus are lossy and cannot be compared sample
 * by sample. Reading follows one pattern: ask for a block, append the frames the call reports,
 * stop at a count of zero. AAC files go through the factory under both settings of the preference,
 * while the Opus test opens the concrete reader first and then repeats the load through a
 * provider. The remaining tests cover a text list posing as audio and the extensions left to other
 * readers.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <string>
#include <vector>

#include "SineFit.h"
#include "SoundFileFixtures.h"
#include "sound/descriptions/WKSoundStatus.h"
#include "sound/providers/WKProvider.h"
#include "sound/providers/WKProviderStatus.h"
#include "sound/readers/WKSoundFileReader.h"
#include "sound/readers/WKSoundFileReaderSysLinux.h"
#include "sound/settings/WKSoundSettings.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/kernel/LogCapture.h"

namespace {

constexpr int kRate = 44100;

class SysReaderTest : public ::testing::Test {
protected:
    // GoogleTest constructs the fixture anew for each test, so tests do not share this member and
    // may reuse file names.
    TestFolder fFolder;
};

TEST_F(SysReaderTest, OpensAacFilesWithFFmpegWhateverThePreference) {
    struct Case {
        const char* name;
        const char* muxer;
        uint32_t channels;
        const char* code;
    };
    const Case cases[] = {
        {"tone.m4a", "ipod", 2, "m4a"},
        {"mono.m4a", "ipod", 1, "m4a"},
        {"tone.aac", "adts", 2, "aac"},
    };
    constexpr uint64_t kFrames = 44100;
    for (const Case& c : cases) {
        const std::string path = fFolder / c.name;
        ASSERT_TRUE(WriteAacFile(path, c.muxer, c.channels, kFrames, kRate)) << c.name;
        for (const bool prefer : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (prefer ? " preferred" : " not preferred"));
            PreferSys scope(prefer);
            std::unique_ptr<WKSoundFileReader> reader = WKSoundFileReader::New(path, true);
            ASSERT_NE(reader, nullptr);
            EXPECT_EQ(reader->GetReaderName(), ZKString("FFmpeg"));
            const WKAudioFileInfo& info = reader->GetFileInfo();
            EXPECT_EQ(WKAudioFormatToZKString(info.format), ZKString(c.code));
            EXPECT_EQ(info.channelCount, c.channels);
            EXPECT_EQ(info.sampleRate, kRate);
            // A position of -1 together with a zero pcmInfo describes a file that has to be
            // decoded, not mapped as raw PCM.
            EXPECT_EQ(info.dataPosition, -1);
            EXPECT_EQ(info.pcmInfo, 0u);
            // The container's duration, or the bit rate's estimate for ADTS.
            EXPECT_NEAR(static_cast<double>(info.frameCount), kFrames, kFrames * 0.1);

            // 999 does not divide AAC's usual 1024-sample frame, so reads cut across decoder
            // frames and the reader has to carry leftovers over to the next call.
            std::vector<float> all, block(999 * c.channels);
            for (;;) {
                // The count goes in as the request and comes out as the frames delivered, so it is
                // set again before each call.
                uint64_t count = 999;
                ASSERT_EQ(reader->ReadNextFrames(block.data(), &count), 0);
                if (count == 0) break;
                all.insert(all.end(), block.begin(), block.begin() + count * c.channels);
            }
            EXPECT_LE(all.size(), info.frameCount * c.channels);
            // Also a bounds check for the loop below, whose highest index is 29999 * channels.
            ASSERT_GT(all.size(), 30000u * c.channels);
            std::vector<double> left;
            // Takes 20000 frames from the middle of the tone, clear of the codec's start and end.
            for (size_t f = 10000; f < 30000; ++f) left.push_back(all[f * c.channels]);
            const SineFit fit =
                FitSine(left.data(), left.size(), 0, 2 * 3.141592653589793 * 440.0 / kRate);
            EXPECT_NEAR(fit.amplitude, 0.5, 0.05);
            EXPECT_LT(fit.residualDb, -20);
        }
    }
}

// An Opus stream starts with a pre-skip (312 frames from libopus) that the decoder drops: the
// file is described with the frames that decoding delivers, and a provider loads them all without
// finding the sound shorter than described.
TEST_F(SysReaderTest, DescribesOpusFilesWithTheFramesDecodingDelivers) {
    constexpr uint64_t kFrames = 10000;
    // Opus decodes at 48 kHz, so the fit below must use this rate for its phase step.
    constexpr int kOpusRate = 48000;
    const std::string path = fFolder / "tone.opus";
    ASSERT_TRUE(WriteOpusFile(path, 2, kFrames));
    WKSoundFileReaderSysLinux reader(path);
    ASSERT_EQ(reader.Open(), 0);
    EXPECT_EQ(WKAudioFormatToZKString(reader.GetFileInfo().format), ZKString("opus"));
    EXPECT_EQ(reader.GetFileInfo().sampleRate, kOpusRate);
    // Exact, unlike the 10 % margin for AAC: 10000 is no multiple of a 960-frame Opus packet, so
    // padding at the end counts as an error too.
    EXPECT_EQ(reader.GetFileInfo().frameCount, kFrames);
    std::vector<float> all, block(999 * 2);
    for (;;) {
        uint64_t count = 999;
        ASSERT_EQ(reader.ReadNextFrames(block.data(), &count), 0);
        if (count == 0) break;
        all.insert(all.end(), block.begin(), block.begin() + count * 2);
    }
    EXPECT_EQ(all.size(), kFrames * 2);
    std::vector<double> left;
    // The size bound matters because the length check above does not stop the test: a short decode
    // must not be indexed past its end.
    for (size_t f = 2000; f < 8000 && f * 2 < all.size(); ++f) left.push_back(all[f * 2]);
    const SineFit fit =
        FitSine(left.data(), left.size(), 0, 2 * 3.141592653589793 * 440.0 / kOpusRate);
    EXPECT_NEAR(fit.amplitude, 0.5, 0.05);

    PreferSys scope(true);
    LogCapture log;
    WKProvider provider(path);
    EXPECT_EQ(provider.GetReaderName(), ZKString("FFmpeg"));
    EXPECT_EQ(provider.GetFileInfo().frameCount, kFrames);
    EXPECT_EQ(provider.LoadSoundSync(), 0);
    EXPECT_EQ(provider.GetError(), WKProvider::kErrorNone);
    EXPECT_EQ(CountCodeLines(log.Take(), kWKWarnProviderShorter), 0);
}

TEST_F(SysReaderTest, RefusesAFileThatNamesAnother) {
    const std::string wav = fFolder / "inner.wav";
    // The named file is a valid sound, so the refusal cannot come from a missing or broken target.
    ASSERT_TRUE(
        WriteSndFile(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate, MakeTone(1, 1000, kRate)));
    // A name beside the list, which the concatenation demuxer's safe mode accepts.
    const std::string path = fFolder / "list.m4a";
    WriteBytes(path, "ffconcat version 1.0\nfile 'inner.wav'\n");
    LogCapture log;
    EXPECT_EQ(WKSoundFileReader::New(path, true), nullptr);
    EXPECT_EQ(CountCodeLines(log.Take(), kWKErrSoundFileOpen), 1);
    // Refused as it is opened, before anything of the named file is looked at.
    WKSoundFileReaderSysLinux reader(path);
    EXPECT_EQ(reader.Open(), kWKErrSoundFileOpen);
}

TEST(SysReaderExtensions, LeaveWavAndMp3ToTheirReaders) {
    const ZKStringArray& list = WKSoundFileReaderSysLinux::GetRecognizedFileExtensions();
    EXPECT_FALSE(list.Find("wav"));
    EXPECT_FALSE(list.Find("mp3"));
    EXPECT_TRUE(WKSoundFileReader::GetRecognizedFileExtensions().Find("m4a"));
}

}  // namespace
