#pragma once

#include <cstdint>

#include "kernel/containers/ZTObjectArray.h"
#include "kernel/text/ZKString.h"
#include "kernel/values/ZKDictionary.h"
#include "tree/nodes/ZKNodeID.h"
#include "tree/selections/ZKTreeSel.h"

class WKCommandInfo;
class ZKNode;
class ZKNodeArray;
class ZKObject;
class ZKTree;

// What an edit did, as its result bits say. An edit that was performed now carries kDone with
// the kind of change; an undo or a redo carries kUndone or kRedone with the kinds of the actions
// it took back or did again.
inline constexpr uint32_t kZKTreeActionDone = 0x1;
inline constexpr uint32_t kZKTreeActionUndone = 0x2;
inline constexpr uint32_t kZKTreeActionRedone = 0x4;
inline constexpr uint32_t kZKTreeActionCreated = 0x100;
inline constexpr uint32_t kZKTreeActionDeleted = 0x200;
inline constexpr uint32_t kZKTreeActionLinked = 0x400;
inline constexpr uint32_t kZKTreeActionRevised = 0x800;
inline constexpr uint32_t kZKTreeActionPasteboard = 0x1000;

// The keys under which a revision's extra results name the time selection to show once the
// revision is done or redone, and once it is undone.
inline constexpr const char* kKey_MoreInfoTrackPartDone = "TrackPartR";
inline constexpr const char* kKey_MoreInfoTrackPartUndone = "TrackPartU";

// The view object that places or selects the nodes an edit just made or moved, before the edit
// is recorded: a paste, a duplicate, a copy to a target or a move. It tells the edits apart by
// the command identifier. A non-zero status ends the edit with that status, unrecorded.
class ZKTreeActionPostTreatmentClient {
public:
    virtual ~ZKTreeActionPostTreatmentClient() = default;
    virtual int ApplyTreeActionPostTreatment(int commandID, const ZKTreeSel& selection) const = 0;
};

// The one parameter of every edit of a tree: what to work on (a selection, a target node with a
// link mode, objects to add), under which command and undo name, whether a revision may replace
// the previous one; and, once the edit ran, what it did. Setters named With… return the
// parameter so that they chain. The parameter owns none of the nodes, objects or the client it
// names; the objects to add belong to the caller until an edit takes them.
class ZKTreeActionParam {
public:
    // Command 0, no name, no override, on the tree, no target, link mode 0, the null selections,
    // no new objects, no results, no client.
    explicit ZKTreeActionParam(ZKTree* tree);
    ZKTreeActionParam(const ZKTreeActionParam&) = default;
    ZKTreeActionParam& operator=(const ZKTreeActionParam&) = default;

    void SetActionName(int commandID, const ZKString& name);
    // The command's identifier and its menu text.
    void SetActionName(const WKCommandInfo& command);
    ZKTreeActionParam& WithActionNameOf(const ZKTreeActionParam& other);

    ZKTreeActionParam& WithTargetNode(ZKNode* node, ZKLinkMode mode);
    // The tree's node of the identifier, null when there is none (or no tree); the mode is kept
    // in every case.
    ZKTreeActionParam& WithTargetNodeID(ZKNodeID id, ZKLinkMode mode);
    // The object's node; null for a null or free object.
    ZKTreeActionParam& WithTargetObject(ZKObject* object, ZKLinkMode mode);
    ZKTreeActionParam& WithTargetNodeOf(const ZKTreeActionParam& other);
    ZKTreeActionParam& WithOverrideHistory(bool override);

    // A selection of this tree is copied whole (its identifier included). One of another tree
    // logs warning 601 and leaves the null selection, which the edit's check then refuses as
    // empty; the null selection (no tree, no nodes) is taken silently.
    ZKTreeActionParam& WithTreeSel(const ZKTreeSel& selection);
    // The selection copied without a test: nodes of another tree, dragged from another document.
    ZKTreeActionParam& WithFarTreeSel(const ZKTreeSel& selection);
    // The selection built on this parameter's tree by the matching ZKTreeSelWith… builder.
    ZKTreeActionParam& WithTreeNode(const ZKNode* node);
    ZKTreeActionParam& WithTreeObjects(const ZTObjectArray<ZKObject>& objects);
    ZKTreeActionParam& WithTreeChildrenOfNode(const ZKNode* node);
    ZKTreeActionParam& WithTreeChildrenOfNodes(const ZKNodeArray& nodes);
    ZKTreeActionParam& WithTreeRawSelNodes(const ZKNodeArray& nodes);

    // The new objects: the one object (none for null), or a copy of the array.
    ZKTreeActionParam& WithNewObject(ZKObject* object);
    ZKTreeActionParam& WithNewObjects(const ZTObjectArray<ZKObject>& objects);

    ZKTreeActionParam& WithPostTreatmentClient(const ZKTreeActionPostTreatmentClient* client) {
        fClient = client;
        return *this;
    }

    // Results.
    void SetResultTreeSel(const ZKTreeSel& selection) { fResultTreeSel = selection; }
    void SetResultKinds(uint32_t kinds) { fResultKinds = kinds; }
    ZKDictionary& MoreInfo() { return fMoreInfo; }
    // The kinds, the result selection and the extra results of another parameter, whose edit ran
    // for this one; the new objects are not copied.
    void CopyResults(const ZKTreeActionParam& other);
    // No new objects, no kinds, the null result selection, no extra results.
    void ClearResults();
    // After a revision, an undo or a redo: the result selection takes the time selection that
    // the extra results name for what happened ("TrackPartR" when done or redone, "TrackPartU"
    // when undone), when they hold a time interval there; otherwise it keeps its own.
    void LowUpdateResultTreeSelTimeSelFromMoreInfo();

    // 0 without a client; otherwise the client's status for the command and selection.
    int CallPostTreatmentClient(int commandID, const ZKTreeSel& selection) const;

    int CommandID() const { return fCommandID; }
    const ZKString& ActionName() const { return fActionName; }
    bool OverrideHistory() const { return fOverrideHistory; }
    ZKTree* Tree() const { return fTree; }
    ZKNode* TargetNode() const { return fTargetNode; }
    ZKLinkMode LinkMode() const { return fLinkMode; }
    const ZKTreeSel& TreeSel() const { return fTreeSel; }
    const ZTObjectArray<ZKObject>& NewObjects() const { return fNewObjects; }
    uint32_t ResultKinds() const { return fResultKinds; }
    const ZKTreeSel& ResultTreeSel() const { return fResultTreeSel; }
    const ZKDictionary& MoreInfo() const { return fMoreInfo; }
    const ZKTreeActionPostTreatmentClient* PostTreatmentClient() const { return fClient; }

    void DebugPrint() const {}

private:
    int fCommandID = 0;
    ZKString fActionName;
    bool fOverrideHistory = false;
    ZKTree* fTree;
    ZKNode* fTargetNode = nullptr;
    ZKLinkMode fLinkMode = kZKLinkModeNone;
    ZKTreeSel fTreeSel;
    ZTObjectArray<ZKObject> fNewObjects;
    uint32_t fResultKinds = 0;
    ZKTreeSel fResultTreeSel;
    ZKDictionary fMoreInfo;
    const ZKTreeActionPostTreatmentClient* fClient = nullptr;
};

// The parameter on no tree, everything empty.
extern const ZKTreeActionParam kZKNullTreeActionParam;
