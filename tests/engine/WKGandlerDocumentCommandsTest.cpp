// The executor's document and application commands, headless: on the engine's own application
// interface or a scripted one, with documents saved into the test's folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocumentStatus.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/env/WKEngineStatus.h"
#include "engine/prefs/WKDocPrefs.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/system/ZKSys.h"
#include "objects/layers/ZKObjectLayerGroup.h"
#include "sound/player/WKAudioSource.h"
#include "sound/player/WKSoundPlayer.h"
#include "tests/engine/ScriptedLibext.h"
#include "tests/kernel/FileTestSupport.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKTreeStatus.h"

namespace {

using Lines = std::vector<std::string>;

// Counts by kind, so a node whose object derives from the layer group class counts as well.
int CountGroups(const WKDocument& document) {
    int groups = 0;
    for (const ZKNode* node : document.Tree()->Nodes()) {
        if (node->Object()->IsKindOf(ZKObjectLayerGroup::_Class())) ++groups;
    }
    return groups;
}

// Wraps the document commands for the tests below. NewScore and SaveAs expect success and empty
// the log behind them, so a later log.Take() returns only the lines of the command under test.
// Open and Import hand back the bare status and leave the log alone, because many tests use them
// to provoke failures and then read what was logged.
class DocumentCommands : public CommandsTest {
protected:
    // A new Score named so, through the command, which makes it active.
    ScriptedDocument* NewScore(const char* name) {
        WKGandlerParam param(nullptr);
        param.WithOptionAsZKString("DocName", name);
        EXPECT_EQ(gandler().DoCmd_DocumentNewScore(param, false), 0);
        log.Take();
        // The cast gives null unless the test has called Script() first, since the engine's own
        // interface makes a plain WKDocument. Tests without a script read Active() instead.
        return dynamic_cast<ScriptedDocument*>(Active());
    }
    // Saves the document as the file name in the test's folder; the file's full path.
    std::string SaveAs(WKDocument* document, const char* fileName) {
        // The parameter names the document, so this works for one that is not active.
        WKGandlerParam param(document);
        param.WithOptionAsZKFilePath("DocPath", fileName);
        EXPECT_EQ(gandler().DoCmd_DocumentSaveAs(param, false), 0);
        log.Take();
        // The command is given the bare name and resolves it into the test's folder; the full path
        // is returned for reading the file directly.
        return folder / fileName;
    }
    int Open(const std::string& path, bool asTemplate = false) {
        WKGandlerParam param(nullptr);
        param.WithOptionAsZKFilePath("DocPath", path);
        // The option is set only on request, so a plain open also covers the case where it is
        // absent.
        if (asTemplate) param.WithOptionAsBool("Zemplate", true);
        return gandler().DoCmd_DocumentOpen(param, false);
    }
    int Import(const std::string& path) {
        WKGandlerParam param(nullptr);
        param.WithOptionAsZKFilePath("DocPath", path);
        return gandler().DoCmd_DocumentImportFromXML(param, false);
    }
};

TEST_F(DocumentCommands, NewDocumentsAreTheApplicationsWithTheirFoldersAndBecomeActive) {
    ScriptedLibext& script = Script();
    struct Case {
        const char* what;
        int (WKGandler::*command)(WKGandlerParam&, bool);
        const char* name;
        unsigned int type;
        unsigned int flags;
        std::string line;
        std::string documentName;
        int groups;
    };
    // The expected flags are decimal here: 28 is 0x1C for a Score and 16 is 0x10 for a Library.
    // The row with an empty name passes no name at all, which the log shows as <Default>; its
    // document must still end up with some name, whose text is not fixed here.
    const Case cases[] = {
        {"new", &WKGandler::DoCmd_DocumentNew, "T", 2, 28, "# Document Score New WithName:\"T\".\n",
         "T", 3},
        {"new Score", &WKGandler::DoCmd_DocumentNewScore, "", 2, 28,
         "# Document Score New WithName:\"<Default>\".\n", "", 3},
        {"new Library", &WKGandler::DoCmd_DocumentNewLibrary, "L", 1, 16,
         "# Document Library New WithName:\"L\".\n", "L", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The script adds each request to this list, so it is cleared to leave exactly one per
        // case.
        script.newCalls.clear();
        WKGandlerParam param(nullptr);
        if (c.name[0] != '\0') param.WithOptionAsZKString("DocName", c.name);
        EXPECT_EQ((gandler().*c.command)(param, true), 0);
        // Without the sound layers' plug-ins a Score has no background layers, and says nothing
        // of them.
        EXPECT_EQ(log.Take(), (Lines{c.line, "# Ok\n\n"}));
        ASSERT_EQ(script.newCalls.size(), 1u);
        EXPECT_EQ(script.newCalls[0].type, c.type);
        EXPECT_EQ(script.newCalls[0].flags, c.flags);
        WKDocument* document = Active();
        // Only the scripted interface makes this class, so the cast proves that the command asked
        // the application for the document.
        ASSERT_NE(dynamic_cast<ScriptedDocument*>(document), nullptr);
        EXPECT_TRUE(document->IsInitialized());
        EXPECT_EQ(document->DocumentType(), c.type);
        if (!c.documentName.empty()) {
            EXPECT_EQ(document->Name(), c.documentName.c_str());
        }
        EXPECT_FALSE(document->Name().IsEmpty());
        // A new Score starts with three layer groups, a Library with none.
        EXPECT_EQ(CountGroups(*document), c.groups);
    }
    // The cases leave their documents open, so three entries show that a new document never
    // replaces the one before.
    EXPECT_EQ(DocumentIDs().size(), 3u);
}

TEST_F(DocumentCommands, EnginesOwnInterfaceMakesABareInitialisedScore) {
    WKGandlerParam param(nullptr);
    EXPECT_EQ(gandler().DoCmd_DocumentNewScore(param, false), 0);
    const WKDocument* document = Active();
    ASSERT_NE(document, nullptr);
    // No script was installed, so the document is of the engine's plain class.
    EXPECT_EQ(dynamic_cast<const ScriptedDocument*>(document), nullptr);
    EXPECT_EQ(document->DocumentType(), 2u);
    EXPECT_EQ(document->DocumentFlags(), 28u);
    EXPECT_TRUE(document->IsInitialized());
}

TEST_F(DocumentCommands, ApplicationWithoutDocumentMakesNewOpenAndImportFailWithoutDocument) {
    NewScore("Kept");
    // NewScore returns null here, as no script is installed yet, so the document is taken from
    // Active().
    WKDocument* kept = Active();
    const std::string saved = SaveAs(kept, "kept.zks");
    const std::string xml = folder / "kept.xml";
    WKGandlerParam exportParam(kept);
    exportParam.WithOptionAsZKFilePath("DocPath", xml);
    ASSERT_EQ(gandler().DoCmd_DocumentExportAsXML(exportParam, false), 0);
    WKGandlerParam close(kept);
    // The document has to be closed first: opening a file whose document is still open would only
    // activate it and never ask for a new one.
    ASSERT_EQ(gandler().DoCmd_DocumentClose(close, false), 0);
    NewScore("Other");
    // Taken with another document open and active, so that a failed command which dropped it or
    // changed the active one would show.
    const std::vector<WKDocumentID> before = DocumentIDs();
    WKDocument* active = Active();
    log.Take();

    ScriptedLibext& script = Script();
    // From here on the scripted application refuses to make documents. Both files are valid, so
    // open and import get as far as knowing the type, which the error line reports.
    script.noDocuments = true;
    struct Case {
        const char* what;
        std::function<int()> command;
        std::string line;
        unsigned int type;
    };
    const Case cases[] = {
        {"new Score",
         [&] {
             WKGandlerParam param(nullptr);
             return gandler().DoCmd_DocumentNewScore(param, false);
         },
         "# Document Score New WithName:\"<Default>\".\n", 2},
        {"new Library",
         [&] {
             WKGandlerParam param(nullptr);
             return gandler().DoCmd_DocumentNewLibrary(param, false);
         },
         "# Document Library New WithName:\"<Default>\".\n", 1},
        {"open", [&] { return Open(saved); }, "# Document Open:\"kept.zks\".\n", 2},
        {"import", [&] { return Import(xml); }, "# Document ImportFromXML:\"kept.xml\".\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All four commands share one status, which the log prints as -1 both in the error line
        // and in the result line.
        EXPECT_EQ(c.command(), kWKErrDocumentNotCreated);
        EXPECT_EQ(log.Take(),
                  (Lines{c.line,
                         "# ZKLib Error -1: The application can't create a document of type " +
                             std::to_string(c.type) + ".\n",
                         "# Error -1.\n\n"}));
        EXPECT_EQ(DocumentIDs(), before);
        EXPECT_EQ(Active(), active);
    }
}

TEST_F(DocumentCommands, FailedNewOpenOrImportLeavesTheDocumentListAsItWas) {
    NewScore("First");
    WKDocument* active = Active();
    // The extension is that of a Score, so the type is accepted and the failure comes from the
    // contents.
    const std::string corrupt = folder.WriteFile("corrupt.zks", "not a document at all");
    // Well-formed XML whose two top-level keys each name a type: the import can't choose one and
    // treats the format as unknown.
    const std::string twoKeys =
        folder.WriteFile("two.xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                         "<key>Library</key><dict/><key>Score</key><dict/></dict></plist>\n");
    // Well-formed too, but the key names no registered type.
    const std::string unknownKey =
        folder.WriteFile("unknown.xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                         "<key>Poem</key><dict/></dict></plist>\n");
    const std::string notXml = folder.WriteFile("broken.xml", "<plist><dict>");
    const std::vector<WKDocumentID> before = DocumentIDs();
    struct Case {
        const char* what;
        std::function<int()> command;
        int status;
    };
    // A status of 0 in a row stands for any negative code, used where the test doesn't fix which
    // one the missing file gives.
    const Case cases[] = {
        {"a corrupt file", [&] { return Open(corrupt); }, -880},
        {"a missing file", [&] { return Open(folder / "missing.zks"); }, 0},
        {"two top-level keys", [&] { return Import(twoKeys); }, kWKErrFormatNotRecognized},
        {"an unknown key", [&] { return Import(unknownKey); }, kWKErrFormatNotRecognized},
        // A file the XML reader refuses fails with the reader's own code.
        {"no XML", [&] { return Import(notXml); }, kZKErrXmlCantRead},
        {"a missing XML file", [&] { return Import(folder / "missing.xml"); },
         kZKErrFileCantOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int status = c.command();
        if (c.status != 0) {
            EXPECT_EQ(status, c.status);
        } else {
            EXPECT_LT(status, 0);
        }
        const Lines lines = log.Take();
        ASSERT_FALSE(lines.empty());
        // The last line must repeat the very status returned, whatever it is; the lines before it
        // differ by case and are not compared.
        EXPECT_EQ(lines.back(), "# Error " + std::to_string(status) + ".\n\n");
        // A document made along the way must have been deleted again, and the earlier one must
        // still be active.
        EXPECT_EQ(DocumentIDs(), before);
        EXPECT_EQ(Active(), active);
    }
    // A document that its new cannot initialise (it was initialised already) is deleted too.
    class InitialisedLibext : public WKGandlerLibext {
        WKDocument* DoDocumentNew(unsigned int type, unsigned int flags) override {
            auto* document = new WKDocument(type, flags);
            // Initialising it here makes the command's own initialisation fail, which is the only
            // way to reach that path with a valid document.
            document->OnDocumentNew("Twice", 0, false);
            return document;
        }
    };
    // The executor takes ownership of the interface, which replaces the one in use.
    gandler().SetWKLibExtendedFunctions(std::make_unique<InitialisedLibext>());
    WKGandlerParam param(nullptr);
    EXPECT_EQ(gandler().DoCmd_DocumentNewScore(param, false), kWKErrAlreadyInitialized);
    // The interface let go of the document when it returned it, so the command has to delete it
    // for the list to match.
    EXPECT_EQ(DocumentIDs(), before);
    EXPECT_EQ(Active(), active);
}

TEST_F(DocumentCommands, ImportMentionsTheFullPathOfAFileWithoutDocumentType) {
    const std::string twoKeys =
        folder.WriteFile("two.xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                         "<key>Library</key><dict/><key>Score</key><dict/></dict></plist>\n");
    // The command line shows only the file's name, while the error line gives the full path, so
    // that files of the same name in different folders can be told apart.
    EXPECT_EQ(Import(twoKeys), kWKErrFormatNotRecognized);
    EXPECT_EQ(log.Take(), (Lines{"# Document ImportFromXML:\"two.xml\".\n",
                                 "# ZKLib Error -593: The document \"" + twoKeys +
                                     "\" file-format is not recognized.\n",
                                 "# Error -593.\n\n"}));
}

// A FIFO, a device or a folder named as a document or an XML import is refused at once with the
// file's open code; the command logs that one error, not an unknown format besides.
TEST_F(DocumentCommands, OpenAndImportRefuseWhatIsNotARegularFileAtOnce) {
    Script();
    const std::string fifo = folder / "fifo.xml";
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here. That is
    // why the commands have to look at the kind of file first, and why each case runs under a time
    // limit.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string directory = folder.MakeFolder("folder.zks");
    directory.pop_back();  // named as a file is
    const std::string fifoScore = folder / "fifo.zks";
    ASSERT_EQ(mkfifo(fifoScore.c_str(), 0600), 0);
    // What a device would be, reached through a link: no entry of the system's is ever named.
    const std::string link = folder / "link.xml";
    // The link has the extension of an XML file and leads to the FIFO, so a check of the link
    // itself instead of its target would let it through.
    std::filesystem::create_symlink(fifo, link);
    struct Case {
        const char* what;
        std::function<int()> command;
    };
    const Case cases[] = {
        {"import FIFO", [&] { return Import(fifo); }},
        {"import link to a FIFO", [&] { return Import(link); }},
        {"import folder", [&] { return Import(directory); }},
        {"open FIFO", [&] { return Open(fifoScore); }},
        {"open folder", [&] { return Open(directory); }},
    };
    for (const Case& c : cases) {
        // All conditions are folded into one bool for the time-limited call, so a failure names
        // the case but not the condition. The log is emptied first to count only this command's
        // errors.
        EXPECT_TRUE(RunWithTimeLimit(1, [&] {
            log.Take();
            const int status = c.command();
            int errors = 0;
            // The prefix picks out the error lines alone; the closing result line begins with "#
            // Error" and is not counted.
            for (const std::string& line : log.Take()) {
                if (line.rfind("# ZKLib Error", 0) == 0) ++errors;
            }
            return status == kZKErrFileCantOpen && errors == 1 && DocumentIDs().empty();
        })) << c.what;
    }
}

TEST_F(DocumentCommands, OpenAndImportMakeTheFilesDocumentActive) {
    ScriptedLibext& script = Script();
    ScriptedDocument* score = NewScore("Song");
    ASSERT_NE(score, nullptr);
    score->Prefs().SetCommentAuthor("Ann");
    // A copy, because the document is deleted by the close below while the comparison happens
    // after it.
    const WKDocPrefs prefs = score->Prefs();
    const std::string saved = SaveAs(score, "song.zks");
    WKGandlerParam exportParam(score);
    exportParam.WithOptionAsZKFilePath("DocPath", "song.xml");
    ASSERT_EQ(gandler().DoCmd_DocumentExportAsXML(exportParam, false), 0);
    // The tree is kept in dictionary form for the same reason; each document read back is turned
    // into the same form and compared.
    ZKDictionary form;
    ASSERT_EQ(score->Tree()->WriteToDictionary(&form), 0);
    WKGandlerParam close(score);
    // With the document gone, the open has to read the file instead of activating what is already
    // there.
    ASSERT_EQ(gandler().DoCmd_DocumentClose(close, false), 0);
    EXPECT_TRUE(DocumentIDs().empty());
    log.Take();
    script.newCalls.clear();

    struct Case {
        const char* what;
        std::function<int()> command;
        std::string line;
        bool fileExists;
        bool weaklyModified;
    };
    // Only the plain open ties the document to its file. The template and the import both give a
    // document without a file, and of the three only the import counts as weakly modified. All
    // take their name from the file, without the extension.
    const Case cases[] = {
        {"open", [&] { return Open("song.zks"); }, "# Document Open:\"song.zks\".\n", true, false},
        {"template", [&] { return Open(saved, true); }, "# Document Template Open:\"song.zks\".\n",
         false, false},
        {"import", [&] { return Import("song.xml"); }, "# Document ImportFromXML:\"song.xml\".\n",
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.command(), 0);
        EXPECT_EQ(log.Take(), (Lines{c.line, "# Ok\n\n"}));
        // The application is asked once per command, for a Score with the same flags as a new one.
        ASSERT_EQ(script.newCalls.size(), 1u);
        EXPECT_EQ(script.newCalls[0].type, 2u);
        EXPECT_EQ(script.newCalls[0].flags, 28u);
        WKDocument* document = Active();
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->Name(), "song");
        EXPECT_EQ(document->FileExists(), c.fileExists);
        EXPECT_EQ(document->IsModifiedWeak(), c.weaklyModified);
        ZKDictionary read;
        ASSERT_EQ(document->Tree()->WriteToDictionary(&read), 0);
        // Nothing may be lost on the way through either format: the tree must equal the one before
        // saving, and so must the preferences.
        EXPECT_EQ(read, form);
        EXPECT_TRUE(document->Prefs().IsEqual(prefs));
        // The template and the import name no file: closing them leaves the next case a fresh
        // start.
        WKGandlerParam closeParam(document);
        gandler().DoCmd_DocumentClose(closeParam, false);
        log.Take();
        script.newCalls.clear();
    }
}

// However the user reaches an open file, the open brings its document forward: never a second
// document on one file, whose saves would each replace the other's.
TEST_F(DocumentCommands, OpeningAnOpenFileByAnyNameOnlyActivatesItsDocument) {
    Script();
    ScriptedDocument* score = NewScore("Song");
    folder.MakeFolder("songs");
    const std::string saved = SaveAs(score, "songs/song.zks");
    namespace fs = std::filesystem;
    fs::create_symlink(saved, folder / "link.zks");
    // A hard link shares no part of its path with the original and is not a link that can be
    // followed, so only the identity of the file on disk can match it.
    fs::create_hard_link(saved, folder / "hard.zks");
    fs::create_directory_symlink(folder / "songs", folder / "through");
    NewScore("Other");
    const std::vector<WKDocumentID> before = DocumentIDs();
    // The list mixes absolute and relative names. In the last one, through/.. leads back to the
    // test's folder both as text and on disk, since the link's target lies directly in that
    // folder.
    for (const std::string& name :
         {saved, std::string("songs/song.zks"), folder / "link.zks", folder / "hard.zks",
          folder / "through/song.zks", std::string("through/../songs/song.zks")}) {
        SCOPED_TRACE(name);
        // Leaves no document active, so that the open itself must make the Score active in each
        // round.
        WKDocumentMgr::sShared.SetActiveDocument(nullptr);
        score->activations = 0;
        EXPECT_EQ(Open(name), 0);
        // The same identifiers in the same order: nothing was created and nothing was closed.
        EXPECT_EQ(DocumentIDs(), before);
        EXPECT_EQ(Active(), score);
        EXPECT_EQ(score->activations, 1);
        EXPECT_EQ(log.Take().back(), "# Ok\n\n");
    }
}

// A template already open in a window (to look at it or change it) still gives a new document
// without a file, read from the template's file: a save of the new one never reaches the template.
TEST_F(DocumentCommands, ATemplateOpenInAWindowStillGivesANewDocumentWithoutAFile) {
    ScriptedLibext& script = Script();
    ScriptedDocument* score = NewScore("Song");
    const std::string saved = SaveAs(score, "song.zks");
    // Kept to prove at the end that no byte of the template changed.
    const std::string templateBytes = ReadFileText(saved);
    // The template's window holds a change that is not in its file.
    score->SetModified(kWKModifiedStrong);
    script.newCalls.clear();
    EXPECT_EQ(Open(saved, true), 0);
    EXPECT_EQ(log.Take(), (Lines{"# Document Template Open:\"song.zks\".\n", "# Ok\n\n"}));
    // A new document was requested although the file is already open: the template option bypasses
    // the activation of the open document.
    ASSERT_EQ(script.newCalls.size(), 1u);
    WKDocument* copy = Active();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, score);
    // The window of the template must not come forward either.
    EXPECT_EQ(score->activations, 0);
    EXPECT_EQ(DocumentIDs().size(), 2u);
    EXPECT_FALSE(copy->FileExists());
    // The strong modification of the open template isn't carried over, as the new document was
    // read from the file.
    EXPECT_FALSE(copy->IsModified());
    EXPECT_EQ(copy->Name(), "song");

    copy->SetModified(kWKModifiedStrong);
    WKGandlerParam param(copy);
    // Without a file of its own the copy has nowhere to save to, and the command fails instead of
    // falling back on the template's path.
    EXPECT_EQ(gandler().DoCmd_DocumentSave(param, true), kWKErrNoAssociatedFile);
    EXPECT_EQ(ReadFileText(saved), templateBytes);
    EXPECT_TRUE(script.changedFileQuestions.empty());
}

TEST_F(DocumentCommands, OpeningAFileOfNoDocumentTypeFailsNamingTheFullPath) {
    ScriptedLibext& script = Script();
    const std::string notes = folder.WriteFile("notes.txt", "words");
    EXPECT_EQ(Open(notes), kWKErrFormatNotRecognized);
    EXPECT_EQ(log.Take(), (Lines{"# Document Open:\"notes.txt\".\n",
                                 "# ZKLib Error -593: The document \"" + notes +
                                     "\" file-format is not recognized.\n",
                                 "# Error -593.\n\n"}));
    // The extension belongs to no type, so the command fails before it asks the application for a
    // document.
    EXPECT_TRUE(script.newCalls.empty());
    EXPECT_TRUE(DocumentIDs().empty());
}

TEST_F(DocumentCommands, SaveAsAndExportPassTheOverwriteFlagOnlyWhenNotInteractive) {
    Script();
    ScriptedDocument* score = NewScore("Song");
    struct Case {
        const char* what;
        int (WKGandler::*command)(WKGandlerParam&, bool);
        const char* path;
        bool interactive;
        bool overwrite;
        std::string line;
        unsigned int flags;
    };
    // The rows run in order on one document and build on each other. The first makes a.zks, which
    // the second replaces; the third renames the document to b, and the exports leave that name
    // alone. The overwrite request gives 0x4000 only without interaction; an interactive command
    // passes 0x1000 alone and logs the dialog instead of the path, even though a path and the
    // request were given.
    const Case cases[] = {
        {"save as", &WKGandler::DoCmd_DocumentSaveAs, "a.zks", false, false,
         "# Document:\"Song\" SaveAs:\"a.zks\".\n", 0},
        {"save as over", &WKGandler::DoCmd_DocumentSaveAs, "a.zks", false, true,
         "# Document:\"a\" SaveAs:\"a.zks\" Overwrite.\n", 0x4000},
        {"interactive save as", &WKGandler::DoCmd_DocumentSaveAs, "b.zks", true, true,
         "# Document:\"a\" SaveAs:\"#DIALOG#\".\n", 0x1000},
        {"export", &WKGandler::DoCmd_DocumentExportAsXML, "a.xml", false, false,
         "# Document:\"b\" ExportAsXML:\"a.xml\".\n", 0},
        {"export over", &WKGandler::DoCmd_DocumentExportAsXML, "a.xml", false, true,
         "# Document:\"b\" ExportAsXML:\"a.xml\" Overwrite.\n", 0x4000},
        {"interactive export", &WKGandler::DoCmd_DocumentExportAsXML, "b.xml", true, true,
         "# Document:\"b\" ExportAsXML:\"#DIALOG#\".\n", 0x1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The scripted document notes each write here, so one entry per case shows that the file
        // was written once.
        score->writes.clear();
        WKGandlerParam param(score);
        param.WithOptionAsZKFilePath("DocPath", c.path);
        if (c.overwrite) param.WithOptionAsBool("Overwrite", true);
        EXPECT_EQ((gandler().*c.command)(param, c.interactive), 0);
        EXPECT_EQ(log.Take(), (Lines{c.line, "# Ok\n\n"}));
        ASSERT_EQ(score->writes.size(), 1u);
        // The document receives the path just as the option gave it, still relative.
        EXPECT_EQ(score->writes[0].path, c.path);
        EXPECT_EQ(score->writes[0].flags, c.flags);
        EXPECT_NE(ReadFileText(folder / c.path), "");
    }
    // Without the overwrite request an existing file stays as it is.
    const std::string before = ReadFileText(folder / "a.zks");
    WKGandlerParam param(score);
    param.WithOptionAsZKFilePath("DocPath", "a.zks");
    // By now the document belongs to b.zks, so a.zks is a foreign file for it and is refused
    // unless overwriting is requested.
    EXPECT_EQ(gandler().DoCmd_DocumentSaveAs(param, false), kWKErrCantOverwrite);
    EXPECT_EQ(ReadFileText(folder / "a.zks"), before);
}

TEST_F(DocumentCommands, SaveAsAndExportWithoutPathWriteNothing) {
    // No script is installed: the engine's own interface has no dialog to supply a path, which the
    // interactive rows rely on.
    WKGandlerParam newParam(nullptr);
    newParam.WithOptionAsZKString("DocName", "Song");
    ASSERT_EQ(gandler().DoCmd_DocumentNewScore(newParam, false), 0);
    WKDocument* score = Active();
    log.Take();
    struct Case {
        const char* what;
        int (WKGandler::*command)(WKGandlerParam&, bool);
        bool interactive;
        int status;
        Lines lines;
    };
    // The refusal comes from two places. Without interaction the command itself misses the path
    // option and reports -597; with it, the empty path reaches the document, which reports -592.
    const Case cases[] = {
        {"save as",
         &WKGandler::DoCmd_DocumentSaveAs,
         false,
         kWKErrUndefinedParameter,
         {"# Document:\"Song\" SaveAs:\"\".\n",
          "# ZKLib Error -597: Undefined parameter <DocPath>.\n", "# Error -597.\n\n"}},
        {"export",
         &WKGandler::DoCmd_DocumentExportAsXML,
         false,
         kWKErrUndefinedParameter,
         {"# Document:\"Song\" ExportAsXML:\"\".\n",
          "# ZKLib Error -597: Undefined parameter <DocPath>.\n", "# Error -597.\n\n"}},
        // The engine's interface asks nobody for a path: the document refuses the empty one.
        {"interactive save as",
         &WKGandler::DoCmd_DocumentSaveAs,
         true,
         kWKErrNoAssociatedFile,
         {"# Document:\"Song\" SaveAs:\"#DIALOG#\".\n",
          "# ZKLib Error -592: The document \"Song\" hasn't an associated file.\n",
          "# Error -592.\n\n"}},
        {"interactive export",
         &WKGandler::DoCmd_DocumentExportAsXML,
         true,
         kWKErrNoAssociatedFile,
         {"# Document:\"Song\" ExportAsXML:\"#DIALOG#\".\n",
          "# ZKLib Error -592: The document \"Song\" hasn't an associated file.\n",
          "# Error -592.\n\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WKGandlerParam param(score);
        EXPECT_EQ((gandler().*c.command)(param, c.interactive), c.status);
        EXPECT_EQ(log.Take(), c.lines);
        // An empty folder shows that no partial or temporary file was left behind either.
        EXPECT_EQ(CountFolderEntries(folder.Path()), 0);
        EXPECT_FALSE(score->FileExists());
    }
}

TEST_F(DocumentCommands, SaveReportsTheDocumentsStatusOrCancel) {
    Script();
    ScriptedDocument* score = NewScore("Song");
    // The parameter names no document, so the command works on the active one.
    WKGandlerParam param(nullptr);
    // An unmodified document has nothing to save, so this succeeds even though it has no file yet.
    EXPECT_EQ(gandler().DoCmd_DocumentSave(param, true), 0);
    EXPECT_EQ(log.Take(), (Lines{"# Document:\"Song\" Save.\n", "# Ok\n\n"}));
    score->SetModified(kWKModifiedStrong);
    // The same call fails once there is a change, because now a file is needed.
    EXPECT_EQ(gandler().DoCmd_DocumentSave(param, true), kWKErrNoAssociatedFile);
    EXPECT_EQ(log.Take().back(), "# Error -592.\n\n");
    SaveAs(score, "song.zks");
    score->SetModified(kWKModifiedStrong);
    EXPECT_EQ(gandler().DoCmd_DocumentSave(param, true), 0);
    EXPECT_FALSE(score->IsModified());
    score->cancelSave = true;
    // A cancel returns 0 just like a success; only the log line tells them apart.
    EXPECT_EQ(gandler().DoCmd_DocumentSave(param, true), 0);
    // The log was not taken between the last two saves, so both appear here: the real one and then
    // the canceled one.
    EXPECT_EQ(log.Take(), (Lines{"# Document:\"song\" Save.\n", "# Ok\n\n",
                                 "# Document:\"song\" Save.\n", "# Canceled.\n\n"}));
}

TEST_F(DocumentCommands, CloseDeletesTheDocumentUnlessItsUserCancels) {
    Script();
    ScriptedDocument* score = NewScore("Song");
    score->cancelClose = true;
    WKGandlerParam param(nullptr);
    // As with a save, a cancel is status 0 and shows only in the log and in the document that
    // stays open.
    EXPECT_EQ(gandler().DoCmd_DocumentClose(param, true), 0);
    EXPECT_EQ(log.Take(), (Lines{"# Document:\"Song\" Close.\n", "# Canceled.\n\n"}));
    EXPECT_EQ(DocumentIDs().size(), 1u);
    score->cancelClose = false;
    // The pointer score is dead after this call, so only the list is examined.
    EXPECT_EQ(gandler().DoCmd_DocumentClose(param, true), 0);
    EXPECT_EQ(log.Take(), (Lines{"# Document:\"Song\" Close.\n", "# Ok\n\n"}));
    EXPECT_TRUE(DocumentIDs().empty());
}

// The application's close saves unsaved changes first; a save that fails keeps the document, and
// the command reports the failure instead of an Ok.
TEST_F(DocumentCommands, CloseReportsAFailedSaveAndKeepsTheDocument) {
    Script();
    ScriptedDocument* score = NewScore("Song");
    const std::string songs = folder.MakeFolder("songs");
    SaveAs(score, "songs/song.zks");
    // Makes the scripted document save its changes as part of the close, as an application would.
    score->saveOnClose = true;
    score->SetModified(kWKModifiedStrong);
    // The file's folder is gone: the save cannot make its new file.
    std::filesystem::remove_all(songs);
    WKGandlerParam param(nullptr);
    const int status = gandler().DoCmd_DocumentClose(param, true);
    // Only the sign is checked, as the test doesn't fix which code the failed write gives; the
    // last log line must still carry that same code.
    EXPECT_LT(status, 0);
    const Lines lines = log.Take();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "# Document:\"song\" Close.\n");
    EXPECT_EQ(lines.back(), "# Error " + std::to_string(status) + ".\n\n");
    EXPECT_EQ(DocumentIDs().size(), 1u);
    // The change is still marked as unsaved, so a later close will try to save it again.
    EXPECT_TRUE(score->IsModified());

    // Closing every document stops at the one that could not be saved.
    bool canceled = false;
    // No user canceled anything here: a failed close is reported through the same result and flag
    // as a cancel, so that a caller such as a quit stops in both cases.
    EXPECT_TRUE(WKDocumentMgr::sShared.DoCloseAllDocuments(0, &canceled));
    EXPECT_TRUE(canceled);
    EXPECT_EQ(DocumentIDs().size(), 1u);
    log.Take();

    // Once the folder is back the very same close succeeds, because the failed attempt left the
    // document with its path and its change.
    folder.MakeFolder("songs");
    EXPECT_EQ(gandler().DoCmd_DocumentClose(param, true), 0);
    EXPECT_EQ(log.Take().back(), "# Ok\n\n");
    EXPECT_TRUE(DocumentIDs().empty());
}

namespace {

// Gives 0 if the file can't be examined. A save that puts a new file in place changes this number,
// while a rewrite in place keeps it, which is how the tests below tell whose file is there.
ino_t InodeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// What another program does to a document's file while the document is open.
struct OutsideChange {
    // Names the change in the trace of a failing test.
    const char* what;
    // Is given the full path and alters the file directly, without the document learning of it.
    std::function<void(const std::string& path)> make;
};

// The order matters: later tests pick entry 0 as a change of size and entry 2 as a change that
// keeps the size.
const OutsideChange kOutsideChanges[] = {
    {"rewritten in place with another size",
     [](const std::string& path) {
         // Appending keeps the inode and makes the file longer.
         std::ofstream(path, std::ios::binary | std::ios::app) << "another program's bytes";
     }},
    {"replaced in one step",
     [](const std::string& path) {
         // The changed copy is made in the same folder, so the rename stays on one file system and
         // replaces the original in a single step, leaving a new inode under the old name.
         const std::string beside = path + ".other";
         std::filesystem::copy_file(path, beside);
         std::ofstream(beside, std::ios::binary | std::ios::app) << "!";
         std::filesystem::rename(beside, path);
     }},
    // Only the bytes tell this one: the same file, the same size, another time.
    {"one byte rewritten in place",
     [](const std::string& path) {
         std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
         // Reading the last byte moves the position past it, so the stream is set back before the
         // write; otherwise the byte would be appended.
         file.seekg(-1, std::ios::end);
         const char last = static_cast<char>(file.get());
         file.seekp(-1, std::ios::end);
         // Flipping the lowest bit always gives another value, for example 0x3E becomes 0x3F, so
         // the contents differ for certain while the size stays.
         file.put(static_cast<char>(last ^ 1));
     }},
};

// Moves the file's modification time by a second, as a touch or a backup tool that sets times
// does.
void ShiftModificationTime(const std::string& path) {
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The access time is passed back unchanged, so only the modification time moves.
    timespec times[2] = {st.st_atim, st.st_mtim};
    // A whole second, so that the change shows even where file times are kept only to the second.
    times[1].tv_sec += 1;
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// What another program or the system does to a document's file that leaves its bytes as they
// were.
const OutsideChange kSameBytes[] = {
    {"touched", [](const std::string& path) { ShiftModificationTime(path); }},
    {"written again in place with the same bytes",
     [](const std::string& path) {
         // The bytes must be in memory before the stream is opened, since opening it with trunc
         // empties the file.
         const std::string bytes = ReadFileText(path);
         std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
         ShiftModificationTime(path);
     }},
    {"copied away and back, a new file",
     [](const std::string& path) {
         const std::string beside = path + ".copy";
         std::filesystem::copy_file(path, beside);
         // The rename puts the copy in place of the original, so the path gets a new inode with
         // the old contents.
         std::filesystem::rename(beside, path);
         ShiftModificationTime(path);
     }},
    // What a disk whose inode numbers are given anew shows: only the inode differs.
    {"replaced by a copy with the same time",
     [](const std::string& path) {
         const std::string beside = path + ".copy";
         std::filesystem::copy_file(path, beside);
         // The time is set before the rename, so the path never shows a different one.
         std::filesystem::last_write_time(beside, std::filesystem::last_write_time(path));
         std::filesystem::rename(beside, path);
     }},
};

}  // namespace

// A save over a file that someone else changed since the document read or wrote it asks first,
// and each answer does what it says; nothing is asked while the file is as the document left it,
// also after the document's own saves, which put a new file in place each time.
TEST_F(DocumentCommands, ASaveOverAFileChangedOnDiskAsksAndFollowsTheAnswer) {
    ScriptedLibext& script = Script();
    struct Answer {
        const char* what;
        WKGandlerChangedFileAnswer answer;
    };
    // Each change meets each answer, which makes nine rounds, song1 to song9. Within a change the
    // order is replace, save as, cancel, so the save-as rounds are 2, 5 and 8.
    const Answer answers[] = {{"replace", kWKChangedFileReplace},
                              {"save as", kWKChangedFileSaveAs},
                              {"cancel", kWKChangedFileCancel}};
    int row = 0;
    for (const OutsideChange& change : kOutsideChanges) {
        for (const Answer& answer : answers) {
            SCOPED_TRACE(std::string(change.what) + ", " + answer.what);
            // The documents of earlier rounds stay open, so each round needs a name and a file of
            // its own.
            const std::string name = "song" + std::to_string(++row);
            ScriptedDocument* score = NewScore(name.c_str());
            const std::string path = SaveAs(score, (name + ".zks").c_str());
            WKGandlerParam param(score);
            // Saved twice by itself: its own new files are never taken for another program's.
            for (int i = 0; i < 2; ++i) {
                // The second pass is the telling one: the first save put a new file in place, and
                // the document must have noted that file as its own.
                score->SetModified(kWKModifiedStrong);
                EXPECT_EQ(gandler().DoCmd_DocumentSave(param, true), 0);
                EXPECT_FALSE(score->IsModified());
            }
            EXPECT_TRUE(script.changedFileQuestions.empty());
            log.Take();

            change.make(path);
            // Read after the change, as this is the other program's state that two of the answers
            // must preserve.
            const std::string theirs = ReadFileText(path);
            const ino_t theirInode = InodeOf(path);
            // Nothing to save: nothing asked, nothing written.
            EXPECT_EQ(gandler().DoCmd_DocumentSave(param, true), 0);
            // The question depends on there being something to write; a changed file alone doesn't
            // raise it.
            EXPECT_TRUE(script.changedFileQuestions.empty());
            score->SetModified(kWKModifiedStrong);
            script.changedFileAnswer = answer.answer;
            EXPECT_EQ(gandler().DoCmd_DocumentSave(param, true), 0);
            // Asked exactly once, with the document's name and not the file's path.
            EXPECT_EQ(script.changedFileQuestions, (std::vector<std::string>{name}));
            script.changedFileQuestions.clear();
            const Lines lines = log.Take();
            // The scripted application answers a save-as with this name, so round 2 gives "song2
            // 2.zks" beside song2.zks.
            const std::string beside = folder / (name + " 2.zks");
            if (answer.answer == kWKChangedFileReplace) {
                // The document's own new file stands in place of theirs.
                EXPECT_NE(InodeOf(path), theirInode);
                EXPECT_FALSE(score->IsModified());
                EXPECT_EQ(lines.back(), "# Ok\n\n");
            } else if (answer.answer == kWKChangedFileSaveAs) {
                // Same inode and same bytes: the other program's file was neither replaced nor
                // rewritten.
                EXPECT_EQ(InodeOf(path), theirInode);
                EXPECT_EQ(ReadFileText(path), theirs);
                // The document now belongs to the new file, so later saves go there and leave the
                // disputed one alone.
                EXPECT_EQ(std::string(score->FilePath().c_str()), beside);
                EXPECT_NE(ReadFileText(beside), "");
                EXPECT_FALSE(score->IsModified());
                EXPECT_EQ(lines.back(), "# Ok\n\n");
            } else {
                EXPECT_EQ(InodeOf(path), theirInode);
                EXPECT_EQ(ReadFileText(path), theirs);
                EXPECT_EQ(std::string(score->FilePath().c_str()), path);
                EXPECT_FALSE(std::filesystem::exists(beside));
                // The change stays unsaved and the document keeps its path; the status is still 0,
                // with only the log telling of the cancel.
                EXPECT_TRUE(score->IsModified());
                EXPECT_EQ(lines.back(), "# Canceled.\n\n");
            }
            // What the document last wrote is what it knows: a further save asks nothing, except
            // after a cancel, which left the other program's file there.
            score->SetModified(kWKModifiedStrong);
            // With cancel as the answer, a question asked by mistake is counted without anything
            // being written.
            script.changedFileAnswer = kWKChangedFileCancel;
            EXPECT_EQ(gandler().DoCmd_DocumentSave(param, true), 0);
            EXPECT_EQ(script.changedFileQuestions.size(),
                      answer.answer == kWKChangedFileCancel ? 1u : 0u);
            script.changedFileQuestions.clear();
            log.Take();
        }
    }
}

// The same bytes under another inode or time were changed by no program: a save over them asks
// nothing and replaces them; a change of the bytes afterwards is still asked about.
TEST_F(DocumentCommands, ASaveOverTheSameBytesUnderANewInodeOrTimeAsksNothing) {
    ScriptedLibext& script = Script();
    // Cancel is chosen so that a wrongly asked question would also show as a canceled save with
    // the document still modified.
    script.changedFileAnswer = kWKChangedFileCancel;
    // A Score saved, then opened again when opened is true: what it knows of its file comes from
    // its save or from its reading.
    const auto check = [&](const OutsideChange& change, const std::string& name, bool opened) {
        ScriptedDocument* score = NewScore(name.c_str());
        const std::string path = SaveAs(score, (name + ".zks").c_str());
        if (opened) {
            WKGandlerParam closing(score);
            ASSERT_EQ(gandler().DoCmd_DocumentClose(closing, false), 0);
            ASSERT_EQ(Open(path), 0);
            // The close deleted the first document, so the pointer must be taken afresh from the
            // one just opened.
            score = dynamic_cast<ScriptedDocument*>(Active());
            ASSERT_NE(score, nullptr);
        }
        const std::string ours = ReadFileText(path);
        WKGandlerParam param(score);
        log.Take();

        change.make(path);
        // Guards the test itself: the change has to leave the contents alone, or the expectations
        // below would mean nothing.
        ASSERT_EQ(ReadFileText(path), ours);
        // Taken after the change, which may itself bring a new inode, so that the later comparison
        // is with the file the save replaced.
        const ino_t before = InodeOf(path);
        // Inode or time differ by now, so the answer false can only come from comparing the
        // contents.
        EXPECT_FALSE(score->IsFileChangedOnDisk());
        score->SetModified(kWKModifiedStrong);
        EXPECT_EQ(gandler().DoCmd_DocumentSave(param, true), 0);
        EXPECT_TRUE(script.changedFileQuestions.empty());
        EXPECT_EQ(log.Take().back(), "# Ok\n\n");
        EXPECT_FALSE(score->IsModified());
        EXPECT_NE(InodeOf(path), before) << "the save put its own new file in place";

        // Without a user to ask, the save goes on all the same.
        change.make(path);
        score->SetModified(kWKModifiedStrong);
        // A save that can't ask would refuse a file it took for changed, so status 0 shows that
        // the comparison holds on this path too.
        EXPECT_EQ(gandler().DoCmd_DocumentSave(param, false), 0);
        log.Take();

        // Other bytes are asked about, at the same size too.
        kOutsideChanges[2].make(path);
        // This change keeps the size, so it proves that the allowance for new inodes and times
        // doesn't hide a real change of contents.
        score->SetModified(kWKModifiedStrong);
        EXPECT_EQ(gandler().DoCmd_DocumentSave(param, true), 0);
        EXPECT_EQ(script.changedFileQuestions, (std::vector<std::string>{name}));
        script.changedFileQuestions.clear();
        // The cancel answer set at the start applies here, so the document keeps its change and
        // the other bytes stay on disk.
        EXPECT_TRUE(score->IsModified());
        log.Take();
    };
    int row = 0;
    // Two ways of learning the file's state times four harmless changes give eight rounds, same1
    // to same8.
    for (const bool opened : {false, true}) {
        for (const OutsideChange& change : kSameBytes) {
            SCOPED_TRACE(std::string(change.what) + (opened ? ", opened" : ", saved"));
            check(change, "same" + std::to_string(++row), opened);
        }
    }
}

// Without a user to ask, a save never replaces another program's work: it is refused, and the
// close that would have saved keeps the document.
TEST_F(DocumentCommands, ASaveThatCannotAskRefusesAFileChangedOnDisk) {
    ScriptedLibext& script = Script();
    ScriptedDocument* score = NewScore("Song");
    const std::string path = SaveAs(score, "song.zks");
    // Entry 0 appends to the file, so its size differs from what the document knows.
    kOutsideChanges[0].make(path);
    const std::string theirs = ReadFileText(path);
    score->SetModified(kWKModifiedStrong);
    WKGandlerParam param(score);
    // Refused with an error, not a cancel, so that a caller without a user can tell that nothing
    // was saved.
    EXPECT_EQ(gandler().DoCmd_DocumentSave(param, false), kWKErrFileChangedOnDisk);
    EXPECT_EQ(log.Take(),
              (Lines{"# Document:\"song\" Save.\n",
                     "# ZKLib Error -877: The document \"song\" file was changed by another "
                     "program since it was read or saved.\n",
                     "# Error -877.\n\n"}));
    score->saveOnClose = true;
    // The close passes on the status of its failed save, and the document stays open with its
    // change.
    EXPECT_EQ(gandler().DoCmd_DocumentClose(param, false), kWKErrFileChangedOnDisk);
    EXPECT_EQ(DocumentIDs().size(), 1u);
    EXPECT_EQ(ReadFileText(path), theirs);
    EXPECT_TRUE(script.changedFileQuestions.empty());
    log.Take();
}

// A save-as onto a file that another document has, under any of its names, is refused: the two
// documents would each replace the other's work. Onto its own file it is a save.
TEST_F(DocumentCommands, SaveAsOntoAFileAnotherDocumentHasIsRefused) {
    Script();
    ScriptedDocument* first = NewScore("First");
    const std::string firstPath = SaveAs(first, "first.zks");
    const std::string firstBytes = ReadFileText(firstPath);
    // A second name for the same file, which a comparison of paths as text would miss.
    std::filesystem::create_symlink(firstPath, folder / "link.zks");
    ScriptedDocument* second = NewScore("Second");
    for (const char* name : {"first.zks", "link.zks"}) {
        SCOPED_TRACE(name);
        WKGandlerParam param(second);
        param.WithOptionAsZKFilePath("DocPath", name);
        // Overwriting is requested so that the refusal can't come from the file merely existing;
        // the request doesn't lift the protection of a file that another document has open.
        param.WithOptionAsBool("Overwrite", true);
        EXPECT_EQ(gandler().DoCmd_DocumentSaveAs(param, false), kWKErrFileOpenInOtherDocument);
        const Lines lines = log.Take();
        ASSERT_EQ(lines.size(), 3u);
        // The message gives the path that was asked for, so in the second round it names the link
        // and not the file behind it.
        EXPECT_EQ(lines[1], "# ZKLib Error -876: The document \"Second\" can't be saved over \"" +
                                folder / name + "\", which another document has open.\n");
        // The refused document gets no file, and the first one's file keeps its bytes.
        EXPECT_FALSE(second->FileExists());
        EXPECT_EQ(ReadFileText(firstPath), firstBytes);
    }
    WKGandlerParam own(first);
    own.WithOptionAsZKFilePath("DocPath", "first.zks");
    own.WithOptionAsBool("Overwrite", true);
    // The document itself doesn't count as another holder of the file, so saving onto its own path
    // succeeds.
    EXPECT_EQ(gandler().DoCmd_DocumentSaveAs(own, false), 0);
    log.Take();
}

TEST_F(DocumentCommands, ActivateTakesOnlyTheParametersOwnDocument) {
    Script();
    ScriptedDocument* first = NewScore("First");
    ScriptedDocument* second = NewScore("Second");
    WKGandlerParam none(nullptr);
    // Second is active at this point and still isn't used. Unlike the save and close commands,
    // this one doesn't fall back on the active document, as activating what is already active
    // would hide a missing parameter.
    EXPECT_EQ(gandler().DoCmd_DocumentActivate(none), kWKErrUndefinedDocument);
    EXPECT_EQ(log.Take(),
              (Lines{"# Document:\"???\" Activate.\n",
                     "# ZKLib Error -599: Undefined current document.\n", "# Error -599.\n\n"}));
    // The failed command must not have reached the active document either.
    EXPECT_EQ(second->activations, 0);
    WKGandlerParam own(first);
    EXPECT_EQ(gandler().DoCmd_DocumentActivate(own), 0);
    EXPECT_EQ(log.Take(), (Lines{"# Document:\"First\" Activate.\n", "# Ok\n\n"}));
    EXPECT_EQ(first->activations, 1);
    EXPECT_EQ(Active(), first);
}

TEST_F(DocumentCommands, DocumentCommandsWithoutDocumentFailAfterTheirCommandLine) {
    struct Case {
        const char* what;
        std::function<int(WKGandlerParam&)> command;
        std::string line;
        bool resultLine;
    };
    const Case cases[] = {
        {"save", [&](WKGandlerParam& p) { return gandler().DoCmd_DocumentSave(p, false); },
         "# Document:\"???\" Save.\n", true},
        {"save as",
         [&](WKGandlerParam& p) {
             // A path is supplied so that the missing document is the only thing that can fail.
             p.WithOptionAsZKFilePath("DocPath", "a.zks");
             return gandler().DoCmd_DocumentSaveAs(p, false);
         },
         "# Document:\"???\" SaveAs:\"a.zks\".\n", true},
        {"export", [&](WKGandlerParam& p) { return gandler().DoCmd_DocumentExportAsXML(p, true); },
         "# Document:\"???\" ExportAsXML:\"#DIALOG#\".\n", true},
        {"close", [&](WKGandlerParam& p) { return gandler().DoCmd_DocumentClose(p, true); },
         "# Document:\"???\" Close.\n", true},
        {"stop players",
         [&](WKGandlerParam& p) { return gandler().DoCmd_DocumentStopAllPlayers(p); },
         "# Document:\"???\" StopAllPlayers.\n", true},
        {"next identifier",
         [&](WKGandlerParam& p) {
             // A valid value, for the same reason.
             p.WithOptionAsSInt("NextID", 500);
             return gandler().DoCmd_DocumentSetNextObjectID(p);
         },
         "# Document:\"???\" SetNextObjectID:500.\n", true},
        {"log info", [&](WKGandlerParam& p) { return gandler().DoCmd_DocumentLogInfo(p); },
         "# Document:\"???\" LogInfo.\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WKGandlerParam param(nullptr);
        EXPECT_EQ(c.command(param), kWKErrUndefinedDocument);
        Lines expected{c.line, "# ZKLib Error -599: Undefined current document.\n"};
        // LogInfo writes no result line, not even after a failure; the others close with one.
        if (c.resultLine) expected.push_back("# Error -599.\n\n");
        EXPECT_EQ(log.Take(), expected);
    }
}

TEST_F(DocumentCommands, NextObjectIDMustBePositiveAndWhatTheTreeAccepts) {
    NewScore("Song");
    WKDocument* score = Active();
    // The starting point: every refused value below must leave the tree's next identifier at this.
    const ZKNodeID next = score->Tree()->NextNodeID();
    struct Case {
        const char* what;
        std::function<void(WKGandlerParam&)> option;
        int status;
        std::string error;
    };
    // The command itself rejects a missing option, one of the wrong kind, and values below 1.
    // Larger values go to the tree, which refuses those above its limit and those below its next
    // identifier. For these two the error text is left empty, meaning that a line must be there
    // but its wording isn't compared.
    const Case cases[] = {
        {"absent", [](WKGandlerParam&) {}, kWKErrUndefinedParameter,
         "# ZKLib Error -597: Undefined parameter <NextID>.\n"},
        {"a real", [](WKGandlerParam& p) { p.WithOptionAsFloat64("NextID", 500.0); },
         kWKErrUndefinedParameter, "# ZKLib Error -597: Undefined parameter <NextID>.\n"},
        {"zero", [](WKGandlerParam& p) { p.WithOptionAsSInt("NextID", 0); }, kWKErrWrongParameter,
         "# ZKLib Error -596: Wrong parameter <NextID>.\n"},
        {"negative", [](WKGandlerParam& p) { p.WithOptionAsSInt("NextID", -4); },
         kWKErrWrongParameter, "# ZKLib Error -596: Wrong parameter <NextID>.\n"},
        {"above the tree's limit", [](WKGandlerParam& p) { p.WithOptionAsSInt("NextID", 95000); },
         kZKErrTreeBadNodeID, ""},
        {"below the next one", [&](WKGandlerParam& p) { p.WithOptionAsSInt("NextID", next - 1); },
         kZKErrTreeBadNodeID, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WKGandlerParam param(nullptr);
        c.option(param);
        EXPECT_EQ(gandler().DoCmd_DocumentSetNextObjectID(param), c.status);
        const Lines lines = log.Take();
        ASSERT_EQ(lines.size(), 3u);
        if (!c.error.empty()) {
            EXPECT_EQ(lines[1], c.error);
        }
        EXPECT_EQ(lines[2], "# Error " + std::to_string(c.status) + ".\n\n");
        EXPECT_EQ(score->Tree()->NextNodeID(), next);
    }
    WKGandlerParam param(nullptr);
    param.WithOptionAsSInt("NextID", 500);
    // 500 lies between the next identifier and the tree's limit, so it is taken over exactly.
    EXPECT_EQ(gandler().DoCmd_DocumentSetNextObjectID(param), 0);
    EXPECT_EQ(log.Take(), (Lines{"# Document:\"Song\" SetNextObjectID:500.\n", "# Ok\n\n"}));
    EXPECT_EQ(score->Tree()->NextNodeID(), 500);
}

TEST_F(DocumentCommands, StopAllPlayersTurnsTheActiveScoresPlayerOffAndLogInfoDescribesIt) {
    NewScore("Song");
    WKSoundPlayer& player = Active()->AudioSource()->Player();
    // The player has to be running first, or the check after the command would pass without it
    // having done anything.
    ASSERT_TRUE(player.SetUserPlay(true));
    WKGandlerParam param(nullptr);
    EXPECT_EQ(gandler().DoCmd_DocumentStopAllPlayers(param), 0);
    EXPECT_EQ(log.Take(), (Lines{"# Document:\"Song\" StopAllPlayers.\n", "# Ok\n\n"}));
    EXPECT_FALSE(player.IsUserPlay());
    EXPECT_EQ(gandler().DoCmd_DocumentLogInfo(param), 0);
    const Lines lines = log.Take();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "# Document:\"Song\" LogInfo.\n");
    EXPECT_NE(lines[2].find("\"Song\""), std::string::npos) << lines[2];
    // The description ends with an empty line where other commands write their result.
    EXPECT_EQ(lines.back(), "\n");
}

// The application-wide commands.

TEST_F(CommandsTest, VerboseLevelIsCappedAndLoggedAtTheLevelInForce) {
    struct Case {
        unsigned int from;
        unsigned int to;
        unsigned int level;
        Lines lines;
    };
    // In the last row the log shows the 20 that was asked for, while the level that takes effect
    // is capped at 9.
    const Case cases[] = {
        // The command line falls at the old level, the result at the new one.
        {0, 3, 3, {"# Ok\n\n"}},
        {3, 0, 0, {"# Global VerboseLevel:0.\n"}},
        {1, 20, 9, {"# Global VerboseLevel:20.\n", "# Ok\n\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        gWKPrefs->SetInternalVerboseLevel(c.from);
        WKGandlerParam param(nullptr);
        param.WithOptionAsUInt("Level", c.to);
        EXPECT_EQ(gandler().DoCmd_GlobalSetVerboseLevel(param), 0);
        EXPECT_EQ(log.Take(), c.lines);
        EXPECT_EQ(gWKPrefs->Values().Internal_VerboseLevel, c.level);
    }
    // The last case left the level at 9, so setting 9 again changes nothing and must not count as
    // a change of the preferences.
    const ZKStampVers stamp = gWKPrefs->ChangeStamp();
    WKGandlerParam same(nullptr);
    same.WithOptionAsUInt("Level", 9);
    EXPECT_EQ(gandler().DoCmd_GlobalSetVerboseLevel(same), 0);
    EXPECT_EQ(gWKPrefs->ChangeStamp(), stamp);
    same.WithOptionAsUInt("Level", 2);
    EXPECT_EQ(gandler().DoCmd_GlobalSetVerboseLevel(same), 0);
    // A real change from 9 to 2 raises the stamp by exactly one and marks the preferences as
    // modified.
    EXPECT_EQ(gWKPrefs->ChangeStamp(), stamp + 1);
    EXPECT_TRUE(gWKPrefs->IsModified());
    log.Take();

    WKGandlerParam absent(nullptr);
    // Without the option the line shows 0, but that is only the text of the log: the command fails
    // and the level stays at 2.
    EXPECT_EQ(gandler().DoCmd_GlobalSetVerboseLevel(absent), kWKErrUndefinedParameter);
    EXPECT_EQ(log.Take(),
              (Lines{"# Global VerboseLevel:0.\n",
                     "# ZKLib Error -597: Undefined parameter <Level>.\n", "# Error -597.\n\n"}));
    EXPECT_EQ(gWKPrefs->Values().Internal_VerboseLevel, 2u);
}

TEST_F(CommandsTest, RandomSeedReproducesTheDraws) {
    // Seeds through the command and then draws four numbers at once, with nothing in between that
    // could use up the generator.
    const auto draws = [&](unsigned int seed) {
        WKGandlerParam param(nullptr);
        param.WithOptionAsUInt("Seed", seed);
        EXPECT_EQ(gandler().DoCmd_GlobalSetRandomSeed(param), 0);
        std::vector<double> values;
        for (int i = 0; i < 4; ++i) values.push_back(arh::_lowRandom(2.0, 0.0, 1.0, 0.0));
        return values;
    };
    const std::vector<double> first = draws(7);
    EXPECT_EQ(log.Take(), (Lines{"# Global RandomSeed:7.\n", "# Ok\n\n"}));
    // The earlier draws moved the generator on, so equal values show that the seed resets it
    // completely.
    EXPECT_EQ(draws(7), first);
    EXPECT_NE(draws(8), first);
    log.Take();
    WKGandlerParam absent(nullptr);
    EXPECT_EQ(gandler().DoCmd_GlobalSetRandomSeed(absent), kWKErrUndefinedParameter);
    EXPECT_EQ(log.Take(),
              (Lines{"# Global RandomSeed:0.\n",
                     "# ZKLib Error -597: Undefined parameter <Seed>.\n", "# Error -597.\n\n"}));
}

TEST_F(CommandsTest, LogInfoReportsTheSoundsAndTheDocumentsWithoutResultLine) {
    for (unsigned int level : {0u, 2u}) {
        SCOPED_TRACE(level);
        WKGandlerParam param(nullptr);
        // Level 0 is tested by leaving the option out, which selects the short form; a level of 2
        // selects the one titled LogInfoAll.
        if (level != 0) param.WithOptionAsUInt("Level", level);
        EXPECT_EQ(gandler().DoCmd_ApplicationLogInfo(param), 0);
        // A line of 84 characters, 82 equals signs between two plus signs, which frames each
        // section.
        const std::string rule = "+" + std::string(82, '=') + "+\n";
        // With no sounds and no documents both levels print the same body and differ only in the
        // title.
        EXPECT_EQ(log.Take(),
                  (Lines{level != 0 ? "# Application LogInfoAll.\n" : "# Application LogInfo.\n",
                         rule, "| Provider-Manager has 0 Provider(s) that occupied 0 MB\n", rule,
                         "\n", rule, "| Document-Manager has 0 Document(s)\n", rule}));
    }
}

TEST_F(CommandsTest, QuitLogsARefusalAsCanceledAndPassesTheApplicationsStatus) {
    ScriptedLibext& script = Script();
    struct Case {
        bool interactive;
        bool refuse;
        int status;
        unsigned int flags;
        Lines lines;
    };
    // An accepted quit writes no result line at all. A refusal with status 0 counts as canceled,
    // but a status other than 0 wins over the refusal and is logged as an error, as the last row
    // shows with -3. The interactive flag reaches the application as 0x1000.
    const Case cases[] = {
        {true, false, 0, 0x1000, {"# Application Quit.\n"}},
        {false, true, 0, 0, {"# Application Quit.\n", "# Canceled.\n\n"}},
        {true, true, -3, 0x1000, {"# Application Quit.\n", "# Error -3.\n\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.back());
        script.quitFlags.clear();
        script.refuseQuit = c.refuse;
        script.quitStatus = c.status;
        WKGandlerParam param(nullptr);
        EXPECT_EQ(gandler().DoCmd_ApplicationQuit(param, c.interactive), c.status);
        EXPECT_EQ(log.Take(), c.lines);
        EXPECT_EQ(script.quitFlags, std::vector<unsigned int>{c.flags});
    }
}

TEST_F(CommandsTest, StandardDialogsOfTheApplicationAreItsOwn) {
    // The engine's own interface has no dialogs and answers -1.
    EXPECT_EQ(gandler().DoCmd_ApplicationStandardDialog(kWKGandlerDialogPreferences), -1);
    ScriptedLibext& script = Script();
    // The numbers are passed on unchanged and in order, including 12, which doesn't follow on from
    // the others.
    for (WKGandlerDialogID dialog : {1, 2, 3, 4, 12}) {
        EXPECT_EQ(gandler().DoCmd_ApplicationStandardDialog(dialog), 0);
    }
    EXPECT_EQ(script.standardDialogs, (std::vector<WKGandlerDialogID>{1, 2, 3, 4, 12}));
    // Unlike the other commands here, showing a dialog leaves no trace in the log, whether it
    // worked or not.
    EXPECT_TRUE(log.Take().empty());
}

}  // namespace
