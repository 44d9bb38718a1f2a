// The commands' road as the shell drives it, headless on the engine's own application interface:
// a Score made, edited, undone and redone, saved, closed, opened, exported and imported, every
// step through the executor with its options. The log of the whole road is compared with its
// transcript in tests/data/.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKDocPrefs.h"
#include "engine/prefs/WKPrefs.h"
#include "kernel/values/ZKDictionary.h"
#include "objects/folders/ZKObjectFolderShape.h"
#include "objects/layers/ZKObjectLayerMarker.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/plugin/ZKObject.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/kernel/LogCapture.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/selections/ZKTreePasteboard.h"
#include "tree/selections/ZKTreeSel.h"

namespace {

const char* const kTranscript = "tests/data/commands_road.log";

WKGandler& Gandler() {
    return WKGandler::sShared;
}

ZKNode* FirstNodeOf(const WKDocument& document, const ZKClass* cls) {
    for (const ZKNode* node : document.Tree()->Nodes()) {
        if (node->Object()->IsKindOf(cls)) return const_cast<ZKNode*>(node);
    }
    return nullptr;
}

// The tree's dictionary form as the XML property list it is written as: a symbol group's aspect
// ratio comes back from the history through its 32-bit record, equal in the text but not to the
// last bit.
std::string TreeForm(const WKDocument& document) {
    ZKDictionary form;
    EXPECT_EQ(document.Tree()->WriteToDictionary(&form), 0);
    ZKString text;
    EXPECT_EQ(form.SaveToXmlString(&text, true), 0);
    return text.c_str();
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The application preferences' defaults with the command log at level 1 and captured, the
// documents' base folder a fresh folder; at the end no document, an empty pasteboard, the engine's
// own interface and the preferences as they were.
class CommandsRoad : public ::testing::Test {
protected:
    void SetUp() override {
        WKCommands::BuildCommandInfoList();
        WKGandler::sShared.SetWKLibExtendedFunctions(nullptr);
        // The application's start-up defaults, which new documents copy.
        WKPrefs::sShared.SetupDefaults();
        gWKPrefs->SetInternalVerboseLevel(1);
        WKDocumentMgr::sShared.SetDocumentsBasePath(ZKFilePath(folder.Path()));
        ZKTreePasteboard::sShared.Clear();
    }
    void TearDown() override {
        WKDocumentMgr::sShared.CloseAllDocuments();
        WKDocumentMgr::sShared.SetDocumentsBasePath(ZKFilePath());
        ZKTreePasteboard::sShared.Clear();
        WKPrefs::sShared = savedPrefs;
    }

    // The whole log so far, as one text.
    std::string Transcript() {
        for (const std::string& line : log.Take()) transcript += line;
        return transcript;
    }

    const WKPrefs savedPrefs = WKPrefs::sShared;
    TestFolder folder;
    LogCapture log;
    std::string transcript;
};

TEST_F(CommandsRoad, ScoreEditedSavedReopenedAndImportedLogsItsTranscript) {
    // The models the views' creation tracker copies from: two vector symbols of a Library.
    WKGandlerParam newLibrary(nullptr);
    newLibrary.WithOptionAsZKString("DocName", "Models");
    ASSERT_EQ(Gandler().DoCmd_DocumentNewLibrary(newLibrary, false), 0);
    WKDocument* library = WKDocumentMgr::sShared.ActiveDocument();
    ASSERT_NE(library, nullptr);
    ZKNode* shapes = FirstNodeOf(*library, ZKObjectFolderShape::_Class());
    ASSERT_NE(shapes, nullptr);
    ZKNodeArray models;
    for (const char* args : {"-bounds:(0;0;10;10)", "-bounds:(20;5;30;25)"}) {
        ZKObject* model = ZKNewWithArgsText<ZKObject>(ZKClassIDMake("tstVect"), args);
        ASSERT_NE(model, nullptr);
        ASSERT_EQ(library->TreeHandler().DoEasyAddNewObject(&model, shapes->Object(),
                                                            kZKLinkModeLastChild),
                  0);
        models.push_back(model->Node());
    }

    WKGandlerParam newScore(nullptr);
    newScore.WithOptionAsZKString("DocName", "T");
    ASSERT_EQ(Gandler().DoCmd_DocumentNewScore(newScore, false), 0);
    WKDocument* score = WKDocumentMgr::sShared.ActiveDocument();
    ASSERT_NE(score, nullptr);
    ASSERT_NE(score, library);
    ZKNode* markerLayer = FirstNodeOf(*score, ZKObjectLayerMarker::_Class());
    ZKNode* symbolLayer = FirstNodeOf(*score, ZKObjectLayerSymbol::_Class());
    ASSERT_NE(markerLayer, nullptr);
    ASSERT_NE(symbolLayer, nullptr);

    WKGandlerParam marker(score);
    marker.WithOptionAsFloat64("MapPos", 250);
    marker.Action().WithTargetNode(markerLayer, kZKLinkModeLastChild);
    ASSERT_EQ(Gandler().DoCmd_MarkerNewAtMapPos(marker), 0);
    EXPECT_EQ(markerLayer->CountChildren(), 1u);

    WKGandlerParam add(score);
    add.Action().WithFarTreeSel(ZKTreeSelWithRawSelNodes(library->Tree(), models));
    add.Action().WithTargetNode(symbolLayer, kZKLinkModeLastChild);
    ASSERT_EQ(Gandler().DoCmd_SymbolNewFromModel(add), 0);
    ASSERT_EQ(symbolLayer->CountChildren(), 2u);

    WKGandlerParam group(score);
    group.Action().WithTreeSel(add.Action().ResultTreeSel());
    ASSERT_EQ(Gandler().DoCmd_EditGroup(group), 0);
    ASSERT_EQ(symbolLayer->CountChildren(), 1u);
    const std::string grouped = TreeForm(*score);

    WKGandlerParam rename(score);
    rename.Action().WithTreeSel(group.Action().ResultTreeSel());
    rename.WithOptionAsZKString("Name", "Pair");
    ASSERT_EQ(Gandler().DoCmd_EditRename(rename, false), 0);
    EXPECT_EQ(symbolLayer->LastChild()->Object()->kallGetName(), "Pair");
    const std::string renamed = TreeForm(*score);

    WKGandlerParam undo(nullptr);
    ASSERT_EQ(Gandler().DoCmd_EditUndo(undo), 0);
    EXPECT_EQ(TreeForm(*score), grouped);
    WKGandlerParam redo(nullptr);
    ASSERT_EQ(Gandler().DoCmd_EditRedo(redo), 0);
    EXPECT_EQ(TreeForm(*score), renamed);

    // A stale file where the Score goes: only the overwrite request lets the save replace it.
    const std::string saved = folder.WriteFile("road.zks", "stale");
    WKGandlerParam saveAs(nullptr);
    saveAs.WithOptionAsZKFilePath("DocPath", saved);
    saveAs.WithOptionAsBool("Overwrite", true);
    ASSERT_EQ(Gandler().DoCmd_DocumentSaveAs(saveAs, false), 0);
    const WKDocPrefs prefs = score->Prefs();
    // The document a round trip made active holds the renamed tree and the saved preferences.
    const auto expectActiveAsSaved = [&](const char* trip) {
        SCOPED_TRACE(trip);
        const WKDocument* active = WKDocumentMgr::sShared.ActiveDocument();
        ASSERT_NE(active, nullptr);
        ASSERT_NE(active, library);
        EXPECT_EQ(TreeForm(*active), renamed);
        EXPECT_TRUE(active->Prefs().IsEqual(prefs));
    };

    WKGandlerParam close(nullptr);
    ASSERT_EQ(Gandler().DoCmd_DocumentClose(close, false), 0);
    ASSERT_EQ(WKDocumentMgr::sShared.GetDocumentIDs().size(), 1u) << "the Library stays";

    WKGandlerParam open(nullptr);
    open.WithOptionAsZKFilePath("DocPath", saved);
    ASSERT_EQ(Gandler().DoCmd_DocumentOpen(open, false), 0);
    expectActiveAsSaved("open");

    WKGandlerParam exportAs(nullptr);
    exportAs.WithOptionAsZKFilePath("DocPath", folder / "road.xml");
    ASSERT_EQ(Gandler().DoCmd_DocumentExportAsXML(exportAs, false), 0);
    WKGandlerParam closeOpened(nullptr);
    ASSERT_EQ(Gandler().DoCmd_DocumentClose(closeOpened, false), 0);

    WKGandlerParam import(nullptr);
    import.WithOptionAsZKFilePath("DocPath", folder / "road.xml");
    ASSERT_EQ(Gandler().DoCmd_DocumentImportFromXML(import, false), 0);
    expectActiveAsSaved("import");

    const std::string expected = ReadText(kTranscript);
    ASSERT_FALSE(expected.empty()) << kTranscript;
    EXPECT_EQ(Transcript(), expected);
}

}  // namespace
