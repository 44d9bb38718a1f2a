// The score window in the running application: a new Zonogram takes the sound the user chooses,
// shows it in its info bar and splits by channel; its pictures in the normal and the full-screen
// mode with the toolbar; its properties dialog, cancelled and confirmed. One case a process.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CApplication.h"
#include "app/CDocWindow.h"
#include "app/CDocument.h"
#include "app/rubrics/CRubrics.h"
#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/prefs/WKDocPrefs.h"
#include "kernel/values/ZKValueHelpers.h"
#include "kernel/values/ZKDictionary.h"
#include "sound/player/WKAudioSource.h"
#include "sound/player/WKSoundPlayer.h"
#include "tests/app/AppHarness.h"
#include "tests/kernel/FileTestSupport.h"
#include "views/dialogs/CSPanelPref.h"
#include "views/score/CSInfoBar.h"
#include "views/score/CSRendCtrl.h"
#include "views/score/CSRendLayer.h"
#include "views/score/CSToolBar.h"
#include "views/score/CSWindBox.h"
#include "views/score/CSWindow.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/idle/JCIdlingCenter.h"

namespace fs = std::filesystem;

namespace {

double sNowMicroseconds = 0.0;
double TestClock() {
    return sNowMicroseconds;
}

// One application tick after the documents' idle period has passed.
void IdleOnce(AppHarness& harness) {
    sNowMicroseconds += 1000.0 * (CDocument::kIdlePeriodMs + 10);
    harness.Tick();
}

// A 16-bit stereo WAV: 440 Hz on the left, 660 Hz on the right, at half scale.
bool WriteStereoSineWav(const std::string& path, double seconds) {
    const int rate = 44100;
    const auto frames = static_cast<sf_count_t>(seconds * rate);
    std::vector<short> samples(static_cast<size_t>(frames) * 2);
    for (sf_count_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        samples[static_cast<size_t>(2 * i)] =
            static_cast<short>(16383.0 * std::sin(2.0 * M_PI * 440.0 * t));
        samples[static_cast<size_t>(2 * i + 1)] =
            static_cast<short>(16383.0 * std::sin(2.0 * M_PI * 660.0 * t));
    }
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    const sf_count_t written = sf_writef_short(file, samples.data(), frames);
    sf_close(file);
    return written == frames;
}

std::string SaveBodyPicture(juce::Component& body, const std::string& name) {
    fs::create_directories(ZONO_SCREENSHOT_DIR);
    const std::string path = std::string(ZONO_SCREENSHOT_DIR) + "/" + name + ".png";
    fs::remove(path);
    const juce::Image image = body.createComponentSnapshot(body.getLocalBounds(), true);
    juce::FileOutputStream stream{juce::File(path)};
    juce::PNGImageFormat png;
    EXPECT_TRUE(stream.openedOk() && png.writeImageToStream(image, stream)) << path;
    return path;
}

// The pixel at the centre of the component, in the picture of the body.
juce::Colour CentreOf(const juce::Image& image, const juce::Component& body,
                      const juce::Component& part) {
    const juce::Point<int> at = body.getLocalPoint(&part, part.getLocalBounds().getCentre());
    return image.getPixelAt(at.x, at.y);
}

// A press and a release of the left button at the centre of the component, as JUCE delivers a
// click.
void ClickCentre(juce::Component& component) {
    const juce::Point<float> at = component.getLocalBounds().getCentre().toFloat();
    const juce::Time now = juce::Time::getCurrentTime();
    const auto event = [&](juce::ModifierKeys mods) {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                &component, &component, now, at, now, 1, false);
    };
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    component.mouseDown(event(left));
    component.mouseUp(event(left));
}

bool IsDark(juce::Colour c) {
    return c.getRed() < 40 && c.getGreen() < 40 && c.getBlue() < 40;
}

bool IsLightGrey(juce::Colour c) {
    return c.getRed() > 150 && c.getGreen() > 150 && c.getBlue() > 150 &&
           std::abs(c.getRed() - c.getBlue()) < 30;
}

TEST(AppScoreWindow, ANewZonogramTakesTheChosenSoundShowsItAndSplitsByChannel) {
    PrepareHarnessFolders();
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    harness.Tick(4);
    JCIdlingCenter::sShared.setClock(TestClock);
    TestFolder folder;
    const std::string sound = folder / "stereo-sine.wav";
    ASSERT_TRUE(WriteStereoSineWav(sound, 2.0));

    WKGandlerParam param(nullptr);
    ASSERT_EQ(WKGandler::sShared.DoCmd_DocumentNewScore(param, true), 0);
    CDocument* document = harness.App().GetActiveDocument();
    ASSERT_NE(document, nullptr);
    CDocWindow* window = document->GetDocWindow();
    ASSERT_NE(window, nullptr);
    auto* body = dynamic_cast<CSWindow*>(window->GetBody());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(harness.App().GetActiveWindowScore(), body);

    harness.Responder().AnswerOpenFiles({juce::File(sound)});
    IdleOnce(harness);
    ASSERT_EQ(harness.Responder().Questions().size(), 1u);
    EXPECT_EQ(harness.Responder().Last().title, "Choose a Sound File");

    WKSoundPlayer* player = body->GetPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsValidSoundFile());
    const juce::String info = ZK2JCString(player->GetStatusNameAndTime());
    EXPECT_TRUE(info.contains("stereo-sine")) << info;
    // The info bar shows the sound's name and duration once no process shows its progress.
    for (int i = 0; i < 400 && body->IsProcessRunning(); ++i) {
        IdleOnce(harness);
        juce::Thread::sleep(5);
    }
    IdleOnce(harness);
    EXPECT_FALSE(body->GetInfoBar().IsProgressShown());
    EXPECT_EQ(body->GetInfoBar().GetInfoLabel().getText(), info);

    // A new time selection reaches the player too.
    body->SetTimeSelection({0.5, 1.25});
    EXPECT_EQ(player->GetTimeSelection().begin, 0.5);
    EXPECT_EQ(player->GetTimeSelection().end, 1.25);
    EXPECT_EQ(document->Prefs().Gui_TimeSelection, (ZGInterval{0.5, 1.25}));

    // The position moved while stopped (Return: to the selection's start) redraws the views once.
    ASSERT_TRUE(player->SetUserTime(1.5));
    IdleOnce(harness);
    const unsigned int redraws = body->GetFullRedrawCount();
    EXPECT_TRUE(body->OnKeyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(player->GetUserTime(), 0.5);
    IdleOnce(harness);
    IdleOnce(harness);
    EXPECT_EQ(body->GetFullRedrawCount(), redraws + 1);

    // Two channels: three boxes, the mix and each channel.
    EXPECT_TRUE(body->CanMenuCommand(kWKCmdID_ViewWindBoxSplitAutomatic));
    EXPECT_TRUE(body->DoMenuCommand(kWKCmdID_ViewWindBoxSplitAutomatic));
    EXPECT_EQ(body->GetWindBoxCount(), 3);
    EXPECT_EQ(document->ModifiedLevel(), kWKModifiedStrong);

    EXPECT_TRUE(harness.Quit(0x2000));
}

TEST(AppScoreWindow, ThePropertiesCommandOpensTheDialogAndTakesOnlyAConfirmedEdit) {
    PrepareHarnessFolders();
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    harness.Tick(4);
    JCIdlingCenter::sShared.setClock(TestClock);

    WKGandlerParam param(nullptr);
    ASSERT_EQ(WKGandler::sShared.DoCmd_DocumentNewScore(param, true), 0);
    CDocument* document = harness.App().GetActiveDocument();
    ASSERT_NE(document, nullptr);
    CDocWindow* window = document->GetDocWindow();
    ASSERT_NE(window, nullptr);
    auto* body = dynamic_cast<CSWindow*>(window->GetBody());
    ASSERT_NE(body, nullptr);
    harness.Responder().Cancel(QuestionKind::kOpenFiles);
    IdleOnce(harness);
    IdleOnce(harness);
    ASSERT_EQ(harness.Responder().Questions().size(), 1u);
    ASSERT_FALSE(document->IsModified());
    const std::string title(document->Prefs().Comment_Title.c_str());

    // The window offers the command, and the toolbar's button with it.
    juce::ApplicationCommandInfo info(kWKCmdID_DocumentShowProperties);
    window->getCommandInfo(kWKCmdID_DocumentShowProperties, info);
    EXPECT_TRUE((info.flags & juce::ApplicationCommandInfo::isDisabled) == 0);
    JCPushButton& button =
        body->GetToolBar().GetCommands().GetButton(CSToolBarCommands::kProperties);
    EXPECT_TRUE(button.isEnabled());

    // Cancelled after a new title was typed: nothing reaches the document.
    harness.Responder().AnswerDialog([](juce::Component& content) {
        auto& main = dynamic_cast<CSPanelPrefMain&>(content);
        main.CommentsTab().TitleField().setText("Bells at dusk", false);
        EXPECT_TRUE(ClickButtonNamed(content, "Cancel"));
        return main.Result();
    });
    EXPECT_TRUE(window->perform(
        juce::ApplicationCommandTarget::InvocationInfo(kWKCmdID_DocumentShowProperties)));
    ASSERT_EQ(harness.Responder().Questions().size(), 2u);
    EXPECT_EQ(harness.Responder().Last().kind, QuestionKind::kDialog);
    EXPECT_EQ(harness.Responder().Last().title, "Score Properties");
    EXPECT_EQ(std::string(document->Prefs().Comment_Title.c_str()), title);
    EXPECT_FALSE(document->IsModified());
    IdleOnce(harness);
    EXPECT_FALSE(document->IsModified());

    // Confirmed with the new title, from the toolbar's button: the document takes the title and
    // is modified.
    harness.Responder().AnswerDialog([](juce::Component& content) {
        auto& main = dynamic_cast<CSPanelPrefMain&>(content);
        main.CommentsTab().TitleField().setText("Bells at dusk", false);
        EXPECT_TRUE(ClickButtonNamed(content, "Ok"));
        return main.Result();
    });
    ClickCentre(button);
    ASSERT_EQ(harness.Responder().Questions().size(), 3u);
    EXPECT_EQ(harness.Responder().Last().title, "Score Properties");
    EXPECT_EQ(std::string(document->Prefs().Comment_Title.c_str()), "Bells at dusk");
    EXPECT_EQ(document->ModifiedLevel(), kWKModifiedStrong);
    IdleOnce(harness);
    EXPECT_EQ(std::string(document->Prefs().Comment_Title.c_str()), "Bells at dusk");
    EXPECT_TRUE(document->IsModified());

    // The dialog opens on the title kept, and a cancel now leaves it.
    harness.Responder().AnswerDialog([](juce::Component& content) {
        auto& main = dynamic_cast<CSPanelPrefMain&>(content);
        EXPECT_EQ(main.CommentsTab().TitleField().getText(), "Bells at dusk");
        EXPECT_TRUE(ClickButtonNamed(content, "Cancel"));
        return main.Result();
    });
    EXPECT_TRUE(body->DoMenuCommand(kWKCmdID_DocumentShowProperties));
    EXPECT_EQ(std::string(document->Prefs().Comment_Title.c_str()), "Bells at dusk");
    EXPECT_EQ(harness.Responder().AnswersLeft(), 0u);

    EXPECT_TRUE(harness.Quit(0x2000));
}

TEST(AppScoreWindow, ASavedScoreReopensWithItsBoxesRatiosAndSeparators) {
    PrepareHarnessFolders();
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    harness.Tick(4);
    TestFolder folder;
    const std::string path = folder / "boxes.zks";

    WKGandlerParam param(nullptr);
    ASSERT_EQ(WKGandler::sShared.DoCmd_DocumentNewScore(param, true), 0);
    CDocument* document = harness.App().GetActiveDocument();
    ASSERT_NE(document, nullptr);
    harness.Responder().Cancel(QuestionKind::kOpenFiles);
    IdleOnce(harness);
    auto* body = dynamic_cast<CSWindow*>(document->GetDocWindow()->GetBody());
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(body->DoWindBoxSplitNBox(3));
    ASSERT_EQ(body->GetWindBoxCount(), 3);
    // The second box with its own ratio and separator; the others keep theirs.
    const double ratios[3] = {0.5, 0.3, 0.2};
    for (int i = 0; i < 3; ++i) body->GetWindBox(i)->SetRatio(ratios[i]);
    ZKDictionary second;
    body->GetWindBox(1)->GrabUserSettingsFromWindBox(&second);
    second.SetValue("SepPos", ZKValueSetasSInt(300));
    body->GetWindBox(1)->ApplyUserSettingsToWindBox(second);
    ASSERT_EQ(static_cast<CSWindBox*>(body->GetWindBox(1))->GetSepPos(), 300);

    bool cancelled = true;
    ASSERT_EQ(document->DoDocumentSaveAs(ZKFilePath(path.c_str()), 0, &cancelled), 0);
    EXPECT_FALSE(cancelled);
    {
        WKGandlerParam close(document);
        ASSERT_EQ(WKGandler::sShared.DoCmd_DocumentClose(close, false), 0);
    }
    harness.Tick(4);
    {
        WKGandlerParam open(nullptr);
        open.WithOptionAsZKFilePath("DocPath", ZKFilePath(path.c_str()));
        ASSERT_EQ(WKGandler::sShared.DoCmd_DocumentOpen(open, true), 0);
    }
    harness.Tick(4);
    document = harness.App().GetActiveDocument();
    ASSERT_NE(document, nullptr);
    body = dynamic_cast<CSWindow*>(document->GetDocWindow()->GetBody());
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->GetWindBoxCount(), 3);
    const int separators[3] = {CSWindBox::kDefaultSepPos, 300, CSWindBox::kDefaultSepPos};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(body->GetWindBox(i)->GetRatio(), ratios[i], 1e-9) << i;
        EXPECT_EQ(static_cast<CSWindBox*>(body->GetWindBox(i))->GetSepPos(), separators[i]) << i;
    }
    EXPECT_TRUE(harness.Quit(0x2000));
}

TEST(AppScoreWindow, PicturesOfTheWindowShowItsPartsInModeZeroAndTwo) {
    PrepareHarnessFolders();
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    harness.Tick(4);
    JCIdlingCenter::sShared.setClock(TestClock);
    TestFolder folder;
    const std::string sound = folder / "stereo-sine.wav";
    ASSERT_TRUE(WriteStereoSineWav(sound, 2.0));

    WKGandlerParam param(nullptr);
    ASSERT_EQ(WKGandler::sShared.DoCmd_DocumentNewScore(param, true), 0);
    CDocument* document = harness.App().GetActiveDocument();
    ASSERT_NE(document, nullptr);
    auto* body = dynamic_cast<CSWindow*>(document->GetDocWindow()->GetBody());
    ASSERT_NE(body, nullptr);
    harness.Responder().AnswerOpenFiles({juce::File(sound)});
    IdleOnce(harness);
    for (int i = 0; i < 400 && body->IsProcessRunning(); ++i) {
        IdleOnce(harness);
        juce::Thread::sleep(5);
    }
    document->GetDocWindow()->setSize(1000, 640);
    for (int i = 0; i < 3; ++i) IdleOnce(harness);

    const juce::Image picture = body->createComponentSnapshot(body->getLocalBounds(), true);
    SaveBodyPicture(*body, "score_window");
    CSWindBox* box = body->GetScoreWindBox(0);
    ASSERT_NE(box, nullptr);
    // The select tool is pressed; the view is the score's black; the column light.
    EXPECT_TRUE(body->GetToolBar().GetCursors().GetButton(kCSToolModeSelect).isZuttonBlocked());
    EXPECT_TRUE(IsDark(CentreOf(picture, *body, *box->GetRendLayer())));
    EXPECT_TRUE(IsLightGrey(CentreOf(picture, *body, body->GetToolBar())));
    // With the sound, the processes may start: the toolbar offers them.
    EXPECT_TRUE(body->GetToolBar()
                    .GetCommands()
                    .GetButton(CSToolBarCommands::kProcesses)
                    .isEnabled());
    for (juce::Component* part :
         std::vector<juce::Component*>{&box->GetTimeRuler(), &box->GetFreqRuler(),
                                       &box->GetViewScrollbarX(), &box->GetViewScrollbarY(),
                                       &box->GetButton(CSBoxButton::kZoomInX), box->GetRendCtrl(),
                                       box->GetRendLayer()}) {
        EXPECT_TRUE(part->isShowing());
        EXPECT_FALSE(part->getBounds().isEmpty());
    }
    EXPECT_TRUE(body->GetInfoBar().GetInfoLabel().getText().contains("stereo-sine"));

    body->SetFullScreenMode(2);
    for (int i = 0; i < 3; ++i) IdleOnce(harness);
    const juce::Image full = body->createComponentSnapshot(body->getLocalBounds(), true);
    SaveBodyPicture(*body, "score_window_mode2");
    EXPECT_FALSE(box->GetRendCtrl()->isVisible());
    EXPECT_EQ(box->GetRendLayer()->getX(), 0);
    EXPECT_TRUE(IsDark(CentreOf(full, *body, *box->GetRendLayer())));
    EXPECT_TRUE(body->GetToolBar().isVisible());
    body->SetFullScreenMode(0);
    EXPECT_FALSE(document->GetDocWindow()->IsFullScreen());

    // F7's command fills the display with the layers alone and holds the rubrics; again, back.
    EXPECT_TRUE(body->DoMenuCommand(kWKCmdID_ZiewFSModeToggle));
    EXPECT_TRUE(document->GetDocWindow()->IsFullScreen());
    EXPECT_FALSE(body->GetToolBar().isVisible());
    EXPECT_EQ(box->getY(), 0);
    EXPECT_EQ(CRubrics::sShared.HoldVisibility(), 2);
    CRubrics::sShared.RestoreVisibility();
    EXPECT_TRUE(body->DoMenuCommand(kWKCmdID_ZiewFSModeToggle));
    EXPECT_FALSE(document->GetDocWindow()->IsFullScreen());
    EXPECT_EQ(CRubrics::sShared.GetHoldCount(), 0);

    // Closed in full screen, the window leaves no hold behind.
    EXPECT_TRUE(body->DoMenuCommand(kWKCmdID_ZiewFSModeLayersOnly));
    EXPECT_TRUE(harness.Quit(0x2000));
    EXPECT_EQ(CRubrics::sShared.HoldVisibility(), 1);
    CRubrics::sShared.RestoreVisibility();
}

}  // namespace
