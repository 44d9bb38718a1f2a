/*
 * Checks that a sound file cut off at any tested point either fails to open or reads to a clean
 * end. Each fixture is written whole once, then its leading bytes are rewritten to a second path
 * for each cut and read through WKSoundFileReader. The helper judges one cut by the reader's own
 * description, not by the original length, since a cut file may describe fewer frames.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <functional>
#include <string>
#include <vector>

#include "SoundFileFixtures.h"
#include "sound/readers/WKSoundFileReader.h"
#include "sound/writers/WKSoundFileWriter.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/kernel/LogCapture.h"

namespace {

constexpr int kRate = 44100;
constexpr uint64_t kFrames = 13000;
constexpr uint64_t kBlock = 1000;
// The tone stays within ±0.5, so 7 can only be a sample that the reader left unwritten.
constexpr float kUntouched = 7.0f;

// Opens the file and reads it to the end in blocks: either Open fails, or the reads deliver no
// more than the described frames, zero every frame after those read, and end.
void CheckReadsEndWithinTheDescription(const std::string& path, size_t cut) {
    std::unique_ptr<WKSoundFileReader> reader = WKSoundFileReader::New(path, true);
    if (reader == nullptr) return;
    const uint32_t channels = reader->GetFileInfo().channelCount;
    const uint64_t described = reader->GetFileInfo().frameCount;
    ASSERT_GT(channels, 0u) << cut;
    // This also bounds the loop below, whose round limit is derived from the described count.
    ASSERT_LE(described, uint64_t{1} << 32) << cut;
    std::vector<float> block(kBlock * channels);
    uint64_t total = 0;
    for (uint64_t round = 0;; ++round) {
        // For 13000 described frames the limit is round 15: 13 full blocks, one empty read to
        // notice the end, and some slack.
        ASSERT_LE(round, described / kBlock + 2) << "no end at cut " << cut;
        // Refilling each round keeps zeros from an earlier read from passing as a cleared tail.
        std::fill(block.begin(), block.end(), kUntouched);
        uint64_t count = kBlock;
        const int status = reader->ReadNextFrames(block.data(), &count);
        ASSERT_LE(count, kBlock) << cut;
        // With a count of 0 this covers the whole block.
        for (size_t i = count * channels; i < block.size(); ++i) {
            ASSERT_EQ(block[i], 0.0f) << "tail at cut " << cut;
        }
        total += count;
        if (count == 0 || status != 0) break;
    }
    EXPECT_LE(total, described) << cut;
}

// A fixture, written whole at the start of its test.
struct Fixture {
    const char* name;
    std::function<bool(const std::string&)> write;
};

std::function<bool(const std::string&)> SndFixture(int format, uint32_t channels) {
    // The captures are copies because the function is called long after SndFixture has returned.
    return [=](const std::string& path) {
        return WriteSndFile(path, format, channels, kRate, MakeTone(channels, kFrames, kRate));
    };
}

const Fixture kFixtures[] = {
    {"wav16.wav", SndFixture(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2)},
    {"aiff24.aiff", SndFixture(SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1)},
    {"aifc.aiff", SndFixture(SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 2)},
    {"flac.flac", SndFixture(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2)},
    {"ogg.ogg", SndFixture(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2)},
    {"lame.mp3",
     [](const std::string& path) {
         // The 600-byte tag lies within the first 4096 bytes, so cuts fall inside the tag as well
         // as in the frames after it.
         WriteBytes(path, Id3v2Tag(600, false) + EncodeMp3(2, kFrames, kRate, 128, true));
         return true;
     }},
    {"aac.m4a",
     [](const std::string& path) { return WriteAacFile(path, "ipod", 2, kFrames, kRate); }},
    {"adts.aac",
     [](const std::string& path) { return WriteAacFile(path, "adts", 1, kFrames, kRate); }},
};

class SoundFileTruncation : public ::testing::TestWithParam<Fixture> {};

// Each fixture cut at every byte of its first 4 KiB and at 64 points after.
TEST_P(SoundFileTruncation, EveryCutFailsToOpenOrReadsToAnEndWithinItsDescription) {
    TestFolder folder;
    const Fixture& fixture = GetParam();
    const std::string whole = folder / (std::string("whole-") + fixture.name);
    ASSERT_TRUE(fixture.write(whole));
    const std::string bytes = ReadBytes(whole);
    // The subtraction below is unsigned and needs a file longer than this.
    ASSERT_GT(bytes.size(), 4096u);
    std::vector<size_t> cuts;
    for (size_t cut = 0; cut < 4096; ++cut) cuts.push_back(cut);
    // A file of 20480 bytes is cut every 256 bytes, from 4096 to 20224; the full length is never
    // among the cuts.
    for (size_t i = 0; i < 64; ++i) cuts.push_back(4096 + (bytes.size() - 4096) * i / 64);
    const std::string path = folder / fixture.name;
    LogCapture log;
    for (const size_t cut : cuts) {
        WriteBytes(path, bytes.substr(0, cut));
        CheckReadsEndWithinTheDescription(path, cut);
        // A failed ASSERT leaves only the helper, so the test has to stop itself.
        if (HasFatalFailure()) return;
        log.Take();
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SoundFileTruncation, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<Fixture>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 // GoogleTest allows no dots in parameter names: "wav16.wav"
                                 // becomes "wav16_wav".
                                 if (c == '.') c = '_';
                             }
                             return name;
                         });

}  // namespace
