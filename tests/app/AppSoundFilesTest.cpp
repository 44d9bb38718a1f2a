// A Score's sound is the file on disk: a sound file changed or removed between a Score's close and
// its reopening, or rewritten in place while its Score is open (then played and exported), and
// the loaded-sounds window's Replace and Retrieve reaching every Score over the sound, through
// the user's keys and clicks on the running application. Ctrl+S and Ctrl+W go to
// the Score window that holds the display's keyboard, which another program's window would take:
// the cases run alone on the display.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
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
#include "export/ZKScoxpMgr.h"
#include "export/ZKScoxpParam.h"
#include "export/ui/CSPanelScoxp.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileUtils.h"
#include "kernel/text/ZKStringForms.h"
#include "objects/plugin/WKServices.h"
#include "sound/player/WKAudioSource.h"
#include "sound/player/WKSoundPlayer.h"
#include "sound/providers/WKProvider.h"
#include "sound/providers/WKProviderMgr.h"
#include "sound/readers/WKSoundFileReader.h"
#include "tests/app/AppHarness.h"
#include "tests/app/AppUser.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/sound/ProviderFixtures.h"
#include "views/score/CSInfoBar.h"
#include "views/score/CSRendLayer.h"
#include "views/score/CSWindBox.h"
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

namespace {

// The movie page's template, where the running application reads it: a line naming the sound.
bool WriteMoviePageNamingTheSound() {
    fs::create_directories(WKGetStandardPath(kWKStdPathResources).c_str());
    return ZKFileSaveContentOfString(
               WKGetStandardFilePath(kWKStdPathResources, kZKScoxpHtmlTemplateFileName),
               ZKString("<p>$_SoundFilePath</p>")) == 0;
}

// The first channel of a sound file as the program's own reader reads it, and its rate.
std::vector<float> FirstChannelOf(const std::string& path, double* rate) {
    std::unique_ptr<WKSoundFileReader> reader =
        WKSoundFileReader::New(ZKFilePath(path.c_str()), true);
    if (reader == nullptr) return {};
    const uint32_t channels = reader->GetFileInfo().channelCount;
    *rate = reader->GetFileInfo().sampleRate;
    std::vector<float> block(4096 * size_t{channels});
    std::vector<float> first;
    for (;;) {
        uint64_t frames = 4096;
        if (reader->ReadNextFrames(block.data(), &frames) != 0 || frames == 0) break;
        for (uint64_t i = 0; i < frames; ++i) first.push_back(block[i * channels]);
    }
    return first;
}

// What a stretch [from, to) seconds of the samples gives: its RMS level and its pitch, counted
// from the rising zero crossings.
struct Heard {
    double rms = 0.0;
    double hertz = 0.0;
};

Heard Hear(const std::vector<float>& samples, double rate, double from, double to) {
    const auto begin = static_cast<size_t>(std::max(0.0, from * rate));
    const size_t end = std::min(samples.size(), static_cast<size_t>(to * rate));
    Heard heard;
    if (end <= begin + 1) return heard;
    double sum = 0.0;
    int rising = 0;
    for (size_t i = begin; i < end; ++i) {
        sum += double{samples[i]} * samples[i];
        if (i > begin && samples[i - 1] < 0.0f && samples[i] >= 0.0f) ++rising;
    }
    heard.rms = std::sqrt(sum / static_cast<double>(end - begin));
    heard.hertz = rising * rate / static_cast<double>(end - begin);
    return heard;
}

// How another program rewrites the take in place, and what the Score then has.
struct Rewrite {
    // What the take becomes, given its path and the folder beside it.
    std::function<void(const std::string& take, const TestFolder& folder)> make;
    // The new sound's duration and pitch.
    double seconds;
    double hertz;
};

// A 16-bit WAV of seconds of a tone at the pitch, written beside the take and copied over it as
// cp copies: in place, the same file before and after.
std::function<void(const std::string&, const TestFolder&)> CopyOver(double seconds, double hertz) {
    return [seconds, hertz](const std::string& take, const TestFolder& folder) {
        const std::string other = folder / "other.wav";
        ASSERT_TRUE(
            WriteToneFileAt(other, seconds, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, hertz));
        ZKFileIdentity before;
        ZKFileIdentity after;
        ASSERT_TRUE(ZKFileUtils::GetFileIdentity(ZKFilePath(take.c_str()), &before));
        ASSERT_TRUE(CopyInPlace(other, take));
        ASSERT_TRUE(ZKFileUtils::GetFileIdentity(ZKFilePath(take.c_str()), &after));
        ASSERT_TRUE(after.IsSameFile(before)) << "not rewritten in place";
    };
}

}  // namespace

// The Score of a 10 s take of a 440 Hz tone, opened from its file and edited (a time selection
// dragged along its time ruler), its window holding the keys; then another program rewrites the
// take in place, as `cp other.wav take.wav` or `truncate` do, while the Score stays open.
class AppSoundRewrittenSerial : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareHarnessFolders();
        ASSERT_TRUE(WriteToneWav(sound, 10.0));
        ASSERT_TRUE(WriteScoreInChild(score, sound));
        app = std::make_unique<SoundFilesApp>();
        ASSERT_TRUE(WriteMoviePageNamingTheSound());
        const std::vector<CDocument*> opened = app->Open({score});
        ASSERT_EQ(opened.size(), 1u);
        document = opened[0];
        ASSERT_TRUE(app->WaitForSound(*document));
        ASSERT_EQ(InfoOf(*document), SoundInfoText("take", 10.0));
        ASSERT_TRUE(app->TakeKeys(*document));
        ASSERT_NO_FATAL_FAILURE(SelectAlongTheTimeRuler(0.1, 0.2));
        ASSERT_TRUE(document->IsModified());
    }

    // A drag along the time ruler, between those fractions of its width: the Score's time
    // selection changes, an edit of the Score.
    void SelectAlongTheTimeRuler(double from, double to) {
        JCRulebar& ruler = BodyOf(*document).GetScoreWindBox(0)->GetTimeRuler();
        ASSERT_TRUE(app->harness.WaitFor("the time ruler on screen", [&] {
            return ruler.isShowing() && ruler.getWidth() > 100;
        }));
        const ZGInterval before = document->Prefs().Gui_TimeSelection;
        const int y = ruler.getHeight() / 2;
        app->user.DragFromTo(ruler, {static_cast<int>(ruler.getWidth() * from), y},
                             {static_cast<int>(ruler.getWidth() * to), y});
        ASSERT_TRUE(app->harness.WaitFor("the time selection to change", [&] {
            return !(document->Prefs().Gui_TimeSelection == before);
        }));
    }

    ScriptedResponder& Responder() { return app->harness.Responder(); }
    CDocWindow& Window() { return *document->GetDocWindow(); }

    // Space in the Score's window, which holds the keys.
    ::testing::AssertionResult PressSpace() {
        if (auto keys = app->harness.WaitForKeyboard(Window()); !keys) return keys;
        if (!app->user.Key(Window(), juce::KeyPress(juce::KeyPress::spaceKey, {}, ' '))) {
            return ::testing::AssertionFailure() << "Space not taken";
        }
        return ::testing::AssertionSuccess();
    }

    // Export As Movie as the Score menu gives it: every page, the sound as the settings offer it
    // (soundShown), the folder proposed, and the conclusion answered. The conclusion's words,
    // once the export has ended; *job receives the job the settings made.
    juce::String ExportMovie(const juce::String& soundShown, std::optional<ZKScoxpParam>* job) {
        Responder()
            .AnswerDialog([job, soundShown](juce::Component& content) {
                auto& panel = dynamic_cast<CSPanelScoxp&>(content);
                EXPECT_TRUE(ChooseItemNamed(panel.PageModeBox(), "Movie With All Zonogram"));
                EXPECT_TRUE(ChooseItemNamed(panel.MovieFormatBox(), "Html5"));
                EXPECT_EQ(panel.MovieSoundBox().getText(), soundShown);
                EXPECT_TRUE(ClickButtonNamed(content, "Export..."));
                *job = panel.Param();
                return panel.Result();
            })
            .AcceptProposal(QuestionKind::kSaveFolder)
            .AnswerAlert(kJCAlertFirstButton);
        const size_t asked = Responder().Questions().size();
        EXPECT_TRUE(app->harness.App().GetCommandManager()->invokeDirectly(
            kWKCmdID_DocumentExportAsMovie, false));
        EXPECT_TRUE(app->harness.WaitFor(
            "the movie's export to end", [] { return !ZKScoxpMgr::sShared.IsIdlingRegistered(); },
            120000));
        EXPECT_TRUE(app->harness.WaitForAnswers("the export's settings, folder and conclusion"));
        return Responder().Questions().size() > asked ? Responder().Last().message : juce::String();
    }

    // The take rewritten, then Space: the Score has read the new sound, says so in its info bar
    // and plays it (duration, samples, level); Space again stops it. Then Export As Movie: the
    // movie succeeds, and its MP3 carries the new sound where the Score shows it, then the
    // silence of the rest of the Score, never silence in place of the sound.
    void ExpectPlayedAndExportedAsItIsNow(const Rewrite& rewrite) {
        rewrite.make(sound, folder);
        ASSERT_TRUE(PressSpace());
        const juce::String said =
            SoundInfoText("take", rewrite.seconds) +
            juce::String::fromUTF8(" \xE2\x80\x94 read again: the file changed on disk");
        ASSERT_TRUE(app->harness.WaitFor("the info bar to say the take was read again", [&] {
            return InfoOf(*document) == said;
        })) << InfoOf(*document);
        EXPECT_DOUBLE_EQ(PlayedDuration(*document), rewrite.seconds);
        const WKProvider* provider = PlayerOf(*document).GetAttachedProvider();
        ASSERT_NE(provider, nullptr);
        const auto frames = static_cast<uint32_t>(std::min(rewrite.seconds, 1.0) * 44100 / 2);
        EXPECT_EQ(ProviderFrames(*provider, 0, frames), FileFrames(sound, 0, frames));
        if (rewrite.seconds > 1.0) {
            EXPECT_TRUE(app->harness.WaitFor("the take to be heard", [&] {
                return document->AudioSource()->GetLevel(0) > 0.3;
            }));
            ASSERT_TRUE(PressSpace());
        }
        // A sound this short has ended by itself.
        EXPECT_TRUE(app->harness.WaitFor("the play to stop",
                                         [&] { return !PlayerOf(*document).IsStarted(); }));
        EXPECT_TRUE(app->harness.Logged("changed on disk: it has been read again"));
        SaveComponentPicture(Window(), "sound-rewritten-score");

        std::optional<ZKScoxpParam> job;
        EXPECT_EQ(ExportMovie("Mp3", &job), "Export Successful.");
        ASSERT_TRUE(job.has_value());
        EXPECT_DOUBLE_EQ(job->InputSoundFileInfo().duration, rewrite.seconds);
        double rate = 0.0;
        const std::vector<float> mp3 = FirstChannelOf(folder / "take/sound/sound.mp3", &rate);
        ASSERT_FALSE(mp3.empty());
        EXPECT_NEAR(static_cast<double>(mp3.size()) / rate, job->GlobalDuration(), 0.1);
        // The tone, at half scale sent to both channels at 0.707 (an RMS of 0.25), over its
        // first second or the tenth of a second that holds a shorter one.
        const Heard tone = Hear(mp3, rate, 0.0, std::clamp(rewrite.seconds, 0.1, 1.0));
        EXPECT_GT(tone.rms, 0.2 * std::min(1.0, rewrite.seconds / 0.1));
        if (rewrite.seconds > 1.0) {
            const Heard body = Hear(mp3, rate, 0.2, rewrite.seconds - 0.2);
            EXPECT_NEAR(body.rms, 0.25, 0.03);
            EXPECT_NEAR(body.hertz, rewrite.hertz, 3.0);
        }
        const Heard after = Hear(mp3, rate, rewrite.seconds + 0.2, job->GlobalDuration() - 0.1);
        EXPECT_LT(after.rms, 0.01) << "past the sound's end";
        EXPECT_TRUE(app->harness.Quit(0x2000));
    }

    TestFolder folder;
    const std::string sound = folder / "take.wav";
    const std::string score = folder / "take.zks";
    std::unique_ptr<SoundFilesApp> app;
    CDocument* document = nullptr;
};

TEST_F(AppSoundRewrittenSerial, AShorterSoundCopiedOverItIsPlayedAndExportedAsItIsNow) {
    ExpectPlayedAndExportedAsItIsNow({CopyOver(4.0, 440.0), 4.0, 440.0});
}

TEST_F(AppSoundRewrittenSerial, ALongerSoundOfAnotherPitchCopiedOverItIsPlayedAndExported) {
    ExpectPlayedAndExportedAsItIsNow({CopyOver(14.0, 330.0), 14.0, 330.0});
}

// truncate -s 1000: the 956 bytes of samples that stay are a sound of 478 frames.
TEST_F(AppSoundRewrittenSerial, ATakeCutTo1000BytesIsTheShortSoundItNowHolds) {
    ExpectPlayedAndExportedAsItIsNow(
        {[](const std::string& take, const TestFolder&) { ASSERT_TRUE(CutFile(take, 1000)); },
         478.0 / 44100.0, 440.0});
}

// truncate -s 20: no reader takes what is left. Space is refused and the question of an open
// is asked in words (answered No); the Score keeps working, and Export As Movie fails in words
// before it writes anything, never a movie of silence.
TEST_F(AppSoundRewrittenSerial, ATakeCutInsideItsHeaderIsSaidAndNeverExportedAsSilence) {
    ASSERT_TRUE(CutFile(sound, 20));
    Responder().AnswerAlert(kJCAlertSecondButton);
    ASSERT_TRUE(PressSpace());
    ASSERT_TRUE(app->harness.WaitForAnswers("the question of the sound that cannot be read"));
    const AskedQuestion& question = Responder().Last();
    EXPECT_TRUE(question.message.startsWith("The sound file \"take.wav\" cannot be read.\n\n"))
        << question.message;
    EXPECT_TRUE(question.message.endsWith("Do you want to choose another sound file ?"));
    SaveAlertPicture(question, "sound-rewritten-unreadable-question");
    EXPECT_FALSE(PlayerOf(*document).IsStarted());
    EXPECT_EQ(InfoOf(*document),
              juce::String("take") +
                  juce::String::fromUTF8(" \xE2\x80\x94 cannot be read: the file changed on disk"));
    EXPECT_TRUE(app->harness.Logged("changed on disk and can no longer be read"));
    SaveComponentPicture(Window(), "sound-rewritten-unreadable-score");
    // The Score goes on: another time selection.
    ASSERT_NO_FATAL_FAILURE(SelectAlongTheTimeRuler(0.3, 0.5));

    std::optional<ZKScoxpParam> job;
    const juce::String concluded = ExportMovie("None", &job);
    EXPECT_TRUE(concluded.startsWith("Exportation has failed.")) << concluded;
    EXPECT_TRUE(concluded.contains("(Error -488: The Score's sound file cannot be read"))
        << concluded;
    EXPECT_FALSE(fs::exists(folder / "take")) << "nothing of the movie is left";
    EXPECT_TRUE(app->harness.Quit(0x2000));
}

// The user goes to another window (the program's main window here, another program's in life),
// the take is rewritten meanwhile, and the user comes back to the Score's window: the Score reads
// the take again and says so before anything is played.
TEST_F(AppSoundRewrittenSerial, ComingBackToTheScoresWindowReadsTheRewrittenTake) {
    juce::Component& main = *app->harness.App().GetMainWindow();
    main.toFront(true);
    ASSERT_TRUE(app->harness.WaitFor("another window to take the keys",
                                     [&] { return !Window().isActiveWindow(); }));
    ASSERT_NO_FATAL_FAILURE(CopyOver(4.0, 440.0)(sound, folder));
    Window().toFront(true);
    ASSERT_TRUE(app->harness.WaitFor("the Score's window to take the keys again",
                                     [&] { return Window().isActiveWindow(); }));
    const juce::String said =
        SoundInfoText("take", 4.0) +
        juce::String::fromUTF8(" \xE2\x80\x94 read again: the file changed on disk");
    EXPECT_TRUE(app->harness.WaitFor("the info bar to say the take was read again", [&] {
        return InfoOf(*document) == said;
    })) << InfoOf(*document);
    EXPECT_DOUBLE_EQ(PlayedDuration(*document), 4.0);
    EXPECT_FALSE(PlayerOf(*document).IsStarted());
    EXPECT_TRUE(app->harness.Quit(0x2000));
}

// The take's bytes as they were, under a new date and then a new inode (copied beside it and
// renamed over it): Space plays the take as it was, nothing is read again and nothing is said.
TEST_F(AppSoundRewrittenSerial, TheSameBytesUnderANewDateOrInodeChangeNothing) {
    const WKProvider* provider = PlayerOf(*document).GetAttachedProvider();
    ASSERT_NE(provider, nullptr);
    const uint32_t stamp = provider->GetDescriptionStamp();
    fs::last_write_time(sound, fs::last_write_time(sound) + std::chrono::hours(1));
    fs::copy_file(sound, sound + ".part");
    fs::rename(sound + ".part", sound);
    ASSERT_TRUE(PressSpace());
    EXPECT_TRUE(app->harness.WaitFor("the take to be heard",
                                     [&] { return document->AudioSource()->GetLevel(0) > 0.3; }));
    EXPECT_EQ(provider->GetDescriptionStamp(), stamp);
    EXPECT_EQ(InfoOf(*document), SoundInfoText("take", 10.0));
    EXPECT_DOUBLE_EQ(PlayedDuration(*document), 10.0);
    EXPECT_FALSE(app->harness.Logged("changed on disk"));
    ASSERT_TRUE(PressSpace());
    EXPECT_TRUE(app->harness.Quit(0x2000));
}
