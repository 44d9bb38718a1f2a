#pragma once

#include <cstdint>
#include <memory>

#include "kernel/containers/ZTArray.h"
#include "kernel/containers/ZTObjectArray.h"
#include "kernel/text/ZKString.h"
#include "kernel/threads/ZKIdlingClient.h"
#include "objects/plugin/ZKClassID.h"
#include "tree/core/ZTGarbage.h"
#include "tree/nodes/ZKNodeAllocator.h"
#include "tree/nodes/ZKNodeArray.h"
#include "tree/states/ZKTreeNState.h"

class ZKContextObject;
class ZKDictionary;
class ZKFile;
class ZKNodeIDArray;
class ZKObject;
class ZKTreeRenum;
class ZKTreeSel;
class ZKTreeSelCache;

// Construction flags of a tree.
inline constexpr unsigned int kZKTreeFlagReadOnly = 0x1;
// Every object removed by a delete goes through the deletion queue.
inline constexpr unsigned int kZKTreeFlagDeferredDeletion = 0x2;
// The dictionary forms the tree writes carry each node's "ID".
inline constexpr unsigned int kZKTreeFlagIDsInDictionaries = 0x4;
// Loads keep the identifiers they find instead of renumbering 1 … n (and write them as bit 2).
inline constexpr unsigned int kZKTreeFlagKeepIDs = 0x8;

// Above this next identifier the direct-access table is given up for good: its size follows the
// identifiers, not the node count.
inline constexpr ZKNodeID kZKTreeMaxDirectAccessID = 99999;
// The highest next identifier a command may ask for.
inline constexpr ZKNodeID kZKTreeMaxPreferedNextID = 90000;
// Countdown passes of an object in the deletion queue.
inline constexpr uint32_t kZKTreeDeletionPasses = 8;

// How the deletion queue deletes an object, and what keeps it waiting: its hold count.
struct _ZKObjectDeleter {
    static bool IsHeld(const ZKObject* object);
    static void Delete(ZKObject* object);
};

// One document's tree of graphic objects. It owns every node (in its allocator) and through them
// every object; gives out node identifiers (the root is 1; deleting never lowers the next one);
// finds nodes by identifier through a direct-access table while identifiers stay at most 99999,
// by binary search otherwise; loads and saves itself as an "ARND" chunk or a dictionary; checks
// its coherency; deletes selections at once or, for objects that other work may still touch,
// through a deletion queue counted down by idle passes; keeps the modified flag and the registry
// of the views that keep per-node state in it. Main thread only.
//
// Lifecycle: empty → filled by exactly one of InitDefault, InitFromBinFile, InitFromDictionary
// (each refuses a tree that has nodes with −699 and leaves the tree empty when it fails) →
// edited → destroyed. The tree is registered with the idle centre only while its deletion queue
// is not empty.
class ZKTree : public ZKIdlingClient {
public:
    // An empty tree with the construction flags; it makes its own context object.
    explicit ZKTree(unsigned int flags);
    // Destroys every node and deletes every object, queued ones included, then the context.
    ~ZKTree() override;

    // Deletes the current context object and owns the given one (not null); to be called before
    // any node exists, since objects keep pointing at the context they were given.
    void SetupCustomContextObject(ZKContextObject* context);
    // Raises the next identifier to id; −694, logged, for an id above 90000 or below the current
    // next identifier.
    int SetupPreferedNextNodeID(ZKNodeID id);

    // What the tree's collaborators read.
    //
    // Every node, strictly sorted by identifier, the root first.
    const ZKNodeArray& Nodes() const { return fNodes; }
    // The node array for the edits and the history, which add and remove nodes and then enter
    // them with UpdateDANodesWithAddedNodes / UpdateDANodesWithRemovedNodes.
    ZKNodeArray& LowNodes() { return fNodes; }
    ZKNodeAllocator& Allocator() { return fAllocator; }
    ZKTreeNState& NState() { return fNState; }
    const ZKTreeNState& NState() const { return fNState; }
    const ZKContextObject* Context() const { return fContext.get(); }
    // The identifier the next new node gets; 0 in an empty tree.
    ZKNodeID NextNodeID() const { return fNextID; }
    bool IsReadOnly() const { return fReadOnly; }
    // Closes the tree to every edit from now on (or opens it again): a tree that is filled
    // through the edits themselves, as a built document is, can only be made read-only once
    // filled. Nothing already done is undone.
    void SetReadOnly(bool readOnly) { fReadOnly = readOnly; }
    bool HasDeferredDeletion() const { return fDeferredDeletion; }
    bool WritesIDsInDictionaries() const { return fIDsInDictionaries; }
    bool KeepsIDs() const { return fKeepIDs; }
    bool IsDirectAccessInUse() const { return fDAInUse; }
    // A number no other tree of the process has had (unlike its address, which a later tree may
    // reuse): what a selection cache records of the tree it was copied from.
    uint64_t Serial() const { return fSerial; }
    // The name quoted in the tree's messages; the document sets it to its own.
    const ZKString& Name() const { return fName; }
    void SetName(const ZKString& name) { fName = name; }

    // Lookups.
    //
    // The node of the identifier, or null.
    ZKNode* GetNode(ZKNodeID id) const;
    // The nodes of the identifiers found, in the identifiers' order; true when every identifier
    // was found and the result is not empty.
    bool GetNodes(const ZKNodeIDArray& ids, ZKNodeArray* nodes) const;
    // The objects of the nodes found (with a non-zero mask, only objects of that class or a
    // subclass); true when every identifier gave an object and the result is not empty.
    bool GetObjects(const ZKNodeIDArray& ids, ZTObjectArray<ZKObject>* objects,
                    ZKClassQCast mask) const;
    // The node is not null and the lookup of its identifier gives that very node.
    bool IsOwnerOfNode(const ZKNode* node) const;
    // The object has an owner node that this tree owns.
    bool IsOwnerOfObject(const ZKObject* object) const;
    // Not empty and every entry owned.
    bool IsOwnerOfNodes(const ZKNodeArray& nodes) const;
    bool IsOwnerOfObjects(const ZTObjectArray<ZKObject>& objects) const;

    // Initialising, loading and saving.
    //
    // The root of the document type (InitTopRoot), the table switched on, then the coherency
    // check; −699 for a tree with nodes; on failure the tree is emptied again.
    int InitDefault(unsigned int documentType);
    // Makes the root folder ("_folder", no arguments) with the authorised classes of the
    // document type as node 1 and sets the next identifier to 2. −699 for a tree with nodes; the
    // object model's status when the folder cannot be made.
    int InitTopRoot(unsigned int documentType);
    // Clears the direct-access table and enters every node; the table stays off when the next
    // identifier is above 99999 or some identifier falls outside it (warning 603).
    void UpdateDANodesAfterInit();
    // Loads the tree from the "ARND" chunk at the file's position: the nodes sorted, renumbered
    // 1 … n unless the tree keeps identifiers (the mapping copied into renum when given), the
    // next identifier after the last, the links rebuilt, the table rebuilt, then the coherency
    // check. −699 for a tree with nodes; a link identifier below 0 gives −694. On any failure
    // every node and object read is deleted, renum is cleared and the status returned.
    int InitFromBinFile(const ZKFile& file, ZKTreeRenum* renum);
    // Writes every node in identifier order as one "ARND" chunk with plain links.
    int WriteToBinFile(ZKFile& file) const;
    // Loads the tree from its dictionary form: a fresh root folder for the document type (the
    // dictionary's own root entries are not read), the nodes under "SubObjects" as its
    // descendants, then as the binary load.
    int InitFromDictionary(const ZKDictionary& dictionary, unsigned int documentType,
                           ZKTreeRenum* renum);
    // Empties the dictionary and writes the root with all its descendants in the dictionary
    // form, with identifiers when the tree's flags ask for them; −1 for an empty tree.
    int WriteToDictionary(ZKDictionary* dictionary) const;

    // Deletion and idling.
    //
    // Deletes the selection's nodes with their sub-trees: −691 for a read-only tree, −688 for an
    // empty selection, −690 for a selection of another tree or naming a node this tree does not
    // own (nothing is deleted then). Each object is detached; with deferred deletion (the tree's
    // or the object's option 0x8) it is marked waiting (flag 0x20) and queued, and the tree
    // registers for idle passes; otherwise it is deleted through its class. The nodes are taken
    // out of the array and the table and destroyed. The next identifier is unchanged. 0.
    int DoTreeSelDelete(const ZKTreeSel& selection);
    // DoTreeSelDelete of one node the tree owns (−690 otherwise; −691 when read-only).
    int rDoTreeSelDelete(ZKNode* node);
    // One pass of the deletion queue; unregisters from the idle centre once it is empty.
    void DoIdling() override;
    // Deletes every queued object at once and unregisters; their number.
    unsigned int ForcePurge();
    // The number of objects waiting in the deletion queue.
    size_t CountPendingDeletions() const { return fGarbage.Count(); }

    // Edits that copy, move and add nodes (ZKTreeEdits.cpp).
    //
    // Each refuses in the order given, before it changes anything, and hands its result through
    // out, which is the null tree-sel first and is filled only on success. A link mode is one of
    // the four, a target a node of this tree. Where a selection is written, moved or duplicated,
    // its top nodes are (ZKNodeArray::GrabTopNodes): repeats and nodes inside another selected
    // node's sub-tree go along with that node once, in the selection's order.
    //
    // Writes the selection's top nodes with their sub-trees into the cache, cleared first, and
    // records their classes, their number, their common base class and the selection's tree.
    // The selection may belong to another tree. −688 for an empty selection; on any failure the
    // cache is cleared again and the status returned.
    int WriteTreeSelToCache(ZKTreeSelCache* cache, const ZKTreeSel& selection) const;
    // Reads the cache's nodes back as new nodes with identifiers from the next one on, and links
    // their top nodes, in the cached order, at the target with the mode; out is the top nodes.
    // −691 read-only; −688 empty cache; −685 no target; −683 no link mode; −690 a target of
    // another tree. Before anything is linked: −694 when the cached identifiers or links do not
    // make whole sub-trees under the cached top nodes, −681 when a cached node's class is not
    // admitted by its cached parent or a top node's by the target. Node references that objects
    // keep follow the new identifiers; one to a node outside the copy stays only when the cache
    // was copied from this tree and that node is still in it, else it becomes 0 (an object that
    // refuses that fails the read with −694). Object-model and file errors pass through. On any
    // failure every node read is deleted with its object: the tree is as it was.
    int ReadAndLinkTreeSelFromCache(ZKTreeSel* out, const ZKTreeSelCache& cache, ZKNode* target,
                                    ZKLinkMode mode);
    // Copies of the selection's top nodes with their sub-trees, written and read back through a
    // cache, linked at the target with the mode; out is the copies' top nodes. The selection may
    // belong to another tree (a copy between documents). −691 read-only; −685 no target; −683 no
    // link mode; −688 empty selection; −690 a target of another tree; −681 the target does not
    // admit the selection; then as ReadAndLinkTreeSelFromCache.
    int DoTreeSelCopyTo(ZKTreeSel* out, const ZKTreeSel& selection, ZKNode* target,
                        ZKLinkMode mode);
    // A copy of each top node with its sub-tree right after it; out is every copy, in order.
    // −691 read-only; −688 empty selection; −690 a selection of another tree; −681 a top node
    // without parent (the root). All or nothing: a failure takes back the copies already made.
    int DoTreeSelDuplicate(ZKTreeSel* out, const ZKTreeSel& selection);
    // The cache read back after each node of the targets that admits it (ZKTreeSelCache::
    // CanLink after it), in order; nodes that do not admit it are passed over. out is every top
    // node pasted. −691 read-only; −688 no target node; −690 targets of another tree. All or
    // nothing: a failure takes back the pastes already made.
    int DoTreeSelMultiCopy(ZKTreeSel* out, const ZKTreeSel& targets, const ZKTreeSelCache& cache);
    // Whether the selection may move to the target with the mode, adjusting both: false for no
    // mode, no target, a read-only tree, an empty selection or one (or a target) of another
    // tree, or a target inside a selected node's sub-tree. A target that is not selected is
    // kept; a selected one gives, for modes 3 and 4 only, its first next brother that is not
    // selected (mode 3), else its first previous one (mode 4), else its parent (mode 1), else
    // false. Both outputs are cleared first and set only when the answer is true.
    bool CanTreeSelMove(const ZKTreeSel& selection, ZKNode** target, ZKLinkMode* mode) const;
    // Moves the selection's top nodes, in order, to the target with the mode; identifiers stay.
    // out is the moved nodes. −691 read-only; −685 no target; −683 no link mode; −688 empty
    // selection; −690 a selection or target of another tree; −681 the target does not admit the
    // selection, or lies inside it (CanTreeSelMove adjusts a selected target first).
    int DoTreeSelMove(ZKTreeSel* out, const ZKTreeSel& selection, ZKNode* target, ZKLinkMode mode);
    // New nodes owning the objects, in order, with identifiers from the next one on, linked at
    // the target with the mode; out is the new nodes and *first (when given, null until then)
    // the first of them. −691 read-only; −685 no target; −683 no link mode; −682 no objects;
    // −690 a target of another tree; −681 the target does not admit them; −692 an object that
    // already has a node (one given twice included): the nodes made are taken back and every
    // object stays the caller's.
    int DoTreeSelAddNewObjects(ZKTreeSel* out, ZKNode** first, ZKNode* target, ZKLinkMode mode,
                               const ZTObjectArray<ZKObject>& objects);

    // Taking back an edit that added nodes, for the edits here and for callers that must undo a
    // creation they could not record. New nodes always take identifiers above every other, so
    // they are the array's last entries until something else is added.
    //
    // The node count and the next identifier now.
    struct EditMark {
        size_t nodeCount;
        ZKNodeID nextID;
    };
    EditMark MarkEdit() const { return {fNodes.size(), fNextID}; }
    // Unlinks and deletes the nodes added since the mark (their neighbours join again as they
    // were) and gives the next identifier back. Their objects are deleted, or with keepObjects
    // detached and left to whoever handed them in.
    void TakeBackEdit(const EditMark& mark, bool keepObjects = false);

    // Links the nodes again by their link identifiers (three per node: parent, previous and
    // next, as ZKNodeArray::GrabNodeLinkIDs gives them), taking them out of where they are
    // first: how a move is taken back. Nothing changes unless there are three identifiers per
    // node, none negative (−1), each naming a node of the tree or none (−694).
    int RelinkNodes(const ZKNodeArray& nodes, const ZKNodeIDArray& links);

    // Modified flag.
    //
    // True when the tree's flag is set; otherwise true (and the flag set) when some object
    // carries its own modified flag.
    bool IsSomeObjectModified();
    // With the tree's flag set or force: clears it and every object's modified flag.
    void ResetAllObjectsModifiedFlag(bool force);

    // Coherency: 0, or −698 logged with the tree's name and the first failure's detail. An empty
    // tree passes. In order: nodes strictly sorted; first identifier 1; every node's links; the
    // top node without parent or brothers; the top node's sub-tree holds exactly every node (a
    // walk bounded by the node count); every object attached with the tree's context; the last
    // identifier below the next; the direct-access table (while on); every object admitted by
    // its parent's.
    int CheckTreeCoherency() const;
    // What the edits run after each change: CheckTreeCoherency in the sanitizer builds, where a
    // broken edit should stop the test that made it, and 0 elsewhere, where it would cost a walk
    // of the whole tree per edit.
    int CheckTreeCoherencyDebug() const {
#ifdef ZONO_TREE_DEBUG_CHECKS
        return CheckTreeCoherency();
#else
        return 0;
#endif
    }
    // Logs −698 "Tree \"%s\" bad coherency%s" with the tree's name and the detail; −698.
    int LogBadCoherency(const char* detail) const;
    // The table's stage alone: 0 while the table is off.
    int CheckDANodesCoherency() const;
    // The authorised-classes stage alone: each node's children walked once; children that
    // outnumber the other nodes (links in a cycle) fail as a bad nodes count.
    int CheckAuthoChildClasses() const;

    // Table maintenance after the edits and the history added or removed nodes (nothing while
    // the table is off or the array is empty): added nodes are entered in a table sized to the
    // next identifier + 1; removed ones are cleared. The table is switched off for good, with
    // warning 603, once the next identifier passes 99999 or an identifier falls outside it.
    void UpdateDANodesWithAddedNodes(const ZKNodeArray& nodes);
    void UpdateDANodesWithRemovedNodes(const ZKNodeArray& nodes);

private:
    // Steps after the nodes were read: sort, renumber, relink, table, coherency.
    int FinishLoad(ZKTreeRenum* renum);
    // Deletes every node and object and clears the table; for failed loads.
    void ClearAfterFailure(ZKTreeRenum* renum);
    // Detaches the objects of the node and its descendants, deleting or queueing each.
    void DetachRChildrenObjects(ZKNode* top);
    // Takes the nodes without an object out of the array and the table and destroys them.
    void DestroyEmptiedNodes();
    void SwitchOffDirectAccess();
    // Sizes the table to the next identifier + 1 and enters the nodes; switches it off when the
    // next identifier passes the cap or a node falls outside.
    void EnterDANodes(const ZKNodeArray& nodes);
    // The nodes read from a cache, sorted, renumbered from the next identifier and relinked
    // among themselves, checked and linked at the target; tops holds their top nodes.
    int LinkReadNodes(ZKTreeSel* out, ZKNodeArray& nodes, ZKNodeArray& tops,
                      const ZKTreeSelCache& cache, ZKNode* target, ZKLinkMode mode);
    // Appends new nodes (identifiers above every other) and links the chain of tops.
    void AddLinkedNodes(const ZKNodeArray& nodes, const ZKNodeArray& tops, ZKNode* target,
                        ZKLinkMode mode);
    // The top node's sub-tree holds exactly the array's nodes; false as soon as the walk meets
    // more nodes than the array has.
    bool CountsAllNodesFromTop() const;

    uint64_t fSerial;
    bool fReadOnly;
    bool fDeferredDeletion;
    bool fIDsInDictionaries;
    bool fKeepIDs;
    bool fModified = false;
    bool fDAInUse = false;
    ZKNodeArray fNodes;
    ZTArray<ZKNode*> fDANodes;
    ZKNodeAllocator fAllocator;
    ZKTreeNState fNState;
    std::unique_ptr<ZKContextObject> fContext;
    ZKNodeID fNextID = kZKNullNodeID;
    ZTGarbage<ZKObject*, _ZKObjectDeleter, kZKTreeDeletionPasses> fGarbage;
    ZKString fName;
};
