// A Score's sound is the file on disk: a sound file changed or removed between a Score's close and
// its reopening, and the loaded-sounds window's Replace and Retrieve reaching every Score over the
// sound, through the user's keys and clicks on the running application. Ctrl+S and Ctrl+W go to
// the Score window that holds the display's keyboard, which another program's window would take:
// the cases run alone on the display.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CApplication.h"
#include "app/CCommonMenuBar.h"
#include "app/CDocWindow.h"
#include "app/CDocument.h"
#include "app/CPanelProviders.h"
#include "app/CUtilWindow.h"
#include "engine/commands/WKCommands.h"
#include "engine/prefs/WKDocPrefs.h"
#include "kernel/text/ZKStringForms.h"
#include "sound/player/WKAudioSource.h"
#include "sound/player/WKSoundPlayer.h"
#include "sound/providers/WKProvider.h"
#include "sound/providers/WKProviderMgr.h"
#include "tests/app/AppHarness.h"
#include "tests/app/AppUser.h"
#include "tests/kernel/FileTestSupport.h"
#include "views/score/CSInfoBar.h"
#include "views/score/CSRendLayer.h"
#include "views/score/CSWindow.h"
#include "widgets/dialogs/JCResponder.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCmd = juce::ModifierKeys::commandModifier;

// The frames [start, start + count) of a mono sound file as libsndfile reads them.
std::vector<float> FileFrames(const std::string& path, sf_count_t start, sf_count_t count) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return {};
    std::vector<float> frames(static_cast<size_t>(count));
    const bool read = sf_seek(file, start, SEEK_SET) == start &&
                      sf_readf_float(file, frames.data(), count) == count;
    sf_close(file);
    return read ? frames : std::vector<float>();
}

// The same frames as the provider gives them to the player.
std::vector<float> ProviderFrames(const WKProvider& provider, uint64_t start, uint32_t count) {
    std::vector<float> frames(count);
    uint32_t copied = count;
    if (!provider.CopyRawInterleavedSampleBuffer(frames.data(), &copied, start) ||
        copied != count) {
        return {};
    }
    return frames;
}

// What a Score's info bar says of a sound of that name and duration.
juce::String SoundInfoText(const char* name, double seconds) {
    char duration[64];
    strSetasDuration(duration, seconds, -1);
    return juce::String(name) + " (" + juce::String(duration) + ")";
}

juce::String MemoryText(uint64_t bytes) {
    char text[64];
    strSetasMemory(text, static_cast<long long>(bytes));
    return text;
}

CSWindow& BodyOf(const CDocument& document) {
    return *dynamic_cast<CSWindow*>(document.GetDocWindow()->GetBody());
}

// What the info bar says of the sound (shown unless the analysis' progress is).
juce::String InfoOf(const CDocument& document) {
    return BodyOf(document).GetInfoBar().GetSoundInfo();
}

const WKSoundPlayer& PlayerOf(const CDocument& document) {
    return document.AudioSource()->Player();
}

double PlayedDuration(const CDocument& document) {
    return PlayerOf(document).GetSoundInterval().end;
}

std::string SoundPathOf(const CDocument& document) {
    return document.Prefs().Sound_FilePath.c_str();
}

// The running application, and the user's hands on its windows.
class SoundFilesApp {
public:
    SoundFilesApp() {
        EXPECT_EQ(harness.Start(), 0);
        EXPECT_TRUE(harness.WaitUntilStarted());
    }

    // Ctrl+O, the chooser answered with the Scores, then the questions of their opening answered
    // as `answers` scripts them: each open and past its first idle call; empty when one did not
    // open.
    std::vector<CDocument*> Open(const std::vector<std::string>& paths,
                                 const std::function<void(ScriptedResponder&)>& answers = {}) {
        juce::Array<juce::File> files;
        for (const std::string& path : paths) files.add(juce::File(path));
        harness.Responder().AnswerOpenFiles(files);
        if (answers) answers(harness.Responder());
        EXPECT_TRUE(user.Key(*harness.App().GetMainWindow(), juce::KeyPress('o', kCmd, 0)));
        std::vector<CDocument*> opened;
        for (const std::string& path : paths) {
            auto* document =
                dynamic_cast<CDocument*>(harness.App().FindDocumentByPath(ZKFilePath(path)));
            if (document == nullptr || !harness.WaitForSetup(*document)) {
                ADD_FAILURE() << "not opened: " << path;
                return {};
            }
            opened.push_back(document);
        }
        return opened;
    }
    // The sound the Score plays, loaded.
    ::testing::AssertionResult WaitForSound(const CDocument& document) {
        return harness.WaitFor("the Score's sound to load", [&] {
            const WKProvider* provider = PlayerOf(document).GetAttachedProvider();
            return provider != nullptr && provider->GetLoadState() == WKProvider::kLoadDone &&
                   !WKProviderMgr::sShared.IsLoading();
        });
    }
    // A click on an empty place of the Score's view, which takes the keys there from the loaded
    // sounds' window.
    ::testing::AssertionResult TakeKeys(const CDocument& document) {
        juce::Component* view = BodyOf(document).GetRendLayer(0u);
        if (view == nullptr) return ::testing::AssertionFailure() << "no view";
        user.Click(*view, {view->getWidth() / 2, view->getHeight() - 6});
        // What a window manager does on that click: the test display has none, and refuses the
        // focus to a request without a newer time than the last window's.
        document.GetDocWindow()->toFront(true);
        return harness.WaitFor("the Score's window to take the keys",
                               [&] { return document.GetDocWindow()->isActiveWindow(); });
    }
    // Ctrl+S in the Score's window.
    ::testing::AssertionResult Save(CDocument& document) {
        if (auto taken = TakeKeys(document); !taken) return taken;
        if (!user.Key(*document.GetDocWindow(), juce::KeyPress('s', kCmd, 0))) {
            return ::testing::AssertionFailure() << "Ctrl+S not taken";
        }
        return harness.WaitFor("the save", [&] { return !document.IsModified(); });
    }
    // Ctrl+W in the Score's window, without a question: the document goes.
    ::testing::AssertionResult Close(CDocument& document, const std::string& path) {
        if (auto taken = TakeKeys(document); !taken) return taken;
        if (!user.Key(*document.GetDocWindow(), juce::KeyPress('w', kCmd, 0))) {
            return ::testing::AssertionFailure() << "Ctrl+W not taken";
        }
        return harness.WaitFor("the Score to close", [&] {
            return harness.App().FindDocumentByPath(ZKFilePath(path)) == nullptr;
        });
    }
    // The loaded sounds' window as its menu command shows it.
    CPanelProviders& ShowLoadedSounds() {
        EXPECT_TRUE(harness.App().GetCommandManager()->invokeDirectly(
            kWKCmdID_ApplicationShowProviders, false));
        CUtilWindow* window = GetWindowProviders();
        EXPECT_NE(window, nullptr);
        return *dynamic_cast<CPanelProviders*>(window->getContentComponent());
    }
    // A click on the row of the sound of that name, which selects it.
    void ClickRow(CPanelProviders& panel, const juce::String& name) {
        for (int row = 0; row < panel.getNumRows(); ++row) {
            juce::String text;
            JCTableCellKind kind = kJCTableCellText;
            juce::Justification justification = juce::Justification::centredLeft;
            juce::Colour colour;
            panel.getCellContent(row, CPanelProviders::kColumnSound, &kind, &text, &justification,
                                 &colour);
            if (text != name) continue;
            JCTableListBox& table = panel.GetTable();
            const juce::Rectangle<int> at = table.getRowPosition(row, true);
            user.Click(table, {at.getX() + 40, at.getCentreY()});
            return;
        }
        ADD_FAILURE() << "no row " << name;
    }

    AppHarness harness;
    User user;
};

}  // namespace

// A Score over a 1 s sound, opened (its sound loaded) and closed: the sound stays loaded, with no
// Score over it.
class AppSoundReopenSerial : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareHarnessFolders();
        ASSERT_TRUE(WriteToneWav(sound, 1.0));
        ASSERT_TRUE(WriteScoreInChild(score, sound));
        app = std::make_unique<SoundFilesApp>();
        const std::vector<CDocument*> opened = app->Open({score});
        ASSERT_EQ(opened.size(), 1u);
        ASSERT_TRUE(app->WaitForSound(*opened[0]));
        ASSERT_DOUBLE_EQ(PlayedDuration(*opened[0]), 1.0);
        ASSERT_TRUE(app->Close(*opened[0], score));
    }

    TestFolder folder;
    const std::string sound = folder / "take.wav";
    const std::string score = folder / "take.zks";
    std::unique_ptr<SoundFilesApp> app;
};

// The sound exported again, longer, over the same file, and the Score opened again in the same
// run: the Score has the new duration and plays the new samples, as a new run would.
TEST_F(AppSoundReopenSerial, ASoundOverwrittenWithALongerOneIsReadAgain) {
    ASSERT_TRUE(WriteToneWav(sound, 2.5));
    const std::vector<CDocument*> opened = app->Open({score});
    ASSERT_EQ(opened.size(), 1u);
    CDocument& reopened = *opened[0];
    ASSERT_TRUE(app->WaitForSound(reopened));
    EXPECT_DOUBLE_EQ(PlayedDuration(reopened), 2.5);
    EXPECT_EQ(InfoOf(reopened), SoundInfoText("take", 2.5));
    const WKProvider* provider = PlayerOf(reopened).GetAttachedProvider();
    ASSERT_NE(provider, nullptr);
    // Past the first sound's end: only the new file has these.
    const std::vector<float> played = ProviderFrames(*provider, 66150, 512);
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played, FileFrames(sound, 66150, 512));
    EXPECT_FALSE(reopened.IsModified());
    EXPECT_EQ(app->harness.Responder().Questions().size(), 2u)
        << "only the two open choosers were asked";
    EXPECT_TRUE(app->harness.Quit());
}

// The sound file deleted, and the Score opened again in the same run: the question of the
// missing sound is asked, as a new run asks it.
TEST_F(AppSoundReopenSerial, ADeletedSoundIsAskedFor) {
    ASSERT_TRUE(fs::remove(sound));
    const std::vector<CDocument*> opened =
        app->Open({score}, [](ScriptedResponder& r) { r.AnswerAlert(kJCAlertSecondButton); });
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_TRUE(app->harness.WaitForAnswers("the question of the missing sound"));
    EXPECT_EQ(app->harness.Responder().Last().kind, QuestionKind::kAlert);
    EXPECT_EQ(app->harness.Responder().Last().message,
              "The sound file \"take\" was not found.\n\nDo you want to find this sound file ?");
    EXPECT_FALSE(PlayerOf(*opened[0]).IsValidSoundFile());
    EXPECT_DOUBLE_EQ(PlayedDuration(*opened[0]), 0.0);
    EXPECT_TRUE(app->harness.Quit());
}

// Replace in the loaded sounds' window, under two Scores over a 10 s sound, its row selected by
// a click: a 3 s sound, and a file that no reader takes, beside.
class AppSoundReplaceSerial : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareHarnessFolders();
        ASSERT_TRUE(WriteToneWav(ten, 10.0));
        ASSERT_TRUE(WriteToneWav(three, 3.0));
        ASSERT_TRUE(WriteRandomBytes(junk));
        ASSERT_TRUE(WriteScoreInChild(first, ten));
        ASSERT_TRUE(WriteScoreInChild(second, ten));
        app = std::make_unique<SoundFilesApp>();
        scores = app->Open({first, second});
        ASSERT_EQ(scores.size(), 2u);
        for (const CDocument* score : scores) {
            ASSERT_TRUE(app->WaitForSound(*score));
            ASSERT_EQ(InfoOf(*score), SoundInfoText("ten", 10.0));
        }
        provider = PlayerOf(*scores[0]).GetAttachedProvider();
        ASSERT_NE(provider, nullptr);
        panel = &app->ShowLoadedSounds();
        ASSERT_TRUE(
            app->harness.WaitFor("the sound's row", [&] { return panel->getNumRows() == 1; }));
        app->ClickRow(*panel, "ten");
        ASSERT_TRUE(panel->GetReplaceButton().isEnabled());
    }

    ScriptedResponder& Responder() { return app->harness.Responder(); }

    TestFolder folder;
    const std::string ten = folder / "ten.wav";
    const std::string three = folder / "three.wav";
    const std::string junk = folder.MakeFolder("elsewhere") + "junk.wav";
    const std::string first = folder / "first.zks";
    const std::string second = folder / "second.zks";
    std::unique_ptr<SoundFilesApp> app;
    std::vector<CDocument*> scores;
    const WKProvider* provider = nullptr;
    CPanelProviders* panel = nullptr;
};

// A file that no reader takes is said in words as a new Score's sound chooser says it, with the
// same choices: Cancel changes nothing; another sound, chosen from the chooser that starts in the
// refused file's folder, is taken.
TEST_F(AppSoundReplaceSerial, RefusesAFileThatNoReaderTakesAsANewScoresChooserDoes) {
    ScriptedResponder& responder = Responder();
    const size_t asked = responder.Questions().size();
    responder.AnswerOpenFiles({juce::File(junk)}).AnswerAlert(kJCAlertSecondButton);
    app->user.ClickCentre(panel->GetReplaceButton());
    ASSERT_TRUE(app->harness.WaitForAnswers("the chooser and the alert"));
    ASSERT_EQ(responder.Questions().size(), asked + 2);
    EXPECT_EQ(responder.Questions()[asked].title, "Replace Sound <ten>");
    EXPECT_EQ(responder.Questions()[asked].start.getFullPathName().toStdString(),
              folder.Path().substr(0, folder.Path().size() - 1));
    const AskedQuestion& alert = responder.Last();
    EXPECT_EQ(alert.kind, QuestionKind::kAlert);
    EXPECT_TRUE(alert.critical);
    EXPECT_TRUE(alert.message.startsWith("The sound file \"junk.wav\" cannot be read.\n\n"))
        << alert.message;
    EXPECT_EQ(alert.buttons.joinIntoString("|"), "Choose Another Sound...|Cancel");
    EXPECT_EQ(std::string(provider->GetFilePath().c_str()), ten);
    EXPECT_EQ(provider->GetError(), WKProvider::kErrorNone);
    EXPECT_EQ(panel->GetSummaryLabel().getText(),
              "1 Sound / " + MemoryText(provider->GetUsedMemory()));
    for (const CDocument* score : scores) {
        EXPECT_FALSE(score->IsModified());
        EXPECT_EQ(SoundPathOf(*score), ten);
    }

    responder.AnswerOpenFiles({juce::File(junk)})
        .AnswerAlert(kJCAlertFirstButton)
        .AnswerOpenFiles({juce::File(three)});
    app->user.ClickCentre(panel->GetReplaceButton());
    ASSERT_TRUE(app->harness.WaitForAnswers("the chooser, the alert and the chooser again"));
    EXPECT_EQ(responder.Last().start.getFullPathName().toStdString(), folder / "elsewhere");
    EXPECT_EQ(std::string(provider->GetFilePath().c_str()), three);
    EXPECT_EQ(provider->GetError(), WKProvider::kErrorNone);
    EXPECT_TRUE(app->harness.Quit(0x2000));
}

// A 3 s sound: both Scores name, show and play it (path, duration, info bar, player, changed
// mark), the row and the total follow, and it is the sound the Scores save.
TEST_F(AppSoundReplaceSerial, AShorterSoundReachesEveryScoreOverTheSoundAndIsSaved) {
    ScriptedResponder& responder = Responder();
    responder.AnswerOpenFiles({juce::File(three)});
    app->user.ClickCentre(panel->GetReplaceButton());
    ASSERT_TRUE(app->harness.WaitForAnswers("the replacing sound's chooser"));
    ASSERT_TRUE(app->WaitForSound(*scores[0]));
    EXPECT_EQ(std::string(provider->GetFilePath().c_str()), three);
    for (CDocument* score : scores) {
        SCOPED_TRACE(score->Name().c_str());
        EXPECT_EQ(PlayerOf(*score).GetAttachedProvider(), provider);
        EXPECT_EQ(SoundPathOf(*score), three);
        EXPECT_TRUE(score->IsModified());
        EXPECT_TRUE(app->harness.WaitFor("the changed mark in the title", [&] {
            return score->GetDocWindow()->getName().startsWith("*");
        }));
        EXPECT_EQ(InfoOf(*score), SoundInfoText("three", 3.0));
        EXPECT_DOUBLE_EQ(PlayedDuration(*score), 3.0);
    }
    ASSERT_TRUE(app->harness.WaitFor("the row and the total to follow", [&] {
        return panel->GetSummaryLabel().getText() ==
               "1 Sound / " + MemoryText(provider->GetUsedMemory());
    }));
    ASSERT_EQ(panel->getNumRows(), 1);
    juce::String duration;
    JCTableCellKind kind = kJCTableCellText;
    juce::Justification justification = juce::Justification::centred;
    juce::Colour colour;
    panel->getCellContent(0, CPanelProviders::kColumnDuration, &kind, &duration, &justification,
                          &colour);
    EXPECT_EQ(duration, "3.00s");
    SaveComponentPicture(*GetWindowProviders(), "sounds-replaced-loaded-sounds");
    SaveComponentPicture(*scores[0]->GetDocWindow(), "sounds-replaced-first-score");
    SaveComponentPicture(*scores[1]->GetDocWindow(), "sounds-replaced-second-score");

    // Saved, closed and opened again: both Scores are over the 3 s sound.
    for (CDocument* score : scores) ASSERT_TRUE(app->Save(*score));
    ASSERT_TRUE(app->Close(*scores[0], first));
    ASSERT_TRUE(app->Close(*scores[1], second));
    const size_t before = responder.Questions().size();
    const std::vector<CDocument*> reopened = app->Open({first, second});
    ASSERT_EQ(reopened.size(), 2u);
    EXPECT_EQ(responder.Questions().size(), before + 1) << "only the open chooser was asked";
    for (const CDocument* score : reopened) {
        EXPECT_EQ(SoundPathOf(*score), three);
        ASSERT_TRUE(app->WaitForSound(*score));
        EXPECT_DOUBLE_EQ(PlayedDuration(*score), 3.0);
    }
    EXPECT_TRUE(app->harness.Quit());
}

// Retrieve Lost Sounds in the loaded sounds' window, under a Score whose sound was moved: the
// Score takes the file found (path, duration, info bar, player, changed mark) and saves it.
TEST(AppSoundRetrieveSerial, TheScoreOverALostSoundTakesTheFileFoundAndSavesIt) {
    PrepareHarnessFolders();
    TestFolder folder;
    const std::string lost = folder.MakeFolder("old") + "gone.wav";
    const std::string found = folder.MakeFolder("new") + "gone.wav";
    const std::string score = folder / "gone.zks";
    ASSERT_TRUE(WriteToneWav(lost, 1.5));
    ASSERT_TRUE(WriteScoreInChild(score, lost));
    fs::rename(lost, found);
    SoundFilesApp app;
    ScriptedResponder& responder = app.harness.Responder();
    std::vector<CDocument*> opened =
        app.Open({score}, [](ScriptedResponder& r) { r.AnswerAlert(kJCAlertSecondButton); });
    ASSERT_EQ(opened.size(), 1u);
    CDocument& document = *opened[0];
    ASSERT_TRUE(app.harness.WaitForAnswers("the question of the missing sound"));
    ASSERT_FALSE(PlayerOf(document).IsValidSoundFile());

    CPanelProviders& panel = app.ShowLoadedSounds();
    ASSERT_TRUE(app.harness.WaitFor("the retrieve button",
                                    [&] { return panel.GetRetrieveButton().isShowing(); }));
    responder.AnswerChooseFolder(juce::File(folder / "new")).AnswerAlert(kJCAlertFirstButton);
    app.user.ClickCentre(panel.GetRetrieveButton());
    ASSERT_TRUE(app.harness.WaitForAnswers("the folder chooser and the count"));
    EXPECT_TRUE(responder.Last().message.startsWith("Has retrieved 1 sound(s) on a total of 1."))
        << responder.Last().message;
    ASSERT_TRUE(app.WaitForSound(document));
    EXPECT_EQ(SoundPathOf(document), found);
    EXPECT_TRUE(document.IsModified());
    EXPECT_TRUE(PlayerOf(document).IsValidSoundFile());
    EXPECT_EQ(InfoOf(document), SoundInfoText("gone", 1.5));
    EXPECT_DOUBLE_EQ(PlayedDuration(document), 1.5);
    SaveComponentPicture(*GetWindowProviders(), "sounds-retrieved-loaded-sounds");
    SaveComponentPicture(*document.GetDocWindow(), "sounds-retrieved-score");

    ASSERT_TRUE(app.Save(document));
    ASSERT_TRUE(app.Close(document, score));
    const size_t before = responder.Questions().size();
    opened = app.Open({score});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(responder.Questions().size(), before + 1) << "the sound is not asked for again";
    EXPECT_EQ(SoundPathOf(*opened[0]), found);
    EXPECT_TRUE(PlayerOf(*opened[0]).IsValidSoundFile());
    EXPECT_TRUE(app.harness.Quit());
}
