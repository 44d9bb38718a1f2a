// The Edit menu's commands and the views' direct edits: undo and redo, the pasteboard, duplicate,
// delete, group and ungroup, restacking, rename, and the recording of a revision.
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
#include "tree/selections/ZKTreeSel.h"

namespace {

using Handler = WKTreeHandler;
using Action = ZKTreeActionParam;

// Undo and redo share every step but the handler's calls and the words.
struct HistoryStep {
    // Goes to the command log only; the action's name comes from what the can call reports.
    const char* word;
    // Besides the yes or no, this call fills in the id and name of the step, so it has to run
    // before take.
    bool (WKTreeHandler::*can)(int*, ZKString*) const;
    int (WKTreeHandler::*take)(ZKTreeActionParam&);
};

// The selection's single object when the selection holds exactly one, else null.
ZKObject* SingleObjectOf(const ZKTreeSel& selection) {
    if (selection.Objects().size() != 1) return nullptr;
    ZKObject* object = selection.Objects()[0];
    // A null entry or an object of another kind counts as no object, so the caller has a single
    // null to test for.
    return object != nullptr && object->IsKindOf(ZKObject::_Class()) ? object : nullptr;
}

// Runs undo or redo through the member pointers of the step: ask whether there is one, name the
// action after it, take it, and notify only when the status is 0. A missing document is logged as
// an error under the bare word, since no step name is known yet.
int LowHistoryStep(WKGandler& gandler, WKGandlerParam& param, const HistoryStep& step) {
    WKDocument* document = gandler.GetTargetOrDefaultDocument(param);
    if (document == nullptr) {
        gandler.VerboseCommand("%s", step.word);
        const int status = LogUndefinedDocument();
        gandler.VerboseResult(status, false, nullptr);
        return status;
    }
    WKTreeHandler& handler = document->TreeHandler();
    ZKTreeActionParam& action = param.Action();
    // Both values go into the action even when there is no step to take, so the id starts at 0
    // rather than undefined.
    int commandID = 0;
    ZKString name;
    const bool can = (handler.*step.can)(&commandID, &name);
    // The listeners learn which command the step takes back or again.
    action.SetActionName(commandID, name);
    // Having no step to take is not an error: the action has been renamed by now, but nothing is
    // logged, taken or notified, and the caller gets 0.
    if (!can) return 0;
    gandler.VerboseCommand("%s (%s)", step.word, name.c_str());
    const int status = (handler.*step.take)(action);
    if (status == 0) NotifyWhenDone(gandler, document, action);
    gandler.VerboseResult(status, false, nullptr);
    return status;
}

}  // namespace

int WKGandler::DoCmd_EditUndo(WKGandlerParam& param) {
    return LowHistoryStep(*this, param, {"Undo", &Handler::CanUndo, &Handler::DoUndo});
}

int WKGandler::DoCmd_EditRedo(WKGandlerParam& param) {
    return LowHistoryStep(*this, param, {"Redo", &Handler::CanRedo, &Handler::DoRedo});
}

// The braces fill a TreeEdit in order: log text, a flag, the command record, an optional test on
// the document (none here), the check and the edit. The check receives handler and action as const
// and so only judges; the edit receives both writable. The commands below follow the same pattern.
int WKGandler::DoCmd_EditCut(WKGandlerParam& param) {
    return RunTreeEdit(param,
                       {"Cut", true, &kWKCmd_EditCut, nullptr,
                        [](const Handler& h, const Action& a) { return h.CheckCutToPasteboard(a); },
                        [](Handler& h, Action& a) { return h.DoCutToPasteboard(a, nullptr); }});
}

// The cache is captured for the edit alone; the check decides without it.
int WKGandler::DoCmd_EditCopy(WKGandlerParam& param, ZKTreeSelCache* cache) {
    return RunTreeEdit(
        param, {"Copy", true, &kWKCmd_EditCopy, nullptr,
                [](const Handler& h, const Action& a) { return h.CheckCopyToPasteboard(a); },
                [cache](Handler& h, Action& a) { return h.DoCopyToPasteboard(a, cache); }});
}

// As with the copy, only the edit sees the cache, so the check accepts or refuses the paste from
// the action and the handler.
int WKGandler::DoCmd_EditPaste(WKGandlerParam& param, const ZKTreeSelCache* cache) {
    return RunTreeEdit(param, {"Paste", false, &kWKCmd_EditPaste, nullptr,
                               [](const Handler& h, const Action& a) {
                                   return h.CheckPasteFromPasteboard(a, nullptr, nullptr, nullptr);
                               },
                               [cache](Handler& h, Action& a) {
                                   return h.DoPasteFromPasteboard(a, cache, ZKString());
                               }});
}

int WKGandler::DoCmd_EditDuplicate(WKGandlerParam& param) {
    return RunTreeEdit(param,
                       {"Duplicate", true, &kWKCmd_EditDuplicate, nullptr,
                        [](const Handler& h, const Action& a) { return h.CheckDuplicate(a); },
                        [](Handler& h, Action& a) { return h.DoDuplicate(a); }});
}

int WKGandler::DoCmd_EditDelete(WKGandlerParam& param) {
    return RunTreeEdit(param, {"Delete", true, &kWKCmd_EditDelete, nullptr,
                               [](const Handler& h, const Action& a) { return h.CheckDelete(a); },
                               [](Handler& h, Action& a) { return h.DoDelete(a); }});
}

int WKGandler::DoCmd_EditGroup(WKGandlerParam& param) {
    return RunTreeEdit(param,
                       {"Group", true, &kWKCmd_EditGroup, nullptr,
                        [](const Handler& h, const Action& a) { return h.CheckGroupSymbols(a); },
                        [](Handler& h, Action& a) { return h.DoGroupSymbols(a); }});
}

int WKGandler::DoCmd_EditUngroup(WKGandlerParam& param) {
    return RunTreeEdit(param,
                       {"Ungroup", true, &kWKCmd_EditUngroup, nullptr,
                        [](const Handler& h, const Action& a) { return h.CheckUngroupSymbols(a); },
                        [](Handler& h, Action& a) { return h.DoUngroupSymbols(a); }});
}

int WKGandler::DoCmd_EditBringToFront(WKGandlerParam& param) {
    return RunTreeEdit(param, {"BringToFront", true, &kWKCmd_EditBringToFront, nullptr,
                               [](const Handler& h, const Action& a) {
                                   return h.CheckBringToFront(a, nullptr, nullptr);
                               },
                               [](Handler& h, Action& a) { return h.DoBringToFront(a); }});
}

int WKGandler::DoCmd_EditSendToBack(WKGandlerParam& param) {
    return RunTreeEdit(param, {"SendToBack", true, &kWKCmd_EditSendToBack, nullptr,
                               [](const Handler& h, const Action& a) {
                                   return h.CheckSendToBack(a, nullptr, nullptr);
                               },
                               [](Handler& h, Action& a) { return h.DoSendToBack(a); }});
}

// Passes no command record, so the action keeps the name its caller gave it, and the log line is
// built from that name: an action named "Move" is logged as "Modify (Move)".
int WKGandler::DoCmd_EditRevise(WKGandlerParam& param) {
    // A named local, so that the pointer from c_str stays valid for the whole of RunTreeEdit.
    ZKString text;
    text.Assignf("Modify (%s)", param.Action().ActionName().c_str());
    return RunTreeEdit(
        param, {text.c_str(), true, nullptr, nullptr,
                [](const Handler& h, const Action& a) { return h.CheckReviseObjects(a); },
                [](Handler& h, Action& a) { return h.DoReviseObjects(a, ZKDictionary(), false); }});
}

// Runs its own sequence instead of RunTreeEdit: validate, set the name on the object, then record
// the change as a revision. The second parameter is not read.
int WKGandler::DoCmd_EditRename(WKGandlerParam& param, bool) {
    WKDocument* document = GetTargetOrDefaultDocument(param);
    ZKTreeActionParam& action = param.Action();
    ZKObject* object = SingleObjectOf(action.TreeSel());
    ZKString name;
    // Whether the option is present is kept apart from its text: an empty name that was given
    // still reaches CheckRename, while a missing one is refused as an undefined parameter.
    const bool hasName = param.GetOptionAsZKString("Name", &name);
    VerboseCommandWithTreeSel(action.TreeSel(), "Rename:\"%s\"", name.c_str());
    // Set ahead of CheckRename and DoReviseObjects, so that both see the action under the rename
    // command.
    action.SetActionName(kWKCmd_EditRename);
    int status = 0;
    // The first test that fails sets the status and skips the others; the document has to come
    // first because the last branch dereferences it.
    if (document == nullptr) {
        status = LogUndefinedDocument();
    } else if (object == nullptr) {
        status = ZKLogError(kWKErrUndefinedObject, "Undefined object");
    } else if (!hasName) {
        status = LogUndefinedParameter("Name");
    } else {
        status = TreatAndVerboseError(document->TreeHandler().CheckRename(action));
    }
    if (status != 0) {
        VerboseResult(status, false, "Unchanged");
        return status;
    }
    // Read before the setter replaces it; this copy is what the failure branch puts back.
    const ZKString oldName = object->kallGetName();
    // When the setter answers false, the command ends with status 0: nothing is recorded and no
    // one is notified.
    if (!object->kallSetName(name, false)) {
        VerboseResult(0, false, "Unchanged");
        return 0;
    }
    // Records a change already made to the object, which is why the name is set before this call
    // and not after it.
    status = document->TreeHandler().DoReviseObjects(action, ZKDictionary(), false);
    if (status != 0) {
        // Nothing recorded the new name: keep the object as the history describes it.
        object->kallSetName(oldName, false);
    } else {
        NotifyWhenDone(*this, document, action);
    }
    VerboseResult(status, false, nullptr);
    return status;
}
