#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <juce_audio_devices/juce_audio_devices.h>

// The device type "Null": output devices that play into nothing, paced by a thread of their own,
// for machines without a sound card and for tests. It offers "Null Output" (16 outputs, 44100,
// 48000 and 96000 Hz, blocks of 4 to 4096 frames); tests may add and remove device names, which
// JUCE hears about as it does when a card comes or goes.
//
// An open device's thread calls the callback once per block: free-running, at absolute deadlines
// of the monotonic clock one block apart; stepping, only when a test asks for blocks. While a
// callback is attached, what each block played is kept in a capture ring allocated with the type
// (the last kCaptureFrames frames of every output). A stalled device stops calling back without
// telling anyone, as a real device's thread does after a write failure.
class CAudioNullDeviceType : public juce::AudioIODeviceType {
public:
    static constexpr const char* kTypeName = "Null";
    static constexpr const char* kDefaultDeviceName = "Null Output";
    static constexpr int kOutputCount = 16;
    static constexpr int kMinBufferSize = 4;
    static constexpr int kMaxBufferSize = 4096;
    static constexpr int kDefaultBufferSize = 256;
    static constexpr size_t kCaptureFrames = 1u << 16;

    CAudioNullDeviceType();
    ~CAudioNullDeviceType() override;

    void scanForDevices() override;
    juce::StringArray getDeviceNames(bool wantInputNames = false) const override;
    int getDefaultDeviceIndex(bool forInput) const override;
    int getIndexOfDevice(juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice(const juce::String& outputDeviceName,
                                      const juce::String& inputDeviceName) override;

    // Main thread: changes the list of device names and announces the change to the type's
    // listeners (the device manager closes a device whose name went away).
    void AddDeviceName(const juce::String& name);
    void RemoveDeviceName(const juce::String& name);

    // Pacing of the open devices (any thread): free-running (the default) or stepping.
    void SetFreeRunning(bool freeRunning);
    // Stepping: lets the open device play n blocks and waits until it has, at most 10 s; false
    // when they were not all played (no device open, stalled, or free-running).
    bool Step(unsigned int n);
    // Free-running: waits until the open device has played n more blocks, at most 10 s.
    bool WaitForBlocks(unsigned int n);
    // While stalled the device's thread calls back no more, and keeps playing as far as JUCE
    // knows.
    void SetStalled(bool stalled);

    // The blocks played with a callback attached since the type was made.
    uint64_t BlocksPlayed() const;
    // The frames of an output channel (0-based) that the capture ring still holds, oldest first.
    std::vector<float> CapturedFrames(int channel) const;
    // Forgets what the ring holds.
    void ClearCapture();

    // The state that the type shares with its devices (defined in the source file).
    struct TShared;

private:
    juce::StringArray fNames;
    std::shared_ptr<TShared> fShared;
};
