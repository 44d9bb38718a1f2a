// The tree's edits that copy, move and add nodes.
#include <unordered_set>
#include <utility>

#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileTyped.h"
#include "objects/plugin/ZKClassArray.h"
#include "objects/plugin/ZKObject.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeIDArray.h"
#include "tree/nodes/ZKTreeRenum.h"
#include "tree/nodes/ZKTreeStatus.h"
#include "tree/selections/ZKTreeSel.h"
#include "tree/selections/ZKTreeSelCache.h"

namespace {

// The load flags of objects read back from a cache.
constexpr unsigned int kCacheLoadFlags = 3;

// The test is a range, so a mode counts as a link mode only while its value lies from
// kZKLinkModeFirstChild through kZKLinkModeAfter. A mode added to the enumeration has to respect
// that.
bool IsLinkMode(ZKLinkMode mode) {
    return mode >= kZKLinkModeFirstChild && mode <= kZKLinkModeAfter;
}

// The refusals of the edits that link at a target, in their order: 0 or the first status.
int CheckLinkTarget(const ZKNode* target, ZKLinkMode mode) {
    if (target == nullptr) return kZKErrTreeNoTarget;
    if (!IsLinkMode(mode)) return kZKErrTreeNoLinkMode;
    return 0;
}

using NodeSet = std::unordered_set<const ZKNode*>;

// Binary content: the top identifiers, then the "ARND" chunk. The nodes come out sorted by
// their cached identifiers, and the tops are found among them.
int ReadBinaryContent(const ZKFile& file, ZKNodeAllocator& allocator,
                      const ZKContextObject* context, ZKNodeArray* nodes, ZKNodeArray* tops) {
    // One cache can be read several times, as DoTreeSelMultiCopy does for its targets, so each
    // read goes back to the start.
    if (int err = file.SetPos(0)) return err;
    uint32_t count = 0;
    if (int err = ZKFileReadUInt32(file, &count)) return err;
    // The count sizes nothing before the stream is known to hold that many identifiers.
    if (int err = ZKFileCheckBytesLeft(file, count * 4ull)) return err;
    // The check above multiplies in 64 bits. A count of 0x40000000 then asks for 4294967296 bytes,
    // where a 32-bit product would wrap to 0 and let this allocation through.
    ZKNodeIDArray ids(count);
    for (ZKNodeID& id : ids) {
        if (int err = ZKFileReadZKNodeID(file, &id)) return err;
    }
    // The nodes are read from where the identifiers end, so all of those must have been consumed
    // first. On an error from here on, whatever nodes holds is left to
    // ReadAndLinkTreeSelFromCache, which deletes it.
    if (int err = nodes->InitNodesFromFile(file, kCacheLoadFlags, allocator, context)) return err;
    nodes->SortByID();
    // Strict order after the sort also rules out repeats: 5, 7, 7 is refused. Each top identifier
    // can then match one node at most.
    if (!nodes->IsStrictlySortedByID()) return kZKErrTreeBadNodeID;
    return tops->FillWithNodesOfID(ids, *nodes);
}

// The nodes read from a cache make whole sub-trees under the tops and nothing else: every node
// has consistent links, only the tops may link outside (negative identifiers) and they have no
// parent or brother among the nodes but each other when chained, each top comes once, and the
// walks down from the tops meet every node exactly once.
bool IsWholeSubTrees(const ZKNodeArray& nodes, const ZKNodeArray& tops, bool chained) {
    // A repeated top shrinks the set: A, B, A gives 2 entries against 3 in the array.
    const NodeSet topSet(tops.begin(), tops.end());
    if (topSet.size() != tops.size()) return false;
    for (size_t i = 0; i < tops.size(); ++i) {
        const ZKNode* top = tops[i];
        // For chained tops A, B, C, the middle one must have A before it and C after it, while A
        // has nothing before and C nothing after. Unchained tops must have no brother pointers at
        // all.
        const ZKNode* expectedNext = chained && i + 1 < tops.size() ? tops[i + 1] : nullptr;
        const ZKNode* expectedPrev = chained && i > 0 ? tops[i - 1] : nullptr;
        if (top->Sup() != nullptr || top->Prev() != expectedPrev || top->Next() != expectedNext ||
            top->SubID() < 0) {
            return false;
        }
    }
    for (const ZKNode* node : nodes) {
        if (!node->CheckNodeLinks()) return false;
        // Tops are let off because AddLinkedNodes resets their parent and brother identifiers
        // before linking. Their child identifier is not reset there, which is why the loop above
        // refuses a negative one.
        if (topSet.count(node) == 0 &&
            (node->SupID() < 0 || node->SubID() < 0 || node->PrevID() < 0 || node->NextID() < 0)) {
            return false;
        }
    }
    // The count both bounds the walks and proves them complete. With 5 nodes a sixth step ends the
    // test, so a loop in the links cannot hold it up, and a total of 3 shows that two nodes hang
    // from no top.
    size_t met = 0;
    for (const ZKNode* top : tops) {
        for (const ZKNode* node = top; node != nullptr; node = node->NextInRChildren(top)) {
            if (++met > nodes.size()) return false;
        }
    }
    return met == nodes.size();
}

// Every node below a top is admitted by its parent.
bool ParentsAdmitTheirChildren(const ZKNodeArray& nodes, const NodeSet& tops) {
    for (const ZKNode* node : nodes) {
        // Whether the tops are admitted depends on the place they go to, and LinkReadNodes asks
        // the target about that.
        if (tops.count(node) != 0) continue;
        const ZKNode* parent = node->Parent();
        if (parent == nullptr || node->Object() == nullptr ||
            !ZKNode::ListAdmits(parent->GetObjectAuthoChildClasses(), node->Object()->Class())) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Fills the cache with the selection's top nodes and all that lies below them. The cache is
// emptied before the selection is looked at, so even a refused empty selection discards the
// earlier content, and a failed write leaves an empty cache rather than half of one.
int ZKTree::WriteTreeSelToCache(ZKTreeSelCache* cache, const ZKTreeSel& selection) const {
    cache->Clear();
    if (selection.IsEmpty()) return kZKErrTreeEmptySelection;
    ZKNodeArray tops;
    selection.Nodes().GrabTopNodes(&tops);
    int status = 0;
    if (cache->IsDictionaryMode()) {
        status = tops.WriteNodesWithRChildrenToDico(cache->Dictionary(), fIDsInDictionaries);
    } else {
        ZKFile& file = cache->Stream();
        // ReadBinaryContent depends on this order: the number of tops, their identifiers, then the
        // nodes. Tops 12 and 40 give 2, 12, 40 and the node data.
        status = file.CreateForReadWrite();
        if (status == 0) status = ZKFileWriteUInt32(file, static_cast<uint32_t>(tops.size()));
        for (size_t i = 0; status == 0 && i < tops.size(); ++i) {
            status = ZKFileWriteZKNodeID(file, tops[i]->ID());
        }
        if (status == 0) status = tops.WriteNodesWithRChildrenToFile(file);
    }
    if (status != 0) {
        cache->Clear();
        return status;
    }
    // The description is set only after the content was written in full. The serial recorded with
    // it lets LinkReadNodes tell a paste into the source tree from one into another tree; 0 stands
    // for a selection without a tree.
    ZKClassArray classes;
    tops.GrabClasses(&classes);
    cache->SetContentInfo(static_cast<uint32_t>(tops.size()), classes, tops.GetCommonBaseClass(),
                          selection.Tree() != nullptr ? selection.Tree()->Serial() : 0);
    return 0;
}

// Builds the cached nodes apart from the tree, then lets LinkReadNodes check and link them. The
// refusals come first, so a refused paste builds nothing, and a later failure deletes all that was
// built, objects included.
int ZKTree::ReadAndLinkTreeSelFromCache(ZKTreeSel* out, const ZKTreeSelCache& cache, ZKNode* target,
                                        ZKLinkMode mode) {
    *out = kZKNullTreeSel;
    if (fReadOnly) return kZKErrTreeReadOnly;
    if (cache.IsEmpty()) return kZKErrTreeEmptySelection;
    if (int err = CheckLinkTarget(target, mode)) return err;
    if (!IsOwnerOfNode(target)) return kZKErrTreeOtherTree;

    ZKNodeArray nodes;
    ZKNodeArray tops;
    int status = 0;
    if (cache.IsDictionaryMode()) {
        status = nodes.InitNodesWithRChildrenFromDico(cache.Dictionary(), fAllocator,
                                                      fContext.get(), fNextID, false);
        // The top entries were built first, as a chain of brothers.
        if (status == 0 && !nodes.empty()) tops.push_back(nodes.front());
        // Sorting has to wait until the first top was taken from the front, since afterwards the
        // front is merely the lowest identifier. LinkReadNodes needs the sorted order to hand out
        // ascending identifiers.
        nodes.SortByID();
    } else {
        status = ReadBinaryContent(cache.Stream(), fAllocator, fContext.get(), &nodes, &tops);
    }
    if (status == 0) status = LinkReadNodes(out, nodes, tops, cache, target, mode);
    // LinkReadNodes reports errors only before AddLinkedNodes runs, so the nodes deleted here are
    // not yet in fNodes and no tree node points at them.
    if (status != 0) nodes.DeleteAllNodes(true);
    return status;
}

// Renumbers the nodes, rebuilds their pointers, checks their shape and their admission, and only
// then touches the tree. Each refusal must stay ahead of AddLinkedNodes, because the caller
// deletes the nodes on any error.
int ZKTree::LinkReadNodes(ZKTreeSel* out, ZKNodeArray& nodes, ZKNodeArray& tops,
                          const ZKTreeSelCache& cache, ZKNode* target, ZKLinkMode mode) {
    // Content without nodes is a success with an empty selection. Returning here also protects
    // tops.front() and fNodes.back() further on.
    if (nodes.empty()) {
        *out = ZKTreeSelWithRawSelNodes(this, nodes);
        return 0;
    }
    // Tests the last identifier to be given: with fNextID at 100 and 3 nodes that is 102. The sum
    // is made in long long so that it cannot overflow before it is compared.
    if (static_cast<long long>(fNextID) + static_cast<long long>(nodes.size()) - 1 > kZKMaxNodeID) {
        return kZKErrTreeBadNodeID;
    }
    // The new identifiers follow the old ones' order from the next identifier. A reference that
    // an object keeps to a node outside the copy names that node only in the tree the copy came
    // from, and only while it is there.
    ZKNodeIDArray ids;
    nodes.GrabNodeIDs(&ids);
    // With fNextID at 100, sorted identifiers 5, 9 and 12 become 100, 101 and 102. The nodes thus
    // stay in ascending order, which AddLinkedNodes uses to find the next free identifier.
    ZKTreeRenum renum(ids, true, fNextID);
    // An identifier such as 12 may name an unrelated node in another tree, so outside references
    // are considered only when the serials match.
    if (cache.SourceTreeSerial() == fSerial) {
        renum.SetOutsideTest([this](ZKNodeID id) { return GetNode(id) != nullptr; });
    } else {
        renum.SetOutsideTest([](ZKNodeID) { return false; });
    }
    if (int err = nodes.RenumberIDs(renum, true)) return err;
    nodes.RelinkNodesFromLinkIDs();

    // In dictionary mode tops holds just the first top so far. Its brothers can be followed only
    // now that the pointers are rebuilt.
    const bool chained = cache.IsDictionaryMode();
    if (chained) {
        // Bounded, so that no chain of brothers runs round for ever.
        for (ZKNode* next = tops.front()->Next(); next != nullptr && tops.size() <= nodes.size();
             next = next->Next()) {
            // If 4 nodes form a ring, the loop stops with 5 entries, and IsWholeSubTrees then
            // refuses them because one top comes twice.
            tops.push_back(next);
        }
    }
    if (!IsWholeSubTrees(nodes, tops, chained)) return kZKErrTreeBadNodeID;
    if (!ParentsAdmitTheirChildren(nodes, NodeSet(tops.begin(), tops.end())) ||
        !target->CanLinkWithNodes(tops, mode)) {
        return kZKErrTreeCantLink;
    }
    // Nothing after this point reports an error, so the tree gets all of the nodes or, on the
    // returns above, none.
    AddLinkedNodes(nodes, tops, target, mode);
    *out = ZKTreeSelWithRawSelNodes(this, tops);
    return 0;
}

// Puts checked nodes into the tree: nodes holds all that is added, tops those placed at the
// target. The callers guarantee that nodes is not empty and that its last entry has the highest
// identifier.
void ZKTree::AddLinkedNodes(const ZKNodeArray& nodes, const ZKNodeArray& tops, ZKNode* target,
                            ZKLinkMode mode) {
    // The tops' links to outside the copy name nodes of the tree it came from.
    for (ZKNode* top : tops) {
        top->LowSetSupID(kZKNullNodeID);
        top->LowSetPrevID(kZKNullNodeID);
        top->LowSetNextID(kZKNullNodeID);
    }
    ZKNode* chain = tops.LinkAsList();
    // The nodes must go to the end of fNodes, since TakeBackEdit recognises added nodes by their
    // position after the marked count.
    fNodes.insert(fNodes.end(), nodes.begin(), nodes.end());
    target->Link(chain, mode);
    fNextID = fNodes.back()->ID() + 1;
    UpdateDANodesWithAddedNodes(nodes);
}

// Puts nodes back where links says, with three identifiers for each node in the layout of
// GrabNodeLinkIDs: 2 nodes need 6 entries. DoMoveTo in the handler uses it to reverse a move.
int ZKTree::RelinkNodes(const ZKNodeArray& nodes, const ZKNodeIDArray& links) {
    // Unlinking is only started once the nodes can be linked back: every neighbour named must
    // be there.
    if (links.size() != 3 * nodes.size()) return kZKErrGeneric;
    for (ZKNodeID link : links) {
        if (link < 0) return kZKErrGeneric;
        if (link != kZKNullNodeID && GetNode(link) == nullptr) return kZKErrTreeBadNodeID;
    }
    // The present place of the nodes is lost from here on. A later error goes to the caller, and
    // DoMoveTo answers it by starting the history again.
    nodes.UnlinkNodes();
    if (int err = nodes.ApplyNodeLinkIDs(links)) return err;
    return fNodes.RelinkNodesWithNegativeLinkIDs();
}

// Removes what was added since the mark by cutting the tail of fNodes: with a count of 10 marked
// and 13 nodes present, the last 3 go. This holds only if nothing removed or reordered nodes after
// MarkEdit.
void ZKTree::TakeBackEdit(const EditMark& mark, bool keepObjects) {
    ZKNodeArray added(fNodes.begin() + static_cast<std::ptrdiff_t>(mark.nodeCount), fNodes.end());
    // Their neighbours join again as they were; links among the added nodes no longer matter.
    added.UnlinkNodes();
    // The nodes leave fNodes and the DA bookkeeping while they still exist; deleting them first
    // would leave both with dangling pointers.
    fNodes.resize(mark.nodeCount);
    UpdateDANodesWithRemovedNodes(added);
    added.DeleteAllNodes(!keepObjects);
    fNextID = mark.nextID;
}

// Copies by writing the selection to a cache and pasting it, so a copy obeys the same checks and
// renumbering as a paste. Only the target must belong to this tree; the selection may come from
// another one.
int ZKTree::DoTreeSelCopyTo(ZKTreeSel* out, const ZKTreeSel& selection, ZKNode* target,
                            ZKLinkMode mode) {
    *out = kZKNullTreeSel;
    if (fReadOnly) return kZKErrTreeReadOnly;
    if (int err = CheckLinkTarget(target, mode)) return err;
    if (selection.IsEmpty()) return kZKErrTreeEmptySelection;
    if (!IsOwnerOfNode(target)) return kZKErrTreeOtherTree;
    if (!selection.CanLink(target, mode)) return kZKErrTreeCantLink;
    // A local cache keeps the shared pasteboard's content untouched.
    ZKTreeSelCache cache;
    if (int err = WriteTreeSelToCache(&cache, selection)) return err;
    return ReadAndLinkTreeSelFromCache(out, cache, target, mode);
}

// Gives each top its own copy right after it: tops A and C among A, B, C lead to A, A', B, C, C'.
// The result selects the copies, and a failure on any of them removes those already made.
int ZKTree::DoTreeSelDuplicate(ZKTreeSel* out, const ZKTreeSel& selection) {
    *out = kZKNullTreeSel;
    if (fReadOnly) return kZKErrTreeReadOnly;
    if (selection.IsEmpty()) return kZKErrTreeEmptySelection;
    if (selection.Tree() != this || !IsOwnerOfNodes(selection.Nodes())) {
        return kZKErrTreeOtherTree;
    }
    ZKNodeArray tops;
    selection.Nodes().GrabTopNodes(&tops);
    for (const ZKNode* top : tops) {
        // The copy does not exist yet, so the top stands in for it. All tops are tested before the
        // first copy is made.
        if (!top->CanLinkWithNodes(ZKNodeArray{const_cast<ZKNode*>(top)}, kZKLinkModeAfter)) {
            return kZKErrTreeCantLink;
        }
    }
    const EditMark mark = MarkEdit();
    ZKNodeArray copies;
    for (ZKNode* top : tops) {
        ZKTreeSelCache cache;
        ZKTreeSel copy;
        int status = WriteTreeSelToCache(&cache, ZKTreeSelWithNode(this, top));
        if (status == 0) status = ReadAndLinkTreeSelFromCache(&copy, cache, top, kZKLinkModeAfter);
        if (status != 0) {
            // ReadAndLinkTreeSelFromCache has already deleted the nodes of the failed copy; this
            // removes the copies of the earlier tops.
            TakeBackEdit(mark);
            return status;
        }
        copies.insert(copies.end(), copy.Nodes().begin(), copy.Nodes().end());
    }
    *out = ZKTreeSelWithRawSelNodes(this, copies);
    return 0;
}

// Pastes the cache after each target that admits it and passes over the others. Three targets of
// which one refuses give two pastes, and if all refuse the result is 0 with an empty selection. An
// error in one paste takes back the earlier ones.
int ZKTree::DoTreeSelMultiCopy(ZKTreeSel* out, const ZKTreeSel& targets,
                               const ZKTreeSelCache& cache) {
    *out = kZKNullTreeSel;
    if (fReadOnly) return kZKErrTreeReadOnly;
    if (targets.IsEmpty()) return kZKErrTreeEmptySelection;
    if (targets.Tree() != this || !IsOwnerOfNodes(targets.Nodes())) return kZKErrTreeOtherTree;
    const EditMark mark = MarkEdit();
    ZKNodeArray pasted;
    for (ZKNode* target : targets.Nodes()) {
        if (!cache.CanLink(target, kZKLinkModeAfter)) continue;
        ZKTreeSel paste;
        if (int err = ReadAndLinkTreeSelFromCache(&paste, cache, target, kZKLinkModeAfter)) {
            TakeBackEdit(mark);
            return err;
        }
        pasted.insert(pasted.end(), paste.Nodes().begin(), paste.Nodes().end());
    }
    *out = ZKTreeSelWithRawSelNodes(this, pasted);
    return 0;
}

// Takes the wanted place in target and mode and gives back the place to use, which may differ.
// Both are cleared before the tests, so a refusal leaves null and kZKLinkModeNone, and a caller
// that needs its values must keep a copy.
bool ZKTree::CanTreeSelMove(const ZKTreeSel& selection, ZKNode** target, ZKLinkMode* mode) const {
    ZKNode* wanted = *target;
    const ZKLinkMode wantedMode = *mode;
    *target = nullptr;
    *mode = kZKLinkModeNone;
    if (!IsLinkMode(wantedMode) || wanted == nullptr || fReadOnly || selection.IsEmpty() ||
        selection.Tree() != this || !IsOwnerOfNodes(selection.Nodes()) || !IsOwnerOfNode(wanted)) {
        return false;
    }
    const NodeSet selected(selection.Nodes().begin(), selection.Nodes().end());
    // A selected ancestor would mean moving nodes into their own sub-tree. The walk starts at the
    // parent because a selected target is dealt with further down.
    for (const ZKNode* ancestor = wanted->Parent(); ancestor != nullptr;
         ancestor = ancestor->Parent()) {
        if (selected.count(ancestor) != 0) return false;
    }
    if (selected.count(wanted) == 0) {
        *target = wanted;
        *mode = wantedMode;
        return true;
    }
    if (wantedMode == kZKLinkModeFirstChild || wantedMode == kZKLinkModeLastChild) return false;
    // The target moves along, so an unselected neighbour has to mark the place. Among brothers A,
    // B, C, D with B and C selected and B wanted, the answer is before D. With B, C and D selected
    // it is after A, and with all four it is first child of the parent.
    ZKNode* found = nullptr;
    ZKLinkMode foundMode = kZKLinkModeBefore;
    for (ZKNode* next = wanted->Next(); next != nullptr && found == nullptr; next = next->Next()) {
        if (selected.count(next) == 0) found = next;
    }
    for (ZKNode* prev = wanted->Prev(); prev != nullptr && found == nullptr; prev = prev->Prev()) {
        if (selected.count(prev) == 0) {
            found = prev;
            foundMode = kZKLinkModeAfter;
        }
    }
    if (found == nullptr && wanted->Parent() != nullptr) {
        found = wanted->Parent();
        foundMode = kZKLinkModeFirstChild;
    }
    // Reached when the wanted node has neither an unselected brother nor a parent.
    if (found == nullptr) return false;
    *target = found;
    *mode = foundMode;
    return true;
}

// Relinks the existing nodes, so their identifiers and objects stay the same and fNodes does not
// change. The target is used as given; finding a substitute for a selected one is left to
// CanTreeSelMove, which the caller runs first.
int ZKTree::DoTreeSelMove(ZKTreeSel* out, const ZKTreeSel& selection, ZKNode* target,
                          ZKLinkMode mode) {
    *out = kZKNullTreeSel;
    if (fReadOnly) return kZKErrTreeReadOnly;
    if (int err = CheckLinkTarget(target, mode)) return err;
    if (selection.IsEmpty()) return kZKErrTreeEmptySelection;
    if (selection.Tree() != this || !IsOwnerOfNodes(selection.Nodes()) || !IsOwnerOfNode(target)) {
        return kZKErrTreeOtherTree;
    }
    if (!selection.CanLink(target, mode)) return kZKErrTreeCantLink;
    ZKNodeArray tops;
    selection.Nodes().GrabTopNodes(&tops);
    // A target inside the selection would be unlinked with it, and the chain linked to itself.
    const NodeSet moving(tops.begin(), tops.end());
    // This walk includes the target itself, unlike the one in CanTreeSelMove, which can still
    // replace a selected target.
    for (const ZKNode* node = target; node != nullptr; node = node->Parent()) {
        if (moving.count(node) != 0) return kZKErrTreeCantLink;
    }
    // The tops must leave their old neighbours before they are joined into a chain, or those
    // neighbours would go on pointing at them.
    tops.UnlinkNodes();
    target->Link(tops.LinkAsList(), mode);
    *out = ZKTreeSelWithRawSelNodes(this, tops);
    return 0;
}

// Makes one node for each object, in the order given, and links them together at the target. On
// failure the nodes are deleted but the objects are left to the caller.
int ZKTree::DoTreeSelAddNewObjects(ZKTreeSel* out, ZKNode** first, ZKNode* target, ZKLinkMode mode,
                                   const ZTObjectArray<ZKObject>& objects) {
    *out = kZKNullTreeSel;
    if (first != nullptr) *first = nullptr;
    if (fReadOnly) return kZKErrTreeReadOnly;
    if (int err = CheckLinkTarget(target, mode)) return err;
    if (objects.empty()) return kZKErrTreeNoObjects;
    if (!IsOwnerOfNode(target)) return kZKErrTreeOtherTree;
    if (!target->CanLinkWithObjects(objects, mode)) return kZKErrTreeCantLink;
    if (static_cast<long long>(fNextID) + static_cast<long long>(objects.size()) - 1 >
        kZKMaxNodeID) {
        return kZKErrTreeBadNodeID;
    }
    ZKNodeArray made;
    made.reserve(objects.size());
    // Counting in a local leaves fNextID unchanged if a node cannot be made; AddLinkedNodes
    // advances it on success.
    ZKNodeID id = fNextID;
    for (ZKObject* object : objects) {
        ZKNode* node = ZKNode::NewNodeWithObject(fAllocator, fContext.get(), id++, object);
        if (node == nullptr) {
            // The status is read before the clean-up because sErrorNew is shared by all nodes and
            // later work on nodes could change it.
            const int status = ZKNode::sErrorNew;
            made.DeleteAllNodes(false);
            return status;
        }
        made.push_back(node);
    }
    // Each new node is a top, so the same array serves as both the nodes and the tops.
    AddLinkedNodes(made, made, target, mode);
    *out = ZKTreeSelWithRawSelNodes(this, made);
    if (first != nullptr) *first = made.front();
    return 0;
}
