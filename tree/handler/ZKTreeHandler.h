#pragma once

#include <cstdint>

#include "engine/env/WKCommandInfo.h"
#include "kernel/containers/ZTObjectArray.h"
#include "kernel/text/ZKString.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "tree/core/ZKTree.h"
#include "tree/history/ZKTreeHistory.h"
#include "tree/nodes/ZKNodeIDArray.h"
#include "tree/notifier/ZKTreeNotifier.h"
#include "tree/selections/ZKTreeSel.h"

class ZKClass;
class ZKDictionary;
class ZKNode;
class ZKObject;
class ZKTreeSelCache;

// The edit engine of one tree: every change a user or a command makes to a document's tree goes
// through it. It owns the tree's notifier and undo history. Each edit comes as Can (offered? for
// menus), Check (valid? a status) and Do (perform it: check, change the tree, publish the
// objects' stamps, record one history action, write the results into the caller's parameter).
// Checks, Cans and Dos are virtual so that a document's handler can refine them.
//
// Every Check with a selection refuses one naming a node the tree does not own (−690), and the
// edits that take nodes away or copy them in place (delete, cut, duplicate) refuse the tree's
// top node (−689): taking it would empty the tree. Every Do works on the selection's top nodes:
// repeats and nodes inside another selected node's sub-tree go along with that node once.
//
// A Do that fails after it changed the tree (the post-treatment refuses, or the history cannot
// record) takes the change back before it returns the status, so that the history always
// describes the tree; when even that fails, the history is started again from the tree as it
// is, and the failure logged. Main thread only.
class ZKTreeHandler {
public:
    // On the tree (not owned; it outlives the handler); the history closed; no current command.
    explicit ZKTreeHandler(ZKTree* tree);
    virtual ~ZKTreeHandler();
    ZKTreeHandler(const ZKTreeHandler&) = delete;
    ZKTreeHandler& operator=(const ZKTreeHandler&) = delete;

    ZKTree* Tree() const { return fTree; }
    ZKTreeNotifier& Notifier() { return fNotifier; }
    const ZKTreeNotifier& Notifier() const { return fNotifier; }
    ZKTreeHistory& History() { return fHistory; }
    const ZKTreeHistory& History() const { return fHistory; }
    const WKCommandInfo& CurrentCommand() const { return fCurrentCommand; }
    const ZKTreeActionPostTreatmentClient* CurrentClient() const { return fCurrentClient; }

    // History control.
    virtual bool IsHistoryOpened() const { return fHistory.IsOpen(); }
    virtual int ReopenHistory() { return fHistory.Reopen(); }
    virtual void CloseHistory() { fHistory.Close(); }
    virtual bool IsHistoryEnabled() const { return fHistory.IsEnabled(); }
    virtual int SetHistoryTemporarilyDisabled();
    virtual int SetHistoryTemporarilyDisabledOff();
    virtual void DebugPrintHistory() const {}

    // Undo and redo. The states: false, 0 and an empty name on a read-only tree, else the
    // history's (either output may be null). The Dos: −691 read-only, else the history's status;
    // on success the parameter names the step taken and holds its kinds, result selection and
    // extra results.
    virtual bool CanUndo(int* commandID, ZKString* name) const;
    virtual bool CanRedo(int* commandID, ZKString* name) const;
    virtual int DoUndo(ZKTreeActionParam& param);
    virtual int DoRedo(ZKTreeActionParam& param);
    // The tree is not read-only.
    virtual bool CanBeModified() const;
    // −691 when read-only, else 0.
    int CheckCanBeModified() const;

    // Whether each Check gives 0 (paste, move and copy-to without their out-arguments, paste
    // thereby asking the shared pasteboard).
    virtual bool CanDelete(const ZKTreeActionParam& param) const;
    virtual bool CanRename(const ZKTreeActionParam& param) const;
    virtual bool CanCutToPasteboard(const ZKTreeActionParam& param) const;
    virtual bool CanCopyToPasteboard(const ZKTreeActionParam& param) const;
    virtual bool CanPasteFromPasteboard(const ZKTreeActionParam& param) const;
    virtual bool CanDuplicate(const ZKTreeActionParam& param) const;
    virtual bool CanMoveTo(const ZKTreeActionParam& param) const;
    virtual bool CanCopyTo(const ZKTreeActionParam& param) const;
    virtual bool CanAddNewObjects(const ZKTreeActionParam& param) const;
    virtual bool CanReviseObjects(const ZKTreeActionParam& param) const;

    // The Checks; each returns its first failing test's status, in this order:
    // delete, cut, duplicate: −691 read-only, −688 empty, −690 another tree's or a foreign node,
    // −689 the top node;
    virtual int CheckDelete(const ZKTreeActionParam& param) const;
    virtual int CheckCutToPasteboard(const ZKTreeActionParam& param) const;
    virtual int CheckDuplicate(const ZKTreeActionParam& param) const;
    // revise: −691, −688, −690;
    virtual int CheckReviseObjects(const ZKTreeActionParam& param) const;
    // rename: −691, −688, −690, −689 more than one node;
    virtual int CheckRename(const ZKTreeActionParam& param) const;
    // copy (a read-only tree may be copied): −688, −690;
    virtual int CheckCopyToPasteboard(const ZKTreeActionParam& param) const;
    // paste: −691; −680 the cache (the shared pasteboard when null) is empty; −679 no candidate
    // target accepts it. Candidates: the parameter's target, the selection's common parent, the
    // default folder target; always with link mode 2. *target (null on −679) and *mode receive
    // the choice; both may be null.
    virtual int CheckPasteFromPasteboard(const ZKTreeActionParam& param,
                                         const ZKTreeSelCache* cache, ZKNode** target,
                                         ZKLinkMode* mode) const;
    // move: −691, −688, −690, −685 no target, −681 the selection cannot be linked there, −686 the
    // tree refuses the move (which may adjust target and mode). Without a target node, the
    // default folder target as last child. The outputs receive the choice as far as made.
    virtual int CheckMoveTo(const ZKTreeActionParam& param, ZKNode** target,
                            ZKLinkMode* mode) const;
    // copy-to (the selection may belong to another tree): −691, −688, −685, −681; a target is
    // chosen as for move.
    virtual int CheckCopyTo(const ZKTreeActionParam& param, ZKNode** target,
                            ZKLinkMode* mode) const;
    // add: −691; −682 no new objects; −685 no target; −690 a target the tree does not own; −681
    // the target refuses the objects with the mode.
    virtual int CheckAddNewObjects(const ZKTreeActionParam& param) const;
    // add of objects of the class: −691; −685; −690; −681 the target refuses the class.
    virtual int CheckAddNewObjects(const ZKTreeActionParam& param, const ZKClass* cls) const;

    // The Dos. Each runs its Check, changes the tree, publishes the stamps (at the group's end
    // inside a group), records one action and writes the result kinds and selection:
    // delete 0x201 (selection unchanged), cut 0x1201, copy 0x1001 (nothing recorded), paste,
    // duplicate, copy-to and add 0x101 (the new nodes), move 0x401 (the moved nodes; 0 and
    // nothing recorded when nothing moved), revise 0x801 (the selection). A null cache means
    // the shared pasteboard, which is told what is copied first.
    virtual int DoDelete(ZKTreeActionParam& param);
    virtual int DoCutToPasteboard(ZKTreeActionParam& param, ZKTreeSelCache* cache);
    virtual int DoCopyToPasteboard(ZKTreeActionParam& param, ZKTreeSelCache* cache);
    // With a non-empty name and exactly one pasted node, that node's object takes the name.
    virtual int DoPasteFromPasteboard(ZKTreeActionParam& param, const ZKTreeSelCache* cache,
                                      const ZKString& name);
    virtual int DoDuplicate(ZKTreeActionParam& param);
    virtual int DoMoveTo(ZKTreeActionParam& param);
    virtual int DoCopyTo(ZKTreeActionParam& param);
    // The tree takes the new objects on success; on failure they stay the caller's.
    virtual int DoAddNewObjects(ZKTreeActionParam& param);
    // Records the selection's objects, already changed by the caller, as revised (with their
    // descendants when asked), under the parameter's override flag; the parameter's extra
    // results become moreInfo.
    virtual int DoReviseObjects(ZKTreeActionParam& param, const ZKDictionary& moreInfo,
                                bool withDescendants);

    // Registers the notifier for idle passes, so that objects that asked for idle calls get
    // them.
    virtual void StartIdlingObjects();
    // Where nodes of the class go when an edit names no target: none here.
    virtual ZKNode* GetDefaultFolderTargetNode(const ZKClass* cls, bool forPaste) const;

    // Check helpers for subclasses. −691 (when asked) read-only, −688 empty, −690 another
    // tree's selection or a node the tree does not own.
    int CheckHasSomeTreeSel(const ZKTreeActionParam& param, bool testReadOnly) const;
    // −691 (when asked), −690, −685 no target node, −684 the class is null or the target's
    // object is not of it.
    int CheckHasTargetNode(const ZKTreeActionParam& param, const ZKClass* cls,
                           bool testReadOnly) const;

    // Easy operations: one undo step of several edits on objects. Start sets the current
    // command and post-treatment client and opens a history group; End closes it under the
    // command and returns the group's kinds (0 when the group could not close), resetting the
    // command and client.
    void DoEasyStart(const WKCommandInfo& command, ZKTreeActionPostTreatmentClient* client);
    uint32_t DoEasyEnd();
    int DoEasyActionGroupBegin();
    int DoEasyActionGroupEnd(uint32_t* kinds);

    // The object forms: a fresh parameter on this tree named after the current command, with
    // the objects' nodes taken as given.
    // Deletes the objects' nodes; the array is emptied whatever the status; 0 when empty.
    int DoEasyDeleteObjects(ZTObjectArray<ZKObject>* objects);
    // Adds the objects at the target object's node; on failure the objects no node owns are
    // deleted and the array emptied.
    int DoEasyAddNewObjects(ZTObjectArray<ZKObject>* objects, ZKObject* target, ZKLinkMode mode);
    // *moved := something moved. An empty array gives false and 0.
    int DoEasyMoveObjects(bool* moved, ZTObjectArray<ZKObject>* objects, ZKObject* target,
                          ZKLinkMode mode);
    // newObjects (when given) := the copies' objects, emptied on failure or for no input.
    int DoEasyCopyObjects(ZTObjectArray<ZKObject>* newObjects, ZTObjectArray<ZKObject>* objects,
                          ZKObject* target, ZKLinkMode mode);
    int DoEasyReviseObjects(ZTObjectArray<ZKObject>* objects, const ZKDictionary& moreInfo,
                            bool withDescendants);
    // One object each; *object := the array's first entry afterwards, or null when it ended
    // empty.
    int DoEasyDeleteObject(ZKObject** object);
    int DoEasyAddNewObject(ZKObject** object, ZKObject* target, ZKLinkMode mode);
    int DoEasyMoveObject(bool* moved, ZKObject** object, ZKObject* target, ZKLinkMode mode);
    int DoEasyCopyObject(ZTObjectArray<ZKObject>* newObjects, ZKObject** object, ZKObject* target,
                         ZKLinkMode mode);
    int DoEasyReviseObject(ZKObject** object, const ZKDictionary& moreInfo, bool withDescendants);

protected:
    bool InGroup() const { return fHistory.IsInGroup(); }
    // The tree-sel of the selection's top nodes (repeats and nested nodes dropped), on this tree.
    ZKTreeSel TopTreeSel(const ZKTreeSel& selection) const;
    // Prepares the stamps of the kinds on the selection and publishes them (at the group's end
    // inside a group).
    int PublishStamps(const ZKTreeSel& selection, uint32_t kinds);
    // After a creation: stamps, the post-treatment (when asked), the creation recorded, the
    // coherency check; on any failure the nodes added since the mark are taken back (their
    // objects handed back with keepObjects). The results on success.
    int FinishCreation(ZKTreeActionParam& param, const ZKTreeSel& created,
                       const ZKTree::EditMark& mark, bool postTreatment, bool keepObjects);
    // The coherency check outside a group, then the results.
    int FinishDo(ZKTreeActionParam& param, uint32_t kinds, const ZKTreeSel& result);
    // A change the history cannot describe stays in the tree: the history starts again from
    // the tree as it is, and the failure is logged.
    void ForgetHistoryAfterFailedRevert(const char* edit, int status);

private:
    // The selection's nodes are all this tree's.
    bool OwnsSelection(const ZKTreeSel& selection) const;
    // Whether the selection holds the tree's top node.
    static bool HoldsTopNode(const ZKTreeSel& selection);
    // The common tests of delete, cut and duplicate.
    int CheckTakesNodes(const ZKTreeActionParam& param) const;
    // The target of move and copy-to.
    void ChooseTarget(const ZKTreeActionParam& param, ZKNode** target, ZKLinkMode* mode) const;
    // The parameter an easy operation starts from.
    ZKTreeActionParam EasyParam() const;

    ZKTree* fTree;
    ZKTreeNotifier fNotifier;
    ZKTreeHistory fHistory;
    WKCommandInfo fCurrentCommand;
    ZKTreeActionPostTreatmentClient* fCurrentClient = nullptr;
};
