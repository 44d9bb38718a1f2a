/*
 * Provides an audio device without hardware: a thread calls the audio callback at the pace of a
 * real device, or block by block on request, and records what was played. The type and the devices
 * it creates share one TShared block, through which a test controls the thread, waits for blocks
 * and reads the capture. One mutex guards that state and one condition variable signals its
 * changes; a second lock in the device guards the callback. The thread lives from open to close,
 * while start and stop only install and remove the callback.
 */
#include "sound/device/CAudioNullDeviceType.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

using TClock = std::chrono::steady_clock;

constexpr double kSampleRates[] = {44100.0, 48000.0, 96000.0};
constexpr int kBufferSizes[] = {4,   8,   16,  32,  48,   64,   96,   128,  192,
                                256, 384, 512, 768, 1024, 1536, 2048, 3072, 4096};
// How long a test waits for blocks before it gives up.
constexpr auto kTestWait = std::chrono::seconds(10);

}  // namespace

// Held by shared pointer from the type and from each device, so it stays valid whichever of them
// goes first. Every waiter uses the same condition variable, which is why changes are signalled
// with notify_all.
struct CAudioNullDeviceType::TShared {
    std::mutex mutex;
    std::condition_variable changed;
    bool freeRunning = true;
    bool stalled = false;
    uint64_t stepsPending = 0;
    uint64_t blocksPlayed = 0;
    // Counts open devices, whether or not a callback is installed.
    unsigned int runningDevices = 0;
    // kCaptureFrames frames of kOutputCount samples; frame i of the run sits at i mod
    // kCaptureFrames.
    std::vector<float> ring;
    // A running total rather than a ring position; the position is this number modulo
    // kCaptureFrames, and the total also tells how much of the ring is filled.
    uint64_t capturedFrames = 0;

    TShared() : ring(kCaptureFrames * kOutputCount, 0.0f) {}
};

namespace {

class CAudioNullDevice : public juce::AudioIODevice {
public:
    using TShared = CAudioNullDeviceType::TShared;

    CAudioNullDevice(const juce::String& name, std::shared_ptr<TShared> shared)
        : juce::AudioIODevice(name, CAudioNullDeviceType::kTypeName), fShared(std::move(shared)) {}
    // Destroying a std::thread that is still joinable ends the process, so the thread must be
    // joined first.
    ~CAudioNullDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override {
        juce::StringArray names;
        for (int i = 1; i <= CAudioNullDeviceType::kOutputCount; ++i)
            names.add("Output " + juce::String(i));
        return names;
    }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override {
        return juce::Array<double>(kSampleRates, static_cast<int>(std::size(kSampleRates)));
    }
    juce::Array<int> getAvailableBufferSizes() override {
        return juce::Array<int>(kBufferSizes, static_cast<int>(std::size(kBufferSizes)));
    }
    int getDefaultBufferSize() override { return CAudioNullDeviceType::kDefaultBufferSize; }

    juce::String open(const juce::BigInteger& /*inputChannels*/,
                      const juce::BigInteger& outputChannels, double sampleRate,
                      int bufferSizeSamples) override {
        close();
        fRate = kSampleRates[0];
        // Picks the nearest supported rate: 50000 gives 48000. The comparison is strict, so on a
        // tie the lower rate stays: 72000 lies 24000 from both neighbours and gives 48000.
        for (double rate : kSampleRates)
            if (std::abs(rate - sampleRate) < std::abs(fRate - sampleRate)) fRate = rate;
        fBufferSize = bufferSizeSamples > 0
                          ? std::clamp(bufferSizeSamples, CAudioNullDeviceType::kMinBufferSize,
                                       CAudioNullDeviceType::kMaxBufferSize)
                          : CAudioNullDeviceType::kDefaultBufferSize;
        fActiveOutputs = outputChannels;
        // Clears any requested channel beyond the outputs this device has. The highest bit is −1
        // for an empty set, which makes the length 0.
        fActiveOutputs.setRange(CAudioNullDeviceType::kOutputCount,
                                std::max(0, fActiveOutputs.getHighestBit() + 1), false);
        fOutputIndex.clear();
        // Requested outputs 1 and 3 give the indices 0 and 2: the callback sees two packed
        // channels, and Capture uses this list to put them back in their places.
        for (int i = 0; i < CAudioNullDeviceType::kOutputCount; ++i)
            if (fActiveOutputs[i]) fOutputIndex.push_back(i);
        const int channels = static_cast<int>(fOutputIndex.size());
        // The buffer has at least one channel even when none is active; the pointer list given to
        // the callback is then empty.
        fOutput.setSize(std::max(1, channels), fBufferSize);
        fChannels.assign(static_cast<size_t>(channels), nullptr);
        for (int c = 0; c < channels; ++c)
            fChannels[static_cast<size_t>(c)] = fOutput.getWritePointer(c);
        {
            std::lock_guard lock(fShared->mutex);
            fQuit = false;
            ++fShared->runningDevices;
        }
        fOpen = true;
        // Started last, because the thread reads the format, buffer and quit flag set above.
        fThread = std::thread([this] { Run(); });
        return {};
    }

    void close() override {
        if (!fOpen) return;
        // The callback hears of the stop before the thread ends.
        stop();
        {
            // The flag changes under the mutex so that the thread cannot miss it between testing
            // its condition and going to sleep.
            std::lock_guard lock(fShared->mutex);
            fQuit = true;
            --fShared->runningDevices;
        }
        fShared->changed.notify_all();
        // Joined with the mutex free: the thread needs it to wake up and see the flag, so holding
        // it here would deadlock.
        fThread.join();
        fOpen = false;
    }

    bool isOpen() override { return fOpen; }

    void start(juce::AudioIODeviceCallback* callback) override {
        if (callback == nullptr || !fOpen) return;
        // Called before the callback is published, so the thread cannot ask for a block before the
        // callback has prepared itself.
        callback->audioDeviceAboutToStart(this);
        std::lock_guard lock(fCallbackLock);
        fCallback = callback;
    }

    void stop() override {
        juce::AudioIODeviceCallback* old = nullptr;
        {
            std::lock_guard lock(fCallbackLock);
            // PlayBlock holds this lock for the whole block, so once it is obtained no block is
            // running and none can start with the old callback. The callback is then told outside
            // the lock.
            std::swap(old, fCallback);
        }
        if (old != nullptr) old->audioDeviceStopped();
    }

    bool isPlaying() override {
        std::lock_guard lock(fCallbackLock);
        return fCallback != nullptr;
    }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return fBufferSize; }
    double getCurrentSampleRate() override { return fRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return fActiveOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    // The device's thread: one block per deadline (free-running) or per step asked for.
    void Run() {
        // The time one block lasts: 480 frames at 48000 Hz give 10 ms.
        const auto period = std::chrono::duration_cast<TClock::duration>(
            std::chrono::duration<double>(fBufferSize / fRate));
        std::unique_lock lock(fShared->mutex);
        bool paced = false;
        TClock::time_point deadline;
        for (;;) {
            if (fShared->freeRunning) {
                // Pacing starts from the present when free running begins or resumes. After that
                // each deadline is the previous one plus a period, so the time spent in a block
                // does not add up to drift.
                if (!paced) deadline = TClock::now();
                paced = true;
                deadline += period;
                fShared->changed.wait_until(lock, deadline,
                                            [&] { return fQuit || !fShared->freeRunning; });
                if (fQuit) break;
                // The mode changed during the wait, so this deadline plays nothing and the loop
                // chooses again.
                if (!fShared->freeRunning) continue;
            } else {
                paced = false;
                fShared->changed.wait(lock, [&] {
                    return fQuit || fShared->freeRunning || fShared->stepsPending > 0;
                });
                if (fQuit) break;
                if (fShared->freeRunning) continue;
            }
            if (fShared->stalled) {
                // A stall holds back the block that is due and leaves pending steps untouched.
                // Clearing the pacing afterwards prevents a burst of blocks for the time spent
                // stalled.
                fShared->changed.wait(lock, [&] { return fQuit || !fShared->stalled; });
                paced = false;
                continue;
            }
            // The shared mutex is free while the callback runs, so a slow callback does not block
            // the controlling calls, and the two locks are not nested here.
            lock.unlock();
            const bool played = PlayBlock();
            lock.lock();
            if (played) {
                Capture();
                ++fShared->blocksPlayed;
            }
            // A step is used up even when no callback was there to play it, so Step cannot hang on
            // a stopped device. The count is tested again because it may have been reset during
            // the block, and going below 0 would wrap.
            if (!fShared->freeRunning && fShared->stepsPending > 0) --fShared->stepsPending;
            fShared->changed.notify_all();
        }
    }

    // Calls the callback for one block; false without one.
    bool PlayBlock() {
        std::lock_guard lock(fCallbackLock);
        if (fCallback == nullptr) return false;
        // Through the raw pointers: the buffer's own clear skips channels it believes clear.
        for (float* channel : fChannels) juce::FloatVectorOperations::clear(channel, fBufferSize);
        fCallback->audioDeviceIOCallbackWithContext(
            nullptr, 0, fChannels.data(), static_cast<int>(fChannels.size()), fBufferSize, {});
        return true;
    }

    // Under the shared lock.
    void Capture() {
        // Each frame is cleared across all outputs before the active ones are copied in, so
        // inactive outputs read as silence instead of keeping samples from an earlier lap of the
        // ring.
        std::vector<float>& ring = fShared->ring;
        for (int f = 0; f < fBufferSize; ++f) {
            const size_t at = static_cast<size_t>(fShared->capturedFrames %
                                                  CAudioNullDeviceType::kCaptureFrames) *
                              CAudioNullDeviceType::kOutputCount;
            std::fill_n(ring.begin() + static_cast<std::ptrdiff_t>(at),
                        CAudioNullDeviceType::kOutputCount, 0.0f);
            for (size_t c = 0; c < fOutputIndex.size(); ++c)
                ring[at + static_cast<size_t>(fOutputIndex[c])] = fChannels[c][f];
            ++fShared->capturedFrames;
        }
    }

    std::shared_ptr<TShared> fShared;
    bool fOpen = false;
    double fRate = kSampleRates[0];
    int fBufferSize = CAudioNullDeviceType::kDefaultBufferSize;
    juce::BigInteger fActiveOutputs;
    // The output index of each active channel, in order.
    std::vector<int> fOutputIndex;
    juce::AudioBuffer<float> fOutput;
    std::vector<float*> fChannels;
    std::thread fThread;
    // Under the shared lock.
    bool fQuit = false;
    std::mutex fCallbackLock;
    juce::AudioIODeviceCallback* fCallback = nullptr;
};

}  // namespace

CAudioNullDeviceType::CAudioNullDeviceType()
    : juce::AudioIODeviceType(kTypeName),
      fNames(kDefaultDeviceName),
      fShared(std::make_shared<TShared>()) {}

CAudioNullDeviceType::~CAudioNullDeviceType() = default;

// Nothing to look for: the name list changes only through AddDeviceName and RemoveDeviceName.
void CAudioNullDeviceType::scanForDevices() {}

juce::StringArray CAudioNullDeviceType::getDeviceNames(bool wantInputNames) const {
    return wantInputNames ? juce::StringArray() : fNames;
}

int CAudioNullDeviceType::getDefaultDeviceIndex(bool forInput) const {
    // The first name is the default, so removing it makes the next one the default; an empty list
    // has none.
    return forInput || fNames.isEmpty() ? -1 : 0;
}

int CAudioNullDeviceType::getIndexOfDevice(juce::AudioIODevice* device, bool asInput) const {
    return asInput || device == nullptr ? -1 : fNames.indexOf(device->getName());
}

bool CAudioNullDeviceType::hasSeparateInputsAndOutputs() const {
    return true;
}

juce::AudioIODevice* CAudioNullDeviceType::createDevice(const juce::String& outputDeviceName,
                                                        const juce::String& /*inputDeviceName*/) {
    // A removed or unknown name cannot be opened, which lets a test play the loss of a device.
    if (!fNames.contains(outputDeviceName)) return nullptr;
    return new CAudioNullDevice(outputDeviceName, fShared);
}

void CAudioNullDeviceType::AddDeviceName(const juce::String& name) {
    // Listeners hear only of real changes; a name already present is ignored.
    if (fNames.contains(name)) return;
    fNames.add(name);
    callDeviceChangeListeners();
}

void CAudioNullDeviceType::RemoveDeviceName(const juce::String& name) {
    if (!fNames.contains(name)) return;
    fNames.removeString(name);
    callDeviceChangeListeners();
}

void CAudioNullDeviceType::SetFreeRunning(bool freeRunning) {
    {
        std::lock_guard lock(fShared->mutex);
        fShared->freeRunning = freeRunning;
        // Steps left over from the old mode must not play later. A Step call still waiting sees 0
        // and returns true.
        fShared->stepsPending = 0;
    }
    fShared->changed.notify_all();
}

bool CAudioNullDeviceType::Step(unsigned int n) {
    std::unique_lock lock(fShared->mutex);
    // Without an open device no thread would ever use up the steps, so the call fails at once
    // instead of waiting for the time limit.
    if (fShared->freeRunning || fShared->runningDevices == 0) return false;
    fShared->stepsPending += n;
    fShared->changed.notify_all();
    const bool done =
        fShared->changed.wait_for(lock, kTestWait, [&] { return fShared->stepsPending == 0; });
    // After a timeout, for instance during a stall, the unused steps are dropped so that they do
    // not play later.
    fShared->stepsPending = 0;
    return done;
}

bool CAudioNullDeviceType::WaitForBlocks(unsigned int n) {
    std::unique_lock lock(fShared->mutex);
    // Counts from now: with 7 blocks played and n = 3 it waits for 10.
    const uint64_t target = fShared->blocksPlayed + n;
    return fShared->changed.wait_for(lock, kTestWait,
                                     [&] { return fShared->blocksPlayed >= target; });
}

void CAudioNullDeviceType::SetStalled(bool stalled) {
    {
        std::lock_guard lock(fShared->mutex);
        fShared->stalled = stalled;
    }
    fShared->changed.notify_all();
}

uint64_t CAudioNullDeviceType::BlocksPlayed() const {
    std::lock_guard lock(fShared->mutex);
    return fShared->blocksPlayed;
}

std::vector<float> CAudioNullDeviceType::CapturedFrames(int channel) const {
    std::vector<float> frames;
    if (channel < 0 || channel >= kOutputCount) return frames;
    std::lock_guard lock(fShared->mutex);
    const uint64_t kept = std::min<uint64_t>(fShared->capturedFrames, kCaptureFrames);
    frames.reserve(static_cast<size_t>(kept));
    // Runs from the oldest frame still in the ring to the newest. Until the ring has filled once,
    // that is from frame 0.
    for (uint64_t i = fShared->capturedFrames - kept; i < fShared->capturedFrames; ++i)
        frames.push_back(fShared->ring[static_cast<size_t>(i % kCaptureFrames) * kOutputCount +
                                       static_cast<size_t>(channel)]);
    return frames;
}

void CAudioNullDeviceType::ClearCapture() {
    std::lock_guard lock(fShared->mutex);
    // The samples can stay: reading is bounded by this count, and Capture overwrites a frame
    // before counting it. The number of blocks played goes on unchanged.
    fShared->capturedFrames = 0;
}
