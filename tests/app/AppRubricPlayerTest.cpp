// The player rubric in the running application, over Scores whose sound plays on the stepped Null
// device, driven by mouse and key events delivered to its window.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/CAppResources.h"
#include "app/CDocWindow.h"
#include "app/CDocument.h"
#include "app/rubrics/CRubricPlayer.h"
#include "app/rubrics/CRubricWindow.h"
#include "app/rubrics/CRubrics.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocumentMgr.h"
#include "sound/device/CAudioDeviceMgr.h"
#include "sound/device/CAudioNullDeviceType.h"
#include "sound/player/WKAudioSource.h"
#include "sound/player/WKSoundPlayer.h"
#include "tests/app/AppHarness.h"
#include "tests/kernel/FileTestSupport.h"
#include "views/score/CSRendLayer.h"
#include "views/score/CSWindBox.h"
#include "views/score/CSWindow.h"
#include "widgets/controls/JCPushButton.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/rulebar/JCRulebar.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;
constexpr double kSeconds = 3.0;
constexpr double kLeftHz = 440.0;
constexpr double kRightHz = 660.0;
// What the start and the mutes fade over, at most: the comparisons begin after it.
constexpr size_t kFadeFrames = 4096;

float ToneSample(double hz, size_t frame) {
    return 0.5f * static_cast<float>(std::sin(2.0 * M_PI * hz * static_cast<double>(frame) / kRate));
}

// A stereo float WAV: 440 Hz on the left, 660 Hz on the right.
bool WriteStereoWav(const std::string& path) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    const auto frames = static_cast<size_t>(kSeconds * kRate);
    std::vector<float> samples(2 * frames);
    for (size_t i = 0; i < frames; ++i) {
        samples[2 * i] = ToneSample(kLeftHz, i);
        samples[2 * i + 1] = ToneSample(kRightHz, i);
    }
    const bool written =
        sf_writef_float(file, samples.data(), static_cast<sf_count_t>(frames)) ==
        static_cast<sf_count_t>(frames);
    return sf_close(file) == 0 && written;
}

// The test's application clock, in seconds.
double sNow = 1000.0;
double TestTime() {
    return sNow;
}

// Mouse clicks and keys as the window system hands them to a window: through its peer, with the
// modifier keys it reports at that moment.
class Events {
public:
    // At the component's centre, or at the point given in its coordinates.
    void Click(juce::Component& component, juce::ModifierKeys mods = {},
               std::optional<juce::Point<int>> where = std::nullopt) {
        juce::ComponentPeer* peer = component.getPeer();
        ASSERT_NE(peer, nullptr) << component.getName();
        const juce::Point<float> at = peer->globalToLocal(
            component.localPointToGlobal(where.value_or(component.getLocalBounds().getCentre()))
                .toFloat());
        juce::ModifierKeys::currentModifiers = mods;
        // Far enough apart never to count as a double-click.
        fTime += 1000;
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at,
                               mods.withFlags(juce::ModifierKeys::leftButtonModifier),
                               juce::MouseInputSource::defaultPressure, 0.0f, fTime);
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at,
                               mods.withoutMouseButtons(), juce::MouseInputSource::defaultPressure,
                               0.0f, fTime + 10);
        juce::ModifierKeys::currentModifiers = {};
    }
    // One event of a gesture at the point of the component's coordinates, which may lie outside
    // it: with the left button down (a press, then moves), or without (the release).
    void Mouse(juce::Component& component, juce::Point<int> at, juce::ModifierKeys mods,
               bool buttonDown) {
        juce::ComponentPeer* peer = component.getPeer();
        ASSERT_NE(peer, nullptr) << component.getName();
        const juce::ModifierKeys sent = buttonDown
                                            ? mods.withFlags(juce::ModifierKeys::leftButtonModifier)
                                            : mods.withoutMouseButtons();
        juce::ModifierKeys::currentModifiers = sent;
        fTime += 20;
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse,
                               peer->globalToLocal(component.localPointToGlobal(at).toFloat()),
                               sent, juce::MouseInputSource::defaultPressure, 0.0f, fTime);
        if (!buttonDown) juce::ModifierKeys::currentModifiers = {};
    }
    bool Key(juce::Component& window, const juce::KeyPress& key) { return TypeKey(window, key); }

private:
    juce::int64 fTime = juce::Time::currentTimeMillis();
};

// Where the file's frames start in what the device captured: the offset that makes the
// captured channel match the file's tone best over a stretch past the fade.
long FindStart(const std::vector<float>& captured, double hz, size_t from) {
    long best = -1;
    double bestError = 1e30;
    const size_t stretch = 512;
    for (size_t start = 0; start + from + stretch < captured.size() && start < 20000; ++start) {
        double error = 0.0;
        for (size_t i = 0; i < stretch && error < bestError; ++i) {
            const double d = captured[start + from + i] - ToneSample(hz, from + i);
            error += d * d;
        }
        if (error < bestError) {
            bestError = error;
            best = static_cast<long>(start);
        }
    }
    return best;
}

// The frame of the file that the captured channel's first frame played.
long FindFileOffset(const std::vector<float>& captured, double hz) {
    const size_t stretch = 256;
    const auto frames = static_cast<size_t>(kSeconds * kRate);
    if (captured.size() < stretch) return -1;
    for (size_t offset = 0; offset + stretch < frames; ++offset) {
        bool same = true;
        for (size_t i = 0; i < stretch && same; ++i) {
            same = std::fabs(captured[i] - ToneSample(hz, offset + i)) < 1e-5f;
        }
        if (same) return static_cast<long>(offset);
    }
    return -1;
}

// Expects the captured channel to be the file's channel from some frame on, sample for sample;
// gives that frame (−1 when there is none).
long ExpectFileFromSomeFrame(const std::vector<float>& captured, double hz) {
    const long offset = FindFileOffset(captured, hz);
    EXPECT_GE(offset, 0) << hz;
    if (offset < 0) return offset;
    double worst = 0.0;
    for (size_t i = 0; i < captured.size(); ++i) {
        worst = std::max(worst, static_cast<double>(std::fabs(
                                    captured[i] - ToneSample(hz, static_cast<size_t>(offset) + i))));
    }
    EXPECT_LT(worst, 1e-5) << hz;
    return offset;
}

// The left tone comes back to the same samples every 2205 frames (22 periods at 440 Hz), the right
// one every 735 (11 periods at 660 Hz): the frames of the file found on the two outputs can only
// agree modulo 735.
constexpr long kTonesPeriodFrames = 735;

void ExpectBothOutputsPlayTheFileInStep(const CAudioNullDeviceType& device) {
    const long left = ExpectFileFromSomeFrame(device.CapturedFrames(0), kLeftHz);
    const long right = ExpectFileFromSomeFrame(device.CapturedFrames(1), kRightHz);
    EXPECT_EQ((left - right) % kTonesPeriodFrames, 0) << left << " " << right;
}

double MaxAbs(const std::vector<float>& samples, size_t from) {
    double peak = 0.0;
    for (size_t i = from; i < samples.size(); ++i) peak = std::max(peak, static_cast<double>(std::fabs(samples[i])));
    return peak;
}

// Upward zero crossings per second of the captured channel past the fade.
double CrossingsPerSecond(const std::vector<float>& samples, size_t from) {
    int crossings = 0;
    for (size_t i = from + 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f) ++crossings;
    }
    return crossings * static_cast<double>(kRate) / static_cast<double>(samples.size() - from);
}

bool SameImage(const juce::Image& a, const juce::Image& b) {
    if (a.getBounds() != b.getBounds()) return false;
    for (int y = 0; y < a.getHeight(); ++y) {
        for (int x = 0; x < a.getWidth(); ++x) {
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y)) return false;
        }
    }
    return true;
}

// The window's picture, as NAME.png in the build's screenshots folder.
void SavePicture(juce::Component& window, const std::string& name) {
    fs::create_directories(ZONO_SCREENSHOT_DIR);
    const juce::Image image = window.createComponentSnapshot(window.getLocalBounds());
    const std::string path = std::string(ZONO_SCREENSHOT_DIR) + "/" + name + ".png";
    fs::remove(path);
    juce::FileOutputStream stream{juce::File(path)};
    juce::PNGImageFormat png;
    EXPECT_TRUE(stream.openedOk() && png.writeImageToStream(image, stream)) << path;
}

// The application with its rubrics, its Score windows and the Null device stepped by the case.
class PlayerApp {
public:
    PlayerApp() {
        PrepareHarnessFolders();
        sound = TestRoot() + "stereo.wav";
        EXPECT_TRUE(WriteStereoWav(sound));
        for (const char* name : {"a.zks", "b.zks"}) {
            scores.push_back(TestRoot() + name);
            fs::remove(scores.back());
            EXPECT_TRUE(WriteScoreInChild(scores.back(), sound));
        }
        EXPECT_EQ(harness.Start(), 0);
        EXPECT_TRUE(harness.WaitUntilStarted());
        JCSetApplicationTimeProc(TestTime);
        device = CAudioDeviceMgr::sShared.NullDeviceType();
        if (device != nullptr) device->SetFreeRunning(false);
        rubric = dynamic_cast<CRubricPlayer*>(CRubrics::sShared.FindRubric(CRubrics::kPlayer));
        window = CRubrics::sShared.GetOwnedWindowCount() > 0 ? CRubrics::sShared.GetOwnedWindow(0)
                                                             : nullptr;
    }
    ~PlayerApp() {
        JCSetApplicationTimeProc(nullptr);
        if (device != nullptr) device->SetFreeRunning(true);
        EXPECT_TRUE(harness.Quit());
    }

    CDocument* Open(int index) {
        WKGandlerParam param(nullptr);
        param.WithOptionAsZKFilePath("DocPath", ZKFilePath(scores[index].c_str()));
        EXPECT_EQ(WKGandler::sShared.DoCmd_DocumentOpen(param, true), 0);
        for (WKDocument* document : WKDocumentMgr::sShared.Documents()) {
            if (document->FilePath() == ZKFilePath(scores[index].c_str())) {
                return dynamic_cast<CDocument*>(document);
            }
        }
        return nullptr;
    }
    // Makes the document the active one, as its window's activation does, and lets the rubric's
    // next pass see it; waits until its sound is ready.
    void Activate(CDocument* document) {
        WKDocumentMgr::sShared.SetActiveDocument(document);
        EXPECT_TRUE(harness.WaitFor("the rubric to follow the document, its sound ready", [&] {
            return document->AudioSource()->Player().IsValidSoundFile() &&
                   rubric->GetCurrentPlayer() == &document->AudioSource()->Player();
        }));
    }
    // One application tick: the idle passes, the rubric's among them.
    void Pass() { harness.Tick(); }
    // Plays blocks of the device, with the idle passes that feed the sound's loader between.
    void Play(unsigned int blocks) {
        for (unsigned int done = 0; done < blocks; done += 4) {
            ASSERT_TRUE(device->Step(4));
            Pass();
        }
    }

    AppHarness harness;
    std::string sound;
    std::vector<std::string> scores;
    CAudioNullDeviceType* device = nullptr;
    CRubricPlayer* rubric = nullptr;
    CRubricWindow* window = nullptr;
    Events events;
};

}  // namespace

TEST(AppRubricPlayer, DrivesTheActiveScoresPlayerWithItsButtonsAndKeys) {
    PlayerApp app;
    ASSERT_NE(app.device, nullptr);
    ASSERT_NE(app.rubric, nullptr);
    ASSERT_NE(app.window, nullptr);
    ASSERT_TRUE(app.window->isShowing());
    CDocument* score = app.Open(0);
    ASSERT_NE(score, nullptr);
    app.Activate(score);
    WKSoundPlayer& player = score->AudioSource()->Player();
    CRubricPlayer& rubric = *app.rubric;
    EXPECT_EQ(rubric.StatusLabel().getText(), ZK2JCString(player.GetStatusName()));
    EXPECT_TRUE(rubric.InfoButton().isVisible());
    EXPECT_EQ(rubric.TimeLabel().getText(), juce::String("0:00:00.000"));

    // Play: the device plays the file's frames, channel for channel.
    app.Play(8);
    app.device->ClearCapture();
    app.events.Click(rubric.PlayButton());
    EXPECT_TRUE(player.IsUserPlay());
    app.Play(160);
    {
        const std::vector<float> left = app.device->CapturedFrames(0);
        const std::vector<float> right = app.device->CapturedFrames(1);
        ASSERT_GT(left.size(), 160u * 200u);
        const long start = FindStart(left, kLeftHz, kFadeFrames);
        ASSERT_GE(start, 0);
        EXPECT_EQ(FindStart(right, kRightHz, kFadeFrames), start);
        double worst = 0.0;
        for (size_t i = kFadeFrames; i + static_cast<size_t>(start) < left.size(); ++i) {
            worst = std::max(worst, static_cast<double>(std::fabs(left[start + i] - ToneSample(kLeftHz, i))));
            worst = std::max(worst, static_cast<double>(std::fabs(right[start + i] - ToneSample(kRightHz, i))));
        }
        EXPECT_LT(worst, 1e-5);
    }
    EXPECT_NE(rubric.TimeLabel().getText(), juce::String("0:00:00.000"));
    {
        JCPushButton stop(kJCImage_PlayerStop, 0);
        stop.setSize(rubric.PlayButton().getWidth(), rubric.PlayButton().getHeight());
        EXPECT_TRUE(SameImage(rubric.PlayButton().createComponentSnapshot(stop.getLocalBounds()),
                              stop.createComponentSnapshot(stop.getLocalBounds())));
    }
    for (int c = 0; c < 2; ++c) EXPECT_GT(rubric.LevelMeter(c).getEnergyLevel(), 0.1) << c;

    // Channel 1 off: after its fade output 1 is silent, its meter empties and output 0 plays on.
    app.events.Click(rubric.ChannelButton(1));
    EXPECT_TRUE(player.IsUserMutedChannel(1));
    EXPECT_FALSE(player.IsUserMutedChannel(0));
    EXPECT_TRUE(rubric.ChannelButton(1).getZuttonImage() == kJCImage_PlayerChannOff);
    EXPECT_TRUE(rubric.ChannelButton(0).getZuttonImage() == kJCImage_PlayerChannOn);
    app.Play(40);
    app.device->ClearCapture();
    app.Play(40);
    {
        const std::vector<float> left = app.device->CapturedFrames(0);
        const std::vector<float> right = app.device->CapturedFrames(1);
        ASSERT_EQ(right.size(), left.size());
        EXPECT_GT(MaxAbs(left, 0), 0.45);
        EXPECT_EQ(MaxAbs(right, 0), 0.0);
        ExpectFileFromSomeFrame(left, kLeftHz);
    }
    EXPECT_EQ(rubric.LevelMeter(1).getEnergyLevel(), 0.0);
    EXPECT_GT(rubric.LevelMeter(0).getEnergyLevel(), 0.1);
    // Back on: both outputs play the file again, at the same frame.
    app.events.Click(rubric.ChannelButton(1));
    EXPECT_FALSE(player.IsUserMutedChannel(1));
    app.Play(12);
    app.device->ClearCapture();
    app.Play(20);
    ExpectBothOutputsPlayTheFileInStep(*app.device);

    // Alt-clicks on channel 1 mute all sixteen, silencing both outputs while the player plays on,
    // then unmute them.
    app.events.Click(rubric.ChannelButton(1), juce::ModifierKeys::altModifier);
    for (uint32_t c = 0; c < 16; ++c) EXPECT_TRUE(player.IsUserMutedChannel(c)) << c;
    EXPECT_TRUE(rubric.ChannelButton(0).getZuttonImage() == kJCImage_PlayerChannOff);
    app.Play(12);
    app.device->ClearCapture();
    app.Play(20);
    EXPECT_TRUE(player.IsUserPlay());
    for (int c = 0; c < 2; ++c) {
        const std::vector<float> output = app.device->CapturedFrames(c);
        EXPECT_FALSE(output.empty()) << c;
        EXPECT_EQ(MaxAbs(output, 0), 0.0) << c;
    }
    app.events.Click(rubric.ChannelButton(1), juce::ModifierKeys::altModifier);
    for (uint32_t c = 0; c < 16; ++c) EXPECT_FALSE(player.IsUserMutedChannel(c)) << c;
    app.Play(12);
    app.device->ClearCapture();
    app.Play(20);
    ExpectBothOutputsPlayTheFileInStep(*app.device);
    // An Alt-click on the loop button while looping is off leaves it off; a plain one sets it.
    EXPECT_FALSE(player.IsUserLoop());
    app.events.Click(rubric.LoopButton(), juce::ModifierKeys::altModifier);
    EXPECT_FALSE(player.IsUserLoop());
    EXPECT_TRUE(rubric.LoopButton().getZuttonImage() == kJCImage_PlayerLoopOff);
    app.events.Click(rubric.LoopButton());
    EXPECT_TRUE(player.IsUserLoop());
    EXPECT_TRUE(rubric.LoopButton().getZuttonImage() == kJCImage_PlayerLoopOn);
    app.events.Click(rubric.LoopButton());
    EXPECT_FALSE(player.IsUserLoop());
    EXPECT_TRUE(rubric.LoopButton().getZuttonImage() == kJCImage_PlayerLoopOff);

    // Stopped, then Shift-Space on the rubric plays at half speed.
    app.events.Click(rubric.PlayButton());
    EXPECT_FALSE(player.IsUserPlay());
    app.Play(8);
    EXPECT_TRUE(rubric.PlayButton().getZuttonImage() == kJCImage_PlayerStart);
    EXPECT_EQ(rubric.LevelMeter(0).getEnergyLevel(), 0.0);
    // A click on the rubric where it has no control gives it the keyboard focus.
    app.events.Click(rubric, {}, juce::Point<int>(4, 26));
    EXPECT_FALSE(player.IsUserLoop());
    EXPECT_TRUE(rubric.hasKeyboardFocus(false));
    EXPECT_TRUE(app.events.Key(*app.window, juce::KeyPress(juce::KeyPress::spaceKey,
                                                           juce::ModifierKeys::shiftModifier, ' ')));
    EXPECT_TRUE(player.IsUserPlay());
    EXPECT_EQ(player.GetUserSpeed(), 0.5);
    app.Play(8);
    app.device->ClearCapture();
    app.Play(160);
    EXPECT_EQ(rubric.SpeedLabel().getText(), juce::String("Spd+0.500"));
    EXPECT_EQ(rubric.SpeedLabel().findColour(juce::Label::textColourId),
              juce::Colour(255, 0, 0));
    EXPECT_NEAR(CrossingsPerSecond(app.device->CapturedFrames(0), 0), 220.0, 6.0);
    // Return goes back to the beginning.
    EXPECT_GT(player.GetUserTime(), 0.2);
    EXPECT_TRUE(app.events.Key(*app.window, juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_LT(player.GetUserTime(), 0.05);
    EXPECT_EQ(rubric.TimeLabel().getText(), CRubricPlayer::TimeText(player.GetUserTime()));
    // Space alone stops; another plays at speed 1.
    EXPECT_TRUE(app.events.Key(*app.window, juce::KeyPress(juce::KeyPress::spaceKey, {}, ' ')));
    EXPECT_FALSE(player.IsUserPlay());
    EXPECT_TRUE(app.events.Key(*app.window, juce::KeyPress(juce::KeyPress::spaceKey, {}, ' ')));
    EXPECT_TRUE(player.IsUserPlay());
    EXPECT_EQ(player.GetUserSpeed(), 1.0);
    app.Play(8);
    EXPECT_EQ(rubric.SpeedLabel().getText(), juce::String("Spd+1.00"));
    EXPECT_EQ(rubric.SpeedLabel().findColour(juce::Label::textColourId), juce::Colours::black);
    // Other keys go on to the window.
    EXPECT_FALSE(rubric.keyPressed(juce::KeyPress('x')));

    // The information shows the format until the first pass after 2 s.
    const juce::String name = ZK2JCString(player.GetStatusName());
    sNow = 2000.0;
    app.events.Click(rubric.InfoButton());
    EXPECT_TRUE(rubric.IsInformationShown());
    EXPECT_EQ(rubric.StatusLabel().getText(), ZK2JCString(player.GetStatusInfo()));
    EXPECT_NE(rubric.StatusLabel().getText(), name);
    for (const double now : {2001.0, 2001.99, 2002.0}) {
        sNow = now;
        app.Pass();
        EXPECT_EQ(rubric.StatusLabel().getText(), ZK2JCString(player.GetStatusInfo())) << now;
    }
    sNow = 2002.01;
    app.Pass();
    EXPECT_EQ(rubric.StatusLabel().getText(), name);
    EXPECT_FALSE(rubric.IsInformationShown());

    // The picture, while it plays.
    app.Play(8);
    SavePicture(*app.window, "rubric_player_playing");
    app.events.Click(rubric.PlayButton());
    EXPECT_FALSE(player.IsUserPlay());
}

TEST(AppRubricPlayer, FollowsTheActiveScoreAndDropsAClosedOne) {
    PlayerApp app;
    ASSERT_NE(app.rubric, nullptr);
    CDocument* a = app.Open(0);
    CDocument* b = app.Open(1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    WKSoundPlayer& playerA = a->AudioSource()->Player();
    WKSoundPlayer& playerB = b->AudioSource()->Player();
    app.Activate(a);
    playerA.SetUserPlay(true);
    playerB.SetUserPlay(true);
    app.Play(8);

    // Shown: activating the second stops the first.
    app.Activate(b);
    EXPECT_FALSE(playerA.IsUserPlay());
    EXPECT_TRUE(playerB.IsUserPlay());

    // Hidden: the rubric follows nothing and stops nothing.
    CRubrics::sShared.SetVisible(CRubrics::kPlayer, false);
    app.Pass();
    EXPECT_EQ(app.rubric->GetCurrentPlayer(), nullptr);
    playerA.SetUserPlay(true);
    WKDocumentMgr::sShared.SetActiveDocument(a);
    app.Play(8);
    EXPECT_TRUE(playerA.IsUserPlay());
    EXPECT_TRUE(playerB.IsUserPlay());
    EXPECT_EQ(app.rubric->GetCurrentPlayer(), nullptr);

    // Shown again: it follows the active one, A, and B plays on.
    CRubrics::sShared.SetVisible(CRubrics::kPlayer, true);
    app.Activate(a);
    EXPECT_TRUE(playerA.IsUserPlay());
    EXPECT_TRUE(playerB.IsUserPlay());

    // A playing Score closes: before the next pass, nothing reaches its freed player.
    WKGandlerParam close(a);
    EXPECT_EQ(WKGandler::sShared.DoCmd_DocumentClose(close, true), 0);
    EXPECT_EQ(app.rubric->GetCurrentPlayer(), nullptr);
    EXPECT_EQ(app.rubric->GetCurrentScoreWindow(), nullptr);
    EXPECT_EQ(app.rubric->StatusLabel().getText(), juce::String("No Sound"));
    app.events.Click(app.rubric->PlayButton());
    app.events.Click(app.rubric->ChannelButton(0));
    app.rubric->SpeedSlider().setValue(2.0, juce::sendNotificationSync);
    app.rubric->VolumeSlider().setValue(-6.0, juce::sendNotificationSync);
    EXPECT_FALSE(app.rubric->keyPressed(juce::KeyPress(juce::KeyPress::spaceKey)));
    // The next pass follows what is active now; B plays on all the while.
    WKDocumentMgr::sShared.SetActiveDocument(b);
    app.Pass();
    EXPECT_EQ(app.rubric->GetCurrentPlayer(), &playerB);
    EXPECT_TRUE(playerB.IsUserPlay());
    playerB.SetUserPlay(false);
}

// Ctrl+Alt pressed in the Score's time ruler, dragged (its first move away from the press) past
// the ruler's end, far beyond the sound's three seconds, held there, then released there: the
// player's time follows towards the pointer but never passes the sound's end, neither while the
// scrub moves on towards where the pointer rests nor after the release; it rests at the end.
TEST(AppRubricPlayer, AScrubDraggedPastTheEndStaysWithinTheSound) {
    PlayerApp app;
    ASSERT_NE(app.device, nullptr);
    CDocument* score = app.Open(0);
    ASSERT_NE(score, nullptr);
    app.Activate(score);
    WKSoundPlayer& player = score->AudioSource()->Player();
    const double duration = player.SoundDuration();
    ASSERT_EQ(duration, kSeconds);
    auto* body = dynamic_cast<CSWindow*>(score->GetDocWindow()->GetBody());
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->GetScoreWindBox(0), nullptr);
    JCRulebar& ruler = body->GetScoreWindBox(0)->GetTimeRuler();
    ASSERT_TRUE(app.harness.WaitFor("the time ruler on screen",
                                    [&] { return ruler.isShowing() && ruler.getWidth() > 100; }));
    const auto secondsAt = [&ruler](int x) {
        double begin = 0.0;
        double end = 0.0;
        ruler.GetMapRange(&begin, &end);
        return ruler.GetRulebarStyle().FuncMapToRulerUnit(begin +
                                                          x * (end - begin) / ruler.getWidth());
    };
    const int y = ruler.getHeight() / 2;
    const int press = ruler.getWidth() / 8;
    const int past = ruler.getWidth() + 800;
    ASSERT_LT(secondsAt(press + 30), duration);
    ASSERT_GT(secondsAt(past), duration + 1.0) << "the pointer goes far past the sound's end";

    // The time after each stretch of blocks, the furthest kept.
    double furthest = player.GetUserTime();
    const auto playBlocks = [&](unsigned int blocks) {
        for (unsigned int done = 0; done < blocks; done += 4) {
            ASSERT_TRUE(app.device->Step(4));
            app.Pass();
            furthest = std::max(furthest, player.GetUserTime());
        }
    };
    const juce::ModifierKeys keys(juce::ModifierKeys::commandModifier |
                                  juce::ModifierKeys::altModifier);
    ASSERT_NO_FATAL_FAILURE(app.events.Mouse(ruler, {press, y}, keys, true));
    ASSERT_TRUE(player.IsUserScrub());
    ASSERT_NO_FATAL_FAILURE(app.events.Mouse(ruler, {press + 30, y}, keys, true));
    ASSERT_NO_FATAL_FAILURE(playBlocks(8));
    for (const int x : {ruler.getWidth() - 2, ruler.getWidth() + 200, past}) {
        ASSERT_NO_FATAL_FAILURE(app.events.Mouse(ruler, {x, y}, keys, true));
        ASSERT_NO_FATAL_FAILURE(playBlocks(4));
    }
    // Held there: the scrub moves on until it rests.
    double latest = -1.0;
    EXPECT_TRUE(app.harness.WaitFor("the scrub at rest", [&] {
        playBlocks(4);
        const bool still = player.GetUserTime() == latest;
        latest = player.GetUserTime();
        return still;
    }));
    EXPECT_LE(furthest, duration);
    EXPECT_EQ(player.GetUserTime(), duration);
    EXPECT_TRUE(player.IsUserScrub());
    body->GetScoreWindBox(0)->GetRendLayer()->ImmediateRefresh(kCBRendStateHilite, false);
    SavePicture(*score->GetDocWindow(), "score_scrub_past_the_end");

    // Released past the end: the scrub ends where it stands, and the blocks after leave it there.
    ASSERT_NO_FATAL_FAILURE(app.events.Mouse(ruler, {past + 40, y}, keys, false));
    EXPECT_FALSE(player.IsUserScrub());
    ASSERT_NO_FATAL_FAILURE(playBlocks(40));
    EXPECT_LE(furthest, duration);
    EXPECT_EQ(player.GetUserTime(), duration);
    EXPECT_TRUE(app.harness.WaitFor("the rubric to show where the scrub ended", [&] {
        return app.rubric->TimeLabel().getText() == CRubricPlayer::TimeText(duration);
    })) << app.rubric->TimeLabel().getText();
}

// Play from the rubric's button run to the end of the sound: once the rubric shows the stop, its
// time is the time the player stopped at, the sound's end, not the time of its last pass while
// playing.
TEST(AppRubricPlayer, PlayRunToTheEndShowsTheTimeItStoppedAt) {
    PlayerApp app;
    ASSERT_NE(app.device, nullptr);
    ASSERT_NE(app.rubric, nullptr);
    CDocument* score = app.Open(0);
    ASSERT_NE(score, nullptr);
    app.Activate(score);
    WKSoundPlayer& player = score->AudioSource()->Player();
    CRubricPlayer& rubric = *app.rubric;
    app.events.Click(rubric.PlayButton());
    ASSERT_TRUE(player.IsUserPlay());
    EXPECT_TRUE(app.harness.WaitFor("the play to reach the end",
                                    [&] { return app.device->Step(4) && !player.IsUserPlay(); }));
    EXPECT_EQ(player.GetUserTime(), kSeconds);
    JCPushButton start(kJCImage_PlayerStart, 0);
    start.setSize(rubric.PlayButton().getWidth(), rubric.PlayButton().getHeight());
    const juce::Image stopped = start.createComponentSnapshot(start.getLocalBounds());
    EXPECT_TRUE(app.harness.WaitFor("the rubric to show the stop", [&] {
        return SameImage(rubric.PlayButton().createComponentSnapshot(start.getLocalBounds()),
                         stopped);
    }));
    EXPECT_EQ(rubric.TimeLabel().getText(), juce::String("0:00:03.000"));
    SavePicture(*app.window, "rubric_player_stopped_at_the_end");
}
