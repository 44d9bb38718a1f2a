/*
 * Pins down the text the command executor logs, the document it picks as target, the results it
 * fills in after an edit and the ownership of its replaceable application interface. The logging
 * tests share a fixture that captures the log; Take() returns the captured lines and empties the
 * capture, so an expectation covers what was logged since the Take() before it. Lines are compared
 * in full, line feeds included. Tests that need a selection grow a small tree first and address
 * its nodes by number. Most tests use the shared executor, while the ownership test makes its own
 * so that its installs end with it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocument.h"
#include "engine/prefs/WKPrefs.h"
#include "kernel/values/ZKTimeIntv.h"
#include "objects/plugin/ZKObject.h"
#include "tests/engine/CommandsTestEnvironment.h"
#include "tests/kernel/LogCapture.h"
#include "tests/tree/GrownTree.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "tree/selections/ZKTreeSel.h"

namespace {

using Lines = std::vector<std::string>;

// The command log at the level the test sets (1 unless it sets another), captured line for line;
// the level is put back after the test.
class GandlerLog : public ::testing::Test {
protected:
    void SetUp() override { gWKPrefs->SetInternalVerboseLevel(1); }
    // Runs after a failed assertion too, so a broken test can't leak its level into the next one.
    void TearDown() override { gWKPrefs->SetInternalVerboseLevel(fSavedLevel); }

    const WKGandler& gandler() const { return WKGandler::sShared; }

    LogCapture log;

private:
    // Read while the fixture object is built, which comes before SetUp() changes the level;
    // reading it in SetUp() after the change would save the wrong value.
    const unsigned int fSavedLevel = gWKPrefs->Values().Internal_VerboseLevel;
};

// Under the root: the folder "Sky" [2] holding the items "Star" [3], "Moon" [4] and "Sun" [5].
void GrowSky(GrownTree& grown) {
    // The tests refer to these nodes by number, so the order of creation matters: growing "Moon"
    // before "Star" would make [3] the Moon and break the expected names.
    ZKNode* sky = grown.Folder(grown.root(), "Sky");
    for (const char* name : {"Star", "Moon", "Sun"}) {
        grown.Item(sky, (std::string("-name:") + name).c_str());
    }
}

// The line has the form class, colon, quoted name, command text. One node gives its own name,
// several give "<list>" in its place, and an empty selection leaves both class and name empty but
// still logs the command.
TEST_F(GandlerLog, CommandLineNamesTheSelectionsClassAndItsObject) {
    GrownTree grown;
    GrowSky(grown);
    // Gives "Sun" a name full of printf conversions. The last case selects it alone and expects
    // the name unchanged, which fails if the name ever becomes part of a format string.
    grown.node(5)->Object()->kallSetName("100%s %d", false);
    struct Case {
        const char* what;
        std::vector<ZKNodeID> nodes;
        std::string line;
    };
    const Case cases[] = {
        {"one object", {3}, "# Test Item:\"Star\" Cut.\n"},
        {"two objects", {3, 5}, "# Test Item:\"<list>\" Cut.\n"},
        {"three objects", {3, 4, 5}, "# Test Item:\"<list>\" Cut.\n"},
        {"a folder", {2}, "# Test Folder:\"Sky\" Cut.\n"},
        {"no object", {}, "# :\"\" Cut.\n"},
        {"a name with conversions", {5}, "# Test Item:\"100%s %d\" Cut.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gandler().VerboseCommandWithTreeSel(
            ZKTreeSelWithNodes(&grown.tree(), NodesOf(grown.tree(), c.nodes)), "%s", "Cut");
        EXPECT_EQ(log.Take(), Lines{c.line});
    }
    // The argument holds a conversion of its own. "Rename (%s)" with "a%db" must give "Rename
    // (a%db)", so the text may be formatted once and not again when the line is written.
    gandler().VerboseCommandWithTreeSel(ZKTreeSelWithNodeID(&grown.tree(), 3), "Rename (%s)",
                                        "a%db");
    EXPECT_EQ(log.Take(), Lines{"# Test Item:\"Star\" Rename (a%db).\n"});
}

TEST_F(GandlerLog, CommandLineIsTheTextWithAndWithoutSelection) {
    GrownTree grown;
    GrowSky(grown);
    gandler().VerboseCommand("Open (%s)", "/docs/50%s.zks");
    EXPECT_EQ(log.Take(), Lines{"# Open (/docs/50%s.zks).\n"});
    // An empty command text logs nothing at all, not even the selection's label in the second
    // call.
    gandler().VerboseCommand("%s", "");
    gandler().VerboseCommandWithTreeSel(ZKTreeSelWithNodeID(&grown.tree(), 3), "%s", "");
    EXPECT_EQ(log.Take(), Lines{});
}

TEST_F(GandlerLog, ResultLineTakesItsFourForms) {
    struct Case {
        int status;
        bool canceled;
        const char* text;
        std::string line;
    };
    // The mixed rows fix the precedence: an error wins over the cancel flag and the text (-597,
    // true, "done" gives the error line), and a cancel wins over the text. The text shows up after
    // a plain success, and a null text drops the parentheses.
    const Case cases[] = {
        {-688, false, nullptr, "# Error -688.\n\n"},
        {-597, true, "done", "# Error -597.\n\n"},
        {0, true, "done", "# Canceled.\n\n"},
        {0, false, "3 sounds", "# Ok (3 sounds).\n\n"},
        {0, false, nullptr, "# Ok\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        gandler().VerboseResult(c.status, c.canceled, c.text);
        EXPECT_EQ(log.Take(), Lines{c.line});
    }
}

// Two ways of reporting differ here: VerboseResult() is silent at level 0 even for -688, while
// TreatAndVerboseError() writes its line at that level.
TEST_F(GandlerLog, AtLevelZeroOnlyErrorsAreWrittenAndTheLevelIsReadAtEveryCall) {
    GrownTree grown;
    GrowSky(grown);
    gWKPrefs->SetInternalVerboseLevel(0);
    gandler().VerboseCommand("%s", "Cut");
    gandler().VerboseCommandWithTreeSel(ZKTreeSelWithNodeID(&grown.tree(), 3), "%s", "Cut");
    gandler().VerboseResult(-688, false, nullptr);
    gandler().VerboseResult(0, false, nullptr);
    EXPECT_EQ(log.Take(), Lines{});

    struct Case {
        int status;
        std::string line;
    };
    // The codes from -691 to -678 have a text of their own. The rows -677 and -692 lie just
    // outside that range on either side and, like -599 and -1, fall back to "Internal Error.".
    const Case cases[] = {
        {-678, "# ZKLib Error -678: Model unknown.\n"},
        {-679, "# ZKLib Error -679: Incompatible pasteboard.\n"},
        {-680, "# ZKLib Error -680: Empty pasteboard.\n"},
        {-681, "# ZKLib Error -681: Incompatible link.\n"},
        {-682, "# ZKLib Error -682: No object to add.\n"},
        {-683, "# ZKLib Error -683: Link-mode isn't defined.\n"},
        {-684, "# ZKLib Error -684: Target-node hasn't the well type.\n"},
        {-685, "# ZKLib Error -685: Target-node isn't defined.\n"},
        {-686, "# ZKLib Error -686: Tree-selection can't be moved.\n"},
        {-687, "# ZKLib Error -687: Tree-selection is disjoint (no common parent).\n"},
        {-688, "# ZKLib Error -688: Tree-selection is empty.\n"},
        {-689, "# ZKLib Error -689: Tree-selection hasn't the well type.\n"},
        {-690, "# ZKLib Error -690: Tree-selection isn't owned by document.\n"},
        {-691, "# ZKLib Error -691: Document is read-only.\n"},
        {-677, "# ZKLib Error -677: Internal Error.\n"},
        {-692, "# ZKLib Error -692: Internal Error.\n"},
        {-599, "# ZKLib Error -599: Internal Error.\n"},
        {-1, "# ZKLib Error -1: Internal Error.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // The status comes back unchanged, so a caller can report an error and return it in one
        // expression.
        EXPECT_EQ(gandler().TreatAndVerboseError(c.status), c.status);
        EXPECT_EQ(log.Take(), Lines{c.line});
    }
    EXPECT_EQ(gandler().TreatAndVerboseError(0), 0);
    EXPECT_EQ(log.Take(), Lines{});

    // The level changes with no other call to the executor in between, so a level remembered from
    // an earlier call would keep this command silent.
    gWKPrefs->SetInternalVerboseLevel(2);
    gandler().VerboseCommand("%s", "Cut");
    EXPECT_EQ(log.Take(), Lines{"# Cut.\n"});
}

TEST(Gandler, ParameterWithoutDocumentTargetsTheDocumentActiveWhenTheCommandRuns) {
    WKDocument first(kWKDocumentTypeScore, 0);
    WKDocument second(kWKDocumentTypeScore, 0);
    WKDocument named(kWKDocumentTypeLibrary, 0);
    // Declared after the documents it will point to, so it is destroyed before them.
    TestDocuments documents;
    const WKGandlerParam withoutDocument(nullptr);
    const WKGandlerParam withDocument(&named);
    // With no document in the parameter and none active, the answer is null, which callers have to
    // expect.
    EXPECT_EQ(WKGandler::sShared.GetTargetOrDefaultDocument(withoutDocument), nullptr);
    documents.active = &first;
    // Built while "first" is active but asked while "second" is. The answer "second" shows that
    // the parameter keeps no document of its own and the lookup happens at the call.
    const WKGandlerParam builtWhileFirstActive(nullptr);
    documents.active = &second;
    EXPECT_EQ(WKGandler::sShared.GetTargetOrDefaultDocument(builtWhileFirstActive), &second);
    EXPECT_EQ(WKGandler::sShared.GetTargetOrDefaultDocument(withDocument), &named);
}

TEST(Gandler, BuildResultParamFillsTheResultsOfAnEasyEdit) {
    GrownTree grown;
    GrowSky(grown);
    WKDocument document(kWKDocumentTypeScore, 0);
    TestDocuments documents;
    // Pairs the document with the grown tree, the tree on which the result selections are expected
    // below.
    documents.trees = {{&document, &grown.tree()}};
    ZKDictionary moreInfo;
    // This entry has two effects checked below: it stays in the action's extra information, and it
    // becomes the time selection 1.5, 2.5 of the result. The second action gets an empty
    // dictionary and so has no time selection.
    moreInfo.SetValue(kKey_MoreInfoTrackPartDone, ZKValueSetasZKTimeIntv(ZKTimeIntv{1.5, 2.5}));
    ZTObjectArray<ZKObject> objects;
    // Added against the tree's order, node 5 before node 3. The expected {5, 3} shows that the
    // result selection follows the array; a selection sorted by tree position would give {3, 5}.
    objects.push_back(grown.node(5)->Object());
    objects.push_back(grown.node(3)->Object());

    ZKTreeActionParam single(&grown.tree());
    WKGandler::sShared.BuildResultParam(&document, &single, grown.node(4)->Object(),
                                        kWKCmd_SmartCopyTo, 0x101, moreInfo);
    ZKTreeActionParam several(&grown.tree());
    WKGandler::sShared.BuildResultParam(&document, &several, objects, kWKCmd_SmartMoveTo, 0x401,
                                        ZKDictionary());
    struct Case {
        const char* what;
        const ZKTreeActionParam& action;
        int commandID;
        const char* name;
        std::vector<ZKNodeID> nodes;
        uint32_t kinds;
        bool timeSel;
    };
    const Case cases[] = {
        {"one object", single, kWKCmdID_SmartCopyTo, "Copy To", {4}, 0x101, true},
        {"objects in their order", several, kWKCmdID_SmartMoveTo, "Move To", {5, 3}, 0x401, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.action.CommandID(), c.commandID);
        EXPECT_STREQ(c.action.ActionName().c_str(), c.name);
        EXPECT_EQ(c.action.ResultTreeSel().Tree(), &grown.tree());
        EXPECT_EQ(IDsOf(c.action.ResultTreeSel()), c.nodes);
        EXPECT_EQ(c.action.ResultKinds(), c.kinds);
        EXPECT_EQ(c.action.ResultTreeSel().HasTimeSel(), c.timeSel);
    }
    EXPECT_EQ(single.MoreInfo(), moreInfo);
    EXPECT_EQ(single.ResultTreeSel().TimeSel(), (ZKTimeIntv{1.5, 2.5}));
}

TEST(GandlerLibext, EnginesOwnMakesBareDocumentsAndAnswersNoLeavingOutputs) {
    WKGandlerLibext& libext = WKGandler::sShared.Libext();
    struct NewCase {
        unsigned type;
        unsigned flags;
    };
    for (const NewCase& c : {NewCase{2, 28}, NewCase{1, 16}}) {
        // The caller owns the returned document, hence the unique_ptr.
        const std::unique_ptr<WKDocument> document(libext.DoDocumentNew(c.type, c.flags));
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->DocumentType(), c.type);
        EXPECT_EQ(document->DocumentFlags(), c.flags);
    }
    // Runs with the output preset to both values, because one preset alone couldn't tell an
    // untouched output from one that was written with that same value.
    for (bool refused : {false, true}) {
        bool out = refused;
        EXPECT_EQ(libext.DoApplicationQuit(0x1000, &out), 0);
        EXPECT_EQ(out, refused);
    }
    EXPECT_FALSE(libext.DoAlertOkCancel("Purge?"));
    // Preset for the same reason: a refused dialog must leave the caller's path, and the array of
    // paths below, as they were.
    ZKFilePath path("/music/");
    EXPECT_FALSE(libext.DoDialogSaveFile(&path, "Save", "zks", nullptr));
    EXPECT_FALSE(libext.DoDialogChooseDirectory(&path, "Choose"));
    EXPECT_EQ(path, ZKFilePath("/music/"));
    ZKFilePathArray paths;
    paths.push_back(ZKFilePath("/music/a.wav"));
    EXPECT_FALSE(libext.DoDialogOpenSoundFiles(&paths, "Load Sound-Files", true));
    // Must stop the test on failure, since the next line reads the first element.
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0], ZKFilePath("/music/a.wav"));
    for (WKGandlerDialogID dialog : {kWKGandlerDialogPreferences, kWKGandlerDialogAudioSetup,
                                     kWKGandlerDialogRecordSetup, kWKGandlerDialogLoadedSounds}) {
        EXPECT_EQ(libext.DoDialogStandard(dialog), -1) << dialog;
    }
}

// An application interface that notes its deletion.
class NotedLibext : public WKGandlerLibext {
public:
    explicit NotedLibext(std::vector<int>* deleted, int number)
        : fDeleted(deleted), fNumber(number) {}
    // Writes through a pointer, so the vector has to outlive the object; the test declares it
    // outside the block that holds the executor.
    ~NotedLibext() override { fDeleted->push_back(fNumber); }

private:
    std::vector<int>* fDeleted;
    int fNumber;
};

TEST(GandlerLibext, InstallingDeletesTheOneBeforeAndTheExecutorDeletesItsOwnAtTheEnd) {
    // Checks that no other test left its interface in the shared executor, whose interface this
    // test doesn't replace.
    EXPECT_EQ(dynamic_cast<NotedLibext*>(&WKGandler::sShared.Libext()), nullptr);
    std::vector<int> deleted;
    {
        WKGandler gandler;
        const WKGandlerLibext* engines = &gandler.Libext();
        EXPECT_EQ(dynamic_cast<const NotedLibext*>(engines), nullptr);
        // The executor takes ownership through the unique_ptr; the test keeps no pointer and
        // follows each object by the number it notes when deleted.
        gandler.SetWKLibExtendedFunctions(std::make_unique<NotedLibext>(&deleted, 1));
        EXPECT_NE(dynamic_cast<NotedLibext*>(&gandler.Libext()), nullptr);
        gandler.SetWKLibExtendedFunctions(std::make_unique<NotedLibext>(&deleted, 2));
        EXPECT_EQ(deleted, std::vector<int>{1});
        // Null doesn't leave the executor without an interface: Libext() returns a reference and
        // needs an object behind it, so the engine's own one comes back, as the -1 from
        // DoDialogStandard() confirms.
        gandler.SetWKLibExtendedFunctions(nullptr);
        EXPECT_EQ(deleted, (std::vector<int>{1, 2}));
        EXPECT_EQ(dynamic_cast<NotedLibext*>(&gandler.Libext()), nullptr);
        EXPECT_EQ(gandler.Libext().DoDialogStandard(kWKGandlerDialogPreferences), -1);
        // Left installed on purpose, so that number 3 can only be noted by the executor's
        // destructor at the end of the block.
        gandler.SetWKLibExtendedFunctions(std::make_unique<NotedLibext>(&deleted, 3));
    }
    EXPECT_EQ(deleted, (std::vector<int>{1, 2, 3}));
}

}  // namespace
