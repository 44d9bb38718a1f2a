// One file is one document, and what a window saves never silently replaces somebody else's work:
// a Score opened again under another name, a Score changed on disk by another program, a Save As
// onto a file that another window has open, and New From Template while the template is open.
// The user's own keys and clicks go to the windows' peers; each case starts the application once,
// in a process of its own, alone on the display: the keys reach the window that holds the
// display's focus, which another program's window would take.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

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
#include "engine/documents/WKDocumentMgr.h"
#include "engine/env/WKLibEnv.h"
#include "objects/plugin/WKServices.h"
#include "tests/app/AppHarness.h"
#include "tests/app/SmallDisk.h"
#include "tests/kernel/FileTestSupport.h"
#include "widgets/dialogs/JCResponder.h"

namespace fs = std::filesystem;

namespace {

const juce::ModifierKeys kCmd(juce::ModifierKeys::commandModifier);
const juce::ModifierKeys kCmdShift(juce::ModifierKeys::commandModifier |
                                   juce::ModifierKeys::shiftModifier);

size_t DocumentCount() {
    return WKDocumentMgr::sShared.Documents().size();
}

ino_t InodeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::string PathOf(const WKDocument& document) {
    return document.FilePath().c_str();
}

class OneFileSerial : public ::testing::Test {
protected:
    // beforeStart writes the Scores, each in a child, before this process's engine starts.
    void Start(const std::function<void()>& beforeStart = {}) {
        PrepareHarnessFolders();
        if (beforeStart) beforeStart();
        ASSERT_EQ(harness.Start(), 0);
        ASSERT_TRUE(harness.WaitUntilStarted());
    }

    // File > Open by its shortcut, typed into the window, the chooser answered with the path as
    // the user picked it; the active document afterwards.
    CDocument* OpenByShortcut(juce::Component& window, const std::string& path) {
        harness.Responder().AnswerOpenFiles({juce::File(path)});
        EXPECT_TRUE(harness.WaitForKeyboard(window));
        EXPECT_TRUE(TypeKey(window, juce::KeyPress('o', kCmd, 0)));
        EXPECT_TRUE(harness.WaitForAnswers("the open chooser answered with " + path));
        return harness.App().GetActiveDocument();
    }
    // A shortcut typed into the document's window, once its commands have run.
    void Type(CDocument& document, const juce::KeyPress& key) {
        ASSERT_TRUE(harness.WaitForKeyboard(*document.GetDocWindow()));
        ASSERT_TRUE(TypeKey(*document.GetDocWindow(), key)) << key.getTextDescription();
        harness.RunLoop(20);
    }
    // An edit the user makes with the keyboard: a new symbols layer (Ctrl+K).
    void EditScore(CDocument& score) {
        Type(score, juce::KeyPress('k', kCmd, 0));
        ASSERT_TRUE(harness.WaitFor("the Score to hold an unsaved change",
                                    [&] { return score.IsModified(); }));
    }
    // The user's Save (Ctrl+S) in the document's window, then the questions it asks answered.
    void SaveByShortcut(CDocument& document, const std::string& what) {
        Type(document, juce::KeyPress('s', kCmd, 0));
        ASSERT_TRUE(harness.WaitForAnswers(what));
    }

    AppHarness harness;
    TestFolder folder;
};

// Another name of an open Score (a link, a hard link, its folder reached through a link, "..")
// opened by the File menu's Open brings that Score's window forward: one file, one document.
TEST_F(OneFileSerial, AnotherNameOfAnOpenScoreBringsItsWindowForward) {
    const std::string song = folder / "real/Song.zks";
    const std::string other = folder / "Other.zks";
    Start([&] {
        fs::create_directories(folder / "real");
        ASSERT_TRUE(WriteScoreInChild(song, "") && WriteScoreInChild(other, ""));
    });
    fs::create_symlink(song, folder / "link.zks");
    fs::create_hard_link(song, folder / "hard.zks");
    fs::create_directory_symlink(folder / "real", folder / "through");

    CDocument* songDocument = OpenByShortcut(*harness.App().GetMainWindow(), song);
    ASSERT_NE(songDocument, nullptr);
    ASSERT_TRUE(harness.WaitForSetup(*songDocument));
    CDocument* otherDocument = OpenByShortcut(*songDocument->GetDocWindow(), other);
    ASSERT_NE(otherDocument, nullptr);
    ASSERT_NE(otherDocument, songDocument);
    ASSERT_TRUE(harness.WaitForSetup(*otherDocument));
    const int windows = CMenuBarHelpers::GetNumberOfMenuWindows();
    for (const std::string& name :
         {folder / "link.zks", folder / "hard.zks", folder / "through/Song.zks",
          folder / "through/../real/Song.zks"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(OpenByShortcut(*otherDocument->GetDocWindow(), name), songDocument);
        EXPECT_EQ(DocumentCount(), 2u);
        EXPECT_EQ(CMenuBarHelpers::GetNumberOfMenuWindows(), windows);
        // The other one forward again, by its own name.
        EXPECT_EQ(OpenByShortcut(*songDocument->GetDocWindow(), other), otherDocument);
    }
    EXPECT_EQ(PathOf(*songDocument), song);
    EXPECT_TRUE(harness.Quit(0x2000));
}

// What another program did to a Score's file while its window had it open, and the user's answer
// to the question that Save then asks.
struct ChangedRow {
    const char* what;
    std::function<void(const std::string& path)> change;
    int answer;  // the alert's button, kJCAlertNoButton for Escape
};

void AppendBytes(const std::string& path) {
    std::ofstream(path, std::ios::binary | std::ios::app) << "another program's bytes";
}

// A save of another program: a new file beside, renamed over the old one.
void ReplaceInOneStep(const std::string& path) {
    const std::string beside = path + ".other";
    fs::copy_file(path, beside);
    AppendBytes(beside);
    fs::rename(beside, path);
}

// Only the modification time moves, by one nanosecond.
void Touch(const std::string& path) {
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Another program's change that only the bytes tell: the same file, the same size, its last byte
// another.
void RewriteLastByte(const std::string& path) {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekg(-1, std::ios::end);
    const char last = static_cast<char>(file.get());
    file.seekp(-1, std::ios::end);
    file.put(static_cast<char>(last ^ 1));
}

// Save over a Score that another program changed since it was opened or saved asks first, and
// each answer keeps what it says; a close that would save asks too. A save over the window's own
// last save asks nothing, though each save puts a new file in place.
TEST_F(OneFileSerial, AScoreChangedOnDiskAsksBeforeItsSaveAndEachAnswerKeepsWhatItSays) {
    const ChangedRow rows[] = {
        {"Save As", &AppendBytes, kJCAlertFirstButton},
        {"Save Anyway", &ReplaceInOneStep, kJCAlertSecondButton},
        {"Cancel", &RewriteLastByte, kJCAlertThirdButton},
        {"Escape", &ReplaceInOneStep, kJCAlertNoButton},
    };
    const size_t count = std::size(rows);
    Start([&] {
        for (size_t i = 0; i <= count; ++i)
            ASSERT_TRUE(WriteScoreInChild(folder / ("score" + std::to_string(i) + ".zks"), ""));
    });
    ScriptedResponder& responder = harness.Responder();
    for (size_t i = 0; i < count; ++i) {
        const ChangedRow& row = rows[i];
        SCOPED_TRACE(row.what);
        const std::string name = "score" + std::to_string(i);
        const std::string path = folder / (name + ".zks");
        CDocument* score = OpenByShortcut(*harness.App().GetMainWindow(), path);
        ASSERT_NE(score, nullptr);
        ASSERT_TRUE(harness.WaitForSetup(*score));
        // Saved once by the window itself: its own new file is not another program's.
        ASSERT_NO_FATAL_FAILURE(EditScore(*score));
        const size_t asked = responder.Questions().size();
        ASSERT_NO_FATAL_FAILURE(SaveByShortcut(*score, "the window's own save"));
        EXPECT_EQ(responder.Questions().size(), asked);
        EXPECT_FALSE(score->IsModified());

        ASSERT_NO_FATAL_FAILURE(EditScore(*score));
        row.change(path);
        const std::string theirs = ReadFileText(path);
        const ino_t theirInode = InodeOf(path);
        const std::string mine = folder / (name + "-mine.zks");
        responder.AnswerAlert(row.answer);
        if (row.answer == kJCAlertFirstButton) responder.AnswerSaveFile(juce::File(mine));
        ASSERT_NO_FATAL_FAILURE(SaveByShortcut(*score, "the changed file's question"));
        const size_t expected = asked + (row.answer == kJCAlertFirstButton ? 2 : 1);
        ASSERT_EQ(responder.Questions().size(), expected);
        const AskedQuestion& question = responder.Questions()[asked];
        EXPECT_EQ(question.kind, QuestionKind::kAlert);
        EXPECT_TRUE(
            question.message.contains("\"" + name + ".zks\" was changed by another program"))
            << question.message;
        EXPECT_EQ(question.buttons, juce::StringArray("Save As...", "Save Anyway", "Cancel"));
        EXPECT_TRUE(question.critical);
        if (i == 0) SaveAlertPicture(question, "one_file_changed_on_disk");

        if (row.answer == kJCAlertFirstButton) {
            // The panel proposes a new name beside the file; the other program's file stays.
            EXPECT_EQ(responder.Last().kind, QuestionKind::kSaveFile);
            EXPECT_EQ(responder.Last().start.getFullPathName().toStdString(),
                      folder / (name + " 2.zks"));
            EXPECT_EQ(ReadFileText(path), theirs);
            EXPECT_EQ(InodeOf(path), theirInode);
            EXPECT_TRUE(fs::is_regular_file(mine));
            EXPECT_EQ(PathOf(*score), mine);
            EXPECT_EQ(score->GetDocWindow()->getName(), juce::String(name + "-mine"));
            EXPECT_FALSE(score->IsModified());
        } else if (row.answer == kJCAlertSecondButton) {
            // The window's own new file in place of theirs.
            EXPECT_NE(InodeOf(path), theirInode);
            EXPECT_EQ(PathOf(*score), path);
            EXPECT_FALSE(score->IsModified());
        } else {
            EXPECT_EQ(ReadFileText(path), theirs);
            EXPECT_EQ(InodeOf(path), theirInode);
            EXPECT_EQ(PathOf(*score), path);
            EXPECT_TRUE(score->IsModified());
            EXPECT_TRUE(harness.WaitFor("the title to mark the change still unsaved", [&] {
                return score->GetDocWindow()->getName() == juce::String("*" + name);
            }));
        }
        // After a save, the window knows its own file: a further change saves without a
        // question. After a cancel the other program's file is still there: asked again.
        if (!score->IsModified()) {
            ASSERT_NO_FATAL_FAILURE(EditScore(*score));
        }
        const size_t before = responder.Questions().size();
        const bool cancelled =
            row.answer != kJCAlertFirstButton && row.answer != kJCAlertSecondButton;
        if (cancelled) responder.AnswerAlert(kJCAlertThirdButton);
        ASSERT_NO_FATAL_FAILURE(SaveByShortcut(*score, "a further save"));
        EXPECT_EQ(responder.Questions().size(), before + (cancelled ? 1 : 0));
        EXPECT_EQ(score->IsModified(), cancelled);
    }

    // Closed with its change unsaved: "Save" in the close's question, then the changed file's
    // question, cancelled: the window stays, with its change, and the other program's file too.
    const std::string path = folder / ("score" + std::to_string(count) + ".zks");
    CDocument* score = OpenByShortcut(*harness.App().GetMainWindow(), path);
    ASSERT_NE(score, nullptr);
    ASSERT_TRUE(harness.WaitForSetup(*score));
    ASSERT_NO_FATAL_FAILURE(EditScore(*score));
    AppendBytes(path);
    const std::string theirs = ReadFileText(path);
    const size_t asked = responder.Questions().size();
    responder.AnswerAlert(kJCAlertFirstButton).AnswerAlert(kJCAlertThirdButton);
    Type(*score, juce::KeyPress('w', kCmd, 0));
    ASSERT_TRUE(harness.WaitForAnswers("the close's questions"));
    ASSERT_EQ(responder.Questions().size(), asked + 2);
    EXPECT_TRUE(responder.Questions()[asked].message.startsWith("Do you want to save the changes"));
    EXPECT_TRUE(responder.Last().message.contains("was changed by another program"));
    EXPECT_EQ(harness.App().FindDocumentByPath(ZKFilePath(path.c_str())), score);
    EXPECT_TRUE(score->IsModified());
    EXPECT_EQ(ReadFileText(path), theirs);
    EXPECT_TRUE(harness.Quit(0x2000));
}

dev_t DeviceOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_dev : 0;
}

// The same bytes under another device, inode or time: nobody changed the Score, and its saves ask
// nothing. The Score lives on a disk of its own, which is plugged in again as another device, as a
// USB stick is; then other bytes are still asked about.
TEST_F(OneFileSerial, TheSameBytesUnderAnotherDeviceInodeOrTimeAskNothing) {
    Start();
    SmallDisk stick(folder / "stick", "size=8m");
    if (!stick.Mounted()) {
        EXPECT_TRUE(harness.Quit(0x2000));
        GTEST_SKIP() << "no disk of its own can be made here: " << stick.WhyNot();
    }
    CDocument* score = harness.NewScoreWithoutSound();
    ASSERT_NE(score, nullptr);
    ScriptedResponder& responder = harness.Responder();
    const std::string path = stick.Path() + "/song.zks";
    responder.AnswerSaveFile(juce::File(path));
    Type(*score, juce::KeyPress('s', kCmdShift, 0));
    ASSERT_TRUE(harness.WaitForAnswers("the Score's first save"));
    ASSERT_EQ(PathOf(*score), path);

    const auto copyBack = [&](const std::string& bytes) {
        const std::string beside = path + ".copy";
        std::ofstream(beside, std::ios::binary) << bytes;
        fs::rename(beside, path);
    };
    struct Row {
        const char* what;
        std::function<void()> change;
    };
    const Row rows[] = {
        {"touched", [&] { Touch(path); }},
        {"copied away and back", [&] { copyBack(ReadFileText(path)); }},
        {"the disk plugged in again",
         [&] {
             const std::string bytes = ReadFileText(path);
             const dev_t before = DeviceOf(path);
             ASSERT_TRUE(stick.MountAgain()) << stick.WhyNot();
             std::ofstream(path, std::ios::binary) << bytes;
             ASSERT_NE(DeviceOf(path), before);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(EditScore(*score));
        row.change();
        const size_t asked = responder.Questions().size();
        const std::string before = ReadFileText(path);
        ASSERT_NO_FATAL_FAILURE(SaveByShortcut(*score, "the save"));
        EXPECT_TRUE(harness.WaitFor("the save to end", [&] { return !score->IsModified(); }));
        EXPECT_EQ(responder.Questions().size(), asked) << "nothing asked";
        EXPECT_TRUE(ReadFileText(path) != before) << "the edit saved";
    }
    ASSERT_NO_FATAL_FAILURE(EditScore(*score));
    RewriteLastByte(path);
    const std::string theirs = ReadFileText(path);
    const size_t asked = responder.Questions().size();
    responder.AnswerAlert(kJCAlertThirdButton);
    ASSERT_NO_FATAL_FAILURE(SaveByShortcut(*score, "the changed file's question"));
    ASSERT_EQ(responder.Questions().size(), asked + 1);
    EXPECT_TRUE(responder.Last().message.contains("\"song.zks\" was changed by another program"))
        << responder.Last().message;
    EXPECT_EQ(ReadFileText(path), theirs);
    EXPECT_TRUE(score->IsModified());
    EXPECT_TRUE(harness.Quit(0x2000));
}

// Save As onto a file that another window has open, Score or Library, under its own name or a
// link's: refused in words before anything is asked about replacing it; both windows keep their
// files, and the file what its window last saved.
TEST_F(OneFileSerial, SaveAsOntoAFileOpenInAnotherWindowIsRefusedInWords) {
    Start();
    ScriptedResponder& responder = harness.Responder();
    struct Kind {
        const char* what;
        juce::KeyPress newKey;
        const char* extension;
    };
    const Kind kinds[] = {{"Score", juce::KeyPress('n', kCmd, 0), "zks"},
                          {"Library", juce::KeyPress('n', kCmdShift, 0), "zkl"}};
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        const auto makeNew = [&]() -> CDocument* {
            const bool score = std::string(kind.extension) == "zks";
            // A new Score asks for its sound: none.
            if (score) responder.Cancel(QuestionKind::kOpenFiles);
            EXPECT_TRUE(harness.WaitForKeyboard(*harness.App().GetMainWindow()));
            EXPECT_TRUE(TypeKey(*harness.App().GetMainWindow(), kind.newKey));
            CDocument* made = nullptr;
            EXPECT_TRUE(harness.WaitFor("the new document's setup", [&] {
                made = harness.App().GetActiveDocument();
                return made != nullptr && !made->FileExists() && made->IsSetupComplete() &&
                       responder.AnswersLeft() == 0;
            }));
            return made;
        };
        CDocument* first = makeNew();
        ASSERT_NE(first, nullptr);
        const std::string file = folder / (std::string("first.") + kind.extension);
        responder.AnswerSaveFile(juce::File(file));
        Type(*first, juce::KeyPress('s', kCmdShift, 0));
        ASSERT_TRUE(harness.WaitForAnswers("the first document's Save As"));
        ASSERT_EQ(PathOf(*first), file);
        const std::string link = folder / (std::string("link.") + kind.extension);
        fs::create_symlink(file, link);
        const std::string firstBytes = ReadFileText(file);
        const ino_t firstInode = InodeOf(file);

        CDocument* second = makeNew();
        ASSERT_NE(second, nullptr);
        ASSERT_NE(second, first);
        for (const std::string& chosen : {file, link}) {
            SCOPED_TRACE(chosen);
            const size_t asked = responder.Questions().size();
            responder.AnswerSaveFile(juce::File(chosen)).AnswerAlert(kJCAlertFirstButton);
            Type(*second, juce::KeyPress('s', kCmdShift, 0));
            ASSERT_TRUE(harness.WaitForAnswers("the refusal"));
            ASSERT_EQ(responder.Questions().size(), asked + 2);
            const AskedQuestion& refusal = responder.Last();
            EXPECT_EQ(refusal.kind, QuestionKind::kAlert);
            EXPECT_TRUE(refusal.message.contains("is open in another window")) << refusal.message;
            EXPECT_TRUE(
                refusal.message.contains("Close that window first, or save under another "
                                         "name"))
                << refusal.message;
            EXPECT_FALSE(refusal.message.contains("already exists"));
            EXPECT_TRUE(refusal.critical);
            if (chosen == file && std::string(kind.extension) == "zks")
                SaveAlertPicture(refusal, "one_file_open_in_another_window");
            EXPECT_FALSE(second->FileExists());
            EXPECT_EQ(PathOf(*first), file);
            EXPECT_EQ(ReadFileText(file), firstBytes);
            EXPECT_EQ(InodeOf(file), firstInode);
            EXPECT_EQ(DocumentCount(), 2u);
        }
        // Another name is taken as usual.
        const std::string free = folder / (std::string("second.") + kind.extension);
        responder.AnswerSaveFile(juce::File(free));
        Type(*second, juce::KeyPress('s', kCmdShift, 0));
        ASSERT_TRUE(harness.WaitForAnswers("the second document's Save As"));
        EXPECT_EQ(PathOf(*second), free);
        Type(*second, juce::KeyPress('w', kCmd, 0));
        Type(*first, juce::KeyPress('w', kCmd, 0));
        ASSERT_TRUE(harness.WaitFor("both windows closed", [] { return DocumentCount() == 0; }));
    }
    EXPECT_TRUE(harness.Quit(0x2000));
}

// New From Template, the template open in a window: a new untitled Score read from the template's
// file, and its Ctrl+S asks where to save it; the template's file stays as it was.
TEST_F(OneFileSerial, NewFromTemplateWithTheTemplateOpenMakesANewScoreThatCtrlSAsksWhereToSave) {
    const std::string written = folder / "Lecture.zks";
    Start([&] { ASSERT_TRUE(WriteScoreInChild(written, "")); });
    const std::string templates = WKLibEnv::GetStandardPath(kWKStdPathTemplates).String().c_str();
    ASSERT_FALSE(templates.empty());
    const std::string path = templates + "Lecture.zks";
    fs::copy_file(written, path);
    const std::string templateBytes = ReadFileText(path);
    const ino_t templateInode = InodeOf(path);
    ScriptedResponder& responder = harness.Responder();

    CDocument* opened = OpenByShortcut(*harness.App().GetMainWindow(), path);
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(harness.WaitForSetup(*opened));
    ASSERT_TRUE(opened->FileExists());

    // File > New From Template > Lecture, with the mouse on the menu bar and the keys in the menu.
    ASSERT_TRUE(harness.ChooseFromMenuBar(*opened->GetDocWindow(),
                                          {"File", "New From Template", "Lecture"}));
    ASSERT_TRUE(harness.WaitFor("a second document from the template",
                                [&] { return DocumentCount() == 2u; }));
    CDocument* made = harness.App().GetActiveDocument();
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made, opened);
    ASSERT_TRUE(harness.WaitForSetup(*made));
    EXPECT_FALSE(made->FileExists());
    EXPECT_FALSE(made->IsModified());

    ASSERT_NO_FATAL_FAILURE(EditScore(*made));
    const size_t asked = responder.Questions().size();
    responder.Cancel(QuestionKind::kSaveFile);
    ASSERT_NO_FATAL_FAILURE(SaveByShortcut(*made, "the save panel"));
    ASSERT_EQ(responder.Questions().size(), asked + 1);
    EXPECT_EQ(responder.Last().kind, QuestionKind::kSaveFile);
    EXPECT_TRUE(made->IsModified());
    EXPECT_FALSE(made->FileExists());
    EXPECT_FALSE(opened->IsModified());
    EXPECT_EQ(ReadFileText(path), templateBytes);
    EXPECT_EQ(InodeOf(path), templateInode);
    EXPECT_TRUE(harness.Quit(0x2000));
}

}  // namespace
