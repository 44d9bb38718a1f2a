#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/text/ZKString.h"
#include "tree/history/ZKHistoryFile.h"
#include "tree/history/ZKTreeHistoryAction.h"

class ZKDictionary;
class ZKTree;
class ZKTreeNotifier;
class ZKTreeSel;

// The recorded actions of a history, in order, owned.
class ZKTreeHistoryActionArray : public std::vector<std::unique_ptr<ZKTreeHistoryAction>> {
public:
    ZKTreeHistoryActionArray() { reserve(30); }
    // Deletes every action, last first.
    void DeleteAllActions() { DeleteActionsFrom(0); }
    // Deletes the actions from the index to the end, last first; nothing at or past the end.
    void DeleteActionsFrom(size_t index) {
        while (size() > index) pop_back();
    }
};

// The undo/redo history of one tree. While open and enabled, every edit registers one action,
// whose node states go into the history file after a snapshot of the whole tree taken at
// opening; undo and redo read them back. Actions registered between one group's begin and end
// (or under one sequence number) are undone and redone together. Within one gesture of the user
// (the keys of one typing stream in one field), a revision under the same command, name and
// selection may replace the previous one, so that the gesture makes one step, and one that ends
// where it began makes none. The stream ends with the gesture (EndStream), at a save, at an undo
// or a redo, and at any revision that is not part of a stream: what comes next is a step of its
// own.
//
// The history also tells whether the tree is where it was saved: the undo index equals the index
// at the last save. Whatever makes that state unreachable (dropping it with a redo tail,
// rewriting the action that led to it, an edit that could not be recorded, an undo or redo that
// failed halfway) makes the history read as moved since saving until the next save.
//
// Both files are cache files (memory streams or private temporary files, as the process prefers
// when the history is made), never kept. Main thread only.
class ZKTreeHistory {
public:
    // On the tree and its notifier (not owned; both outlive the history); closed.
    ZKTreeHistory(ZKTree* tree, ZKTreeNotifier* notifier);
    ~ZKTreeHistory();
    ZKTreeHistory(const ZKTreeHistory&) = delete;
    ZKTreeHistory& operator=(const ZKTreeHistory&) = delete;

    // Discards everything and starts a new history at the tree's present state. On failure the
    // history is closed and the file's status returned.
    int Reopen();
    // Every counter, index and position 0, both files closed, no actions.
    void Close();

    bool IsOpen() const { return fOpen; }
    // Open, and not disabled.
    bool IsEnabled() const { return fOpen && fDisabledCount == 0; }
    // Recording is off while the count is above 0 (the handler raises and lowers it).
    void SetTemporarilyDisabled() { ++fDisabledCount; }
    void SetTemporarilyDisabledOff() {
        if (fDisabledCount > 0) --fDisabledCount;
    }

    // The present state becomes the saved one. The stream ends there: what is revised next is a
    // step of its own, so that undo and redo still reach the saved state.
    void ResetHistoryModifiedFlag() {
        fSavedIndex = fUndoIndex;
        EndStream();
    }
    // The user's gesture is over (an entry given, a field left, a drag released): the next
    // revision starts a step of its own, whatever it revises.
    void EndStream() { fLastActionOpen = false; }
    // Whether the tree is in the state it was saved in, as far as the history knows.
    bool IsAtSavedIndex() const { return fSavedIndex == fUndoIndex; }

    // Takes the action in every case. Disabled or closed: only its kinds are noted for the open
    // group, 0. Otherwise the redo tail is dropped, the action stacked (merged into the previous
    // revision when override and the merge rule allow) and appended; 0. With override the action
    // is part of a stream, which the next revision may continue; without, its step is closed at
    // once. A merged revision that leaves every node it revises as it was before the previous one
    // began removes that step instead: a stream of changes that ends where it began leaves no
    // step, and the next revision starts a new one. On failure the action is deleted, the actions
    // and undo index stay as they were (a dropped redo tail stays dropped), and the saved state
    // becomes unreachable. A merge that fails after it began to overwrite the previous action's
    // chunk cannot leave that action in place: the history is reopened at the tree's present
    // state and the failure logged.
    int RegisterAction(ZKTreeHistoryAction* action, bool override);

    // Drops the undone actions for good, as the next recorded action would: an edit that took
    // itself back leaves nothing to redo. Nothing when there are none.
    void DropRedoTail();

    // Groups nest; the outermost end publishes the stamps the group's edits prepared, names every
    // action registered since the begin after the group's command and gives them one sequence
    // number. *kinds (when given) := the union of their redone kinds with kZKTreeActionRedone
    // cleared and kZKTreeActionDone set; while disabled or closed, the kinds noted instead (done
    // even when nothing was). 0.
    int ActionGroupBegin();
    int ActionGroupEnd(int commandID, const ZKString& name, uint32_t* kinds);
    bool IsInGroup() const { return fGroupNesting > 0; }

    // Whether there is something to undo (redo), with the command and name of the step it would
    // take back (do again); false, 0 and the empty name otherwise.
    bool GetUndoState(int* commandID, ZKString* name) const;
    bool GetRedoState(int* commandID, ZKString* name) const;

    // Undoes (redoes) the last done (first undone) group of actions sharing a sequence number.
    // The outputs (each optional) are reset, then name the step's command and the kinds of every
    // action taken, and hold the result selection and extra results of the first action taken.
    // −697 when closed, −696 (−695) when there is nothing to undo (redo). On failure the outputs
    // are reset, the actions already taken stay taken, and the saved state becomes unreachable.
    int CallUndo(int* commandID, ZKString* name, uint32_t* kinds, ZKTreeSel* result,
                 ZKDictionary* moreInfo);
    int CallRedo(int* commandID, ZKString* name, uint32_t* kinds, ZKTreeSel* result,
                 ZKDictionary* moreInfo);

    ZKTree* Tree() const { return fTree; }
    ZKTreeNotifier* Notifier() const { return fNotifier; }
    const ZKHistoryFile& HistoryFile() const { return fHistoryFile; }
    // Where creations undone (and deletions redone) keep the nodes' last state.
    ZKFile* SecondFile() const { return fSecondFile.get(); }
    const ZKTreeHistoryActionArray& Actions() const { return fActions; }
    uint32_t UndoIndex() const { return fUndoIndex; }
    uint64_t WritePosition() const { return fWritePosition; }

    // Raises the process-wide action identifier (1000001 first) and returns it.
    uint32_t _NextActionID() const;
    void DebugPrint() const {}

private:
    // The saved index while the saved state cannot be reached again.
    static constexpr uint32_t kSavedIndexUnreachable = UINT32_MAX;

    // Whether the action replaces the last one, by the merge rule.
    bool MergesWithLast(const ZKTreeHistoryAction& action, bool override) const;
    // Whether every node state listed from the index on (those the action at the position just
    // wrote) holds the node's object as it was before that position: the stream of revisions
    // the action closes came back to where it began. False when a state cannot be compared.
    bool RevisesNothing(uint32_t firstState, uint64_t position) const;
    // Takes the last action, the stream that came back to its start, out of the history with
    // the states it wrote at the position; the next revision starts a step of its own.
    void DropStreamBackAtItsStart(uint64_t position);
    // The action's chunk at the position; its end in *end.
    int WriteActionChunk(ZKTreeHistoryAction& action, uint64_t position, uint64_t* end);
    // Positions the history file at the action's body, checking its header and identifier.
    int SeekToActionBody(const ZKTreeHistoryAction& action) const;
    // The outputs of an undo or a redo.
    struct StepOutputs;
    // One action undone (redone) from its record; the first one taken (first) names the step
    // and gives its results, every one adds its kinds.
    int TakeAction(ZKTreeHistoryAction& action, bool undo, bool inGroup, bool first,
                   const StepOutputs& outputs);
    // After the last action of a step: a group publishes its stamps; a failure resets the
    // outputs and leaves the saved state unreachable. Returns the status.
    int EndStep(int status, bool inGroup, const StepOutputs& outputs);
    // Drops the undone actions, then the second file's tail that no remaining action reads.
    void DeleteUndoneActions();
    // A merge failed while the previous action's chunk was being overwritten.
    void ReopenAfterFailedMerge(int status);

    ZKTree* fTree;
    ZKTreeNotifier* fNotifier;
    uint32_t fDisabledCount = 0;
    ZKHistoryFile fHistoryFile;
    std::unique_ptr<ZKFile> fSecondFile;
    ZKTreeHistoryActionArray fActions;
    bool fOpen = false;
    uint32_t fSavedIndex = 0;
    uint32_t fUndoIndex = 0;
    uint64_t fWritePosition = 0;
    uint32_t fGroupNesting = 0;
    uint32_t fSequence = 0;
    uint32_t fGroupStart = 0;
    uint32_t fAccumulatedKinds = 0;
    // The last action is the history's latest step, registered as part of a stream that has not
    // ended: nothing was undone, redone or saved since, so a revision may still replace it.
    bool fLastActionOpen = false;
};
