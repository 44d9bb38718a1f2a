// The documents' windows in the running application: each case starts it once in a process of
// its own, makes documents through the engine's commands as the menus do, answers the questions
// through the scripted responder and ends it.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/CApplication.h"
#include "app/CCommonMenuBar.h"
#include "app/CDocWindow.h"
#include "app/CDocument.h"
#include "app/CMenuBarHelpers.h"
#include "app/rubrics/CRubrics.h"
#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/prefs/WKDocPrefs.h"
#include "sound/player/WKAudioSource.h"
#include "sound/player/WKSoundPlayer.h"
#include "kernel/values/ZKValueHelpers.h"
#include "tests/app/AppHarness.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/views/ViewsTestSupport.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/dialogs/JCResponder.h"
#include "widgets/idle/JCIdlingCenter.h"

namespace fs = std::filesystem;

namespace {

// The idle centre's clock, moved on by hand so that every document idle call is due.
double sNowMicroseconds = 0.0;
double TestClock() {
    return sNowMicroseconds;
}

// One application tick after the documents' idle period has passed.
void IdleOnce(AppHarness& harness) {
    sNowMicroseconds += 1000.0 * (CDocument::kIdlePeriodMs + 10);
    harness.Tick();
}

// What a recording body heard, one line a call, and what its boxes' renderers heard (they note
// their own deletion, after the body's members are gone).
std::vector<std::string> sHeard;
CallLog sRenderersHeard;

// A body of test boxes that records the commands, keys and notifications that reach it, answers
// command 8224 and takes the key "k".
class RecordingBody : public BoxesBody {
public:
    RecordingBody(CDocument& document, CDocWindow& window)
        : BoxesBody(&document, &window, &sRenderersHeard) {}

    bool OnMenuUpdate(int id, juce::ApplicationCommandInfo& info) const override {
        if (id != kWKCmdID_DocumentShowProperties) return BoxesBody::OnMenuUpdate(id, info);
        info.setActive(true);
        return true;
    }
    bool OnMenuCommand(const juce::ApplicationCommandTarget::InvocationInfo& info) override {
        sHeard.push_back("command " + std::to_string(info.commandID));
        return info.commandID == kWKCmdID_DocumentShowProperties || BoxesBody::OnMenuCommand(info);
    }
    bool OnKeyPressed(const juce::KeyPress& key) override {
        sHeard.push_back("key " + key.getTextDescription().toStdString());
        return key.getKeyCode() == 'k' || key.getKeyCode() == 'K';
    }
    void ListenToGandler(const ZKTreeActionParam& param) override {
        sHeard.push_back("edit " + std::to_string(param.ResultKinds()));
        BoxesBody::ListenToGandler(param);
    }
};

// A rubric window that shows one rubric at a time, as the rubric windows do.
class FakeRubricWindow : public CRubricWindowPort {
public:
    explicit FakeRubricWindow(std::vector<int> numbers) : fNumbers(std::move(numbers)) {}
    bool IsRubricVisible(int number) const override { return fVisible && fCurrent == number; }
    void SetRubricVisible(int number, bool show) override {
        if (std::find(fNumbers.begin(), fNumbers.end(), number) == fNumbers.end()) return;
        if (show) fCurrent = number;
        fVisible = show;
    }
    void HoldVisibility() override {
        fHeld = fVisible;
        fVisible = false;
    }
    void RestoreVisibility() override {
        fVisible = fHeld;
        fHeld = false;
    }
    bool Visible() const { return fVisible; }

private:
    std::vector<int> fNumbers;
    int fCurrent = 0;
    bool fVisible = false;
    bool fHeld = false;
};

class FakeRubricRefresh : public CRubricRefreshPort {
public:
    explicit FakeRubricRefresh(std::vector<std::string>* log) : fLog(log) {}
    void NotifyForceRefresh() override { fLog->push_back("refresh"); }

private:
    std::vector<std::string>* fLog;
};

class Started {
public:
    // beforeStart runs before this process's engine starts (documents written in a child).
    explicit Started(const std::function<void()>& beforeStart = {}) {
        PrepareHarnessFolders();
        sHeard.clear();
        CDocWindow::SetBodyMaker([](CDocument& document, CDocWindow& window) -> CBWindow* {
            return new RecordingBody(document, window);
        });
        if (beforeStart) beforeStart();
        EXPECT_EQ(harness.Start(), 0);
        EXPECT_TRUE(harness.WaitUntilStarted());
        JCIdlingCenter::sShared.setClock(TestClock);
    }
    ~Started() {
        JCIdlingCenter::sShared.setClock(nullptr);
        CDocWindow::SetBodyMaker(nullptr);
    }

    // A new Score or Library through the engine's command, interactive.
    CDocument* New(bool score) {
        WKGandlerParam param(nullptr);
        const int status = score ? WKGandler::sShared.DoCmd_DocumentNewScore(param, true)
                                 : WKGandler::sShared.DoCmd_DocumentNewLibrary(param, true);
        EXPECT_EQ(status, 0);
        return harness.App().GetActiveDocument();
    }
    // A new Score whose sound question is answered as cancelled.
    CDocument* NewScoreWithoutSound() {
        CDocument* document = New(true);
        harness.Responder().Cancel(QuestionKind::kOpenFiles);
        IdleOnce(harness);
        return document;
    }
    int Open(const std::string& path, bool asTemplate = false) {
        WKGandlerParam param(nullptr);
        param.WithOptionAsZKFilePath("DocPath", ZKFilePath(path.c_str()));
        if (asTemplate) param.WithOptionAsBool("Zemplate", true);
        return WKGandler::sShared.DoCmd_DocumentOpen(param, true);
    }
    int Close(WKDocument* document) {
        WKGandlerParam param(document);
        return WKGandler::sShared.DoCmd_DocumentClose(param, true);
    }
    int Save(WKDocument* document) {
        WKGandlerParam param(document);
        return WKGandler::sShared.DoCmd_DocumentSave(param, true);
    }
    static size_t DocumentCount() { return WKDocumentMgr::sShared.Documents().size(); }

    AppHarness harness;
};

// The document of the file, opened by the engine's command as the File menu opens it; null when it
// failed.
CDocument* OpenThroughTheCommand(AppHarness& harness, const std::string& path) {
    WKGandlerParam open(nullptr);
    open.WithOptionAsZKFilePath("DocPath", ZKFilePath(path.c_str()));
    if (WKGandler::sShared.DoCmd_DocumentOpen(open, true) != 0) return nullptr;
    return harness.App().GetActiveDocument();
}

// A document's user settings that hold only its window's stored bounds.
ZKDictionary WindowBoundsSettings(long long x, long long y, long long width, long long height) {
    ZKDictionary bounds;
    bounds.SetValue("PosX", ZKValueSetasSInt(x));
    bounds.SetValue("PosY", ZKValueSetasSInt(y));
    bounds.SetValue("Width", ZKValueSetasSInt(width));
    bounds.SetValue("Height", ZKValueSetasSInt(height));
    ZKDictionary window;
    window.SetValue("Bounds", ZKValueSetasZKDictionary(bounds));
    ZKDictionary settings;
    settings.SetValue("Window", ZKValueSetasZKDictionary(window));
    return settings;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string SaveWindowPicture(juce::Component& window, const std::string& name) {
    fs::create_directories(ZONO_SCREENSHOT_DIR);
    const std::string path = std::string(ZONO_SCREENSHOT_DIR) + "/" + name + ".png";
    fs::remove(path);
    const juce::Image image = window.createComponentSnapshot(window.getLocalBounds(), true);
    // The native title bar is the window manager's: draw the title above the picture, as the
    // title bar would show it.
    juce::Image framed(juce::Image::ARGB, image.getWidth(), image.getHeight() + 22, true);
    {
        juce::Graphics g(framed);
        g.fillAll(juce::Colours::darkgrey);
        g.setColour(juce::Colours::white);
        g.setFont(15.0f);
        g.drawText(window.getName(), 0, 0, image.getWidth(), 22, juce::Justification::centred);
        g.drawImageAt(image, 0, 22);
    }
    juce::FileOutputStream stream{juce::File(path)};
    juce::PNGImageFormat png;
    EXPECT_TRUE(stream.openedOk() && png.writeImageToStream(framed, stream)) << path;
    return path;
}

}  // namespace

TEST(AppDocWindows, ANewScoreAsksForItsSoundAndMarksItsTitle) {
    Started app;
    AppHarness& harness = app.harness;
    TestFolder folder;
    const std::string sound = folder / "sine.wav";
    ASSERT_TRUE(WriteToneWav(sound, 0.5));

    CDocument* document = app.New(true);
    ASSERT_NE(document, nullptr);
    CDocWindow* window = document->GetDocWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->getName(), "Untitled 1");
    EXPECT_EQ(document->GetReadyCode(), kCDocReadyNew);
    // Nothing is asked inside the command.
    EXPECT_TRUE(harness.Responder().Questions().empty());

    harness.Responder().AnswerOpenFiles({juce::File(sound)});
    IdleOnce(harness);
    ASSERT_EQ(harness.Responder().Questions().size(), 1u);
    EXPECT_EQ(harness.Responder().Last().title, "Choose a Sound File");
    EXPECT_EQ(std::string(document->Prefs().Sound_FilePath.c_str()), sound);
    EXPECT_EQ(document->ModifiedLevel(), kWKModifiedStrong);
    EXPECT_EQ(window->getName(), "*Untitled 1");
    EXPECT_EQ(document->GetReadyCode(), 0);

    // The same file again changes nothing.
    document->SetModified(kWKModifiedNone);
    IdleOnce(harness);
    EXPECT_EQ(window->getName(), "Untitled 1");
    harness.Responder().AnswerOpenFiles({juce::File(sound)});
    EXPECT_FALSE(document->DoDialogAttachSoundFile());
    EXPECT_FALSE(document->IsModified());
    IdleOnce(harness);
    EXPECT_EQ(window->getName(), "Untitled 1");
    EXPECT_EQ(harness.Responder().Questions().size(), 2u);

    // A Library has no sound to ask for.
    CDocument* library = app.New(false);
    ASSERT_NE(library, nullptr);
    IdleOnce(harness);
    EXPECT_EQ(harness.Responder().Questions().size(), 2u);
    EXPECT_FALSE(library->DoDialogAttachSoundFile());
    EXPECT_TRUE(harness.Quit());
}

namespace {

// A file that a user may take for a sound, made in the test.
struct UnreadableSoundCase {
    const char* name;
    const char* file;
    bool (*make)(const std::string& path);
    // What the alert says of it.
    const char* reason;
};

void PrintTo(const UnreadableSoundCase& c, std::ostream* out) {
    *out << c.file;
}

class AppUnreadableSounds : public ::testing::TestWithParam<UnreadableSoundCase> {};

}  // namespace

// A sound that no reader takes, chosen for a new Score, is said at once in words, with the choice
// of another sound or cancel, and never stored under the Score. The next chooser starts in that
// file's folder, and the sound then chosen, a WAV of no samples (a valid empty sound), is taken.
TEST_P(AppUnreadableSounds, AreSaidAtOnceAndAnotherSoundIsTaken) {
    const UnreadableSoundCase& c = GetParam();
    PrepareHarnessFolders();
    TestFolder folder;
    const std::string unreadable = folder.MakeFolder("chosen") + c.file;
    ASSERT_TRUE(c.make(unreadable));
    const std::string noSamples = folder / "no-samples.wav";
    ASSERT_TRUE(WriteToneWav(noSamples, 0.0));
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    ScriptedResponder& responder = harness.Responder();
    responder.AnswerOpenFiles({juce::File(unreadable)})
        .AnswerAlert(kJCAlertFirstButton)
        .AnswerOpenFiles({juce::File(noSamples)});
    WKGandlerParam param(nullptr);
    ASSERT_EQ(WKGandler::sShared.DoCmd_DocumentNewScore(param, true), 0);
    CDocument* document = harness.App().GetActiveDocument();
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(harness.WaitForSetup(*document));

    const std::vector<AskedQuestion>& asked = responder.Questions();
    ASSERT_EQ(asked.size(), 3u);
    const AskedQuestion& alert = asked[1];
    EXPECT_EQ(alert.kind, QuestionKind::kAlert);
    EXPECT_TRUE(alert.critical);
    EXPECT_TRUE(alert.message.startsWith("The sound file \"" + juce::String(c.file) +
                                         "\" cannot be read.\n\n"))
        << alert.message;
    EXPECT_TRUE(alert.message.contains(c.reason)) << alert.message;
    EXPECT_EQ(alert.buttons.joinIntoString("|"), "Choose Another Sound...|Cancel");
    EXPECT_EQ(asked[2].title, "Choose a Sound File");
    EXPECT_EQ(asked[2].start.getFullPathName().toStdString(), folder / "chosen");
    EXPECT_EQ(std::string(document->Prefs().Sound_FilePath.c_str()), noSamples);
    const WKAudioSource* source = document->AudioSource();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->Player().IsValidSoundFile());
    EXPECT_EQ(source->Player().SoundFrameCount(), 0u);
    EXPECT_TRUE(harness.Quit(0x2000));
}

INSTANTIATE_TEST_SUITE_P(
    Files, AppUnreadableSounds,
    ::testing::Values(
        UnreadableSoundCase{"RandomBytes", "junk.wav", &WriteRandomBytes,
                            "Its format is not one that Zonoscribe reads, or it does not match "
                            "its extension \".wav\"."},
        UnreadableSoundCase{"TextAsMp3", "x.mp3",
                            [](const std::string& path) {
                                return (std::ofstream(path) << "Not a sound at all.\n").good();
                            },
                            "does not match its extension \".mp3\"."},
        UnreadableSoundCase{"Mp3AsWav", "tone.wav",
                            [](const std::string& path) {
                                return WriteToneFile(path, 0.5,
                                                     SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
                            },
                            "It holds sound in the MP3 format, but its name ends in \".wav\". "
                            "Zonoscribe reads a sound with the reader of its extension"},
        UnreadableSoundCase{"WavAsMp3", "tone.mp3",
                            [](const std::string& path) { return WriteToneWav(path, 0.5); },
                            "It holds sound in the WAV format, but its name ends in \".mp3\"."},
        UnreadableSoundCase{"FlacWithoutExtension", "tone",
                            [](const std::string& path) {
                                return WriteToneFile(path, 0.5, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
                            },
                            "It holds sound in the FLAC format, but its name has no extension. "
                            "Zonoscribe reads a sound with the reader of its extension (\".wav\", "
                            "\".aiff\", \".flac\", \".mp3\"...). Rename it to end in \".flac\", "
                            "then choose it again."},
        UnreadableSoundCase{"NoBytes", "empty.wav",
                            [](const std::string& path) { return std::ofstream(path).good(); },
                            "It is empty"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppDocWindows, TemplatesStayOutOfTheRecentFilesAndAMissingSoundIsAskedOnce) {
    TestFolder folder;
    const std::string sound = folder / "tone.wav";
    const std::string score = folder / "over.zks";
    const std::string goneSound = folder / "gone.wav";
    const std::string missingScore = folder / "missing.zks";
    bool written = false;
    Started app([&] {
        written = WriteToneWav(sound, 0.5) && WriteScoreInChild(score, sound) &&
                  WriteToneWav(goneSound, 0.5) && WriteScoreInChild(missingScore, goneSound) &&
                  fs::remove(goneSound);
    });
    AppHarness& harness = app.harness;
    ASSERT_TRUE(written);
    CMenuBarHelpers::ClearMenuRecentFiles();

    // As a template: untitled, unmodified, not in the recent files; the sound is there, so
    // nothing is asked.
    ASSERT_EQ(app.Open(score, true), 0);
    CDocument* copy = harness.App().GetActiveDocument();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->FileExists());
    EXPECT_FALSE(copy->IsModified());
    EXPECT_EQ(CMenuBarHelpers::GetNumberOfRecentFiles(), 0);
    IdleOnce(harness);
    EXPECT_TRUE(harness.Responder().Questions().empty());
    ASSERT_EQ(app.Close(copy), 0);

    // A file that is no document: the alert names it, and no window is left.
    const std::string junk = folder.WriteFile("junk.zks", "not a document at all");
    const int windows = CMenuBarHelpers::GetNumberOfMenuWindows();
    harness.Responder().AnswerAlert(kJCAlertFirstButton);
    EXPECT_NE(app.Open(junk), 0);
    ASSERT_EQ(harness.Responder().Questions().size(), 1u);
    EXPECT_TRUE(harness.Responder().Last().message.startsWith("Failed to open the document \""))
        << harness.Responder().Last().message;
    EXPECT_EQ(Started::DocumentCount(), 0u);
    EXPECT_EQ(CMenuBarHelpers::GetNumberOfMenuWindows(), windows);
    EXPECT_EQ(CMenuBarHelpers::GetNumberOfRecentFiles(), 0);
    IdleOnce(harness);
    EXPECT_EQ(harness.Responder().Questions().size(), 1u);

    // Opened: it enters the recent files.
    ASSERT_EQ(app.Open(score), 0);
    CDocument* opened = harness.App().GetActiveDocument();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetDocWindow()->getName(), "over");
    ASSERT_EQ(CMenuBarHelpers::GetNumberOfRecentFiles(), 1);
    EXPECT_EQ(std::string(CMenuBarHelpers::GetFromMenuRecentFiles(0).c_str()), score);
    IdleOnce(harness);
    EXPECT_EQ(harness.Responder().Questions().size(), 1u);
    ASSERT_EQ(app.Close(opened), 0);

    // The sound gone: asked once, on the first idle call; "No" attaches nothing.
    ASSERT_EQ(app.Open(missingScore), 0);
    CDocument* missing = harness.App().GetActiveDocument();
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(harness.Responder().Questions().size(), 1u);
    harness.Responder().AnswerAlert(kJCAlertSecondButton);
    IdleOnce(harness);
    ASSERT_EQ(harness.Responder().Questions().size(), 2u);
    EXPECT_EQ(harness.Responder().Last().message,
              "The sound file \"gone\" was not found.\n\nDo you want to find this sound "
              "file ?");
    IdleOnce(harness);
    IdleOnce(harness);
    EXPECT_EQ(harness.Responder().Questions().size(), 2u);
    EXPECT_FALSE(missing->IsModified());
    EXPECT_TRUE(harness.Quit());
}

TEST(AppDocWindows, SavingOffersOnlyTheTypesExtensionAndNeverReplacesUnasked) {
    Started app;
    AppHarness& harness = app.harness;
    TestFolder folder;
    CDocument* document = app.NewScoreWithoutSound();
    ASSERT_NE(document, nullptr);
    document->SetModified(kWKModifiedStrong);
    IdleOnce(harness);

    // Cancelled: still open and modified.
    const size_t asked = harness.Responder().Questions().size();
    harness.Responder().Cancel(QuestionKind::kSaveFile);
    EXPECT_EQ(app.Save(document), 0);
    ASSERT_EQ(harness.Responder().Questions().size(), asked + 1);
    EXPECT_EQ(harness.Responder().Last().title, "Save Document");
    EXPECT_EQ(harness.Responder().Last().extensions, juce::StringArray({"zks"}));
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(Started::DocumentCount(), 1u);

    // "x" typed over an existing "x.zks": the panel asks about that file; "No" keeps it whole.
    const std::string existing = folder.WriteFile("x.zks", "not to be lost");
    harness.Responder().AnswerSaveFile(juce::File(folder / "x")).AnswerAlert(kJCAlertSecondButton);
    app.Save(document);
    EXPECT_EQ(ReadAll(existing), "not to be lost");
    EXPECT_FALSE(fs::exists(folder / "x.zkl"));
    EXPECT_TRUE(document->IsModified());

    // Confirmed: written there, titled by it, in the recent files.
    harness.Responder().AnswerSaveFile(juce::File(folder / "y.zks"));
    ASSERT_EQ(app.Save(document), 0);
    EXPECT_TRUE(fs::exists(folder / "y.zks"));
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(document->GetDocWindow()->getName(), "y");
    EXPECT_EQ(std::string(CMenuBarHelpers::GetFromMenuRecentFiles(0).c_str()), folder / "y.zks");

    // The export offers "xml" alone and leaves the document's file and name.
    harness.Responder().AnswerSaveFile(juce::File(folder / "e.xml"));
    WKGandlerParam param(document);
    ASSERT_EQ(WKGandler::sShared.DoCmd_DocumentExportAsXML(param, true), 0);
    EXPECT_EQ(harness.Responder().Last().title, "Export Document");
    EXPECT_EQ(harness.Responder().Last().extensions, juce::StringArray({"xml"}));
    EXPECT_TRUE(fs::exists(folder / "e.xml"));
    EXPECT_EQ(document->GetDocWindow()->getName(), "y");
    EXPECT_EQ(harness.Responder().AnswersLeft(), 0u);
    EXPECT_TRUE(harness.Quit());
}

TEST(AppDocWindows, TheCloseQuestionAndAFailedSaveInsideIt) {
    Started app;
    AppHarness& harness = app.harness;
    TestFolder folder;
    CDocument* document = app.NewScoreWithoutSound();
    ASSERT_NE(document, nullptr);
    const size_t before = harness.Responder().Questions().size();

    // Unmodified: closes without asking.
    ASSERT_EQ(app.Close(document), 0);
    EXPECT_EQ(Started::DocumentCount(), 0u);
    EXPECT_EQ(harness.Responder().Questions().size(), before);

    // Modified, not interactive: never asks.
    document = app.NewScoreWithoutSound();
    document->SetModified(kWKModifiedStrong);
    const size_t asked = harness.Responder().Questions().size();
    {
        WKGandlerParam param(document);
        ASSERT_EQ(WKGandler::sShared.DoCmd_DocumentClose(param, false), 0);
    }
    EXPECT_EQ(Started::DocumentCount(), 0u);
    EXPECT_EQ(harness.Responder().Questions().size(), asked);

    // "Cancel" keeps it; the question names it.
    document = app.NewScoreWithoutSound();
    document->SetModified(kWKModifiedStrong);
    harness.Responder().AnswerAlert(kJCAlertThirdButton);
    app.Close(document);
    ASSERT_EQ(Started::DocumentCount(), 1u);
    EXPECT_EQ(harness.Responder().Last().message,
              "Do you want to save the changes to \"Untitled 3\" before closing ?");
    EXPECT_EQ(harness.Responder().Last().buttons,
              juce::StringArray({"Save", "Don't Save", "Cancel"}));

    // "Save" whose panel is cancelled keeps it.
    harness.Responder().AnswerAlert(kJCAlertFirstButton).Cancel(QuestionKind::kSaveFile);
    app.Close(document);
    ASSERT_EQ(Started::DocumentCount(), 1u);
    EXPECT_TRUE(document->IsModified());

    // "Save" whose write fails (the folder chosen is not there) shows the failure and keeps it,
    // modified.
    const std::string gone = folder.MakeFolder("gone");
    fs::remove_all(gone);
    harness.Responder()
        .AnswerAlert(kJCAlertFirstButton)
        .AnswerSaveFile(juce::File(gone + "z.zks"))
        .AnswerAlert(kJCAlertFirstButton);
    EXPECT_NE(app.Close(document), 0);
    ASSERT_EQ(Started::DocumentCount(), 1u);
    EXPECT_TRUE(document->IsModified());
    EXPECT_TRUE(harness.Responder().Last().message.startsWith(
        "Failed to save the document \"Untitled 3\"."));
    EXPECT_TRUE(harness.Responder().Last().message.contains(
        "There is no folder \"gone\" in \"" + folder.Path().substr(0, folder.Path().size() - 1) +
        "\". Use Save As... to save it in a folder that exists."))
        << harness.Responder().Last().message;

    // The close button asks the same; "Don't Save" closes.
    harness.Responder().AnswerAlert(kJCAlertSecondButton);
    document->GetDocWindow()->closeButtonPressed();
    EXPECT_EQ(Started::DocumentCount(), 0u);
    EXPECT_EQ(harness.Responder().AnswersLeft(), 0u);
    EXPECT_TRUE(harness.Quit());
}

// "Serial": the application asks for a refresh of the commands whenever it comes to the front, and
// another program's window on the shared test display would move the focus in the middle of a
// count.
TEST(AppDocWindowsSerial, CommandsAndKeysReachTheBodyFirst) {
    Started app;
    AppHarness& harness = app.harness;
    CDocument* document = app.NewScoreWithoutSound();
    ASSERT_NE(document, nullptr);
    CDocWindow& window = *document->GetDocWindow();
    ASSERT_NE(window.GetBody(), nullptr);

    // The body answers 8224; the document's target 8216 (save: offered only when modified);
    // the application's 8208; the rubrics' 8225 to 8228 are offered.
    juce::ApplicationCommandInfo info(0);
    window.getCommandInfo(kWKCmdID_DocumentShowProperties, info);
    EXPECT_TRUE((info.flags & juce::ApplicationCommandInfo::isDisabled) == 0);
    window.getCommandInfo(kWKCmdID_DocumentSave, info);
    EXPECT_TRUE((info.flags & juce::ApplicationCommandInfo::isDisabled) != 0);
    for (int id = kWKCmdID_DocumentShowRubricPlayer; id <= kWKCmdID_DocumentShowRubricLibraries;
         ++id) {
        juce::ApplicationCommandInfo rubric(id);
        window.getCommandInfo(id, rubric);
        EXPECT_TRUE((rubric.flags & juce::ApplicationCommandInfo::isDisabled) == 0) << id;
    }

    sHeard.clear();
    juce::ApplicationCommandTarget::InvocationInfo properties(kWKCmdID_DocumentShowProperties);
    EXPECT_TRUE(window.perform(properties));
    const size_t before = Started::DocumentCount();
    juce::ApplicationCommandTarget::InvocationInfo newLibrary(kWKCmdID_DocumentNewLibrary);
    EXPECT_TRUE(window.perform(newLibrary));
    EXPECT_EQ(Started::DocumentCount(), before + 1);
    // The new Library's own body hears its document's first notification.
    std::vector<std::string> commands;
    for (const std::string& line : sHeard)
        if (line.rfind("command ", 0) == 0) commands.push_back(line);
    EXPECT_EQ(commands, (std::vector<std::string>{"command 8224", "command 8209"}));

    // The rubrics' command toggles a rubric window; the application's own windows go first, so
    // that only the recording one answers.
    CRubrics::sShared.Terminate();
    FakeRubricWindow player({CRubrics::kPlayer});
    CRubrics::sShared.AddRubricWindow(&player);
    juce::ApplicationCommandTarget::InvocationInfo showPlayer(kWKCmdID_DocumentShowRubricPlayer);
    EXPECT_TRUE(window.perform(showPlayer));
    EXPECT_TRUE(player.Visible());

    // Keys: the body's first, F2 to F5 consumed, others not.
    sHeard.clear();
    EXPECT_TRUE(window.keyPressed(juce::KeyPress('k')));
    EXPECT_TRUE(window.keyPressed(juce::KeyPress(juce::KeyPress::F2Key)));
    EXPECT_FALSE(player.Visible());
    for (int key : {juce::KeyPress::F3Key, juce::KeyPress::F4Key, juce::KeyPress::F5Key}) {
        EXPECT_TRUE(window.keyPressed(juce::KeyPress(key)));
    }
    EXPECT_FALSE(window.keyPressed(juce::KeyPress('q')));
    EXPECT_FALSE(window.keyPressed(juce::KeyPress(juce::KeyPress::F6Key)));
    EXPECT_EQ(sHeard.size(), 7u);
    EXPECT_FALSE(player.Visible());

    // Silent: nothing is offered nor performed.
    harness.App().SetCommandManagerSilent(true);
    sHeard.clear();
    window.getCommandInfo(kWKCmdID_DocumentShowProperties, info);
    EXPECT_TRUE((info.flags & juce::ApplicationCommandInfo::isDisabled) != 0);
    EXPECT_FALSE(window.perform(properties));
    EXPECT_FALSE(window.perform(showPlayer));
    EXPECT_TRUE(sHeard.empty());
    EXPECT_FALSE(player.Visible());
    harness.App().SetCommandManagerSilent(false);
    CRubrics::sShared.RemoveRubricWindow(&player);

    // An edit reaches the body and asks for one refresh of the commands; the inspector hears
    // of edits that only revised objects.
    // JUCE refreshes the commands on its own whenever the focus moves, which a busy display
    // does at any time, so only the application's own coalesced refreshes are counted.
    // Refreshes asked for so far are made before counting, and the rubric windows that the keys
    // showed and hid have taken and left the focus: the count starts once four check periods went
    // by without a refresh.
    int lastCount = -1;
    int quietTicks = 0;
    ASSERT_TRUE(harness.WaitFor("the commands' refreshes to settle", [&] {
        const int made = harness.App().GetCommandRefreshesMade();
        quietTicks = made == lastCount ? quietTicks + 1 : 0;
        lastCount = made;
        return quietTicks >= 16;
    }));
    const int refreshesBefore = harness.App().GetCommandRefreshesMade();
    std::vector<std::string> rubricsHeard;
    FakeRubricRefresh inspector(&rubricsHeard);
    CRubrics::sShared.SetRubrics(nullptr, &inspector, nullptr, nullptr);
    sHeard.clear();
    ZKTreeActionParam edit(document->Tree());
    edit.SetResultKinds(kZKTreeActionDone | kZKTreeActionRevised);
    document->NotifyGandlerListeners(edit);
    document->NotifyGandlerListeners(edit);
    EXPECT_EQ(sHeard, (std::vector<std::string>{"edit 2049", "edit 2049"}));
    EXPECT_EQ(rubricsHeard.size(), 2u);
    for (int tick = 0; tick < 8; ++tick) {
        harness.Tick();
        harness.RunLoop(10);
    }
    EXPECT_EQ(harness.App().GetCommandRefreshesMade() - refreshesBefore, 1);

    // Nothing done: the body hears it, nothing is refreshed; a created node is no mere revision.
    ZKTreeActionParam nothing(document->Tree());
    nothing.SetResultKinds(kZKTreeActionCreated | kZKTreeActionRevised);
    document->NotifyGandlerListeners(nothing);
    for (int tick = 0; tick < 8; ++tick) {
        harness.Tick();
        harness.RunLoop(10);
    }
    EXPECT_EQ(harness.App().GetCommandRefreshesMade() - refreshesBefore, 1);
    EXPECT_EQ(rubricsHeard.size(), 2u);
    EXPECT_EQ(sHeard.size(), 3u);
    CRubrics::sShared.SetRubrics(nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(harness.Quit());
}

// "Serial": the library's window holds the display's focus, which another program's window on the
// shared test display could take.
TEST(AppDocWindowsSerial, BarsWindowListActivationAndPictures) {
    Started app;
    AppHarness& harness = app.harness;
    const int listed = CMenuBarHelpers::GetNumberOfMenuWindows();
    CDocument* score = app.NewScoreWithoutSound();
    CDocument* library = app.New(false);
    IdleOnce(harness);
    ASSERT_NE(score, nullptr);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(score->GetDocWindow()->GetMenuBar()->getMenuBarNames().joinIntoString("|"),
              "File|Edit|View|Score|Tools|Window|Help");
    EXPECT_EQ(library->GetDocWindow()->GetMenuBar()->getMenuBarNames().joinIntoString("|"),
              "File|Edit|View|Library|Window|Help");
    EXPECT_EQ(CMenuBarHelpers::GetNumberOfMenuWindows(), listed + 2);

    // Activation makes the document the active one. The library's window, made last, holds the
    // focus: a report that the Score's window stands in front (as X11 gives whenever the server
    // configures the topmost window) leaves the active document alone; bringing the Score's
    // window to the front gives it the focus and makes its document the active one.
    EXPECT_EQ(harness.App().GetActiveDocument(), library);
    CDocWindow& libraryWindow = *library->GetDocWindow();
    ASSERT_TRUE(harness.WaitFor("the library's window to hold the focus", [&] {
        if (!libraryWindow.hasKeyboardFocus(true)) libraryWindow.grabKeyboardFocus();
        return libraryWindow.isActiveWindow();
    }));
    score->GetDocWindow()->broughtToFront();
    EXPECT_EQ(harness.App().GetActiveDocument(), library);
    score->GetDocWindow()->toFront(true);
    ASSERT_TRUE(harness.WaitFor("the Score's document to be the active one",
                                [&] { return harness.App().GetActiveDocument() == score; }));
    EXPECT_EQ(harness.App().GetActiveWindow(), score->GetDocWindow());

    // The panel counts of the menu reach the active body.
    CCommonMenuBar* bar = score->GetDocWindow()->GetMenuBar();
    auto* body = static_cast<BoxesBody*>(score->GetDocWindow()->GetBody());
    ASSERT_NE(body, nullptr);
    body->ApplyUserSettingsToWindow(ZKDictionary());
    ASSERT_EQ(body->GetWindBoxCount(), 1);
    bar->menuItemSelected(CMenuBarHelpers::kItemNBoxFirst + 2, 0);
    EXPECT_EQ(body->GetWindBoxCount(), 3);

    score->GetDocWindow()->setBounds(40, 60, 900, 560);
    // The Library's window is left as placed: wide enough for its whole bar.
    auto* libraryBar = dynamic_cast<juce::MenuBarComponent*>(libraryWindow.getMenuBarComponent());
    ASSERT_NE(libraryBar, nullptr);
    int barWidth = 0;
    const juce::StringArray libraryNames = libraryWindow.GetMenuBar()->getMenuBarNames();
    for (int i = 0; i < libraryNames.size(); ++i) {
        barWidth +=
            libraryWindow.getLookAndFeel().getMenuBarItemWidth(*libraryBar, i, libraryNames[i]);
    }
    EXPECT_GE(libraryBar->getWidth(), barWidth);
    harness.RunLoop(200);
    const std::string scorePicture = SaveWindowPicture(*score->GetDocWindow(), "docwin_score");
    const std::string libraryPicture =
        SaveWindowPicture(*library->GetDocWindow(), "docwin_library");
    score->SetModified(kWKModifiedStrong);
    IdleOnce(harness);
    EXPECT_EQ(score->GetDocWindow()->getName(), "*Untitled 1");
    const std::string modifiedPicture =
        SaveWindowPicture(*score->GetDocWindow(), "docwin_score_modified");
    EXPECT_TRUE(fs::exists(scorePicture) && fs::exists(libraryPicture) &&
                fs::exists(modifiedPicture));

    // Both leave the Window menu when deleted.
    score->SetModified(kWKModifiedNone);
    ASSERT_EQ(app.Close(score), 0);
    ASSERT_EQ(app.Close(library), 0);
    EXPECT_EQ(CMenuBarHelpers::GetNumberOfMenuWindows(), listed);
    EXPECT_TRUE(harness.Quit());
}

TEST(AppDocWindows, FullScreenIsOneWindowsAtATime) {
    Started app;
    AppHarness& harness = app.harness;
    CDocument* first = app.NewScoreWithoutSound();
    CDocument* second = app.NewScoreWithoutSound();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    CDocWindow& window = *first->GetDocWindow();
    const juce::Rectangle<int> before = window.getBounds();
    const juce::Rectangle<int> display =
        juce::Desktop::getInstance().getDisplays().getDisplayForRect(before)->totalArea;

    window.SetFullScreen(true);
    EXPECT_TRUE(window.IsFullScreen());
    EXPECT_TRUE(harness.WaitFor("the window to cover the display",
                                [&] { return window.getBounds() == display; }));
    second->GetDocWindow()->SetFullScreen(true);
    EXPECT_FALSE(second->GetDocWindow()->IsFullScreen());
    EXPECT_TRUE(window.IsFullScreen());

    window.SetFullScreen(false);
    EXPECT_FALSE(window.IsFullScreen());
    EXPECT_EQ(juce::Desktop::getInstance().getKioskModeComponent(), nullptr);
    EXPECT_TRUE(harness.WaitFor("the window to take its bounds back",
                                [&] { return window.getBounds() == before; }));

    // Deleted in full screen: kiosk mode is left first.
    window.DoToggleFullScreen();
    EXPECT_TRUE(window.IsFullScreen());
    ASSERT_EQ(app.Close(first), 0);
    EXPECT_EQ(juce::Desktop::getInstance().getKioskModeComponent(), nullptr);

    // Deleted by the engine without a close (as at the end of the program): the same.
    second->GetDocWindow()->SetFullScreen(true);
    ASSERT_TRUE(second->GetDocWindow()->IsFullScreen());
    second->Delete();
    EXPECT_EQ(juce::Desktop::getInstance().getKioskModeComponent(), nullptr);
    EXPECT_EQ(Started::DocumentCount(), 0u);
    EXPECT_TRUE(harness.Quit());
}

TEST(AppDocWindows, StoredBoundsAreKeptOnADisplayAndSurviveASave) {
    Started app;
    AppHarness& harness = app.harness;
    TestFolder folder;
    CDocument* document = app.NewScoreWithoutSound();
    ASSERT_NE(document, nullptr);
    CDocWindow& window = *document->GetDocWindow();
    const juce::Rectangle<int> work =
        juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;

    struct Case {
        long long x, y, width, height;
    };
    const Case cases[] = {{100, 100, 0, 0},
                          {-500, -400, -20, -30},
                          {0, 0, 2147483648LL, 400},
                          {90000, 90000, 600, 400}};
    for (const Case& c : cases) {
        document->ApplyUserSettingsToDocument(WindowBoundsSettings(c.x, c.y, c.width, c.height));
        const juce::Rectangle<int> placed = window.getBounds();
        // The content (under the menu bar) is kept inside the work area.
        EXPECT_TRUE(work.contains(window.getContentComponentBorder().subtractedFrom(placed)))
            << c.x << " " << c.width << ": " << placed.toString().toStdString();
        EXPECT_GT(placed.getWidth(), 0);
        EXPECT_GT(placed.getHeight(), 0);
    }

    // Saved and reopened: the same bounds and the body's boxes.
    window.setBounds(120, 140, 800, 520);
    auto* body = static_cast<BoxesBody*>(window.GetBody());
    ASSERT_TRUE(body->DoWindBoxSplitNBox(2));
    document->SetModified(kWKModifiedStrong);
    const std::string path = folder / "kept.zks";
    harness.Responder().AnswerSaveFile(juce::File(path));
    ASSERT_EQ(app.Save(document), 0);
    ASSERT_EQ(app.Close(document), 0);
    ASSERT_EQ(app.Open(path), 0);
    CDocument* reopened = harness.App().GetActiveDocument();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetDocWindow()->getBounds(), juce::Rectangle<int>(120, 140, 800, 520));
    EXPECT_EQ(static_cast<BoxesBody*>(reopened->GetDocWindow()->GetBody())->GetWindBoxCount(), 2);
    EXPECT_TRUE(harness.Quit());
}

// A saved Score whose stored window bounds reach past the display, or are absurd, opens with its
// whole window on the display: its frame (the window with the title bar and borders the system
// reports; without a window manager there are none) lies inside the display's work area.
TEST(AppDocWindows, StoredBoundsNeverPutAnOpenedScoresFrameOffTheDisplay) {
    PrepareHarnessFolders();
    TestFolder folder;
    struct Case {
        const char* name;
        long long x, y, width, height;
    };
    const Case cases[] = {
        {"negative", -100, -100, 700, 500},
        {"just above", 200, -3, 700, 500},
        {"taller than the display", 50, 50, 700, 5000},
        {"the display's own size", 0, 0, 1280, 800},
        {"largest", INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {"smallest", INT_MIN, INT_MIN, INT_MIN, INT_MIN},
        {"off the left", -650, 200, 700, 500},
        {"off the right", 1200, 200, 700, 500},
        {"off the top", 300, -480, 700, 500},
        {"off the bottom", 300, 780, 700, 500},
    };
    std::vector<std::string> paths;
    for (const Case& c : cases) {
        paths.push_back(folder / ("bounds-" + std::to_string(paths.size()) + ".zks"));
        ASSERT_TRUE(WriteScoreInChild(paths.back(), "",
                                      WindowBoundsSettings(c.x, c.y, c.width, c.height)))
            << c.name;
    }
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    const juce::Rectangle<int> work =
        juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    for (size_t i = 0; i < paths.size(); ++i) {
        const Case& c = cases[i];
        CDocument* document = OpenThroughTheCommand(harness, paths[i]);
        ASSERT_NE(document, nullptr) << c.name;
        CDocWindow& window = *document->GetDocWindow();
        ASSERT_TRUE(harness.WaitFor("the window to show", [&] { return window.isShowing(); }));
        juce::Rectangle<int> frame = window.getScreenBounds();
        if (const juce::ComponentPeer* peer = window.getPeer()) {
            if (const auto border = peer->getFrameSizeIfPresent()) frame = border->addedTo(frame);
        }
        EXPECT_TRUE(work.contains(frame)) << c.name << ": " << frame.toString().toStdString()
                                          << " on " << work.toString().toStdString();
        EXPECT_GE(window.getWidth(), window.getConstrainer()->getMinimumWidth()) << c.name;
        EXPECT_GE(window.getHeight(), window.getConstrainer()->getMinimumHeight()) << c.name;
        WKGandlerParam close(document);
        ASSERT_EQ(WKGandler::sShared.DoCmd_DocumentClose(close, true), 0) << c.name;
    }
    EXPECT_TRUE(harness.Quit());
}

// After "Yes" to the question for a Score's sound that is missing, or there but unreadable, the
// chooser starts where the sound was: in its folder when that is still there (also for a Score
// moved away from it), else in the nearest folder above it that is, else (nothing of its path left
// below the disk's root) in the Score's own folder; never in the program's working folder.
TEST(AppDocWindows, TheMissingSoundsChooserStartsWhereTheSoundWas) {
    PrepareHarnessFolders();
    TestFolder folder;
    const std::string scores = folder.MakeFolder("scores");
    const std::string notFound = "The sound file \"tone\" was not found.";
    struct Case {
        const char* name;
        std::string sound;
        std::string start;
        std::string question;
        // Where the Score is written before it is moved into the scores' folder; empty: there.
        std::string writtenIn;
    };
    const Case cases[] = {
        {"its folder", folder.MakeFolder("kept") + "tone.wav", folder / "kept", notFound, {}},
        {"the nearest folder above", folder.MakeFolder("near") + "sub/deeper/tone.wav",
         folder / "near", notFound, {}},
        {"the Score's folder", "/zonoscribe-gone-" + std::to_string(getpid()) + "/sounds/tone.wav",
         folder / "scores", notFound, {}},
        {"its folder, the Score moved away", folder.MakeFolder("left") + "tone.wav",
         folder / "left", notFound, folder / "left"},
        {"the folder of a sound there but unreadable",
         folder.WriteFile("unreadable/tone.wav", "not a sound"), folder / "unreadable",
         "The sound file \"tone.wav\" cannot be read.\n\nIts format is not one that Zonoscribe "
         "reads, or it does not match its extension \".wav\".",
         {}},
    };
    std::vector<std::string> paths;
    for (const Case& c : cases) {
        const std::string name = "missing-" + std::to_string(paths.size()) + ".zks";
        paths.push_back(scores + name);
        const std::string written = c.writtenIn.empty() ? paths.back() : c.writtenIn + "/" + name;
        ASSERT_TRUE(WriteScoreInChild(written, c.sound)) << c.name;
        if (written != paths.back()) fs::rename(written, paths.back());
    }
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    ScriptedResponder& responder = harness.Responder();
    for (size_t i = 0; i < paths.size(); ++i) {
        const Case& c = cases[i];
        CDocument* document = OpenThroughTheCommand(harness, paths[i]);
        ASSERT_NE(document, nullptr) << c.name;
        responder.AnswerAlert(kJCAlertFirstButton).Cancel(QuestionKind::kOpenFiles);
        ASSERT_TRUE(harness.WaitForSetup(*document)) << c.name;
        ASSERT_EQ(responder.AnswersLeft(), 0u) << c.name;
        const std::vector<AskedQuestion>& asked = responder.Questions();
        ASSERT_GE(asked.size(), 2u);
        const juce::String& question = asked[asked.size() - 2].message;
        EXPECT_TRUE(question.startsWith(c.question)) << c.name << ": " << question;
        EXPECT_EQ(responder.Last().title, "Choose a Sound File") << c.name;
        EXPECT_EQ(responder.Last().start.getFullPathName().toStdString(), c.start) << c.name;
        WKGandlerParam close(document);
        ASSERT_EQ(WKGandler::sShared.DoCmd_DocumentClose(close, true), 0) << c.name;
    }
    EXPECT_TRUE(harness.Quit());
}
