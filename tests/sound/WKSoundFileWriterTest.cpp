/*
 * Writes tones and test patterns through the sound file writers and checks what ends up on disk,
 * by reading it back, parsing the first MP3 header or decoding as a player would. A writer is made
 * by the factory, takes its options before Open, receives frames in blocks and settles its file in
 * Close, so the tests inspect a file after that call. PCM and FLAC must return bit for bit, while
 * MP3 is judged by bit rate, length, onset and a sine fit. The failure tests break the system
 * calls or limit the file size, and expect the previous file to survive with nothing left beside
 * it.
 */
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "SineFit.h"
#include "SoundFileFixtures.h"
#include "sound/buffers/WTSampleBuffer.h"
#include "sound/buffers/WTSampleInterleaved.h"
#include "sound/descriptions/WKSoundStatus.h"
#include "sound/readers/WKSoundFileReader.h"
#include "sound/writers/WKSoundFileWriter.h"
#include "sound/writers/WKSoundFileWriterLibLame.h"
#include "sound/writers/WKSoundFileWriterLibSnd.h"
#include "tests/kernel/FileCalls.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/kernel/LogCapture.h"

namespace {

constexpr double kRate = 44100.0;

// Fixes the sample rate for tests that do not vary it and returns a writer that is not open yet,
// or null where no writer fits. A bit rate of 0 leaves the choice to the quality option, as the
// MP3 cases below show.
std::unique_ptr<WKSoundFileWriter> MakeWriter(const std::string& path, const char* code,
                                              uint32_t channels, WKAudioPCMInfo encoding,
                                              double bitRate = 0) {
    return WKSoundFileWriter::New(path, WKAudioFormatFromZKString(code), channels, kRate, encoding,
                                  bitRate);
}

TEST(SoundFileWriterChoice, FollowsTheFormatCodeAndEncoding) {
    struct Case {
        const char* code;
        WKAudioPCMInfo encoding;
        const char* writer;  // null: no writer
        int sfFormat;
    };
    // The flags carry over one by one: 16 bits without a byte order becomes SF_ENDIAN_FILE, an
    // explicit order becomes SF_ENDIAN_LITTLE or SF_ENDIAN_BIG, and the unsigned flag selects
    // PCM_U8. Ogg can be read by this program but gets no writer.
    const Case cases[] = {
        {"wav", 24 | kWKAudioPCMLittleEndian, "SndFile",
         SF_FORMAT_WAV | SF_FORMAT_PCM_24 | SF_ENDIAN_LITTLE},
        {"aif", 16, "SndFile", SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_FILE},
        {"aiff", 32 | kWKAudioPCMFloat | kWKAudioPCMBigEndian, "SndFile",
         SF_FORMAT_AIFF | SF_FORMAT_FLOAT | SF_ENDIAN_BIG},
        {"flac", 8 | kWKAudioPCMUnsigned, "SndFile", SF_FORMAT_FLAC | SF_FORMAT_PCM_U8},
        {"mp3", 16, "Lame", 0},
        {"ogg", 16, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The choice is made without opening the writer, so the path is just a placeholder here.
        std::unique_ptr<WKSoundFileWriter> writer = MakeWriter("/tmp/x", c.code, 2, c.encoding);
        if (c.writer == nullptr) {
            EXPECT_EQ(writer, nullptr);
            continue;
        }
        ASSERT_NE(writer, nullptr);
        EXPECT_EQ(writer->GetWriterName(), ZKString(c.writer));
        int format = 0;
        // An MP3 description is not a libsndfile format: the query must answer false and the
        // format must still be 0.
        EXPECT_EQ(WKSoundFileWriterLibSnd::IsSupportedFileFormat(writer->GetFileInfo(), &format),
                  c.sfFormat != 0);
        EXPECT_EQ(format, c.sfFormat);
    }
    // An empty path is refused at creation, before any format is considered.
    EXPECT_EQ(MakeWriter("", "wav", 2, 16), nullptr);
}

// Samples on the encoding's grid within half of full scale, where libsndfile's write scaling
// (by 2^(bits−1) − 1) and read scaling (by 2^(bits−1)) meet exactly, then the extremes.
std::vector<float> GridSignal(WKAudioPCMInfo encoding, uint32_t channels, uint64_t frames) {
    const uint32_t bits = encoding & kWKAudioPCMBitCountMask;
    std::vector<float> samples(frames * channels);
    const bool isFloat = (encoding & kWKAudioPCMFloat) != 0;
    // Integer full scale is 2^(bits-1), for example 32768 for 16 bits. Floats are scaled by the
    // span alone, so they cover -1 up to just below 1.
    const double full = isFloat ? 1.0 : static_cast<double>(1ull << (bits - 1));
    // 24 significant bits at most, so that every value is a float.
    const int64_t span = isFloat ? (1 << 22) : std::min<int64_t>(int64_t{1} << (bits - 2), 1 << 22);
    // For 32-bit integers the span is capped at 2^22, and steps of 256 stretch it to 2^30, half of
    // full scale. The low eight bits stay zero, so the value fits a float's 24-bit significand.
    const int64_t step = bits == 32 && !isFloat ? 256 : 1;
    for (size_t i = 0; i < samples.size(); ++i) {
        // Multiplying by the odd 7919 modulo a power of two scatters the values and repeats none
        // within 2 * span samples. For 16 bits the span is 16384: sample 0 gives -16384, which is
        // -0.5, and sample 1 gives 7919 - 16384 = -8465, about -0.258.
        const int64_t k = (static_cast<int64_t>(i * 7919) % (2 * span) - span) * step;
        samples[i] = static_cast<float>(static_cast<double>(k) / (full * (isFloat ? span : 1)));
    }
    return samples;
}

class SoundFileWriterTest : public ::testing::Test {
protected:
    TestFolder fFolder;
};

TEST_F(SoundFileWriterTest, RoundTripsEveryEncodingBitExactThroughSndFile) {
    struct Case {
        const char* name;
        const char* code;
        WKAudioPCMInfo encoding;
    };
    // Byte order is left out of these encodings, so each container uses its own. The two FLAC
    // cases show that its compression loses nothing.
    const Case cases[] = {
        {"u8.wav", "wav", 8 | kWKAudioPCMUnsigned},
        {"s16.wav", "wav", 16},
        {"s24.wav", "wav", 24},
        {"s32.wav", "wav", 32},
        {"s8.aiff", "aiff", 8},
        {"s16.aif", "aif", 16},
        {"s24.aiff", "aiff", 24},
        {"s32.aiff", "aiff", 32},
        {"f32.wav", "wav", 32 | kWKAudioPCMFloat},
        {"f32.aiff", "aiff", 32 | kWKAudioPCMFloat},
        {"s16.flac", "flac", 16},
        {"s24.flac", "flac", 24},
    };
    constexpr uint32_t kChannels = 2;
    constexpr uint64_t kFrames = 3000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = fFolder / c.name;
        const std::vector<float> input = GridSignal(c.encoding, kChannels, kFrames);
        std::unique_ptr<WKSoundFileWriter> writer = MakeWriter(path, c.code, kChannels, c.encoding);
        ASSERT_NE(writer, nullptr);
        ASSERT_EQ(writer->Open(), 0);
        // Half as floats, half as doubles through a planar buffer.
        ASSERT_EQ(writer->WriteNextFrames(input.data(), kFrames / 2), 0);
        WTSampleBuffer<double> planar;
        ASSERT_TRUE(planar.AllocateClean(kChannels, kFrames / 2, kRate));
        // The planar buffer starts at frame 0 but takes the second half of the input, hence the
        // offset of 1500 frames.
        for (uint64_t f = 0; f < kFrames / 2; ++f) {
            for (uint32_t ch = 0; ch < kChannels; ++ch) {
                *planar.SamplePtr(ch, f) = input[(kFrames / 2 + f) * kChannels + ch];
            }
        }
        ASSERT_EQ(writer->WriteNextFrames(planar, kWKSampleRangeAll), 0);
        // The count adds up over both overloads, 1500 frames from each, while the file is still
        // open.
        EXPECT_EQ(writer->GetFileInfo().frameCount, kFrames);
        // The file must be closed before it is read back, as closing completes it.
        ASSERT_EQ(writer->Close(), 0);

        std::unique_ptr<WKSoundFileReader> reader = WKSoundFileReader::New(path, true);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->GetReaderName(), ZKString("SndFile"));
        ASSERT_EQ(reader->GetFileInfo().frameCount, kFrames);
        std::vector<float> output(kFrames * kChannels);
        uint64_t count = kFrames;
        ASSERT_EQ(reader->ReadNextFrames(output.data(), &count), 0);
        // Exact equality of floats is intended: the grid was chosen so that neither scaling rounds
        // a value to its neighbour.
        EXPECT_EQ(output, input);
    }
}

TEST_F(SoundFileWriterTest, ClipsFullScaleIntegerSamplesInsteadOfWrapping) {
    for (const WKAudioPCMInfo encoding : {16u, 24u, 32u}) {
        SCOPED_TRACE(encoding);
        const std::string path = fFolder / ("full" + std::to_string(encoding) + ".wav");
        std::unique_ptr<WKSoundFileWriter> writer = MakeWriter(path, "wav", 1, encoding);
        ASSERT_NE(writer, nullptr);
        ASSERT_EQ(writer->Open(), 0);
        // Exact full scale and values beyond it, in both signs. Without clipping, 1.5 in 16 bits
        // would be about 49150 and wrap to roughly -16386, a loud click of the opposite sign.
        const float input[] = {1.0f, -1.0f, 1.5f, -1.5f};
        ASSERT_EQ(writer->WriteNextFrames(input, 4), 0);
        ASSERT_EQ(writer->Close(), 0);
        const std::vector<float> output = ReadSndFileFloats(path);
        ASSERT_EQ(output.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            // The product is positive when the sign survives. A clipped 1.0 returns as 32767 /
            // 32768, above 0.99, and a clipped 1.5 gives about 1.5, while a wrapped sample turns
            // the product negative.
            EXPECT_GT(output[i] * input[i], 0.99f) << i;
        }
    }
}

// The first MPEG audio frame header of an MP3, at the start of the file: its information frame,
// at the bit rate of the others.
struct Mp3Header {
    // In kbit/s, looked up from the header's four-bit index.
    int bitRateKbps;
    int mode;  // 3 single channel
};
// Returns false and leaves the header untouched unless the bytes begin with an MPEG-1 layer III
// frame. The mask 0xFE drops the lowest bit of the second byte, which tells whether a checksum
// follows, so both FF FA and FF FB pass.
bool ParseFirstHeader(const std::string& bytes, Mp3Header* header) {
    if (bytes.size() < 4) return false;
    // The cast is needed because char may be signed, in which case 0xFF would compare as -1.
    const auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // MPEG-1 layer III only, which 44.1 kHz gives.
    if (b(0) != 0xFF || (b(1) & 0xFE) != 0xFA) return false;
    static const int kRates[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    const int index = b(2) >> 4;
    // Index 0 means a free bit rate and 15 is not allowed; 15 would also lie past the end of the
    // table. A third byte of 0x90 gives index 9, hence 128 kbit/s.
    if (index == 0 || index >= 15) return false;
    header->bitRateKbps = kRates[index];
    header->mode = b(3) >> 6;
    return true;
}

TEST_F(SoundFileWriterTest, WritesMp3AtTheQualitysBitRate) {
    struct Case {
        const char* name;
        uint32_t channels;
        int quality;
        double bitRate;
        int expectedKbps;
        int expectedMode;
    };
    // With a bit rate of 0 the quality and the channel count decide: quality 5 in stereo gives 128
    // kbit/s and 9 gives 256. A bit rate given outright wins, so quality 5 with 192 is written at
    // 192.
    const Case cases[] = {
        {"q5.mp3", 2, 5, 0, 128, 0 /* stereo */},
        {"q9.mp3", 2, 9, 0, 256, 0},
        {"given.mp3", 2, 5, 192, 192, 0},
        {"mono.mp3", 1, 3, 0, 64, 3},
        // Too small a frame for the information frame: the lowest bit rate that holds it.
        {"q1.mp3", 2, 1, 0, 64, 0},
        {"mono q1.mp3", 1, 1, 0, 56, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = fFolder / c.name;
        std::unique_ptr<WKSoundFileWriter> writer =
            MakeWriter(path, "mp3", c.channels, 0, c.bitRate);
        ASSERT_NE(writer, nullptr);
        EXPECT_TRUE(writer->SetMoreOption(WKSoundFileWriterLibLame::kOptionQuality, c.quality));
        // Joint stereo is switched off so that the mode of a stereo file is 0; otherwise the
        // encoder could mark its frames as joint stereo.
        EXPECT_TRUE(writer->SetMoreOption(WKSoundFileWriterLibLame::kOptionJointStereo, 0));
        ASSERT_EQ(writer->Open(), 0);
        // Options are fixed once the writer is open: the change is refused and the earlier quality
        // stays in force.
        EXPECT_FALSE(writer->SetMoreOption(WKSoundFileWriterLibLame::kOptionQuality, 1));
        EXPECT_EQ(writer->GetMoreOption(WKSoundFileWriterLibLame::kOptionQuality), c.quality);
        // Writing zero frames is valid even from a null pointer. The cast picks the float
        // overload, which a bare nullptr would leave ambiguous.
        EXPECT_EQ(writer->WriteNextFrames(static_cast<const float*>(nullptr), 0), 0);
        // Each half in a block of its own size, so that a read past either shows.
        const std::vector<double> tone = MakeTone(c.channels, 44100, kRate);
        // Counted in samples, not frames: the stereo tone has 88200 samples, so half is 44100,
        // which the division by the channels below turns into 22050 frames.
        const size_t half = tone.size() / 2;
        const std::vector<float> first(tone.begin(), tone.begin() + half);
        const std::vector<double> second(tone.begin() + half, tone.end());
        ASSERT_EQ(writer->WriteNextFrames(first.data(), half / c.channels), 0);
        ASSERT_EQ(writer->WriteNextFrames(second.data(), half / c.channels), 0);
        ASSERT_EQ(writer->Close(), 0);
        Mp3Header header{};
        // The header is expected at byte 0, so this also shows that nothing, such as an ID3 tag,
        // precedes the first frame.
        ASSERT_TRUE(ParseFirstHeader(ReadBytes(path), &header));
        EXPECT_EQ(header.bitRateKbps, c.expectedKbps);
        EXPECT_EQ(header.mode, c.expectedMode);
    }
}

// Frames at a rate that MPEG audio does not hold are written at the nearest one it holds,
// resampled: read back by the program's own reader, the file has that rate, lasts as long as
// the frames did and keeps the tone's pitch.
TEST_F(SoundFileWriterTest, WritesMp3OfAHighRateAtARateItHoldsKeepingThePitch) {
    struct Case {
        double rate;
        int fileRate;
    };
    // Rates the format holds stay as they are. 88200 and 176400 go to 44100, which divides them
    // evenly, although 48000 is nearer; 64000 goes to 48000 and not to its half, 32000. 6000 lies
    // below the lowest MPEG rate and is raised to 8000.
    const Case cases[] = {{96000, 48000}, {88200, 44100}, {176400, 44100}, {192000, 48000},
                          {44100, 44100}, {22050, 22050}, {64000, 48000},  {6000, 8000}};
    // Well under 4000 Hz, the limit of the lowest file rate in the table, so resampling keeps the
    // tone in each case.
    constexpr double kTone = 1000.0;
    constexpr double kSeconds = 1.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(WKSoundFileWriterLibLame::FileRateOf(c.rate), c.fileRate);
        const std::string path = fFolder / "high.mp3";
        std::unique_ptr<WKSoundFileWriter> writer =
            WKSoundFileWriter::New(path, WKAudioFormatFromZKString("mp3"), 2, c.rate, 0, 0);
        ASSERT_NE(writer, nullptr);
        ASSERT_EQ(writer->Open(), 0);
        const auto frames = static_cast<uint64_t>(kSeconds * c.rate);
        std::vector<double> tone(frames * 2);
        for (uint64_t i = 0; i < frames; ++i) {
            tone[2 * i] = tone[2 * i + 1] = 0.5 * std::sin(2 * M_PI * kTone * i / c.rate);
        }
        ASSERT_EQ(writer->WriteNextFrames(tone.data(), frames), 0);
        ASSERT_EQ(writer->Close(), 0);

        std::unique_ptr<WKSoundFileReader> reader = WKSoundFileReader::New(path, true);
        ASSERT_NE(reader, nullptr);
        const WKAudioFileInfo& info = reader->GetFileInfo();
        EXPECT_EQ(info.sampleRate, c.fileRate);
        ASSERT_EQ(info.channelCount, 2u);
        // The encoder's delay and padding add less than three of its frames.
        EXPECT_NEAR(static_cast<double>(info.frameCount), kSeconds * c.fileRate, 3 * 1152);
        std::vector<float> read(info.frameCount * 2);
        uint64_t count = info.frameCount;
        // The frame count in the description is an upper limit for the buffer; the number really
        // delivered is what the analysis below uses.
        ASSERT_EQ(reader->ReadNextFrames(read.data(), &count), 0);
        ASSERT_GT(count, info.frameCount / 2);
        // The middle of the left channel, away from the encoder's ramps at either end.
        std::vector<double> left;
        for (uint64_t i = count / 4; i < 3 * count / 4; ++i) left.push_back(read[2 * i]);
        // The phase step is taken at the file's rate. If 96 kHz frames were stored unresampled as
        // 48 kHz, the tone would come out at 500 Hz and the fit would fail.
        const SineFit fit = FitSine(left.data(), left.size(), 0.0, 2 * M_PI * kTone / c.fileRate);
        EXPECT_NEAR(fit.amplitude, 0.5, 0.1);
        EXPECT_LT(fit.residualDb, -20.0);
        // The reader is released before its file is removed, and the path is then free for the
        // next case.
        reader.reset();
        std::remove(path.c_str());
    }
}

// A 1 kHz tone at half of full scale from the first frame on, the same in every channel.
std::vector<double> ToneFromTheStart(uint32_t channels, uint64_t frames, double rate) {
    std::vector<double> samples(frames * channels);
    for (uint64_t f = 0; f < frames; ++f) {
        // The sine starts at zero phase, so the onset is a fixed, known fraction of its period
        // after the first frame.
        const double value = 0.5 * std::sin(2 * M_PI * 1000.0 * static_cast<double>(f) / rate);
        for (uint32_t c = 0; c < channels; ++c) samples[f * channels + c] = value;
    }
    return samples;
}

// The time (s) at which the first channel first reaches a quarter of full scale: a 1 kHz tone at
// half of it from 0 s does so after 1/12 ms.
double OnsetSeconds(const std::vector<float>& samples, uint32_t channels, double rate) {
    // Steps a whole frame at a time and so looks at the first channel alone. In a mono tone at
    // 44.1 kHz, sample 3 is about 0.207 and sample 4 about 0.270, so the onset is 4 / 44100 s,
    // some 0.09 ms.
    for (size_t i = 0; i < samples.size(); i += channels) {
        if (std::fabs(samples[i]) >= 0.25f) return static_cast<double>(i / channels) / rate;
    }
    // Infinity for a sound that never gets loud enough, so that comparing it with a real onset
    // fails.
    return HUGE_VAL;
}

// Decoded as FFmpeg and the browsers decode it, an MP3 starts with the first frame written and
// lasts as long as the frames written, within a millisecond, at every rate and bit rate: the
// encoder's delay and padding, which the information frame records, are dropped.
TEST_F(SoundFileWriterTest, Mp3DecodedByPlayersStartsAndEndsWithTheFramesWritten) {
    struct Case {
        double rate;
        uint32_t channels;
        int quality;
        double bitRate;
    };
    // Mixes rates of all three MPEG generations, some of them resampled, with mono, stereo and
    // both ends of the quality scale, since the encoder's frame size and delay depend on the rate.
    const Case cases[] = {
        {8000, 2, 1, 0},   {22050, 2, 1, 0}, {44100, 2, 8, 0}, {48000, 2, 1, 0},
        {44100, 2, 10, 0}, {44100, 1, 5, 0}, {8000, 1, 0, 8},  {22050, 1, 3, 0},
        {96000, 2, 8, 0},  {88200, 2, 5, 0}, {11025, 2, 2, 0}, {32000, 2, 4, 0},
    };
    // At 44.1 kHz a millisecond is about 44 frames, far less than one 1152-frame MPEG frame, so
    // delay or padding left in the decoded sound would exceed it.
    constexpr double kMillisecond = 0.001;
    // Not a whole number of the encoder's frames.
    constexpr double kSeconds = 0.7371;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.rate << " Hz, " << c.channels << " channel(s), quality " << c.quality
                     << ", " << c.bitRate << " kbit/s");
        const std::string path = fFolder / "aligned.mp3";
        std::unique_ptr<WKSoundFileWriter> writer = WKSoundFileWriter::New(
            path, WKAudioFormatFromZKString("mp3"), c.channels, c.rate, 0, c.bitRate);
        ASSERT_NE(writer, nullptr);
        ASSERT_TRUE(writer->SetMoreOption(WKSoundFileWriterLibLame::kOptionQuality, c.quality));
        ASSERT_EQ(writer->Open(), 0);
        // The cast drops the fraction: at 44.1 kHz 32506.11 becomes 32506 frames, about 28.2
        // encoder frames. The duration below is therefore worked out from the frames, not from
        // kSeconds.
        const auto frames = static_cast<uint64_t>(kSeconds * c.rate);
        const std::vector<double> tone = ToneFromTheStart(c.channels, frames, c.rate);
        // In pieces, as an export writes its blocks.
        for (uint64_t f = 0; f < frames; f += 4096) {
            ASSERT_EQ(writer->WriteNextFrames(tone.data() + f * c.channels,
                                              std::min<uint64_t>(4096, frames - f)),
                      0);
        }
        ASSERT_EQ(writer->Close(), 0);

        const PlayerDecoded decoded = DecodeAsPlayers(path);
        const int fileRate = WKSoundFileWriterLibLame::FileRateOf(c.rate);
        ASSERT_EQ(decoded.rate, fileRate);
        ASSERT_EQ(decoded.channels, c.channels);
        // Compared in seconds because the two rates can differ, as with 96000 frames per second
        // written into a 48000 Hz file.
        EXPECT_NEAR(static_cast<double>(decoded.Frames()) / fileRate,
                    static_cast<double>(frames) / c.rate, kMillisecond);
        // The expected onset is measured on the input by the same function, so the threshold
        // crossing is judged alike on both sides. The copy turns doubles into the floats it takes.
        const std::vector<float> written(tone.begin(), tone.end());
        EXPECT_NEAR(OnsetSeconds(decoded.samples, c.channels, fileRate),
                    OnsetSeconds(written, c.channels, c.rate), kMillisecond);
        std::remove(path.c_str());
    }
}

// Fails the writes that go back to the start of a file that already holds bytes: the
// information frame, written over the first frame once the encoding ends.
std::ptrdiff_t RefuseRewritingTheStart(int fd, const void* data, size_t size) {
    struct stat info {};
    // Seeking by 0 from the current position reads the offset without moving it. The very first
    // write also starts at offset 0 but finds an empty file, so it passes; a later return to the
    // start finds a size above zero and fails.
    if (lseek(fd, 0, SEEK_CUR) == 0 && fstat(fd, &info) == 0 && info.st_size > 0) {
        // errno is set as a real failed write would set it, since callers of the system call learn
        // the reason from there.
        errno = EIO;
        return -1;
    }
    return ZKFileLinux::kSystemCalls.write(fd, data, size);
}

TEST_F(SoundFileWriterTest, AnMp3WhoseInformationFrameCannotBeWrittenIsAFailedWrite) {
    const std::string path = fFolder / "tagged.mp3";
    const std::string old = "the old file, which a failed export must not destroy\n";
    WriteBytes(path, old);
    // A small window: the file's first bytes reach the disk long before the encoding ends.
    WindowGuard window(4096);
    // Starts from the real system calls and replaces the write alone, so opening, seeking and
    // renaming behave as usual.
    ZKFileLinuxCalls calls = ZKFileLinux::kSystemCalls;
    calls.write = &RefuseRewritingTheStart;
    LogCapture log;
    {
        // The guard lives in this inner scope and is declared before the writer, so the writer is
        // destroyed while the replaced calls are still in place, and the checks after the block
        // run without them.
        CallsGuard guard(calls);
        std::unique_ptr<WKSoundFileWriter> writer = MakeWriter(path, "mp3", 2, 16, 128);
        ASSERT_NE(writer, nullptr);
        ASSERT_EQ(writer->Open(), 0);
        const std::vector<double> tone = MakeTone(2, 44100, kRate);
        // This write must succeed. A second of sound at 128 kbit/s is about 16000 bytes, several
        // windows of 4096, so the file holds data before Close returns to its start.
        ASSERT_EQ(writer->WriteNextFrames(tone.data(), 44100), 0);
        // The failure appears at Close, where the information frame is written; a caller that
        // ignores this status would take the export for a success.
        EXPECT_EQ(writer->Close(), kWKErrSoundFileWrite);
    }
    EXPECT_EQ(ReadBytes(path), old);
    // One entry, the old file: the partial output has been removed as well.
    EXPECT_EQ(CountFolderEntries(fFolder.Path()), 1);
    EXPECT_GE(CountCodeLines(log.Take(), kWKErrSoundFileWrite), 1);
}

TEST_F(SoundFileWriterTest, AFailingWriteReportsAndLeavesTheOldFileWhole) {
    const std::string old = "the old file, which a failed export must not destroy\n";
    for (const char* name : {"limited.wav", "limited.mp3"}) {
        SCOPED_TRACE(name);
        const std::string path = fFolder / name;
        WriteBytes(path, old);
        // Copied into a string, so the characters stay valid after the temporary path object is
        // gone.
        const std::string code = ZKFilePath(name).Extension().c_str();
        const bool failed = RunWithFileSizeLimit(20000, [&] {
            std::unique_ptr<WKSoundFileWriter> writer = MakeWriter(path, code.c_str(), 2, 16, 320);
            if (writer == nullptr || writer->Open() != 0) return false;
            // Long enough to pass the limit of 20000 bytes in both formats: four seconds are
            // 705600 bytes as 16-bit stereo WAV and about 160000 as MP3 at 320 kbit/s.
            const std::vector<double> tone = MakeTone(2, 4 * 44100, kRate);
            bool writeFailed = false;
            // Goes on writing after a failure, as a careless caller might, to show that later
            // blocks do not hide the error.
            for (uint64_t f = 0; f < 4 * 44100; f += 4410) {
                writeFailed |=
                    writer->WriteNextFrames(tone.data() + f * 2, 4410) == kWKErrSoundFileWrite;
            }
            // Close has to report the write error too, whether or not a block has already done so,
            // because buffered bytes may fail no earlier than here.
            const int closed = writer->Close();
            return closed == kWKErrSoundFileWrite && (writeFailed || closed != 0);
        });
        EXPECT_TRUE(failed);
        EXPECT_EQ(ReadBytes(path), old);
        EXPECT_EQ(CountFolderEntries(fFolder.Path()), 1);
        // Removed so that the next name again finds a folder with a single entry.
        std::remove(path.c_str());
    }
}

TEST_F(SoundFileWriterTest, RefusesWhatItCannotWriteWithoutTouchingTheTarget) {
    const std::string path = fFolder / "target.flac";
    WriteBytes(path, "old");
    LogCapture log;
    // libsndfile writes no float FLAC.
    std::unique_ptr<WKSoundFileWriter> writer = MakeWriter(path, "flac", 2, 32 | kWKAudioPCMFloat);
    // The factory accepts the request, as the format code alone has a writer; the unsupported
    // combination is refused at Open.
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->Open(), kWKErrSoundFileOpen);
    EXPECT_FALSE(writer->IsOpened());
    // The refusal comes before the target is replaced, so its old content is still there.
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_EQ(CountFolderEntries(fFolder.Path()), 1);

    // Assigning the new writer destroys the refused one, which never opened.
    writer = MakeWriter(fFolder / "mismatch.wav", "wav", 2, 16);
    ASSERT_EQ(writer->Open(), 0);
    WTSampleInterleaved<float> mono;
    ASSERT_TRUE(mono.AllocateClean(1, 10, kRate));
    // The buffer's channel count must equal the file's: one channel is not spread over two.
    EXPECT_EQ(writer->WriteNextFrames(mono, kWKSampleRangeAll), kWKErrSoundFileWrite);
    WTSampleBuffer<float> stereo;
    ASSERT_TRUE(stereo.AllocateClean(2, 10, kRate));
    // The buffer fits this time, but the range names channel 0 alone, and a write has to supply
    // both channels.
    EXPECT_EQ(writer->WriteNextFrames(stereo, WKSampleRange{0, 0, 10, false, {}}),
              kWKErrSoundFileWrite);
    // Refused writes add no frames, so the description still matches the file.
    EXPECT_EQ(writer->GetFileInfo().frameCount, 0u);
    // The refused writes have left the writer open, and opening it again has a status of its own,
    // which does not count among the open failures below.
    EXPECT_EQ(writer->Open(), kWKErrSoundFileAlreadyOpen);
    const std::vector<std::string> lines = log.Take();
    EXPECT_EQ(CountCodeLines(lines, kWKErrSoundFileOpen), 1);
    // One line for the mono buffer and one for the single-channel range.
    EXPECT_EQ(CountCodeLines(lines, kWKErrSoundFileWrite), 2);
}

}  // namespace
