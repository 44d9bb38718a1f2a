/*
 * Checks the types that describe audio: a block of audio, a format code, a PCM encoding word, a
 * channel bitmap and a file description, which adds format, encoding and data position to the
 * audio fields. Each is built from numbers or text, then compared after a trip through file bytes,
 * a generic value or display text. A refused input often ends in a null description or a zero
 * word, so several tests fill the object beforehand to tell clearing from never having been set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueHelpers.h"
#include "sound/descriptions/WKAudioFileInfo.h"
#include "sound/descriptions/WKAudioFormat.h"
#include "sound/descriptions/WKAudioInfo.h"
#include "sound/descriptions/WKAudioPCMInfo.h"
#include "tests/kernel/MemoryStream.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// A NaN compares false with every number, so a check written as rate <= 0 would let it pass.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(WKAudioInfo, SetupIsValidOnlyForChannelsAndAFiniteRateAndASampleCountThatFits) {
    struct Case {
        const char* name;
        uint32_t channels;
        uint64_t frames;
        double rate;
        bool valid;
    };
    // The sample count is frames times channels and must fit 64 bits: 3 · 2^63 does not, while 1 ·
    // (2^64 - 1) just does. Zero frames are valid and last 0 / 8000 = 0 s.
    const Case cases[] = {
        {"stereo second", 2, 44100, 44100.0, true},
        {"no frames", 1, 0, 8000.0, true},
        {"rate 0", 2, 1000, 0.0, false},
        {"no channels", 0, 1000, 44100.0, false},
        {"negative rate", 2, 1000, -44100.0, false},
        {"infinite rate", 2, 1000, kInf, false},
        {"NaN rate", 2, 1000, kNaN, false},
        {"sample count beyond 64 bits", 3, 1ull << 63, 44100.0, false},
        {"largest sample count", 1, ~0ull, 44100.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WKAudioInfo info;
        // Fills the fields first, so that a refused Setup has to clear them and not merely return
        // false.
        info.Setup(5, 5, 5.0);
        EXPECT_EQ(info.Setup(c.channels, c.frames, c.rate), c.valid);
        if (!c.valid) {
            EXPECT_EQ(info, kWKNullAudioInfo);
            continue;
        }
        EXPECT_EQ(info.valid, 1u);
        EXPECT_EQ(info.channelCount, c.channels);
        EXPECT_EQ(info.frameCount, c.frames);
        EXPECT_EQ(info.sampleCount, c.frames * c.channels);
        EXPECT_EQ(info.sampleRate, c.rate);
        EXPECT_DOUBLE_EQ(info.duration, static_cast<double>(c.frames) / c.rate);
    }
    WKAudioInfo second;
    second.Setup(2, 44100, 44100.0);
    EXPECT_EQ(second.sampleCount, 88200u);
    EXPECT_EQ(second.duration, 1.0);
}

// The form is 20 bytes: a 4-byte channel count, an 8-byte frame count and the rate as an 8-byte
// double. 44100 is 0xAC44 as an integer and 0x40E5888000000000 as a double. The byte order
// reverses each number on its own and leaves the order of the fields alone. Sample count and
// duration are not stored.
TEST(WKAudioInfo, FileFormMatchesGoldenBytesInBothOrdersAndReadsBackEqual) {
    using Bytes = MemoryStream::Bytes;
    struct Case {
        const char* name;
        unsigned int order;
        Bytes bytes;
    };
    const Case cases[] = {
        {"LITE", kZKFileLittleEndian, {0x02, 0x00, 0x00, 0x00, 0x44, 0xAC, 0x00, 0x00, 0x00, 0x00,
                                       0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x88, 0xE5, 0x40}},
        {"BIGE", kZKFileBigEndian, {0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0xAC, 0x44, 0x40, 0xE5, 0x88, 0x80, 0x00, 0x00, 0x00, 0x00}},
    };
    WKAudioInfo info;
    ASSERT_TRUE(info.Setup(2, 44100, 44100.0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStream out(c.order);
        EXPECT_EQ(info.WriteToFile(out.file()), 0);
        EXPECT_EQ(out.bytes(), c.bytes);
        MemoryStream in(c.bytes, c.order);
        WKAudioInfo back;
        EXPECT_EQ(back.ReadFromFile(in.file()), 0);
        EXPECT_EQ(back, info);
    }
}

// Seven bytes hold the channel count and three of the eight bytes of the frame count, so that read
// returns an error, while an infinite rate returns 0. Both leave the null description, so a caller
// must look at valid as well as at the result.
TEST(WKAudioInfo, FileFormClearsOnAShortReadAndOnInvalidValues) {
    WKAudioInfo info;
    info.Setup(2, 10, 8000.0);
    MemoryStream shortStream(MemoryStream::Bytes{2, 0, 0, 0, 1, 0, 0});
    EXPECT_NE(info.ReadFromFile(shortStream.file()), 0);
    EXPECT_EQ(info, kWKNullAudioInfo);

    // Channels 2, frames 10, an infinite rate: the read succeeds and the description is invalid.
    MemoryStream infinite(
        MemoryStream::Bytes{2, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x7F});
    info.Setup(2, 10, 8000.0);
    EXPECT_EQ(info.ReadFromFile(infinite.file()), 0);
    EXPECT_EQ(info, kWKNullAudioInfo);
}

TEST(WKAudioInfo, ValueFormRoundTripsAndKeepsTheDescriptionWhenNothingReads) {
    WKAudioInfo info;
    ASSERT_TRUE(info.Setup(6, 123456789012ull, 96000.0));
    ZKValue value;
    info.WriteToValue(&value);
    WKAudioInfo back;
    EXPECT_TRUE(back.ReadFromValue(value, false));
    EXPECT_EQ(back, info);

    ZKValue empty;
    empty.SetasZKDictionary(ZKDictionary());
    // With no key to read the call still returns true and leaves back as it was, so the result
    // does not say that a description was found.
    EXPECT_TRUE(back.ReadFromValue(empty, false));
    EXPECT_EQ(back, info);

    ZKDictionary unrelated;
    unrelated.SetValue("Other", ZKValueSetasUInt(3));
    ZKValue unrelatedValue;
    unrelatedValue.SetasZKDictionary(unrelated);
    EXPECT_TRUE(back.ReadFromValue(unrelatedValue, false));
    EXPECT_EQ(back, info);

    // Only the rate reads: the missing channel count is 0, which clears the description.
    ZKDictionary rateOnly;
    rateOnly.SetValue("SampleRate", ZKValueSetasFloat64(48000.0));
    ZKValue rateOnlyValue;
    rateOnlyValue.SetasZKDictionary(rateOnly);
    EXPECT_TRUE(back.ReadFromValue(rateOnlyValue, false));
    EXPECT_EQ(back, kWKNullAudioInfo);
}

TEST(WKAudioInfo, StrictValueReadsRefuseKeysOfAnotherType) {
    // A count stored as text, a frame count as a real and a rate as an integer: they convert
    // unless the read is strict.
    ZKDictionary loose;
    loose.SetValue("ChannelCount", ZKValueSetasZKString(ZKString("2")));
    loose.SetValue("FrameCount", ZKValueSetasFloat64(100.0));
    loose.SetValue("SampleRate", ZKValueSetasUInt(48000));
    ZKValue looseValue;
    looseValue.SetasZKDictionary(loose);
    WKAudioInfo expected;
    ASSERT_TRUE(expected.Setup(2, 100, 48000.0));

    struct Case {
        bool strict;
        bool converts;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        WKAudioInfo info;
        ASSERT_TRUE(info.Setup(1, 5, 8000.0));
        // The starting 1 channel, 5 frames and 8000 differ from the expected 2, 100 and 48000,
        // which tells a conversion from a refusal. A strict read takes none of the three keys, so
        // the old description stays and the result is still true.
        const WKAudioInfo before = info;
        EXPECT_TRUE(info.ReadFromValue(looseValue, c.strict));
        EXPECT_EQ(info, c.converts ? expected : before) << "strict " << c.strict;
    }
    // Keys of their own type read either way.
    ZKValue exact;
    expected.WriteToValue(&exact);
    WKAudioInfo info;
    EXPECT_TRUE(info.ReadFromValue(exact, true));
    EXPECT_EQ(info, expected);
}

// A code keeps at most seven characters, with a zero at index 7, so "FlacLong9" loses its last
// two. The code keeps its letter case; the name is given in upper case and the extension in lower
// case.
TEST(WKAudioFormat, KeepsSevenCharactersAndGivesNameAndExtensionCases) {
    const WKAudioFormat format = WKAudioFormatFromZKString("FlacLong9");
    EXPECT_EQ(WKAudioFormatToZKString(format), ZKString("FlacLon"));
    EXPECT_EQ(format.code[7], 0);
    EXPECT_EQ(WKAudioFormatGetName(WKAudioFormatFromZKString("mp3")), ZKString("MP3"));
    EXPECT_EQ(WKAudioFormatGetFileExtension(WKAudioFormatFromZKString("AiFF")), ZKString("aiff"));
    EXPECT_TRUE(WKAudioFormatFromZKString("").IsNull());
    // A zero byte ends the code's text, and the padding starts there.
    const WKAudioFormat cut = WKAudioFormatFromZKString(ZKString("ab\0cd", 5));
    EXPECT_EQ(cut, WKAudioFormatFromZKString("ab"));
    EXPECT_EQ(WKAudioFormatFromZKString(WKAudioFormatToZKString(cut)), cut);

    const ZKValue value = ZKValueSetasWKAudioFormat(WKAudioFormatFromZKString("wav"));
    EXPECT_EQ(ZKValueGetasWKAudioFormat(value), WKAudioFormatFromZKString("wav"));
    WKAudioFormat kept = WKAudioFormatFromZKString("ogg");
    EXPECT_FALSE(ZKValueGetasWKAudioFormat(ZKValueSetasUInt(5), &kept));
    EXPECT_EQ(kept, WKAudioFormatFromZKString("ogg"));
    EXPECT_EQ(ZKValueGetasWKAudioFormat(ZKValueSetasUInt(5)), kWKNullAudioFormat);
}

TEST(WKAudioPCMInfo, ParsesTheShortText) {
    struct Case {
        const char* text;
        WKAudioPCMInfo expected;
    };
    // The text is a two-digit width, then S, U or F, then L, B or _ for the order. Letters at the
    // end may be missing: "24" gives 24 without flags, and _ sets no order. A one-digit width, an
    // unknown letter or too many digits gives 0 for the whole text, not the part that could be
    // read.
    const Case cases[] = {
        {"16SL", 16 | kWKAudioPCMLittleEndian},
        {"08UB", 8 | kWKAudioPCMUnsigned | kWKAudioPCMBigEndian},
        {"16XL", 0},
        {"8SL", 0},
        {"32F", 32 | kWKAudioPCMFloat},
        {"64F_", 64 | kWKAudioPCMFloat},
        {"24", 24},
        {"16S?", 0},
        {"", 0},
        {"300S", 0},
        {"99999999999SL", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WKAudioPCMInfoFromZKString(c.text), c.expected);
    }
}

TEST(WKAudioPCMInfo, WritesTheShortTextThatReadsBack) {
    struct Case {
        WKAudioPCMInfo pcmInfo;
        const char* plain;
        const char* explicitText;
    };
    // The plain text leaves out _ and then a trailing S, so 16 becomes "16", but S stays in "16SL"
    // where an order letter follows. The width is padded to the two digits the parser needs, as in
    // "08UB".
    const Case cases[] = {
        {16 | kWKAudioPCMLittleEndian, "16SL", "16SL"},
        {32 | kWKAudioPCMFloat, "32F", "32F_"},
        {16, "16", "16S_"},
        {8 | kWKAudioPCMUnsigned | kWKAudioPCMBigEndian, "08UB", "08UB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(WKAudioPCMInfoToZKString(c.pcmInfo, false), ZKString(c.plain));
        EXPECT_EQ(WKAudioPCMInfoToZKString(c.pcmInfo, true), ZKString(c.explicitText));
        EXPECT_EQ(WKAudioPCMInfoFromZKString(c.explicitText), c.pcmInfo);
        EXPECT_EQ(ZKValueGetasWKAudioPCMInfo(ZKValueSetasWKAudioPCMInfo(c.pcmInfo)), c.pcmInfo);
    }
}

TEST(WKAudioPCMInfo, AcceptsOnlyTheListedEncodings) {
    struct Case {
        const char* name;
        WKAudioPCMInfo pcmInfo;
        bool valid;
    };
    // Signed samples may have 8, 16, 24 or 32 bits, unsigned ones 8, and floats 32 or 64. The
    // order flag may be absent, but both together are refused. Zero is refused too, so text that
    // failed to parse is caught by this check.
    const Case cases[] = {
        {"s8", 8, true},
        {"s16 LE", 16 | kWKAudioPCMLittleEndian, true},
        {"s24 BE", 24 | kWKAudioPCMBigEndian, true},
        {"s32", 32, true},
        {"u8", 8 | kWKAudioPCMUnsigned, true},
        {"f32", 32 | kWKAudioPCMFloat, true},
        {"f64 LE", 64 | kWKAudioPCMFloat | kWKAudioPCMLittleEndian, true},
        {"u24", 24 | kWKAudioPCMUnsigned, false},
        {"f16", 16 | kWKAudioPCMFloat, false},
        {"s12", 12, false},
        {"zero", 0, false},
        {"float and unsigned", 32 | kWKAudioPCMFloat | kWKAudioPCMUnsigned, false},
        {"both orders", 16 | kWKAudioPCMBigEndian | kWKAudioPCMLittleEndian, false},
        {"top bit", 16 | kWKAudioPCMTopBit, false},
        {"unnamed bit", 16 | 0x1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WKAudioPCMInfoIsValid(c.pcmInfo), c.valid);
    }
}

// Bit 0 stands for channel 1. The list runs up to the highest set channel, with a dot for each
// unset one below it: 0x12 is binary 10010 and gives ". 2 . . 5".
TEST(WKAudioChannelsBitmap, CountsAndListsTheChannels) {
    EXPECT_EQ(WKAudioChannelsBitmapGetStringInfo(0), ZKString("[none]"));
    EXPECT_EQ(WKAudioChannelsBitmapGetStringInfo(5), ZKString("[1 . 3]"));
    EXPECT_EQ(WKAudioChannelsBitmapGetStringInfo(3), ZKString("[1 2]"));
    EXPECT_EQ(WKAudioChannelsBitmapGetStringInfo(0x12).str(), "[. 2 . . 5]");
    EXPECT_TRUE(WKAudioChannelsBitmapGetStringInfo(1ull << 63).EndsWith(". . 64]"));
    EXPECT_EQ(WKAudioChannelsBitmapGetChannelCount(0x8000000000000005ull), 3u);
}

TEST(WKAudioFileInfo, ShortTextOfAStereoPCMFile) {
    WKAudioFileInfo info;
    ASSERT_TRUE(info.SetupForMemMap(WKAudioFormatFromZKString("wav"), 2, 44100, 44100.0,
                                    16 | kWKAudioPCMLittleEndian, 44, 1411.2));
    EXPECT_EQ(info.bitDepth, 16u);
    EXPECT_EQ(info.GetShortInfoString().str(), std::string("WAV 16Bit Stereo at 44.1kHz / 1.00s"));

    WKAudioFileInfo mp3;
    // With 0 as the fifth argument the text has no bit part, and it gives the data rate instead.
    // 22050 / 44100 is 0.5 s.
    ASSERT_TRUE(mp3.SetupForRead(WKAudioFormatFromZKString("mp3"), 1, 22050, 44100.0, 0, 128.0));
    EXPECT_EQ(mp3.GetShortInfoString().str(),
              std::string("MP3 Mono at 44.1kHz / 128kBps / 0.500s"));
    EXPECT_TRUE(kWKNullAudioFileInfo.GetShortInfoString().IsEmpty());
}

TEST(WKAudioFileInfo, SetupsClearTheFilePartWhenTheyRefuse) {
    const WKAudioFormat wav = WKAudioFormatFromZKString("wav");
    WKAudioFileInfo info;
    // A missing format makes the setup return false, yet valid stays 1 because channels, frames
    // and rate were accepted. Callers have to go by the result to know about the file part.
    EXPECT_FALSE(info.SetupForRead(kWKNullAudioFormat, 2, 10, 8000.0, 16, 0.0));
    EXPECT_EQ(info.valid, 1u);
    EXPECT_EQ(info.dataPosition, -1);
    EXPECT_TRUE(info.format.IsNull());
    EXPECT_FALSE(info.SetupForMemMap(wav, 2, 10, 8000.0, 24 | kWKAudioPCMUnsigned, 44, 0.0));
    EXPECT_EQ(info.pcmInfo, 0u);
    EXPECT_FALSE(info.SetupForMemMap(wav, 2, 10, 8000.0, 16, -1, 0.0));
    EXPECT_FALSE(info.SetupForRead(wav, 2, 10, kInf, 16, 0.0));
    EXPECT_EQ(info, kWKNullAudioFileInfo);
    // For writing, the last two arguments may not both be 0; a data rate of 320 alone is enough.
    // No frame count is passed, so it starts at 0.
    EXPECT_FALSE(info.SetupForWrite(wav, 2, 8000.0, 0, 0.0));
    EXPECT_TRUE(info.SetupForWrite(wav, 2, 8000.0, 0, 320.0));
    EXPECT_EQ(info.frameCount, 0u);

    ASSERT_TRUE(info.SetupForRead(wav, 2, 10, 8000.0, 16, 0.0));
    // The derived fields have to follow the new count: 16000 · 2 = 32000 samples and 16000 / 8000
    // = 2 s.
    info.SetFrameCount(16000);
    EXPECT_EQ(info.sampleCount, 32000u);
    EXPECT_EQ(info.duration, 2.0);
    info.Clear(true);
    EXPECT_EQ(info.valid, 1u);
    EXPECT_TRUE(info.format.IsNull());
    info.Clear(false);
    EXPECT_EQ(info, kWKNullAudioFileInfo);
}

TEST(WKAudioFileInfo, FullTextHasElevenLines) {
    WKAudioFileInfo info;
    ASSERT_TRUE(info.SetupForMemMap(WKAudioFormatFromZKString("aiff"), 1, 8, 8000.0,
                                    16 | kWKAudioPCMBigEndian, 54, 0.0));
    const ZKString text = info.GetFullInfoString();
    EXPECT_EQ(std::count(text.view().begin(), text.view().end(), '\n'), 11);
    EXPECT_TRUE(text.StartsWith("Format:             [aiff]\n"));
    // The PCM word is printed in decimal: 1040 is the width 16 plus 1024 for the big-endian flag.
    EXPECT_TRUE(text.Contains("PCMInfo:            1040 [16SB]\n"));
    EXPECT_TRUE(text.Contains("DataFilePos:        54\n"));
}

}  // namespace
