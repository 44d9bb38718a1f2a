/*
 * Shows and controls the sound player of the active score window's document. The idle pass finds
 * the window, goes from it to the document, the audio source and the player, and keeps plain
 * pointers to them beside the document's identifier, which tells later whether the player still
 * exists. Buttons, sliders and keys act on that player first, then the matching refresh methods
 * read the new state back from it, so the controls show what the player holds and not what was
 * asked. While the player runs, the idle pass also animates the time and the level meters.
 */
#include "app/rubrics/CRubricPlayer.h"

#include <cmath>
#include <cstdio>

#include "app/CAppResources.h"
#include "app/CApplication.h"
#include "app/JCWindowProgress.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/prefs/WKPrefs.h"
#include "kernel/text/ZKScopedPrintfFloatSepAsDot.h"
#include "kernel/text/ZKStringForms.h"
#include "objects/plugin/WKServices.h"
#include "sound/player/WKAudioSource.h"
#include "sound/player/WKSoundPlayer.h"
#include "views/base/CBWindow.h"
#include "views/score/CSWindow.h"
#include "widgets/controller/JCModifiers.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/drawing/JCDrawing.h"

namespace {

constexpr unsigned int kButtonPlain = 0;
constexpr unsigned int kButtonFlat = 1;
constexpr unsigned int kButtonStill = 2;
constexpr int kBarHeight = 21;
constexpr int kTimeDecimals = 3;

// One query shared by all instances. While it is set it replaces the application's own lookup of
// the active window.
CRubricPlayer::ActiveScoreWindowQuery sActiveScoreWindowQuery = nullptr;

// The domain is set before each lookup, so the text does not depend on the domain an earlier
// caller selected.
juce::String Localised(const char* text) {
    WKLocaleSetDomain("Application");
    return ZK2JCString(ZKString(WKLocaleGetString(text)));
}

// Turns a click into its variant: controllerChanged reads it once per click and applies it to
// whichever button was pressed.
bool OptionAlone() {
    return JCKeyIsModifiersExactOR(juce::ModifierKeys::altModifier,
                                   juce::ModifierKeys::altModifier);
}

}  // namespace

// The preferences must exist before a rubric is built, as the slider ranges are read from them
// here. The volume minimum is kept because the volume label needs it at each refresh to recognise
// silence.
CRubricPlayer::CRubricPlayer(const juce::String& title, int number) : CRubricBase(title, number) {
    fVolumeMin = gWKPrefs->Values().Player_VolumeMin;
    const double volumeMax = gWKPrefs->Values().Player_VolumeMax;
    const double speedMax = gWKPrefs->Values().Player_SpeedMax;

    fHeaderBar.setBackgroundColor(kJCColorStdPanelHeader);
    addAndMakeVisible(fHeaderBar);
    addAndMakeVisible(fStatusLabel);
    JCEasyCtrlSetup(this, fInfoButton, kJCImage_BasicInfo, kButtonFlat);
    fFooterBar.setBackgroundColor(kJCColorStdPanelHeader);
    // The rubric need not paint behind bars of a solid colour (repainted with the labels on them
    // at every playing pass).
    fHeaderBar.setOpaque(kJCColorStdPanelHeader.isOpaque());
    fFooterBar.setOpaque(kJCColorStdPanelHeader.isOpaque());
    addAndMakeVisible(fFooterBar);
    addAndMakeVisible(fTimeLabel);
    fSpeedLabel.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(fSpeedLabel);
    fVolumeLabel.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(fVolumeLabel);

    JCEasyCtrlSetup(this, fToBeginButton, kJCImage_PlayerAtBeg, kButtonPlain);
    JCEasyCtrlSetup(this, fPlayButton, kJCImage_PlayerStart, kButtonPlain);
    JCEasyCtrlSetup(this, fToEndButton, kJCImage_PlayerAtEnd, kButtonPlain);
    JCEasyCtrlSetup(this, fSlowerButton, kJCImage_PlayerSlower, kButtonPlain);
    fSlowerButton.setTooltip(Localised("Slower"));
    JCEasyCtrlSetup(this, fFasterButton, kJCImage_PlayerFaster, kButtonPlain);
    fFasterButton.setTooltip(Localised("Faster"));
    JCEasyCtrlSetup(this, fDirectionButton, kJCImage_PlayerSensPos, kButtonPlain);
    fDirectionButton.setTooltip(Localised("Direction"));
    JCEasyCtrlSetup(this, fLoopButton, kJCImage_PlayerLoopOff, kButtonPlain);
    fLoopButton.setTooltip(Localised("Loop"));

    fSpeedSlider.setSliderStyle(juce::Slider::LinearHorizontal);
    fSpeedSlider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    // The range is symmetric because the sign of the speed is the direction: with a maximum of 4
    // it runs from -4 to +4, and the left half plays backwards.
    JCEasyCtrlSetup(this, fSpeedSlider, -speedMax, speedMax);
    fSpeedSlider.setTooltip(Localised("Speed"));
    fVolumeSlider.setSliderStyle(juce::Slider::LinearVertical);
    fVolumeSlider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    JCEasyCtrlSetup(this, fVolumeSlider, fVolumeMin, volumeMax);
    fVolumeSlider.setTooltip(Localised("Volume"));

    for (int c = 0; c < kChannelCount; ++c) {
        addAndMakeVisible(fLevelMeters[c]);
        JCEasyCtrlSetup(this, fChannelButtons[c], kJCImage_PlayerChannOn, kButtonStill);
        // The tag carries the channel index, which controllerChanged gets back by subtracting the
        // same base.
        fChannelButtons[c].setTag(kChannelButtonTag + c);
    }

    setWantsKeyboardFocus(true);
    setMouseClickGrabsKeyboardFocus(true);
    // Setting the size makes JUCE call resized() at once, so the children are laid out here, after
    // they have all been added.
    setSize(kCRubricGlobalWidth, kCRubricPlayerHeight);
    // With no player the refreshes fall back to defaults: time 0, speed 1, volume 0 dB, both
    // directions and loop off their alternate images, and the "No Sound" status.
    RefreshAll();
}

CRubricPlayer::~CRubricPlayer() = default;

void CRubricPlayer::SetActiveScoreWindowQuery(ActiveScoreWindowQuery query) {
    sActiveScoreWindowQuery = query;
}

// A null answer from the query is final: the application is not asked in its place.
CBWindow* CRubricPlayer::ActiveScoreWindow() {
    if (sActiveScoreWindowQuery != nullptr) return sActiveScoreWindowQuery();
    return CApplication::sShared != nullptr ? CApplication::sShared->GetActiveWindowScore()
                                            : nullptr;
}

// Positions are fixed pixels; only the bars follow the width, and the footer with its labels hangs
// from the bottom edge. Neighbouring buttons overlap by one pixel: the first ends at 14 + 48 = 62
// and the next starts at 61. Channel columns are 20 apart, so channel 1 sits at x = 220.
void CRubricPlayer::resized() {
    const int width = getWidth();
    const int h = getHeight();
    fHeaderBar.setBounds(0, 0, width, kBarHeight);
    fStatusLabel.setBounds(8, 3, 220, 16);
    fInfoButton.setBounds(230, 1, 18, 18);
    fFooterBar.setBounds(0, h - kBarHeight, width, kBarHeight);
    fTimeLabel.setBounds(8, h - 18, 76, 16);
    fSpeedLabel.setBounds(86, h - 18, 80, 16);
    fVolumeLabel.setBounds(168, h - 18, 80, 16);
    fToBeginButton.setBounds(14, 33, 48, 28);
    fPlayButton.setBounds(61, 33, 47, 28);
    fToEndButton.setBounds(107, 33, 48, 28);
    fSlowerButton.setBounds(14, 73, 36, 22);
    fFasterButton.setBounds(49, 73, 36, 22);
    fDirectionButton.setBounds(84, 73, 36, 22);
    fLoopButton.setBounds(119, 73, 36, 22);
    fSpeedSlider.setBounds(14, 108, 140, 20);
    fVolumeSlider.setBounds(172, 33, 20, 91);
    for (int c = 0; c < kChannelCount; ++c) {
        fLevelMeters[c].setBounds(200 + 20 * c, 30, 16, 81);
        fChannelButtons[c].setBounds(200 + 20 * c, 110, 16, 16);
    }
}

void CRubricPlayer::paint(juce::Graphics& g) {
    g.fillAll(juce::Colours::lightgrey);
}

// Rewinding, winding forward and scrubbing count as running too, so they also show the stop image
// and keep the animation going.
bool CRubricPlayer::IsRunning() const {
    if (fCurrentPlayer == nullptr) return false;
    return fCurrentPlayer->IsUserPlay() || fCurrentPlayer->IsUserRewind() ||
           fCurrentPlayer->IsUserForward() || fCurrentPlayer->IsUserScrub();
}

// Only forgets: it calls nothing on the player, which may already be gone, and so does not stop
// its sound. The four fields are cleared together because the identifier vouches for the player
// pointer.
void CRubricPlayer::Drop() {
    fCurrentWindow = nullptr;
    fCurrentPlayer = nullptr;
    fCurrentSource = nullptr;
    fCurrentDocumentID = kWKNullDocumentID;
}

void CRubricPlayer::idlingCallbackSub() {
    if (IsRubricVisible()) {
        CBWindow* window = ActiveScoreWindow();
        // On becoming visible the player is looked up again even if the window pointer equals the
        // remembered one.
        if (!fWasVisible) fForceRefresh = true;
        fWasVisible = true;
        if (fForceRefresh || window != fCurrentWindow) {
            if (window != nullptr) {
                fCurrentWindow = window;
            } else {
                // Cleared before the notification, so that it compares null with null and does not
                // ask the former player to stop. Hiding the rubric has the same effect through
                // Drop().
                fCurrentPlayer = nullptr;
                fCurrentSource = nullptr;
                fCurrentDocumentID = kWKNullDocumentID;
                fCurrentWindow = nullptr;
            }
            NotifyCurrentWindowHasChanged();
        }
    } else if (fWasVisible) {
        fWasVisible = false;
        Drop();
        NotifyCurrentWindowHasChanged();
    }
    // Runs on hidden passes too: after a drop the player is null, and this is what puts the
    // button, the meters and the time colour back to rest, once.
    RefreshPlayingAnimation();
    // The details shown by the info button give way to the plain status once the waiting time has
    // passed.
    if (fInformationShown && JCGetApplicationTime() - fInformationTime > kJCWaitingTimeStandard) {
        RefreshSoundInfo();
        fInformationShown = false;
    }
    // A refresh requested while hidden is discarded here, which loses nothing since the first
    // visible pass forces one.
    fForceRefresh = false;
}

// Each link from window to player may be null, and the result is then no player. The comparison is
// on the player and not the window: if another window leads to the same player, the sound goes on
// and only the display is refreshed.
void CRubricPlayer::NotifyCurrentWindowHasChanged() {
    WKDocument* document = fCurrentWindow != nullptr ? fCurrentWindow->GetDocument() : nullptr;
    WKAudioSource* source = document != nullptr ? document->AudioSource() : nullptr;
    WKSoundPlayer* player = source != nullptr ? &source->Player() : nullptr;
    if (player != fCurrentPlayer) {
        // A document closed without telling is no longer among the open ones: its player is gone.
        if (fCurrentPlayer != nullptr &&
            WKDocumentMgr::sShared.GetDocumentByID(fCurrentDocumentID) != nullptr) {
            fCurrentPlayer->SetUserPlay(false);
        }
        // Replaced after the old player was told to stop, since the test above needs the old
        // pointer and the old identifier.
        fCurrentPlayer = player;
        fCurrentSource = source;
        fCurrentDocumentID = document != nullptr ? document->DocumentID() : kWKNullDocumentID;
    }
    RefreshAll();
}

void CRubricPlayer::NotifyDropFollowed(const WKDocument* document, bool closing) {
    (void)closing;
    if (document == nullptr) return;
    // The identifier is compared as well as the window's document, since the player may belong to
    // a document the window no longer shows. The null identifier is excluded, or a document
    // without one would match when nothing is followed.
    const bool followed =
        (fCurrentWindow != nullptr && fCurrentWindow->GetDocument() == document) ||
        (fCurrentDocumentID != kWKNullDocumentID && document->DocumentID() == fCurrentDocumentID);
    if (!followed) return;
    // Dropped before refreshing, so that the refreshes read defaults and not the departing player.
    // The window is forgotten too, so the next visible pass sees a change and follows the active
    // one again.
    Drop();
    RefreshAll();
}

void CRubricPlayer::RefreshAll() {
    RefreshButPlay();
    RefreshButSens();
    RefreshButLoop();
    RefreshButChan();
    RefreshLevChanToZero();
    RefreshSliSpeed(true);
    RefreshSliVolume(true);
    RefreshSttTime();
    RefreshSoundInfo();
}

// Compares the running state with that of the previous pass: the start and the stop each get one
// full update, and the passes between touch just what moves.
void CRubricPlayer::RefreshPlayingAnimation() {
    if (!IsRunning()) {
        if (fWasAnimating) {
            RefreshButPlay();
            RefreshLevChanToZero();
            // The last pass while running showed a time from before the stop: the end of the
            // sound or of the selection, or the scrub's last place, came after it.
            RefreshSttTime();
            fTimeLabel.setColour(juce::Label::textColourId, juce::Colours::black);
        }
        fWasAnimating = false;
        return;
    }
    // Playing can start without the play button, so its image is brought up to date on the first
    // running pass.
    if (!fWasAnimating) RefreshButPlay();
    // Speed and direction are reread on each pass during a scrub; otherwise the first pass is
    // enough, as the handlers here refresh them after their own changes.
    if (!fWasAnimating || fCurrentPlayer->IsUserScrub()) {
        RefreshButSens();
        RefreshSliSpeed(true);
    }
    fTimeLabel.setText(TimeText(fCurrentPlayer->GetUserTime()), juce::dontSendNotification);
    fTimeLabel.setColour(juce::Label::textColourId, kColorTextPlaying);
    for (int c = 0; c < kChannelCount; ++c) {
        const auto channel = static_cast<uint32_t>(c);
        double level = 0.0;
        // A muted channel, or one the source does not have, shows zero: with a level count of 1,
        // the meter of channel 1 stays empty.
        if (!fCurrentPlayer->IsUserMutedChannel(channel) && fCurrentSource != nullptr &&
            channel < fCurrentSource->LevelCount()) {
            level = fCurrentSource->GetLevel(channel);
        }
        fLevelMeters[c].setEnergyLevel(level);
    }
    fWasAnimating = true;
}

juce::String CRubricPlayer::TimeText(double seconds) {
    char text[64];
    strSetasTimeHMS(text, seconds, kTimeDecimals, false);
    return juce::String::fromUTF8(text);
}

// The sign is written even when positive. From 1 upwards there are two decimals, below it three,
// negative speeds included: 1 gives "+1.00", 0.5 gives "+0.500" and -2 gives "-2.000", each after
// the prefix.
juce::String CRubricPlayer::SpeedText(double speed) {
    const juce::String prefix = Localised("Spd");
    char text[128];
    // Must stay alive until the number is printed: it keeps the decimal separator a dot whatever
    // the locale.
    const ZKScopedPrintfFloatSepAsDot dot;
    std::snprintf(text, sizeof(text), speed >= 1.0 ? "%s%+.2lf" : "%s%+.3lf",
                  prefix.toRawUTF8(), speed);
    return juce::String::fromUTF8(text);
}

juce::Colour CRubricPlayer::SpeedColour(double speed) {
    // The comparison is exact, so 1.001 is red although its text reads "+1.00".
    return speed == 1.0 ? juce::Colours::black : kJCColorRed;
}

// Rounds to the nearest whole dB, halves upwards: -2.6 gives -3, -2.5 gives -2 and 0.4 gives
// "+0dB". At the minimum or below, the text is "-oodB", drawn to look like minus infinity.
juce::String CRubricPlayer::VolumeText(double dB, double minimumDB) {
    const juce::String prefix = Localised("Vol");
    char text[128];
    if (dB > minimumDB) {
        std::snprintf(text, sizeof(text), "%s%+ddB", prefix.toRawUTF8(),
                      static_cast<int>(std::floor(dB + 0.5)));
    } else {
        std::snprintf(text, sizeof(text), "%s-oodB", prefix.toRawUTF8());
    }
    return juce::String::fromUTF8(text);
}

void CRubricPlayer::RefreshSttTime() {
    const double time = fCurrentPlayer != nullptr ? fCurrentPlayer->GetUserTime() : 0.0;
    fTimeLabel.setText(TimeText(time), juce::dontSendNotification);
}

void CRubricPlayer::RefreshButPlay() {
    fPlayButton.setZuttonImage(IsRunning() ? kJCImage_PlayerStop : kJCImage_PlayerStart);
}

void CRubricPlayer::RefreshButSens() {
    // A speed of zero counts as forward.
    const bool negative = fCurrentPlayer != nullptr && fCurrentPlayer->GetUserSpeed() < 0.0;
    fDirectionButton.setZuttonImage(negative ? kJCImage_PlayerSensNeg : kJCImage_PlayerSensPos);
}

void CRubricPlayer::RefreshButLoop() {
    const bool loop = fCurrentPlayer != nullptr && fCurrentPlayer->IsUserLoop();
    fLoopButton.setZuttonImage(loop ? kJCImage_PlayerLoopOn : kJCImage_PlayerLoopOff);
}

void CRubricPlayer::RefreshButChan() {
    for (int c = 0; c < kChannelCount; ++c) {
        const bool muted =
            fCurrentPlayer != nullptr && fCurrentPlayer->IsUserMutedChannel(static_cast<uint32_t>(c));
        fChannelButtons[c].setZuttonImage(muted ? kJCImage_PlayerChannOff : kJCImage_PlayerChannOn);
    }
}

void CRubricPlayer::RefreshLevChanToZero() {
    for (JCLevelMeters& meter : fLevelMeters) meter.setEnergyLevel(0.0);
}

// The slider's own callback passes false, so that the slider is not moved under the user's hand.
// When it is moved, no notification is sent, or the refresh would come back through
// sliderValueChanged and set the player again.
void CRubricPlayer::RefreshSliSpeed(bool moveSlider) {
    const double speed = fCurrentPlayer != nullptr ? fCurrentPlayer->GetUserSpeed() : 1.0;
    fSpeedLabel.setText(SpeedText(speed), juce::dontSendNotification);
    fSpeedLabel.setColour(juce::Label::textColourId, SpeedColour(speed));
    if (moveSlider) fSpeedSlider.setValue(speed, juce::dontSendNotification);
}

void CRubricPlayer::RefreshSliVolume(bool moveSlider) {
    const double volume = fCurrentPlayer != nullptr ? fCurrentPlayer->GetUserVolume() : 0.0;
    fVolumeLabel.setText(VolumeText(volume, fVolumeMin), juce::dontSendNotification);
    if (moveSlider) fVolumeSlider.setValue(volume, juce::dontSendNotification);
}

// Also ends a display of details in progress, so a full refresh replaces them before their time is
// up.
void CRubricPlayer::RefreshSoundInfo() {
    if (fCurrentPlayer != nullptr) {
        fStatusLabel.setText(ZK2JCString(fCurrentPlayer->GetStatusName()),
                             juce::dontSendNotification);
    } else {
        fStatusLabel.setText(Localised("No Sound"), juce::dontSendNotification);
    }
    fInfoButton.setVisible(fCurrentPlayer != nullptr && fCurrentPlayer->IsValidSoundFile());
    fInformationShown = false;
}

// Without a player a click does nothing. With the option key a button takes its absolute form: go
// to the very beginning or end, speed back to 1, loop off, or one mute state for the channels
// together.
void CRubricPlayer::controllerChanged(JCController* controller) {
    WKSoundPlayer* player = fCurrentPlayer;
    if (player == nullptr) return;
    const bool option = OptionAlone();
    if (controller == &fInfoButton) {
        if (player->IsValidSoundFile()) {
            fStatusLabel.setText(ZK2JCString(player->GetStatusInfo()), juce::dontSendNotification);
            fInformationShown = true;
            fInformationTime = JCGetApplicationTime();
        }
    } else if (controller == &fToBeginButton) {
        option ? player->DoUserToBegin() : player->DoUserRewind();
        RefreshSttTime();
    } else if (controller == &fPlayButton) {
        player->DoUserTogglePlay();
        RefreshButPlay();
    } else if (controller == &fToEndButton) {
        option ? player->DoUserToEnd() : player->DoUserForward();
        RefreshSttTime();
    } else if (controller == &fSlowerButton || controller == &fFasterButton ||
               controller == &fDirectionButton) {
        if (option) {
            player->SetUserSpeed(1.0);
        } else if (controller == &fDirectionButton) {
            // Keeps the magnitude: 0.5 becomes -0.5, and a second click restores it.
            player->SetUserSpeed(-player->GetUserSpeed());
        } else {
            player->DoUserSpeedMoreOrLess(controller == &fSlowerButton ? -1 : +1);
        }
        RefreshButSens();
        RefreshSliSpeed(true);
    } else if (controller == &fLoopButton) {
        player->SetUserLoop(option ? false : !player->IsUserLoop());
        RefreshButLoop();
    } else {
        for (JCPushButton& button : fChannelButtons) {
            if (controller != &button) continue;
            const int tag = button.getTag();
            if (tag != kChannelButtonTag && tag != kChannelButtonTag + 1) return;
            const auto channel = static_cast<uint32_t>(tag - kChannelButtonTag);
            // The new state comes from the clicked channel, also for the option click: if that one
            // is muted, the channels are unmuted together. All the buttons are then redrawn, as
            // more than the clicked one may have changed.
            const bool muted = player->IsUserMutedChannel(channel);
            if (option) {
                player->SetUserMutedChannels(!muted);
            } else {
                player->SetUserMutedChannel(channel, !muted);
            }
            RefreshButChan();
        }
    }
}

void CRubricPlayer::sliderValueChanged(juce::Slider* slider) {
    if (fCurrentPlayer == nullptr) return;
    if (slider == &fSpeedSlider) {
        fCurrentPlayer->SetUserSpeed(slider->getValue());
        RefreshButSens();
        RefreshSliSpeed(false);
    } else if (slider == &fVolumeSlider) {
        fCurrentPlayer->SetUserVolume(slider->getValue());
        RefreshSliVolume(false);
    }
}

// Returning false leaves the key to JUCE, which offers it to the parent component; that includes
// space and return when there is no player.
bool CRubricPlayer::keyPressed(const juce::KeyPress& key) {
    if (fCurrentPlayer == nullptr) return false;
    if (key.getKeyCode() == juce::KeyPress::spaceKey) {
        fCurrentPlayer->DoUserTogglePlay();
        // The speed is set after the toggle, when it is known whether the key started or stopped
        // the sound. A start replaces any earlier speed or backward direction with 1, or with 0.5
        // when shift is the sole modifier; a stop leaves the speed alone.
        if (IsRunning()) {
            const bool shiftOnly = (key.getModifiers().getRawFlags() & kJCModifierKeysMask) ==
                                   juce::ModifierKeys::shiftModifier;
            fCurrentPlayer->SetUserSpeed(shiftOnly ? 0.5 : 1.0);
        }
        // A stop and a start between two passes leave the animation running: it would not show
        // the new speed.
        RefreshButPlay();
        RefreshButSens();
        RefreshSliSpeed(true);
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::returnKey) {
        fCurrentPlayer->DoUserToBegin();
        RefreshSttTime();
        return true;
    }
    return false;
}
