#pragma once

#include <cstdint>

#include "kernel/containers/ZTObjectArray.h"
#include "tree/nodes/ZKNodeArray.h"

class ZKClass;
class ZKNode;
class ZKObject;
class ZKTree;

// A set of nodes of one tree, named for an edit: the nodes, their objects, the parent they share
// and the most derived class of their objects, with a tree-sel ID that tells one instance from
// another (copies count as the same instance). A plain value that owns nothing; once an edit
// deleted its nodes it must not be used again.
class ZKTreeSel {
public:
    // The null tree-sel: no tree, no nodes, ID 0.
    ZKTreeSel() = default;
    // Empty, on the tree; a tree takes a new tree-sel ID, none gives 0.
    explicit ZKTreeSel(ZKTree* tree);

    // Raises the process-wide counter (starting at 1000000) and returns its new value.
    static uint32_t NextTreeSelID();

    // With a tree and a node: the nodes become {node}, the objects {its object}, the common
    // parent its parent and the class its object's. Otherwise nothing. The node is not checked
    // to belong to the tree.
    void InitWithNode(const ZKNode* node);
    // With a tree and nodes: the nodes exactly as given (order and duplicates kept), their
    // objects, the unique common parent and the common base class. Nothing when a node is null.
    void InitWithRawSelNodes(const ZKNodeArray& nodes);

    ZKTree* Tree() const { return fTree; }
    const ZKNodeArray& Nodes() const { return fNodes; }
    const ZTObjectArray<ZKObject>& Objects() const { return fObjects; }
    ZKNode* CommonParent() const { return fCommonParent; }
    const ZKClass* CommonBaseClass() const { return fCommonBaseClass; }
    uint32_t TreeSelID() const { return fTreeSelID; }
    bool IsEmpty() const { return fNodes.empty(); }

private:
    ZKTree* fTree = nullptr;
    ZKNodeArray fNodes;
    ZTObjectArray<ZKObject> fObjects;
    ZKNode* fCommonParent = nullptr;
    const ZKClass* fCommonBaseClass = nullptr;
    uint32_t fTreeSelID = 0;
};

// The tree-sel of one node (nothing for null).
class ZKTreeSelWithNode : public ZKTreeSel {
public:
    ZKTreeSelWithNode(ZKTree* tree, const ZKNode* node);
};

// The tree-sel of the nodes exactly as given.
class ZKTreeSelWithRawSelNodes : public ZKTreeSel {
public:
    ZKTreeSelWithRawSelNodes(ZKTree* tree, const ZKNodeArray& nodes);
};
