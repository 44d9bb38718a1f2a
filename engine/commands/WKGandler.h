#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/commands/WKGandlerLibext.h"
#include "kernel/containers/ZTObjectArray.h"
#include "kernel/system/ZKPlatformDefs.h"

class WKCommandInfo;
class WKDocument;
class WKGandlerParam;
class WKTreeHandler;
class ZKString;
class ZKDictionary;
class ZKObject;
class ZKTreeActionParam;
class ZKTreeSel;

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
    // document tree handler's Check and Do of the edit.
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
    // Opens "DocPath" (required), as a template when "Zemplate" is true. A file already open is
    // only activated; an extension of no document type gives −593.
    int DoCmd_DocumentOpen(WKGandlerParam& param, bool interactive);
    // Activates the parameter's own document (never the active one); −599 without it.
    int DoCmd_DocumentActivate(WKGandlerParam& param);
    // Closes (and so deletes) the document unless its user cancels; 0 either way.
    int DoCmd_DocumentClose(WKGandlerParam& param, bool interactive);
    // Saves the document to its file: the document's status.
    int DoCmd_DocumentSave(WKGandlerParam& param, bool interactive);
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
