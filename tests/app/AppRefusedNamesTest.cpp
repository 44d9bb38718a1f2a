// Files whose names the program refuses (names a kernel path cannot hold), chosen by the user
// among others or where a question would follow: each refusal is said in words, at the moment it
// decides, and costs the user only the file refused. Each case starts the application once, in a
// process of its own; the keys go to the windows' peers, the choosers are answered by the
// scripted responder as the user picks the files. The cases run alone on the display (suites
// "…Serial"): their keys and commands reach the Score through the window that holds the display's
// keyboard, which another program's window would take.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/CApplication.h"
#include "app/CCommonMenuBar.h"
#include "app/CDocWindow.h"
#include "app/CDocument.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/prefs/WKDocPrefs.h"
#include "sound/player/WKAudioSource.h"
#include "sound/player/WKSoundPlayer.h"
#include "tests/app/AppHarness.h"
#include "tests/kernel/FileTestSupport.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/dialogs/JCResponder.h"

namespace fs = std::filesystem;

namespace {

const juce::ModifierKeys kCmd(juce::ModifierKeys::commandModifier);
const juce::ModifierKeys kCmdShift(juce::ModifierKeys::commandModifier |
                                   juce::ModifierKeys::shiftModifier);

// The reasons as the alerts give them.
constexpr const char* kNotHeldReason =
    "its name holds bytes that are not UTF-8 or characters that Zonoscribe cannot keep in its "
    "documents";
constexpr const char* kAmbiguousReason =
    "its name reads as the name of another file in its folder, so it can stand for more than one "
    "file";

// A file named by its bytes as the system holds them, as a chooser that lists a folder gives it.
juce::File FileOfBytes(const std::string& path) {
    return juce::File(juce::String(juce::CharPointer_UTF8(path.c_str())));
}

// The names that the program refuses, each as its own kind of name.
struct RefusedName {
    std::string label;
    // The refused file's name, and another file made beside it (empty: none).
    std::string name;
    std::string beside;
    // The names the alert may show, as the system shows them (one that reads as another's can
    // stand for either file, and the alert names one of them), and the reason it gives.
    std::vector<std::string> shown;
    std::string reason;
};

// Whether the message is what the words make of one of the names.
::testing::AssertionResult SaysOneOf(const juce::String& message,
                                     const std::vector<std::string>& names,
                                     const std::function<std::string(const std::string&)>& words) {
    for (const std::string& name : names) {
        if (message == juce::String::fromUTF8(words(name).c_str()))
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the alert says: " << message.toStdString() << "\nnot that of " << names.front();
}

void PrintTo(const RefusedName& name, std::ostream* out) {
    *out << name.label;
}

// One name of each kind, ending with the extension: a character outside Mac Roman
// ("\xE6\x97\xA5"), a byte that is not UTF-8 ("\xA9", the copyright sign in Latin-1: a lone
// byte that the toolkit reads as one character, so the name keeps its extension), and a name
// that reads as the name of the file beside it, whose name ends with such a byte.
std::vector<RefusedName> RefusedNamesEndingWith(const std::string& extension) {
    const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC" + extension;
    const std::string notes = "Notes \xA9 2024" + extension;
    const std::string score = "Score" + extension;
    return {
        {"OutsideMacRoman", japanese, "", {japanese}, kNotHeldReason},
        {"NotUTF8", notes, "", {"Notes ? 2024" + extension}, kNotHeldReason},
        {"ReadAsAnotherFile", score, score + "\xE9", {score, score + "?"}, kAmbiguousReason},
    };
}

// A document window's Save As by its shortcut, typed into the window.
void TypeSaveAs(CDocument& document) {
    ASSERT_TRUE(TypeKey(*document.GetDocWindow(), juce::KeyPress('s', kCmdShift, 0)));
}

class AppRefusedSaveAsSerial : public ::testing::TestWithParam<RefusedName> {};

}  // namespace

// File > Open (Ctrl+O) with several files chosen, some of whose names are refused: the others
// open, each in its window, and one alert names every refused file with its reason, one a
// paragraph; when none is left, nothing opens and the alert still names them all.
TEST(AppRefusedOpenSerial, TheOtherFilesChosenOpenAndOneAlertNamesEachRefusedOne) {
    PrepareHarnessFolders();
    TestFolder folder;
    for (const char* name : {"one.zks", "two.zks", "three.zks"}) {
        ASSERT_TRUE(WriteScoreInChild(folder / name, ""));
    }
    const std::string japanese = folder / "\xE6\x97\xA5\xE6\x9C\xAC.zks";
    const std::string latin1 = folder / "caf\xE9.zks";
    fs::copy_file(folder / "one.zks", japanese);
    fs::copy_file(folder / "one.zks", latin1);
    const std::string japaneseLine = "\"" + japanese + "\" can't be used: " + kNotHeldReason + ".";
    const std::string latin1Line =
        "\"" + folder / "caf?.zks" + "\" can't be used: " + kNotHeldReason + ".";
    const std::string oneAdvice = "\n\nRename the file or folder, or choose another one.";
    const std::string severalAdvice = "\n\nRename these files or folders, or choose other ones.";
    struct Row {
        const char* label;
        std::vector<std::string> chosen;
        // The files that open, each new in this row.
        std::vector<std::string> opened;
        std::string alert;
    };
    const Row rows[] = {
        {"one refused between two",
         {folder / "one.zks", japanese, folder / "two.zks"},
         {folder / "one.zks", folder / "two.zks"},
         japaneseLine + oneAdvice},
        {"two refused, the first chosen among them",
         {latin1, folder / "three.zks", japanese},
         {folder / "three.zks"},
         latin1Line + "\n\n" + japaneseLine + severalAdvice},
        {"all refused", {japanese, latin1}, {}, japaneseLine + "\n\n" + latin1Line + severalAdvice},
    };
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    ScriptedResponder& responder = harness.Responder();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        juce::Array<juce::File> chosen;
        for (const std::string& path : row.chosen) chosen.add(FileOfBytes(path));
        const size_t documents = WKDocumentMgr::sShared.Documents().size();
        const size_t asked = responder.Questions().size();
        responder.AnswerOpenFiles(chosen).AnswerAlert(kJCAlertFirstButton);
        EXPECT_TRUE(TypeKey(*harness.App().GetMainWindow(), juce::KeyPress('o', kCmd, 0)));
        ASSERT_TRUE(harness.WaitForAnswers("the chooser and the alert"));
        ASSERT_EQ(responder.Questions().size(), asked + 2);
        const AskedQuestion& alert = responder.Last();
        EXPECT_EQ(alert.kind, QuestionKind::kAlert);
        EXPECT_TRUE(alert.critical);
        EXPECT_EQ(alert.message, juce::String::fromUTF8(row.alert.c_str()));
        SaveAlertPicture(alert, "refused_open_" + std::to_string(&row - rows));
        EXPECT_EQ(WKDocumentMgr::sShared.Documents().size(), documents + row.opened.size());
        for (const std::string& path : row.opened) {
            EXPECT_NE(harness.App().FindDocumentByPath(ZKFilePath(path)), nullptr) << path;
        }
    }
    EXPECT_TRUE(harness.Quit(0x2000));
}

// Save As (Ctrl+Shift+S) onto an existing file whose name the program refuses: the refusal comes
// first and alone, never "Replace?", which would have the user agree to a save that then cannot
// happen; the file keeps its bytes and the Score stays untitled. Another name is then taken.
TEST_P(AppRefusedSaveAsSerial, IsRefusedBeforeAnythingIsAskedAboutReplacingTheFile) {
    const RefusedName& c = GetParam();
    PrepareHarnessFolders();
    TestFolder folder;
    const std::string existing = folder.WriteFile(c.name, "somebody's work");
    if (!c.beside.empty()) folder.WriteFile(c.beside, "another file");
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    CDocument* score = harness.NewScoreWithoutSound();
    ASSERT_NE(score, nullptr);
    ScriptedResponder& responder = harness.Responder();
    const size_t asked = responder.Questions().size();
    responder.AnswerSaveFile(FileOfBytes(existing)).AnswerAlert(kJCAlertFirstButton);
    TypeSaveAs(*score);
    ASSERT_TRUE(harness.WaitForAnswers("the chooser and the refusal"));
    ASSERT_EQ(responder.Questions().size(), asked + 2);
    const AskedQuestion& refusal = responder.Last();
    EXPECT_EQ(refusal.kind, QuestionKind::kAlert);
    EXPECT_TRUE(refusal.critical);
    EXPECT_TRUE(SaysOneOf(refusal.message, c.shown, [&](const std::string& name) {
        return "\"" + folder / name + "\" can't be used: " + c.reason +
               ".\n\nRename the file or folder, or choose another one.";
    }));
    SaveAlertPicture(refusal, "refused_save_as_" + c.label);
    EXPECT_EQ(ReadFileText(existing), "somebody's work");
    EXPECT_FALSE(score->FileExists());

    const std::string other = folder / "other.zks";
    responder.AnswerSaveFile(juce::File(other));
    TypeSaveAs(*score);
    ASSERT_TRUE(harness.WaitForAnswers("the second Save As"));
    EXPECT_EQ(std::string(score->FilePath().c_str()), other);
    EXPECT_TRUE(fs::is_regular_file(other));
    EXPECT_TRUE(harness.Quit(0x2000));
}

INSTANTIATE_TEST_SUITE_P(Names, AppRefusedSaveAsSerial,
                         ::testing::ValuesIn(RefusedNamesEndingWith(".zks")),
                         [](const auto& info) { return info.param.label; });

namespace {

class AppRefusedSoundsSerial : public ::testing::TestWithParam<RefusedName> {};

}  // namespace

// A new Score (Ctrl+N) over a sound whose name the program refuses: the alert says why in words
// and offers another sound, as for a sound that cannot be read, rather than leaving the Score
// without a sound behind an alert of only "Ok". The next chooser starts in the refused file's
// folder, and the sound then chosen is taken.
TEST_P(AppRefusedSoundsSerial, OfferAnotherSoundAndTheOneThenChosenIsTaken) {
    const RefusedName& c = GetParam();
    PrepareHarnessFolders();
    TestFolder folder;
    const std::string refused = folder.MakeFolder("chosen") + c.name;
    ASSERT_TRUE(WriteToneWav(refused, 0.5));
    if (!c.beside.empty()) {
        ASSERT_TRUE(WriteToneWav(folder / "chosen/" + c.beside, 0.5));
    }
    const std::string sound = folder / "tone.wav";
    ASSERT_TRUE(WriteToneWav(sound, 0.5));
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    ScriptedResponder& responder = harness.Responder();
    responder.AnswerOpenFiles({FileOfBytes(refused)})
        .AnswerAlert(kJCAlertFirstButton)
        .AnswerOpenFiles({juce::File(sound)});
    ASSERT_TRUE(TypeKey(*harness.App().GetMainWindow(), juce::KeyPress('n', kCmd, 0)));
    CDocument* document = harness.App().GetActiveDocument();
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(harness.WaitForSetup(*document));
    ASSERT_TRUE(harness.WaitForAnswers("the two choosers and the alert"));

    const std::vector<AskedQuestion>& asked = responder.Questions();
    ASSERT_EQ(asked.size(), 3u);
    const AskedQuestion& alert = asked[1];
    EXPECT_EQ(alert.kind, QuestionKind::kAlert);
    EXPECT_TRUE(alert.critical);
    std::string reason = c.reason;
    reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
    EXPECT_TRUE(SaysOneOf(alert.message, c.shown, [&](const std::string& name) {
        return "The sound file \"" + name + "\" cannot be used.\n\n" + reason +
               ". Rename the file or its folder, then choose it again, or choose another sound.";
    }));
    EXPECT_EQ(alert.buttons.joinIntoString("|"), "Choose Another Sound...|Cancel");
    SaveAlertPicture(alert, "refused_sound_" + c.label);
    EXPECT_EQ(asked[2].title, "Choose a Sound File");
    EXPECT_EQ(asked[2].start.getFullPathName().toStdString(), folder / "chosen");
    EXPECT_EQ(std::string(document->Prefs().Sound_FilePath.c_str()), sound);
    const WKAudioSource* source = document->AudioSource();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->Player().IsValidSoundFile());
    EXPECT_TRUE(harness.Quit(0x2000));
}

INSTANTIATE_TEST_SUITE_P(Names, AppRefusedSoundsSerial,
                         ::testing::ValuesIn(RefusedNamesEndingWith(".wav")),
                         [](const auto& info) { return info.param.label; });
