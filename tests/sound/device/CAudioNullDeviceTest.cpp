/*
 * Exercises the null device type by itself: the formats it offers, stepped and free-running
 * playback, a stall, and changes to its list of names. RampCallback writes numbered frames, so a
 * lost, repeated or misplaced block shows up as a wrong value in the capture. Cases either step
 * the device by hand for exact block counts or let its thread run and wait for a minimum. In each
 * case the type is declared before the device it creates, and so outlives it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "sound/device/CAudioNullDeviceType.h"

namespace {

// Writes a ramp that goes on from block to block: frame n of the run holds n + channel / 16.
class RampCallback : public juce::AudioIODeviceCallback {
public:
    void audioDeviceIOCallbackWithContext(const float* const*, int, float* const* outputs,
                                          int outputCount, int frames,
                                          const juce::AudioIODeviceCallbackContext&) override {
        // The frame counter moves on only after all channels are written, so that they share the
        // same frame numbers. Sixteenths are exact in a float, which lets the cases compare for
        // equality: frame 10 on the second channel is 10.0625.
        for (int c = 0; c < outputCount; ++c)
            for (int f = 0; f < frames; ++f)
                outputs[c][f] = static_cast<float>(fFrame + f) + static_cast<float>(c) / 16.0f;
        fFrame += frames;
    }
    // Keeps what the device reports at the start, for comparison with what was asked of open.
    void audioDeviceAboutToStart(juce::AudioIODevice* device) override {
        rate = device->getCurrentSampleRate();
        blockSize = device->getCurrentBufferSizeSamples();
        ++starts;
    }
    void audioDeviceStopped() override { ++stops; }

    double rate = 0.0;
    int blockSize = 0;
    int starts = 0;
    std::atomic<int> stops{0};

private:
    int64_t fFrame = 0;
};

class ListChangeListener : public juce::AudioIODeviceType::Listener {
public:
    void audioDeviceListChanged() override { ++changes; }
    int changes = 0;
};

// The outputs argument is a bitmap, not a count: 5 opens outputs 1 and 3. The result is null when
// the type has no such device, so callers check it first; a failed open is reported as a test
// failure but still returns the device.
std::unique_ptr<juce::AudioIODevice> OpenNull(CAudioNullDeviceType* type, int outputs, double rate,
                                              int blockSize) {
    std::unique_ptr<juce::AudioIODevice> device(
        type->createDevice(CAudioNullDeviceType::kDefaultDeviceName, {}));
    if (device == nullptr) return device;
    juce::BigInteger bits;
    bits.setBitRangeAsInt(0, 16, static_cast<uint32_t>(outputs));
    EXPECT_TRUE(device->open({}, bits, rate, blockSize).isEmpty());
    return device;
}

TEST(CAudioNullDevice, OffersOneOutputDeviceWithItsFormats) {
    CAudioNullDeviceType type;
    EXPECT_EQ(type.getTypeName(), "Null");
    EXPECT_EQ(type.getDeviceNames(), juce::StringArray("Null Output"));
    EXPECT_TRUE(type.getDeviceNames(true).isEmpty());
    EXPECT_EQ(type.createDevice("Missing", {}), nullptr);
    std::unique_ptr<juce::AudioIODevice> device(type.createDevice("Null Output", {}));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(type.getIndexOfDevice(device.get(), false), 0);
    EXPECT_EQ(device->getOutputChannelNames().size(), 16);
    EXPECT_TRUE(device->getInputChannelNames().isEmpty());
    EXPECT_EQ(device->getAvailableSampleRates(), juce::Array<double>({44100.0, 48000.0, 96000.0}));
    const juce::Array<int> sizes = device->getAvailableBufferSizes();
    EXPECT_EQ(sizes.getFirst(), 4);
    EXPECT_EQ(sizes.getLast(), 4096);
}

TEST(CAudioNullDevice, SteppedBlocksAreCapturedOnTheirOutputs) {
    CAudioNullDeviceType type;
    // Without free-running, blocks come only from Step, which makes the counts below exact.
    type.SetFreeRunning(false);
    // Outputs 1 and 3.
    auto device = OpenNull(&type, 5, 48000.0, 64);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->getActiveOutputChannels().toInteger(), 5);
    RampCallback callback;
    device->start(&callback);
    EXPECT_EQ(callback.starts, 1);
    EXPECT_EQ(callback.rate, 48000.0);
    EXPECT_EQ(callback.blockSize, 64);
    ASSERT_TRUE(type.Step(3));
    EXPECT_EQ(type.BlocksPlayed(), 3u);

    // The capture is indexed by the device's output, the callback by active channel. Output 3 is
    // thus the callback's second channel and carries the 1/16 offset, while output 2 is inactive
    // and stays 0. Three blocks of 64 frames make 192.
    const std::vector<float> first = type.CapturedFrames(0);
    const std::vector<float> second = type.CapturedFrames(1);
    const std::vector<float> third = type.CapturedFrames(2);
    ASSERT_EQ(first.size(), 192u);
    for (size_t f = 0; f < first.size(); ++f) {
        ASSERT_EQ(first[f], static_cast<float>(f));
        ASSERT_EQ(second[f], 0.0f);
        ASSERT_EQ(third[f], static_cast<float>(f) + 1.0f / 16.0f);
    }
    device->stop();
    EXPECT_EQ(callback.stops.load(), 1);
    EXPECT_FALSE(device->isPlaying());
    // Without a callback nothing is captured.
    ASSERT_TRUE(type.Step(2));
    // Step succeeds on an open device even with no callback, but such blocks aren't counted as
    // played.
    EXPECT_EQ(type.BlocksPlayed(), 3u);
    device->close();
    EXPECT_FALSE(type.Step(1));
}

TEST(CAudioNullDevice, FreeRunningDevicePlaysAtItsPace) {
    CAudioNullDeviceType type;
    auto device = OpenNull(&type, 3, 96000.0, 96);
    ASSERT_NE(device, nullptr);
    RampCallback callback;
    device->start(&callback);
    // 20 blocks of a millisecond.
    ASSERT_TRUE(type.WaitForBlocks(20));
    // Closed before the capture is read, so that the device's thread no longer adds to it.
    device->close();
    const std::vector<float> frames = type.CapturedFrames(0);
    // A minimum only, since more blocks may play between the end of the wait and the close.
    ASSERT_GE(frames.size(), 20u * 96u);
    for (size_t f = 0; f < frames.size(); ++f) ASSERT_EQ(frames[f], static_cast<float>(f));
}

TEST(CAudioNullDevice, StalledDeviceStopsCallingBackAndStillCloses) {
    CAudioNullDeviceType type;
    auto device = OpenNull(&type, 3, 44100.0, 64);
    ASSERT_NE(device, nullptr);
    RampCallback callback;
    device->start(&callback);
    ASSERT_TRUE(type.WaitForBlocks(2));
    type.SetStalled(true);
    // A block under way when the stall came may still end.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const uint64_t before = type.BlocksPlayed();
    // About 30 blocks' time.
    std::this_thread::sleep_for(std::chrono::milliseconds(45));
    EXPECT_EQ(type.BlocksPlayed(), before);
    // A stall is not a stop: the device still claims to play, and only close brings the callback
    // its single stop call.
    EXPECT_TRUE(device->isPlaying());
    device->close();
    EXPECT_EQ(callback.stops.load(), 1);
}

TEST(CAudioNullDevice, NameChangesAreAnnounced) {
    CAudioNullDeviceType type;
    ListChangeListener listener;
    type.addListener(&listener);
    type.AddDeviceName("Null Spare");
    // Adding a name twice changes nothing and announces nothing, so the listener counts 2 in the
    // end: one addition and one removal.
    type.AddDeviceName("Null Spare");
    EXPECT_EQ(type.getDeviceNames(), juce::StringArray("Null Output", "Null Spare"));
    EXPECT_NE(std::unique_ptr<juce::AudioIODevice>(type.createDevice("Null Spare", {})), nullptr);
    type.RemoveDeviceName("Null Output");
    EXPECT_EQ(type.getDeviceNames(), juce::StringArray("Null Spare"));
    EXPECT_EQ(listener.changes, 2);
    // Taken off the list while both still exist, as the listener is destroyed before the type.
    type.removeListener(&listener);
}

}  // namespace
