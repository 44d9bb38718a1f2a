#include <gtest/gtest.h>

#include "widgets/conversions/JCConversions.h"

#include <cstdlib>
#include <filesystem>

namespace {

TEST(JCConversions, TextRoundTripKeepsMacRomanCharactersOnly) {
    const struct {
        const char* utf8;
        bool survives;
    } cases[] = {
        {"\xC3\xA9t\xC3\xA9", true},  // "été"
        {"Null Output", true},
        {"\xE4\xB8\xAD", false},  // a CJK character: no Mac Roman form
    };
    for (const auto& c : cases) {
        const juce::String text = juce::String::fromUTF8(c.utf8);
        const juce::String back = ZK2JCString(JC2ZKString(text));
        EXPECT_EQ(back == text, c.survives) << c.utf8;
    }
    // The kernel side holds Mac Roman: é is one byte, 0x8E.
    EXPECT_EQ(JC2ZKString(juce::String::fromUTF8("\xC3\xA9")), ZKString("\x8E"));
}

// Fills every sample of a JUCE buffer with a marker value.
void Fill(juce::AudioBuffer<float>* buffer, float value) {
    for (int c = 0; c < buffer->getNumChannels(); ++c)
        juce::FloatVectorOperations::fill(buffer->getWritePointer(c), value,
                                          buffer->getNumSamples());
}

TEST(JCConversions, EngineBlockFillsOnlyTheFramesAndChannelsBothSidesHold) {
    WTSampleBuffer<double> engine;
    ASSERT_TRUE(engine.AllocateClean(2, 256, 44100.0));
    for (uint32_t c = 0; c < 2; ++c)
        for (uint64_t f = 0; f < 256; ++f)
            *engine.SamplePtr(c, f) = 0.25 * (c + 1) + static_cast<double>(f) / 1024.0;

    juce::AudioBuffer<float> out(3, 520);
    Fill(&out, 9.0f);
    WK2JCAudioSampleBuffer(juce::AudioSourceChannelInfo(&out, 8, 512), engine);
    for (int c = 0; c < 3; ++c) {
        for (int f = 0; f < 520; ++f) {
            const bool written = c < 2 && f >= 8 && f < 8 + 256;
            const float expected =
                written ? static_cast<float>(*engine.SamplePtrConst(static_cast<uint32_t>(c),
                                                                    static_cast<uint64_t>(f - 8)))
                        : 9.0f;
            ASSERT_EQ(out.getSample(c, f), expected) << "channel " << c << " frame " << f;
        }
    }
}

TEST(JCConversions, JuceBlockFillsTheEngineFromFrameZero) {
    juce::AudioBuffer<float> in(1, 64);
    for (int f = 0; f < 64; ++f) in.setSample(0, f, static_cast<float>(f));
    WTSampleBuffer<double> engine;
    ASSERT_TRUE(engine.AllocateClean(2, 32, 44100.0));
    JC2WKAudioSampleBuffer(&engine, juce::AudioSourceChannelInfo(&in, 16, 48));
    for (uint64_t f = 0; f < 32; ++f) {
        EXPECT_EQ(*engine.SamplePtrConst(0, f), static_cast<double>(16 + f));
        EXPECT_EQ(*engine.SamplePtrConst(1, f), 0.0);
    }
}

// Free space: megabytes are whole millions of bytes, the text the kernel's size text; a full
// volume is a known 0, and only a failed query is unknown.
TEST(JCConversions, DiskFreeSpaceFromBytes) {
    const struct {
        bool known;
        unsigned long long bytes;
        bool result;
        double megabytes;
        const char* text;
    } cases[] = {
        {true, 1999999ull, true, 1.0, "2.0 MB"},
        {true, 3000000000ull, true, 3000.0, "3.0 GB"},
        {true, 3000999999ull, true, 3000.0, "3.0 GB"},
        {true, 0ull, true, 0.0, "0 Byte"},
        {false, 123456789ull, false, 0.0, "?? MB"},
    };
    for (const auto& c : cases) {
        double megabytes = -1.0;
        juce::String text;
        EXPECT_EQ(JCDiskFreeSpaceFromBytes(c.known, c.bytes, &megabytes, &text), c.result)
            << c.bytes;
        EXPECT_EQ(megabytes, c.megabytes) << c.bytes;
        EXPECT_EQ(text, juce::String(c.text)) << c.bytes;
        EXPECT_EQ(JCDiskFreeSpaceFromBytes(c.known, c.bytes, nullptr, nullptr), c.result);
    }
}

TEST(JCConversions, DiskFreeSpaceOfRealFolders) {
    const juce::File here(std::filesystem::temp_directory_path().string());
    double megabytes = -1.0;
    juce::String text;
    EXPECT_TRUE(JCGetDiskFreeSpace(here, &megabytes, &text));
    EXPECT_GE(megabytes, 0.0);
    EXPECT_NE(text, "?? MB");
    EXPECT_FALSE(JCGetDiskFreeSpace(here.getChildFile("no-such-folder-of-zonoscribe"), &megabytes,
                                    &text));
    EXPECT_EQ(megabytes, 0.0);
    EXPECT_EQ(text, "?? MB");
}

}  // namespace
