#pragma once

#include <cstdint>

#include "kernel/files/ZKFileChunk.h"
#include "kernel/text/ZKString.h"
#include "tree/nodes/ZKNodeIDArray.h"
#include "tree/selections/ZKTreeSel.h"

class ZKDictionary;
class ZKHistoryFile;
class ZKTree;
class ZKTreeHistory;
class ZKTreeNotifier;

// One recorded edit of a tree. The history (ZKTreeHistory) owns it once it is registered: it
// sets the action up, lets it write its body into the history file (Stack), and later lets it
// undo and redo itself from that body. Once stacked, an action keeps only identifiers, names and
// numbers; the node states live in the file.
//
// Stack, Undo and Redo find the file positioned after the action identifier of the action's
// "ACTN" chunk. Undo and Redo change the tree, prepare the object stamps through the notifier and
// publish them unless inGroup (the group's end publishes once); their result selection and extra
// results are reset first and then describe what they did. Their first failure stops them and is
// returned; a failed undo or redo leaves the tree's structure whole.
class ZKTreeHistoryAction {
public:
    // The four kinds, as their chunks name them.
    static constexpr uint32_t kKindCreate = ZKFourCC("HCRE");
    static constexpr uint32_t kKindDelete = ZKFourCC("HDEL");
    static constexpr uint32_t kKindLink = ZKFourCC("HLIK");
    static constexpr uint32_t kKindRevise = ZKFourCC("HREV");

    // Keeps a copy of the selection and its identifier, the command and the name ("Unnamed
    // Action" when empty); not set up.
    ZKTreeHistoryAction(uint32_t kind, int commandID, const ZKString& name,
                        const ZKTreeSel& selection);
    virtual ~ZKTreeHistoryAction() = default;
    ZKTreeHistoryAction(const ZKTreeHistoryAction&) = delete;
    ZKTreeHistoryAction& operator=(const ZKTreeHistoryAction&) = delete;

    // Takes the history's tree and notifier, and the identifier, sequence number and position
    // that the history gives the action.
    virtual void Setup(const ZKTreeHistory* history, uint32_t actionID, uint32_t sequence,
                       uint64_t position);
    // Writes the body. The kept selection is given up in every case. −688 for an empty
    // selection, −690 for one of another tree or naming nodes the tree does not own.
    virtual int Stack(ZKHistoryFile& file) = 0;
    virtual int Undo(const ZKHistoryFile& file, bool inGroup, ZKTreeSel* result,
                     ZKDictionary* moreInfo) = 0;
    virtual int Redo(const ZKHistoryFile& file, bool inGroup, ZKTreeSel* result,
                     ZKDictionary* moreInfo) = 0;
    // The result bits of an undo and of a redo of this action: kZKTreeActionUndone or
    // kZKTreeActionRedone with the change it makes then (undoing a creation deletes, undoing a
    // deletion creates; links and revisions stay what they are).
    virtual uint32_t ActionKindOnUndone() const;
    virtual uint32_t ActionKindOnRedone() const;
    // Where the latest record this action wrote to the history's second file ends; 0 while it
    // wrote none.
    virtual uint64_t SecondFileEnd() const { return 0; }

    void SetActionName(int commandID, const ZKString& name);
    void SetSequence(uint32_t sequence) { fSequence = sequence; }
    // The identifiers of the kept selection's nodes (none once stacked), and whether they equal
    // the array's, element by element.
    void GetNodeIDs(ZKNodeIDArray* ids) const;
    bool EqualNodeIDs(const ZKNodeIDArray& ids) const;

    uint32_t Kind() const { return fKind; }
    int CommandID() const { return fCommandID; }
    const ZKString& ActionName() const { return fActionName; }
    uint32_t TreeSelID() const { return fTreeSelID; }
    uint32_t ActionID() const { return fActionID; }
    uint32_t Sequence() const { return fSequence; }
    uint64_t FilePosition() const { return fFilePosition; }

protected:
    // −688 or −690 when the kept selection cannot be stacked (see Stack), else 0.
    int CheckStackable() const;
    // The kind and the identifiers of the kept selection's nodes.
    int WriteKindAndNodeIDs(ZKHistoryFile& file) const;
    // Resets the outputs and checks the kind letters at the position.
    int BeginUndoRedo(const ZKHistoryFile& file, ZKTreeSel* result, ZKDictionary* moreInfo) const;
    // The tree's nodes of the identifiers read at the file's position: −694 (nothing found) when
    // one of them names no node.
    int ReadNodes(const ZKHistoryFile& file, ZKNodeIDArray* ids, ZKNodeArray* nodes) const;
    // Gives up the kept selection once its identifiers are in the file.
    void ReleaseTreeSel() { fTreeSel = kZKNullTreeSel; }

    ZKTree* fTree = nullptr;
    ZKTreeNotifier* fNotifier = nullptr;
    ZKTreeSel fTreeSel;

private:
    uint32_t fTreeSelID;
    int fCommandID = 0;
    ZKString fActionName;
    uint32_t fKind;
    uint32_t fActionID = 0;
    uint32_t fSequence = 0;
    uint64_t fFilePosition = 0;
};
