/*
 * Carries out a tree's editing commands and keeps the undo history and the change stamps in step
 * with them. An edit first runs its Check method, which the matching Can method also asks, then
 * has ZKTree change the nodes, publishes stamps through fNotifier and registers an action with
 * fHistory. An edit that cannot be recorded is taken back, and if even that fails the history
 * starts again. Undo and redo share one path through the history. The Easy methods wrap the same
 * edits for plain objects, using the command and client that DoEasyStart stores until DoEasyEnd.
 */
#include "tree/handler/ZKTreeHandler.h"

#include <unordered_set>

#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/values/ZKDictionary.h"
#include "objects/plugin/ZKClass.h"
#include "objects/plugin/ZKObject.h"
#include "tree/history/ZKTreeHistoryActions.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeArray.h"
#include "tree/nodes/ZKTreeStatus.h"
#include "tree/selections/ZKTreePasteboard.h"
#include "tree/selections/ZKTreeSel.h"
#include "tree/selections/ZKTreeSelCache.h"

namespace {

// The kinds are sets of bits built on one another, so a cut reports what a deletion does plus the
// pasteboard bit. They describe an edit both to the notifier and, through FinishDo, to the caller.
constexpr uint32_t kDeleteKinds = kZKTreeActionDone | kZKTreeActionDeleted;
constexpr uint32_t kCutKinds = kDeleteKinds | kZKTreeActionPasteboard;
constexpr uint32_t kCopyKinds = kZKTreeActionDone | kZKTreeActionPasteboard;
constexpr uint32_t kCreateKinds = kZKTreeActionDone | kZKTreeActionCreated;
constexpr uint32_t kMoveKinds = kZKTreeActionDone | kZKTreeActionLinked;
constexpr uint32_t kReviseKinds = kZKTreeActionDone | kZKTreeActionRevised;

// The cache a pasteboard edit writes into: the given one, or the shared pasteboard (also when
// given), which first learns what is copied so that it keeps a single symbol's style.
ZKTreeSelCache* PasteboardFor(ZKTreeSelCache* cache, const ZKTreeSel& selection) {
    if (cache != nullptr && cache != &ZKTreePasteboard::sShared) return cache;
    ZKTreePasteboard::sShared.SignalHandlerIsCopying(selection);
    return &ZKTreePasteboard::sShared;
}

}  // namespace

// The history is given the same notifier that the edits use, by the address of a member, so the
// notifier and the history belong to one handler and one tree.
ZKTreeHandler::ZKTreeHandler(ZKTree* tree)
    : fTree(tree), fNotifier(tree), fHistory(tree, &fNotifier) {}

ZKTreeHandler::~ZKTreeHandler() = default;

// Reports 0 in every case, as does its counterpart below; there is no failure to handle.
int ZKTreeHandler::SetHistoryTemporarilyDisabled() {
    fHistory.SetTemporarilyDisabled();
    return 0;
}

int ZKTreeHandler::SetHistoryTemporarilyDisabledOff() {
    fHistory.SetTemporarilyDisabledOff();
    return 0;
}

// Undo and redo.

bool ZKTreeHandler::CanUndo(int* commandID, ZKString* name) const {
    // A read-only tree offers no undo whatever the history holds. The outputs are cleared in that
    // case so that the caller does not show a command left from an earlier call. Either output may
    // be null.
    if (CanBeModified()) return fHistory.GetUndoState(commandID, name);
    if (commandID != nullptr) *commandID = 0;
    if (name != nullptr) name->Clear();
    return false;
}

bool ZKTreeHandler::CanRedo(int* commandID, ZKString* name) const {
    if (CanBeModified()) return fHistory.GetRedoState(commandID, name);
    if (commandID != nullptr) *commandID = 0;
    if (name != nullptr) name->Clear();
    return false;
}

// Runs one step of the history, backwards or forwards, and reports it in param as the edits do.
// The answers are collected in locals, so a step that fails leaves param as it was.
int ZKTreeHandler::TakeHistoryStep(ZKTreeActionParam& param, bool undo) {
    if (int err = CheckCanBeModified()) return err;
    int commandID = 0;
    ZKString name;
    uint32_t kinds = 0;
    ZKTreeSel result;
    ZKDictionary moreInfo;
    const int err = undo ? fHistory.CallUndo(&commandID, &name, &kinds, &result, &moreInfo)
                         : fHistory.CallRedo(&commandID, &name, &kinds, &result, &moreInfo);
    if (err != 0) return err;
    param.SetActionName(commandID, name);
    param.SetResultKinds(kinds);
    param.SetResultTreeSel(result);
    param.MoreInfo() = moreInfo;
    // The time selection is derived from the further information, so both the result selection and
    // that information must be in place first.
    param.LowUpdateResultTreeSelTimeSelFromMoreInfo();
    return 0;
}

int ZKTreeHandler::DoUndo(ZKTreeActionParam& param) {
    return TakeHistoryStep(param, true);
}

int ZKTreeHandler::DoRedo(ZKTreeActionParam& param) {
    return TakeHistoryStep(param, false);
}

bool ZKTreeHandler::CanBeModified() const {
    return !fTree->IsReadOnly();
}

int ZKTreeHandler::CheckCanBeModified() const {
    return fTree->IsReadOnly() ? kZKErrTreeReadOnly : 0;
}

// Cans.

bool ZKTreeHandler::CanDelete(const ZKTreeActionParam& param) const {
    // The Can methods turn a Check into yes or no, and the Do methods start from the same Checks.
    // A new condition therefore belongs in the Check, where both will see it.
    return CheckDelete(param) == 0;
}
bool ZKTreeHandler::CanRename(const ZKTreeActionParam& param) const {
    return CheckRename(param) == 0;
}
bool ZKTreeHandler::CanCutToPasteboard(const ZKTreeActionParam& param) const {
    return CheckCutToPasteboard(param) == 0;
}
bool ZKTreeHandler::CanCopyToPasteboard(const ZKTreeActionParam& param) const {
    return CheckCopyToPasteboard(param) == 0;
}
bool ZKTreeHandler::CanPasteFromPasteboard(const ZKTreeActionParam& param) const {
    // The null cache stands for the shared pasteboard, so this answer does not cover a private
    // cache later given to DoPasteFromPasteboard.
    return CheckPasteFromPasteboard(param, nullptr, nullptr, nullptr) == 0;
}
bool ZKTreeHandler::CanDuplicate(const ZKTreeActionParam& param) const {
    return CheckDuplicate(param) == 0;
}
bool ZKTreeHandler::CanMoveTo(const ZKTreeActionParam& param) const {
    return CheckMoveTo(param, nullptr, nullptr) == 0;
}
bool ZKTreeHandler::CanCopyTo(const ZKTreeActionParam& param) const {
    return CheckCopyTo(param, nullptr, nullptr) == 0;
}
bool ZKTreeHandler::CanAddNewObjects(const ZKTreeActionParam& param) const {
    return CheckAddNewObjects(param) == 0;
}
bool ZKTreeHandler::CanReviseObjects(const ZKTreeActionParam& param) const {
    return CheckReviseObjects(param) == 0;
}

// Checks.

bool ZKTreeHandler::OwnsSelection(const ZKTreeSel& selection) const {
    // Comparing the tree alone is not enough: a selection can still name this tree while holding
    // nodes that have left it.
    return selection.Tree() == fTree && fTree->IsOwnerOfNodes(selection.Nodes());
}

// A node without a parent counts as a top node of the tree here, which is not the same as the tops
// of a selection that TopTreeSel finds. Null entries are skipped.
bool ZKTreeHandler::HoldsTopNode(const ZKTreeSel& selection) {
    for (const ZKNode* node : selection.Nodes()) {
        if (node != nullptr && node->Parent() == nullptr) return true;
    }
    return false;
}

// The order of the tests decides which status is seen: an empty selection on a read-only tree
// reports read-only if that is tested. Both the parameter and its selection must name this tree.
int ZKTreeHandler::CheckHasSomeTreeSel(const ZKTreeActionParam& param, bool testReadOnly) const {
    if (testReadOnly && fTree->IsReadOnly()) return kZKErrTreeReadOnly;
    if (param.TreeSel().IsEmpty()) return kZKErrTreeEmptySelection;
    if (param.Tree() != fTree || !OwnsSelection(param.TreeSel())) return kZKErrTreeOtherTree;
    return 0;
}

// A null class is refused with kZKErrTreeTargetClass, as is a target without an object; null does
// not mean that any class will do.
int ZKTreeHandler::CheckHasTargetNode(const ZKTreeActionParam& param, const ZKClass* cls,
                                      bool testReadOnly) const {
    if (testReadOnly && fTree->IsReadOnly()) return kZKErrTreeReadOnly;
    if (param.Tree() != fTree) return kZKErrTreeOtherTree;
    const ZKNode* target = param.TargetNode();
    if (target == nullptr) return kZKErrTreeNoTarget;
    if (cls == nullptr || target->Object() == nullptr || !target->Object()->IsKindOf(cls)) {
        return kZKErrTreeTargetClass;
    }
    return 0;
}

int ZKTreeHandler::CheckTakesNodes(const ZKTreeActionParam& param) const {
    if (int err = CheckHasSomeTreeSel(param, true)) return err;
    // Taking the top node would take the whole tree with it.
    return HoldsTopNode(param.TreeSel()) ? kZKErrTreeSelWrongKind : 0;
}

int ZKTreeHandler::CheckDelete(const ZKTreeActionParam& param) const {
    return CheckTakesNodes(param);
}

int ZKTreeHandler::CheckCutToPasteboard(const ZKTreeActionParam& param) const {
    return CheckTakesNodes(param);
}

int ZKTreeHandler::CheckDuplicate(const ZKTreeActionParam& param) const {
    return CheckTakesNodes(param);
}

int ZKTreeHandler::CheckReviseObjects(const ZKTreeActionParam& param) const {
    return CheckHasSomeTreeSel(param, true);
}

int ZKTreeHandler::CheckRename(const ZKTreeActionParam& param) const {
    if (int err = CheckHasSomeTreeSel(param, true)) return err;
    // The empty selection was refused above, so exactly one node passes.
    return param.TreeSel().Nodes().size() > 1 ? kZKErrTreeSelWrongKind : 0;
}

int ZKTreeHandler::CheckCopyToPasteboard(const ZKTreeActionParam& param) const {
    // Copying leaves the tree as it is, so a read-only tree is allowed.
    return CheckHasSomeTreeSel(param, false);
}

// Looks for a node that can take the cache's content as last child. It tries the given target,
// then the common parent of the selection, then the default folder, and the first one that this
// tree owns and that admits the content wins.
int ZKTreeHandler::CheckPasteFromPasteboard(const ZKTreeActionParam& param,
                                            const ZKTreeSelCache* cache, ZKNode** target,
                                            ZKLinkMode* mode) const {
    // Both outputs are set before any test, so a refusal leaves a null target with
    // kZKLinkModeLastChild. Either pointer may be null when only the answer matters.
    if (target != nullptr) *target = nullptr;
    if (mode != nullptr) *mode = kZKLinkModeLastChild;
    if (int err = CheckCanBeModified()) return err;
    const ZKTreeSelCache& pasted = cache != nullptr ? *cache : ZKTreePasteboard::sShared;
    if (pasted.IsEmpty()) return kZKErrTreePasteboardEmpty;
    ZKNode* fallback = GetDefaultFolderTargetNode(pasted.CommonBaseClass(), true);
    const ZKTreeSel& selection = param.TreeSel();
    // A parameter made for another tree contributes neither its target nor its selection, which
    // leaves only the default folder.
    ZKNode* commonParent = param.Tree() == fTree ? selection.CommonParent() : nullptr;
    for (ZKNode* candidate :
         {param.Tree() == fTree ? param.TargetNode() : nullptr, commonParent, fallback}) {
        // A candidate of another tree (a stale selection, a foreign target) is passed over.
        if (candidate == nullptr || !fTree->IsOwnerOfNode(candidate)) continue;
        // A refusal here is not final. If the selected node cannot hold the content but its parent
        // can, the paste goes to the parent.
        if (!pasted.CanLink(candidate, kZKLinkModeLastChild)) continue;
        if (target != nullptr) *target = candidate;
        return 0;
    }
    return kZKErrTreePasteNoTarget;
}

void ZKTreeHandler::ChooseTarget(const ZKTreeActionParam& param, ZKNode** target,
                                 ZKLinkMode* mode) const {
    *target = param.TargetNode();
    *mode = param.LinkMode();
    // Without a target of its own, the parameter's link mode means nothing, so it is replaced
    // along with the target. The default may be null too, and both callers test for that.
    if (*target == nullptr) {
        *target = GetDefaultFolderTargetNode(param.TreeSel().CommonBaseClass(), false);
        *mode = kZKLinkModeLastChild;
    }
}

// Finds where a move would go, which may differ from the place asked for, because CanTreeSelMove
// replaces a target that is itself selected. DoMoveTo must use the outputs and not the parameter's
// own target.
int ZKTreeHandler::CheckMoveTo(const ZKTreeActionParam& param, ZKNode** targetOut,
                               ZKLinkMode* modeOut) const {
    ZKNode* target = nullptr;
    ZKLinkMode mode = kZKLinkModeNone;
    int err = CheckHasSomeTreeSel(param, true);
    if (err == 0) {
        ChooseTarget(param, &target, &mode);
        if (target == nullptr) {
            err = kZKErrTreeNoTarget;
        } else if (!fTree->IsOwnerOfNode(target)) {
            err = kZKErrTreeOtherTree;
        } else if (!param.TreeSel().CanLink(target, mode)) {
            err = kZKErrTreeCantLink;
        } else {
            // The tree clears what it is given when it refuses; the caller still learns the
            // target that was refused.
            ZKNode* adjusted = target;
            ZKLinkMode adjustedMode = mode;
            if (fTree->CanTreeSelMove(param.TreeSel(), &adjusted, &adjustedMode)) {
                target = adjusted;
                mode = adjustedMode;
            } else {
                // kZKErrTreeCantLink above means that the selection cannot be linked at the target
                // in that mode; this status means that the tree found no valid place, for example
                // because the target lies below a node being moved.
                err = kZKErrTreeCantMove;
            }
        }
    }
    if (targetOut != nullptr) *targetOut = target;
    if (modeOut != nullptr) *modeOut = mode;
    return err;
}

int ZKTreeHandler::CheckCopyTo(const ZKTreeActionParam& param, ZKNode** targetOut,
                               ZKLinkMode* modeOut) const {
    ZKNode* target = nullptr;
    ZKLinkMode mode = kZKLinkModeNone;
    const ZKTreeSel& selection = param.TreeSel();
    // The status is carried along rather than returned at once, so that the first refusal stands
    // and the outputs are still written at the end.
    int err = CheckCanBeModified();
    if (err == 0 && selection.IsEmpty()) err = kZKErrTreeEmptySelection;
    // The selection may come from another tree, but must name nodes that tree owns.
    if (err == 0 &&
        (selection.Tree() == nullptr || !selection.Tree()->IsOwnerOfNodes(selection.Nodes()))) {
        err = kZKErrTreeOtherTree;
    }
    if (err == 0) {
        ChooseTarget(param, &target, &mode);
        if (target == nullptr) {
            err = kZKErrTreeNoTarget;
        } else if (!fTree->IsOwnerOfNode(target)) {
            err = kZKErrTreeOtherTree;
        } else if (!selection.CanLink(target, mode)) {
            err = kZKErrTreeCantLink;
        }
    }
    if (targetOut != nullptr) *targetOut = target;
    if (modeOut != nullptr) *modeOut = mode;
    return err;
}

// Checks objects that already exist. The target must be given and owned by this tree, since no
// default folder is looked up here.
int ZKTreeHandler::CheckAddNewObjects(const ZKTreeActionParam& param) const {
    if (int err = CheckCanBeModified()) return err;
    if (param.NewObjects().empty()) return kZKErrTreeNoObjects;
    const ZKNode* target = param.TargetNode();
    if (target == nullptr) return kZKErrTreeNoTarget;
    if (!fTree->IsOwnerOfNode(target)) return kZKErrTreeOtherTree;
    if (!target->CanLinkWithObjects(param.NewObjects(), param.LinkMode())) {
        return kZKErrTreeCantLink;
    }
    return 0;
}

// Answers the same question from a class alone, before any object has been made, so the
// parameter's list of objects is not examined.
int ZKTreeHandler::CheckAddNewObjects(const ZKTreeActionParam& param, const ZKClass* cls) const {
    if (int err = CheckCanBeModified()) return err;
    const ZKNode* target = param.TargetNode();
    if (target == nullptr) return kZKErrTreeNoTarget;
    if (!fTree->IsOwnerOfNode(target)) return kZKErrTreeOtherTree;
    if (!target->CanLinkWithObjectsOfClass(cls, param.LinkMode())) return kZKErrTreeCantLink;
    return 0;
}

// The common frame of the Dos.

ZKTreeSel ZKTreeHandler::TopTreeSel(const ZKTreeSel& selection) const {
    // A node selected together with its ancestor is dropped, because it goes wherever the
    // ancestor's sub-tree goes. With a folder and one of its children selected, only the folder
    // remains.
    ZKNodeArray tops;
    selection.Nodes().GrabTopNodes(&tops);
    ZKTreeSel top = ZKTreeSelWithRawSelNodes(selection.Tree(), tops);
    // The new selection is built from nodes alone, so the time selection has to be carried over by
    // hand.
    if (selection.HasTimeSel()) top.SetTimeSel(selection.TimeSel());
    return top;
}

// Prepares the stamps and then publishes them. The second step runs even when the first reports an
// error, and that first error is what the caller gets.
int ZKTreeHandler::PublishStamps(const ZKTreeSel& selection, uint32_t kinds) {
    const int err = fNotifier.UpdateObjectsStampPrepare(selection, kinds);
    fNotifier.UpdateObjectsStamp(InGroup());
    return err;
}

// Closes a successful edit. The coherency check is left out inside a group, and if it fails the
// result in param is not filled in.
int ZKTreeHandler::FinishDo(ZKTreeActionParam& param, uint32_t kinds, const ZKTreeSel& result) {
    if (!InGroup()) {
        if (int err = fTree->CheckTreeCoherencyDebug()) return err;
    }
    param.SetResultKinds(kinds);
    param.SetResultTreeSel(result);
    return 0;
}

// Called when the tree no longer matches what the history recorded. Older steps would then act on
// nodes that are not where they expect them, so the history is reopened, provided it was open.
void ZKTreeHandler::ForgetHistoryAfterFailedRevert(const char* edit, int status) {
    ZKLogError(status,
               "Tree \"%s\": a failed %s could not be taken back; the undo history starts again "
               "from here",
               fTree->Name().c_str(), edit);
    if (fHistory.IsOpen()) fHistory.Reopen();
}

// The common end of paste, duplicate, copy and add. The mark must have been taken before the edit,
// since all that was added after it is removed if the stamps, the client or the history report an
// error.
int ZKTreeHandler::FinishCreation(ZKTreeActionParam& param, const ZKTreeSel& created,
                                  const ZKTree::EditMark& mark, bool postTreatment,
                                  bool keepObjects) {
    int err = PublishStamps(created, kCreateKinds);
    if (err == 0 && postTreatment) err = param.CallPostTreatmentClient(param.CommandID(), created);
    // Registration comes last, so an edit that the client refused is not recorded. The new action
    // is handed over to the history, and nothing here deletes it.
    if (err == 0) {
        err = fHistory.RegisterAction(
            new ZKTreeHistoryActionOnCreate(param.CommandID(), param.ActionName(), created), false);
    }
    if (err != 0) {
        // Nothing describes the new nodes in the history: they go again, so that a later undo
        // meets the tree the history knows.
        fNotifier.UpdateObjectsStampPrepare(created, kDeleteKinds);
        // This deletes the nodes that created names. The stamps are prepared before it, while the
        // nodes can still be looked at, and created must not be used after it.
        fTree->TakeBackEdit(mark, keepObjects);
        fNotifier.UpdateObjectsStamp(InGroup());
        return err;
    }
    return FinishDo(param, kCreateKinds, created);
}

// The Dos.

int ZKTreeHandler::DeleteRecorded(ZKTreeActionParam& param, const ZKTreeSel& selection,
                                  uint32_t kinds, const char* edit) {
    // Recorded first: the action keeps the state of the nodes before they go.
    if (int err = fHistory.RegisterAction(
            new ZKTreeHistoryActionOnDelete(param.CommandID(), param.ActionName(), selection),
            false)) {
        return err;
    }
    // Prepared ahead of the deletion because afterwards the nodes are gone; only the publishing
    // waits until the edit is done.
    fNotifier.UpdateObjectsStampPrepare(selection, kinds);
    const int err = fTree->DoTreeSelDelete(selection);
    fNotifier.UpdateObjectsStamp(InGroup());
    if (err != 0) {
        // The action is already recorded at this point. Undoing it would bring back nodes that may
        // never have left, so the history cannot be kept.
        ForgetHistoryAfterFailedRevert(edit, err);
        return err;
    }
    // A deletion has no new nodes to select, so the result selection already in param is passed
    // through.
    return FinishDo(param, kinds, param.ResultTreeSel());
}

int ZKTreeHandler::DoDelete(ZKTreeActionParam& param) {
    if (int err = CheckDelete(param)) return err;
    return DeleteRecorded(param, TopTreeSel(param.TreeSel()), kDeleteKinds, "deletion");
}

int ZKTreeHandler::DoCutToPasteboard(ZKTreeActionParam& param, ZKTreeSelCache* cache) {
    if (int err = CheckCutToPasteboard(param)) return err;
    const ZKTreeSel selection = TopTreeSel(param.TreeSel());
    // The copy first: a deletion recorded before a copy that fails would be undone into nodes
    // that were never taken away.
    if (int err = fTree->WriteTreeSelToCache(PasteboardFor(cache, selection), selection)) {
        return err;
    }
    // The same reduced selection is copied and deleted, so what leaves the tree is what the cache
    // now holds.
    return DeleteRecorded(param, selection, kCutKinds, "cut");
}

// Writes the sub-trees to the cache without registering an action, as the tree does not change.
// The result is the selection as given, not its reduced form.
int ZKTreeHandler::DoCopyToPasteboard(ZKTreeActionParam& param, ZKTreeSelCache* cache) {
    if (int err = CheckCopyToPasteboard(param)) return err;
    const ZKTreeSel selection = TopTreeSel(param.TreeSel());
    if (int err = fTree->WriteTreeSelToCache(PasteboardFor(cache, selection), selection)) {
        return err;
    }
    return FinishDo(param, kCopyKinds, param.TreeSel());
}

int ZKTreeHandler::DoPasteFromPasteboard(ZKTreeActionParam& param, const ZKTreeSelCache* cache,
                                         const ZKString& name) {
    ZKNode* target = nullptr;
    ZKLinkMode mode = kZKLinkModeLastChild;
    if (int err = CheckPasteFromPasteboard(param, cache, &target, &mode)) return err;
    // This must make the same choice as CheckPasteFromPasteboard, or the target would have been
    // tested against other content.
    const ZKTreeSelCache& pasted = cache != nullptr ? *cache : ZKTreePasteboard::sShared;
    const ZKTree::EditMark mark = fTree->MarkEdit();
    ZKTreeSel made;
    // No taking back is needed on this error, because the tree deletes the nodes it could not
    // link.
    if (int err = fTree->ReadAndLinkTreeSelFromCache(&made, pasted, target, mode)) return err;
    // The selection holds only the tops, so a single folder with five children counts as one and
    // takes the name, while two pasted brothers keep theirs. The name is set before FinishCreation
    // so that the action is made from the renamed object.
    if (!name.IsEmpty() && made.Nodes().size() == 1 && made.Objects().front() != nullptr) {
        made.Objects().front()->kallSetName(name, false);
    }
    return FinishCreation(param, made, mark, true, false);
}

int ZKTreeHandler::DoDuplicate(ZKTreeActionParam& param) {
    if (int err = CheckDuplicate(param)) return err;
    const ZKTree::EditMark mark = fTree->MarkEdit();
    ZKTreeSel copies;
    // A failure part of the way is already undone inside the tree; the mark serves FinishCreation.
    if (int err = fTree->DoTreeSelDuplicate(&copies, TopTreeSel(param.TreeSel()))) return err;
    return FinishCreation(param, copies, mark, true, false);
}

int ZKTreeHandler::DoCopyTo(ZKTreeActionParam& param) {
    ZKNode* target = nullptr;
    ZKLinkMode mode = kZKLinkModeNone;
    if (int err = CheckCopyTo(param, &target, &mode)) return err;
    const ZKTree::EditMark mark = fTree->MarkEdit();
    ZKTreeSel copies;
    // The target and mode come from the check, since param may hold none and the default folder
    // may have been chosen.
    if (int err = fTree->DoTreeSelCopyTo(&copies, TopTreeSel(param.TreeSel()), target, mode)) {
        return err;
    }
    return FinishCreation(param, copies, mark, true, false);
}

int ZKTreeHandler::DoAddNewObjects(ZKTreeActionParam& param) {
    if (int err = CheckAddNewObjects(param)) return err;
    const ZKTree::EditMark mark = fTree->MarkEdit();
    ZKTreeSel made;
    if (int err = fTree->DoTreeSelAddNewObjects(&made, nullptr, param.TargetNode(),
                                                param.LinkMode(), param.NewObjects())) {
        return err;
    }
    // The objects came from the caller, so keepObjects is true: if the creation is taken back, the
    // nodes go and the objects remain. The client is not called for this edit.
    return FinishCreation(param, made, mark, false, true);
}

// Moves the nodes and compares their links before and after to find out whether anything changed.
// Only a real change is stamped and recorded, but the client is called in both cases.
int ZKTreeHandler::DoMoveTo(ZKTreeActionParam& param) {
    ZKNode* target = nullptr;
    ZKLinkMode mode = kZKLinkModeNone;
    if (int err = CheckMoveTo(param, &target, &mode)) return err;
    const ZKTreeSel selection = TopTreeSel(param.TreeSel());
    // Taken before the move, these links serve three times: for the comparison, for the history
    // action and for putting the nodes back after a failure.
    ZKNodeIDArray oldLinks;
    selection.Nodes().GrabNodeLinkIDs(&oldLinks);
    // Marked where the nodes leave, then where they arrive.
    fNotifier.UpdateObjectsStampPrepare(selection, kMoveKinds);
    ZKTreeSel moved;
    int err = fTree->DoTreeSelMove(&moved, selection, target, mode);
    if (err != 0) {
        if (!InGroup()) fNotifier.UpdateObjectsStampCancel();
        return err;
    }
    fNotifier.UpdateObjectsStampPrepare(moved, kMoveKinds);
    ZKNodeIDArray newLinks;
    moved.Nodes().GrabNodeLinkIDs(&newLinks);
    // Moving node 11 before 12 among brothers 10, 11, 12 leaves its parent, previous and next
    // identifiers as they were, so it counts as no move.
    const bool movedSome = !(newLinks == oldLinks);
    if (movedSome) {
        fNotifier.UpdateObjectsStamp(InGroup());
    } else if (!InGroup()) {
        // Cancelling clears every flag of the tree: inside a group it would also drop what the
        // group's earlier edits prepared, so there the idle marks wait for the group's end.
        fNotifier.UpdateObjectsStampCancel();
    }
    err = param.CallPostTreatmentClient(param.CommandID(), moved);
    if (err == 0 && movedSome) {
        // The action gets both sets of links, one for each direction in which it can be taken.
        err = fHistory.RegisterAction(
            new ZKTreeHistoryActionOnLink(param.CommandID(), param.ActionName(), moved, oldLinks,
                                          newLinks),
            false);
    }
    if (err != 0) {
        if (movedSome) {
            fNotifier.UpdateObjectsStampPrepare(moved, kMoveKinds);
            // The nodes return to their old neighbours, and stamps are prepared on either side of
            // the step because both places change again. The selection is refreshed before its
            // second use. If the relinking fails, the recorded steps no longer fit and the history
            // starts again.
            const int back = fTree->RelinkNodes(moved.Nodes(), oldLinks);
            moved.UpdateAfterMoved();
            fNotifier.UpdateObjectsStampPrepare(moved, kMoveKinds);
            fNotifier.UpdateObjectsStamp(InGroup());
            if (back != 0) ForgetHistoryAfterFailedRevert("move", back);
        }
        return err;
    }
    // Kinds of 0 tell the caller that the edit succeeded without moving anything;
    // DoEasyMoveObjects reads its answer from that.
    return FinishDo(param, movedSome ? kMoveKinds : 0, moved);
}

// Changes no node or object itself: it stamps and records a revision described by moreInfo. With
// withDescendants the selection is reduced to its tops, as their sub-trees are covered anyway.
int ZKTreeHandler::DoReviseObjects(ZKTreeActionParam& param, const ZKDictionary& moreInfo,
                                   bool withDescendants) {
    if (int err = CheckReviseObjects(param)) return err;
    ZKTreeSel revised;
    if (withDescendants) {
        revised = TopTreeSel(param.TreeSel());
    } else {
        // A node inside another selected one is revised on its own, so only repeats go. Without
        // repeats the selection itself is recorded: its identifier is what lets the next
        // revision of the same selection merge into this one.
        ZKNodeArray nodes;
        std::unordered_set<const ZKNode*> seen;
        for (ZKNode* node : param.TreeSel().Nodes()) {
            // Keeps the first of each repeated node in its order: A, B, A becomes A, B. The
            // shorter count then makes a new selection below.
            if (seen.insert(node).second) nodes.push_back(node);
        }
        revised = nodes.size() == param.TreeSel().Nodes().size()
                      ? param.TreeSel()
                      : ZKTreeSelWithRawSelNodes(fTree, nodes);
    }
    if (int err = PublishStamps(revised, kReviseKinds)) return err;
    // OverrideHistory is passed on only here; creations, deletions and moves register with false.
    if (int err = fHistory.RegisterAction(
            new ZKTreeHistoryActionOnRevise(param.CommandID(), param.ActionName(), revised,
                                            moreInfo, withDescendants),
            param.OverrideHistory())) {
        return err;
    }
    if (int err = FinishDo(param, kReviseKinds, param.TreeSel())) return err;
    param.MoreInfo() = moreInfo;
    param.LowUpdateResultTreeSelTimeSelFromMoreInfo();
    return 0;
}

void ZKTreeHandler::StartIdlingObjects() {
    fNotifier.GiveMeIdling(true);
}

// There is no default folder at this level. With this answer, a move or copy without a target ends
// in kZKErrTreeNoTarget, and a paste has only its first two candidates.
ZKNode* ZKTreeHandler::GetDefaultFolderTargetNode(const ZKClass*, bool) const {
    return nullptr;
}

// Easy operations.

void ZKTreeHandler::DoEasyStart(const WKCommandInfo& command,
                                ZKTreeActionPostTreatmentClient* client) {
    fCurrentCommand = command;
    fCurrentClient = client;
    // The edits made until DoEasyEnd belong to one group, which is closed under this command's
    // identifier and menu text. The two calls have to be paired.
    fHistory.ActionGroupBegin();
}

uint32_t ZKTreeHandler::DoEasyEnd() {
    uint32_t kinds = 0;
    // The group must be closed before the command is reset below, since its name and identifier
    // are taken from there. The kinds start at 0, which is what the caller gets if the history
    // sets none.
    fHistory.ActionGroupEnd(fCurrentCommand.ID(), fCurrentCommand.MenuText(), &kinds);
    fCurrentCommand = kWKNullCommandInfo;
    fCurrentClient = nullptr;
    return kinds;
}

int ZKTreeHandler::DoEasyActionGroupBegin() {
    return fHistory.ActionGroupBegin();
}

int ZKTreeHandler::DoEasyActionGroupEnd(uint32_t* kinds) {
    // Names the group after the current command, so it is meant to be called between DoEasyStart
    // and DoEasyEnd; outside them the command is the null one.
    return fHistory.ActionGroupEnd(fCurrentCommand.ID(), fCurrentCommand.MenuText(), kinds);
}

// Carries the tree and the current command only. The edits that call the client add it themselves.
ZKTreeActionParam ZKTreeHandler::EasyParam() const {
    ZKTreeActionParam param(fTree);
    param.SetActionName(fCurrentCommand);
    return param;
}

int ZKTreeHandler::DoEasyDeleteObjects(ZTObjectArray<ZKObject>* objects) {
    if (objects->empty()) return 0;
    ZKTreeActionParam param = EasyParam();
    param.WithTreeSel(ZKTreeSelWithRawSelObjects(fTree, *objects));
    const int err = DoDelete(param);
    // The array is emptied even when the deletion fails, so the caller cannot go on using pointers
    // to objects that may be gone. An empty array is a success that records nothing.
    objects->clear();
    return err;
}

// Takes over the objects. On success they belong to their new nodes; on failure those without a
// node are deleted and the array is emptied, so the caller must not use its own pointers to them
// afterwards.
int ZKTreeHandler::DoEasyAddNewObjects(ZTObjectArray<ZKObject>* objects, ZKObject* target,
                                       ZKLinkMode mode) {
    ZKTreeActionParam param = EasyParam();
    param.WithPostTreatmentClient(fCurrentClient);
    param.WithNewObjects(*objects);
    param.WithTargetObject(target, mode);
    const int err = DoAddNewObjects(param);
    if (err != 0) {
        // Only the objects no node owns are the caller's to lose; each once, however often
        // the array names it.
        std::unordered_set<ZKObject*> deleted;
        for (ZKObject* object : *objects) {
            // The set is asked before object->Node() because an object already deleted in this
            // loop must not be touched again. For an array A, A the second entry stops at that
            // test.
            if (object == nullptr || deleted.count(object) != 0 || object->Node() != nullptr) {
                continue;
            }
            deleted.insert(object);
            ZKClass::DeleteObject(object);
        }
        objects->clear();
    }
    return err;
}

int ZKTreeHandler::DoEasyMoveObjects(bool* moved, ZTObjectArray<ZKObject>* objects,
                                     ZKObject* target, ZKLinkMode mode) {
    *moved = false;
    // Nothing to move is a success with moved left false. Otherwise moved becomes true only if the
    // links really changed, so a successful call can still report false.
    if (objects->empty()) return 0;
    ZKTreeActionParam param = EasyParam();
    param.WithPostTreatmentClient(fCurrentClient);
    param.WithTreeSel(ZKTreeSelWithRawSelObjects(fTree, *objects));
    param.WithTargetObject(target, mode);
    const int err = DoMoveTo(param);
    *moved = err == 0 && param.ResultKinds() != 0;
    return err;
}

int ZKTreeHandler::DoEasyCopyObjects(ZTObjectArray<ZKObject>* newObjects,
                                     ZTObjectArray<ZKObject>* objects, ZKObject* target,
                                     ZKLinkMode mode) {
    // Cleared at the start, so it stays empty on failure. It must not be the same array as
    // objects, whose content is read after this.
    if (newObjects != nullptr) newObjects->clear();
    if (objects->empty()) return 0;
    ZKTreeActionParam param = EasyParam();
    param.WithPostTreatmentClient(fCurrentClient);
    param.WithTreeSel(ZKTreeSelWithRawSelObjects(fTree, *objects));
    param.WithTargetObject(target, mode);
    const int err = DoCopyTo(param);
    if (err == 0 && newObjects != nullptr) *newObjects = param.ResultTreeSel().Objects();
    return err;
}

// An empty array is not let through as a success here; it reaches the check in DoReviseObjects
// like any other selection.
int ZKTreeHandler::DoEasyReviseObjects(ZTObjectArray<ZKObject>* objects,
                                       const ZKDictionary& moreInfo, bool withDescendants) {
    ZKTreeActionParam param = EasyParam();
    param.WithTreeSel(ZKTreeSelWithRawSelObjects(fTree, *objects));
    return DoReviseObjects(param, moreInfo, withDescendants);
}

namespace {

// The one-object forms: the object in an array, the array form, the array's first entry back.
template <class Call>
int WithOneObject(ZKObject** object, Call call) {
    ZTObjectArray<ZKObject> objects;
    if (*object != nullptr) objects.push_back(*object);
    // The array form may empty the array, and the caller's pointer then becomes null. This keeps
    // it from pointing at an object that was deleted.
    const int err = call(&objects);
    *object = objects.empty() ? nullptr : objects.front();
    return err;
}

}  // namespace

// The array is emptied whatever the status, so the caller's pointer is null after this call. A
// null object comes back as 0.
int ZKTreeHandler::DoEasyDeleteObject(ZKObject** object) {
    return WithOneObject(
        object, [&](ZTObjectArray<ZKObject>* objects) { return DoEasyDeleteObjects(objects); });
}

int ZKTreeHandler::DoEasyAddNewObject(ZKObject** object, ZKObject* target, ZKLinkMode mode) {
    // After a failure the pointer is null and an object without a node has been deleted. A null
    // object makes an empty array, which the check refuses with kZKErrTreeNoObjects on a tree that
    // can be modified.
    return WithOneObject(object, [&](ZTObjectArray<ZKObject>* objects) {
        return DoEasyAddNewObjects(objects, target, mode);
    });
}

int ZKTreeHandler::DoEasyMoveObject(bool* moved, ZKObject** object, ZKObject* target,
                                    ZKLinkMode mode) {
    return WithOneObject(object, [&](ZTObjectArray<ZKObject>* objects) {
        return DoEasyMoveObjects(moved, objects, target, mode);
    });
}

int ZKTreeHandler::DoEasyCopyObject(ZTObjectArray<ZKObject>* newObjects, ZKObject** object,
                                    ZKObject* target, ZKLinkMode mode) {
    // The original is left in place and its pointer unchanged; the copies are found in newObjects,
    // if that is given.
    return WithOneObject(object, [&](ZTObjectArray<ZKObject>* objects) {
        return DoEasyCopyObjects(newObjects, objects, target, mode);
    });
}

int ZKTreeHandler::DoEasyReviseObject(ZKObject** object, const ZKDictionary& moreInfo,
                                      bool withDescendants) {
    return WithOneObject(object, [&](ZTObjectArray<ZKObject>* objects) {
        return DoEasyReviseObjects(objects, moreInfo, withDescendants);
    });
}
