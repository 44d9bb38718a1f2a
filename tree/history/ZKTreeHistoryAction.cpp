/*
 * Carries what the kinds of recorded edit share: identity, name, kept selection, and the opening
 * of a record. Setup has to run before stacking, because CheckStackable compares the selection
 * with the tree that Setup stores. WriteKindAndNodeIDs then starts the body, and BeginUndoRedo
 * followed by ReadNodes reads that start back in the same order, leaving the file at whatever the
 * derived class wrote next.
 */
#include "tree/history/ZKTreeHistoryAction.h"

#include <algorithm>

#include "kernel/files/ZKFileTyped.h"
#include "kernel/values/ZKDictionary.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "tree/core/ZKTree.h"
#include "tree/history/ZKHistoryFile.h"
#include "tree/history/ZKTreeHistory.h"
#include "tree/nodes/ZKTreeStatus.h"

namespace {

// Returns a reference to the argument or to a static string, so the callers copy it into
// fActionName at once.
const ZKString& NameOrUnnamed(const ZKString& name) {
    static const ZKString unnamed("Unnamed Action");
    return name.IsEmpty() ? unnamed : name;
}

}  // namespace

ZKTreeHistoryAction::ZKTreeHistoryAction(uint32_t kind, int commandID, const ZKString& name,
                                         const ZKTreeSel& selection)
    : fTreeSel(selection),
      fTreeSelID(selection.TreeSelID()),
      fCommandID(commandID),
      fActionName(NameOrUnnamed(name)),
      fKind(kind) {}

void ZKTreeHistoryAction::Setup(const ZKTreeHistory* history, uint32_t actionID, uint32_t sequence,
                                uint64_t position) {
    fTree = history->Tree();
    fNotifier = history->Notifier();
    fActionID = actionID;
    fSequence = sequence;
    // A revision's undo uses this position as the bound when it looks for states written before
    // the action.
    fFilePosition = position;
}

namespace {

// The change an action of the kind makes when it is done again (redone) and when it is taken back.
struct KindChanges {
    uint32_t kind;
    uint32_t redone;
    uint32_t undone;
};
constexpr KindChanges kKindChanges[] = {
    {ZKTreeHistoryAction::kKindCreate, kZKTreeActionCreated, kZKTreeActionDeleted},
    {ZKTreeHistoryAction::kKindDelete, kZKTreeActionDeleted, kZKTreeActionCreated},
    {ZKTreeHistoryAction::kKindLink, kZKTreeActionLinked, kZKTreeActionLinked},
    {ZKTreeHistoryAction::kKindRevise, kZKTreeActionRevised, kZKTreeActionRevised},
};

const KindChanges* ChangesOf(uint32_t kind) {
    for (const KindChanges& changes : kKindChanges) {
        if (changes.kind == kind) return &changes;
    }
    return nullptr;
}

}  // namespace

// A kind outside the table gives the bare undone bit. A creation gives kZKTreeActionUndone |
// kZKTreeActionDeleted.
uint32_t ZKTreeHistoryAction::ActionKindOnUndone() const {
    const KindChanges* changes = ChangesOf(fKind);
    return kZKTreeActionUndone | (changes != nullptr ? changes->undone : 0);
}

uint32_t ZKTreeHistoryAction::ActionKindOnRedone() const {
    const KindChanges* changes = ChangesOf(fKind);
    return kZKTreeActionRedone | (changes != nullptr ? changes->redone : 0);
}

void ZKTreeHistoryAction::SetActionName(int commandID, const ZKString& name) {
    fCommandID = commandID;
    fActionName = NameOrUnnamed(name);
}

void ZKTreeHistoryAction::GetNodeIDs(ZKNodeIDArray* ids) const {
    fTreeSel.Nodes().GrabNodeIDs(ids);
}

bool ZKTreeHistoryAction::EqualNodeIDs(const ZKNodeIDArray& ids) const {
    ZKNodeIDArray own;
    GetNodeIDs(&own);
    // The sizes are compared first because std::equal would read past the end of a shorter ids.
    // Order counts: {4, 7} does not equal {7, 4}.
    return own.size() == ids.size() && std::equal(own.begin(), own.end(), ids.begin());
}

int ZKTreeHistoryAction::CheckStackable() const {
    // Also the answer to a second Stack, since the first one gave up the selection.
    if (fTreeSel.IsEmpty()) return kZKErrTreeEmptySelection;
    // An undo works by identifier: a node of another tree would make it overwrite whichever
    // node of this tree holds that identifier.
    if (fTree == nullptr || fTreeSel.Tree() != fTree || !fTree->IsOwnerOfNodes(fTreeSel.Nodes())) {
        return kZKErrTreeOtherTree;
    }
    return 0;
}

int ZKTreeHistoryAction::WriteKindAndNodeIDs(ZKHistoryFile& file) const {
    if (int err = ZKFileWriteSignat32(file, fKind)) return err;
    ZKNodeIDArray ids;
    GetNodeIDs(&ids);
    return ZKFileWriteNumbersT(file, ids);
}

// The outputs are reset before the check, so a body of another kind still leaves them empty. On
// success the file stands at the identifiers, ready for ReadNodes.
int ZKTreeHistoryAction::BeginUndoRedo(const ZKHistoryFile& file, ZKTreeSel* result,
                                       ZKDictionary* moreInfo) const {
    *result = kZKNullTreeSel;
    moreInfo->Clear();
    return ZKFileCheckSignat32(file, fKind);
}

int ZKTreeHistoryAction::ReadNodes(const ZKHistoryFile& file, ZKNodeIDArray* ids,
                                   ZKNodeArray* nodes) const {
    if (int err = ZKFileReadNumbersT(file, ids)) return err;
    // Through the tree's direct access: an undo of many nodes must not search for each.
    if (!fTree->GetNodes(*ids, nodes)) {
        // No partial list is handed back, though ids keeps the identifiers that were read.
        nodes->clear();
        return kZKErrTreeBadNodeID;
    }
    return 0;
}
