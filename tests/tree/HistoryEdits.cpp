/*
 * Performs each edit on the tree, then stamps the touched nodes through the notifier and registers
 * an action with the history, so that the three stay in step. The edits that make nodes let the
 * tree fill a local tree-sel and pass it to Created, which does the stamping and registering for
 * them. Delete, Move and Revise carry their own sequence, because what their actions record must
 * be read at a particular moment around the change. A non-zero status from the tree ends an edit
 * without a new action, except for Delete, which registers first.
 */
#include "tests/tree/HistoryEdits.h"

#include "tree/actions/ZKTreeActionParam.h"
#include "tree/core/ZKTree.h"
#include "tree/history/ZKTreeHistoryActions.h"
#include "tree/nodes/ZKNodeArray.h"
#include "tree/nodes/ZKNodeIDArray.h"

HistoryEdits::HistoryEdits(ZKTree& tree)
    : fTree(tree), fNotifier(&tree), fHistory(&tree, &fNotifier) {}

int HistoryEdits::Created(const ZKTreeSel& created, ZKTreeSel* out, const char* name) {
    if (int err = fNotifier.UpdateObjectsStampPrepare(created,
                                                      kZKTreeActionDone | kZKTreeActionCreated)) {
        return err;
    }
    fNotifier.UpdateObjectsStamp(InGroup());
    // Assigned before the registration, so the caller has the new nodes even when RegisterAction
    // returns an error.
    if (out != nullptr) *out = created;
    return fHistory.RegisterAction(new ZKTreeHistoryActionOnCreate(kCommand, name, created), false);
}

int HistoryEdits::Add(const ZTObjectArray<ZKObject>& objects, ZKNode* target, ZKLinkMode mode,
                      ZKTreeSel* out) {
    // Filled locally: when the tree refuses the edit, *out keeps what it held.
    ZKTreeSel made;
    if (int err = fTree.DoTreeSelAddNewObjects(&made, nullptr, target, mode, objects)) return err;
    return Created(made, out, "Add");
}

int HistoryEdits::Paste(const ZKTreeSelCache& cache, ZKNode* target, ZKLinkMode mode,
                        ZKTreeSel* out) {
    ZKTreeSel pasted;
    if (int err = fTree.ReadAndLinkTreeSelFromCache(&pasted, cache, target, mode)) return err;
    return Created(pasted, out, "Paste");
}

int HistoryEdits::Duplicate(const ZKTreeSel& selection, ZKTreeSel* out) {
    ZKTreeSel copies;
    if (int err = fTree.DoTreeSelDuplicate(&copies, selection)) return err;
    return Created(copies, out, "Duplicate");
}

int HistoryEdits::CopyTo(const ZKTreeSel& selection, ZKNode* target, ZKLinkMode mode,
                         ZKTreeSel* out) {
    ZKTreeSel copies;
    if (int err = fTree.DoTreeSelCopyTo(&copies, selection, target, mode)) return err;
    return Created(copies, out, "Copy To");
}

int HistoryEdits::Delete(const ZKTreeSel& selection) {
    // Recorded first: the action keeps the nodes' state before they go.
    if (int err = fHistory.RegisterAction(
            new ZKTreeHistoryActionOnDelete(kCommand, "Delete", selection), false)) {
        return err;
    }
    if (int err = fNotifier.UpdateObjectsStampPrepare(selection,
                                                      kZKTreeActionDone | kZKTreeActionDeleted)) {
        return err;
    }
    // The status is held back so that the stamps prepared above are published whether or not the
    // deletion succeeds. Preparing comes before the deletion because it needs the nodes of the
    // selection.
    const int err = fTree.DoTreeSelDelete(selection);
    fNotifier.UpdateObjectsStamp(InGroup());
    return err;
}

int HistoryEdits::Move(const ZKTreeSel& selection, ZKNode* target, ZKLinkMode mode,
                       ZKTreeSel* out) {
    // The old links have to be read before DoTreeSelMove overwrites them; afterwards the nodes
    // give only the new ones.
    ZKNodeArray tops;
    selection.Nodes().GrabTopNodes(&tops);
    ZKNodeIDArray oldLinks;
    tops.GrabNodeLinkIDs(&oldLinks);
    const uint32_t kinds = kZKTreeActionDone | kZKTreeActionLinked;
    if (int err = fNotifier.UpdateObjectsStampPrepare(selection, kinds)) return err;
    ZKTreeSel moved;
    int err = fTree.DoTreeSelMove(&moved, selection, target, mode);
    // Prepared a second time, now on the nodes in their new place; one publication below serves
    // both.
    if (err == 0) err = fNotifier.UpdateObjectsStampPrepare(moved, kinds);
    // Published even after a failed move, since the first prepare has already been done.
    fNotifier.UpdateObjectsStamp(InGroup());
    if (err != 0) return err;
    ZKNodeIDArray newLinks;
    moved.Nodes().GrabNodeLinkIDs(&newLinks);
    if (out != nullptr) *out = moved;
    return fHistory.RegisterAction(
        new ZKTreeHistoryActionOnLink(kCommand, "Move", moved, oldLinks, newLinks), false);
}

int HistoryEdits::Revise(const ZKTreeSel& selection, const std::function<void()>& change,
                         bool override, int commandID, const ZKString& name, bool withDescendants,
                         const ZKDictionary& moreInfo) {
    // The change runs before any status is known, so an error returned from here on leaves the
    // objects changed.
    change();
    if (int err = fNotifier.UpdateObjectsStampPrepare(selection,
                                                      kZKTreeActionDone | kZKTreeActionRevised)) {
        return err;
    }
    fNotifier.UpdateObjectsStamp(InGroup());
    return fHistory.RegisterAction(
        new ZKTreeHistoryActionOnRevise(commandID, name, selection, moreInfo, withDescendants),
        override);
}
