#pragma once

#include <vector>

#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeArray.h"

class ZKObject;
class ZKTreeSel;

// The document type of the tree's tests, registered for the whole test program: its root
// accepts the test folders and items. The engine's Score (type 2) is registered too.
inline constexpr unsigned int kTestDocumentType = 3;
inline constexpr unsigned int kScoreDocumentType = 2;

// A tree initialised with the root of a document type and grown by the test: each added node
// takes the next identifier and joins the node array and the direct-access table as the tree's
// own. The tree deletes every node and object at the end.
class GrownTree {
public:
    explicit GrownTree(unsigned int documentType = kTestDocumentType, unsigned int flags = 0);
    GrownTree(const GrownTree&) = delete;
    GrownTree& operator=(const GrownTree&) = delete;

    ZKTree& tree() { return fTree; }
    ZKNode* root() const { return fTree.GetNode(kZKRootNodeID); }
    ZKNode* node(ZKNodeID id) const { return fTree.GetNode(id); }
    // A new node owning the object, linked at the target with the mode; the node. A failure is
    // reported and the object deleted.
    ZKNode* Add(ZKNode* target, ZKObject* object, ZKLinkMode mode = kZKLinkModeLastChild);
    // A new test folder or item as the last child of the parent; the item's creation arguments
    // are inserted whole (no double quotes).
    ZKNode* Folder(ZKNode* parent, const char* name = "");
    ZKNode* Item(ZKNode* parent, const char* args = "");

private:
    ZKTree fTree;
};

// The tree the tests of selections and edits start from (identifiers in brackets):
//   root [1]
//     folder "First" [2]: items "Left" [3] and "Right" [4]
//     folder "Second" [5]: item [6]
void GrowSample(GrownTree& tree);

// Under a Score's root: a master layer holding a symbol layer; the symbol layer's node.
ZKNode* GrowSymbolLayer(GrownTree& score);

// The tree's "ARND" bytes (ZKTree::WriteToBinFile).
std::vector<unsigned char> SavedBytes(const ZKTree& tree);

// The nodes of the identifiers, in order (null for an identifier without a node).
ZKNodeArray NodesOf(const ZKTree& tree, const std::vector<ZKNodeID>& ids);
// The identifiers of the nodes, in order.
std::vector<ZKNodeID> IDsOf(const ZKNodeArray& nodes);
std::vector<ZKNodeID> IDsOf(const ZKTreeSel& selection);
