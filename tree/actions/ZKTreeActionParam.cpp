/*
 * Carries one edit's inputs to the code that performs it and brings the results back. The chained
 * setters fill in the command, target, selection and new objects, each call replacing what an
 * earlier one stored. Once the kinds, result selection and extra results are set, the time
 * selection can be derived from them. ClearResults readies the parameter for another run.
 */
#include "tree/actions/ZKTreeActionParam.h"

#include "engine/env/WKCommandInfo.h"
#include "kernel/system/ZKLog.h"
#include "kernel/values/ZKTimeIntv.h"
#include "objects/plugin/ZKObject.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKTreeStatus.h"

// Built during static initialisation, so another file's static initialisers must not rely on it
// being ready.
const ZKTreeActionParam kZKNullTreeActionParam(nullptr);

ZKTreeActionParam::ZKTreeActionParam(ZKTree* tree) : fTree(tree) {}

void ZKTreeActionParam::SetActionName(int commandID, const ZKString& name) {
    fCommandID = commandID;
    fActionName = name;
}

void ZKTreeActionParam::SetActionName(const WKCommandInfo& command) {
    SetActionName(command.ID(), command.MenuText());
}

ZKTreeActionParam& ZKTreeActionParam::WithActionNameOf(const ZKTreeActionParam& other) {
    SetActionName(other.fCommandID, other.fActionName);
    return *this;
}

ZKTreeActionParam& ZKTreeActionParam::WithTargetNode(ZKNode* node, ZKLinkMode mode) {
    // Stored as given, with no test that the node belongs to fTree.
    fTargetNode = node;
    fLinkMode = mode;
    return *this;
}

ZKTreeActionParam& ZKTreeActionParam::WithTargetNodeID(ZKNodeID id, ZKLinkMode mode) {
    return WithTargetNode(fTree != nullptr ? fTree->GetNode(id) : nullptr, mode);
}

ZKTreeActionParam& ZKTreeActionParam::WithTargetObject(ZKObject* object, ZKLinkMode mode) {
    return WithTargetNode(object != nullptr ? object->Node() : nullptr, mode);
}

ZKTreeActionParam& ZKTreeActionParam::WithTargetNodeOf(const ZKTreeActionParam& other) {
    return WithTargetNode(other.fTargetNode, other.fLinkMode);
}

ZKTreeActionParam& ZKTreeActionParam::WithOverrideHistory(bool override) {
    fOverrideHistory = override;
    return *this;
}

ZKTreeActionParam& ZKTreeActionParam::WithTreeSel(const ZKTreeSel& selection) {
    // Tested first, because on a parameter that has a tree the null selection would otherwise fail
    // the next test and log a warning. An empty selection that names this tree goes to the second
    // branch and is copied.
    if (selection.Tree() == nullptr && selection.IsEmpty()) {
        fTreeSel = kZKNullTreeSel;
    } else if (selection.Tree() == fTree) {
        fTreeSel = selection;
    } else {
        ZKLogWarning(kZKWarnTreeSelOtherTree,
                     "Conflict in WithTreeSel() between tree-sels that don't have the same "
                     "tree-owner");
        // Reset, so that the edit cannot act on a selection stored by an earlier call.
        fTreeSel = kZKNullTreeSel;
    }
    return *this;
}

ZKTreeActionParam& ZKTreeActionParam::WithFarTreeSel(const ZKTreeSel& selection) {
    fTreeSel = selection;
    return *this;
}

ZKTreeActionParam& ZKTreeActionParam::WithTreeNode(const ZKNode* node) {
    fTreeSel = ZKTreeSelWithNode(fTree, node);
    return *this;
}

ZKTreeActionParam& ZKTreeActionParam::WithTreeObjects(const ZTObjectArray<ZKObject>& objects) {
    fTreeSel = ZKTreeSelWithObjects(fTree, objects);
    return *this;
}

ZKTreeActionParam& ZKTreeActionParam::WithTreeChildrenOfNode(const ZKNode* node) {
    fTreeSel = ZKTreeSelWithChildrenOfNode(fTree, node);
    return *this;
}

ZKTreeActionParam& ZKTreeActionParam::WithTreeChildrenOfNodes(const ZKNodeArray& nodes) {
    fTreeSel = ZKTreeSelWithChildrenOfNodes(fTree, nodes);
    return *this;
}

ZKTreeActionParam& ZKTreeActionParam::WithTreeRawSelNodes(const ZKNodeArray& nodes) {
    fTreeSel = ZKTreeSelWithRawSelNodes(fTree, nodes);
    return *this;
}

ZKTreeActionParam& ZKTreeActionParam::WithNewObject(ZKObject* object) {
    // Cleared first, so a second call replaces the object instead of adding one; several objects
    // need WithNewObjects.
    fNewObjects.clear();
    if (object != nullptr) fNewObjects.push_back(object);
    return *this;
}

ZKTreeActionParam& ZKTreeActionParam::WithNewObjects(const ZTObjectArray<ZKObject>& objects) {
    fNewObjects = objects;
    return *this;
}

void ZKTreeActionParam::CopyResults(const ZKTreeActionParam& other) {
    // Assigned, not merged: kinds 0x101 here and 0x2 in other leave 0x2, not 0x103.
    fResultKinds = other.fResultKinds;
    fResultTreeSel = other.fResultTreeSel;
    fMoreInfo = other.fMoreInfo;
}

void ZKTreeActionParam::ClearResults() {
    // The new objects go too, although they are an input: a parameter used again must be given
    // them anew, while its command, target and selection stay.
    fNewObjects.clear();
    fResultKinds = 0;
    fResultTreeSel = kZKNullTreeSel;
    fMoreInfo.Clear();
}

// Call it after SetResultTreeSel, which would overwrite the time selection set here.
void ZKTreeActionParam::LowUpdateResultTreeSelTimeSelFromMoreInfo() {
    if (fMoreInfo.IsEmpty()) return;
    // A redo shows where the change is again, an undo where the undone change was.
    ZKTimeIntv interval = kZKNullTimeIntv;
    // Kinds 0x801 (done, revised) read "TrackPartR" and 0x802 (undone, revised) read "TrackPartU".
    // With both done and undone set, the first wins, and the second is tried only when the first
    // holds no interval.
    const bool found = ((fResultKinds & (kZKTreeActionDone | kZKTreeActionRedone)) != 0 &&
                        ZKValueGetasZKTimeIntv(fMoreInfo.GetValue(kKey_MoreInfoTrackPartDone),
                                               &interval, false)) ||
                       ((fResultKinds & kZKTreeActionUndone) != 0 &&
                        ZKValueGetasZKTimeIntv(fMoreInfo.GetValue(kKey_MoreInfoTrackPartUndone),
                                               &interval, false));
    if (found) fResultTreeSel.SetTimeSel(interval);
}

int ZKTreeActionParam::CallPostTreatmentClient(int commandID, const ZKTreeSel& selection) const {
    // The client gets the arguments, not the stored command or selection, and must still be alive,
    // as only its pointer is kept.
    return fClient != nullptr ? fClient->ApplyTreeActionPostTreatment(commandID, selection) : 0;
}
