// The smart moves and copies: the selected objects moved or copied to a target object as one undo
// step through the tree handler's easy operations, the results built here; the drop of a
// selection on a node, also from another document.
#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerCommandSupport.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/env/WKEngineStatus.h"
#include "kernel/system/ZKLog.h"
#include "kernel/values/ZKDictionary.h"
#include "objects/plugin/ZKObject.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "tree/nodes/ZKNode.h"
#include "tree/selections/ZKTreeSel.h"

namespace {

// What a smart command does, and how its results are told.
enum class Smart { kMoveTo, kCopyTo, kDrop };

struct SmartRun {
    Smart kind;
    bool copies;
    const WKCommandInfo& command;
    const char* line;
};

// The easy copy builds its selection on the handler's own tree, which does not own the nodes of
// another document: objects dragged from there are copied with the same parameter built on their
// own tree, inside the easy sequence, under its command and client.
int CopyObjects(WKTreeHandler& handler, const ZKTreeSel& selection, ZKObject* target,
                ZKLinkMode mode, ZTObjectArray<ZKObject>* newObjects) {
    ZTObjectArray<ZKObject> objects = selection.Objects();
    if (selection.Tree() == nullptr || selection.Tree() == handler.Tree()) {
        return handler.DoEasyCopyObjects(newObjects, &objects, target, mode);
    }
    newObjects->clear();
    if (objects.empty()) return 0;
    ZKTreeActionParam copy(handler.Tree());
    copy.SetActionName(handler.CurrentCommand());
    copy.WithPostTreatmentClient(handler.CurrentClient());
    copy.WithFarTreeSel(ZKTreeSelWithRawSelObjects(selection.Tree(), objects));
    copy.WithTargetObject(target, mode);
    const int status = handler.DoCopyTo(copy);
    if (status == 0) *newObjects = copy.ResultTreeSel().Objects();
    return status;
}

int LowSmart(WKGandler& gandler, WKGandlerParam& param, const SmartRun& run) {
    WKDocument* document = gandler.GetTargetOrDefaultDocument(param);
    ZKTreeActionParam& action = param.Action();
    ZKObject* target = action.TargetNode() != nullptr ? action.TargetNode()->Object() : nullptr;
    gandler.VerboseCommandWithTreeSel(action.TreeSel(), "%s", run.line);
    int status = 0;
    if (document == nullptr) {
        status = LogUndefinedDocument();
    } else if (target == nullptr) {
        status = ZKLogError(kWKErrUndefinedObject, "Undefined object");
    } else {
        // Checked under the name the action came with; the easy sequence names what it records.
        const WKTreeHandler& handler = document->TreeHandler();
        status = gandler.TreatAndVerboseError(run.copies
                                                  ? handler.CheckCopyTo(action, nullptr, nullptr)
                                                  : handler.CheckMoveTo(action, nullptr, nullptr));
    }
    if (status != 0) {
        gandler.VerboseResult(status, false, nullptr);
        return status;
    }
    WKTreeHandler& handler = document->TreeHandler();
    ZTObjectArray<ZKObject> objects = action.TreeSel().Objects();
    ZTObjectArray<ZKObject> results;
    bool moved = false;
    // The handler only ever hands the client on as const; its easy start keeps a plain pointer.
    handler.DoEasyStart(run.command,
                        const_cast<ZKTreeActionPostTreatmentClient*>(action.PostTreatmentClient()));
    if (run.copies) {
        status = CopyObjects(handler, action.TreeSel(), target, action.LinkMode(), &results);
    } else {
        status = handler.DoEasyMoveObjects(&moved, &objects, target, action.LinkMode());
        if (status == 0 && moved) results = objects;
    }
    const uint32_t kinds = handler.DoEasyEnd();
    // A move that moved nothing has no results, except for the drop, whose views expect them.
    const bool tell = status == 0 && (run.kind != Smart::kMoveTo || moved);
    if (tell) {
        gandler.BuildResultParam(document, &action, results, run.command, kinds, ZKDictionary());
        gandler.NotifyDocument(document, action);
    }
    gandler.VerboseResult(status, false, nullptr);
    return status;
}

}  // namespace

int WKGandler::DoCmd_SmartMoveTo(WKGandlerParam& param) {
    return LowSmart(*this, param, {Smart::kMoveTo, false, kWKCmd_SmartMoveTo, "MoveTo"});
}

int WKGandler::DoCmd_SmartCopyTo(WKGandlerParam& param) {
    return LowSmart(*this, param, {Smart::kCopyTo, true, kWKCmd_SmartCopyTo, "CopyTo"});
}

int WKGandler::DoCmd_SmartDragAndDrop(WKGandlerParam& param) {
    bool copies = true;
    param.GetOptionAsBool("CopyMode", &copies);
    const ZKTreeActionParam& action = param.Action();
    const ZKTree* selectionTree = action.TreeSel().Tree();
    const bool far =
        action.Tree() != nullptr && selectionTree != nullptr && selectionTree != action.Tree();
    const char* word = far ? "Far Copy" : copies ? "Copy" : "Move";
    ZKString line;
    line.Assignf("Drag And Drop (%s)", word);
    return LowSmart(*this, param,
                    {Smart::kDrop, far || copies, kWKCmd_SmartDragAndDrop, line.c_str()});
}
