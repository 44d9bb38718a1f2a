// The device selector is the only part of the audio device that needs JUCE's GUI modules, so it
// stands apart: builds without them (ZONO_JUCE_GUI off) leave it out.
#include <juce_audio_utils/juce_audio_utils.h>

#include "sound/device/CAudioDeviceMgr.h"

namespace {

// The channel range the selector offers.
constexpr int kMinOutputChannels = 1;
constexpr int kMaxOutputChannels = 16;

}  // namespace

juce::Component* CAudioDeviceMgr::CreateDeviceSelectorComponent(CPanelPrefAudio* /*panel*/) {
    juce::AudioDeviceManager* devices = DeviceManager();
    if (devices == nullptr) return nullptr;
    return new juce::AudioDeviceSelectorComponent(*devices, 0, 0, kMinOutputChannels,
                                                  kMaxOutputChannels, false, false, true, false);
}
