/*
 * Wraps an object in a node and enters it in a tree's links, node array and direct-access table.
 */
#include "tests/objects/TreeGrowth.h"

#include <gtest/gtest.h>

#include "objects/plugin/ZKObject.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeArray.h"

ZKNode* AddTreeNode(ZKTree& tree, ZKNode* target, ZKObject* object, ZKLinkMode mode) {
    EXPECT_NE(object, nullptr);
    const ZKNodeID id = tree.NextNodeID();
    ZKNode* node = ZKNode::NewNodeWithObject(tree.Allocator(), tree.Context(), id, object);
    EXPECT_NE(node, nullptr);
    if (node == nullptr) {
        ZKClass::DeleteObject(object);
        return nullptr;
    }
    target->Link(node, mode);
    tree.LowNodes().push_back(node);
    // Moves the counter past the identifier just used: after node 7 the next is 8.
    EXPECT_EQ(tree.SetupPreferedNextNodeID(id + 1), 0);
    tree.UpdateDANodesWithAddedNodes(ZKNodeArray{node});
    return node;
}
