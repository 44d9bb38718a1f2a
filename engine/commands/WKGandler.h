#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/commands/WKGandlerLibext.h"
#include "kernel/containers/ZTObjectArray.h"
#include "kernel/system/ZKPlatformDefs.h"
#include "objects/plugin/ZKClassID.h"

class WKCommandInfo;
class WKDocument;
class WKGandlerParam;
class WKTreeHandler;
class ZKString;
class ZKDictionary;
class ZKObject;
class ZKTreeActionParam;
class ZKTreeSel;
class ZKTreeSelCache;

// The command executor: the one place through which the shell and the views change documents,
// load sounds and run the application's commands. Each command takes a WKGandlerParam and
// returns 0 or a negative status that has been logged. This is its frame: the application
// interface it asks, the rule that picks a command's document, the command log and the texts of
// the tree's errors. One instance, sShared. Main thread only.
//
// The command log goes to the kernel's log only while the application preferences'
// "Internal.VerboseLevel" is not 0, read at every call. Each command writes one block: its line
// ("# <text>.", with the selection's class and object before the text when it works on a
// selection), the errors logged meanwhile, and its result line followed by an empty line. Texts
// that come from documents (names, paths) only ever travel as arguments of fixed formats.
class WKGandler {
public:
    static WKGandler sShared;

    // With the engine's own application interface.
    WKGandler();
    WKGandler(const WKGandler&) = delete;
    WKGandler& operator=(const WKGandler&) = delete;
    // Deletes the installed application interface.
    ~WKGandler();

    // Deletes the installed application interface and installs the given one, or a fresh
    // engine's own for null.
    void SetWKLibExtendedFunctions(std::unique_ptr<WKGandlerLibext> libext);
    WKGandlerLibext& Libext() const { return *fLibext; }

    // The parameter's document, or else the document active now; null when neither exists.
    WKDocument* GetTargetOrDefaultDocument(const WKGandlerParam& param) const;

    // A command's line: "# <text>.\n" with the formatted text; nothing for a null or empty
    // format or an empty text.
    void VerboseCommand(const char* fmt, ...) const ZK_PRINTF_FORMAT(2, 3);
    // A command's line on a selection: "# <class>:\"<object>\" <text>.\n", with the display name
    // of the class the selection records for its objects, and the name of its single object,
    // "<list>" for two nodes or more, or an empty text otherwise; both are empty for an empty
    // selection. Nothing for a null or empty format or an empty text.
    void VerboseCommandWithTreeSel(const ZKTreeSel& selection, const char* fmt, ...) const
        ZK_PRINTF_FORMAT(3, 4);
    // A command's result line, then an empty line: "# Error <status>." for a status other than
    // 0, else "# Canceled." when canceled, else "# Ok (<text>)." with a text, else "# Ok".
    void VerboseResult(int status, bool canceled, const char* text) const;
    // Logs a status other than 0 as an error, whatever the verbose level: the tree's codes with
    // their texts, any other as "Internal Error". Returns the status unchanged.
    int TreatAndVerboseError(int status) const;

    // Fills the action parameter with the results of an edit made with the tree handler's easy
    // operations: the command's identifier and menu text, a result selection of the object(s) on
    // the document's tree, the kind bits, a copy of the extra results, and the time selection
    // that these name.
    void BuildResultParam(WKDocument* document, ZKTreeActionParam* action, ZKObject* object,
                          const WKCommandInfo& command, uint32_t kinds,
                          const ZKDictionary& moreInfo) const;
    void BuildResultParam(WKDocument* document, ZKTreeActionParam* action,
                          const ZTObjectArray<ZKObject>& objects, const WKCommandInfo& command,
                          uint32_t kinds, const ZKDictionary& moreInfo) const;

    // Tells the document, which synchronises itself and tells its listeners, about the edit the
    // action parameter describes.
    void NotifyDocument(WKDocument* document, const ZKTreeActionParam& action) const;

    // One command that edits a tree, for RunTreeEdit: its log text (a fixed text, logged with the
    // selection when logsTreeSel), the record that names its action, its own tests once the
    // document is known (an absent option −597, a missing object −598; may be empty), and the
    // document tree handler's Check and Do of the edit. A null record leaves the action named as
    // the caller named it.
    struct TreeEdit {
        const char* text;
        bool logsTreeSel;
        const WKCommandInfo* command;
        std::function<int(WKDocument& document)> ownTests;
        std::function<int(const WKTreeHandler& handler, const ZKTreeActionParam& action)> check;
        std::function<int(WKTreeHandler& handler, ZKTreeActionParam& action)> perform;
    };
    // The steps every command that edits a tree takes, in order: the target document, the
    // command line, the action named after the record, the checks (−599 "Undefined current
    // document" without a document, then the command's own tests, then the handler's Check,
    // whose refusal is logged with its text), the Do, the document told when the edit did
    // something, and the result line. The status.
    int RunTreeEdit(WKGandlerParam& param, const TreeEdit& edit);

    // For the Edit menu: for undo (8229) and redo (8230), whether the document's handler can
    // take the step and the item's text "Undo <name>" / "Redo <name>" (the name empty when it
    // cannot); without a document "Undo" / "Redo" and false; any other identifier false and an
    // empty text. The text goes through text when it is not null.
    bool GetUndoRedoState(int commandID, const WKGandlerParam& param, ZKString* text) const;
    // Whether the command of the identifier can run on the parameter's (or the active)
    // document, by the handler's Can or Check (silently); false without a document and for an
    // identifier the generic table does not list.
    bool CanGenericCommand(int commandID, const WKGandlerParam& param) const;
    // Runs the command of the identifier, as the generic table names it, on the parameter; −1
    // with nothing logged for an identifier the table does not run. The bool is not used.
    int DoGenericCommand(int commandID, WKGandlerParam& param, bool unused);

    // Edit commands. Each edits the target document's tree through its handler as one undo
    // step under the command's record, in RunTreeEdit's order, unless said otherwise.
    //
    // Undo and redo: −599 (logged with the command line "Undo" / "Redo") without a document; 0
    // with nothing logged when there is no step to take; else the step taken, logged as
    // "Undo (<name>)" / "Redo (<name>)", the action named after the step.
    int DoCmd_EditUndo(WKGandlerParam& param);
    int DoCmd_EditRedo(WKGandlerParam& param);
    // Cut always fills the shared pasteboard; copy fills the cache, or the shared pasteboard for
    // null. Paste is checked against the shared pasteboard whatever the cache, then reads the
    // cache (the shared pasteboard for null); the pasted objects keep their names.
    int DoCmd_EditCut(WKGandlerParam& param);
    int DoCmd_EditCopy(WKGandlerParam& param, ZKTreeSelCache* cache);
    int DoCmd_EditPaste(WKGandlerParam& param, const ZKTreeSelCache* cache);
    int DoCmd_EditDuplicate(WKGandlerParam& param);
    int DoCmd_EditDelete(WKGandlerParam& param);
    int DoCmd_EditGroup(WKGandlerParam& param);
    int DoCmd_EditUngroup(WKGandlerParam& param);
    int DoCmd_EditBringToFront(WKGandlerParam& param);
    int DoCmd_EditSendToBack(WKGandlerParam& param);
    // Records what the caller already changed in the selected objects, under the identifier and
    // name the caller gave the action, logged as "Modify (<name>)".
    int DoCmd_EditRevise(WKGandlerParam& param);
    // Renames the selection's single object to the option "Name": −599, −598 without exactly one
    // object, −597 without "Name", then the handler's check. The same name: 0, "Unchanged", and
    // nothing recorded. A change is recorded as a revision that a following rename of the same
    // selection merges into; when it cannot be recorded, the old name is put back. The bool is
    // not used.
    int DoCmd_EditRename(WKGandlerParam& param, bool unused);

    // Layer, folder and algorithm commands. New layers go where the handler's CheckNewLayer puts
    // them; a back layer's class comes from "LayerClassID" (−597 when absent, before any test
    // of the tree) and its creation text from "Args", handed to the class as text.
    int DoCmd_LibraryNewFolderShape(WKGandlerParam& param);
    int DoCmd_ScoreNewLayerLow(WKGandlerParam& param, ZKClassID layerClass);
    int DoCmd_ScoreNewLayerSymbol(WKGandlerParam& param);
    int DoCmd_ScoreNewLayerMarker(WKGandlerParam& param);
    int DoCmd_ScoreNewLayerGroup(WKGandlerParam& param);
    int DoCmd_ScoreNewLayerBack(WKGandlerParam& param);
    // The algorithm of "AlgoClassID" (−597 when absent), its action named after the class.
    int DoCmd_ScoreNewAlgorithm(WKGandlerParam& param);
    int DoCmd_ScoreAmalgamateLayers(WKGandlerParam& param);

    // Symbol commands. Paste-replace and randomise take the parts of "SymbolProp" (all, 7, when
    // absent) and randomise the amount of "Variation" (0.5 when absent).
    int DoCmd_SymbolsPasteReplace(WKGandlerParam& param);
    int DoCmd_SymbolsRandom(WKGandlerParam& param);
    int DoCmd_SymbolsAlias(WKGandlerParam& param);
    int DoCmd_SymbolsReify(WKGandlerParam& param);
    // Aligning, 1 to 6 as ZKSymbolAlignment; any other value is logged "Unknown", named after
    // the plain align command and refused with −597 naming "Alignment". DoCmd_SymbolsAlign takes
    // the value from "Alignment".
    int DoCmd_SymbolsAlign(WKGandlerParam& param);
    int DoCmd_SymbolsAlignLow(WKGandlerParam& param, unsigned alignment);
    int DoCmd_SymbolsAlignHorBottom(WKGandlerParam& param);
    int DoCmd_SymbolsAlignHorCenter(WKGandlerParam& param);
    int DoCmd_SymbolsAlignHorTop(WKGandlerParam& param);
    int DoCmd_SymbolsAlignVerLeft(WKGandlerParam& param);
    int DoCmd_SymbolsAlignVerCenter(WKGandlerParam& param);
    int DoCmd_SymbolsAlignVerRight(WKGandlerParam& param);

    // Marker and shape commands. A new marker goes to the action's target at "MapPos" (−597
    // when absent, −596 when not finite); the marker is deleted when it cannot be added. At play
    // time: only while the document's player has a sound and stands after 0 s, else 0 and nothing
    // logged.
    int DoCmd_MarkerNewAtMapPos(WKGandlerParam& param);
    int DoCmd_MarkerNewAtPlayTime(WKGandlerParam& param);
    // Copies the selection (a model) to the action's target.
    int DoCmd_MarkerNewFromModel(WKGandlerParam& param);
    int DoCmd_SymbolNewFromModel(WKGandlerParam& param);
    // Moves the selected shapes by "MapOffset" or gives them "MapBounds" (−597 when absent),
    // the action named after the selection's first object: symbols, markers, or shapes.
    int DoCmd_ShapesTranslate(WKGandlerParam& param);
    int DoCmd_ShapesResize(WKGandlerParam& param);

    // Smart moves and copies: the selected objects to the object of the action's target node
    // with its link mode, as one undo step named after the command, whatever their number. −599,
    // then −598 without a target object (after the command line), then the handler's check of
    // the move or copy. The drop copies when "CopyMode" (true when absent) says so, and always
    // for objects of another document's tree.
    int DoCmd_SmartMoveTo(WKGandlerParam& param);
    int DoCmd_SmartCopyTo(WKGandlerParam& param);
    int DoCmd_SmartDragAndDrop(WKGandlerParam& param);

    // The document and application commands, and the sound commands. Each returns 0 or a
    // negative status that has been logged, and writes its block of the command log. interactive
    // says that a user asked: the documents and the application interface are then told so
    // (0x1000) and may ask questions and show dialogs. A dialog or question that the user
    // cancels is no failure: 0. The documents are made through the application interface and
    // become the active document when their new, open or import succeeds; one that fails is
    // deleted, so that the document list stays as it was.
    //
    // "Level" (an unsigned, 9 at most) becomes "Internal.VerboseLevel"; −597 without it.
    int DoCmd_GlobalSetVerboseLevel(WKGandlerParam& param);
    // Seeds the kernel's random generator with "Seed" (0: from the time); −597 without it.
    int DoCmd_GlobalSetRandomSeed(WKGandlerParam& param);
    // The provider manager's and the document manager's reports at "Level" (0 when absent);
    // no result line.
    int DoCmd_ApplicationLogInfo(WKGandlerParam& param);
    // Asks the application to quit; a refusal is logged as canceled. The application's status.
    int DoCmd_ApplicationQuit(WKGandlerParam& param, bool interactive);
    // Dialogs 9, 10 and 11 run the interactive load, retrieval and purge of sounds (the purge
    // gives 0); any other is the application's (DoDialogStandard).
    int DoCmd_ApplicationStandardDialog(WKGandlerDialogID dialogID);
    // A new Score, as DoCmd_DocumentNewScore.
    int DoCmd_DocumentNew(WKGandlerParam& param, bool interactive);
    // A new Score or Library named "DocName" (a default name when empty) with its default
    // folders; −1 when the application gives no document.
    int DoCmd_DocumentNewScore(WKGandlerParam& param, bool interactive);
    int DoCmd_DocumentNewLibrary(WKGandlerParam& param, bool interactive);
    // Opens "DocPath" (required). A file already open, under any name (WKDocumentMgr::
    // GetDocumentByFilePath), is only activated. As a template ("Zemplate" true) the file is
    // always read into a new document without a file, whether or not a window has it open: the
    // template itself stays the user's to open and change. An extension of no document type
    // gives −593.
    int DoCmd_DocumentOpen(WKGandlerParam& param, bool interactive);
    // Activates the parameter's own document (never the active one); −599 without it.
    int DoCmd_DocumentActivate(WKGandlerParam& param);
    // Closes (and so deletes) the document unless its user cancels; 0 either way.
    int DoCmd_DocumentClose(WKGandlerParam& param, bool interactive);
    // Saves the document to its file (SaveDocument): the status.
    int DoCmd_DocumentSave(WKGandlerParam& param, bool interactive);
    // Every save of a document to its own file, by the command or by a close: the document's own
    // save, unless the operation is interactive, the document has something to save and its file
    // was changed on disk by someone else since it read or wrote it (IsFileChangedOnDisk). The
    // application is then asked (DoAlertSaveOverChangedFile) and the answer replaces the file,
    // saves the document as another file (its save-as, proposing a free name beside the file)
    // or cancels (*canceled true, 0). Without the interactive flag nothing is asked and the
    // document refuses such a save (−877). The status.
    int SaveDocument(WKDocument& document, unsigned int flags, bool* canceled);
    // Save as and export to "DocPath", which is required unless interactive (the application's
    // document then asks for it). "Overwrite" true lets a save-as that is not interactive
    // replace an existing file. The document's status.
    int DoCmd_DocumentSaveAs(WKGandlerParam& param, bool interactive);
    int DoCmd_DocumentExportAsXML(WKGandlerParam& param, bool interactive);
    // Imports the XML file "DocPath" (required) as a new document of the type its only top-level
    // key names; −593 for a file that does not read or names no type.
    int DoCmd_DocumentImportFromXML(WKGandlerParam& param, bool interactive);
    // Stops the players of the document's tree.
    int DoCmd_DocumentStopAllPlayers(WKGandlerParam& param);
    // Raises the tree's next node identifier to "NextID": −597 without it, −596 for 0 or less,
    // else the tree's status.
    int DoCmd_DocumentSetNextObjectID(WKGandlerParam& param);
    // The document's report; no result line.
    int DoCmd_DocumentLogInfo(WKGandlerParam& param);

    // The sound commands work on the sounds loaded in memory, whatever the document.
    //
    // Loads "SoundPaths", or else "SoundPath" (empty paths left out); interactive without
    // either, the files the user chooses. −597 "SoundPath or SoundPaths" when no path remains.
    int DoCmd_ApplicationLoadSounds(WKGandlerParam& param, bool interactive);
    // Points the sound of "OldPath" ("#<identifier>" names a sound by identifier) at
    // "SoundPath"; interactive without "SoundPath", the file the user chooses. −597 for either
    // absent or empty, else the provider manager's status.
    int DoCmd_ApplicationReplaceSound(WKGandlerParam& param, bool interactive);
    // Searches the folder tree "BasePath" (interactive without it, the folder the user chooses)
    // for the sounds whose files are lost, and tells the user the outcome when interactive; 0 at
    // once when no sound is lost. The search's status.
    int DoCmd_ApplicationRetrieveLostSounds(WKGandlerParam& param, bool interactive);
    // Releases the sounds that no open document uses and that nothing holds, emptying the
    // pasteboard, once the user agrees when interactive; tells the count when interactive.
    // Always 0.
    int DoCmd_ApplicationPurgeUnusedSounds(WKGandlerParam& param, bool interactive);

private:
    // The shared tail of both BuildResultParam forms.
    static void LowSetResults(ZKTreeActionParam* action, const ZKTreeSel& selection,
                              const WKCommandInfo& command, uint32_t kinds,
                              const ZKDictionary& moreInfo);

    std::unique_ptr<WKGandlerLibext> fLibext;
};
