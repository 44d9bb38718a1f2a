// The ALSA device type on a machine without a sound card: the user's ALSA configuration routes
// the default device to a file over the null device, and what the device played lands in it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/prefs/WKPrefs.h"
#include "sound/device/CAudioDeviceMgr.h"
#include "tests/sound/device/SineMix.h"

namespace {

namespace fs = std::filesystem;

TEST(CAudioDeviceAlsa, DefaultDeviceWritesWhatItPlays) {
    const fs::path home =
        fs::temp_directory_path() / ("zono-alsa-" + std::to_string(static_cast<long>(::getpid())));
    fs::create_directories(home);
    const fs::path raw = home / "played.raw";
    {
        std::ofstream rc(home / ".asoundrc");
        rc << "pcm.!default {\n"
              "    type file\n"
              "    slave.pcm \"null\"\n"
              "    file \""
           << raw.string()
           << "\"\n"
              "    format \"raw\"\n"
              "}\n";
    }
    // ALSA reads the user's configuration once, at its first use in the process: this program
    // holds no other test.
    ::setenv("HOME", home.c_str(), 1);

    juce::ScopedJuceInitialiser_GUI juce;
    SineMix mix(1u << 16);
    {
        CAudioDeviceMgr mgr;
        gWKPrefs->SetupDefaults();
        gWKPrefs->SetPortAudioOutDeviceType("ALSA");
        gWKPrefs->SetPortAudioOutDeviceName("");
        mgr.SetMix(&mix);
        juce::AudioDeviceManager devices;
        juce::StringArray names;
        for (juce::AudioIODeviceType* type : devices.getAvailableDeviceTypes())
            if (type->getTypeName() == "ALSA") names = type->getDeviceNames();
        EXPECT_TRUE(names.contains("default"))
            << names.joinIntoString("|");

        mgr.InitializeWithCurrentPrefs();
        ASSERT_NE(mgr.DeviceManager()->getCurrentAudioDevice(), nullptr);
        EXPECT_EQ(mgr.DeviceManager()->getCurrentAudioDeviceType(), "ALSA");
        // The device paces itself on the null device's clock: wait for a few blocks of the mix.
        while (mix.blocks.load() < 40) juce::Thread::sleep(5);
        mgr.Terminate();
    }

    std::ifstream in(raw, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    // Two channels of 32-bit floats, interleaved; silence until the player was attached.
    const size_t frames = bytes.size() / (2 * sizeof(float));
    ASSERT_GT(frames, 20u * 256u);
    std::vector<float> samples(frames * 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    size_t start = 0;
    while (start < frames && samples[2 * (start + 1)] == 0.0f) ++start;
    ASSERT_LT(start, frames);
    const size_t count = std::min(frames - start, mix.Recorded(0).size());
    ASSERT_GT(count, 10u * 256u);
    for (size_t i = 0; i < count; ++i)
        for (uint32_t c = 0; c < 2; ++c)
            ASSERT_EQ(samples[2 * (start + i) + c], static_cast<float>(mix.Recorded(c)[i]))
                << "frame " << i << " channel " << c;
    fs::remove_all(home);
}

}  // namespace
