/*
 * Runs the program's commands on a document and reports them to the command log and to the
 * document's listeners. A tree edit follows one path: find the document, log the command line,
 * name the action, test, perform, notify and log the result, where a status other than 0 skips to
 * the result line. Two switches over the command identifiers serve callers that know only a
 * number: one tells whether the command is possible, the other runs it. Command and result lines
 * depend on the verbose level, read anew for each line, while a refused check is reported whatever
 * that level is.
 */
#include "engine/commands/WKGandler.h"

#include <cstdarg>

#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandlerCommandSupport.h"
#include "engine/commands/WKGandlerDocumentSource.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/env/WKCommandInfo.h"
#include "engine/env/WKEngineStatus.h"
#include "engine/prefs/WKPrefs.h"
#include "kernel/system/ZKLog.h"
#include "kernel/text/ZKString.h"
#include "objects/layers/ZKObjectLayerGroup.h"
#include "objects/layers/ZKObjectLayerMarker.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/plugin/ZKClass.h"
#include "objects/plugin/ZKObject.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "tree/nodes/ZKTreeStatus.h"
#include "tree/selections/ZKTreeSel.h"

namespace {

// The texts that the command log gives the tree's errors. No edit returns −678 (an unknown
// model) or −687 (a selection without a common parent) yet, so the tree names no constant for
// them.
struct ErrorText {
    int status;
    const char* text;
};
// ErrorTextOf takes the first match, so a status should stand here only once.
constexpr ErrorText kTreeErrorTexts[] = {
    {-678, "Model unknown"},
    {kZKErrTreePasteNoTarget, "Incompatible pasteboard"},
    {kZKErrTreePasteboardEmpty, "Empty pasteboard"},
    {kZKErrTreeCantLink, "Incompatible link"},
    {kZKErrTreeNoObjects, "No object to add"},
    {kZKErrTreeNoLinkMode, "Link-mode isn't defined"},
    {kZKErrTreeTargetClass, "Target-node hasn't the well type"},
    {kZKErrTreeNoTarget, "Target-node isn't defined"},
    {kZKErrTreeCantMove, "Tree-selection can't be moved"},
    {kZKErrTreeSelDisjoint, "Tree-selection is disjoint (no common parent)"},
    {kZKErrTreeEmptySelection, "Tree-selection is empty"},
    {kZKErrTreeSelWrongKind, "Tree-selection hasn't the well type"},
    {kZKErrTreeOtherTree, "Tree-selection isn't owned by document"},
    {kZKErrTreeReadOnly, "Document is read-only"},
};

// A linear search; a status without an entry, 0 included, gets the general text, so callers test
// for success before they ask.
const char* ErrorTextOf(int status) {
    for (const ErrorText& entry : kTreeErrorTexts) {
        if (entry.status == status) return entry.text;
    }
    return "Internal Error";
}

// The command log is written while the verbose level is not 0; the level may change between
// two commands, so it is read each time.
bool IsVerbose() {
    return gWKPrefs->Values().Internal_VerboseLevel != 0;
}

// A command line's text: empty while the log is off, for a null or empty format, or when the
// format gives nothing.
ZKString LowCommandText(const char* fmt, va_list args) ZK_PRINTF_FORMAT(1, 0);
// The caller starts the argument list before the call and ends it after, and must not read it
// again in between, since the formatting may have consumed it. The level is tested first, so a
// silent log costs no formatting.
ZKString LowCommandText(const char* fmt, va_list args) {
    ZKString text;
    if (IsVerbose() && fmt != nullptr && fmt[0] != '\0') text.Assignv(fmt, args);
    return text;
}

// Asks the installed source rather than the document, so a result selection is made on whatever
// tree that source names. A null document is passed on untested.
ZKTree* TreeOf(const WKDocument* document) {
    return WKGandlerDocumentSource::Installed().DocumentTree(document);
}

}  // namespace

// Constructed with the program's static objects. The constructor makes only the default extension
// object; preferences and the document source are first read when a command runs.
WKGandler WKGandler::sShared;

WKGandler::WKGandler() : fLibext(std::make_unique<WKGandlerLibext>()) {}

// Defined here, where WKGandlerLibext is a complete type, as destroying the unique_ptr requires.
WKGandler::~WKGandler() = default;

// Takes ownership of the functions. Null puts a default object back, so fLibext is never left
// empty after the call.
void WKGandler::SetWKLibExtendedFunctions(std::unique_ptr<WKGandlerLibext> libext) {
    // The old object is destroyed before its successor is installed; the move assignment alone
    // would destroy it afterwards. While its destructor runs, fLibext is null.
    fLibext.reset();
    fLibext = libext != nullptr ? std::move(libext) : std::make_unique<WKGandlerLibext>();
}

// A document named by the parameter wins over the active one. The result can still be null when
// the source has no active document, so callers test it.
WKDocument* WKGandler::GetTargetOrDefaultDocument(const WKGandlerParam& param) const {
    if (param.Document() != nullptr) return param.Document();
    return WKGandlerDocumentSource::Installed().ActiveDocument();
}

void WKGandler::VerboseCommand(const char* fmt, ...) const {
    va_list args;
    va_start(args, fmt);
    const ZKString text = LowCommandText(fmt, args);
    va_end(args);
    // The finished text is passed as an argument, not as the format, so a percent sign in it is
    // printed as it stands. An empty text, which is also what a silent log gives, writes no line.
    if (!text.IsEmpty()) ZKLog("# %s.\n", text.c_str());
}

// Logs the command together with what it acts on: a selection of three nodes whose common class is
// named Rectangle, with the text Delete, gives # Rectangle:"<list>" Delete. An empty selection
// leaves both parts blank and gives # :"" Delete.
void WKGandler::VerboseCommandWithTreeSel(const ZKTreeSel& selection, const char* fmt, ...) const {
    va_list args;
    va_start(args, fmt);
    const ZKString text = LowCommandText(fmt, args);
    va_end(args);
    if (text.IsEmpty()) return;
    ZKString className;
    ZKString objectText;
    if (!selection.IsEmpty()) {
        // Objects of unrelated classes may have no common base; the class part then stays empty.
        if (selection.CommonBaseClass() != nullptr) {
            className = selection.CommonBaseClass()->UserName();
        }
        // Nodes are counted first, because no single name stands for two or more of them. Below
        // that, a name is taken only from exactly one object that is not null; otherwise the
        // quotes stay empty.
        if (selection.Nodes().size() >= 2) {
            objectText = "<list>";
        } else if (selection.Objects().size() == 1 && selection.Objects()[0] != nullptr) {
            objectText = selection.Objects()[0]->kallGetName();
        }
    }
    ZKLog("# %s:\"%s\" %s.\n", className.c_str(), objectText.c_str(), text.c_str());
}

// An error outranks a cancel, and a cancel outranks the text: status −678 with canceled set logs
// "# Error -678." A canceled command therefore has to arrive with status 0 to be shown as such.
void WKGandler::VerboseResult(int status, bool canceled, const char* text) const {
    if (!IsVerbose()) return;
    if (status != 0) {
        ZKLog("# Error %d.\n\n", status);
    } else if (canceled) {
        ZKLog("# Canceled.\n\n");
    } else if (text != nullptr) {
        ZKLog("# Ok (%s).\n\n", text);
    } else {
        ZKLog("# Ok\n\n");
    }
}

// Returns the status unchanged, so a check can be wrapped in this call and its result used at
// once. 0 logs nothing. Unlike the Verbose methods, it does not consult the verbose level.
int WKGandler::TreatAndVerboseError(int status) const {
    if (status != 0) ZKLogError(status, "%s", ErrorTextOf(status));
    return status;
}

// Wraps the object in a selection on the document's tree, then shares LowSetResults with the
// overload for several objects.
void WKGandler::BuildResultParam(WKDocument* document, ZKTreeActionParam* action, ZKObject* object,
                                 const WKCommandInfo& command, uint32_t kinds,
                                 const ZKDictionary& moreInfo) const {
    LowSetResults(action, ZKTreeSelWithObject(TreeOf(document), object), command, kinds, moreInfo);
}

void WKGandler::BuildResultParam(WKDocument* document, ZKTreeActionParam* action,
                                 const ZTObjectArray<ZKObject>& objects,
                                 const WKCommandInfo& command, uint32_t kinds,
                                 const ZKDictionary& moreInfo) const {
    LowSetResults(action, ZKTreeSelWithRawSelObjects(TreeOf(document), objects), command, kinds,
                  moreInfo);
}

// Fills the action with what listeners are told after an edit. The action is dereferenced
// untested, so it must not be null.
void WKGandler::LowSetResults(ZKTreeActionParam* action, const ZKTreeSel& selection,
                              const WKCommandInfo& command, uint32_t kinds,
                              const ZKDictionary& moreInfo) {
    action->SetActionName(command);
    action->SetResultTreeSel(selection);
    action->SetResultKinds(kinds);
    // Set before the update call below, which works from this dictionary; in the other order it
    // would see the action's previous one.
    action->MoreInfo() = moreInfo;
    action->LowUpdateResultTreeSelTimeSelFromMoreInfo();
}

void WKGandler::NotifyDocument(WKDocument* document, const ZKTreeActionParam& action) const {
    // A null document is accepted and notifies nobody.
    if (document != nullptr) document->SynchronizeAllAndNotifyGandlerListeners(action);
}

// The common path of the tree edits. The command's own tests, the handler's check and the edit run
// in that order, each only if the one before returned 0, and the result line is logged on every
// path, so each command line in the log gets its ending. check and perform are called untested and
// must be set; ownTests may be empty and command may be null.
int WKGandler::RunTreeEdit(WKGandlerParam& param, const TreeEdit& edit) {
    WKDocument* document = GetTargetOrDefaultDocument(param);
    ZKTreeActionParam& action = param.Action();
    if (edit.logsTreeSel) {
        VerboseCommandWithTreeSel(action.TreeSel(), "%s", edit.text);
    } else {
        VerboseCommand("%s", edit.text);
    }
    // Named before the edit is performed, so that it can be recorded under the command. A null
    // command leaves the name the action already has.
    if (edit.command != nullptr) action.SetActionName(*edit.command);
    int status = 0;
    if (document == nullptr) {
        // This status must not be 0: the perform step below would then dereference the null
        // document.
        status = LogUndefinedDocument();
    } else if (edit.ownTests && (status = edit.ownTests(*document)) != 0) {
        // The command's own tests logged their refusal.
    } else {
        // Reached without own tests and also when they returned 0, so both sets of tests have to
        // pass. A refusal by the check gets its error text here.
        status = TreatAndVerboseError(edit.check(document->TreeHandler(), action));
    }
    // A failure of the edit itself is not given an error text here; its number appears in the
    // result line.
    if (status == 0) status = edit.perform(document->TreeHandler(), action);
    // Listeners hear only of an edit that was performed; a refused or failed one leaves them
    // undisturbed.
    if (status == 0) NotifyWhenDone(*this, document, action);
    VerboseResult(status, false, nullptr);
    return status;
}

// Gives the state and the menu text together. With a document whose last edit is named Delete the
// text is "Undo Delete"; without a document it is plain "Undo" and the answer is false. An
// identifier other than undo or redo gives an empty text and false.
bool WKGandler::GetUndoRedoState(int commandID, const WKGandlerParam& param, ZKString* text) const {
    const bool undo = commandID == kWKCmdID_EditUndo;
    const bool redo = commandID == kWKCmdID_EditRedo;
    const WKDocument* document = GetTargetOrDefaultDocument(param);
    ZKString out;
    bool can = false;
    if (document != nullptr && (undo || redo)) {
        ZKString name;
        // The same call answers and fills in the name, so the text is put together only after it.
        can = undo ? document->TreeHandler().CanUndo(nullptr, &name)
                   : document->TreeHandler().CanRedo(nullptr, &name);
        out = (undo ? "Undo " : "Redo ") + name;
    } else if (undo || redo) {
        out = undo ? "Undo" : "Redo";
    }
    // Replaces the caller's earlier text whatever the answer; a null pointer asks for the state
    // alone.
    if (text != nullptr) *text = out;
    return can;
}

// The handler answers in two forms: the Can calls give a bool, the Check calls a status in which 0
// means allowed, hence the comparisons. The status of a refusal is dropped and not logged here.
// Without a document no command is possible.
bool WKGandler::CanGenericCommand(int commandID, const WKGandlerParam& param) const {
    const WKDocument* document = GetTargetOrDefaultDocument(param);
    if (document == nullptr) return false;
    const WKTreeHandler& handler = document->TreeHandler();
    const ZKTreeActionParam& action = param.Action();
    switch (commandID) {
        case kWKCmdID_EditUndo:
            return handler.CanUndo(nullptr, nullptr);
        case kWKCmdID_EditRedo:
            return handler.CanRedo(nullptr, nullptr);
        case kWKCmdID_EditCut:
            return handler.CanCutToPasteboard(action);
        case kWKCmdID_EditCopy:
            return handler.CanCopyToPasteboard(action);
        case kWKCmdID_EditPaste:
            return handler.CanPasteFromPasteboard(action);
        case kWKCmdID_EditDuplicate:
            return handler.CanDuplicate(action);
        case kWKCmdID_EditDelete:
            return handler.CanDelete(action);
        case kWKCmdID_EditGroup:
            return handler.CheckGroupSymbols(action) == 0;
        case kWKCmdID_EditUngroup:
            return handler.CheckUngroupSymbols(action) == 0;
        case kWKCmdID_EditBringToFront:
            return handler.CheckBringToFront(action, nullptr, nullptr) == 0;
        case kWKCmdID_EditSendToBack:
            return handler.CheckSendToBack(action, nullptr, nullptr) == 0;
        case kWKCmdID_LibraryNewFolderShape:
            return handler.CheckNewFolderShape(action, nullptr, nullptr) == 0;
        case kWKCmdID_ScoreNewAlgorithm:
            // The null class identifier asks the question without naming a class.
            return handler.CanNewAlgorithm(action, kZKNullClassID);
        case kWKCmdID_ScoreNewLayerGroup:
            return handler.CanNewLayerGroup(action);
        case kWKCmdID_ScoreNewLayerMarker:
            return handler.CanNewLayerMarker(action);
        case kWKCmdID_ScoreNewLayerSymbol:
            return handler.CanNewLayerSymbol(action);
        case kWKCmdID_ScoreNewLayerBack:
            return handler.CanNewLayerBack(action);
        case kWKCmdID_ScoreAmalgamateLayers:
            return handler.CheckAmalgamateLayers(action) == 0;
        // The plain align shares the check of the six directions, yet DoGenericCommand has no case
        // for it. True here therefore does not promise that the command can be run there; the same
        // holds for the two setups below.
        case kWKCmdID_SymbolsAlign:
        case kWKCmdID_SymbolsAlignHorBottom:
        case kWKCmdID_SymbolsAlignHorCenter:
        case kWKCmdID_SymbolsAlignHorTop:
        case kWKCmdID_SymbolsAlignVerLeft:
        case kWKCmdID_SymbolsAlignVerCenter:
        case kWKCmdID_SymbolsAlignVerRight:
            return handler.CheckAlignSymbols(action) == 0;
        case kWKCmdID_SymbolsPasteReplace:
        case kWKCmdID_SymbolsPasteReplaceSetup:
            return handler.CheckPasteReplaceSymbols(action, kZKSymbolPropAll) == 0;
        case kWKCmdID_SymbolsRandom:
        case kWKCmdID_SymbolsRandomSetup:
            return handler.CheckRandomSymbols(action, kZKSymbolPropAll) == 0;
        case kWKCmdID_SymbolsAlias:
            return handler.CheckAliasSymbols(action) == 0;
        case kWKCmdID_SymbolsReify:
            return handler.CheckReifySymbols(action) == 0;
        // A command added to DoGenericCommand needs a case above as well, or it is reported as
        // impossible.
        default:
            return false;
    }
}

// Hands the command to its own method and returns that method's status. Neither CanGenericCommand
// nor a test for a document comes first; both matters are left to the method called. The unnamed
// flag is ignored.
int WKGandler::DoGenericCommand(int commandID, WKGandlerParam& param, bool) {
    switch (commandID) {
        case kWKCmdID_EditUndo:
            return DoCmd_EditUndo(param);
        case kWKCmdID_EditRedo:
            return DoCmd_EditRedo(param);
        case kWKCmdID_EditCut:
            return DoCmd_EditCut(param);
        case kWKCmdID_EditCopy:
            return DoCmd_EditCopy(param, nullptr);
        case kWKCmdID_EditPaste:
            return DoCmd_EditPaste(param, nullptr);
        case kWKCmdID_EditDuplicate:
            return DoCmd_EditDuplicate(param);
        case kWKCmdID_EditDelete:
            return DoCmd_EditDelete(param);
        case kWKCmdID_EditGroup:
            return DoCmd_EditGroup(param);
        case kWKCmdID_EditUngroup:
            return DoCmd_EditUngroup(param);
        case kWKCmdID_EditBringToFront:
            return DoCmd_EditBringToFront(param);
        case kWKCmdID_EditSendToBack:
            return DoCmd_EditSendToBack(param);
        case kWKCmdID_LibraryNewFolderShape:
            return DoCmd_LibraryNewFolderShape(param);
        case kWKCmdID_ScoreNewAlgorithm:
            return DoCmd_ScoreNewAlgorithm(param);
        // These three kinds of layer share one method and differ only in the class identifier; the
        // back layer has a method of its own.
        case kWKCmdID_ScoreNewLayerGroup:
            return DoCmd_ScoreNewLayerLow(param, ZKObjectLayerGroup::_ClassID());
        case kWKCmdID_ScoreNewLayerMarker:
            return DoCmd_ScoreNewLayerLow(param, ZKObjectLayerMarker::_ClassID());
        case kWKCmdID_ScoreNewLayerSymbol:
            return DoCmd_ScoreNewLayerLow(param, ZKObjectLayerSymbol::_ClassID());
        case kWKCmdID_ScoreNewLayerBack:
            return DoCmd_ScoreNewLayerBack(param);
        case kWKCmdID_ScoreAmalgamateLayers:
            return DoCmd_ScoreAmalgamateLayers(param);
        // Each of the six identifiers settles a direction, which is all that the shared align
        // method needs besides the parameter.
        case kWKCmdID_SymbolsAlignHorBottom:
            return DoCmd_SymbolsAlignLow(param, kZKSymbolAlignHorBottom);
        case kWKCmdID_SymbolsAlignHorCenter:
            return DoCmd_SymbolsAlignLow(param, kZKSymbolAlignHorCenter);
        case kWKCmdID_SymbolsAlignHorTop:
            return DoCmd_SymbolsAlignLow(param, kZKSymbolAlignHorTop);
        case kWKCmdID_SymbolsAlignVerLeft:
            return DoCmd_SymbolsAlignLow(param, kZKSymbolAlignVerLeft);
        case kWKCmdID_SymbolsAlignVerCenter:
            return DoCmd_SymbolsAlignLow(param, kZKSymbolAlignVerCenter);
        case kWKCmdID_SymbolsAlignVerRight:
            return DoCmd_SymbolsAlignLow(param, kZKSymbolAlignVerRight);
        case kWKCmdID_SymbolsPasteReplace:
            return DoCmd_SymbolsPasteReplace(param);
        case kWKCmdID_SymbolsRandom:
            return DoCmd_SymbolsRandom(param);
        case kWKCmdID_SymbolsAlias:
            return DoCmd_SymbolsAlias(param);
        case kWKCmdID_SymbolsReify:
            return DoCmd_SymbolsReify(param);
        default:
            // The plain align, the two setups and rename have no generic form: their views ask
            // the user first.
            return kWKErrNoGenericCommand;
    }
}
