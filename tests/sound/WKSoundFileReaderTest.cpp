/*
 * Writes small tones with libsndfile, then checks how readers are chosen, how they describe a file
 * and how they deliver its frames. The reference is a second decode of the same file by a plain
 * helper, so results are compared for equality even for lossy Vorbis. One table of fixtures drives
 * the selection, mapping and content-detection tests, while single entries of it serve the tests
 * of end of file, buffer shape and open state. Log capture runs beside the status checks, since a
 * failure is expected to leave a known number of coded lines.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "SoundFileFixtures.h"
#include "sound/buffers/WTSampleBuffer.h"
#include "sound/buffers/WTSampleInterleaved.h"
#include "sound/descriptions/WKSoundStatus.h"
#include "sound/readers/WKSoundFileReader.h"
#include "sound/readers/WKSoundFileReaderLibSnd.h"
#include "sound/settings/WKSoundSettings.h"
#include "sound/signal/WKSigPCM.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/kernel/LogCapture.h"

namespace {

constexpr double kRate = 44100.0;
// 5000 is no multiple of the 777-frame block used below: six full blocks give 4662 frames, the
// seventh 338, and an eighth read returns zero.
constexpr uint64_t kFrames = 5000;

struct SndFixture {
    const char* name;
    int format;
    uint32_t channels;
    const char* code;
    // The mapping description expected, 0 for a file that is decoded.
    WKAudioPCMInfo encoding;
};

// Order matters: later tests take entry 0 as a stereo 16-bit WAV and entry 1 as a mono file. The
// byte order in the last column follows the container, little-endian for WAV and big-endian for
// AIFF.
const SndFixture kSndFixtures[] = {
    {"wav16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, "wav", 16 | kWKAudioPCMLittleEndian},
    {"aiff24.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1, "aiff", 24 | kWKAudioPCMBigEndian},
    {"aifcfloat.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 2, "aiff",
     32 | kWKAudioPCMFloat | kWKAudioPCMBigEndian},
    {"flac.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, "flac", 0},
    {"ogg.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, "ogg", 0},
    {"oga.oga", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, "ogg", 0},
};

class SoundFileReaderTest : public ::testing::Test {
protected:
    std::string WriteFixture(const SndFixture& fixture, uint64_t frames = kFrames) {
        const std::string path = fFolder / fixture.name;
        // A failed write is recorded but does not stop the helper, which returns the path
        // regardless, because a fatal assertion cannot be used in a function that returns a value.
        EXPECT_TRUE(WriteSndFile(path, fixture.format, fixture.channels, kRate,
                                 MakeTone(fixture.channels, frames, kRate)))
            << fixture.name;
        return path;
    }

    TestFolder fFolder;
};

// Reads every frame in blocks of `block` through the reader.
std::vector<float> ReadAll(WKSoundFileReader& reader, uint64_t block) {
    const uint32_t channels = reader.GetFileInfo().channelCount;
    std::vector<float> all;
    std::vector<float> buffer(block * channels);
    for (;;) {
        // The count must be renewed for each call: the previous one has overwritten it with the
        // frames delivered.
        uint64_t count = block;
        EXPECT_EQ(reader.ReadNextFrames(buffer.data(), &count), 0);
        if (count == 0) break;
        all.insert(all.end(), buffer.begin(), buffer.begin() + count * channels);
    }
    return all;
}

TEST_F(SoundFileReaderTest, OpensLibsndfileFixturesWithSndFileWhateverThePreference) {
    for (const SndFixture& fixture : kSndFixtures) {
        const std::string path = WriteFixture(fixture);
        for (const bool prefer : {true, false}) {
            SCOPED_TRACE(std::string(fixture.name) + (prefer ? " preferred" : " not preferred"));
            // The preference is scoped to one pass of the loop, so the reader is created while it
            // is in force.
            PreferSys scope(prefer);
            std::unique_ptr<WKSoundFileReader> reader = WKSoundFileReader::New(path, true);
            ASSERT_NE(reader, nullptr);
            EXPECT_EQ(reader->GetReaderName(), ZKString("SndFile"));
            EXPECT_TRUE(reader->IsOpened());
            const WKAudioFileInfo& info = reader->GetFileInfo();
            EXPECT_EQ(info.channelCount, fixture.channels);
            EXPECT_EQ(info.frameCount, kFrames);
            EXPECT_EQ(info.sampleRate, kRate);
            EXPECT_EQ(WKAudioFormatToZKString(info.format), ZKString(fixture.code));
            // Equality holds for Vorbis as well, since both sides decode the same bytes; a frame
            // lost or repeated at a block border would shift what follows and show here.
            EXPECT_EQ(ReadAll(*reader, 777), ReadSndFileFloats(path));
        }
    }
}

TEST_F(SoundFileReaderTest, DescribesRawPcmForMappingAndItsBytesConvertToTheDecodedSamples) {
    for (const SndFixture& fixture : kSndFixtures) {
        SCOPED_TRACE(fixture.name);
        const std::string path = WriteFixture(fixture);
        WKAudioFileInfo info;
        ZKString readerName;
        ASSERT_EQ(WKSoundFileReader::ReadSoundInfo(path, &info, &readerName, nullptr), 0);
        EXPECT_EQ(info.pcmInfo, fixture.encoding);
        // Compressed formats have no raw samples to point at, so the position is -1 and the byte
        // comparison is skipped.
        if (fixture.encoding == 0) {
            EXPECT_EQ(info.dataPosition, -1);
            continue;
        }
        if (std::strcmp(fixture.code, "wav") == 0) {
            // A plain PCM WAV has 12 bytes of RIFF header, 24 of format chunk and 8 of data chunk
            // header, which makes 44.
            EXPECT_EQ(info.dataPosition, 44);
        }
        const std::string bytes = ReadBytes(path);
        const std::vector<float> decoded = ReadSndFileFloats(path);
        ASSERT_EQ(decoded.size(), kFrames * fixture.channels);
        std::vector<float> mapped(kFrames * fixture.channels);
        // The low byte of the encoding holds the bits per sample. Mono 24-bit gives 24 / 8 * 1 = 3
        // bytes per frame, stereo 32-bit float 32 / 8 * 2 = 8.
        const uint32_t bytesPerFrame = (fixture.encoding & 0xFF) / 8 * fixture.channels;
        // Guards the conversion below, which reads the file's bytes through a bare pointer.
        ASSERT_LE(info.dataPosition + kFrames * bytesPerFrame, bytes.size());
        // The conversion extracts one channel per call, so the columns are put back in interleaved
        // order before they are compared with the decoder's output.
        for (uint32_t c = 0; c < fixture.channels; ++c) {
            std::vector<float> column(kFrames);
            ASSERT_TRUE(
                WKSig::CopyCastDeinterleavePCMData(column.data(), bytes.data() + info.dataPosition,
                                                   info.pcmInfo, c, fixture.channels, kFrames));
            for (uint64_t f = 0; f < kFrames; ++f) mapped[f * fixture.channels + c] = column[f];
        }
        EXPECT_EQ(mapped, decoded);
    }
}

TEST_F(SoundFileReaderTest, RecognisesCapitalExtensions) {
    // The empty code and zero encoding have no effect here: WriteFixture uses the name, format and
    // channel count.
    const std::string path = WriteFixture({"LOUD.WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, "", 0});
    // Passing false yields a reader that is not open yet but already describes the file.
    std::unique_ptr<WKSoundFileReader> reader = WKSoundFileReader::New(path, false);
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(reader->IsOpened());
    EXPECT_EQ(reader->GetFileInfo().frameCount, kFrames);
}

// A sound under another format's extension is told by its first bytes, whatever its name; bytes
// that merely resemble a format's beginning are not taken for it.
TEST_F(SoundFileReaderTest, TellsTheFormatOfASoundByItsFirstBytes) {
    const std::string mp3 = EncodeMp3(1, 4608, kRate, 128, false);
    // Keeps a genuine four-byte frame header and fills the rest with 'x'. The sync matches, but no
    // second header follows where the first frame would end, so one match must not be enough.
    std::string oneFrame = mp3.substr(0, 4);
    oneFrame.resize(1000, 'x');
    struct Case {
        const char* file;
        std::string bytes;
        const char* extension;
    };
    // An empty extension stands for content that is not recognised. The RIFF bytes are built with
    // an explicit length of 16 because they contain zero bytes, at the first of which a plain C
    // string would end.
    const Case cases[] = {
        {"mp3-named.wav", mp3, "mp3"},
        {"tagged-mp3", Id3v2Tag(64, false) + mp3, "mp3"},
        {"one-frame-header.mp3", oneFrame, ""},
        {"text.mp3", "Not a sound at all.\n", ""},
        {"empty.wav", "", ""},
        {"riff-of-no-wave.wav", std::string("RIFF\x10\0\0\0AVI LIST", 16), ""},
    };
    for (const Case& c : cases) {
        WriteBytes(fFolder / c.file, c.bytes);
        EXPECT_EQ(WKSoundFileReader::ExtensionOfContent((fFolder / c.file).c_str()), c.extension)
            << c.file;
    }
    for (const SndFixture& fixture : kSndFixtures) {
        const std::string named = fFolder / (std::string(fixture.name) + ".mp3");
        // The rename changes the name and leaves the bytes, so an answer other than "mp3" can only
        // come from the content.
        ASSERT_EQ(std::rename(WriteFixture(fixture).c_str(), named.c_str()), 0);
        EXPECT_EQ(WKSoundFileReader::ExtensionOfContent(named.c_str()), fixture.code)
            << fixture.name;
    }
    // A file that cannot be opened gives the same empty answer as an unknown one.
    EXPECT_TRUE(WKSoundFileReader::ExtensionOfContent((fFolder / "missing.wav").c_str()).IsEmpty());
}

TEST_F(SoundFileReaderTest, UnrecognisedFilesLogOneOpenFailureAndMissingOnesNone) {
    struct Case {
        const char* name;
        const char* content;  // null: no file
        int lines;
    };
    // The cases separate three failures: a known extension over text, a WAV-like beginning with
    // nothing usable behind it, and no file at all, which is expected to stay silent.
    const Case cases[] = {
        {"text.wav", "this is not a sound file at all, only some words of text\n", 1},
        {"noextension", "RIFF....WAVEfmt ", 1},
        {"missing.wav", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = fFolder / c.name;
        if (c.content != nullptr) WriteBytes(path, c.content);
        LogCapture log;
        EXPECT_EQ(WKSoundFileReader::New(path, true), nullptr);
        const std::vector<std::string> lines = log.Take();
        // Checked together with the count by code, this shows that the open failure is the single
        // line logged and not one among others.
        EXPECT_EQ(lines.size(), static_cast<size_t>(c.lines));
        EXPECT_EQ(CountCodeLines(lines, kWKErrSoundFileOpen), c.lines);
        WKAudioFileInfo info;
        // A stale value is planted so that the comparison below proves the failed call resets the
        // description and does not merely leave it alone.
        info.dataPosition = 5;
        EXPECT_EQ(WKSoundFileReader::ReadSoundInfo(path, &info, nullptr, nullptr),
                  kWKErrSoundFileOpen);
        EXPECT_EQ(info, kWKNullAudioFileInfo);
        // The lines were taken above, so what could remain here is what ReadSoundInfo logged: a
        // failed query reports by status alone.
        EXPECT_TRUE(log.Take().empty());
    }
}

// Reads 1000 frames 10 frames before the end, then again, then skips likewise.
void CheckEndOfFile(WKSoundFileReader& reader) {
    const uint32_t channels = reader.GetFileInfo().channelCount;
    const uint64_t total = reader.GetFileInfo().frameCount;
    // The totals are unsigned, so without this check the subtraction below would wrap to a huge
    // size for a very short file.
    ASSERT_GT(total, 10u);
    std::vector<float> head((total - 10) * channels);
    uint64_t count = total - 10;
    // A fatal assertion ends this helper but not the test that called it.
    ASSERT_EQ(reader.ReadNextFrames(head.data(), &count), 0);
    ASSERT_EQ(count, total - 10);

    // Filled with 7 so that frames cleared by the reader can be told from memory it never touched.
    std::vector<float> buffer(1000 * channels, 7.0f);
    count = 1000;
    EXPECT_EQ(reader.ReadNextFrames(buffer.data(), &count), 0);
    EXPECT_EQ(count, 10u);
    // Of the 1000 frames asked for, 10 are delivered and the other 990 must be zeroed, so a caller
    // that ignores the count plays silence.
    for (size_t i = 10 * channels; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0.0f) << i;
    // A short read does not raise the flag; it takes a further read that delivers nothing. Callers
    // therefore loop until the count is zero.
    EXPECT_FALSE(reader.IsEndOfFile());
    EXPECT_EQ(reader.GetFramePosition(), total);

    // Refilled, because the read before has already zeroed most of the buffer.
    std::fill(buffer.begin(), buffer.end(), 7.0f);
    count = 1000;
    EXPECT_EQ(reader.ReadNextFrames(buffer.data(), &count), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(reader.IsEndOfFile());
    EXPECT_EQ(buffer, std::vector<float>(buffer.size(), 0.0f));
    // Reading again past the end stays a success with zero frames and does not move the position.
    count = 1000;
    EXPECT_EQ(reader.ReadNextFrames(buffer.data(), &count), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(reader.GetFramePosition(), total);
}

// Skips to 10 frames before the end, then asks 1000.
void CheckSkipToEnd(WKSoundFileReader& reader) {
    const uint64_t total = reader.GetFileInfo().frameCount;
    uint64_t count = total - 10;
    // Needs a reader at frame 0: from any later position fewer than total - 10 frames could remain
    // before the tail.
    ASSERT_EQ(reader.SkipNextFrames(&count), 0);
    ASSERT_EQ(count, total - 10);
    // As with reads, the count comes back as the frames really passed, here 10 of 1000.
    count = 1000;
    EXPECT_EQ(reader.SkipNextFrames(&count), 0);
    EXPECT_EQ(count, 10u);
    EXPECT_EQ(reader.GetFramePosition(), total);
}

TEST_F(SoundFileReaderTest, ReadsAndSkipsToTheEndOfSndFileFiles) {
    const std::string path = WriteFixture(kSndFixtures[0]);
    std::unique_ptr<WKSoundFileReader> reader = WKSoundFileReader::New(path, true);
    ASSERT_NE(reader, nullptr);
    CheckEndOfFile(*reader);
    // Closing and opening again returns the position to the start, which the skip check relies on
    // after the reader has been run to its end.
    reader->Close();
    ASSERT_EQ(reader->Open(), 0);
    CheckSkipToEnd(*reader);
}

TEST_F(SoundFileReaderTest, RefusesBuffersThatDoNotFitTheFile) {
    const std::string path = WriteFixture(kSndFixtures[1]);  // mono
    std::unique_ptr<WKSoundFileReader> reader = WKSoundFileReader::New(path, true);
    ASSERT_NE(reader, nullptr);
    struct Case {
        const char* what;
        uint32_t channels;
        WKSampleRange range;
    };
    // Each case breaks one rule: the channel count must match the file, the range must lie within
    // the buffer (50 + 60 = 110 exceeds 100 frames), and it must cover all channels, even where a
    // mono file has just one.
    const Case cases[] = {
        {"two channels for a mono file", 2, kWKSampleRangeAll},
        {"a range past the buffer", 1, {WKSampleRange::kAllChannels, 50, 60, false, {}}},
        {"one channel named", 1, {0, 0, 10, false, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        WTSampleBuffer<float> planar;
        ASSERT_TRUE(planar.AllocateClean(c.channels, 100, kRate));
        // Works on a copy, since the refused call sets frameCount to zero and the second overload
        // needs the original request.
        WKSampleRange range = c.range;
        EXPECT_EQ(reader->ReadNextFrames(planar, &range), kWKErrSoundFileRead);
        EXPECT_EQ(range.frameCount, 0u);
        WTSampleInterleaved<float> interleaved;
        ASSERT_TRUE(interleaved.AllocateClean(c.channels, 100, kRate));
        range = c.range;
        EXPECT_EQ(reader->ReadNextFrames(interleaved, &range), kWKErrSoundFileRead);
        EXPECT_EQ(range.frameCount, 0u);
        // One line for the planar refusal and one for the interleaved one.
        EXPECT_EQ(CountCodeLines(log.Take(), kWKErrSoundFileRead), 2);
    }
    // Six refused reads have consumed nothing, so a caller may try again with a proper buffer.
    EXPECT_EQ(reader->GetFramePosition(), 0u);
}

TEST_F(SoundFileReaderTest, ReadsIntoPlanarAndInterleavedBuffers) {
    const std::string path = WriteFixture(kSndFixtures[0]);
    const std::vector<float> expected = ReadSndFileFloats(path);
    std::unique_ptr<WKSoundFileReader> reader = WKSoundFileReader::New(path, true);
    ASSERT_NE(reader, nullptr);
    WTSampleBuffer<float> planar;
    ASSERT_TRUE(planar.AllocateClean(2, 100, kRate));
    // Start and count refer to the destination: file frames 0 to 49 land in buffer frames 20 to
    // 69.
    WKSampleRange range{WKSampleRange::kAllChannels, 20, 50, false, {}};
    ASSERT_EQ(reader->ReadNextFrames(planar, &range), 0);
    EXPECT_EQ(range.frameCount, 50u);
    WTSampleInterleaved<float> interleaved;
    ASSERT_TRUE(interleaved.AllocateClean(2, 30, kRate));
    // Without a range the whole buffer is filled, so this continues with file frames 50 to 79.
    ASSERT_EQ(reader->ReadNextFrames(interleaved), 0);
    for (uint64_t f = 0; f < 50; ++f) {
        for (uint32_t c = 0; c < 2; ++c) {
            ASSERT_EQ(*planar.SamplePtrConst(c, 20 + f), expected[f * 2 + c]);
        }
    }
    // The frame just before the range keeps its initial zero, which catches a write that starts
    // too early.
    EXPECT_EQ(*planar.SamplePtrConst(0, 19), 0.0f);
    // The offset of 100 floats is 50 stereo frames already read, and 60 floats are the 30 frames
    // of this buffer.
    EXPECT_EQ(std::memcmp(interleaved.FramePtr(0), expected.data() + 100, 60 * sizeof(float)), 0);
}

TEST_F(SoundFileReaderTest, ReportsOpenStateErrors) {
    const std::string path = WriteFixture(kSndFixtures[0]);
    std::unique_ptr<WKSoundFileReader> reader = WKSoundFileReader::New(path, false);
    ASSERT_NE(reader, nullptr);
    LogCapture log;
    float frame[2];
    uint64_t count = 1;
    EXPECT_EQ(reader->ReadNextFrames(frame, &count), kWKErrSoundFileNotOpen);
    EXPECT_EQ(reader->SkipNextFrames(1), kWKErrSoundFileNotOpen);
    ASSERT_EQ(reader->Open(), 0);
    // A second open is refused with its own status; the reader does not restart silently.
    EXPECT_EQ(reader->Open(), kWKErrSoundFileAlreadyOpen);
    const std::vector<std::string> lines = log.Take();
    // The refused read and the refused skip log one line apiece.
    EXPECT_EQ(CountCodeLines(lines, kWKErrSoundFileNotOpen), 2);
    EXPECT_EQ(CountCodeLines(lines, kWKErrSoundFileAlreadyOpen), 1);
}

TEST(SoundFileReaderExtensions, ListTheLibsndfileFormatsButLeaveMp3ToItsOwnReader) {
    const ZKStringArray& all = WKSoundFileReader::GetRecognizedFileExtensions();
    // The merged list is expected in order although it is gathered from more than one reader.
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    for (const char* ext : {"wav", "aif", "aiff", "flac", "ogg", "oga"}) {
        EXPECT_TRUE(all.Find(ext)) << ext;
    }
    // Asks the libsndfile reader's own list, not the merged one, where another reader may
    // contribute the extension.
    EXPECT_FALSE(WKSoundFileReaderLibSnd::GetRecognizedFileExtensions().Find("mp3"));
}

}  // namespace
