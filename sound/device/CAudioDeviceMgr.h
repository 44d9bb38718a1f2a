#pragma once

#include <memory>

#include <juce_audio_devices/juce_audio_devices.h>

#include "sound/descriptions/WKAudioInfo.h"
#include "sound/device/CAudioMasterSource.h"
#include "sound/device/CAudioNullDeviceType.h"
#include "sound/device/CAudioSilentMix.h"

class CPanelPrefAudio;
namespace juce {
class Component;
}

// The engine's audio output: JUCE's device manager opened from the "PortAudio" preferences, the
// device's effective setup written back to them, and the master source that plays the mix on
// the device. Output only: no input channel is ever opened. Besides JUCE's own device types
// (ALSA) it offers the type "Null" (CAudioNullDeviceType), tried last.
//
// When the preferred device cannot be opened, the type's default device is tried, then the
// default device of every other type, "Null" last; so a device is open whenever one can be. The
// same fallback runs when a running setup is replaced by one that fails, and when the running
// device goes away. Every change of the device is written back to the preferences and logged.
//
// Main thread only; the master source's block calls run on the device's thread.
class CAudioDeviceMgr : public juce::ChangeListener {
public:
    static CAudioDeviceMgr sShared;

    CAudioDeviceMgr();
    ~CAudioDeviceMgr() override;
    CAudioDeviceMgr(const CAudioDeviceMgr&) = delete;
    CAudioDeviceMgr& operator=(const CAudioDeviceMgr&) = delete;

    // The mix the master source plays (the documents' mix); silence until one is set. Set it
    // before InitializeWithCurrentPrefs; null goes back to silence.
    void SetMix(CAudioMix* mix);

    // Nothing when already initialised. Opens the device that the preferences describe (or the
    // fallback), writes the effective setup back, and starts playing the master source.
    void InitializeWithCurrentPrefs();
    // Nothing when not initialised. Stops playing and closes the device.
    void Terminate();
    bool IsInitialized() const { return fDevices != nullptr; }
    // Applies the preferences again to the running device, with the fallback when they fail.
    // Nothing when not initialised.
    void UpdateAudioSetupFromCurrentPrefs();

    void AddChangeListener(juce::ChangeListener* listener);
    void RemoveChangeListener(juce::ChangeListener* listener);

    // The device's block format: the output channels set, the buffer size and the rate; cleared
    // when not initialised, without output channel, with a negative buffer size or a rate not
    // above 0.
    WKAudioInfo GetCurrentAudioInfo() const;
    // The device manager's processor load (0 … 1); 0 when not initialised.
    double GetCurrentCpuUsage() const;
    // A new selector of the output device and its settings (no inputs, 1 to 16 outputs, no
    // MIDI), owned by the caller; null when not initialised. Needs JUCE's GUI modules
    // (CAudioDeviceSelector.cpp).
    juce::Component* CreateDeviceSelectorComponent(CPanelPrefAudio* panel);

    // The device manager's broadcasts: the fallback when no device is open, then the write-back;
    // a changed channel bitmap refreshes every document, any change is logged.
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    // For tests and the engine's diagnostics: null when not initialised.
    juce::AudioDeviceManager* DeviceManager() const;
    CAudioNullDeviceType* NullDeviceType() const;

private:
    class TDevices;

    // Applies the preferences: with initialise through JUCE's initialisation, else as a new
    // setup of the running manager; falls back when no device is open afterwards.
    void ApplyPrefs(bool initialise);
    // Opens the default device of the current type, then of the other types ("Null" last), with
    // the setup's channels, rate and buffer size. True when a device is open.
    bool OpenFallbackDevice(const juce::AudioDeviceManager::AudioDeviceSetup& setup);
    // True when anything changed; *channelsChanged tells whether the channel bitmap did.
    bool WriteBackToPrefs(bool* channelsChanged);

    std::unique_ptr<TDevices> fDevices;
    std::unique_ptr<juce::AudioSourcePlayer> fPlayer;
    std::unique_ptr<CAudioMasterSource> fSource;
    CAudioSilentMix fSilentMix;
    CAudioMix* fMix = &fSilentMix;
};
