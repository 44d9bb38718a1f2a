#pragma once

#include "sound/device/CAudioDeviceMgr.h"

// Lets JUCE deliver its pending change broadcasts.
inline void PumpJuceMessages() {
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
}

// The name of the device the manager has open; empty for none.
inline juce::String CurrentDeviceName(const CAudioDeviceMgr& mgr) {
    juce::AudioIODevice* device = mgr.DeviceManager()->getCurrentAudioDevice();
    return device != nullptr ? device->getName() : juce::String();
}

// Makes the null type offer "Null Spare" and opens it. The spare device exists only once the type
// does; it is opened without being saved as a choice, as initialisation opens a device, so that
// JUCE reopens only the vanished name once it goes. True when the spare device is open.
inline bool OpenSpareNullDevice(CAudioDeviceMgr& mgr) {
    mgr.NullDeviceType()->AddDeviceName("Null Spare");
    auto setup = mgr.DeviceManager()->getAudioDeviceSetup();
    setup.outputDeviceName = "Null Spare";
    if (!mgr.DeviceManager()->setAudioDeviceSetup(setup, false).isEmpty()) return false;
    PumpJuceMessages();
    return CurrentDeviceName(mgr) == "Null Spare";
}
