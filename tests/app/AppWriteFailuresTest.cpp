// What the user is told when a save or an export cannot write: the reason in words and what to do,
// on a disk that is full, a disk or folder that cannot be written, a read-only Score and a name
// too long for the disk; where the panels of a Score never saved start; and the quit's log lines.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/CDocWindow.h"
#include "app/CDocument.h"
#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocument.h"
#include "engine/env/WKLibEnv.h"
#include "engine/prefs/WKPrefs.h"
#include "export/ZKScoxpMgr.h"
#include "export/ZKScoxpParam.h"
#include "export/ui/CSPanelScoxp.h"
#include "tests/app/AppHarness.h"
#include "tests/app/DisplayWindows.h"
#include "tests/app/SmallDisk.h"
#include "tests/kernel/FileTestSupport.h"
#include "widgets/dialogs/JCResponder.h"

namespace fs = std::filesystem;

namespace {

// Fills the disk of the folder until the system says there is no room left.
void FillDisk(const std::string& folder) {
    std::FILE* file = std::fopen((folder + "/filler").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::vector<char> block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), file) == block.size()) {
    }
    std::fclose(file);
}

// The calling thread, and the threads it starts, as an ordinary user is: permission bits hold
// for it. Root is otherwise let through by its capabilities; an ordinary user has none to drop.
void ActAsOrdinaryUser() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    ASSERT_EQ(syscall(SYS_capget, &header, data), 0) << std::strerror(errno);
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        data[cap / 32].effective &= ~(1u << (cap % 32));
        data[cap / 32].permitted &= ~(1u << (cap % 32));
    }
    ASSERT_EQ(syscall(SYS_capset, &header, data), 0) << std::strerror(errno);
}

// A new Score made over the sound, its sound chosen as the user chooses it.
CDocument* NewScoreOver(AppHarness& harness, const std::string& sound) {
    WKGandlerParam param(nullptr);
    if (WKGandler::sShared.DoCmd_DocumentNewScore(param, true) != 0) return nullptr;
    CDocument* document = harness.App().GetActiveDocument();
    if (document == nullptr) return nullptr;
    harness.Responder().AnswerOpenFiles({juce::File(sound)});
    if (!harness.WaitForSetup(*document) || !harness.WaitForAnswers("the new Score's sound"))
        return nullptr;
    return document;
}

// A new Score over a second of tone written in the test's folder.
CDocument* NewScoreOverTone(AppHarness& harness) {
    const std::string sound = TestRoot() + "tone.wav";
    if (!WriteToneWav(sound, 1.0)) return nullptr;
    return NewScoreOver(harness, sound);
}

// Ctrl+S (with Shift: Save As) typed into the document's window.
void TypeSave(CDocument& document, bool saveAs) {
    juce::ComponentPeer* peer = document.GetDocWindow()->getPeer();
    ASSERT_NE(peer, nullptr);
    const juce::ModifierKeys keys(juce::ModifierKeys::commandModifier |
                                  (saveAs ? juce::ModifierKeys::shiftModifier : 0));
    juce::ModifierKeys::currentModifiers = keys;
    peer->handleKeyPress(juce::KeyPress('s', keys, 0));
    juce::ModifierKeys::currentModifiers = {};
}

// The words of the one alert that the save answered with.
std::string SaveAlertSaying(AppHarness& harness, CDocument& document, bool saveAs,
                            const std::string& chosen) {
    ScriptedResponder& responder = harness.Responder();
    const size_t before = responder.Questions().size();
    if (!chosen.empty()) responder.AnswerSaveFile(juce::File(chosen));
    responder.AnswerAlert(kJCAlertFirstButton);
    TypeSave(document, saveAs);
    EXPECT_TRUE(harness.WaitForAnswers("the save's alert"));
    EXPECT_EQ(responder.Questions().size(), before + (chosen.empty() ? 1 : 2));
    EXPECT_EQ(responder.Last().kind, QuestionKind::kAlert);
    return responder.Last().message.toStdString();
}

// The cases run alone on the display (suite "…Serial"): the keys and commands they give reach the
// Score through the window that holds the display's keyboard, which another program's window would
// take.
struct Started {
    Started() {
        PrepareHarnessFolders();
        EXPECT_EQ(harness.Start(), 0);
        EXPECT_TRUE(harness.WaitUntilStarted());
    }
    AppHarness harness;
};

// A Score saved once, as the first save makes its file; its path.
std::string SavedOnce(AppHarness& harness, CDocument& document, const std::string& path) {
    harness.Responder().AnswerSaveFile(juce::File(path));
    TypeSave(document, true);
    EXPECT_TRUE(harness.WaitForAnswers("the first save"));
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_FALSE(document.IsModified());
    return path;
}

ino_t InodeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

// A full disk: the first save of a Score there says so, and how to get out of it; the Score stays
// modified and nothing is left beside the filler.
TEST(AppWriteFailuresSerial, ASaveOntoAFullDiskSaysThereIsNoSpaceLeft) {
    const SmallDisk full(TestRoot() + "full", "size=256k");
    if (!full.Mounted()) GTEST_SKIP() << "no small disk can be made here: " << full.WhyNot();
    const std::string& disk = full.Path();
    FillDisk(disk);
    Started app;
    CDocument* document = NewScoreOverTone(app.harness);
    ASSERT_NE(document, nullptr);
    const std::string said = SaveAlertSaying(app.harness, *document, false, disk + "/base.zks");
    EXPECT_NE(said.find("Failed to save the document \"Untitled 1\"."), std::string::npos) << said;
    EXPECT_NE(said.find("There is no space left on the disk. Free some space on it and try "
                        "again, or use Save As... to save it on another disk."),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("(Error -889)"), std::string::npos) << "the code stays for support";
    EXPECT_FALSE(fs::exists(disk + "/base.zks"));
    EXPECT_EQ(std::distance(fs::directory_iterator(disk), fs::directory_iterator()), 1);
    EXPECT_TRUE(document->IsModified());
    EXPECT_TRUE(app.harness.Quit(0x2000));
}

// Where the user may not write: a read-only disk, a folder of mode 555, a Score of mode 444 and
// a name longer than the disk takes. Each alert says its own reason and its way out.
TEST(AppWriteFailuresSerial, ASaveThatCannotWriteSaysWhyAndWhatToDo) {
    const SmallDisk disk(TestRoot() + "ro", "size=256k", true);
    if (!disk.Mounted()) GTEST_SKIP() << "no read-only disk can be made here: " << disk.WhyNot();
    const std::string& readOnly = disk.Path();
    ActAsOrdinaryUser();
    const std::string locked = TestRoot() + "locked";
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms(0555));
    const std::string open = TestRoot() + "open";
    fs::create_directories(open);
    Started app;
    CDocument* document = NewScoreOverTone(app.harness);
    ASSERT_NE(document, nullptr);
    struct Row {
        const char* name;
        std::string chosen;
        const char* reason;
        const char* code;
    };
    const Row rows[] = {
        {"a read-only disk", readOnly + "/base.zks",
         "The disk is read-only. Use Save As... to save it in a folder of another disk.",
         "(Error -891)"},
        {"a folder the user may not write", locked + "/base.zks",
         "You do not have permission to write in this folder. Use Save As... to save it in "
         "another folder, such as one in your home folder.",
         "(Error -891)"},
        {"a name too long for the disk", open + "/" + std::string(300, 'n') + ".zks",
         "The name is too long for this disk. Use Save As... to save it under a shorter name.",
         "(Error -8"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string said = SaveAlertSaying(app.harness, *document, true, row.chosen);
        EXPECT_NE(said.find(row.reason), std::string::npos) << said;
        EXPECT_NE(said.find(row.code), std::string::npos) << said;
        EXPECT_TRUE(document->IsModified());
    }
    // A Score saved, then made read-only: Ctrl+S says that the file is.
    app.harness.Responder().AnswerSaveFile(juce::File(open + "/base.zks"));
    TypeSave(*document, true);
    ASSERT_TRUE(app.harness.WaitForAnswers("the first save"));
    ASSERT_TRUE(fs::exists(open + "/base.zks"));
    fs::permissions(open + "/base.zks", fs::perms(0444));
    document->SetModified(kWKModifiedStrong);
    const std::string said = SaveAlertSaying(app.harness, *document, false, "");
    EXPECT_NE(said.find("Failed to save the document \"base\"."), std::string::npos) << said;
    EXPECT_NE(said.find("The file is read-only. Use Save As... to save it under another name or "
                        "in another folder."),
              std::string::npos)
        << said;
    fs::permissions(locked, fs::perms(0755));
    EXPECT_TRUE(app.harness.Quit(0x2000));
}

// On a disk that refuses to set permission bits (a FAT disk through FUSE answers ENOSYS), every
// save over the Score works as the first one did, without a word to the user; the log says what
// the disk did not keep, the first time: the file then has the bits the disk gives a new file,
// which the next save loses nothing of.
TEST(AppWriteFailuresSerial, SavesOverAScoreOnADiskThatRefusesPermissionsGoOnAndAreLogged) {
    Started app;
    CDocument* document = NewScoreOverTone(app.harness);
    ASSERT_NE(document, nullptr);
    fs::create_directories(TestRoot() + "stick");
    const std::string path = SavedOnce(app.harness, *document, TestRoot() + "stick/base.zks");
    // From here on every change of permissions on this thread, where saves are written, is
    // answered as that disk answers it.
    ASSERT_TRUE(RefuseSystemCallsOnThisThread({SYS_fchmod}, ENOSYS))
        << "no thread can be made to refuse system calls here";
    ScriptedResponder& responder = app.harness.Responder();
    const size_t asked = responder.Questions().size();
    for (const bool bitsLost : {true, false}) {
        SCOPED_TRACE(bitsLost ? "the old file's bits refused" : "nothing to refuse");
        document->SetModified(kWKModifiedStrong);
        const ino_t before = InodeOf(path);
        app.harness.TakeLog();
        TypeSave(*document, false);
        EXPECT_TRUE(
            app.harness.WaitFor("the save to end", [&] { return !document->IsModified(); }));
        EXPECT_EQ(responder.Questions().size(), asked) << "no alert";
        EXPECT_NE(InodeOf(path), before) << "a new file in place";
        EXPECT_EQ(app.harness.Logged("# ZKLib Warning 899: The permissions of \"" + path +
                                     "\" could not be kept by its save"),
                  bitsLost);
        EXPECT_EQ(app.harness.Logged("(errno 38: ENOSYS: Function not implemented)"), bitsLost);
    }
    EXPECT_TRUE(app.harness.Quit(0x2000));
}

// Reasons that have no sentence of their own are told in the system's words, a disk gone in the
// middle of a save as a disk no longer connected; the old file stays whole each time.
TEST(AppWriteFailuresSerial, EveryReasonOfTheSystemIsToldInWords) {
    Started app;
    CDocument* document = NewScoreOverTone(app.harness);
    ASSERT_NE(document, nullptr);
    fs::create_directories(TestRoot() + "network");
    const std::string path = SavedOnce(app.harness, *document, TestRoot() + "network/base.zks");
    const std::string saved = ReadFileText(path);
    struct Row {
        const char* what;
        std::vector<long> refused;
        int error;
        const char* said;
    };
    // Each refusal lasts, on the thread that writes the saves: the second one comes earlier in a
    // save than the first.
    const Row rows[] = {
        {"a FUSE disk whose driver is gone",
         {SYS_rename, SYS_renameat, SYS_renameat2},
         ENOTCONN,
         "The disk is no longer connected. Connect it again and try again, or use Save As... to "
         "save it in a folder of another disk."},
        {"a call the disk does not offer",
         {SYS_fsync, SYS_fdatasync},
         ENOSYS,
         "The system refused to write it (ENOSYS: Function not implemented). Use Save As... to "
         "save it in another folder."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(RefuseSystemCallsOnThisThread(row.refused, row.error))
            << "no thread can be made to refuse system calls here";
        document->SetModified(kWKModifiedStrong);
        const std::string said = SaveAlertSaying(app.harness, *document, false, "");
        EXPECT_NE(said.find("Failed to save the document \"base\".\n\n" + std::string(row.said)),
                  std::string::npos)
            << said;
        EXPECT_EQ(said.find("UNKNOWN"), std::string::npos) << said;
        EXPECT_EQ(ReadFileText(path), saved);
        EXPECT_TRUE(document->IsModified());
    }
    EXPECT_TRUE(app.harness.Quit(0x2000));
}

// A folder typed in Save As that does not exist is named as missing, or what stands in its place
// as a file; the folder of a Score's own file that went since its last save is no longer there.
TEST(AppWriteFailuresSerial, AFolderThatNeverExistedIsNotSaidToBeGone) {
    Started app;
    CDocument* document = NewScoreOverTone(app.harness);
    ASSERT_NE(document, nullptr);
    const std::string root = TestRoot().substr(0, TestRoot().size() - 1);
    const struct {
        std::string typed;
        std::string said;
    } rows[] = {
        {TestRoot() + "Scores/2024/base.zks",
         "There is no folder \"Scores\" in \"" + root +
             "\". Use Save As... to save it in a folder that exists."},
        {TestRoot() + "tone.wav/base.zks",
         "\"tone.wav\" is a file, not a folder. Use Save As... to save it in a folder that "
         "exists."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        const std::string said = SaveAlertSaying(app.harness, *document, true, row.typed);
        EXPECT_NE(said.find(row.said), std::string::npos) << said;
        EXPECT_EQ(said.find("no longer there"), std::string::npos) << said;
        EXPECT_TRUE(document->IsModified());
    }
    fs::create_directories(TestRoot() + "went");
    SavedOnce(app.harness, *document, TestRoot() + "went/base.zks");
    fs::remove_all(TestRoot() + "went");
    document->SetModified(kWKModifiedStrong);
    const std::string said = SaveAlertSaying(app.harness, *document, false, "");
    EXPECT_NE(said.find("The folder is no longer there. Use Save As... to save it in a folder "
                        "that is there."),
              std::string::npos)
        << said;
    EXPECT_TRUE(app.harness.Quit(0x2000));
}

// A movie exported into a folder that cannot be written says why in words.
TEST(AppWriteFailuresSerial, AnExportThatCannotWriteSaysWhy) {
    const SmallDisk disk(TestRoot() + "ro", "size=256k", true);
    if (!disk.Mounted()) GTEST_SKIP() << "no read-only disk can be made here: " << disk.WhyNot();
    const std::string& readOnly = disk.Path();
    Started app;
    const std::string sound = TestRoot() + "tone.wav";
    ASSERT_TRUE(WriteToneWav(sound, 1.0));
    CDocument* document = NewScoreOver(app.harness, sound);
    ASSERT_NE(document, nullptr);
    ScriptedResponder& responder = app.harness.Responder();
    responder
        .AnswerDialog([](juce::Component& content) {
            auto& panel = dynamic_cast<CSPanelScoxp&>(content);
            EXPECT_TRUE(ClickButtonNamed(content, "Export..."));
            return panel.Result();
        })
        .AnswerSaveFolder(juce::File(readOnly + "/movie"))
        .AnswerAlert(kJCAlertFirstButton);
    ASSERT_TRUE(app.harness.App().GetCommandManager()->invokeDirectly(
        kWKCmdID_DocumentExportAsMovie, false));
    ASSERT_TRUE(app.harness.WaitForAnswers("the export's settings, folder and alert"));
    const std::string said = responder.Last().message.toStdString();
    EXPECT_NE(said.find("Exportation has failed.\n\nThe disk is read-only. Export again and "
                        "save it in a folder of another disk.\n\n(Error -499"),
              std::string::npos)
        << said;
    EXPECT_TRUE(app.harness.Quit(0x2000));
}

// Every panel of a Score never saved starts where its first save would: beside its sound, not in
// the program's folder nor the folder the program was started from.
TEST(AppWriteFailuresSerial, TheExportPanelsOfANewScoreStartWhereItsFirstSaveWould) {
    Started app;
    const std::string takes = TestRoot() + "takes";
    fs::create_directories(takes);
    const std::string sound = takes + "/tone.wav";
    ASSERT_TRUE(WriteToneWav(sound, 1.0));
    CDocument* document = NewScoreOver(app.harness, sound);
    ASSERT_NE(document, nullptr);
    ScriptedResponder& responder = app.harness.Responder();
    juce::ApplicationCommandManager& commands = *app.harness.App().GetCommandManager();

    responder.Cancel(QuestionKind::kSaveFile);
    ASSERT_TRUE(commands.invokeDirectly(kWKCmdID_DocumentExportAsXML, false));
    ASSERT_TRUE(app.harness.WaitForAnswers("the XML export's panel"));
    EXPECT_EQ(responder.Last().title, "Export Document");
    EXPECT_EQ(responder.Last().start.getFullPathName().toStdString(), takes + "/Untitled 1.xml");

    for (const int command : {kWKCmdID_DocumentExportAsMovie, kWKCmdID_DocumentExportAsImages}) {
        // The panel's proposal read, the chooser and then the settings are cancelled.
        responder
            .AnswerDialog([](juce::Component& content) {
                auto& panel = dynamic_cast<CSPanelScoxp&>(content);
                EXPECT_TRUE(ClickButtonNamed(content, "Export..."));
                EXPECT_TRUE(ClickButtonNamed(content, "Cancel"));
                return panel.Result();
            })
            .Cancel(command == kWKCmdID_DocumentExportAsMovie ? QuestionKind::kSaveFolder
                                                              : QuestionKind::kSaveFile);
        ASSERT_TRUE(commands.invokeDirectly(command, false));
        ASSERT_TRUE(app.harness.WaitForAnswers("the export's settings and panel"));
        const std::string proposed = responder.Last().start.getFullPathName().toStdString();
        EXPECT_EQ(proposed.rfind(takes + "/Untitled 1", 0), 0u) << proposed;
    }
    EXPECT_TRUE(app.harness.Quit(0x2000));
}

// An unreadable preferences file is kept aside by the quit's save, which says so in the log.
TEST(AppWriteFailuresSerial, TheQuitsPreferencesSaveIsLogged) {
    PrepareHarnessFolders();
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    const ZKFilePath prefs = WKPrefs::DefaultXmlFilePath();
    // Damaged while the program runs, then read again: the quit's save keeps it aside.
    ASSERT_TRUE(std::ofstream(prefs.c_str()) << "<?xml version=\"1.0\"?><plist><dict><key>");
    WKPrefs::sShared.LoadFromDefaultXmlFile();
    harness.TakeLog();
    ASSERT_TRUE(harness.Quit(0x2000));
    EXPECT_TRUE(harness.Logged("# The unreadable preferences file was kept as \""));
}

// A quit on a full disk says in the log that the preferences and the recent files of the run
// could not be written, rather than losing them without a word.
TEST(AppWriteFailuresSerial, AQuitOnAFullDiskLogsWhatItCouldNotWrite) {
    Started app;
    // The Settings folder, where the quit writes both, full from here on.
    const std::string settings = HarnessSettingsFolder();
    const SmallDisk full(settings.substr(0, settings.size() - 1), "size=64k");
    if (!full.Mounted()) {
        EXPECT_TRUE(app.harness.Quit(0x2000));
        GTEST_SKIP() << "no small disk can be made here: " << full.WhyNot();
    }
    FillDisk(full.Path());
    app.harness.TakeLog();
    ASSERT_TRUE(app.harness.Quit(0x2000));
    EXPECT_TRUE(app.harness.Logged("# The preferences could not be saved in \"" + settings))
        << "the preferences' save is logged";
    EXPECT_TRUE(
        app.harness.Logged("could not be written: the recent files of this run will not "
                           "be in the File menu at the next start."));
}
