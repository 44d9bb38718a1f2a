/*
 * Keeps one document's nodes in an array sorted by identifier, beside an optional table indexed by
 * identifier that makes lookups direct. An initialiser or loader fills the array, and FinishLoad
 * turns freshly read nodes into a linked, numbered tree before the coherency check runs. Deletion
 * works in two stages: objects are detached and then deleted or queued, after which the nodes left
 * without an object are dropped from array and table. Array, table and next identifier must change
 * together, because lookups, ownership tests and the coherency check all rely on their agreement.
 */
#include "tree/core/ZKTree.h"

#include <utility>
#include <vector>

#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/values/ZKDictionary.h"
#include "objects/context/ZKContextObject.h"
#include "objects/folders/ZKObjectFolderRoot.h"
#include "objects/plugin/ZKObject.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeIDArray.h"
#include "tree/nodes/ZKTreeRenum.h"
#include "tree/nodes/ZKTreeStatus.h"
#include "tree/selections/ZKTreeSel.h"

namespace {

constexpr size_t kNodesReserve = 254;
constexpr size_t kGarbageReserve = 20;
// A dictionary load prepares one full block of node records at once.
constexpr unsigned int kDictionaryLoadRecords = 240;

// Incremented before use, so the first tree gets serial 1 and no tree gets 0. It is a plain
// counter, so trees must be constructed on one thread.
uint64_t sTreeSerials = 0;

}  // namespace

bool _ZKObjectDeleter::IsHeld(const ZKObject* object) {
    return object->HoldCount() >= 1;
}

// Same call as the immediate branch of DetachRChildrenObjects, so queued and unqueued objects end
// the same way.
void _ZKObjectDeleter::Delete(ZKObject* object) {
    ZKClass::DeleteObject(object);
}

// The keep-IDs flag also turns on identifiers in dictionaries: flags 0x8 sets both
// fIDsInDictionaries and fKeepIDs, while 0x4 sets only the first. fNState is built from fNodes, so
// fNodes must stay declared before it in the class.
ZKTree::ZKTree(unsigned int flags)
    : ZKIdlingClient("ZKTree", false),
      fSerial(++sTreeSerials),
      fReadOnly((flags & kZKTreeFlagReadOnly) != 0),
      fDeferredDeletion((flags & kZKTreeFlagDeferredDeletion) != 0),
      fIDsInDictionaries((flags & (kZKTreeFlagIDsInDictionaries | kZKTreeFlagKeepIDs)) != 0),
      fKeepIDs((flags & kZKTreeFlagKeepIDs) != 0),
      fNState(fNodes),
      fContext(std::make_unique<ZKContextObject>(this)),
      fGarbage(kGarbageReserve) {
    fNodes.reserve(kNodesReserve);
}

// Both steps run in the body because members, the context and the allocator among them, are
// destroyed only after it ends. The purge covers objects that earlier deletes detached from their
// nodes, which deleting the nodes no longer reaches.
ZKTree::~ZKTree() {
    fNodes.DeleteAllNodes(true);
    ForcePurge();
}

void ZKTree::SetupCustomContextObject(ZKContextObject* context) {
    fContext.reset(context);
}

// With a next identifier of 10, the values 10 to 90000 are accepted and 9 is refused, since a
// lower value could hand out an identifier already used. The table is not resized here; GetNode's
// bounds test covers the gap until nodes are entered. InitTopRoot and FinishLoad overwrite the
// value, so it has to be set after filling the tree.
int ZKTree::SetupPreferedNextNodeID(ZKNodeID id) {
    if (id > kZKTreeMaxPreferedNextID || id < fNextID) {
        return ZKLogError(kZKErrTreeBadNodeID,
                          "Can't setup the next object-ID to %d, it must be in range [%d;%d]", id,
                          fNextID, kZKTreeMaxPreferedNextID);
    }
    fNextID = id;
    return 0;
}

ZKNode* ZKTree::GetNode(ZKNodeID id) const {
    // The binary search depends on fNodes being sorted by identifier, so anything that adds nodes
    // must keep that order.
    if (!fDAInUse) return fNodes.BSearchNodeByID(id);
    // The sign is tested before the cast, as a negative identifier would otherwise become a huge
    // index.
    if (id < 0 || static_cast<size_t>(id) >= fDANodes.size()) return nullptr;
    return fDANodes[static_cast<size_t>(id)];
}

bool ZKTree::GetNodes(const ZKNodeIDArray& ids, ZKNodeArray* nodes) const {
    nodes->clear();
    bool all = true;
    for (ZKNodeID id : ids) {
        if (ZKNode* node = GetNode(id)) {
            nodes->push_back(node);
        } else {
            all = false;
        }
    }
    return all && !nodes->empty();
}

bool ZKTree::GetObjects(const ZKNodeIDArray& ids, ZTObjectArray<ZKObject>* objects,
                        ZKClassQCast mask) const {
    objects->clear();
    bool all = true;
    for (ZKNodeID id : ids) {
        const ZKNode* node = GetNode(id);
        ZKObject* object = node != nullptr ? node->Object() : nullptr;
        if (object == nullptr) {
            all = false;
        } else if (mask == 0 || object->IsKindOf(mask)) {
            objects->push_back(object);
        }
    }
    return all && !objects->empty();
}

bool ZKTree::IsOwnerOfNode(const ZKNode* node) const {
    // Comparing pointers matters because identifiers repeat between trees: node 5 of another tree
    // finds this tree's own node 5, or null, and is refused.
    return node != nullptr && GetNode(node->ID()) == node;
}

bool ZKTree::IsOwnerOfObject(const ZKObject* object) const {
    return object != nullptr && IsOwnerOfNode(object->Node());
}

bool ZKTree::IsOwnerOfNodes(const ZKNodeArray& nodes) const {
    if (nodes.empty()) return false;
    for (const ZKNode* node : nodes) {
        if (!IsOwnerOfNode(node)) return false;
    }
    return true;
}

bool ZKTree::IsOwnerOfObjects(const ZTObjectArray<ZKObject>& objects) const {
    if (objects.empty()) return false;
    for (const ZKObject* object : objects) {
        if (!IsOwnerOfObject(object)) return false;
    }
    return true;
}

int ZKTree::InitDefault(unsigned int documentType) {
    if (!fNodes.empty()) return kZKErrTreeAlreadyInit;
    int status = InitTopRoot(documentType);
    if (status == 0) {
        // Done before the check so that the check also compares the table with the node array.
        UpdateDANodesAfterInit();
        status = CheckTreeCoherency();
    }
    if (status != 0) ClearAfterFailure(nullptr);
    return status;
}

int ZKTree::InitTopRoot(unsigned int documentType) {
    if (!fNodes.empty()) return kZKErrTreeAlreadyInit;
    auto* root = ZKNew<ZKObjectFolderRoot>("%s", "");
    if (root == nullptr) return ZKClass::GetErrorNew();
    root->SetupRootAuthoChildClassesFromDocumentType(documentType);
    ZKNode* node = ZKNode::NewNodeWithObject(fAllocator, fContext.get(), kZKRootNodeID, root);
    if (node == nullptr) {
        // No node has taken the root object over at this point, so it must be deleted here.
        ZKClass::DeleteObject(root);
        return ZKNode::sErrorNew;
    }
    fNodes.push_back(node);
    fNextID = kZKRootNodeID + 1;
    return 0;
}

void ZKTree::UpdateDANodesAfterInit() {
    fDANodes.clear();
    fDAInUse = true;
    EnterDANodes(fNodes);
}

void ZKTree::UpdateDANodesWithAddedNodes(const ZKNodeArray& nodes) {
    if (!fDAInUse || nodes.empty()) return;
    EnterDANodes(nodes);
}

// The table gets one slot per identifier from 0 to fNextID: a next identifier of 2 gives three
// slots, with the root in slot 1. At 99999 the table is still kept, with 100000 slots; at 100000
// it is dropped and lookups fall back to binary search.
void ZKTree::EnterDANodes(const ZKNodeArray& nodes) {
    if (fNextID > kZKTreeMaxDirectAccessID) {
        SwitchOffDirectAccess();
        return;
    }
    fDANodes.resize(static_cast<size_t>(fNextID) + 1, nullptr);
    for (ZKNode* node : nodes) {
        if (node->ID() < 0 || static_cast<size_t>(node->ID()) >= fDANodes.size()) {
            SwitchOffDirectAccess();
            return;
        }
        fDANodes[static_cast<size_t>(node->ID())] = node;
    }
}

void ZKTree::UpdateDANodesWithRemovedNodes(const ZKNodeArray& nodes) {
    if (!fDAInUse || nodes.empty()) return;
    for (const ZKNode* node : nodes) {
        if (node->ID() < 0 || static_cast<size_t>(node->ID()) >= fDANodes.size()) {
            SwitchOffDirectAccess();
            return;
        }
        fDANodes[static_cast<size_t>(node->ID())] = nullptr;
    }
}

void ZKTree::SwitchOffDirectAccess() {
    // Swapping with an empty temporary releases the table's memory, which clearing it might keep.
    ZTArray<ZKNode*>().swap(fDANodes);
    // From here both update methods return at once, so later edits do not bring the table back;
    // UpdateDANodesAfterInit is what sets this to true.
    fDAInUse = false;
    ZKLogWarning(kZKWarnTreeNoDirectAccess, "Tree \"%s\" can't use direct-access nodes anymore",
                 fName.c_str());
}

int ZKTree::InitFromBinFile(const ZKFile& file, ZKTreeRenum* renum) {
    if (!fNodes.empty()) return kZKErrTreeAlreadyInit;
    int status = fNodes.InitNodesFromFile(file, 1, fAllocator, fContext.get());
    if (status == 0) status = FinishLoad(renum);
    if (status != 0) ClearAfterFailure(renum);
    return status;
}

int ZKTree::WriteToBinFile(ZKFile& file) const {
    return fNodes.WriteNodesToFile(file, false);
}

int ZKTree::InitFromDictionary(const ZKDictionary& dictionary, unsigned int documentType,
                               ZKTreeRenum* renum) {
    if (!fNodes.empty()) return kZKErrTreeAlreadyInit;
    fAllocator.ExpandMemory(kDictionaryLoadRecords);
    int status = InitTopRoot(documentType);
    if (status == 0) {
        status = fNodes.InitNodesWithRChildrenFromDico(dictionary, fAllocator, fContext.get(),
                                                       fNextID, true);
    }
    if (status == 0) status = FinishLoad(renum);
    if (status != 0) ClearAfterFailure(renum);
    return status;
}

int ZKTree::WriteToDictionary(ZKDictionary* dictionary) const {
    // Cleared before the test below, so an empty tree also leaves the dictionary empty.
    dictionary->Clear();
    if (fNodes.empty()) return kZKErrGeneric;
    return fNodes.front()->WriteNodeWithRChildrenToDictionary(*dictionary, fIDsInDictionaries);
}

// The order matters: links are still identifiers here, so renumbering comes before relinking, and
// the next identifier must be known before the table is sized from it. Nodes 1, 5 and 9 become 1,
// 2 and 3, the next identifier is 4 and the table has five slots. Errors return midway with the
// nodes still in the array; the loaders then call ClearAfterFailure.
int ZKTree::FinishLoad(ZKTreeRenum* renum) {
    if (!fNodes.IsStrictlySortedByID()) fNodes.SortByID();
    // Negative link identifiers belong to saved sub-trees, never to a whole tree: a node with
    // one would keep a dangling link that the next save writes again.
    for (const ZKNode* node : fNodes) {
        if (node->SupID() < 0 || node->SubID() < 0 || node->PrevID() < 0 || node->NextID() < 0) {
            return kZKErrTreeBadNodeID;
        }
    }
    if (!fKeepIDs) {
        ZKNodeIDArray ids;
        fNodes.GrabNodeIDs(&ids);
        ZKTreeRenum mapping(ids, true, kZKRootNodeID);
        if (!mapping.IsIdentity()) {
            if (int err = fNodes.RenumberIDs(mapping, false)) return err;
        }
        // Reached only when the tree renumbers, and also for an identity mapping. With kept
        // identifiers, renum stays as the caller passed it.
        if (renum != nullptr) renum->Assign(mapping);
    }
    fNextID = fNodes.GetNextAvailableNodeID();
    fNodes.RelinkNodesFromLinkIDs();
    UpdateDANodesAfterInit();
    return CheckTreeCoherency();
}

// Brings the tree back to having no nodes, no table and a null next identifier, so an initialiser
// can be called on it again.
void ZKTree::ClearAfterFailure(ZKTreeRenum* renum) {
    fNodes.DeleteAllNodes(true);
    ZTArray<ZKNode*>().swap(fDANodes);
    fDAInUse = false;
    fNextID = kZKNullNodeID;
    if (renum != nullptr) renum->Clear();
}

int ZKTree::DoTreeSelDelete(const ZKTreeSel& selection) {
    if (fReadOnly) return kZKErrTreeReadOnly;
    if (selection.IsEmpty()) return kZKErrTreeEmptySelection;
    // Every node is checked before the first one is unlinked, so a refusal leaves the tree
    // untouched.
    if (selection.Tree() != this || !IsOwnerOfNodes(selection.Nodes())) {
        return kZKErrTreeOtherTree;
    }
    for (ZKNode* node : selection.Nodes()) {
        node->Unlink();
        DetachRChildrenObjects(node);
    }
    // Nodes are destroyed only after the whole loop, because a selection may hold a node and its
    // descendant: the descendant's pointer must still be valid when its turn comes.
    DestroyEmptiedNodes();
    return 0;
}

int ZKTree::rDoTreeSelDelete(ZKNode* node) {
    if (fReadOnly) return kZKErrTreeReadOnly;
    // A null node also fails this test and gives the other-tree error.
    if (!IsOwnerOfNode(node)) return kZKErrTreeOtherTree;
    node->Unlink();
    DetachRChildrenObjects(node);
    DestroyEmptiedNodes();
    return 0;
}

// Nodes stay allocated and linked below top, since the walk still needs their links to go on. A
// node left without an object is what DestroyEmptiedNodes later recognises as deleted.
void ZKTree::DetachRChildrenObjects(ZKNode* top) {
    for (ZKNode* node = top; node != nullptr; node = node->NextInRChildren(top)) {
        ZKObject* object = node->DetachOwnedObject();
        // Happens when an ancestor earlier in the selection has already emptied this node.
        if (object == nullptr) continue;
        if (fDeferredDeletion || (object->Options() & kZKObjectOptionDeferredDelete) != 0) {
            object->SetFlags(kZKObjectFlagDeletePending, true);
            fGarbage.Push(object);
            GiveMeIdling(true);
        } else {
            ZKClass::DeleteObject(object);
        }
    }
}

// Compacts the array in place: kept never runs ahead of the read position, and survivors keep
// their order, so the array stays sorted. With nodes 1, 2, 3 and 4 and node 3 emptied, it becomes
// 1, 2, 4 and kept ends at 3.
void ZKTree::DestroyEmptiedNodes() {
    ZKNodeArray emptied;
    size_t kept = 0;
    for (ZKNode* node : fNodes) {
        if (node->Object() != nullptr) {
            fNodes[kept++] = node;
        } else {
            emptied.push_back(node);
        }
    }
    fNodes.resize(kept);
    // Must precede the destruction below, because it reads each node's identifier to find its
    // slot.
    UpdateDANodesWithRemovedNodes(emptied);
    // The objects were detached earlier and may be waiting in the queue, so only the nodes go.
    emptied.DeleteAllNodes(false);
}

void ZKTree::DoIdling() {
    fGarbage.DoIdling();
    // Held objects can stay queued over many passes, so registration ends only when the queue is
    // empty.
    if (fGarbage.IsEmpty()) GiveMeIdling(false);
}

unsigned int ZKTree::ForcePurge() {
    const unsigned int count = fGarbage.ForcePurge();
    GiveMeIdling(false);
    return count;
}

// A true answer is remembered in fModified, so later calls skip the scan and stay true until
// ResetAllObjectsModifiedFlag, even if the object's own flag is cleared meanwhile.
bool ZKTree::IsSomeObjectModified() {
    if (fModified) return true;
    for (const ZKNode* node : fNodes) {
        if (node->Object() != nullptr && node->Object()->IsModified()) {
            fModified = true;
            return true;
        }
    }
    return false;
}

void ZKTree::ResetAllObjectsModifiedFlag(bool force) {
    // Object flags that IsSomeObjectModified has not yet picked up leave fModified false, so force
    // is needed to clear those.
    if (!fModified && !force) return;
    fModified = false;
    for (const ZKNode* node : fNodes) {
        if (node->Object() != nullptr) node->Object()->SetModified(false);
    }
}

int ZKTree::LogBadCoherency(const char* detail) const {
    return ZKLogError(kZKErrTreeBadCoherency, "Tree \"%s\" bad coherency%s", fName.c_str(), detail);
}

// The array must not be empty, as the walk starts from its front; CheckTreeCoherency returns
// earlier for an empty tree.
bool ZKTree::CountsAllNodesFromTop() const {
    // Depth first through first children and next brothers only, with an explicit stack: a
    // cycle makes the walk meet more nodes than there are and stops it.
    std::vector<const ZKNode*> pending{fNodes.front()};
    size_t count = 0;
    while (!pending.empty()) {
        const ZKNode* node = pending.back();
        pending.pop_back();
        if (++count > fNodes.size()) return false;
        if (node->Next() != nullptr) pending.push_back(node->Next());
        if (node->Sub() != nullptr) pending.push_back(node->Sub());
    }
    // A smaller count means some nodes in the array cannot be reached from the top.
    return count == fNodes.size();
}

// Each stage leans on the ones before it: sorting makes the front the lowest identifier and the
// back the highest, and checked links make the walks meaningful. The first failure ends the check.
int ZKTree::CheckTreeCoherency() const {
    if (fNodes.empty()) return 0;
    if (!fNodes.IsStrictlySortedByID()) {
        return LogBadCoherency(" (Nodes are not sorted by ID or contains duplicates)");
    }
    const ZKNode* top = fNodes.front();
    if (top->ID() != kZKRootNodeID) return LogBadCoherency(" (Top-root ID is not equal to 1)");
    // Before any walk, the top node must really be the top: a parent or a brother would let the
    // walks below run in a cycle.
    if (!fNodes.CheckNodesLinks() || top->Sup() != nullptr || top->Prev() != nullptr ||
        top->Next() != nullptr || top->SupID() != kZKNullNodeID || top->PrevID() != kZKNullNodeID ||
        top->NextID() != kZKNullNodeID) {
        return LogBadCoherency(" (Can't link correctly nodes)");
    }
    if (!CountsAllNodesFromTop()) return LogBadCoherency(" (Bad nodes count)");
    if (!fNodes.CheckNodesObject(fContext.get())) {
        return LogBadCoherency(" (Some objects don't have the well tree-owner)");
    }
    // With the array sorted, testing the last node is enough to show that the next identifier is
    // above all those in use.
    if (fNodes.back()->ID() >= fNextID) return LogBadCoherency(" (Bad current nodeID)");
    if (int err = CheckDANodesCoherency()) return err;
    return CheckAuthoChildClasses();
}

int ZKTree::CheckDANodesCoherency() const {
    if (!fDAInUse) return 0;
    for (ZKNode* node : fNodes) {
        if (GetNode(node->ID()) != node) {
            return LogBadCoherency(" (Bad synchro with direct-access nodes)");
        }
    }
    // The loop above proves that each node is in its slot, but not that other slots are empty. An
    // entry left behind for a removed node shows up only in this count.
    size_t entries = 0;
    for (const ZKNode* node : fDANodes) entries += node != nullptr ? 1 : 0;
    if (entries != fNodes.size()) return LogBadCoherency(" (Bad count of direct-access nodes)");
    return 0;
}

int ZKTree::CheckAuthoChildClasses() const {
    // Each parent's list once, then its children in one walk. A tree has one child fewer than
    // nodes: more steps than that can only come from links that run in a cycle.
    size_t steps = 0;
    for (const ZKNode* parent : fNodes) {
        if (parent->Sub() == nullptr) continue;
        const ZKClass* const* list = parent->GetObjectAuthoChildClasses();
        for (const ZKNode* child = parent->Sub(); child != nullptr; child = child->Next()) {
            // Four nodes allow three steps, and a fourth fails. The method can be called on its
            // own, so it keeps its own bound instead of relying on CountsAllNodesFromTop.
            if (++steps >= fNodes.size()) return LogBadCoherency(" (Bad nodes count)");
            if (child->Object() == nullptr || !ZKNode::ListAdmits(list, child->Object()->Class())) {
                return LogBadCoherency(" (Some objects are not authorized by their parent)");
            }
        }
    }
    return 0;
}
