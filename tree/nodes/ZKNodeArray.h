#pragma once

#include <vector>

#include "kernel/containers/ZTNumberArray.h"
#include "kernel/containers/ZTObjectArray.h"
#include "tree/nodes/ZKNodeID.h"

class ZKClass;
class ZKClassArray;
class ZKContextObject;
class ZKDictionary;
class ZKFile;
class ZKNode;
class ZKNodeAllocator;
class ZKNodeIDArray;
class ZKObject;
class ZKTreeRenum;

// The working collection of the tree: a tree's master list of nodes, a selection's nodes, the
// nodes just read from a file. An ordered array of node pointers that owns nothing, except that
// DeleteAllNodes destroys its nodes on request. Entries are null only while a file is read. The
// searches by identifier need the array sorted by identifier (a tree keeps its own so).
//
// External forms: the "ARND" chunk (a count, a reserved 0, then that many "NODE" chunks) and the
// dictionary form, whose "SubObjects" array holds one dictionary per node (its "ID", the object's
// keys and its own "SubObjects").
class ZKNodeArray : public ZTObjectArray<ZKNode> {
public:
    using ZTObjectArray<ZKNode>::ZTObjectArray;

    // File forms.
    //
    // Checks the "ARND" header and moves to the chunk's end.
    static int SkipNodesFromFile(const ZKFile& file);
    // Replaces the content with the nodes of the "ARND" chunk at the file's position, created in
    // order (NewNodeFromFile with the load flags, allocator and context). A count that the chunk
    // cannot hold (every "NODE" takes at least 32 bytes) is refused with −875 before anything
    // is allocated, and a chunk that runs past the file's end with the file's error; a failed
    // header leaves the array empty. The array grows as nodes arrive; the first failing node
    // stops the reading and its status is returned, with the nodes made so far in place and null
    // entries up to the count (the caller deletes them with DeleteAllNodes).
    int InitNodesFromFile(const ZKFile& file, unsigned int loadFlags, ZKNodeAllocator& allocator,
                          const ZKContextObject* context);
    // Re-reads every node's object in order from an "ARND" chunk (ReinitNodeFromFile), stopping
    // at the first failure; a count other than the array's size logs and returns −875.
    int ReinitNodesFromFile(const ZKFile& file) const;
    // An "ARND" chunk of the nodes in order, each written with negateLinks.
    int WriteNodesToFile(ZKFile& file, bool negateLinks) const;
    // An "ARND" chunk holding, for each node, the node with negated links and then its
    // descendants in pre-order with plain links. The nodes must not contain one another.
    int WriteNodesWithRChildrenToFile(ZKFile& file) const;
    // The nodes plus all their descendants.
    unsigned int CountNodesWithRChildren() const;

    // Dictionary forms.
    //
    // Each node's recursive form into a fresh dictionary; the non-empty ones go as an array
    // under "SubObjects" when there is at least one. An empty array writes nothing. The first
    // failure is returned and nothing is stored.
    int WriteNodesWithRChildrenToDico(ZKDictionary& dictionary, bool withID) const;
    // Builds nodes from the entries under "SubObjects", depth first. With keepRoot and an array
    // of exactly one node of identifier 1, that node stays and parents the top entries;
    // otherwise the array is emptied first and the top entries have no parent. Entries without
    // an "ID" take identifiers from a counter that starts above every stored "ID", at
    // firstID at least and at 2 at least. A stored "ID" outside 1 … kZKMaxNodeID, one stored
    // twice (or the kept root's), or a counter that would pass kZKMaxNodeID gives −694 before
    // any node is made. Only link identifiers are set: the caller sorts the array and calls
    // RelinkNodesFromLinkIDs. On a failing entry its status is returned, the nodes made so far
    // stay in the array.
    int InitNodesWithRChildrenFromDico(const ZKDictionary& dictionary, ZKNodeAllocator& allocator,
                                       const ZKContextObject* context, ZKNodeID firstID,
                                       bool keepRoot);

    // Lists and links.
    //
    // The array := the node and all its next brothers (empty for null).
    void FillWithList(const ZKNode* first);
    // Chains the nodes as brothers in array order and returns the first (null when empty); its
    // parent and previous links are not touched. A chain that still hangs under a parent counts a
    // relink of its children (ZKNode::ChildLinkChanges).
    ZKNode* LinkAsList() const;
    // Unlink() on every node.
    void UnlinkNodes() const;
    // Each node's four pointers := the node of this sorted array named by the matching link
    // identifier (0, negative or absent: null); then the nodes' kept parents and last children
    // from those pointers, each node with children counting a relink of them (ZKNode::
    // ChildLinkChanges). Linear in the array's size when its identifiers are dense.
    void RelinkNodesFromLinkIDs() const;
    // For every node in order: a parent link identifier −k makes it the first child of node k,
    // a previous one −k makes node k its previous brother, a next one −k its next brother, k
    // found in this sorted array. A k that is absent gives −694 before anything is linked. The
    // nodes' kept parents and last children follow at the cost of the nodes linked, and each
    // node that joined a parent's children is counted and logged there as linked
    // (ZKNode::ChildLinkChanges).
    int RelinkNodesWithNegativeLinkIDs() const;
    // Three identifiers per node in order: parent, previous and next link identifiers.
    void GrabNodeLinkIDs(ZKNodeIDArray* ids) const;
    // Stores each triple negated into the nodes' parent, previous and next link identifiers
    // (pointers untouched), ready for RelinkNodesWithNegativeLinkIDs; −1 unless there are
    // exactly three identifiers per node.
    int ApplyNodeLinkIDs(const ZKNodeIDArray& ids) const;

    // Identifiers and search.
    //
    // Every identifier smaller than the next (true for 0 or 1 node); sorts ascending.
    bool IsStrictlySortedByID() const;
    void SortByID();
    // Binary search in a sorted array; linear search in any order; null for the null identifier
    // and for an identifier not found.
    ZKNode* BSearchNodeByID(ZKNodeID id) const;
    ZKNode* FindNodeByID(ZKNodeID id) const;
    // The largest identifier, 0 when empty.
    ZKNodeID FindMaxNodeID() const;
    // For a sorted array the last identifier + 1; 2 when empty.
    ZKNodeID GetNextAvailableNodeID() const;
    // The identifiers in array order.
    void GrabNodeIDs(ZKNodeIDArray* ids) const;
    void GrabRawNodeIDs(ZTNumberArray<int, int, 32>* ids) const;
    // The array := the node of each identifier, searched in the sorted array nodes; the first
    // identifier not found empties the array and returns −694.
    int FillWithNodesOfID(const ZKNodeIDArray& ids, const ZKNodeArray& nodes);
    // RenumberIDs on each node in order; the first failure returns −694.
    int RenumberIDs(const ZKTreeRenum& renum, bool allowNonPositive) const;

    // Structure and classes.
    //
    // Whether the node is one of the array's nodes or a descendant of one.
    bool FindNodeWithRChildren(const ZKNode* node) const;
    // The nodes that repeat no earlier entry and lie inside no other entry's sub-tree, in their
    // order (the output is emptied first; null entries are left out): the sub-trees an edit
    // works on, each once. Each ancestor is walked once for all entries.
    void GrabTopNodes(ZKNodeArray* tops) const;
    // The direct children of each node, node after node (the output is emptied first).
    void GrabChildren(ZKNodeArray* children) const;
    // Each node followed by its descendants in pre-order (the output is emptied first).
    void GrabNodesWithRChildren(ZKNodeArray* nodes) const;
    // The parent all nodes share; null when empty, when the first has none or another differs.
    ZKNode* GetUniqueCommonParent() const;
    // The most derived class that admits every node's object's class; the root class for an
    // empty array or one without objects; null while no class system is set up.
    const ZKClass* GetCommonBaseClass() const;
    // The nodes whose object is of the class or a subclass; 0 for a null class.
    unsigned int NodeCountOfClass(const ZKClass* cls) const;
    // False for a null class or an empty array; true for the root class; otherwise whether some
    // node's / every node's object is of the class.
    bool HasOneNodeAtLeastOfClass(const ZKClass* cls) const;
    bool HasAllNodesOfClass(const ZKClass* cls) const;
    // The distinct classes of the nodes' objects in first-seen order (the output is emptied).
    void GrabClasses(ZKClassArray* classes) const;
    // Empties the output, then appends the nodes / objects of the nodes whose object is of the
    // class or a subclass, in order (none for a null class; nodes without an object skipped).
    void GrabNodesOfClass(ZKNodeArray* nodes, const ZKClass* cls) const;
    void GrabObjectsOfClass(ZTObjectArray<ZKObject>* objects, const ZKClass* cls) const;
    // The nodes' objects in order, null entries and nodes without an object skipped (the output
    // is emptied first).
    void GrabObjects(ZTObjectArray<ZKObject>* objects) const;
    // Entry i := the owner node of object i (null for a free one).
    void FillWithOwnerNodesOfObjects(const ZTObjectArray<ZKObject>& objects);
    // From the last entry to the first, null ones skipped: detaches the object (deleted through
    // its class when deleteObjects, otherwise the caller keeps it), destroys the node and gives
    // its record back. The array ends empty.
    void DeleteAllNodes(bool deleteObjects);
    // Every entry is non-null and passes CheckNodeLinks / CheckNodeObject; true when empty.
    bool CheckNodesLinks() const;
    bool CheckNodesObject(const ZKContextObject* context) const;

private:
    // The kept parents and last children after the linked nodes (each linked through negative
    // link identifiers) joined their places.
    static void RefreshLinkedNodes(const std::vector<ZKNode*>& linked);
};
