#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "engine/prefs/WKPrefs.h"
#include "kernel/system/ZKLog.h"
#include "sound/device/CAudioDeviceMgr.h"
#include "tests/sound/device/SineMix.h"
#include "tests/sound/device/SpareNullDevice.h"

// A device manager of its own over the null type, with the preferences of each case, the log
// kept, and JUCE's message loop to deliver the device manager's broadcasts.
class CAudioDeviceMgrFixture : public ::testing::Test {
protected:
    void SetUp() override {
        gWKPrefs->SetupDefaults();
        SetPrefs("Null", "Null Output", 3, 44100.0, 256);
        {
            std::lock_guard lock(sLogMutex);
            sLog.clear();
        }
        ZKSetCustomLogMessageProc(KeepLogLine, true);
    }
    void TearDown() override {
        fMgr.Terminate();
        ZKSetCustomLogMessageProc(nullptr, false);
    }

    static void SetPrefs(const char* type, const char* name, unsigned int bitmap, double rate,
                         unsigned int frames) {
        gWKPrefs->SetPortAudioOutDeviceType(type);
        gWKPrefs->SetPortAudioOutDeviceName(name);
        gWKPrefs->SetPortAudioOutChannelsBitmap(bitmap);
        gWKPrefs->SetPortAudioSampleRate(rate);
        gWKPrefs->SetPortAudioBufferSize(frames);
    }
    // Lets JUCE deliver its pending change broadcasts.
    static void Pump() { PumpJuceMessages(); }
    static std::string Log() {
        std::lock_guard lock(sLogMutex);
        return sLog;
    }
    juce::String DeviceName() const { return CurrentDeviceName(fMgr); }
    // Applies a setup as the selector does.
    void ChooseOutputs(unsigned int bitmap) {
        auto setup = fMgr.DeviceManager()->getAudioDeviceSetup();
        setup.outputChannels.clear();
        setup.outputChannels.setBitRangeAsInt(0, 32, bitmap);
        setup.useDefaultOutputChannels = false;
        EXPECT_TRUE(fMgr.DeviceManager()->setAudioDeviceSetup(setup, true).isEmpty());
        Pump();
    }

    juce::ScopedJuceInitialiser_GUI fJuce;
    SineMix fMix{1u << 15};
    CAudioDeviceMgr fMgr;

private:
    // The log comes from the device's thread as well as the test's.
    static void KeepLogLine(const char* line) {
        std::lock_guard lock(sLogMutex);
        sLog += line;
    }

    static inline std::mutex sLogMutex;
    static inline std::string sLog;
};
