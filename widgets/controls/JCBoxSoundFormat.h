#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "sound/descriptions/WKAudioFormat.h"
#include "sound/descriptions/WKAudioPCMInfo.h"

// A sound file's format (AIFF, WAV, FLAC) and its sample format side by side. FLAC holds at most
// 24-bit samples: choosing it disables the larger sample formats and steps down a larger choice.
class JCBoxSoundFormat : public juce::Component, private juce::ComboBox::Listener {
public:
    // The item ids of the file formats and the sample formats.
    static constexpr int kFormatAIFF = 1;
    static constexpr int kFormatWAV = 2;
    static constexpr int kFormatFLAC = 3;
    static constexpr int kPCM16 = 1;
    static constexpr int kPCM24 = 2;
    static constexpr int kPCM32 = 3;
    static constexpr int kPCM32Float = 4;
    static constexpr int kPCM64Float = 5;

    // The short labels ("16 Bits", "32 Bits F") fit narrow panels.
    explicit JCBoxSoundFormat(bool shortLabels);
    ~JCBoxSoundFormat() override;

    // Both boxes report to the listener, after this box has brought the sample format in line
    // with the file format.
    void addListener(juce::ComboBox::Listener* listener);

    // Selects, without notification, the entries whose codes are the format's and the samples'
    // (each only when listed), then enables the sample formats that the file format can hold.
    void setSoundFormat(WKAudioFormat format, WKAudioPCMInfo pcmInfo);
    // The null format (0 samples) when nothing is selected.
    WKAudioFormat getSoundFormat() const;
    WKAudioPCMInfo getSoundPCMInfo() const;

    juce::ComboBox& getFormatBox() { return fFormat; }
    juce::ComboBox& getPCMInfoBox() { return fPCMInfo; }

    void resized() override;

    // The codes behind the ids; index 0 is the empty entry.
    static const juce::StringArray& sFormats();
    static const juce::StringArray& sPCMInfos();

private:
    void comboBoxChanged(juce::ComboBox* box) override;
    void RefreshPopupPCMInfo();

    juce::ComboBox fFormat;
    juce::ComboBox fPCMInfo;
};
