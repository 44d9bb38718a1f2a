#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "kernel/containers/ZTObjectArray.h"
#include "tree/nodes/ZKNodeID.h"
#include "tree/nodes/ZKNodeLinkLog.h"
#include "tree/states/ZKNodeNState.h"

class ZKClass;
class ZKClassArray;
class ZKContextObject;
class ZKDictionary;
class ZKFile;
class ZKNodeAllocator;
class ZKNodeArray;
class ZKObject;
class ZKTreeRenum;

// One node of a document's tree. It owns one object, links to its parent, first child and
// brothers, and mirrors each link by the linked node's identifier (its link identifier) so that
// the structure can be written out and rebuilt. The parent pointer is set only on a first child:
// the parent of any node is the one its first brother names. A node carries the per-view states
// of its object (ZKNodeNState).
//
// Beside those links, which are the node's saved form, every node keeps in memory its parent
// and its last child, so that Parent() and appending a last child do not walk the brothers (a
// layer may hold 10^5 of them). They are derived links, never written: Link and Unlink keep them
// at the cost of the chain they insert, the four Set… primitives refresh them along the brother
// chain they change, and node arrays rebuild them when they relink.
//
// Nodes live in fixed-size records of a ZKNodeAllocator: they are made with new (allocator) or
// the New… functions and destroyed with delete, which gives the record back to its allocator.
//
// Invariants (CheckNodeLinks): never both a parent pointer and a previous brother; pointers are
// mutual; every link identifier is the identifier of its pointer's target, or 0 without one,
// except that a node just read from a saved sub-tree may hold negative link identifiers (links to
// nodes outside the saved set) with null pointers; the kept parent is the parent pointer on a
// node without a previous brother and the previous brother's kept parent otherwise; the kept
// last child is null without children, else a node without a next brother whose kept parent is
// this node. Holding on every node of a set whose links are mutual, these make the kept links
// those that walking the brothers finds.
class ZKNode {
public:
    // The status of the last node-creating function: 0 on success, else why it returned null.
    static inline int sErrorNew = 0;

    // A node owning the object: null with sErrorNew −1 for a null object, −692 for an object
    // that already has an owner node (left untouched); otherwise the new node, sErrorNew 0. The
    // identifier is not checked.
    static ZKNode* NewNodeWithObject(ZKNodeAllocator& allocator, const ZKContextObject* context,
                                     ZKNodeID id, ZKObject* object);
    // Reads one "NODE" chunk: identifier, the four link identifiers, the object record, then on
    // to the chunk's end. The link identifiers are kept as read, pointers stay null. Null on
    // failure, nothing allocated: sErrorNew is −694 for an identifier outside 1 …
    // kZKMaxNodeID (so that the next identifier of a tree always fits), the file's or the
    // object model's status otherwise; a chunk too short for its fields, or an object record
    // that runs past its chunk, is a read error (−890). The record is read under the chunk's
    // bound (ZKFileChunkBound), so that no count in it sizes an allocation past the node.
    static ZKNode* NewNodeFromFile(ZKNodeAllocator& allocator, const ZKContextObject* context,
                                   const ZKFile& file, unsigned int loadFlags);
    // A node from its dictionary form: the identifier is the integer under "ID" when present and
    // not 0, else defaultID; an identifier outside 1 … kZKMaxNodeID gives −694. The object comes
    // from the object model (its status on failure). Link identifiers stay 0.
    static ZKNode* NewNodeFromDictionary(ZKNodeAllocator& allocator, const ZKContextObject* context,
                                         ZKNodeID defaultID, const ZKDictionary& dictionary);

    // Records come from the allocator and go back to it.
    static void* operator new(size_t size, ZKNodeAllocator* allocator);
    static void operator delete(void* record, ZKNodeAllocator* allocator);
    static void operator delete(ZKNode* node, std::destroying_delete_t);

    // A node with every link null. A non-null object without an owner becomes owned by it and
    // takes the context (warning 602 when it had another one); an object that has an owner is
    // left alone and the node owns nothing.
    ZKNode(ZKNodeAllocator* allocator, const ZKContextObject* context, ZKNodeID id,
           ZKObject* object);
    // A node that still owns its object detaches it, logs warning 605 and deletes it through
    // its class.
    ~ZKNode();
    ZKNode(const ZKNode&) = delete;
    ZKNode& operator=(const ZKNode&) = delete;

    ZKNodeAllocator* Allocator() const { return fAllocator; }
    // The owned object, or null.
    ZKObject* Object() const { return fObject; }
    // The raw links: the parent pointer (set only on a first child), first child, brothers.
    ZKNode* Sup() const { return fSup; }
    ZKNode* Sub() const { return fSub; }
    ZKNode* Prev() const { return fPrev; }
    ZKNode* Next() const { return fNext; }
    ZKNodeID ID() const { return fID; }
    ZKNodeID SupID() const { return fSupID; }
    ZKNodeID SubID() const { return fSubID; }
    ZKNodeID PrevID() const { return fPrevID; }
    ZKNodeID NextID() const { return fNextID; }
    ZKNodeNState& NState() { return fNState; }
    const ZKNodeNState& NState() const { return fNState; }

    // Clears the object's owner node and context and the node's object, and returns the object
    // (null when there was none). The object is not deleted.
    ZKObject* DetachOwnedObject();

    // Link identifiers alone, pointers untouched, for the readers of saved forms.
    void LowSetSupID(ZKNodeID id) { fSupID = id; }
    void LowSetSubID(ZKNodeID id) { fSubID = id; }
    void LowSetPrevID(ZKNodeID id) { fPrevID = id; }
    void LowSetNextID(ZKNodeID id) { fNextID = id; }

    // Linking primitives; each keeps pointers and link identifiers in step, and a null argument
    // stores null and 0. None of them touches the other links of the nodes involved. Each then
    // refreshes the kept parent of the nodes from the one it moved to the end of their brother
    // chain, and that parent's kept last child: it costs the length of that chain. Each counts a
    // relink of the children of the parents it may have changed (ChildLinkChanges).
    //
    // This node becomes p's first child: parent := p, previous := null, p's first child := this.
    void SetSup(ZKNode* p);
    // p becomes this node's first child: p's parent := this, p's previous := null.
    void SetSub(ZKNode* p);
    // parent := null, previous := p, p's next := this.
    void SetPrev(ZKNode* p);
    // next := p, p's parent := null, p's previous := this.
    void SetNext(ZKNode* p);
    // Takes this node out of its parent and brothers, joining its neighbours; its parent,
    // previous and next links become null. Its children stay attached. Costs nothing beyond the
    // nodes involved.
    void Unlink();
    // Inserts the chain of brothers that starts at chain (reached through next pointers,
    // unlinked from elsewhere by the caller) relative to this node: mode 1 as first children,
    // 2 as last children, 3 before this node, 4 after it. Other modes do nothing. The chain's
    // inner links stay. Costs the chain's length, whatever the number of brothers.
    void Link(ZKNode* chain, ZKLinkMode mode);
    // How many nodes Link put under this one or Unlink took from it, plus the relinks of its
    // children by the linking primitives and node arrays, in memory only: what caches of the
    // children compare to know that they may be stale, whichever path relinked them. Each change
    // is logged in LinkLog(), so that a cache can follow it.
    uint32_t ChildLinkChanges() const { return fChildLinkChanges; }
    // The log of the changes of the children of every node of this node's allocator, its tree's:
    // to be read on the thread that edits the tree.
    const ZKNodeLinkLog& LinkLog() const;

    // Navigation. The parent (the one the first brother names), null for a top node; kept, so
    // found at once.
    ZKNode* Parent() const { return fParent; }
    ZKNode* GrandParent() const;
    // The top of the tree: the last ancestor, then the first of its brothers.
    ZKNode* TopRoot() const;
    // The first and last node of this node's brother chain (possibly itself).
    ZKNode* FirstBrother() const;
    ZKNode* LastBrother() const;
    // Whether node is reached through previous / next pointers from this one (null: false).
    bool IsOneOfPrevBrother(const ZKNode* node) const;
    bool IsOneOfNextBrother(const ZKNode* node) const;
    // The last direct child, null without children (kept, so found at once); the number of
    // direct children.
    ZKNode* LastChild() const { return fLastChild; }
    unsigned int CountChildren() const;
    // This node and all its descendants.
    unsigned int CountNodesWithRChildren() const;
    // Whether node is this node or one of its descendants.
    bool FindNodeWithRChildren(const ZKNode* node) const;
    // Empties the array, then appends the direct children in order.
    void GrabChildren(ZKNodeArray* children) const;
    // The node after this one in the pre-order walk of top's sub-tree (children in order), or
    // null when the walk is over; this node must be top or one of its descendants.
    ZKNode* NextInRChildren(const ZKNode* top) const;
    // The node after this one's whole sub-tree in the same walk (its descendants skipped), or
    // null when the walk is over.
    ZKNode* NextAfterRChildren(const ZKNode* top) const;
    // The number of ancestors (0 for a top node), and whether it is n.
    unsigned int GetHierarchyLevel() const;
    bool HasHierarchyLevel(unsigned int n) const { return GetHierarchyLevel() == n; }

    // Class queries. A class A admits class B when B is A or derives from it.
    //
    // Whether some class of the null-terminated list (null: none) admits cls (null: false).
    static bool ListAdmits(const ZKClass* const* list, const ZKClass* cls);
    // The null-terminated list of classes the owned object authorises as children (its method
    // slot 4); null without an object.
    const ZKClass* const* GetObjectAuthoChildClasses() const;
    // The list exists and is not empty.
    bool CanAcceptChildren() const;
    // The class is not null and some authorised class admits it.
    bool CanAcceptChildrenOfClass(const ZKClass* cls) const;
    // Whether the candidates may be linked with this node as the target: modes 1 and 2 ask this
    // node, modes 3 and 4 its parent (none: refused), other modes are refused; the asked node
    // must authorise child classes, and every candidate (a node's object, an object) must have
    // a class that one of them admits. An empty set or a null class is refused.
    bool CanLinkWithNodes(const ZKNodeArray& nodes, ZKLinkMode mode) const;
    bool CanLinkWithObjects(const ZTObjectArray<ZKObject>& objects, ZKLinkMode mode) const;
    bool CanLinkWithObjectsOfClass(const ZKClassArray& classes, ZKLinkMode mode) const;
    bool CanLinkWithObjectsOfClass(const ZKClass* cls, ZKLinkMode mode) const;

    // Checks the invariants above on this node and its immediate neighbours (its kept last
    // child among them).
    bool CheckNodeLinks() const;
    // The node owns an object whose context is the given one.
    bool CheckNodeObject(const ZKContextObject* context) const;

    // Maps the identifier (non-positive refused) and then the parent, first-child, previous and
    // next link identifiers (with allowNonPositive) through the renumbering; then, for an object
    // that keeps node identifiers of its own (option 0x1), its method slot 20. The first failure
    // returns −694 (the identifiers already mapped stay mapped).
    int RenumberIDs(const ZKTreeRenum& renum, bool allowNonPositive);

    // Writes the "NODE" chunk: identifier, link identifiers (parent, previous and next negated
    // when negateLinks, for the top node of a saved sub-tree), a reserved 0, the object record
    // and zero bytes up to the next multiple of 8 of the file position. −693 without an object;
    // the file's or object model's status on failure. Into a history file (ZKHistoryFile) whose
    // chunk list is recording, the chunk's start is listed with the identifier.
    int WriteNodeToFile(ZKFile& file, bool negateLinks) const;
    // This node with negated links, then every descendant in pre-order with plain links; the
    // first failure stops the walk.
    int WriteNodeWithRChildrenToFile(ZKFile& file) const;
    // Re-reads the object in place from a "NODE" chunk of this node's identifier (−694 for
    // another, −693 without an object), under the chunk's bound as NewNodeFromFile reads it; a
    // record that runs past the chunk is −890. Links are not touched.
    int ReinitNodeFromFile(const ZKFile& file);
    // Whether the "NODE" chunk at the position holds this node's object as it is now, the
    // identifiers and links aside: re-reading it (ReinitNodeFromFile) would change nothing. False
    // without an object, and when the chunk cannot be read (the file's failure is logged).
    bool ObjectIsAsRecordedAt(const ZKFile& file, uint64_t position) const;
    // Writes "ID" when withID or when the object always carries it (option 0x2), then the
    // object's dictionary form. −693 without an object.
    int WriteNodeToDictionary(ZKDictionary& dictionary, bool withID) const;
    // The node's keys, then each child's recursive form in a fresh dictionary; the non-empty
    // ones go as an array under "SubObjects". A node whose object is kept out of dictionaries
    // (option 0x4) writes nothing and returns 0. The first failure stops and is returned. A
    // sub-tree with more than kMaxDictionaryLevels levels below the node is refused with −677,
    // logged, before anything is written: each level nests two containers, and the readers of
    // dictionary forms take no more than kZKValueMaxDepth.
    int WriteNodeWithRChildrenToDictionary(ZKDictionary& dictionary, bool withID) const;
    static constexpr unsigned int kMaxDictionaryLevels = 120;

private:
    // WriteNodeWithRChildrenToDictionary once the depth is known to be within the limit.
    int WriteWithRChildrenToDictionaryWithin(ZKDictionary& dictionary, bool withID) const;

    friend class ZKNodeAllocator;
    // Rebuilds pointers from link identifiers without touching them.
    friend class ZKNodeArray;

    // One change of this node's children: counted in ChildLinkChanges and logged.
    void CountChildLinkChange(const ZKNode* child, ZKNodeLinkKind kind);
    // A change of the parent's children that the log does not itemise; nothing for null.
    static void CountRelinked(ZKNode* parent);
    // The linking primitives without the kept links, for the operations that keep those
    // themselves at a lower cost.
    void RawSetSup(ZKNode* p);
    void RawSetSub(ZKNode* p);
    void RawSetPrev(ZKNode* p);
    void RawSetNext(ZKNode* p);
    // The kept parent of this node and of every node after it := the parent that its first
    // brother names, and that parent's kept last child := the last of them. A cycle of brother
    // pointers stops each walk once it closes.
    void RefreshBrothers();
    // The node whose authorised classes decide a link in the mode, or null when refused.
    const ZKNode* LinkTarget(ZKLinkMode mode) const;
    // Takes a free object: owner := this, context := context.
    void TakeObject(ZKObject* object, const ZKContextObject* context);

    // The record layout: the allocator first (a free record holds null there), the free list
    // chained through the next-brother slot.
    ZKNodeAllocator* fAllocator;
    ZKObject* fObject = nullptr;
    ZKNode* fSup = nullptr;
    ZKNode* fSub = nullptr;
    ZKNode* fPrev = nullptr;
    ZKNode* fNext = nullptr;
    ZKNodeID fID;
    ZKNodeID fSupID = kZKNullNodeID;
    ZKNodeID fSubID = kZKNullNodeID;
    ZKNodeID fPrevID = kZKNullNodeID;
    ZKNodeID fNextID = kZKNullNodeID;
    uint32_t fReserved = 0;
    ZKNodeNState fNState;
    // The kept links, in memory only (see above).
    ZKNode* fParent = nullptr;
    ZKNode* fLastChild = nullptr;
    uint32_t fChildLinkChanges = 0;
};
