// The export in the running application: its workers at the quit, its questions through the
// real dialogs, the rubric windows around its settings and the stop question of a computing
// Score.
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/CApplication.h"
#include "app/CCommonMenuBar.h"
#include "app/CDocWindow.h"
#include "app/CDocument.h"
#include "app/CUtilWindow.h"
#include "app/JCWindowProgress.h"
#include "app/rubrics/CRubricWindow.h"
#include "app/rubrics/CRubrics.h"
#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKDocPrefs.h"
#include "export/ZKScoxpMgr.h"
#include "export/ZKScoxpParam.h"
#include "export/ui/CSPanelScoxp.h"
#include "export/ui/CScoxpMgrLibext.h"
#include "kernel/files/ZKFile.h"
#include "objects/layers/ZKObjectLayerGroup.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/plugin/WKServices.h"
#include "sound/player/WKAudioSource.h"
#include "sound/player/WKSoundPlayer.h"
#include "sound/readers/WKSoundFileReader.h"
#include "tests/app/AppHarness.h"
#include "tests/app/DisplayWindows.h"
#include "tests/engine/TestBackLayer.h"
#include "tests/export/RecordingLibext.h"
#include "tests/kernel/FileTestSupport.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "views/score/CSRendLayer.h"
#include "views/score/CSWindow.h"
#include "widgets/dialogs/JCResponder.h"

namespace {

// A movie page's template of a line, where the running application reads it.
bool WriteMoviePageTemplate() {
    std::filesystem::create_directories(WKGetStandardPath(kWKStdPathResources).c_str());
    return ZKFileSaveContentOfString(
               WKGetStandardFilePath(kWKStdPathResources, kZKScoxpHtmlTemplateFileName),
               ZKString("<p>$_PageCount pages</p>")) == 0;
}

// A movie page's template that names only the sound file.
bool WriteMoviePageTemplateNamingTheSound() {
    std::filesystem::create_directories(WKGetStandardPath(kWKStdPathResources).c_str());
    return ZKFileSaveContentOfString(
               WKGetStandardFilePath(kWKStdPathResources, kZKScoxpHtmlTemplateFileName),
               ZKString("<p>$_SoundFilePath</p>")) == 0;
}

// Quitting in the middle of a movie: the shut-down stops the workers before the documents and
// the sounds they read go, and nothing is concluded.
TEST(AppExport, QuittingInTheMiddleOfAMovieStopsItsWorkersFirst) {
    PrepareHarnessFolders();
    const std::string sound = TestRoot() + "tone.wav";
    ASSERT_TRUE(WriteToneWav(sound, 20.0));
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    ASSERT_TRUE(WriteMoviePageTemplate());

    auto* score = new WKDocument(kWKDocumentTypeScore, kWKDocumentFlagMixesAudio);
    ASSERT_EQ(score->OnDocumentNew(ZKString(), 0, false), 0);
    score->Prefs().SetSoundFilePath(ZKFilePath(sound));
    score->AudioSource()->SynchronizeWithDoc(true);
    harness.RunTimer();
    ASSERT_TRUE(harness.WaitFor("the Score's sound to load",
                                [&] { return score->AudioSource()->Player().IsValidSoundFile(); }));

    std::vector<RecordingLibext::Call> calls;
    auto recording = std::make_unique<RecordingLibext>();
    RecordingLibext* ui = recording.get();
    ui->calls = &calls;
    const std::string movie = TestRoot() + "Quit";
    ui->setup = [&](ZKScoxpParam* job) {
        job->SetPageMode(ZKScoxpParam::kPageModeAll);
        job->SetMovieSndType(kZKScoxpSoundTypeWAV);
        job->SetExportDirPath(ZKFilePath(movie));
    };
    ZKScoxpMgr::sShared.SetZKLibExtendedFunctions(std::move(recording));
    // 20 s of sound, pages of a second.
    const ZKScoxpParam job(score, ZKNSClientIDMake(1), ZKFilePath(movie + ".zks"), {320.0, 160.0},
                           {0.0, 0.0, 100.0, 40.0}, {0.0, 0.0, 2000.0, 40.0},
                           kZGRulebarStyle_TimeDefault, kZGRulebarStyle_FreqDefault);
    ASSERT_TRUE(job.InputSoundExists());
    ASSERT_TRUE(ZKScoxpMgr::sShared.ExportAsMovie(job, nullptr));
    ASSERT_EQ(ZKScoxpMgr::sShared.ProcessCount(), 2u);
    ASSERT_TRUE(harness.WaitFor("the export's progress to be shown twice, or its end", [&] {
        return ui->Of("progress").size() >= 2 || !ui->Of("end").empty();
    }));
    ASSERT_TRUE(ui->Of("end").empty()) << ui->Of("end")[0].status;
    ASSERT_FALSE(ui->Of("progress").empty());

    EXPECT_TRUE(harness.Quit());
    EXPECT_EQ(ZKScoxpMgr::sShared.ProcessCount(), 0u);
    EXPECT_FALSE(ZKScoxpMgr::sShared.IsIdlingRegistered());
    // The shut-down took the interface away (ui is gone); the calls it recorded stay.
    EXPECT_EQ(typeid(ZKScoxpMgr::sShared.Libext()), typeid(ZKScoxpMgrLibext));
    for (const RecordingLibext::Call& call : calls) EXPECT_NE(call.what, "end");
    EXPECT_TRUE(WKDocumentMgr::sShared.Documents().empty());
}

// The running application's export asks through the real dialogs: the settings, the folder and
// the conclusion reach the responder in that order, and the shut-down takes the interface away.
TEST(AppExport, TheRunningApplicationAsksThroughItsDialogs) {
    PrepareHarnessFolders();
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    ASSERT_NE(dynamic_cast<CScoxpMgrLibext*>(&ZKScoxpMgr::sShared.Libext()), nullptr);
    // Without the movie page's template the export ends before any worker.
    const ZKFilePath pageTemplate =
        WKGetStandardFilePath(kWKStdPathResources, kZKScoxpHtmlTemplateFileName);
    std::filesystem::remove(pageTemplate.c_str());

    const std::string movie = TestRoot() + "Asked";
    const ZKScoxpParam job(nullptr, ZKNSClientIDMake(1), ZKFilePath(movie + ".zks"), {200.0, 100.0},
                           {0.0, 0.0, 100.0, 40.0}, {0.0, 0.0, 400.0, 40.0},
                           kZGRulebarStyle_TimeDefault, kZGRulebarStyle_FreqDefault);
    int dialogHeight = 0;
    harness.Responder()
        .AnswerDialog([&dialogHeight](juce::Component& content) {
            auto& panel = dynamic_cast<CSPanelScoxp&>(content);
            dialogHeight = panel.getHeight();
            EXPECT_TRUE(ClickButtonNamed(content, "Export..."));
            return panel.Result();
        })
        .AnswerSaveFolder(juce::File(movie))
        .AnswerAlert(kJCAlertFirstButton);
    EXPECT_FALSE(ZKScoxpMgr::sShared.ExportAsMovie(job, nullptr));
    EXPECT_EQ(ZKScoxpMgr::sShared.ProcessCount(), 0u);

    const std::vector<AskedQuestion>& asked = harness.Responder().Questions();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].kind, QuestionKind::kDialog);
    EXPECT_EQ(asked[0].title, "Export As Movie");
    EXPECT_EQ(dialogHeight, 704);
    EXPECT_EQ(asked[1].kind, QuestionKind::kSaveFolder);
    EXPECT_EQ(asked[1].title, "Export movie to directory");
    EXPECT_EQ(asked[2].kind, QuestionKind::kAlert);
    EXPECT_EQ(asked[2].message,
              "Exportation has failed.\n\n(Error -495: Can't load the Html5 template).");
    EXPECT_TRUE(std::filesystem::is_directory(movie + "/images"));
    EXPECT_TRUE(std::filesystem::is_directory(movie + "/sound"));

    EXPECT_TRUE(harness.Quit());
    EXPECT_EQ(typeid(ZKScoxpMgr::sShared.Libext()), typeid(ZKScoxpMgrLibext));
}

// A job over no document, whose settings dialog the cases answer.
ZKScoxpParam JobOver(const WKDocument* document, const std::string& path) {
    return ZKScoxpParam(document, ZKNSClientIDMake(1), ZKFilePath(path + ".zks"), {200.0, 100.0},
                        {0.0, 0.0, 100.0, 40.0}, {0.0, 0.0, 400.0, 40.0},
                        kZGRulebarStyle_TimeDefault, kZGRulebarStyle_FreqDefault);
}

// The settings dialog, cancelled: the visibility of each rubric window while it ran.
ScriptedResponder::Drive CancelNoting(std::vector<bool>* shown, int* holds) {
    return [shown, holds](juce::Component& content) {
        for (int i = 0; i < CRubrics::sShared.GetOwnedWindowCount(); ++i) {
            shown->push_back(CRubrics::sShared.GetOwnedWindow(i)->isVisible());
        }
        *holds = CRubrics::sShared.GetHoldCount();
        EXPECT_TRUE(ClickButtonNamed(content, "Cancel"));
        return dynamic_cast<CSPanelScoxp&>(content).Result();
    };
}

// The rubric windows go while the export's settings dialog runs and come back as they were:
// a hidden one stays hidden.
TEST(AppExport, TheSettingsDialogHidesTheRubricWindowsWhileItRuns) {
    PrepareHarnessFolders();
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    ASSERT_EQ(CRubrics::sShared.GetOwnedWindowCount(), 2);
    CRubrics::sShared.SetVisible(CRubrics::kPlayer, false);
    CRubrics::sShared.SetVisible(CRubrics::kLibraries, true);
    const std::vector<bool> before{false, true};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(CRubrics::sShared.GetOwnedWindow(i)->isVisible(), before[i]) << i;
    }

    std::vector<bool> during;
    int holds = 0;
    harness.Responder().AnswerDialog(CancelNoting(&during, &holds));
    EXPECT_TRUE(ZKScoxpMgr::sShared.ExportAsImages(JobOver(nullptr, TestRoot() + "Rubrics"),
                                                   nullptr));
    ASSERT_EQ(harness.Responder().Questions().size(), 1u);
    EXPECT_EQ(harness.Responder().Last().title, "Export As Images");
    EXPECT_EQ(during, (std::vector<bool>{false, false}));
    EXPECT_EQ(holds, 1);
    EXPECT_EQ(CRubrics::sShared.GetHoldCount(), 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(CRubrics::sShared.GetOwnedWindow(i)->isVisible(), before[i]) << i;
    }
    EXPECT_TRUE(CRubrics::sShared.IsVisible(CRubrics::kLibraries));

    EXPECT_TRUE(harness.Quit());
}

// The export asked by a Score's window whose document computes asks first whether to stop:
// No leaves the computing alone and starts nothing; Yes stops it, then the settings come. A Score
// at rest, or a caller that is no score window, is not asked.
TEST(AppExport, TheStopQuestionComesWhileTheScoreWindowsDocumentComputes) {
    PrepareHarnessFolders();
    CApplication::SetPluginLoader(&LoadClassesWithTestBackLayer);
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    WKGandlerParam create(nullptr);
    ASSERT_EQ(WKGandler::sShared.DoCmd_DocumentNewScore(create, true), 0);
    CDocument* document = harness.App().GetActiveDocument();
    ASSERT_NE(document, nullptr);
    auto* window = dynamic_cast<CSWindow*>(document->GetDocWindow()->GetBody());
    ASSERT_NE(window, nullptr);
    ZKNode* group = nullptr;
    for (ZKNode* node : document->Tree()->Nodes()) {
        if (group == nullptr && node->Object()->IsKindOf(ZKObjectLayerGroup::_Class())) {
            group = node;
        }
    }
    ASSERT_NE(group, nullptr);
    ZKTreeActionParam add(document->Tree());
    add.WithNewObject(ZKNew<CTestBackLayer>(nullptr)).WithTargetNode(group, kZKLinkModeLastChild);
    ASSERT_EQ(document->TreeHandler().DoAddNewObjects(add), 0);
    CTestBackLayer* layer = nullptr;
    for (ZKNode* node : document->Tree()->Nodes()) {
        if (node->Object()->IsKindOf(CTestBackLayer::_Class())) {
            layer = static_cast<CTestBackLayer*>(node->Object());
        }
    }
    ASSERT_NE(layer, nullptr);
    layer->stopEndsIdling = true;
    const auto stops = [] {
        int count = 0;
        for (const std::string& call : CTestBackLayer::Calls()) {
            count += call.ends_with(" process_stop") ? 1 : 0;
        }
        return count;
    };
    const juce::String question =
        "Another process is still running, do you want to stop it before to start the export ?";
    const ZKScoxpParam job = JobOver(document, TestRoot() + "Stop");
    ScriptedResponder& responder = harness.Responder();
    std::vector<bool> shown;
    int holds = 0;

    struct Case {
        const char* name;
        bool running;
        bool fromWindow;
        int answer;  // -1: not asked
        bool dialog;
        int stops;  // by the question, then by the dialog, which stops every document's
        bool runningAfter;
    };
    const Case cases[] = {
        {"No", true, true, kJCAlertSecondButton, false, 0, true},
        {"Yes", true, true, kJCAlertFirstButton, true, 2, false},
        {"at rest", false, true, -1, true, 1, false},
        {"no score window", true, false, -1, true, 1, false},
    };
    for (const Case& c : cases) {
        CTestBackLayer::Calls().clear();
        ASSERT_EQ(layer->kallSetIdling(c.running), 0) << c.name;
        ASSERT_EQ(window->IsProcessRunning(), c.running) << c.name;
        const size_t asked = responder.Questions().size();
        if (c.answer >= 0) responder.AnswerAlert(c.answer);
        if (c.dialog) responder.AnswerDialog(CancelNoting(&shown, &holds));
        EXPECT_TRUE(ZKScoxpMgr::sShared.ExportAsImages(job, c.fromWindow ? window : nullptr))
            << c.name;
        const std::vector<AskedQuestion>& questions = responder.Questions();
        ASSERT_EQ(questions.size(), asked + (c.answer >= 0 ? 1u : 0u) + (c.dialog ? 1u : 0u))
            << c.name;
        if (c.answer >= 0) {
            EXPECT_EQ(questions[asked].kind, QuestionKind::kAlert) << c.name;
            EXPECT_EQ(questions[asked].message, question) << c.name;
        }
        if (c.dialog) {
            EXPECT_EQ(responder.Last().title, "Export As Images") << c.name;
        }
        EXPECT_EQ(stops(), c.stops) << c.name;
        EXPECT_EQ(window->IsProcessRunning(), c.runningAfter) << c.name;
        EXPECT_EQ(responder.AnswersLeft(), 0u) << c.name;
        EXPECT_EQ(ZKScoxpMgr::sShared.ProcessCount(), 0u) << c.name;
    }
    // The question stands before the dialog, which hid the rubrics each time it ran.
    EXPECT_EQ(holds, 1);
    EXPECT_EQ(CRubrics::sShared.GetHoldCount(), 0);

    EXPECT_TRUE(harness.Quit(0x2000));
}

// The item of the box whose text is that, chosen as the user chooses it.
void ChooseText(juce::ComboBox& box, const juce::String& text) {
    for (int i = 0; i < box.getNumItems(); ++i) {
        if (box.getItemText(i) == text) {
            box.setSelectedItemIndex(i, juce::sendNotificationSync);
            return;
        }
    }
    ADD_FAILURE() << "no item " << text;
}

// The toggle of the panel whose text is that, set as a click sets it.
void SetToggle(CSPanelScoxp& panel, const char* text, bool on) {
    auto* toggle = dynamic_cast<juce::Button*>(panel.FindChildByText(text));
    ASSERT_NE(toggle, nullptr) << text;
    if (toggle->getToggleState() != on) toggle->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(toggle->getToggleState(), on) << text;
}

uint64_t FramesOfSoundFile(const std::string& path, int* rate) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return 0;
    sf_close(file);
    *rate = info.samplerate;
    return static_cast<uint64_t>(info.frames);
}

size_t FilesIn(const std::string& folder, const std::string& extension) {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        count += entry.path().extension() == extension ? 1 : 0;
    }
    return count;
}

// Every file under the folder, by its path relative to it, in order.
std::vector<std::string> FilesUnder(const std::string& folder) {
    std::vector<std::string> files;
    if (!std::filesystem::is_directory(folder)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        files.push_back(std::filesystem::relative(entry.path(), folder).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The Score of the file opened as the File menu opens it, once its sound has loaded: its score
// window, or null after a failure.
CSWindow* OpenScoreWithItsSound(AppHarness& harness, const std::string& path) {
    WKGandlerParam open(nullptr);
    open.WithOptionAsZKFilePath("DocPath", ZKFilePath(path.c_str()));
    EXPECT_EQ(WKGandler::sShared.DoCmd_DocumentOpen(open, true), 0) << path;
    CDocument* document = harness.App().GetActiveDocument();
    auto* body = document != nullptr ? dynamic_cast<CSWindow*>(document->GetDocWindow()->GetBody())
                                     : nullptr;
    const bool ready = body != nullptr && harness.WaitFor("the Score's sound to load", [&] {
        return body->GetPlayer() != nullptr && body->GetPlayer()->IsValidSoundFile();
    });
    EXPECT_TRUE(ready) << path;
    return ready ? body : nullptr;
}

// The Score's window brought to the front, as a click on it would: it takes the document's
// commands, and offers both exports.
void BringToFrontForExports(AppHarness& harness, CDocWindow* window) {
    juce::ApplicationCommandManager& commands = *harness.App().GetCommandManager();
    window->toFront(true);
    EXPECT_TRUE(harness.WaitFor("the Score's window to take the document's commands", [&] {
        juce::ApplicationCommandInfo info(kWKCmdID_DocumentExportAsMovie);
        return commands.getTargetForCommand(kWKCmdID_DocumentExportAsMovie, info) == window;
    }));
    for (const int id : {kWKCmdID_DocumentExportAsMovie, kWKCmdID_DocumentExportAsImages}) {
        juce::ApplicationCommandInfo info(id);
        EXPECT_EQ(dynamic_cast<CDocWindow*>(commands.getTargetForCommand(id, info)), window) << id;
        EXPECT_EQ(info.flags & juce::ApplicationCommandInfo::isDisabled, 0) << id;
    }
}

// Writes a Score over a 440 Hz tone of that length and rate, starts the program with the movie
// page's template that writeTemplate writes, and opens the Score as the File menu opens it, once
// its sound has loaded: the Score's window, or null after a failure.
CDocWindow* StartWithAScoreOverATone(AppHarness& harness, const std::string& scorePath,
                                     const std::string& soundPath, double seconds, int rate,
                                     bool (*writeTemplate)()) {
    const bool written =
        WriteToneFile(soundPath, seconds, SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate) &&
        WriteScoreInChild(scorePath, soundPath);
    EXPECT_TRUE(written) << scorePath;
    const bool started = written && harness.Start() == 0 && harness.WaitUntilStarted();
    EXPECT_TRUE(started);
    const bool opened =
        started && writeTemplate() && OpenScoreWithItsSound(harness, scorePath) != nullptr;
    EXPECT_TRUE(opened) << scorePath;
    return opened ? harness.App().GetActiveDocument()->GetDocWindow() : nullptr;
}

// The export commands of a Score's layer view, reached through JUCE's command manager as the menus
// and keys reach them, over a 12 s sound and a few symbols: the movie with its pictures, page and
// sound, then one picture of the view that shows what the view shows.
// Alone on the test display: another program's window there could take the focus it reads.
TEST(AppExportSerial, TheLayerViewsExportCommandsWriteWhatTheViewShows) {
    PrepareHarnessFolders();
    TestFolder folder;
    const std::string sound = folder / "twelve.wav";
    ASSERT_TRUE(WriteToneWav(sound, 12.0));
    const std::string scorePath = folder / "Twelve.zks";
    ASSERT_TRUE(WriteScoreInChild(scorePath, sound));
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    ASSERT_TRUE(WriteMoviePageTemplate());

    CSWindow* body = OpenScoreWithItsSound(harness, scorePath);
    ASSERT_NE(body, nullptr);
    CDocument* document = harness.App().GetActiveDocument();
    CDocWindow* window = document->GetDocWindow();
    window->setSize(900, 560);
    CSRendLayer* view = body->GetRendLayer(0u);
    ASSERT_NE(view, nullptr);
    body->SetCurrentRendererTarget(view, false);

    // A few symbols over the part of the score the view shows.
    const ZGRect map = view->GetScale().GetCurrentMapBounds();
    ZKNode* symbols = nullptr;
    for (ZKNode* node : document->Tree()->Nodes()) {
        if (symbols == nullptr && node->Object()->IsKindOf(ZKObjectLayerSymbol::_Class())) {
            symbols = node;
        }
    }
    ASSERT_NE(symbols, nullptr);
    for (int i = 0; i < 4; ++i) {
        const double x0 = map.x0 + map.Width() * (0.1 + 0.2 * i);
        const double y0 = map.y0 + map.Height() * (0.2 + 0.15 * i);
        char args[160];
        std::snprintf(args, sizeof(args), "-bounds:(%g;%g;%g;%g)", x0, y0,
                      x0 + map.Width() * 0.1, y0 + map.Height() * 0.2);
        ZKObject* object = ZKNewWithArgsText<ZKObject>(ZKClassIDFromText("tstVect"), args);
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(document->TreeHandler().DoEasyAddNewObject(&object, symbols->Object(),
                                                             kZKLinkModeLastChild),
                  0);
    }
    for (int i = 0; i < 3; ++i) {
        harness.Tick();
        harness.RunLoop(10);
    }
    juce::ApplicationCommandManager& commands = *harness.App().GetCommandManager();
    const auto bringToFront = [&] { BringToFrontForExports(harness, window); };
    bringToFront();

    // The movie: Html5 of Jpeg pictures and a Wav sound, into a folder.
    ScriptedResponder& responder = harness.Responder();
    const std::string movie = folder / "Movie";
    std::optional<ZKScoxpParam> movieJob;
    responder
        .AnswerDialog([&movieJob](juce::Component& content) {
            auto& panel = dynamic_cast<CSPanelScoxp&>(content);
            ChooseText(panel.PageModeBox(), "Movie With All Zonogram");
            ChooseText(panel.MovieFormatBox(), "Html5");
            ChooseText(panel.MovieImageBox(), "Jpeg");
            ChooseText(panel.MovieSoundBox(), "Wav");
            EXPECT_TRUE(ClickButtonNamed(content, "Export..."));
            movieJob = panel.Param();
            return panel.Result();
        })
        .AnswerSaveFolder(juce::File(movie))
        .AnswerAlert(kJCAlertFirstButton);
    ASSERT_TRUE(commands.invokeDirectly(kWKCmdID_DocumentExportAsMovie, false));
    ASSERT_TRUE(movieJob.has_value());
    ASSERT_EQ(responder.Questions().size(), 2u);
    EXPECT_EQ(responder.Last().kind, QuestionKind::kSaveFolder);
    ASSERT_EQ(ZKScoxpMgr::sShared.ProcessCount(), 2u);

    // The progress window, once, part of the way through the pictures, by the value its bar is
    // given: JUCE's bar paints on a timer of its own and climbs towards that value at a bounded
    // rate, so a short export may end before its pixels move (the progress window's own tests
    // check how a value is painted).
    std::string progressPicture;
    std::vector<juce::String> messages;
    // Looks at the progress window on every pass of the wait; true once the export is over.
    const auto exportOver = [&] {
        if (!ZKScoxpMgr::sShared.IsIdlingRegistered()) return true;
        CPanelProgress* panel = JCWindowProgress::Panel();
        if (panel == nullptr || !JCWindowProgress::Window()->isVisible()) return false;
        const juce::String message = panel->Message().getText();
        if (messages.empty() || messages.back() != message) messages.push_back(message);
        if (!progressPicture.empty() || message != "Exporting Images...") return false;
        const double shown = panel->Bar().getDisplayedFraction();
        // Any state between the first picture and the last: with few pages the bar moves in
        // large steps.
        if (shown > 0.0 && shown < 1.0) {
            CUtilWindow& progress = *JCWindowProgress::Window();
            progressPicture = SaveScreenshotPicture(
                progress.createComponentSnapshot(progress.getLocalBounds(), true),
                "export_progress_movie");
        }
        return false;
    };
    EXPECT_TRUE(harness.WaitFor("the movie's export to end", exportOver, 120000));
    EXPECT_FALSE(ZKScoxpMgr::sShared.IsIdlingRegistered());
    EXPECT_EQ(messages, (std::vector<juce::String>{"Exporting Images...", "Exporting Sound..."}));
    EXPECT_FALSE(progressPicture.empty()) << "the bar was never seen part of the way through the pictures";
    ASSERT_EQ(responder.Questions().size(), 3u);
    EXPECT_EQ(responder.Last().kind, QuestionKind::kAlert);
    EXPECT_EQ(responder.Last().message, "Export Successful.");
    EXPECT_TRUE(std::filesystem::is_regular_file(movie + "/home.html"));
    EXPECT_GT(movieJob->PageCount(), 1u);
    EXPECT_EQ(FilesIn(movie + "/images", ".jpg"), movieJob->PageCount());
    int rate = 0;
    EXPECT_EQ(FramesOfSoundFile(movie + "/sound/sound.wav", &rate),
              static_cast<uint64_t>(movieJob->GlobalDuration() * 44100.0));
    EXPECT_EQ(rate, 44100);
    // The whole Zonogram covers the sound.
    EXPECT_GE(movieJob->GlobalDuration(), 12.0);

    // One picture of the view, as it shows: no rulebars, no doubled resolution, best quality.
    const std::string picture = folder / "view.jpg";
    responder
        .AnswerDialog([](juce::Component& content) {
            auto& panel = dynamic_cast<CSPanelScoxp&>(content);
            ChooseText(panel.PageModeBox(), "Export Image Of Current View");
            ChooseText(panel.ImageFormatBox(), "Jpeg");
            SetToggle(panel, "Show Horizontal Rule Bar", false);
            SetToggle(panel, "Show Vertical Rule Bar", false);
            SetToggle(panel, "High Resolution (144 DPI)", false);
            panel.ImageQualityEditor().setValueAsSInt(100, true);
            EXPECT_TRUE(ClickButtonNamed(content, "Export..."));
            return panel.Result();
        })
        .AnswerSaveFile(juce::File(picture));
    bringToFront();
    ASSERT_TRUE(commands.invokeDirectly(kWKCmdID_DocumentExportAsImages, false));
    // Written at once, without a worker or a conclusion.
    ASSERT_EQ(responder.Questions().size(), 5u);
    EXPECT_EQ(responder.Last().kind, QuestionKind::kSaveFile);
    EXPECT_EQ(ZKScoxpMgr::sShared.ProcessCount(), 0u);
    const juce::Image written = juce::ImageFileFormat::loadFrom(juce::File(picture));
    ASSERT_TRUE(written.isValid());
    const juce::Image shown = view->createComponentSnapshot(view->getLocalBounds(), true);
    SaveScreenshotPicture(shown, "export_view_shown");
    ASSERT_EQ(written.getWidth(), shown.getWidth());
    ASSERT_EQ(written.getHeight(), shown.getHeight());
    // Within the error of JPEG: a small mean, and large differences only on a few edge pixels.
    // The frame the focused view draws round itself is no part of the score.
    constexpr int kFocusFrame = 3;
    double total = 0.0;
    int far = 0;
    int pixels = 0;
    for (int y = kFocusFrame; y < shown.getHeight() - kFocusFrame; ++y) {
        for (int x = kFocusFrame; x < shown.getWidth() - kFocusFrame; ++x) {
            const juce::Colour a = written.getPixelAt(x, y);
            const juce::Colour b = shown.getPixelAt(x, y);
            const int d = std::max({std::abs(a.getRed() - b.getRed()),
                                    std::abs(a.getGreen() - b.getGreen()),
                                    std::abs(a.getBlue() - b.getBlue())});
            total += d;
            far += d > 48 ? 1 : 0;
            ++pixels;
        }
    }
    SaveScreenshotPicture(written, "export_view_written");
    EXPECT_LT(total / pixels, 3.0);
    EXPECT_LT(far, pixels / 200);

    EXPECT_TRUE(harness.Quit(0x2000));
}

// Export As Movie over a saved Score, the folder its chooser proposes taken as it stands, as a
// person who only presses the chooser's button takes it: the proposal is the document's name
// without its extension, nothing asks to replace anything, and the movie is written there, beside
// the untouched document. A second export proposes a numbered folder, since the first one is
// there now.
TEST(AppExportSerial, TheProposedMovieFolderIsTakenWithoutAReplaceQuestion) {
    PrepareHarnessFolders();
    TestFolder folder;
    const std::string sound = folder / "two.wav";
    ASSERT_TRUE(WriteToneWav(sound, 2.0));
    const std::string scorePath = folder / "Demo.zks";
    ASSERT_TRUE(WriteScoreInChild(scorePath, sound));
    const std::string scoreBytes = ReadFileText(scorePath);
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    ASSERT_TRUE(WriteMoviePageTemplate());
    ASSERT_NE(OpenScoreWithItsSound(harness, scorePath), nullptr);
    CDocWindow* window = harness.App().GetActiveDocument()->GetDocWindow();
    juce::ApplicationCommandManager& commands = *harness.App().GetCommandManager();
    ScriptedResponder& responder = harness.Responder();
    const auto exportTakingTheProposal = [&](const std::string& expected) {
        const size_t asked = responder.Questions().size();
        BringToFrontForExports(harness, window);
        responder
            .AnswerDialog([](juce::Component& content) {
                auto& panel = dynamic_cast<CSPanelScoxp&>(content);
                ChooseText(panel.MovieFormatBox(), "Html5");
                ChooseText(panel.MovieSoundBox(), "Wav");
                EXPECT_TRUE(ClickButtonNamed(content, "Export..."));
                return panel.Result();
            })
            .AcceptProposal(QuestionKind::kSaveFolder)
            .AnswerAlert(kJCAlertFirstButton);
        ASSERT_TRUE(commands.invokeDirectly(kWKCmdID_DocumentExportAsMovie, false));
        ASSERT_EQ(responder.Questions().size(), asked + 2) << "no question about replacing";
        EXPECT_EQ(responder.Last().kind, QuestionKind::kSaveFolder);
        EXPECT_EQ(responder.Last().start.getFullPathName().toStdString(), expected);
        ASSERT_TRUE(harness.WaitFor(
            "the movie's export to end", [] { return !ZKScoxpMgr::sShared.IsIdlingRegistered(); },
            120000));
        ASSERT_EQ(responder.Questions().size(), asked + 3);
        EXPECT_EQ(responder.Last().message, "Export Successful.");
        EXPECT_TRUE(std::filesystem::is_regular_file(expected + "/home.html")) << expected;
        EXPECT_GE(FilesIn(expected + "/images", ".jpg"), 1u) << expected;
    };
    exportTakingTheProposal(folder / "Demo");
    exportTakingTheProposal(folder / "Demo1");
    EXPECT_EQ(ReadFileText(scorePath), scoreBytes);

    EXPECT_TRUE(harness.Quit(0x2000));
}

// Alone on the test display, whose keyboard it types on. Ctrl+E typed into the Score's window
// exports a movie; once the progress window has gone and "Export Successful." is answered, the
// keyboard is back in the Score's window, so that Ctrl+E typed again opens the export's settings
// without a click.
TEST(AppExportSerial, AfterTheExportsLastAlertTheNextShortcutReachesTheScore) {
    PrepareHarnessFolders();
    TestFolder folder;
    AppHarness harness;
    CDocWindow* window = StartWithAScoreOverATone(harness, folder / "Demo.zks", folder / "two.wav",
                                                  2.0, 44100, WriteMoviePageTemplate);
    ASSERT_NE(window, nullptr);
    BringToFrontForExports(harness, window);
    ASSERT_TRUE(harness.WaitFor("the Score's window to hold the keyboard",
                                [&] { return window->isActiveWindow(); }));
    const juce::KeyPress ctrlE('e', juce::ModifierKeys::commandModifier, 0);

    ScriptedResponder& responder = harness.Responder();
    responder
        .AnswerDialog([](juce::Component& content) {
            auto& panel = dynamic_cast<CSPanelScoxp&>(content);
            ChooseText(panel.MovieFormatBox(), "Html5");
            ChooseText(panel.MovieSoundBox(), "Wav");
            EXPECT_TRUE(ClickButtonNamed(content, "Export..."));
            return panel.Result();
        })
        .AcceptProposal(QuestionKind::kSaveFolder);
    ASSERT_TRUE(TypeOnDisplay(ctrlE));
    ASSERT_TRUE(harness.WaitForAnswers("the export's settings and folder"));
    // The last alert on the screen, answered with Return as a person answers it.
    JCJuceResponder real(false);
    JCSetResponder(&real);
    bool concluded = false;
    PostKeyToModal(juce::KeyPress(juce::KeyPress::returnKey), 120000, [&](juce::Component& alert) {
        concluded = dynamic_cast<juce::AlertWindow*>(&alert) != nullptr;
    });
    ASSERT_TRUE(harness.WaitFor(
        "the movie's export to end and its alert to be answered",
        [&] {
            return !ZKScoxpMgr::sShared.IsIdlingRegistered() && concluded &&
                   juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0;
        },
        120000));
    // Its conclusion was a success: the movie is there.
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "Demo/home.html"));

    juce::String opened;
    PostKeyToModal(juce::KeyPress(juce::KeyPress::escapeKey), 30000,
                   [&](juce::Component& dialog) { opened = dialog.getName(); });
    ASSERT_TRUE(TypeOnDisplay(ctrlE));
    EXPECT_TRUE(harness.WaitFor("Ctrl+E to open the export's settings again",
                                [&] { return opened.isNotEmpty(); }));
    EXPECT_EQ(opened, "Export As Movie");
    JCSetResponder(&responder);
    EXPECT_TRUE(harness.WaitFor("the settings to close", [] {
        return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0;
    }));
    EXPECT_TRUE(harness.Quit(0x2000));
}

// Export As Movie of every page, its sound left at the default, into the folder: the command as
// the menu gives it, its settings dialog and folder chooser answered, up to the start of its
// workers.
::testing::AssertionResult StartAMovieOfEveryPage(AppHarness& harness, const std::string& movie) {
    harness.Responder()
        .AnswerDialog([](juce::Component& content) {
            auto& panel = dynamic_cast<CSPanelScoxp&>(content);
            ChooseText(panel.PageModeBox(), "Movie With All Zonogram");
            ChooseText(panel.MovieFormatBox(), "Html5");
            EXPECT_TRUE(ClickButtonNamed(content, "Export..."));
            return panel.Result();
        })
        .AnswerSaveFolder(juce::File(movie));
    if (!harness.App().GetCommandManager()->invokeDirectly(kWKCmdID_DocumentExportAsMovie, false)) {
        return ::testing::AssertionFailure() << "Export As Movie was not carried out";
    }
    return harness.WaitForAnswers("the export's settings and folder");
}

// Export As Movie over a 96 kHz sound, its sound left at the default Mp3, the proposed folder
// taken: the export succeeds, and the page's sound is there, read back by the program's own
// reader at 48 kHz, as long as the movie.
TEST(AppExportSerial, AMovieOverA96kHzSoundWritesItsMp3AtARateMpegHolds) {
    PrepareHarnessFolders();
    TestFolder folder;
    AppHarness harness;
    CDocWindow* window = StartWithAScoreOverATone(harness, folder / "High.zks", folder / "high.wav",
                                                  3.0, 96000, WriteMoviePageTemplateNamingTheSound);
    ASSERT_NE(window, nullptr);
    BringToFrontForExports(harness, window);
    ScriptedResponder& responder = harness.Responder();
    std::optional<ZKScoxpParam> movieJob;
    juce::String soundType;
    responder
        .AnswerDialog([&](juce::Component& content) {
            auto& panel = dynamic_cast<CSPanelScoxp&>(content);
            ChooseText(panel.MovieFormatBox(), "Html5");
            soundType = panel.MovieSoundBox().getText();
            EXPECT_TRUE(ClickButtonNamed(content, "Export..."));
            movieJob = panel.Param();
            return panel.Result();
        })
        .AcceptProposal(QuestionKind::kSaveFolder)
        .AnswerAlert(kJCAlertFirstButton);
    ASSERT_TRUE(
        harness.App().GetCommandManager()->invokeDirectly(kWKCmdID_DocumentExportAsMovie, false));
    EXPECT_EQ(soundType, "Mp3");
    ASSERT_TRUE(harness.WaitFor(
        "the movie's export to end", [] { return !ZKScoxpMgr::sShared.IsIdlingRegistered(); },
        120000));
    ASSERT_EQ(responder.Questions().size(), 3u);
    EXPECT_EQ(responder.Last().message, "Export Successful.");
    const std::string movie = folder / "High";
    EXPECT_EQ(ReadFileText(movie + "/home.html"), "<p>sound/sound.mp3</p>");
    std::unique_ptr<WKSoundFileReader> reader =
        WKSoundFileReader::New(ZKFilePath((movie + "/sound/sound.mp3").c_str()), false);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetFileInfo().sampleRate, 48000.0);
    ASSERT_TRUE(movieJob.has_value());
    EXPECT_NEAR(static_cast<double>(reader->GetFileInfo().frameCount),
                movieJob->GlobalDuration() * 48000.0, 3 * 1152);
    EXPECT_TRUE(harness.Quit(0x2000));
}

// How a user asks to quit while a movie is exported, and what becomes of the movie.
struct QuitDuringAMovie {
    const char* name;
    bool byClose;  // the main window's close button, as the window manager reports it; else Ctrl+Q
    int answer;    // the button of the question about the export
    bool fails;    // the movie's sound cannot be written: the export fails after the answer
};

void PrintTo(const QuitDuringAMovie& row, std::ostream* out) {
    *out << row.name;
}

class AppExportQuitSerial : public ::testing::TestWithParam<QuitDuringAMovie> {};

// A quit asked while a movie is exported asks whether to stop the export. "Stop Export" stops it,
// removes what it wrote, and the program quits. "Continue Export" lets the movie end; its last
// alert says how it ended (the success, or the failure and why) and, once answered, the program
// quits as the user asked.
TEST_P(AppExportQuitSerial, AQuitDuringAMovieAsksThenQuitsOnceTheMovieHasEnded) {
    const QuitDuringAMovie& row = GetParam();
    const bool continues = row.answer == kJCAlertSecondButton;
    PrepareHarnessFolders();
    TestFolder folder;
    // As on a display with a window manager, which the main window's close comes from.
    ASSERT_TRUE(InternWindowManagerAtoms());
    AppHarness harness;
    CDocWindow* window =
        StartWithAScoreOverATone(harness, folder / "Long.zks", folder / "long.wav", 40.0, 44100,
                                 WriteMoviePageTemplateNamingTheSound);
    ASSERT_NE(window, nullptr);
    ScriptedResponder& responder = harness.Responder();
    BringToFrontForExports(harness, window);
    ASSERT_TRUE(harness.WaitFor("the Score's window to hold the keyboard",
                                [&] { return window->isActiveWindow(); }));
    const std::string movie = folder / "Movie";
    ASSERT_TRUE(StartAMovieOfEveryPage(harness, movie));
    ASSERT_TRUE(harness.WaitFor("the export's pictures to begin", [&] {
        return std::filesystem::is_directory(movie + "/images") &&
               FilesIn(movie + "/images", ".jpg") > 0;
    }));
    ASSERT_TRUE(ZKScoxpMgr::sShared.IsIdlingRegistered()) << "the movie ended too soon";
    if (row.fails) {
        // The sound's worker, queued after the pictures', finds a file where its folder was; none
        // starts while the idle passes are held.
        ZKScoxpMgr::sShared.HoldConclusions();
        ASSERT_EQ(ZKScoxpMgr::sShared.ProcessCount(), 2u) << "the sound's worker has started";
        std::filesystem::remove(movie + "/sound");
        std::ofstream(movie + "/sound") << "in the way";
        ZKScoxpMgr::sShared.ReleaseConclusions();
        ASSERT_TRUE(std::filesystem::is_regular_file(movie + "/sound"));
    }
    const size_t asked = responder.Questions().size();
    responder.AnswerAlert(row.answer);
    if (continues) responder.AnswerAlert(kJCAlertFirstButton);
    if (row.byClose) {
        ASSERT_TRUE(CloseOnDisplay(*harness.App().GetMainWindow()));
    } else {
        ASSERT_TRUE(TypeOnDisplay(juce::KeyPress('q', juce::ModifierKeys::commandModifier, 0)));
    }
    ASSERT_TRUE(harness.WaitFor("the question about the export",
                                [&] { return responder.Questions().size() > asked; }));
    EXPECT_EQ(responder.Questions()[asked].kind, QuestionKind::kAlert);
    EXPECT_EQ(responder.Questions()[asked].message,
              "The document \"Long\" is being exported. Do you want to stop the export and quit?"
              "\n\nWhat the export has written so far will be removed. Continue Export lets it "
              "finish; Zonoscribe quits once it has ended.");
    EXPECT_EQ(responder.Questions()[asked].buttons,
              juce::StringArray({"Stop Export", "Continue Export"}));
    if (continues) {
        EXPECT_TRUE(harness.App().IsQuitKeptForExport());
        EXPECT_FALSE(juce::MessageManager::getInstance()->hasStopMessageBeenSent());
        EXPECT_EQ(WKDocumentMgr::sShared.Documents().size(), 1u);
    }
    ASSERT_TRUE(harness.WaitFor(
        "the quit", [] { return juce::MessageManager::getInstance()->hasStopMessageBeenSent(); },
        120000));
    EXPECT_EQ(ZKScoxpMgr::sShared.ProcessCount(), 0u);
    EXPECT_TRUE(WKDocumentMgr::sShared.Documents().empty());
    if (!continues) {
        ASSERT_EQ(responder.Questions().size(), asked + 1);
        EXPECT_FALSE(std::filesystem::exists(movie)) << ::testing::PrintToString(FilesUnder(movie));
    } else if (row.fails) {
        // The failure was said, and answered, before the quit.
        ASSERT_EQ(responder.Questions().size(), asked + 2);
        EXPECT_TRUE(responder.Last().message.startsWith("Exportation has failed."))
            << responder.Last().message;
        EXPECT_FALSE(std::filesystem::exists(movie + "/home.html"));
        EXPECT_FALSE(std::filesystem::exists(movie + "/images"));
    } else {
        ASSERT_EQ(responder.Questions().size(), asked + 2);
        EXPECT_EQ(responder.Last().message, "Export Successful.");
        EXPECT_EQ(ReadFileText(movie + "/home.html"), "<p>sound/sound.mp3</p>");
        EXPECT_GT(FilesIn(movie + "/sound", ".mp3"), 0u);
        EXPECT_GT(FilesIn(movie + "/images", ".jpg"), 1u);
    }
    harness.Shutdown();
}

INSTANTIATE_TEST_SUITE_P(
    Quits, AppExportQuitSerial,
    ::testing::Values(QuitDuringAMovie{"CtrlQThenContinue", false, kJCAlertSecondButton, false},
                      QuitDuringAMovie{"CloseThenContinue", true, kJCAlertSecondButton, false},
                      QuitDuringAMovie{"CtrlQThenContinueAndTheMovieFails", false,
                                       kJCAlertSecondButton, true},
                      QuitDuringAMovie{"CtrlQThenStop", false, kJCAlertFirstButton, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Shows the question about stopping an export on the screen, as the program does, and leaves
// every other question to the script; notes the questions asked while that one is open.
class StopQuestionOnScreen : public JCResponder {
public:
    explicit StopQuestionOnScreen(ScriptedResponder& script) : fScript(script) {}

    int Alert(const JCAlertQuestion& question) override {
        if (!question.buttons.contains("Stop Export")) {
            if (fOpen) fAskedUnder.add(question.message);
            return fScript.Alert(question);
        }
        fOpen = true;
        const int answer = fReal.Alert(question);
        fOpen = false;
        fAnswers.add(answer);
        return answer;
    }
    int RunDialog(juce::DialogWindow::LaunchOptions& options) override {
        return fScript.RunDialog(options);
    }
    bool SaveFile(const JCFileQuestion& question, juce::File* chosen) override {
        return fScript.SaveFile(question, chosen);
    }
    bool OpenFiles(const JCFileQuestion& question, juce::Array<juce::File>* chosen) override {
        return fScript.OpenFiles(question, chosen);
    }
    bool SaveFolder(const JCFileQuestion& question, juce::File* chosen) override {
        return fScript.SaveFolder(question, chosen);
    }
    bool ChooseFolder(const JCFileQuestion& question, juce::File* chosen) override {
        return fScript.ChooseFolder(question, chosen);
    }
    int ShowPopupMenu(juce::PopupMenu& menu, const juce::PopupMenu::Options& options) override {
        return fScript.ShowPopupMenu(menu, options);
    }
    void Beep() override { fScript.Beep(); }

    // The messages of the questions asked while the stop question was open.
    const juce::StringArray& AskedUnder() const { return fAskedUnder; }
    // The stop question's answers, in order.
    const juce::Array<int>& Answers() const { return fAnswers; }

private:
    ScriptedResponder& fScript;
    JCJuceResponder fReal{false};
    bool fOpen = false;
    juce::StringArray fAskedUnder;
    juce::Array<int> fAnswers;
};

// Ctrl+Q while a short movie is exported; its stop question stays open on the screen until the
// movie's worker has ended under it. Nothing concludes under the question, and the keyboard stays
// with it (the next worker's progress window would take it). Escape answers
// "Continue Export": the movie ends whole, concluded once, then the program quits as asked.
// Return answers "Stop Export": the program quits and nothing of the movie is left.
void AnswerTheStopQuestionOfAMovieEndedUnderIt(int key, bool quits) {
    PrepareHarnessFolders();
    TestFolder folder;
    AppHarness harness;
    CDocWindow* window =
        StartWithAScoreOverATone(harness, folder / "Short.zks", folder / "short.wav", 3.0, 44100,
                                 WriteMoviePageTemplateNamingTheSound);
    ASSERT_NE(window, nullptr);
    BringToFrontForExports(harness, window);
    ASSERT_TRUE(harness.WaitFor("the Score's window to hold the keyboard",
                                [&] { return window->isActiveWindow(); }));
    ScriptedResponder& script = harness.Responder();
    const std::string movie = folder / "Short";
    ASSERT_TRUE(StartAMovieOfEveryPage(harness, movie));
    ASSERT_TRUE(ZKScoxpMgr::sShared.IsIdlingRegistered()) << "the movie ended too soon";
    if (!quits) script.AnswerAlert(kJCAlertFirstButton);
    StopQuestionOnScreen screen(script);
    JCSetResponder(&screen);
    juce::String shown;
    bool endedUnder = false;
    bool keyboardKept = false;
    PostKeyToModal(juce::KeyPress(key), 60000, [&](juce::Component& alert) {
        // Its title, then its message, as screen readers get them.
        if (auto* window = dynamic_cast<juce::AlertWindow*>(&alert))
            shown = window->getDescription().substring(window->getName().length() + 2);
        // Idle passes go on under the question, as the program's timer runs them.
        endedUnder = harness.WaitFor(
            "the movie's worker to end under the question",
            [] {
                return ZKScoxpMgr::sShared.IsEndHeld() || !ZKScoxpMgr::sShared.IsIdlingRegistered();
            },
            120000);
        // A key typed now goes where the keyboard is: it must still be the question's.
        keyboardKept = alert.hasKeyboardFocus(true);
    });
    ASSERT_TRUE(TypeOnDisplay(juce::KeyPress('q', juce::ModifierKeys::commandModifier, 0)));
    ASSERT_TRUE(harness.WaitFor(
        "the stop question's answer", [&] { return !screen.Answers().isEmpty(); }, 150000));
    EXPECT_TRUE(endedUnder);
    EXPECT_TRUE(keyboardKept);
    EXPECT_TRUE(shown.startsWith("The document \"Short\" is being exported.")) << shown;
    EXPECT_TRUE(screen.AskedUnder().isEmpty()) << screen.AskedUnder().joinIntoString(" | ");
    if (quits) {
        EXPECT_EQ(screen.Answers()[0], kJCAlertFirstButton);
        ASSERT_TRUE(harness.WaitFor("the quit", [] {
            return juce::MessageManager::getInstance()->hasStopMessageBeenSent();
        }));
        EXPECT_EQ(ZKScoxpMgr::sShared.ProcessCount(), 0u);
        EXPECT_FALSE(std::filesystem::exists(movie)) << ::testing::PrintToString(FilesUnder(movie));
        JCSetResponder(&script);
        harness.Shutdown();
    } else {
        EXPECT_EQ(screen.Answers()[0], kJCAlertNoButton);
        ASSERT_TRUE(harness.WaitFor(
            "the quit once the movie has ended",
            [] { return juce::MessageManager::getInstance()->hasStopMessageBeenSent(); }, 120000));
        EXPECT_EQ(script.Last().message, "Export Successful.");
        EXPECT_TRUE(WKDocumentMgr::sShared.Documents().empty());
        EXPECT_EQ(ReadFileText(movie + "/home.html"), "<p>sound/sound.mp3</p>");
        EXPECT_GT(FilesIn(movie + "/sound", ".mp3"), 0u);
        JCSetResponder(&script);
        harness.Shutdown();
    }
}

TEST(AppExportSerial, EscapeOnTheStopQuestionOfAMovieEndedUnderItContinues) {
    AnswerTheStopQuestionOfAMovieEndedUnderIt(juce::KeyPress::escapeKey, false);
}

TEST(AppExportSerial, ReturnOnTheStopQuestionOfAMovieEndedUnderItStopsAndRemoves) {
    AnswerTheStopQuestionOfAMovieEndedUnderIt(juce::KeyPress::returnKey, true);
}

// A quit signal while a movie is exported asks as Ctrl+Q does; "Continue Export" keeps the quit
// until the movie has ended whole and its last alert was answered, then the program quits.
TEST(AppExportSerial, AQuitSignalDuringAMovieWaitsForItsEnd) {
    PrepareHarnessFolders();
    TestFolder folder;
    AppHarness harness;
    CDocWindow* window =
        StartWithAScoreOverATone(harness, folder / "Long.zks", folder / "long.wav", 20.0, 44100,
                                 WriteMoviePageTemplateNamingTheSound);
    ASSERT_NE(window, nullptr);
    BringToFrontForExports(harness, window);
    ScriptedResponder& responder = harness.Responder();
    const std::string movie = folder / "Signalled";
    ASSERT_TRUE(StartAMovieOfEveryPage(harness, movie));
    ASSERT_TRUE(ZKScoxpMgr::sShared.IsIdlingRegistered()) << "the movie ended too soon";
    responder.AnswerAlert(kJCAlertSecondButton);
    ASSERT_EQ(raise(SIGTERM), 0);
    ASSERT_TRUE(harness.WaitFor("the question about the export",
                                [&] { return responder.AnswersLeft() == 0; }));
    EXPECT_EQ(responder.Last().buttons, juce::StringArray({"Stop Export", "Continue Export"}));
    EXPECT_TRUE(harness.App().IsQuitKeptForExport());
    EXPECT_FALSE(juce::MessageManager::getInstance()->hasStopMessageBeenSent());
    // The conclusion's alert, answered once the movie has ended; then the kept quit.
    responder.AnswerAlert(kJCAlertFirstButton);
    ASSERT_TRUE(harness.WaitFor(
        "the kept quit after the movie's end",
        [] { return juce::MessageManager::getInstance()->hasStopMessageBeenSent(); }, 120000));
    EXPECT_EQ(responder.Last().message, "Export Successful.");
    EXPECT_EQ(ReadFileText(movie + "/home.html"), "<p>sound/sound.mp3</p>");
    EXPECT_GT(FilesIn(movie + "/sound", ".mp3"), 0u);
    EXPECT_TRUE(WKDocumentMgr::sShared.Documents().empty());
    harness.Shutdown();
}

}  // namespace
