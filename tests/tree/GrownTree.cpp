/*
 * Builds small trees for tests and turns nodes, selections and whole trees into values that are
 * easy to compare. The document types are registered by a global test environment before the first
 * test runs, so a GrownTree that relies on them has to be made inside a test.
 */
#include "tests/tree/GrownTree.h"

#include <gtest/gtest.h>

#include "engine/documents/WKDocumentTypeMgr.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/layers/ZKObjectMasterLayer.h"
#include "objects/plugin/ZKObject.h"
#include "tests/kernel/MemoryStream.h"
#include "tests/objects/TreeGrowth.h"
#include "tests/tree/TreeTestClasses.h"
#include "tree/selections/ZKTreeSel.h"

namespace {

// The engine's document types and the tests' own, after the classes they name.
class DocumentTypesEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        WKDocumentTypeMgr::RegisterEngineDocumentTypes();
        WKDocumentTypeInfo test;
        test.name = "Test";
        test.extension = "tst";
        test.rootChildClasses[0] = CTestFolder::_ClassID();
        test.rootChildClasses[1] = CTestItem::_ClassID();
        WKDocumentTypeMgr::sShared.RegisterDocumentTypeInfo(test);
    }
};

// GoogleTest takes ownership of the environment and deletes it, so nothing here may.
[[maybe_unused]] ::testing::Environment* const sTypes =
    ::testing::AddGlobalTestEnvironment(new DocumentTypesEnvironment);

}  // namespace

// A failed InitDefault is reported without stopping the test, as a constructor can't use the fatal
// assertions.
GrownTree::GrownTree(unsigned int documentType, unsigned int flags) : fTree(flags) {
    EXPECT_EQ(fTree.InitDefault(documentType), 0);
}

ZKNode* GrownTree::Add(ZKNode* target, ZKObject* object, ZKLinkMode mode) {
    return AddTreeNode(fTree, target, object, mode);
}

// The name is set in quotes within the argument text, whereas Item passes its text on as it
// stands.
ZKNode* GrownTree::Folder(ZKNode* parent, const char* name) {
    return Add(parent, ZKNew<ZKObject>(CTestFolder::_ClassID(), "-name:\"%s\"", name));
}

ZKNode* GrownTree::Item(ZKNode* parent, const char* args) {
    return Add(parent, ZKNewWithArgsText<ZKObject>(CTestItem::_ClassID(), args));
}

// Five nodes below the root: First with Left and Right, then Second with one item made from the
// default arguments.
void GrowSample(GrownTree& tree) {
    ZKNode* first = tree.Folder(tree.root(), "First");
    tree.Item(first, "-name:Left");
    tree.Item(first, "-name:Right");
    ZKNode* second = tree.Folder(tree.root(), "Second");
    tree.Item(second);
}

// Returns the inner symbol layer; the master layer is its parent.
ZKNode* GrowSymbolLayer(GrownTree& score) {
    ZKNode* master = score.Add(score.root(), ZKNew<ZKObjectMasterLayer>(nullptr));
    return score.Add(master, ZKNew<ZKObjectLayerSymbol>(nullptr));
}

std::vector<unsigned char> SavedBytes(const ZKTree& tree) {
    MemoryStream stream;
    EXPECT_EQ(tree.WriteToBinFile(stream.file()), 0);
    return stream.bytes();
}

// Keeps the order and any duplicates of the IDs, so that results can be matched by position.
ZKNodeArray NodesOf(const ZKTree& tree, const std::vector<ZKNodeID>& ids) {
    ZKNodeArray nodes;
    for (ZKNodeID id : ids) nodes.push_back(tree.GetNode(id));
    return nodes;
}

// A null node becomes kZKNullNodeID instead of being skipped, which keeps both arrays the same
// length.
std::vector<ZKNodeID> IDsOf(const ZKNodeArray& nodes) {
    std::vector<ZKNodeID> ids;
    for (const ZKNode* node : nodes) ids.push_back(node != nullptr ? node->ID() : kZKNullNodeID);
    return ids;
}

std::vector<ZKNodeID> IDsOf(const ZKTreeSel& selection) {
    return IDsOf(selection.Nodes());
}
