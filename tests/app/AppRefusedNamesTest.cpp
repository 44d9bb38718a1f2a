// Files whose names the program refuses (names a kernel path cannot hold), chosen by the user
// among others or where a question would follow: each refusal is said in words, at the moment it
// decides, and costs the user only the file refused. Each case starts the application once, in a
// process of its own; the keys go to the windows' peers, the choosers are answered by the
// scripted responder as the user picks the files.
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

// The reason as the alerts give it.
constexpr const char* kNotHeldReason =
    "its name holds bytes that are not UTF-8 or characters that Zonoscribe cannot keep in its "
    "documents";

// A file named by its bytes as the system holds them, as a chooser that lists a folder gives it.
juce::File FileOfBytes(const std::string& path) {
    return juce::File(juce::String(juce::CharPointer_UTF8(path.c_str())));
}

}  // namespace

// File > Open (Ctrl+O) with several files chosen, some of whose names are refused: the others
// open, each in its window, and one alert names every refused file with its reason, one a line;
// when none is left, nothing opens and the alert still names them all.
TEST(AppRefusedOpen, TheOtherFilesChosenOpenAndOneAlertNamesEachRefusedOne) {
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
         latin1Line + "\n" + japaneseLine + severalAdvice},
        {"all refused", {japanese, latin1}, {}, japaneseLine + "\n" + latin1Line + severalAdvice},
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
        EXPECT_EQ(WKDocumentMgr::sShared.Documents().size(), documents + row.opened.size());
        for (const std::string& path : row.opened) {
            EXPECT_NE(harness.App().FindDocumentByPath(ZKFilePath(path)), nullptr) << path;
        }
    }
    EXPECT_TRUE(harness.Quit(0x2000));
}
