#include "tree/history/ZKTreeHistory.h"

#include <algorithm>

#include "kernel/files/ZKFileChunk.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/system/ZKLog.h"
#include "kernel/values/ZKDictionary.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeArray.h"
#include "tree/nodes/ZKTreeStatus.h"
#include "tree/notifier/ZKTreeNotifier.h"
#include "tree/selections/ZKTreeSel.h"

namespace {

constexpr uint32_t kActionSignature = ZKFourCC("ACTN");

// Plain integers: the history lives on the main thread.
uint32_t sLastActionID = 1000000;

// What an action group reports: the kinds of its members, performed now.
uint32_t GroupKinds(uint32_t kinds) {
    return (kinds & ~(kZKTreeActionDone | kZKTreeActionRedone)) | kZKTreeActionDone;
}

}  // namespace

// The outputs of an undo or a redo, each optional.
struct ZKTreeHistory::StepOutputs {
    int* commandID;
    ZKString* name;
    uint32_t* kinds;
    ZKTreeSel* result;
    ZKDictionary* moreInfo;

    void Reset() const {
        if (commandID != nullptr) *commandID = 0;
        if (name != nullptr) *name = ZKString();
        if (kinds != nullptr) *kinds = 0;
        if (result != nullptr) *result = kZKNullTreeSel;
        if (moreInfo != nullptr) moreInfo->Clear();
    }
    // The first action taken names the step and gives its results.
    void TakeFirst(const ZKTreeHistoryAction& action, const ZKTreeSel& selection,
                   const ZKDictionary& more) const {
        if (commandID != nullptr) *commandID = action.CommandID();
        if (name != nullptr) *name = action.ActionName();
        if (result != nullptr) *result = selection;
        if (moreInfo != nullptr) *moreInfo = more;
    }
    void AddKinds(uint32_t added) const {
        if (kinds != nullptr) *kinds |= added;
    }
};

ZKTreeHistory::ZKTreeHistory(ZKTree* tree, ZKTreeNotifier* notifier)
    : fTree(tree), fNotifier(notifier), fSecondFile(std::make_unique<ZKFile>(kZKFileCache)) {}

ZKTreeHistory::~ZKTreeHistory() {
    Close();
}

uint32_t ZKTreeHistory::_NextActionID() const {
    return ++sLastActionID;
}

void ZKTreeHistory::Close() {
    fOpen = false;
    fDisabledCount = 0;
    fSavedIndex = 0;
    fUndoIndex = 0;
    fWritePosition = 0;
    fGroupNesting = 0;
    fSequence = 0;
    fGroupStart = 0;
    fAccumulatedKinds = 0;
    fLastActionOpen = false;
    fHistoryFile.Close();
    fSecondFile->Close();
    fHistoryFile.ChunkList().Clear();
    fActions.DeleteAllActions();
}

int ZKTreeHistory::Reopen() {
    Close();
    int err = fHistoryFile.CreateForReadWrite();
    if (err == 0) err = fSecondFile->CreateForReadWrite();
    if (err == 0 && fTree != nullptr) {
        fHistoryFile.ChunkList().SetRecording(true);
        err = fTree->Nodes().WriteNodesToFile(fHistoryFile, false);
        fHistoryFile.ChunkList().SetRecording(false);
    }
    unsigned long long end = 0;
    if (err == 0) err = fHistoryFile.Seek(0, kZKFileSeekEnd);
    if (err == 0) err = fHistoryFile.GetPos(&end);
    if (err != 0) {
        Close();
        return err;
    }
    fOpen = true;
    fWritePosition = end;
    fSequence = 1;
    fHistoryFile.ChunkList().SetCurrChunkPos(end, true);
    return 0;
}

bool ZKTreeHistory::MergesWithLast(const ZKTreeHistoryAction& action, bool override) const {
    if (fActions.empty() || !override || !fLastActionOpen) return false;
    const ZKTreeHistoryAction& last = *fActions.back();
    return last.TreeSelID() == action.TreeSelID() &&
           last.Kind() == ZKTreeHistoryAction::kKindRevise &&
           action.Kind() == ZKTreeHistoryAction::kKindRevise && action.CommandID() != 0 &&
           action.CommandID() == last.CommandID() && !action.ActionName().IsEmpty() &&
           action.ActionName() == last.ActionName();
}

int ZKTreeHistory::WriteActionChunk(ZKTreeHistoryAction& action, uint64_t position, uint64_t* end) {
    if (int err = fHistoryFile.Seek(static_cast<long long>(position), kZKFileSeekStart)) {
        return err;
    }
    ZKFileChunk chunk;
    chunk.signature = kActionSignature;
    if (int err = ZKFileWriteChunkHeader(fHistoryFile, chunk)) return err;
    if (int err = ZKFileWriteUInt32(fHistoryFile, action.ActionID())) return err;
    const int stacked = action.Stack(fHistoryFile);
    fHistoryFile.ChunkList().SetRecording(false);
    if (stacked != 0) return stacked;
    if (int err = ZKFileWritePadding64(fHistoryFile)) return err;
    if (int err = ZKFileWriteChunkComplete(fHistoryFile, chunk)) return err;
    unsigned long long after = 0;
    if (int err = fHistoryFile.GetPos(&after)) return err;
    *end = after;
    return 0;
}

int ZKTreeHistory::RegisterAction(ZKTreeHistoryAction* registered, bool override) {
    std::unique_ptr<ZKTreeHistoryAction> action(registered);
    if (!IsEnabled()) {
        fAccumulatedKinds |= action->ActionKindOnRedone();
        return 0;
    }
    bool merge = false;
    uint32_t actionID = 0;
    uint64_t position = fWritePosition;
    if (fUndoIndex < fActions.size()) {
        // The undone actions go for good: their states cannot be reached any more, the saved
        // one among them.
        actionID = _NextActionID();
        position = fActions[fUndoIndex]->FilePosition();
        DeleteUndoneActions();
        fWritePosition = position;
        if (fSavedIndex > fUndoIndex) fSavedIndex = kSavedIndexUnreachable;
    } else if (MergesWithLast(*action, override)) {
        merge = true;
        actionID = fActions.back()->ActionID();
        position = fActions.back()->FilePosition();
    } else {
        actionID = _NextActionID();
    }
    action->Setup(this, actionID, fSequence, position);
    ZKHistoryFile::ZKChunkList& chunks = fHistoryFile.ChunkList();
    chunks.SetCurrChunkPos(position, true);
    const uint32_t firstState = chunks.Count();
    uint64_t end = 0;
    if (int err = WriteActionChunk(*action, position, &end)) {
        // The tree holds a change that no action records.
        chunks.SetCurrChunkPos(position, true);
        fSavedIndex = kSavedIndexUnreachable;
        if (merge) ReopenAfterFailedMerge(err);
        return err;
    }
    chunks.SetCurrChunkPos(end, true);
    if (merge) {
        // A save ended the stream: the replaced action's result is never the saved state.
        if (RevisesNothing(firstState, position)) {
            DropStreamBackAtItsStart(position);
            return 0;
        }
        fActions.back() = std::move(action);
    } else {
        fActions.push_back(std::move(action));
    }
    fWritePosition = end;
    fUndoIndex = static_cast<uint32_t>(fActions.size());
    ++fSequence;
    fLastActionOpen = override;
    return 0;
}

bool ZKTreeHistory::RevisesNothing(uint32_t firstState, uint64_t position) const {
    const ZKHistoryFile::ZKChunkList& chunks = fHistoryFile.ChunkList();
    if (fTree == nullptr || firstState >= chunks.Count()) return false;
    for (uint32_t i = firstState; i < chunks.Count(); ++i) {
        const ZKChunkPos written = chunks.Entry(i);
        const ZKNode* node = fTree->GetNode(written.nodeID);
        const uint64_t before = chunks.GetLastChunkPosForNodeBefore(written.nodeID, position);
        if (node == nullptr || before == 0 || !node->ObjectIsAsRecordedAt(fHistoryFile, before)) {
            return false;
        }
    }
    return true;
}

void ZKTreeHistory::DropStreamBackAtItsStart(uint64_t position) {
    // Its undo would seem to do nothing, and would hide the step before it from the user's next
    // Ctrl+Z. The states it wrote go with it.
    fActions.pop_back();
    fHistoryFile.ChunkList().SetCurrChunkPos(position, true);
    fWritePosition = position;
    fUndoIndex = static_cast<uint32_t>(fActions.size());
    fGroupStart = std::min(fGroupStart, fUndoIndex);
    // What is revised next is a step of its own, never a part of the step before the stream.
    fLastActionOpen = false;
}

void ZKTreeHistory::DropRedoTail() {
    if (fUndoIndex >= fActions.size()) return;
    fWritePosition = fActions[fUndoIndex]->FilePosition();
    DeleteUndoneActions();
    fHistoryFile.ChunkList().SetCurrChunkPos(fWritePosition, true);
    // The saved state, when it lay among them, cannot be reached any more.
    if (fSavedIndex > fUndoIndex) fSavedIndex = kSavedIndexUnreachable;
}

void ZKTreeHistory::DeleteUndoneActions() {
    fActions.DeleteActionsFrom(fUndoIndex);
    // Each undo of a creation appends a copy of its nodes to the second file. Without this,
    // records that no action can read any more pile up for the history's life, and every later
    // undo writes into fresh memory. The file's bytes up to the last record that a remaining
    // action may read stay as they are.
    uint64_t kept = 0;
    for (const auto& action : fActions) kept = std::max(kept, action->SecondFileEnd());
    unsigned long long size = 0;
    if (fSecondFile->GetFileInfo(&size, nullptr, nullptr) == 0 && kept < size) {
        // A file left longer is only wasted room: its records stay where the actions find them.
        fSecondFile->SetFileSize(kept);
    }
}

void ZKTreeHistory::ReopenAfterFailedMerge(int status) {
    // The previous action's chunk is half overwritten and its undo would read the wrong states:
    // a new history at the present tree keeps every later undo true. An open group must still
    // end, and the handler's disabling pairs still close.
    ZKLogError(status,
               "History of tree \"%s\": a revision could not replace the previous one (status "
               "%d); the history starts again from the present state",
               fTree != nullptr ? fTree->Name().c_str() : "", status);
    const uint32_t nesting = fGroupNesting;
    const uint32_t disabled = fDisabledCount;
    Reopen();
    fGroupNesting = nesting;
    fDisabledCount = disabled;
    fSavedIndex = kSavedIndexUnreachable;
}

int ZKTreeHistory::ActionGroupBegin() {
    if (fGroupNesting == 0) {
        if (IsEnabled()) {
            fGroupStart = fUndoIndex;
        } else {
            fAccumulatedKinds = 0;
        }
    }
    ++fGroupNesting;
    return 0;
}

int ZKTreeHistory::ActionGroupEnd(int commandID, const ZKString& name, uint32_t* kinds) {
    if (kinds != nullptr) *kinds = 0;
    if (fGroupNesting == 0) return 0;
    if (--fGroupNesting > 0) return 0;
    if (fNotifier != nullptr) fNotifier->UpdateObjectsStamp(false);
    if (IsEnabled()) {
        if (fUndoIndex > fGroupStart && fUndoIndex <= fActions.size()) {
            const uint32_t sequence = fActions[fUndoIndex - 1]->Sequence();
            uint32_t redone = 0;
            for (uint32_t i = fUndoIndex; i-- > fGroupStart;) {
                ZKTreeHistoryAction& action = *fActions[i];
                action.SetActionName(commandID, name);
                action.SetSequence(sequence);
                redone |= action.ActionKindOnRedone();
            }
            if (kinds != nullptr) *kinds = GroupKinds(redone);
        }
    } else {
        if (kinds != nullptr) *kinds = GroupKinds(fAccumulatedKinds);
        fAccumulatedKinds = 0;
    }
    fGroupStart = 0;
    return 0;
}

bool ZKTreeHistory::GetUndoState(int* commandID, ZKString* name) const {
    const bool can = fUndoIndex > 0 && fUndoIndex <= fActions.size();
    const ZKTreeHistoryAction* action = can ? fActions[fUndoIndex - 1].get() : nullptr;
    if (commandID != nullptr) *commandID = can ? action->CommandID() : 0;
    if (name != nullptr) *name = can ? action->ActionName() : ZKString();
    return can;
}

bool ZKTreeHistory::GetRedoState(int* commandID, ZKString* name) const {
    const bool can = fUndoIndex < fActions.size();
    const ZKTreeHistoryAction* action = can ? fActions[fUndoIndex].get() : nullptr;
    if (commandID != nullptr) *commandID = can ? action->CommandID() : 0;
    if (name != nullptr) *name = can ? action->ActionName() : ZKString();
    return can;
}

int ZKTreeHistory::SeekToActionBody(const ZKTreeHistoryAction& action) const {
    if (int err =
            fHistoryFile.Seek(static_cast<long long>(action.FilePosition()), kZKFileSeekStart)) {
        return err;
    }
    ZKFileChunk chunk;
    chunk.signature = kActionSignature;
    if (int err = ZKFileCheckChunkHeader(fHistoryFile, &chunk)) return err;
    uint32_t actionID = 0;
    if (int err = ZKFileReadUInt32(fHistoryFile, &actionID)) return err;
    if (actionID != action.ActionID()) {
        return ZKLogError(kZKErrHistoryBadRecord,
                          "History of tree \"%s\": the record of action %u holds action %u",
                          fTree != nullptr ? fTree->Name().c_str() : "", action.ActionID(),
                          actionID);
    }
    return 0;
}

int ZKTreeHistory::CallUndo(int* commandID, ZKString* name, uint32_t* kinds, ZKTreeSel* result,
                            ZKDictionary* moreInfo) {
    const StepOutputs outputs{commandID, name, kinds, result, moreInfo};
    outputs.Reset();
    if (!fOpen) return kZKErrHistoryNotOpen;
    if (fUndoIndex == 0) return kZKErrHistoryNothingToUndo;
    // What is done again after this step is a step of its own.
    fLastActionOpen = false;
    const uint32_t sequence = fActions[fUndoIndex - 1]->Sequence();
    uint32_t first = fUndoIndex - 1;
    while (first > 0 && fActions[first - 1]->Sequence() == sequence) --first;
    const bool inGroup = fUndoIndex - first > 1;
    const uint32_t start = fUndoIndex;
    int err = 0;
    while (err == 0 && fUndoIndex > first) {
        ZKTreeHistoryAction& action = *fActions[fUndoIndex - 1];
        err = TakeAction(action, true, inGroup, fUndoIndex == start, outputs);
        if (err == 0) {
            fHistoryFile.ChunkList().SetCurrChunkPos(action.FilePosition(), false);
            --fUndoIndex;
        }
    }
    return EndStep(err, inGroup, outputs);
}

int ZKTreeHistory::CallRedo(int* commandID, ZKString* name, uint32_t* kinds, ZKTreeSel* result,
                            ZKDictionary* moreInfo) {
    const StepOutputs outputs{commandID, name, kinds, result, moreInfo};
    outputs.Reset();
    if (!fOpen) return kZKErrHistoryNotOpen;
    if (fUndoIndex >= fActions.size()) return kZKErrHistoryNothingToRedo;
    // The redone step stays whole: a revision after it starts another.
    fLastActionOpen = false;
    const uint32_t sequence = fActions[fUndoIndex]->Sequence();
    size_t last = fUndoIndex;
    while (last + 1 < fActions.size() && fActions[last + 1]->Sequence() == sequence) ++last;
    const bool inGroup = last > fUndoIndex;
    ZKHistoryFile::ZKChunkList& chunks = fHistoryFile.ChunkList();
    const uint32_t start = fUndoIndex;
    int err = 0;
    while (err == 0 && fUndoIndex <= last) {
        ZKTreeHistoryAction& action = *fActions[fUndoIndex];
        // The action's own node states are current while it runs.
        chunks.SetCurrChunkPos(fUndoIndex + 1 < fActions.size()
                                   ? fActions[fUndoIndex + 1]->FilePosition()
                                   : fWritePosition,
                               false);
        err = TakeAction(action, false, inGroup, fUndoIndex == start, outputs);
        if (err == 0) {
            ++fUndoIndex;
        } else {
            chunks.SetCurrChunkPos(action.FilePosition(), false);
        }
    }
    return EndStep(err, inGroup, outputs);
}

int ZKTreeHistory::TakeAction(ZKTreeHistoryAction& action, bool undo, bool inGroup, bool first,
                              const StepOutputs& outputs) {
    ZKTreeSel selection;
    ZKDictionary more;
    int err = SeekToActionBody(action);
    if (err == 0) {
        err = undo ? action.Undo(fHistoryFile, inGroup, &selection, &more)
                   : action.Redo(fHistoryFile, inGroup, &selection, &more);
    }
    if (err != 0) return err;
    if (first) outputs.TakeFirst(action, selection, more);
    outputs.AddKinds(undo ? action.ActionKindOnUndone() : action.ActionKindOnRedone());
    return 0;
}

int ZKTreeHistory::EndStep(int status, bool inGroup, const StepOutputs& outputs) {
    // Also after a failure: the actions taken changed the tree, and a failing one may have
    // marked objects already.
    if (inGroup && fNotifier != nullptr) fNotifier->UpdateObjectsStamp(false);
    if (status != 0) {
        outputs.Reset();
        fSavedIndex = kSavedIndexUnreachable;
    }
    return status;
}
