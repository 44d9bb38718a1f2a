#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/rubrics/CRubricBase.h"
#include "engine/documents/WKDocument.h"
#include "widgets/controls/JCBlankComponent.h"
#include "widgets/controls/JCLabel.h"
#include "widgets/controls/JCLevelMeters.h"
#include "widgets/controls/JCPushButton.h"

class CBWindow;
class WKAudioSource;
class WKSoundPlayer;

// The transport panel of the first rubric window: it follows the active score window by itself
// (asked anew at every idle pass while shown) and drives that window's sound player through the
// player's user-side operations, mirroring the player's state in its buttons, sliders, meters and
// labels. It never changes a document. Main thread only.
class CRubricPlayer : public CRubricBase,
                      public JCController::Listener,
                      public juce::Slider::Listener {
public:
    // The playing time's label colour.
    static inline const juce::Colour kColorTextPlaying{0, 0, 0};
    // The output channels the panel shows: two meters and two mute buttons.
    static constexpr int kChannelCount = 2;
    // The identifiers of the channel buttons: the first channel's, then the next.
    static constexpr int kChannelButtonTag = 100;

    CRubricPlayer(const juce::String& title, int number);
    ~CRubricPlayer() override;

    void idlingCallbackSub() override;
    void NotifyForceRefresh() override { fForceRefresh = true; }
    // Drops the window, the player and the audio source followed when they are that document's.
    void NotifyDropFollowed(const WKDocument* document, bool closing) override;

    bool keyPressed(const juce::KeyPress& key) override;
    void controllerChanged(JCController* controller) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void paint(juce::Graphics& g) override;

    void NotifyCurrentWindowHasChanged();
    void RefreshAll();
    void RefreshPlayingAnimation();
    void RefreshSoundInfo();
    void RefreshSttTime();
    void RefreshButPlay();
    void RefreshButSens();
    void RefreshButLoop();
    void RefreshButChan();
    void RefreshLevChanToZero();
    void RefreshSliSpeed(bool moveSlider);
    void RefreshSliVolume(bool moveSlider);

    // The texts of the labels, whatever the locale's decimal point: the playing time, the speed
    // (with its colour) and the volume, whose lowest value reads as minus infinity.
    static juce::String TimeText(double seconds);
    static juce::String SpeedText(double speed);
    static juce::Colour SpeedColour(double speed);
    static juce::String VolumeText(double dB, double minimumDB);

    // What the panel follows (each null when nothing).
    CBWindow* GetCurrentScoreWindow() const { return fCurrentWindow; }
    WKSoundPlayer* GetCurrentPlayer() const { return fCurrentPlayer; }
    bool IsInformationShown() const { return fInformationShown; }

    // The controls, for the windows' tests.
    JCLabel& StatusLabel() { return fStatusLabel; }
    JCLabel& TimeLabel() { return fTimeLabel; }
    JCLabel& SpeedLabel() { return fSpeedLabel; }
    JCLabel& VolumeLabel() { return fVolumeLabel; }
    JCPushButton& InfoButton() { return fInfoButton; }
    JCPushButton& ToBeginButton() { return fToBeginButton; }
    JCPushButton& PlayButton() { return fPlayButton; }
    JCPushButton& ToEndButton() { return fToEndButton; }
    JCPushButton& SlowerButton() { return fSlowerButton; }
    JCPushButton& FasterButton() { return fFasterButton; }
    JCPushButton& DirectionButton() { return fDirectionButton; }
    JCPushButton& LoopButton() { return fLoopButton; }
    JCPushButton& ChannelButton(int channel) { return fChannelButtons[channel]; }
    JCLevelMeters& LevelMeter(int channel) { return fLevelMeters[channel]; }
    juce::Slider& SpeedSlider() { return fSpeedSlider; }
    juce::Slider& VolumeSlider() { return fVolumeSlider; }

    // The active score window as the panel asks for it at each pass (the body of a Score's
    // window); null restores the application's. For programs that show a score body without
    // the application.
    using ActiveScoreWindowQuery = CBWindow* (*)();
    static void SetActiveScoreWindowQuery(ActiveScoreWindowQuery query);

private:
    void resized() override;
    void Drop();
    bool IsRunning() const;
    static CBWindow* ActiveScoreWindow();

    bool fWasVisible = false;
    bool fWasAnimating = false;
    CBWindow* fCurrentWindow = nullptr;
    WKSoundPlayer* fCurrentPlayer = nullptr;
    // The followed player's audio source (its levels) and document, kept with the player.
    WKAudioSource* fCurrentSource = nullptr;
    WKDocumentID fCurrentDocumentID = kWKNullDocumentID;
    bool fForceRefresh = false;
    bool fInformationShown = false;
    double fInformationTime = 0.0;
    // The slider ranges, read once from the preferences.
    double fVolumeMin = 0.0;

    JCBlankComponent fHeaderBar;
    JCLabel fStatusLabel;
    JCPushButton fInfoButton{0u};
    JCBlankComponent fFooterBar;
    JCLabel fTimeLabel;
    JCLabel fSpeedLabel;
    JCLabel fVolumeLabel;
    JCPushButton fToBeginButton{0u};
    JCPushButton fPlayButton{0u};
    JCPushButton fToEndButton{0u};
    JCPushButton fSlowerButton{0u};
    JCPushButton fFasterButton{0u};
    JCPushButton fDirectionButton{0u};
    JCPushButton fLoopButton{0u};
    juce::Slider fSpeedSlider;
    juce::Slider fVolumeSlider;
    JCLevelMeters fLevelMeters[kChannelCount];
    JCPushButton fChannelButtons[kChannelCount] = {JCPushButton(0u), JCPushButton(0u)};
};
