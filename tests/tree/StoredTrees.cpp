/*
 * Builds rows of nodes in a temporary forest and writes them out as bytes, or feeds such bytes to
 * a tree's loader.
 */
#include "tests/tree/StoredTrees.h"

#include <gtest/gtest.h>

#include "tests/tree/NodeForest.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeArray.h"

MemoryStream::Bytes StoredTree(const std::vector<Row>& rows, unsigned int order, const Edit& edit) {
    NodeForest forest;
    std::map<ZKNodeID, ZKNode*> byID;
    ZKNodeArray nodes;
    for (const Row& row : rows) {
        ZKNode* node = forest.Make(row.id, row.cls, row.args);
        byID[row.id] = node;
        nodes.push_back(node);
        // A parent's row must come before its children's: at() throws for an identifier not yet in
        // the map.
        if (row.parent != kZKNullNodeID) byID.at(row.parent)->Link(node, kZKLinkModeLastChild);
    }
    if (edit) edit(byID);
    MemoryStream stream(order);
    EXPECT_EQ(nodes.WriteNodesToFile(stream.file(), false), 0);
    return stream.bytes();
}

int Load(ZKTree& tree, const MemoryStream::Bytes& bytes, ZKTreeRenum* renum, unsigned int order) {
    MemoryStream stream(bytes, order);
    return tree.InitFromBinFile(stream.file(), renum);
}
