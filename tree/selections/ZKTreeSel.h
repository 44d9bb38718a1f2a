#pragma once

#include <cstdint>

#include "kernel/containers/ZTObjectArray.h"
#include "kernel/values/ZKTimeIntv.h"
#include "tree/nodes/ZKNodeArray.h"
#include "tree/nodes/ZKNodeIDArray.h"
#include "objects/plugin/ZKNSClientID.h"

class ZKClass;
class ZKNode;
class ZKObject;
class ZKTree;

// A set of nodes of one tree, named for an edit: the nodes, their objects, the parent they share
// and the most derived class of their objects, an optional time selection, and a tree-sel ID
// that tells one instance from another (copies count as the same instance). A plain value that
// owns nothing; once an edit deleted its nodes it must not be used again.
//
// It is filled once, right after construction, by one of the Init… operations or by one of the
// builders below (ZKTreeSelWithNode and its siblings). A tree-sel without a tree stays empty.
// No tree-sel ever holds a null node: an object without a node gives no entry.
class ZKTreeSel {
public:
    // The null tree-sel: no tree, no nodes, ID 0.
    ZKTreeSel() = default;
    // Empty, on the tree; a tree takes a new tree-sel ID, none gives 0.
    explicit ZKTreeSel(ZKTree* tree);

    // Raises the process-wide counter (starting at 1000000) and returns its new value.
    static uint32_t NextTreeSelID();

    // Filling. Each does nothing without a tree and appends to an empty tree-sel.
    //
    // With a node: the nodes become {node}, the objects {its object}, the common parent its
    // parent and the class its object's. Nothing for null. The node is taken as it is: it may be
    // the root, and it is not checked to belong to the tree.
    void InitWithNode(const ZKNode* node);
    // The given nodes of this tree in tree order (a parent before its descendants, brothers in
    // order), each once, without those that lie inside another given node's sub-tree; the root
    // is dropped from several nodes, and nodes of other trees (or null) are not found. One node
    // goes to InitWithNode. The tree's own view client marks the nodes while they are put in
    // order: its selected bits stay set on the nodes found.
    void InitWithNodes(const ZKNodeArray& nodes);
    // InitWithNode of the tree's node of the ID (nothing when there is none).
    void InitWithNodeID(ZKNodeID id);
    // As InitWithNodes over the nodes the tree has for the IDs (one ID: InitWithNodeID); IDs
    // without a node are skipped.
    void InitWithNodeIDs(const ZKNodeIDArray& ids);
    // InitWithNode of the object's node (nothing for null or a free object).
    void InitWithObject(const ZKObject* object);
    // One object: InitWithObject. Several: InitWithNodes of their nodes, or nothing when one of
    // them (or a null entry) has no node.
    void InitWithObjects(const ZTObjectArray<ZKObject>& objects);
    // The nodes selected for the view client, in tree order, a selected node standing for its
    // sub-tree; nodes under a node the client closed are not found. The root's selected bit for
    // the client is cleared first. Nothing for an empty tree or an invalid client.
    void InitWithNState(ZKNSClientID client);
    // The direct children of the node, in order, with the node as common parent even when it
    // has none. Nothing for null.
    void InitWithChildrenOfNode(const ZKNode* node);
    // The direct children of each node in turn, their unique common parent and class. Nothing
    // for an empty array or one with a null entry.
    void InitWithChildrenOfNodes(const ZKNodeArray& nodes);
    // The nodes exactly as given (order and repeats kept), their objects, the unique common
    // parent and the common base class. Nothing for an empty array or one with a null entry.
    void InitWithRawSelNodes(const ZKNodeArray& nodes);
    // InitWithRawSelNodes of the objects' nodes; nothing when one of them has no node.
    void InitWithRawSelObjects(const ZTObjectArray<ZKObject>& objects);

    ZKTree* Tree() const { return fTree; }
    const ZKNodeArray& Nodes() const { return fNodes; }
    const ZTObjectArray<ZKObject>& Objects() const { return fObjects; }
    // The parent every node shares, or null.
    ZKNode* CommonParent() const { return fCommonParent; }
    // The most derived class that admits every node's object; null when empty.
    const ZKClass* CommonBaseClass() const { return fCommonBaseClass; }
    uint32_t TreeSelID() const { return fTreeSelID; }
    bool IsEmpty() const { return fNodes.empty(); }

    // The time selection: kZKNullTimeIntv and not valid until one is set.
    bool HasTimeSel() const { return fTimeSelValid; }
    const ZKTimeIntv& TimeSel() const { return fTimeSel; }
    void SetTimeSel(const ZKTimeIntv& interval);
    void ClearTimeSel();

    // Whether the nodes may be linked at the target with the mode (ZKNode::CanLinkWithNodes);
    // false for a null target. The object form asks the object's node (false without one).
    bool CanLink(const ZKNode* target, ZKLinkMode mode) const;
    bool CanLink(const ZKObject* target, ZKLinkMode mode) const;

    // Class queries; a class admits its subclasses. When the common base class is of cls, every
    // node is, and the answers come without looking at the nodes.
    //
    // The number of nodes whose object is of cls (0 for null).
    unsigned int NodeCountOfClass(const ZKClass* cls) const;
    // Exactly one node, and it is of cls.
    bool HasOneNodeOfClass(const ZKClass* cls) const;
    // Some node is of cls (ZKNodeArray's answer when the common class does not settle it).
    bool HasOneNodeAtLeastOfClass(const ZKClass* cls) const;
    // Every node is of cls: false when empty or for null.
    bool HasAllNodesOfClass(const ZKClass* cls) const;
    // The same for objects, one per node.
    unsigned int ObjectCountOfClass(const ZKClass* cls) const { return NodeCountOfClass(cls); }
    bool HasOneObjectAtLeastOfClass(const ZKClass* cls) const {
        return HasOneNodeAtLeastOfClass(cls);
    }
    bool HasAllObjectsOfClass(const ZKClass* cls) const { return HasAllNodesOfClass(cls); }
    // The nodes share a parent.
    bool HasUniqueCommonParent() const { return fCommonParent != nullptr; }
    // The nodes share a parent whose object is of cls.
    bool HasUniqueCommonParentOfClass(const ZKClass* cls) const;

    // After the nodes were moved in place: the common parent recomputed and a new tree-sel ID.
    // The objects and the class stay. Nothing without a tree.
    void UpdateAfterMoved();
    // Sets the client's dirty bit on every node (nothing for an invalid client), or every
    // client's.
    void SetNStateDirty(ZKNSClientID client) const;
    void SetNStateDirtyForAllClients() const;

private:
    // The nodes of this tree among those given, put in tree order with the tree's own client:
    // InitWithNodes of several nodes.
    void InitInTreeOrder(const ZKNodeArray& nodes);
    // Every node is of cls, as the common base class tells.
    bool CommonClassIsOf(const ZKClass* cls) const;
    // Takes the nodes, their objects, the parent given and the nodes' common base class.
    void Fill(ZKNodeArray nodes, ZKNode* commonParent);
    // The nodes of the tree marked for the client, walked from the root in pre-order: a marked
    // node is taken for its sub-tree, a node the client closed ends its branch.
    void GrabMarkedNodes(ZKNSClientID client);

    ZKTree* fTree = nullptr;
    ZKNodeArray fNodes;
    ZTObjectArray<ZKObject> fObjects;
    ZKNode* fCommonParent = nullptr;
    const ZKClass* fCommonBaseClass = nullptr;
    bool fTimeSelValid = false;
    ZKTimeIntv fTimeSel = kZKNullTimeIntv;
    uint32_t fTreeSelID = 0;
};

// The null tree-sel, which operations give their output tree-sels before they start.
inline const ZKTreeSel kZKNullTreeSel;

// The builders: each takes a new tree-sel ID when its tree is not null (and stays empty with ID 0
// otherwise), then fills itself as its name says.
//
// InitWithNode.
class ZKTreeSelWithNode : public ZKTreeSel {
public:
    ZKTreeSelWithNode(ZKTree* tree, const ZKNode* node);
};

// InitWithNodes (one node: InitWithNode).
class ZKTreeSelWithNodes : public ZKTreeSel {
public:
    ZKTreeSelWithNodes(ZKTree* tree, const ZKNodeArray& nodes);
};

// InitWithNodeID.
class ZKTreeSelWithNodeID : public ZKTreeSel {
public:
    ZKTreeSelWithNodeID(ZKTree* tree, ZKNodeID id);
};

// InitWithNodeIDs (one ID: InitWithNodeID).
class ZKTreeSelWithNodeIDs : public ZKTreeSel {
public:
    ZKTreeSelWithNodeIDs(ZKTree* tree, const ZKNodeIDArray& ids);
};

// InitWithObject.
class ZKTreeSelWithObject : public ZKTreeSel {
public:
    ZKTreeSelWithObject(ZKTree* tree, const ZKObject* object);
};

// InitWithObjects.
class ZKTreeSelWithObjects : public ZKTreeSel {
public:
    ZKTreeSelWithObjects(ZKTree* tree, const ZTObjectArray<ZKObject>& objects);
};

// InitWithNState.
class ZKTreeSelWithNState : public ZKTreeSel {
public:
    ZKTreeSelWithNState(ZKTree* tree, ZKNSClientID client);
};

// InitWithChildrenOfNode.
class ZKTreeSelWithChildrenOfNode : public ZKTreeSel {
public:
    ZKTreeSelWithChildrenOfNode(ZKTree* tree, const ZKNode* node);
};

// InitWithChildrenOfNodes.
class ZKTreeSelWithChildrenOfNodes : public ZKTreeSel {
public:
    ZKTreeSelWithChildrenOfNodes(ZKTree* tree, const ZKNodeArray& nodes);
};

// InitWithRawSelNodes: the nodes exactly as given.
class ZKTreeSelWithRawSelNodes : public ZKTreeSel {
public:
    ZKTreeSelWithRawSelNodes(ZKTree* tree, const ZKNodeArray& nodes);
};

// InitWithRawSelObjects: the objects' nodes exactly as given.
class ZKTreeSelWithRawSelObjects : public ZKTreeSel {
public:
    ZKTreeSelWithRawSelObjects(ZKTree* tree, const ZTObjectArray<ZKObject>& objects);
};
