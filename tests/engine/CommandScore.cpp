/*
 * Builds the Score document the command tests run on and checks a command's effect on the undo
 * history. SetUp creates the document, finds its two layers and adds symbols through AddSymbol,
 * which needs the symbol layer found first; TearDown puts the verbose level back and deletes the
 * document. Trees are compared as the text TreeForm gives: a test takes it before and after a
 * command and hands both to ExpectOneStepThroughExecutor.
 */
#include "tests/engine/CommandScore.h"

#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKPrefs.h"
#include "objects/layers/ZKObjectLayerMarker.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/plugin/ZKObject.h"
#include "tree/nodes/ZKNode.h"
#include "tree/selections/ZKTreePasteboard.h"

namespace {

constexpr uint32_t kScore = 2;

}  // namespace

CountingScore::CountingScore(uint32_t flags) : WKDocument(kScore, flags) {}

// The count and kinds are set before the listener runs, so a listener that reads them sees the
// current notification. The base class's method is not called.
void CountingScore::NotifyGandlerListeners(const ZKTreeActionParam& param) {
    ++notified;
    lastKinds = param.ResultKinds();
    if (listener) listener(param);
}

void CommandScore::SetUp() {
    // Read before the level is set to 1, as TearDown puts this value back.
    savedLevel = gWKPrefs->Values().Internal_VerboseLevel;
    WKCommands::BuildCommandInfoList();
    gWKPrefs->SetInternalVerboseLevel(1);
    ZKTreePasteboard::sShared.Clear();
    score = new CountingScore(scoreFlags);
    ASSERT_EQ(score->OnDocumentNew("T", 0, true), 0);
    symbolLayer = FindNodeOfClass(ZKObjectLayerSymbol::_Class());
    markerLayer = FindNodeOfClass(ZKObjectLayerMarker::_Class());
    // AddSymbol dereferences the symbol layer, so a missing layer has to end the set-up here.
    ASSERT_NE(symbolLayer, nullptr);
    ASSERT_NE(markerLayer, nullptr);
    symbols.push_back(AddSymbol("Star", "-bounds:(0;0;10;10)"));
    symbols.push_back(AddSymbol("Moon", "-bounds:(20;5;30;25)"));
    score->notified = 0;
    WKDocumentMgr::sShared.SetActiveDocument(nullptr);
    log.Take();
}

void CommandScore::TearDown() {
    gWKPrefs->SetInternalVerboseLevel(savedLevel);
    ZKTreePasteboard::sShared.Clear();
    score->Delete();
}

ZKNode* CommandScore::FindNodeOfClass(const ZKClass* cls) const {
    for (const ZKNode* node : score->Tree()->Nodes()) {
        if (node->Object()->IsKindOf(cls)) return const_cast<ZKNode*>(node);
    }
    return nullptr;
}

ZKNode* CommandScore::AddSymbol(const char* name, const char* args) {
    ZKObject* symbol = ZKNewWithArgsText<ZKObject>(ZKClassIDMake("tstVect"), args);
    EXPECT_NE(symbol, nullptr);
    if (symbol == nullptr) return nullptr;
    symbol->kallSetName(name, false);
    // The call gets the address of the pointer, so the pointer is tested again before its node is
    // read.
    EXPECT_EQ(score->TreeHandler().DoEasyAddNewObject(&symbol, symbolLayer->Object(),
                                                      kZKLinkModeLastChild),
              0);
    // Without this the addition could remain as an undo step, and the check that one undo empties
    // the history would fail.
    EXPECT_EQ(score->History().Reopen(), 0);
    return symbol != nullptr ? symbol->Node() : nullptr;
}

ZKTreeSel CommandScore::Selection(const std::vector<ZKNode*>& nodes) const {
    return ZKTreeSelWithRawSelNodes(score->Tree(), ZKNodeArray(nodes.begin(), nodes.end()));
}

std::string CommandScore::TreeForm() const {
    ZKDictionary form;
    EXPECT_EQ(score->Tree()->WriteToDictionary(&form), 0);
    ZKString text;
    EXPECT_EQ(form.SaveToXmlString(&text, true), 0);
    return text.c_str();
}

void CommandScore::ExpectOneStepThroughExecutor(const std::string& before, const std::string& after,
                                                const char* name) {
    // With equal forms the comparisons after undo and redo would prove nothing.
    EXPECT_NE(before, after) << "the command changed nothing";
    ZKString undoName;
    ASSERT_TRUE(score->TreeHandler().CanUndo(nullptr, &undoName));
    EXPECT_EQ(undoName, name);
    WKGandlerParam undo(score);
    ASSERT_EQ(WKGandler::sShared.DoCmd_EditUndo(undo), 0);
    EXPECT_EQ(TreeForm(), before);
    EXPECT_FALSE(score->TreeHandler().CanUndo(nullptr, nullptr)) << "one step";
    WKGandlerParam redo(score);
    ASSERT_EQ(WKGandler::sShared.DoCmd_EditRedo(redo), 0);
    EXPECT_EQ(TreeForm(), after);
}
