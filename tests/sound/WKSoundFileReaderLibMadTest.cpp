/*
 * Checks MP3 reading from the choice of reader to the last decoded sample. Most tests encode a
 * short tone, write it to the test's folder and read it back through WKSoundFileReader, taking the
 * expected length from a separate walk over the MP3 frames at 1152 samples each. Others cover the
 * measuring of metadata, the frame counts remembered between openings, the silence that fills a
 * file which decodes short, and several threads opening one file.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "SineFit.h"
#include "SoundFileFixtures.h"
#include "sound/buffers/WTSampleBuffer.h"
#include "sound/descriptions/WKSoundStatus.h"
#include "sound/readers/WKSoundFileReader.h"
#include "sound/readers/WKSoundFileReaderLibMad.h"
#include "sound/readers/WKSoundFileReaderLibMadLow.h"
#include "sound/writers/WKSoundFileWriter.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/kernel/LogCapture.h"

namespace {

constexpr double kRate = 44100.0;

// Every frame of an open reader, read in odd blocks.
std::vector<float> ReadToEnd(WKSoundFileReader& reader) {
    const uint32_t channels = reader.GetFileInfo().channelCount;
    // 1237 is not a multiple of 1152, so the block edges fall at changing places inside the MP3
    // frames and the reader has to carry leftover samples from call to call.
    std::vector<float> all, block(1237 * channels);
    for (;;) {
        // The count goes in as the room in the block and comes back as the frames read, so it must
        // be set again for each call. The end is a count of 0, not an error.
        uint64_t count = 1237;
        EXPECT_EQ(reader.ReadNextFrames(block.data(), &count), 0);
        if (count == 0) return all;
        all.insert(all.end(), block.begin(), block.begin() + count * channels);
    }
}

bool HasLine(const std::vector<std::string>& lines, const char* text) {
    for (const std::string& line : lines) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

class Mp3ReaderTest : public ::testing::Test {
protected:
    TestFolder fFolder;
};

TEST_F(Mp3ReaderTest, CountsTheAudioFramesAfterEveryKindOfMetadataAndDecodesThemAll) {
    struct Case {
        const char* name;
        std::string prefix;
        bool infoFrame;
        uint32_t channels;
    };
    const Case cases[] = {
        {"plain.mp3", "", false, 2},
        {"id3.mp3", Id3v2Tag(2000, false), true, 2},
        {"footer.mp3", Id3v2Tag(3000, true), false, 1},
        {"tag128.mp3", "TAG" + std::string(125, 'x'), false, 2},
        {"bigtag.mp3", Id3v2Tag(300000, false), false, 1},
        {"info.mp3", "", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string audio = EncodeMp3(c.channels, 30000, kRate, 128, c.infoFrame);
        const std::string path = fFolder / c.name;
        WriteBytes(path, c.prefix + audio);
        const Mp3FrameWalk walk = WalkMp3Frames(audio, 0);
        ASSERT_GT(walk.frames, 20u);
        ASSERT_EQ(walk.samplesPerFrame, 1152u);
        // The information frame is a valid MP3 frame, so the walk counts it, but it carries no
        // sound. A walk of 28 frames with one of these gives 27 · 1152 = 31104.
        const uint64_t expected = (walk.frames - (c.infoFrame ? 1 : 0)) * walk.samplesPerFrame;

        LogCapture log;
        // With true the reader comes back open and ready to read; with false the caller has to
        // call Open first, as the padding test below does.
        std::unique_ptr<WKSoundFileReader> reader = WKSoundFileReader::New(path, true);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->GetReaderName(), ZKString("Mad"));
        EXPECT_EQ(reader->GetFileInfo().channelCount, c.channels);
        EXPECT_EQ(reader->GetFileInfo().frameCount, expected);
        EXPECT_EQ(reader->GetFileInfo().dataPosition, -1);
        EXPECT_EQ(ReadToEnd(*reader).size(), expected * c.channels);
        EXPECT_TRUE(reader->IsEndOfFile());
        // The total alone would not prove that everything was decoded, because a reader that runs
        // out early fills up to the promised count with silence. The missing log line shows that
        // no filling took place.
        EXPECT_FALSE(HasLine(log.Take(), "pass a zero buffer"));
    }
}

TEST_F(Mp3ReaderTest, FramesOfAnotherModeKeepTheDescribedChannels) {
    for (const uint32_t first : {1u, 2u}) {
        SCOPED_TRACE(first);
        const std::string a = EncodeMp3(first, 20000, kRate, 128, false);
        // 3 − first turns 1 into 2 and 2 into 1, so both orders of mono and stereo are joined. The
        // first part decides the channel count for the whole file.
        const std::string b = EncodeMp3(3 - first, 20000, kRate, 128, false);
        const std::string path = fFolder / "mixed.mp3";
        WriteBytes(path, a + b);
        const uint64_t expected = (WalkMp3Frames(a, 0).frames + WalkMp3Frames(b, 0).frames) * 1152;
        std::unique_ptr<WKSoundFileReader> reader = WKSoundFileReader::New(path, true);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->GetFileInfo().channelCount, first);
        EXPECT_EQ(reader->GetFileInfo().frameCount, expected);
        const std::vector<float> all = ReadToEnd(*reader);
        ASSERT_EQ(all.size(), expected * first);
        // Within the second part: its left channel's tone (440 Hz), doubled in a stereo file.
        std::vector<double> left;
        // The second part is about 20000 frames long, so this stretch begins some 5000 frames
        // after the join and stops 5000 before the end, clear of the disturbances at both.
        for (uint64_t f = expected - 15000; f < expected - 5000; ++f) {
            left.push_back(all[f * first]);
            if (first == 2) {
                ASSERT_EQ(all[2 * f], all[2 * f + 1]) << f;
            }
        }
        const SineFit fit =
            FitSine(left.data(), left.size(), 0, 2 * 3.141592653589793 * 440.0 / kRate);
        EXPECT_NEAR(fit.amplitude, 0.5, 0.05);
        EXPECT_LT(fit.residualDb, -20);
    }
}

TEST(Mp3Metadata, MeasuresTagsAndTheInformationFrame) {
    const std::string info = EncodeMp3(2, 5000, kRate, 128, true);
    // 144000 × 128 / 44100 bytes, and the padding byte when its header says so.
    const size_t infoLength = 417 + ((static_cast<unsigned char>(info[2]) >> 1) & 1);
    const auto skip = [](const std::string& bytes) {
        return mad_skip_metadata(reinterpret_cast<const unsigned char*>(bytes.data()),
                                 bytes.size());
    };
    struct Case {
        const char* what;
        std::string bytes;
        size_t expected;
    };
    // Tag lengths include their own headers, so a 2000-byte tag adds exactly 2000. The length
    // comes from what the tag declares: 1000 bytes of a 300000-byte tag still give 300000, so a
    // caller must compare the result with its buffer before using it as an index. A footer's mark
    // at the start is not taken for a tag.
    const Case cases[] = {
        {"ID3v2 and information frame", Id3v2Tag(2000, false) + info, 2000 + infoLength},
        {"footer flag", Id3v2Tag(500, true) + EncodeMp3(2, 5000, kRate, 128, false), 500},
        {"TAG", "TAG" + std::string(125, 'x') + EncodeMp3(2, 5000, kRate, 128, false), 128},
        {"tag beyond the bytes", Id3v2Tag(300000, false).substr(0, 1000), 300000},
        {"a footer first",
         "3DI" + Id3v2Tag(100, false).substr(3) + EncodeMp3(2, 5000, kRate, 128, false), 0},
        {"nothing", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(skip(c.bytes), c.expected);
    }
}

TEST_F(Mp3ReaderTest, ReadsAndSkipsToTheEnd) {
    const std::string path = fFolder / "end.mp3";
    WriteBytes(path, EncodeMp3(2, 20000, kRate, 128, true));
    std::unique_ptr<WKSoundFileReader> reader = WKSoundFileReader::New(path, true);
    ASSERT_NE(reader, nullptr);
    const uint64_t total = reader->GetFileInfo().frameCount;
    std::vector<float> head((total - 10) * 2);
    uint64_t count = total - 10;
    ASSERT_EQ(reader->ReadNextFrames(head.data(), &count), 0);
    ASSERT_EQ(count, total - 10);
    // The 7s show that the reader clears what it cannot fill: 10 stereo frames take 20 values, and
    // the other 1980 must become 0.
    std::vector<float> block(2000, 7.0f);
    count = 1000;
    ASSERT_EQ(reader->ReadNextFrames(block.data(), &count), 0);
    EXPECT_EQ(count, 10u);
    EXPECT_EQ(std::vector<float>(block.begin() + 20, block.end()), std::vector<float>(1980, 0.0f));
    count = 1000;
    ASSERT_EQ(reader->ReadNextFrames(block.data(), &count), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(reader->IsEndOfFile());

    reader->Close();
    // Opening again starts from the first frame; otherwise only the end would be left to skip.
    // Skipping then stops at the end just as reading does, with 10 frames reported out of 1000.
    ASSERT_EQ(reader->Open(), 0);
    count = total - 10;
    ASSERT_EQ(reader->SkipNextFrames(&count), 0);
    EXPECT_EQ(count, total - 10);
    count = 1000;
    ASSERT_EQ(reader->SkipNextFrames(&count), 0);
    EXPECT_EQ(count, 10u);
}

TEST_F(Mp3ReaderTest, RecognisesCapitalExtensions) {
    const std::string path = fFolder / "X.MP3";
    WriteBytes(path, EncodeMp3(1, 5000, kRate, 64, false));
    std::unique_ptr<WKSoundFileReader> reader = WKSoundFileReader::New(path, false);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetReaderName(), ZKString("Mad"));
}

TEST_F(Mp3ReaderTest, DecodesOurMonoMp3ToItsTone) {
    const std::string path = fFolder / "mono.mp3";
    std::unique_ptr<WKSoundFileWriter> writer =
        WKSoundFileWriter::New(path, WKAudioFormatFromZKString("mp3"), 1, kRate, 0, 128);
    ASSERT_NE(writer, nullptr);
    ASSERT_EQ(writer->Open(), 0);
    const std::vector<double> tone = MakeTone(1, 44100, kRate);
    const std::vector<float> tone32(tone.begin(), tone.end());
    // The file is mono, so the number of samples is also the number of frames.
    ASSERT_EQ(writer->WriteNextFrames(tone32.data(), tone32.size()), 0);
    ASSERT_EQ(writer->Close(), 0);

    std::unique_ptr<WKSoundFileReader> reader = WKSoundFileReader::New(path, true);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetFileInfo().channelCount, 1u);
    const std::vector<float> decoded = ReadToEnd(*reader);
    ASSERT_GT(decoded.size(), 40000u);
    // The middle, clear of the encoder's delay: the tone's frequency at its amplitude.
    const std::vector<double> middle(decoded.begin() + 10000, decoded.begin() + 30000);
    const double step = 2 * 3.141592653589793 * 440.0 / kRate;
    double best = 0;
    SineFit fit;
    // The delay of encoding and decoding leaves the tone's phase unknown. The loop tries 32
    // starting phases 0.2 apart, from 0 to 6.2 radians and so nearly a full turn, and keeps the
    // one with the largest amplitude.
    for (int phase = 0; phase < 32; ++phase) {
        const SineFit candidate = FitSine(middle.data(), middle.size(), phase * 0.2, step);
        if (candidate.amplitude > best) best = candidate.amplitude, fit = candidate;
    }
    EXPECT_NEAR(fit.amplitude, 0.5, 0.05);
    EXPECT_LT(fit.residualDb, -20);
}

// Sets the file's modification time.
void SetModified(const std::string& path, std::filesystem::file_time_type time) {
    std::filesystem::last_write_time(path, time);
}

TEST_F(Mp3ReaderTest, KeepsCountsByPathSizeAndTime) {
    const std::string path = fFolder / "cached.mp3";
    std::string bytes = EncodeMp3(2, 30000, kRate, 128, false);
    WriteBytes(path, bytes);
    const auto time = std::filesystem::last_write_time(path);
    WKAudioInfo first;
    ASSERT_EQ(WKSoundFileReader::ReadSoundInfo(path, &first), 0);

    // New bytes of the same size, half of them no longer frames, and the old time: the old count.
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2), bytes.end(), '\0');
    WriteBytes(path, bytes);
    // Writing the file gave it a new time. Putting the old one back leaves path, size and time all
    // as they were, so the remembered count still applies.
    SetModified(path, time);
    WKAudioInfo cached;
    ASSERT_EQ(WKSoundFileReader::ReadSoundInfo(path, &cached), 0);
    EXPECT_EQ(cached.frameCount, first.frameCount);

    // Path and size stay the same, so the time alone has to cause the new count. Half of the
    // frames are gone, which makes it smaller but not 0.
    SetModified(path, time + std::chrono::seconds(10));
    WKAudioInfo recounted;
    ASSERT_EQ(WKSoundFileReader::ReadSoundInfo(path, &recounted), 0);
    EXPECT_LT(recounted.frameCount, first.frameCount);
    EXPECT_GT(recounted.frameCount, 0u);
}

TEST_F(Mp3ReaderTest, PadsWithSilenceWhenDecodingEndsBeforeTheCount) {
    // A count taken from the whole file, kept while the file loses its last part.
    const std::string path = fFolder / "short.mp3";
    std::string bytes = EncodeMp3(2, 30000, kRate, 128, false);
    WriteBytes(path, bytes);
    const auto time = std::filesystem::last_write_time(path);
    // Making the reader takes the count from the whole file without opening it for reading. The
    // bytes are then damaged with size and time kept, so Open goes on with a count that the
    // decoder can no longer reach.
    std::unique_ptr<WKSoundFileReader> reader = WKSoundFileReader::New(path, false);
    ASSERT_NE(reader, nullptr);
    const uint64_t total = reader->GetFileInfo().frameCount;
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2), bytes.end(), '\0');
    WriteBytes(path, bytes);
    SetModified(path, time);
    LogCapture log;
    ASSERT_EQ(reader->Open(), 0);
    const std::vector<float> all = ReadToEnd(*reader);
    // The promised length is still delivered in full, with zeros in place of the lost part.
    EXPECT_EQ(all.size(), total * 2);
    EXPECT_EQ(all.back(), 0.0f);
    EXPECT_TRUE(HasLine(log.Take(), "pass a zero buffer"));
}

TEST_F(Mp3ReaderTest, RefusesBuffersThatDoNotFitTheFile) {
    const std::string path = fFolder / "fit.mp3";
    WriteBytes(path, EncodeMp3(1, 5000, kRate, 64, false));
    std::unique_ptr<WKSoundFileReader> reader = WKSoundFileReader::New(path, true);
    ASSERT_NE(reader, nullptr);
    WTSampleBuffer<float> stereo;
    ASSERT_TRUE(stereo.AllocateClean(2, 100, kRate));
    WKSampleRange range = kWKSampleRangeAll;
    LogCapture log;
    // A stereo buffer does not fit a mono file. Besides the error, the range must come back with 0
    // frames, so that a caller does not take the buffer for filled.
    EXPECT_EQ(reader->ReadNextFrames(stereo, &range), kWKErrSoundFileRead);
    EXPECT_EQ(range.frameCount, 0u);
}

class Mp3ReaderThreads : public Mp3ReaderTest {};

TEST_F(Mp3ReaderThreads, OpenTheSameFileAtOnce) {
    const std::string path = fFolder / "threads.mp3";
    WriteBytes(path, EncodeMp3(2, 20000, kRate, 128, false));
    const uint64_t expected = (WalkMp3Frames(ReadBytes(path), 0).frames) * 1152;
    // Each thread writes only its own element and the vector keeps its size, so no lock is needed.
    // A failed read leaves the 0, which the final comparison catches.
    std::vector<uint64_t> counts(4, 0);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < counts.size(); ++i) {
        // The index is captured by value because the loop goes on changing it. The rest is
        // captured by reference, which holds because the threads are joined before those variables
        // go away.
        threads.emplace_back([&, i] {
            WKAudioInfo info;
            if (WKSoundFileReader::ReadSoundInfo(path, &info) == 0) counts[i] = info.frameCount;
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(counts, std::vector<uint64_t>(counts.size(), expected));
}

}  // namespace
