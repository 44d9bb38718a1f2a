/*
 * Opens JUCE's output device from the preferences, keeps the preferences in step with what was
 * really opened, and plays the mix on it. Start-up runs preferences, device, write-back, then
 * player and source; Terminate undoes this in an order that stops the callbacks before their
 * objects go. Later device changes arrive as JUCE broadcasts in changeListenerCallback, which
 * repairs a lost device before it writes back. A null fDevices means not initialised, and the
 * public calls test it first.
 */
#include "sound/device/CAudioDeviceMgr.h"

#include <algorithm>

#include "engine/prefs/WKPrefs.h"
#include "kernel/system/ZKLog.h"
#include "sound/descriptions/WKAudioPCMInfo.h"
#include "widgets/conversions/JCConversions.h"

namespace {

// The stored ranges of the rate and the buffer size.
constexpr double kMinSampleRate = 100.0;
constexpr double kMaxSampleRate = 200000.0;
constexpr int kSmallestBufferSize = 8;
constexpr int kMaxBufferSize = 50000;

}  // namespace

// JUCE's device manager with the null type added after JUCE's own types. The types must be made
// here: a type added before JUCE's first scan stops JUCE from creating its own.
class CAudioDeviceMgr::TDevices : public juce::AudioDeviceManager {
public:
    // Null until JUCE has asked for its device types.
    CAudioNullDeviceType* NullType() const { return fNull; }

protected:
    void createAudioDeviceTypes(juce::OwnedArray<juce::AudioIODeviceType>& types) override {
        juce::AudioDeviceManager::createAudioDeviceTypes(types);
        fNull = new CAudioNullDeviceType();
        // The array takes ownership, so fNull is only a borrowed pointer that lives as long as the
        // device manager.
        types.add(fNull);
    }

private:
    CAudioNullDeviceType* fNull = nullptr;
};

CAudioDeviceMgr CAudioDeviceMgr::sShared;

CAudioDeviceMgr::CAudioDeviceMgr() = default;

CAudioDeviceMgr::~CAudioDeviceMgr() {
    // Covers an owner that never called Terminate; after an earlier call it does nothing.
    Terminate();
}

void CAudioDeviceMgr::SetMix(CAudioMix* mix) {
    // The master source copies this pointer when it is built, so a mix set after initialisation
    // would get the refresh calls but not the playback calls.
    fMix = mix != nullptr ? mix : &fSilentMix;
}

void CAudioDeviceMgr::InitializeWithCurrentPrefs() {
    if (fDevices != nullptr) return;
    fDevices = std::make_unique<TDevices>();
    fDevices->addChangeListener(this);
    ApplyPrefs(true);
    bool channelsChanged = false;
    // The channel flag is ignored here: nothing is playing yet, so no document needs a refresh.
    WriteBackToPrefs(&channelsChanged);
    fPlayer = std::make_unique<juce::AudioSourcePlayer>();
    // The source calls this function each time it is prepared, so it sees the channel count of the
    // setup in force then.
    fSource = std::make_unique<CAudioMasterSource>(fMix, [this] { return GetCurrentAudioInfo(); });
    fPlayer->setSource(fSource.get());
    // Added last, with the source already in the player: JUCE announces an open device to a new
    // callback at once, and the player then prepares the source with the real block size and rate.
    fDevices->addAudioCallback(fPlayer.get());
}

void CAudioDeviceMgr::Terminate() {
    if (fDevices == nullptr) return;
    // Taking the source out makes the player release it, which releases the mix's real-time
    // resources while source and mix still exist.
    fPlayer->setSource(nullptr);
    fDevices->removeAudioCallback(fPlayer.get());
    fSource.reset();
    fPlayer.reset();
    // Done before the device closes, so that closing it cannot bring a broadcast back here and
    // start the fallback.
    fDevices->removeChangeListener(this);
    fDevices->closeAudioDevice();
    fDevices.reset();
}

void CAudioDeviceMgr::UpdateAudioSetupFromCurrentPrefs() {
    // Does not write back itself; that follows in changeListenerCallback when the manager
    // broadcasts its change.
    if (fDevices != nullptr) ApplyPrefs(false);
}

void CAudioDeviceMgr::ApplyPrefs(bool initialise) {
    const WKPrefsValues& prefs = gWKPrefs->Values();
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.outputDeviceName = ZK2JCString(prefs.PortAudio_OutDeviceName);
    setup.inputDeviceName = {};
    setup.useDefaultInputChannels = false;
    setup.useDefaultOutputChannels = false;
    setup.inputChannels.clear();
    setup.outputChannels.clear();
    // The bitmap is copied bit for bit: 5 sets bits 0 and 2, that is outputs 1 and 3. The
    // default-channel flag above must be false, or JUCE would choose the channels itself.
    setup.outputChannels.setBitRangeAsInt(0, 32, prefs.PortAudio_OutChannelsBitmap);
    setup.sampleRate = prefs.PortAudio_SampleRate;
    setup.bufferSize = static_cast<int>(prefs.PortAudio_BufferSize);

    // The type comes before the name, which only means something within its type. Changing the
    // type with a device open would make JUCE pause, so the device is closed first.
    const juce::String type = ZK2JCString(prefs.PortAudio_OutDeviceType);
    // A type name that JUCE does not offer here, perhaps from another machine, leaves the current
    // type in place.
    bool knownType = false;
    for (const juce::AudioIODeviceType* available : fDevices->getAvailableDeviceTypes())
        knownType = knownType || available->getTypeName() == type;
    if (knownType && fDevices->getCurrentAudioDeviceType() != type) {
        fDevices->closeAudioDevice();
        fDevices->setCurrentAudioDeviceType(type, false);
    }

    const juce::String error = initialise ? fDevices->initialise(0, 2, nullptr, true, {}, &setup)
                                          : fDevices->setAudioDeviceSetup(setup, true);
    // The open device decides, not the error text; the text only goes into the log.
    if (fDevices->getCurrentAudioDevice() != nullptr) return;
    ZKLog("# AUDIO: Can't open device \"%s\" (%s).\n", setup.outputDeviceName.toRawUTF8(),
          error.isEmpty() ? "no device" : error.toRawUTF8());
    OpenFallbackDevice(setup);
}

bool CAudioDeviceMgr::OpenFallbackDevice(const juce::AudioDeviceManager::AudioDeviceSetup& setup) {
    // The current type first, then JUCE's types in their order, the null type last.
    juce::StringArray order(fDevices->getCurrentAudioDeviceType());
    // The list starts with the current type, and a name already in it keeps its earlier place, so
    // no type is tried twice.
    for (const juce::AudioIODeviceType* available : fDevices->getAvailableDeviceTypes())
        if (available->getTypeName() != CAudioNullDeviceType::kTypeName)
            order.addIfNotAlreadyThere(available->getTypeName());
    order.addIfNotAlreadyThere(CAudioNullDeviceType::kTypeName);

    juce::AudioDeviceManager::AudioDeviceSetup fallback = setup;
    // An empty name: JUCE's initialisation puts the type's default device in its place.
    fallback.outputDeviceName = {};
    for (const juce::String& type : order) {
        if (fDevices->getCurrentAudioDeviceType() != type) {
            fDevices->closeAudioDevice();
            fDevices->setCurrentAudioDeviceType(type, false);
        }
        fDevices->initialise(0, 2, nullptr, false, {}, &fallback);
        if (juce::AudioIODevice* device = fDevices->getCurrentAudioDevice()) {
            ZKLog("# AUDIO: Opened device \"%s\" of \"%s\" instead.\n",
                  device->getName().toRawUTF8(), type.toRawUTF8());
            return true;
        }
    }
    return false;
}

bool CAudioDeviceMgr::WriteBackToPrefs(bool* channelsChanged) {
    const juce::AudioDeviceManager::AudioDeviceSetup setup = fDevices->getAudioDeviceSetup();
    bool changed =
        gWKPrefs->SetPortAudioOutDeviceType(JC2ZKString(fDevices->getCurrentAudioDeviceType()));
    // The setter stands before the "||" here and below, so it runs even when something has already
    // changed. The other way round, the first change would keep the later values from being
    // stored.
    changed = gWKPrefs->SetPortAudioOutDeviceName(JC2ZKString(setup.outputDeviceName)) || changed;
    *channelsChanged = gWKPrefs->SetPortAudioOutChannelsBitmap(
        static_cast<unsigned int>(setup.outputChannels.getBitRangeAsInt(0, 32)));
    changed = *channelsChanged || changed;
    // Brings the rate into the stored range: 0 or a negative rate becomes 100, and 384000 becomes
    // 200000.
    const double rate = std::clamp(std::max(0.0, setup.sampleRate), kMinSampleRate, kMaxSampleRate);
    changed = gWKPrefs->SetPortAudioSampleRate(rate) || changed;
    int frames = std::max(0, setup.bufferSize);
    // Buffer sizes are limited likewise: 4 is stored as 8, and 60000 as 50000.
    if (frames <= kSmallestBufferSize) frames = kSmallestBufferSize;
    frames = std::min(frames, kMaxBufferSize);
    changed = gWKPrefs->SetPortAudioBufferSize(static_cast<unsigned int>(frames)) || changed;
    return changed;
}

void CAudioDeviceMgr::AddChangeListener(juce::ChangeListener* listener) {
    if (fDevices != nullptr) fDevices->addChangeListener(listener);
}

void CAudioDeviceMgr::RemoveChangeListener(juce::ChangeListener* listener) {
    if (fDevices != nullptr) fDevices->removeChangeListener(listener);
}

WKAudioInfo CAudioDeviceMgr::GetCurrentAudioInfo() const {
    WKAudioInfo info;
    if (fDevices == nullptr) return info;
    const juce::AudioDeviceManager::AudioDeviceSetup setup = fDevices->getAudioDeviceSetup();
    const int channels = setup.outputChannels.countNumberOfSetBits();
    // Written as a negated comparison so that a NaN rate is refused too. A negative buffer size
    // must not reach the unsigned cast below, where it would become a huge frame count.
    if (channels <= 0 || setup.bufferSize < 0 || !(setup.sampleRate > 0.0)) return info;
    info.Setup(static_cast<uint32_t>(channels), static_cast<uint64_t>(setup.bufferSize),
               setup.sampleRate);
    return info;
}

double CAudioDeviceMgr::GetCurrentCpuUsage() const {
    return fDevices != nullptr ? fDevices->getCpuUsage() : 0.0;
}

void CAudioDeviceMgr::changeListenerCallback(juce::ChangeBroadcaster* source) {
    if (fDevices == nullptr || source != fDevices.get()) return;
    // The fallback comes before the write-back, so the preferences receive the device that was
    // opened instead of the lost one.
    if (fDevices->getCurrentAudioDevice() == nullptr)
        OpenFallbackDevice(fDevices->getAudioDeviceSetup());
    bool channelsChanged = false;
    // A broadcast that leaves the preferences as they were ends here, without refresh or log line.
    if (!WriteBackToPrefs(&channelsChanged)) return;
    if (channelsChanged) fMix->ForceRefreshAllDocuments();
    const WKPrefsValues& prefs = gWKPrefs->Values();
    ZKLog("# AUDIO: Reinit Device:\"%s\" Channels:%s BufferSize:%d SampleRate:%.0lf.\n\n",
          prefs.PortAudio_OutDeviceName.data(),
          WKAudioChannelsBitmapGetStringInfo(prefs.PortAudio_OutChannelsBitmap).data(),
          static_cast<int>(prefs.PortAudio_BufferSize), prefs.PortAudio_SampleRate);
}

juce::AudioDeviceManager* CAudioDeviceMgr::DeviceManager() const {
    return fDevices.get();
}

CAudioNullDeviceType* CAudioDeviceMgr::NullDeviceType() const {
    return fDevices != nullptr ? fDevices->NullType() : nullptr;
}
