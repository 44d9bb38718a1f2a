// The player rubric's texts and its state without a score window.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "GuiTestSupport.h"
#include "RepaintRequestCounter.h"
#include "RubricPictures.h"
#include "app/CAppResources.h"
#include "app/rubrics/CRubricPlayer.h"
#include "app/rubrics/CRubricWindow.h"
#include "app/rubrics/CRubrics.h"
#include "engine/documents/WKDocument.h"
#include "engine/prefs/WKPrefs.h"
#include "sound/player/WKAudioSource.h"
#include "sound/player/WKSoundPlayer.h"
#include "views/base/CBWindow.h"
#include "widgets/drawing/JCDrawing.h"

namespace {

// Sets the process's locale for the scope (the one before comes back after).
class ScopedLocale {
public:
    // With a null name setlocale only answers the current locale. Its string may be overwritten by
    // the next call, so it is copied before the new locale is set. An unknown name returns null
    // and changes nothing, which IsSet reports.
    explicit ScopedLocale(const char* name) {
        fPrevious = std::setlocale(LC_ALL, nullptr);
        fSet = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedLocale() { std::setlocale(LC_ALL, fPrevious.c_str()); }
    bool IsSet() const { return fSet; }

private:
    std::string fPrevious;
    bool fSet = false;
};

// The parameter is the name of the locale in which the texts are made.
class PlayerTexts : public testing::TestWithParam<const char*> {};

TEST_P(PlayerTexts, KeepTheirFormsAndColoursInEveryLocale) {
    // German writes a decimal comma, so a text formatted through the C locale would read
    // "Spd+1,00". The expected texts below keep the point in both locales.
    ScopedLocale locale(GetParam());
    ASSERT_TRUE(locale.IsSet()) << GetParam();
    const juce::Colour black = juce::Colours::black;
    // The rows from 1 upwards show two decimals, those below 1, negative ones included, three.
    // Only a speed of exactly 1 is black; -1 is red although it is as fast.
    const struct {
        double speed;
        const char* text;
        juce::Colour colour;
    } speeds[] = {
        {1.0, "Spd+1.00", black},          {0.5, "Spd+0.500", kJCColorRed},
        {-2.0, "Spd-2.000", kJCColorRed},  {0.125, "Spd+0.125", kJCColorRed},
        {-1.0, "Spd-1.000", kJCColorRed},  {2.0, "Spd+2.00", kJCColorRed},
        {0.999, "Spd+0.999", kJCColorRed}, {16.0, "Spd+16.00", kJCColorRed},
    };
    for (const auto& row : speeds) {
        EXPECT_EQ(CRubricPlayer::SpeedText(row.speed), juce::String(row.text)) << row.speed;
        EXPECT_EQ(CRubricPlayer::SpeedColour(row.speed), row.colour) << row.speed;
    }
    // The lowest volume is handed to VolumeText with each value. At or below it the text is "-oo"
    // in place of a number, so -43 reads like -42.
    const double minimum = -42.0;
    const struct {
        double volume;
        const char* text;
    } volumes[] = {
        {0.0, "Vol+0dB"},      {-12.0, "Vol-12dB"},    {minimum, "Vol-oodB"},
        {-11.5, "Vol-11dB"},   {-12.5, "Vol-12dB"},    {12.0, "Vol+12dB"},
        {minimum - 1, "Vol-oodB"}, {0.49, "Vol+0dB"},  {0.5, "Vol+1dB"},
    };
    // Halves round upwards, not away from zero: -11.5 gives -11, -12.5 gives -12 and 0.5 gives 1,
    // while 0.49 gives 0. Zero carries a plus sign.
    for (const auto& row : volumes) {
        EXPECT_EQ(CRubricPlayer::VolumeText(row.volume, minimum), juce::String(row.text))
            << row.volume;
    }
    const struct {
        double seconds;
        const char* text;
    } times[] = {{65.25, "0:01:05.250"}, {0.0, "0:00:00.000"}, {3723.5, "1:02:03.500"}};
    // The hours have no leading zero, minutes and seconds have two digits. 3723.5 is 3600 + 2 * 60
    // + 3.5 and so reads 1:02:03.500.
    for (const auto& row : times) {
        EXPECT_EQ(CRubricPlayer::TimeText(row.seconds), juce::String(row.text)) << row.seconds;
    }
}

// Each locale runs as a test of its own. The German one has to be installed on the machine, or the
// assertion on IsSet fails.
INSTANTIATE_TEST_SUITE_P(Locales, PlayerTexts, testing::Values("C", "de_DE.UTF-8"));

TEST(PlayerWithoutScore, ShowsNoSoundAndItsButtonsDoNothing) {
    // Declared before the player, so that the pictures go only after the rubric that draws them.
    const ScopedProgramPictures pictures;
    // The preferences as the engine's start sets them.
    WKPrefs::sShared.SetupDefaults();
    // Two null images compare equal in JUCE, so without this the picture checks below could pass
    // with nothing loaded.
    ASSERT_TRUE(kJCImage_PlayerChannOn.isValid());
    CRubricPlayer player("Player (F2)", CRubrics::kPlayer);
    player.setBounds(0, 0, kCRubricGlobalWidth, kCRubricPlayerHeight);
    EXPECT_EQ(player.GetCurrentPlayer(), nullptr);
    EXPECT_EQ(player.StatusLabel().getText(), juce::String("No Sound"));
    EXPECT_FALSE(player.InfoButton().isVisible());
    EXPECT_EQ(player.TimeLabel().getText(), juce::String("0:00:00.000"));
    EXPECT_EQ(player.SpeedLabel().getText(), juce::String("Spd+1.00"));
    EXPECT_EQ(player.SpeedLabel().findColour(juce::Label::textColourId), juce::Colours::black);
    EXPECT_EQ(player.VolumeLabel().getText(), juce::String("Vol+0dB"));
    for (int c = 0; c < CRubricPlayer::kChannelCount; ++c) {
        EXPECT_TRUE(player.ChannelButton(c).getZuttonImage() == kJCImage_PlayerChannOn) << c;
        // The tag tells the two channel buttons apart: it is the base tag plus the channel's
        // index.
        EXPECT_EQ(player.ChannelButton(c).getTag(), CRubricPlayer::kChannelButtonTag + c);
        EXPECT_EQ(player.LevelMeter(c).getEnergyLevel(), 0.0);
    }
    EXPECT_TRUE(player.PlayButton().getZuttonImage() == kJCImage_PlayerStart);
    EXPECT_TRUE(player.LoopButton().getZuttonImage() == kJCImage_PlayerLoopOff);
    EXPECT_TRUE(player.DirectionButton().getZuttonImage() == kJCImage_PlayerSensPos);

    // The sliders' ranges are the preferences'.
    const WKPrefsValues& prefs = gWKPrefs->Values();
    // One preference gives both ends of the speed, from minus the maximum to the maximum; the
    // volume has a separate one for each end.
    EXPECT_EQ(player.SpeedSlider().getMinimum(), -prefs.Player_SpeedMax);
    EXPECT_EQ(player.SpeedSlider().getMaximum(), prefs.Player_SpeedMax);
    EXPECT_EQ(player.VolumeSlider().getMinimum(), prefs.Player_VolumeMin);
    EXPECT_EQ(player.VolumeSlider().getMaximum(), prefs.Player_VolumeMax);
    EXPECT_EQ(player.SpeedSlider().getValue(), 1.0);
    EXPECT_EQ(player.VolumeSlider().getValue(), 0.0);

    // Buttons, sliders and keys without a player change nothing.
    JCPushButton* buttons[] = {&player.InfoButton(),      &player.ToBeginButton(),
                               &player.PlayButton(),      &player.ToEndButton(),
                               &player.SlowerButton(),    &player.FasterButton(),
                               &player.DirectionButton(), &player.LoopButton(),
                               &player.ChannelButton(0),  &player.ChannelButton(1)};
    // The callback is called directly, not through a click, so the hidden info button is tried as
    // well.
    for (JCPushButton* button : buttons) player.controllerChanged(button);
    // The synchronous notification runs the slider's listeners inside this call, so a wrong change
    // of the labels would be there when they are checked.
    player.SpeedSlider().setValue(2.0, juce::sendNotificationSync);
    player.VolumeSlider().setValue(-6.0, juce::sendNotificationSync);
    // False means that the rubric did not use the key, so JUCE offers it further on.
    EXPECT_FALSE(player.keyPressed(juce::KeyPress(juce::KeyPress::spaceKey)));
    EXPECT_FALSE(player.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(player.StatusLabel().getText(), juce::String("No Sound"));
    EXPECT_EQ(player.SpeedLabel().getText(), juce::String("Spd+1.00"));
    EXPECT_EQ(player.VolumeLabel().getText(), juce::String("Vol+0dB"));
    EXPECT_TRUE(player.PlayButton().getZuttonImage() == kJCImage_PlayerStart);
    EXPECT_FALSE(player.IsInformationShown());

    // A rubric that is not shown follows nothing; its passes keep it so.
    for (int pass = 0; pass < 3; ++pass) player.idlingCallbackSub();
    EXPECT_EQ(player.GetCurrentScoreWindow(), nullptr);
    EXPECT_EQ(player.TimeLabel().getText(), juce::String("0:00:00.000"));
}

// A score body without boxes, there only for its document's player.
class BareScoreBody : public CBWindow {
public:
    explicit BareScoreBody(WKDocument* document) : CBWindow(document, nullptr) {}
    // A null box is enough here, since the test never draws the body.
    CBWindBox* CreateWindBoxSelf() override { return nullptr; }
};

// The query's lambda captures nothing and finds the body through this variable, which must point
// to a living body as long as the query is set.
CBWindow* sFollowedBody = nullptr;

// The rubric in a shown window, following a Score body that no document list knows of.
TEST(PlayerFollowingAScore, PassesOverAStoppedPlayerAskNoRepaint) {
    const ScopedProgramPictures pictures;
    WKPrefs::sShared.SetupDefaults();
    // The document is declared before its body and so is destroyed after it.
    WKDocument score(kWKDocumentTypeScore, kWKDocumentFlagNotRegistered);
    BareScoreBody body(&score);
    sFollowedBody = &body;
    CRubricPlayer::SetActiveScoreWindowQuery([]() -> CBWindow* { return sFollowedBody; });
    {
        // The inner scope ends the window and its rubric while the document, its player and the
        // query still exist.
        CRubricWindow window(false);
        window.setBounds(100, 100, kCRubricGlobalWidth, kCRubricPlayerHeight);
        auto* rubric = new CRubricPlayer("Player (F2)", CRubrics::kPlayer);
        window.AddRubricOwned(rubric);  // owned by the window
        // The window lives on the stack, so it is registered here and taken out by hand before the
        // scope ends.
        CRubrics::sShared.AddRubricWindow(&window);
        window.setVisible(true);
        ASSERT_TRUE(rubric->isVisible());
        // This first pass finds the score's player and brings the display up to date before the
        // counting starts.
        rubric->idlingCallbackSub();
        WKSoundPlayer& player = score.AudioSource()->Player();
        EXPECT_EQ(rubric->GetCurrentPlayer(), &player);
        auto* counter = new RepaintRequestCounter(*rubric);
        rubric->setCachedComponentImage(counter);  // owned by the rubric
        // Setting it asked one repaint.
        counter->requests = 0;
        // The requests of a hundred passes add up, so even a single repaint asked now and then
        // would show.
        for (int pass = 0; pass < 100; ++pass) rubric->idlingCallbackSub();
        EXPECT_EQ(counter->requests, 0);
        // The counter sees what a pass asks: a playing one shows another speed and the time.
        player.SetUserSpeed(0.5);
        player.SetUserPlay(true);
        rubric->idlingCallbackSub();
        // Shows that the zero before it means something: the counter does notice a pass that
        // changes the display.
        EXPECT_GT(counter->requests, 0);
        player.SetUserPlay(false);
        // The pass after the stop may still repaint to show the stopped state, so the count is
        // cleared only after it.
        rubric->idlingCallbackSub();
        counter->requests = 0;
        for (int pass = 0; pass < 100; ++pass) rubric->idlingCallbackSub();
        EXPECT_EQ(counter->requests, 0);
        CRubrics::sShared.RemoveRubricWindow(&window);
    }
    // Both are static, so they are reset before the body they lead to goes out of scope.
    CRubricPlayer::SetActiveScoreWindowQuery(nullptr);
    sFollowedBody = nullptr;
}

}  // namespace
