/*
 * Writes the bodies of recorded creations, deletions, moves and revisions, and plays them backward
 * or forward. Each Stack writes the kind and the selected identifiers, then node states or links,
 * and undo and redo read these back in that order. Creation and deletion share one pair of helpers
 * with the directions swapped; deleting appends the nodes' present state to the second file, and
 * recreating prefers that record to the body. A revision stores only the states after the edit, so
 * its undo looks through the history file's chunk list for earlier ones. Tree changes are framed
 * by a prepare and an update of the object stamps.
 */
#include "tree/history/ZKTreeHistoryActions.h"

#include <algorithm>
#include <unordered_set>

#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileChunk.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/system/ZKLog.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "tree/core/ZKTree.h"
#include "tree/history/ZKHistoryFile.h"
#include "tree/history/ZKTreeHistory.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeArray.h"
#include "tree/nodes/ZKTreeStatus.h"
#include "tree/notifier/ZKTreeNotifier.h"

namespace {

// The object-reading flags of nodes made again from a history.
constexpr unsigned int kRecreateLoadFlags = 2;

// The order in which the tree's node array is kept here; LinkRecreatedNodes merges by it, so both
// merged ranges must already follow it.
bool ByID(const ZKNode* a, const ZKNode* b) {
    return a->ID() < b->ID();
}

}  // namespace

// Creation and deletion.

ZKTreeHistoryActionOnCreate::ZKTreeHistoryActionOnCreate(int commandID, const ZKString& name,
                                                         const ZKTreeSel& created)
    : ZKTreeHistoryActionOnCreate(kKindCreate, commandID, name, created) {}

// Lets the deletion pass its own kind, which then decides the signature written and checked and
// the bits reported on undo and redo.
ZKTreeHistoryActionOnCreate::ZKTreeHistoryActionOnCreate(uint32_t kind, int commandID,
                                                         const ZKString& name,
                                                         const ZKTreeSel& selection)
    : ZKTreeHistoryAction(kind, commandID, name, selection) {}

void ZKTreeHistoryActionOnCreate::Setup(const ZKTreeHistory* history, uint32_t actionID,
                                        uint32_t sequence, uint64_t position) {
    ZKTreeHistoryAction::Setup(history, actionID, sequence, position);
    // Borrowed from the history, not owned. DeleteNodes uses it without a null check, so Setup
    // must come before any undo or redo.
    fSecondFile = history->SecondFile();
}

int ZKTreeHistoryActionOnCreate::Stack(ZKHistoryFile& file) {
    int err = CheckStackable();
    if (err == 0) err = WriteKindAndNodeIDs(file);
    if (err == 0) {
        // Switched on before the node states are written, because a later revision's undo searches
        // this chunk list for a node's earlier state.
        file.ChunkList().SetRecording(true);
        err = fTreeSel.Nodes().WriteNodesWithRChildrenToFile(file);
    }
    ReleaseTreeSel();
    return err;
}

// The order is find, record, delete: a failure while finding or recording returns with the tree
// unchanged. There is no result parameter, so the caller's selection stays the null one set by
// BeginUndoRedo.
int ZKTreeHistoryActionOnCreate::DeleteNodes(const ZKHistoryFile& file, bool inGroup,
                                             uint32_t kinds) {
    ZKNodeIDArray ids;
    ZKNodeArray nodes;
    if (int err = ReadNodes(file, &ids, &nodes)) return err;
    // A later redo makes the nodes again as they are now, which later edits may have changed.
    unsigned long long start = 0;
    // Records are appended, and the action remembers only its latest. With 500 bytes in the file
    // and a record of 120, the start becomes 500 and the end 620.
    int err = fSecondFile->Seek(0, kZKFileSeekEnd);
    if (err == 0) err = fSecondFile->GetPos(&start);
    if (err == 0) err = ZKFileWriteSignat32(*fSecondFile, Kind());
    if (err == 0) err = ZKFileWriteNumbersT(*fSecondFile, ids);
    if (err == 0) err = nodes.WriteNodesWithRChildrenToFile(*fSecondFile);
    unsigned long long end = 0;
    if (err == 0) err = fSecondFile->GetPos(&end);
    if (err != 0) return err;
    // Stored only after the whole record is written, so a failed write leaves the previous record,
    // or the body, as the source for recreating.
    fRecordStart = start;
    fRecordEnd = end;
    const ZKTreeSelWithRawSelNodes selection(fTree, nodes);
    // Prepared while the nodes are still in the tree. The update below runs even if the deletion
    // fails, so the prepare is not left open.
    fNotifier->UpdateObjectsStampPrepare(selection, kinds);
    err = fTree->DoTreeSelDelete(selection);
    fNotifier->UpdateObjectsStamp(inGroup);
    return err;
}

// Reads either source through the same code, since record and body have the same layout: kind, top
// identifiers, nodes with descendants.
int ZKTreeHistoryActionOnCreate::RecreateNodes(const ZKHistoryFile& file, bool inGroup,
                                               uint32_t kinds, ZKTreeSel* result) {
    const ZKFile* source = &file;
    // With no record yet, the body is the source, as in the first undo of a deletion. After that
    // deletion is redone, a record exists and the next undo reads it instead.
    if (fRecordStart != kNoRecord) {
        source = fSecondFile;
        if (int err = fSecondFile->Seek(static_cast<long long>(fRecordStart), kZKFileSeekStart)) {
            return err;
        }
        // BeginUndoRedo has already passed the kind in the body; checking it here brings the
        // record to the same point, just before the identifiers.
        if (int err = ZKFileCheckSignat32(*fSecondFile, Kind())) return err;
    }
    ZKNodeIDArray topIDs;
    if (int err = ZKFileReadNumbersT(*source, &topIDs)) return err;
    ZKNodeArray made;
    int err =
        made.InitNodesFromFile(*source, kRecreateLoadFlags, fTree->Allocator(), fTree->Context());
    ZKNodeArray tops;
    if (err == 0) err = LinkRecreatedNodes(made, topIDs, &tops);
    if (err != 0) {
        // The new nodes belong to this method until they are linked. LinkRecreatedNodes takes them
        // out of the tree's array again when it fails, so deleting them here leaves no dangling
        // pointers there.
        made.DeleteAllNodes(true);
        return err;
    }
    *result = ZKTreeSelWithRawSelNodes(fTree, tops);
    // Prepared after linking, unlike in DeleteNodes, because the nodes are not in the tree before.
    fNotifier->UpdateObjectsStampPrepare(*result, kinds);
    fNotifier->UpdateObjectsStamp(inGroup);
    return 0;
}

int ZKTreeHistoryActionOnCreate::LinkRecreatedNodes(ZKNodeArray& made, const ZKNodeIDArray& topIDs,
                                                    ZKNodeArray* tops) {
    // Both the binary searches and the merge below need this order. The strict check also refuses
    // duplicates: identifiers 3, 5, 5 fail.
    made.SortByID();
    if (!made.IsStrictlySortedByID()) return kZKErrTreeBadNodeID;
    // Everything that could fail is checked before the tree changes: an identifier the tree
    // holds already, a top node missing, a place next to a node that is gone.
    for (const ZKNode* node : made) {
        if (fTree->GetNode(node->ID()) != nullptr) return kZKErrTreeBadNodeID;
    }
    // Touches only the new nodes, so the checks that follow can still return with the tree
    // unchanged.
    made.RelinkNodesFromLinkIDs();
    tops->clear();
    for (ZKNodeID id : topIDs) {
        ZKNode* top = made.BSearchNodeByID(id);
        if (top == nullptr) return kZKErrTreeBadNodeID;
        for (ZKNodeID link : {top->SupID(), top->PrevID(), top->NextID()}) {
            // A negative link names a neighbour still to be connected: −12 means node 12, which
            // must be among the new nodes or in the tree. Other values need no lookup.
            if (link >= 0) continue;
            const ZKNodeID target = -link;
            if (made.BSearchNodeByID(target) == nullptr && fTree->GetNode(target) == nullptr) {
                return kZKErrTreeBadNodeID;
            }
        }
        tops->push_back(top);
    }
    ZKNodeArray& nodes = fTree->LowNodes();
    // Kept as an index because the insertion may reallocate the array and invalidate iterators.
    // For a tree of 2, 5, 9 and new nodes 3, 7, the array becomes 2, 5, 9, 3, 7 with the middle at
    // 3, and the merge gives 2, 3, 5, 7, 9.
    const auto middle = static_cast<std::ptrdiff_t>(nodes.size());
    nodes.insert(nodes.end(), made.begin(), made.end());
    std::inplace_merge(nodes.begin(), nodes.begin() + middle, nodes.end(), ByID);
    if (int err = nodes.RelinkNodesWithNegativeLinkIDs()) {
        const std::unordered_set<const ZKNode*> added(made.begin(), made.end());
        // Removes by pointer exactly the nodes just merged in; the remaining ones keep their
        // order, so the array stays sorted.
        std::erase_if(nodes, [&added](const ZKNode* node) { return added.count(node) != 0; });
        return err;
    }
    // Reached only once the links hold, so the failure path above has nothing to take back here.
    fTree->UpdateDANodesWithAddedNodes(made);
    return 0;
}

// BeginUndoRedo must come first: it moves the file past the kind to the identifiers that
// DeleteNodes reads.
int ZKTreeHistoryActionOnCreate::Undo(const ZKHistoryFile& file, bool inGroup, ZKTreeSel* result,
                                      ZKDictionary* moreInfo) {
    if (int err = BeginUndoRedo(file, result, moreInfo)) return err;
    return DeleteNodes(file, inGroup, ActionKindOnUndone());
}

int ZKTreeHistoryActionOnCreate::Redo(const ZKHistoryFile& file, bool inGroup, ZKTreeSel* result,
                                      ZKDictionary* moreInfo) {
    if (int err = BeginUndoRedo(file, result, moreInfo)) return err;
    return RecreateNodes(file, inGroup, ActionKindOnRedone(), result);
}

ZKTreeHistoryActionOnDelete::ZKTreeHistoryActionOnDelete(int commandID, const ZKString& name,
                                                         const ZKTreeSel& deleted)
    : ZKTreeHistoryActionOnCreate(kKindDelete, commandID, name, deleted) {}

// Works from the body until a redo has written a record. The bits passed are those for undone and
// created.
int ZKTreeHistoryActionOnDelete::Undo(const ZKHistoryFile& file, bool inGroup, ZKTreeSel* result,
                                      ZKDictionary* moreInfo) {
    if (int err = BeginUndoRedo(file, result, moreInfo)) return err;
    return RecreateNodes(file, inGroup, ActionKindOnUndone(), result);
}

// Records the nodes afresh before deleting them, so edits made to them since the undo survive the
// next undo.
int ZKTreeHistoryActionOnDelete::Redo(const ZKHistoryFile& file, bool inGroup, ZKTreeSel* result,
                                      ZKDictionary* moreInfo) {
    if (int err = BeginUndoRedo(file, result, moreInfo)) return err;
    return DeleteNodes(file, inGroup, ActionKindOnRedone());
}

// Links.

ZKTreeHistoryActionOnLink::ZKTreeHistoryActionOnLink(int commandID, const ZKString& name,
                                                     const ZKTreeSel& moved,
                                                     const ZKNodeIDArray& oldLinks,
                                                     const ZKNodeIDArray& newLinks)
    : ZKTreeHistoryAction(kKindLink, commandID, name, moved),
      fOldLinks(oldLinks),
      fNewLinks(newLinks) {}

int ZKTreeHistoryActionOnLink::Stack(ZKHistoryFile& file) {
    int err = CheckStackable();
    // Missing links are reported like an empty selection, before anything is written.
    if (err == 0 && (fOldLinks.empty() || fNewLinks.empty())) err = kZKErrTreeEmptySelection;
    if (err == 0) err = WriteKindAndNodeIDs(file);
    if (err == 0) err = ZKFileWriteNumbersT(file, fOldLinks);
    if (err == 0) err = ZKFileWriteNumbersT(file, fNewLinks);
    ReleaseTreeSel();
    // The link arrays are dropped on failure too; from here on the links are to be had only from
    // the file.
    fOldLinks = ZKNodeIDArray();
    fNewLinks = ZKNodeIDArray();
    return err;
}

int ZKTreeHistoryActionOnLink::Relink(const ZKHistoryFile& file, bool inGroup, bool toOld,
                                      uint32_t kinds, ZKTreeSel* result) {
    ZKNodeIDArray ids;
    ZKNodeArray nodes;
    if (int err = ReadNodes(file, &ids, &nodes)) return err;
    ZKNodeIDArray links;
    // The old links lie before the new ones, so the unwanted array is skipped, not ignored: an
    // undo reads the first and skips the second, a redo skips the first and reads the second.
    // Either way the file ends up behind both.
    int err = toOld ? ZKFileReadNumbersT(file, &links) : ZKFileSkipNumbersT(file, links);
    if (err == 0) err = toOld ? ZKFileSkipNumbersT(file, links) : ZKFileReadNumbersT(file, &links);
    if (err != 0) return err;
    ZKTreeSelWithRawSelNodes selection(fTree, nodes);
    // Marked where the nodes leave, then where they arrive. The tree refuses (−1 for links that
    // do not fit the nodes, −694 for a neighbour that is gone) before it unlinks anything.
    fNotifier->UpdateObjectsStampPrepare(selection, kinds);
    err = fTree->RelinkNodes(nodes, links);
    if (err == 0) {
        // The selection was built at the old place, so it is refreshed before the second prepare
        // and before it becomes the result. If the tree refuses, the result stays the null
        // selection.
        selection.UpdateAfterMoved();
        fNotifier->UpdateObjectsStampPrepare(selection, kinds);
        *result = selection;
    }
    // Closes both prepares at once, and also the single one left by a refusal.
    fNotifier->UpdateObjectsStamp(inGroup);
    return err;
}

int ZKTreeHistoryActionOnLink::Undo(const ZKHistoryFile& file, bool inGroup, ZKTreeSel* result,
                                    ZKDictionary* moreInfo) {
    if (int err = BeginUndoRedo(file, result, moreInfo)) return err;
    return Relink(file, inGroup, true, ActionKindOnUndone(), result);
}

int ZKTreeHistoryActionOnLink::Redo(const ZKHistoryFile& file, bool inGroup, ZKTreeSel* result,
                                    ZKDictionary* moreInfo) {
    if (int err = BeginUndoRedo(file, result, moreInfo)) return err;
    return Relink(file, inGroup, false, ActionKindOnRedone(), result);
}

// Revisions.

ZKTreeHistoryActionOnRevise::ZKTreeHistoryActionOnRevise(int commandID, const ZKString& name,
                                                         const ZKTreeSel& revised,
                                                         const ZKDictionary& moreInfo,
                                                         bool withDescendants)
    : ZKTreeHistoryAction(kKindRevise, commandID, name, revised),
      fMoreInfo(moreInfo),
      fWithDescendants(withDescendants) {}

// Stack and ReadRevisedNodes both go through here so that nodes and stored states pair up one to
// one. With descendants, the list comes from the tree as it is at the call, so it matches the body
// only while the tree has the same structure as when the action was stacked.
void ZKTreeHistoryActionOnRevise::GrabRevisedNodes(const ZKNodeArray& nodes,
                                                   ZKNodeArray* revised) const {
    if (fWithDescendants) {
        nodes.GrabNodesWithRChildren(revised);
    } else {
        *revised = nodes;
    }
}

int ZKTreeHistoryActionOnRevise::Stack(ZKHistoryFile& file) {
    int err = CheckStackable();
    if (err == 0) err = WriteKindAndNodeIDs(file);
    if (err == 0) {
        ZKNodeArray revised;
        GrabRevisedNodes(fTreeSel.Nodes(), &revised);
        // Needed for later undos, which find a node's previous state by its recorded chunk
        // position.
        file.ChunkList().SetRecording(true);
        err = revised.WriteNodesToFile(file, true);
    }
    ReleaseTreeSel();
    return err;
}

// Leaves the file right behind the identifiers, at the first stored state, which is where Redo
// goes on reading.
int ZKTreeHistoryActionOnRevise::ReadRevisedNodes(const ZKHistoryFile& file, ZKTreeSel* result,
                                                  ZKDictionary* moreInfo, ZKNodeArray* nodes,
                                                  ZKNodeArray* revised) const {
    if (int err = BeginUndoRedo(file, result, moreInfo)) return err;
    ZKNodeIDArray ids;
    if (int err = ReadNodes(file, &ids, nodes)) return err;
    GrabRevisedNodes(*nodes, revised);
    return 0;
}

int ZKTreeHistoryActionOnRevise::Undo(const ZKHistoryFile& file, bool inGroup, ZKTreeSel* result,
                                      ZKDictionary* moreInfo) {
    ZKNodeArray nodes;
    ZKNodeArray revised;
    if (int err = ReadRevisedNodes(file, result, moreInfo, &nodes, &revised)) return err;
    // Each node's state before this action is the last one written before its chunk: also for
    // a node written twice by it (a node and an ancestor of it, both with descendants).
    std::vector<uint64_t> positions;
    // All positions are collected before any node is changed, so a missing state ends the undo
    // with the tree and the stamps untouched.
    positions.reserve(revised.size());
    for (const ZKNode* node : revised) {
        // For an action at 1400 and a node with states at 200, 900 and 1500, this gives 900: the
        // state at 1500 is the action's own result.
        const uint64_t position =
            file.ChunkList().GetLastChunkPosForNodeBefore(node->ID(), FilePosition());
        if (position == 0) {
            return ZKLogError(kZKErrHistoryBadRecord,
                              "History of tree \"%s\": node %d has no state before action %u",
                              fTree->Name().c_str(), node->ID(), ActionID());
        }
        positions.push_back(position);
    }
    *result = ZKTreeSelWithRawSelNodes(fTree, nodes);
    fNotifier->UpdateObjectsStampPrepare(*result, ActionKindOnUndone());
    int err = 0;
    for (size_t i = 0; i < revised.size() && err == 0; ++i) {
        // Each state may lie in a different earlier action's body, hence a seek per node;
        // positions[i] belongs to revised[i]. A failure stops the loop, with the nodes before it
        // already re-read.
        err = file.Seek(static_cast<long long>(positions[i]), kZKFileSeekStart);
        if (err == 0) err = revised[i]->ReinitNodeFromFile(file);
    }
    // Runs after a failed read too, since some nodes may have changed by then.
    fNotifier->UpdateObjectsStamp(inGroup);
    *moreInfo = fMoreInfo;
    return err;
}

// Needs no position lookup: the body holds the states after the edit, one behind the other, in the
// order of revised.
int ZKTreeHistoryActionOnRevise::Redo(const ZKHistoryFile& file, bool inGroup, ZKTreeSel* result,
                                      ZKDictionary* moreInfo) {
    ZKNodeArray nodes;
    ZKNodeArray revised;
    if (int err = ReadRevisedNodes(file, result, moreInfo, &nodes, &revised)) return err;
    *result = ZKTreeSelWithRawSelNodes(fTree, nodes);
    fNotifier->UpdateObjectsStampPrepare(*result, ActionKindOnRedone());
    // Reads on from where ReadRevisedNodes stopped, so nothing may move the file in between. An
    // error is returned only after the stamps are updated and the extra results handed over.
    const int err = revised.ReinitNodesFromFile(file);
    fNotifier->UpdateObjectsStamp(inGroup);
    *moreInfo = fMoreInfo;
    return err;
}
