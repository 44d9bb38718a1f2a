// The score window in the running application: a new Zonogram takes the sound the user chooses,
// shows it in its info bar and splits by channel; its pictures in the normal and the full-screen
// mode with the toolbar; its properties dialog, cancelled and confirmed; a symbol of each bundled
// class drawn inside its rectangle. One case a process.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/CApplication.h"
#include "app/CDocWindow.h"
#include "app/CDocument.h"
#include "app/rubrics/CRubrics.h"
#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocProcess.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKDocPrefs.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/layers/ZKObjectLayerMarker.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/plugin/ZKObject.h"
#include "objects/shapes/ZKObjectShape.h"
#include "sound/player/WKAudioSource.h"
#include "sound/player/WKSoundPlayer.h"
#include "tests/app/AppHarness.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/objects/BundleFolders.h"
#include "tree/core/ZKTree.h"
#include "tree/history/ZKTreeHistory.h"
#include "tree/nodes/ZKNode.h"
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

void PassIdlePeriod() {
    sNowMicroseconds += 1000.0 * (CDocument::kIdlePeriodMs + 10);
}

// One application tick after the documents' idle period has passed.
void IdleOnce(AppHarness& harness) {
    PassIdlePeriod();
    harness.Tick();
}

// The analysis that a Score's new sound starts, over: each of the harness's ticks comes after an
// idle period on the test's clock, so that the documents' idle calls run on every one.
::testing::AssertionResult WaitForAnalysisEnd(AppHarness& harness, const CSWindow& body) {
    return harness.WaitFor("the sound's analysis to end", [&] {
        if (!body.IsProcessRunning()) return true;
        PassIdlePeriod();
        return false;
    });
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

// A new Score made by its command: the active document and its window's Score body, or nulls.
struct NewScore {
    CDocument* document = nullptr;
    CSWindow* body = nullptr;
};
NewScore MakeNewScore(AppHarness& harness) {
    WKGandlerParam param(nullptr);
    if (WKGandler::sShared.DoCmd_DocumentNewScore(param, true) != 0) return {};
    CDocument* document = harness.App().GetActiveDocument();
    if (document == nullptr || document->GetDocWindow() == nullptr) return {};
    return {document, dynamic_cast<CSWindow*>(document->GetDocWindow()->GetBody())};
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
    ASSERT_TRUE(harness.WaitUntilStarted());
    JCIdlingCenter::sShared.setClock(TestClock);
    TestFolder folder;
    const std::string sound = folder / "stereo-sine.wav";
    ASSERT_TRUE(WriteStereoSineWav(sound, 2.0));

    auto [document, body] = MakeNewScore(harness);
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
    ASSERT_TRUE(WaitForAnalysisEnd(harness, *body));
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

    // Two channels: three boxes, the mix and each channel, by the command as the View menu sends
    // it to the Score's window in front.
    CDocWindow* window = document->GetDocWindow();
    juce::ApplicationCommandManager& commands = *harness.App().GetCommandManager();
    window->toFront(true);
    ASSERT_TRUE(harness.WaitFor("the Score's window to take its commands", [&] {
        juce::ApplicationCommandInfo split(kWKCmdID_ViewWindBoxSplitAutomatic);
        return commands.getTargetForCommand(kWKCmdID_ViewWindBoxSplitAutomatic, split) == window &&
               (split.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    }));
    ASSERT_TRUE(commands.invokeDirectly(kWKCmdID_ViewWindBoxSplitAutomatic, false));
    EXPECT_EQ(body->GetWindBoxCount(), 3);
    EXPECT_EQ(document->ModifiedLevel(), kWKModifiedStrong);
    IdleOnce(harness);
    // Each box's layer column shows the top of its list, the first one too, which was three
    // times as high before and had room to spare below the rows.
    for (unsigned int i = 0; i < 3; ++i) {
        const CBRendScale& scale = body->GetRendCtrl(i)->GetScale();
        EXPECT_EQ(scale.GetCurrentMapBounds().y1, scale.GetGlobalMapBounds().y1) << i;
    }
    const CBRendScale& first = body->GetRendCtrl(0u)->GetScale();
    EXPECT_LT(first.GetCurrentMapBounds().Height(), first.GetGlobalMapBounds().Height());
    SaveBodyPicture(*body, "score_split_automatically");

    EXPECT_TRUE(harness.Quit(0x2000));
}

TEST(AppScoreWindow, ThePropertiesCommandOpensTheDialogAndTakesOnlyAConfirmedEdit) {
    PrepareHarnessFolders();
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    JCIdlingCenter::sShared.setClock(TestClock);

    auto [document, body] = MakeNewScore(harness);
    ASSERT_NE(body, nullptr);
    CDocWindow* window = document->GetDocWindow();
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
    ASSERT_TRUE(harness.WaitUntilStarted());
    TestFolder folder;
    const std::string path = folder / "boxes.zks";

    auto [document, body] = MakeNewScore(harness);
    ASSERT_NE(body, nullptr);
    harness.Responder().Cancel(QuestionKind::kOpenFiles);
    IdleOnce(harness);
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
    {
        WKGandlerParam open(nullptr);
        open.WithOptionAsZKFilePath("DocPath", ZKFilePath(path.c_str()));
        ASSERT_EQ(WKGandler::sShared.DoCmd_DocumentOpen(open, true), 0);
    }
    document = harness.App().GetActiveDocument();
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(harness.WaitForSetup(*document));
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
    ASSERT_TRUE(harness.WaitUntilStarted());
    JCIdlingCenter::sShared.setClock(TestClock);
    TestFolder folder;
    const std::string sound = folder / "stereo-sine.wav";
    ASSERT_TRUE(WriteStereoSineWav(sound, 2.0));

    auto [document, body] = MakeNewScore(harness);
    ASSERT_NE(body, nullptr);
    harness.Responder().AnswerOpenFiles({juce::File(sound)});
    IdleOnce(harness);
    ASSERT_TRUE(WaitForAnalysisEnd(harness, *body));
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

// --- A symbol of each bundled class in a Score --------------------------------------------------

// The application's own bundles in its plug-in folder, beside the test bundle, as installed.
void InstallShapeBundles() {
    const std::string folder = TestRoot() + "app/Bundled/Plugins/";
    InstallBundle(ZK_NOTATION_PLUGIN_PATH, folder, "NotationPlugin");
    InstallBundle(ZK_RECTANGLE_PLUGIN_PATH, folder, "RectanglePlugin");
    InstallBundle(ZK_SPIRAL_PLUGIN_PATH, folder, "SpiralPlugin");
    InstallBundle(ZK_IMAGE_PLUGIN_PATH, folder, "ImagePlugin");
}

constexpr juce::uint32 kPictureColour = 0xffe08020;

bool WriteOneColourPng(const std::string& path, int width, int height) {
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), juce::Colour(kPictureColour));
    fs::remove(path);
    juce::FileOutputStream stream{juce::File(path)};
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream(image, stream);
}

// A symbol of the class, with its class's default looks and the properties, that fills the
// rectangle of the view (in the view's pixels), added as the layer's last child through the
// Score's tree handler as an edit adds it.
ZKObject* AddSymbolAt(WKDocument* score, ZKNode* layer, const CSRendLayer& view, const char* classID,
                      const juce::Rectangle<int>& pixels, const ZKDictionary& properties) {
    ZKObject* object = ZKNewWithArgsText<ZKObject>(ZKClassIDFromText(classID), "-default");
    EXPECT_NE(object, nullptr) << classID;
    if (object == nullptr) return nullptr;
    const ZGPoint& perPixel = view.GetScale().GetMapUnitsPerPixel();
    const ZGPoint origin = view.GetScale().GetCurrentMapOrigin();
    const int h = view.getHeight();
    ZKObjectShape::SetMapBounds(
        object, ZGRect{origin.x + perPixel.x * pixels.getX(), origin.y + perPixel.y * (h - pixels.getBottom()),
                       origin.x + perPixel.x * pixels.getRight(), origin.y + perPixel.y * (h - pixels.getY())});
    EXPECT_EQ(object->kalcSetObjectProperties(properties), 0) << classID;
    EXPECT_EQ(score->TreeHandler().DoEasyAddNewObject(&object, layer->Object(), kZKLinkModeLastChild), 0)
        << classID;
    EXPECT_EQ(score->History().Reopen(), 0);
    return object;
}

int ColourDistance(juce::Colour a, juce::Colour b) {
    return std::max({std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                     std::abs(a.getBlue() - b.getBlue())});
}

// Whether the pixel is of the red that marks a symbol whose drawing failed (a cross over its
// rectangle), which no symbol here is drawn in.
bool IsErrorRed(juce::Colour c) {
    return c.getRed() > 80 && c.getRed() > 2 * std::max(c.getGreen(), c.getBlue());
}

int ErrorRedIn(const juce::Image& image, const juce::Rectangle<int>& area) {
    int red = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getBounds().contains(x, y) && IsErrorRed(image.getPixelAt(x, y))) ++red;
    return red;
}

// Pixels of the picture, within the area, that differ from the background.
int PaintedIn(const juce::Image& image, const juce::Rectangle<int>& area, juce::Colour background) {
    int painted = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getBounds().contains(x, y) && ColourDistance(image.getPixelAt(x, y), background) > 24)
                ++painted;
    return painted;
}

// A rectangle, a spiral, a picture and two notes (a treble staff with a key, a bass one with a
// meter), each given to the Score through its tree handler: the window's picture shows each
// inside its own rectangle, and nothing in a band round it.
TEST(AppScoreWindow, OneSymbolOfEachBundledClassDrawsInsideItsRectangle) {
    PrepareHarnessFolders();
    InstallShapeBundles();
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    JCIdlingCenter::sShared.setClock(TestClock);
    TestFolder folder;
    const std::string picturePath = folder / "orange.png";
    ASSERT_TRUE(WriteOneColourPng(picturePath, 40, 20));

    auto [document, body] = MakeNewScore(harness);
    ASSERT_NE(body, nullptr);
    harness.Responder().Cancel(QuestionKind::kOpenFiles);
    IdleOnce(harness);
    document->GetDocWindow()->setSize(1000, 640);
    for (int i = 0; i < 3; ++i) IdleOnce(harness);
    CSWindBox* box = body->GetScoreWindBox(0);
    ASSERT_NE(box, nullptr);
    CSRendLayer* view = box->GetRendLayer();
    ASSERT_NE(view, nullptr);
    WKDocument* score = view->GetDocument();
    ZKNode* layer = nullptr;
    for (ZKNode* node : score->Tree()->Nodes()) {
        if (layer == nullptr && node->Object() != nullptr &&
            node->Object()->IsKindOf(ZKObjectLayerSymbol::_ClassQCastFlag()))
            layer = node;
    }
    ASSERT_NE(layer, nullptr) << "a new Score has a symbol layer";
    const int w = view->getWidth();
    const int h = view->getHeight();
    ASSERT_GT(w, 500);
    ASSERT_GT(h, 300);

    struct Placed {
        const char* classID;
        juce::Rectangle<int> pixels;
        std::vector<std::pair<const char*, ZKValue>> properties;
    };
    const std::vector<Placed> symbols = {
        {"stdRect", {w * 4 / 100, h * 8 / 100, w * 20 / 100, h * 30 / 100}, {{"Rounding", ZKValueSetasFloat64(0.3)}}},
        {"stdSpir", {w * 30 / 100, h * 8 / 100, w * 18 / 100, h * 30 / 100}, {}},
        {"stdImag", {w * 56 / 100, h * 8 / 100, w * 18 / 100, h * 30 / 100},
         {{"Path", ZKValueSetasZKFilePath(ZKFilePath(picturePath.c_str()))}}},
        {"stdNote", {w * 4 / 100, h * 50 / 100, w * 40 / 100, h * 36 / 100},
         {{"Description", ZKValueSetasZKString(ZKString("do re mi fa sol la si do+1"))},
          {"Clef", ZKValueSetasZKString(ZKString("Treble"))},
          {"Signature", ZKValueSetasZKString(ZKString("2#"))}}},
        {"stdNote", {w * 54 / 100, h * 50 / 100, w * 40 / 100, h * 36 / 100},
         {{"Description", ZKValueSetasZKString(ZKString("do-1/4 mi-1/4 sol-1/2"))},
          {"Clef", ZKValueSetasZKString(ZKString("Bass"))},
          {"Options", ZKValueSetasZKString(ZKString("Measure"))},
          {"Meter1", ZKValueSetasZKString(ZKString("3"))},
          {"Meter2", ZKValueSetasZKString(ZKString("4"))}}},
    };
    std::vector<ZKObject*> added;
    for (const Placed& symbol : symbols) {
        ZKDictionary properties;
        for (const auto& [key, value] : symbol.properties) properties.SetValue(key, value);
        added.push_back(AddSymbolAt(score, layer, *view, symbol.classID, symbol.pixels, properties));
        ASSERT_NE(added.back(), nullptr);
    }
    // The notes keep what they were given: the second is the bass staff with its meter shown.
    {
        ZKDictionary bass;
        ASSERT_EQ(added[4]->kalcGetObjectProperties(&bass), 0);
        ZKString clef;
        ASSERT_TRUE(ZKValueGetasZKString(bass.GetValue("Clef"), &clef));
        EXPECT_EQ(clef, ZKString("Bass"));
    }
    for (int i = 0; i < 3; ++i) IdleOnce(harness);

    const juce::Image picture = body->createComponentSnapshot(body->getLocalBounds(), true);
    SaveBodyPicture(*body, "score_window_shapes");
    const juce::Point<int> viewAt = body->getLocalPoint(view, juce::Point<int>());
    // The view's own colour, between the two rows of symbols.
    const juce::Colour background = picture.getPixelAt(viewAt.x + w / 2, viewAt.y + h * 44 / 100);
    EXPECT_TRUE(IsDark(background));
    for (size_t i = 0; i < symbols.size(); ++i) {
        const juce::Rectangle<int> inBody = symbols[i].pixels + viewAt;
        SCOPED_TRACE(std::to_string(i) + " " + symbols[i].classID);
        EXPECT_GT(PaintedIn(picture, inBody, background), inBody.getWidth() * inBody.getHeight() / 50)
            << "the symbol shows inside its rectangle";
        EXPECT_EQ(ErrorRedIn(picture, inBody), 0) << "drawn, not crossed out as failed";
        // A band a few pixels out from the rectangle, where only a symbol drawn beyond its bounds
        // would paint.
        for (const juce::Rectangle<int>& band :
             {juce::Rectangle<int>(inBody.getX() - 10, inBody.getY() - 10, inBody.getWidth() + 20, 7),
              juce::Rectangle<int>(inBody.getX() - 10, inBody.getBottom() + 3, inBody.getWidth() + 20, 7),
              juce::Rectangle<int>(inBody.getX() - 10, inBody.getY(), 7, inBody.getHeight()),
              juce::Rectangle<int>(inBody.getRight() + 3, inBody.getY(), 7, inBody.getHeight())})
            EXPECT_EQ(PaintedIn(picture, band, background), 0)
                << "nothing beyond the rectangle: " << band.toString();
    }
    // The picture's own colour at the centre of its symbol, drawn at its size.
    const juce::Point<int> imageCentre = (symbols[2].pixels + viewAt).getCentre();
    EXPECT_LE(ColourDistance(picture.getPixelAt(imageCentre.x, imageCentre.y), juce::Colour(kPictureColour)), 8);
    EXPECT_TRUE(IsDark(picture.getPixelAt(imageCentre.x + 30, imageCentre.y)))
        << "a 40-pixel picture, unscaled";
    EXPECT_TRUE(harness.Quit(0x2000));
}

// The Score opened by its command, once its first idle call has run: the active document and its
// window's Score body, or nulls.
NewScore OpenScore(AppHarness& harness, const std::string& path) {
    WKGandlerParam param(nullptr);
    param.WithOptionAsZKFilePath("DocPath", ZKFilePath(path.c_str()));
    if (WKGandler::sShared.DoCmd_DocumentOpen(param, true) != 0) return {};
    CDocument* document = harness.App().GetActiveDocument();
    if (document == nullptr || document->GetDocWindow() == nullptr) return {};
    if (!harness.WaitForSetup(*document)) return {};
    return {document, dynamic_cast<CSWindow*>(document->GetDocWindow()->GetBody())};
}

// The demo Score as the build writes it (by the engine alone, without window settings) opens with
// its first symbols layer edited, so that the pencil never asks for a layer; a Score whose window
// settings name another layer opens with that one.
TEST(AppScoreWindow, AnOpenedScoreHasAnEditedLayerSoThePencilNeedsNoChoice) {
    PrepareHarnessFolders();
    InstallShapeBundles();
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());

    auto [demo, body] = OpenScore(harness, ZONOSCRIBE_DEMO_PATH);
    ASSERT_NE(body, nullptr);
    CSWindBox* box = body->GetScoreWindBox(0);
    ASSERT_NE(box, nullptr);
    ZKNode* symbols = demo->Process().GetFirstNodeLayerOfClass(ZKObjectLayerSymbol::_ClassID());
    ZKNode* markers = demo->Process().GetFirstNodeLayerOfClass(ZKObjectLayerMarker::_ClassID());
    ASSERT_NE(symbols, nullptr);
    ASSERT_NE(markers, nullptr);
    EXPECT_EQ(box->GetRendCtrl()->GetCurrentEditedLayer(), symbols);
    // The pencil chosen in the toolbar, then a click in the layer view.
    ClickCentre(body->GetToolBar().GetCursors().GetButton(kCSToolModeCreate));
    ASSERT_EQ(body->GetToolBar().GetCursors().GetToolMode(), kCSToolModeCreate);
    CSRendLayer* view = box->GetRendLayer();
    ASSERT_NE(view, nullptr);
    ClickCentre(*view);
    EXPECT_NE(std::string(view->GetDisplayedInfo().c_str()), "Select a layer");

    // The marker layer chosen and saved with the window: it stays the edited one.
    TestFolder folder;
    const std::string path = folder / "markers-edited.zks";
    ASSERT_TRUE(box->GetRendCtrl()->SetCurrentEditedLayer(markers));
    bool cancelled = true;
    ASSERT_EQ(demo->DoDocumentSaveAs(ZKFilePath(path.c_str()), 0, &cancelled), 0);
    const ZKNodeID markersID = markers->ID();
    {
        WKGandlerParam close(demo);
        ASSERT_EQ(WKGandler::sShared.DoCmd_DocumentClose(close, false), 0);
    }
    auto [reopened, again] = OpenScore(harness, path);
    ASSERT_NE(again, nullptr);
    ZKNode* edited = again->GetScoreWindBox(0)->GetRendCtrl()->GetCurrentEditedLayer();
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->ID(), markersID);
    EXPECT_NE(edited,
              reopened->Process().GetFirstNodeLayerOfClass(ZKObjectLayerSymbol::_ClassID()));
    EXPECT_TRUE(harness.Quit(0x2000));
}

}  // namespace
