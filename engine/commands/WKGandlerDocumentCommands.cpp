// The executor's document and application commands: new, open, import, save, save as, export,
// close and activate a document, and the application-wide verbosity, random seed, reports,
// quitting and standard dialogs.

#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/documents/WKDocumentStatus.h"
#include "engine/documents/WKDocumentTypeMgr.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/env/WKEngineStatus.h"
#include "engine/prefs/WKPrefs.h"
#include "kernel/files/ZKFileUtils.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKSys.h"
#include "sound/providers/WKProviderMgr.h"
#include "tree/core/ZKTree.h"

namespace {

// The flags a new document of each type is made with: a Library keeps its history, a Score also
// mixes its sound and lets its objects idle. Other types take none.
constexpr unsigned int kLibraryFlags = kWKDocumentFlagKeepHistory;
constexpr unsigned int kScoreFlags =
    kWKDocumentFlagMixesAudio | kWKDocumentFlagStartIdling | kWKDocumentFlagKeepHistory;

unsigned int FlagsOfType(unsigned int type) {
    if (type == kWKDocumentTypeLibrary) return kLibraryFlags;
    if (type == kWKDocumentTypeScore) return kScoreFlags;
    return 0;
}

// Turns the shell's bool into the operation bit that documents and the application interface take.
// Further bits may be OR-ed on, as WriteDocumentCommand does with kWKDocOpReplaceFile.
unsigned int OperationFlags(bool interactive) {
    return interactive ? kWKDocOpInteractive : 0;
}

// The document's name in a command line.
const char* NameOf(const WKDocument* document) {
    // Commands write their line before they test for a document, so null has to give a printable
    // text here instead of reaching Name().
    return document != nullptr ? document->Name().c_str() : "???";
}

// The logger's result doubles as the status. Call it after the command line and before
// VerboseResult, so that the error lands inside the command's block of the log.
int RefuseNoDocument() {
    return ZKLogError(kWKErrUndefinedDocument, "Undefined current document");
}

int RefuseUndefinedParameter(const char* name) {
    return ZKLogError(kWKErrUndefinedParameter, "Undefined parameter <%s>", name);
}

// Serves both ways of finding a type: open, when the extension names none, and XML import, when
// the file's top-level key names none.
int RefuseUnknownFormat(const ZKFilePath& path) {
    return ZKLogError(kWKErrFormatNotRecognized,
                      "The document \"%s\" file-format is not recognized", path.c_str());
}

// The application's new document of the type, not yet initialised; null, logged, when it gives
// none, so that a failing application never leaves the executor with a null document.
WKDocument* NewDocumentOfType(const WKGandler& gandler, unsigned int type, int* status) {
    // The flags are fixed here, at creation, before any init runs. *status is written on both
    // outcomes, so the caller need not preset it.
    WKDocument* document = gandler.Libext().DoDocumentNew(type, FlagsOfType(type));
    *status = document != nullptr
                  ? 0
                  : ZKLogError(kWKErrDocumentNotCreated,
                               "The application can't create a document of type %u", type);
    return document;
}

// Initialises a new document of the type through init; the document becomes the active one when
// that succeeds and is deleted when it fails. The status.
template <class Init>
int MakeDocument(const WKGandler& gandler, unsigned int type, Init init) {
    int status = 0;
    WKDocument* document = NewDocumentOfType(gandler, type, &status);
    if (document == nullptr) return status;
    // init runs before this function returns, which is what lets the callers' lambdas capture
    // their locals by reference.
    status = init(*document);
    if (status != 0) {
        // The failed document goes before SetActiveDocument is reached, so a half-initialised one
        // is not made active here. The pointer must not be used after this call.
        document->Delete();
    } else {
        WKDocumentMgr::sShared.SetActiveDocument(document);
    }
    return status;
}

// The getter's result is ignored: callers test IsEmpty instead, so a missing "DocPath" and an
// empty one are refused alike.
ZKFilePath PathOption(const WKGandlerParam& param) {
    ZKFilePath path;
    param.GetOptionAsZKFilePath("DocPath", &path);
    return path;
}

}  // namespace

namespace {

// A global command of one required unsigned option, logged as "Global <option>:<value>".
template <class Apply>
int GlobalCommand(const WKGandler& gandler, const WKGandlerParam& param, const char* option,
                  const char* logWord, Apply apply) {
    // Starts at 0 because the command line is logged before the option is tested: a missing
    // "Level" gives "Global VerboseLevel:0", then the refusal, then the result line.
    unsigned int value = 0;
    const bool given = param.GetOptionAsUInt(option, &value);
    gandler.VerboseCommand("Global %s:%u", logWord, value);
    int status = 0;
    if (!given) {
        status = RefuseUndefinedParameter(option);
    } else {
        // For the verbose level this falls between the two log calls, and each of them reads the
        // level afresh. Going from 0 to 2, the command line is silent but the result line appears;
        // going from 2 to 0, the command line appears without its result.
        apply(value);
    }
    gandler.VerboseResult(status, false, nullptr);
    return status;
}

}  // namespace

int WKGandler::DoCmd_GlobalSetVerboseLevel(WKGandlerParam& param) {
    return GlobalCommand(*this, param, "Level", "VerboseLevel",
                         [](unsigned int level) { gWKPrefs->SetInternalVerboseLevel(level); });
}

int WKGandler::DoCmd_GlobalSetRandomSeed(WKGandlerParam& param) {
    return GlobalCommand(*this, param, "Seed", "RandomSeed",
                         [](unsigned int seed) { arh::randomInit(seed); });
}

int WKGandler::DoCmd_ApplicationLogInfo(WKGandlerParam& param) {
    unsigned int level = 0;
    param.GetOptionAsUInt("Level", &level);
    // The log text knows two cases, while both reports receive the number itself: levels 1 and 5
    // are both logged as "Application LogInfoAll" but are passed on as 1 and 5.
    VerboseCommand("%s", level != 0 ? "Application LogInfoAll" : "Application LogInfo");
    WKProviderMgr::sShared.LogInfo(level);
    WKDocumentMgr::sShared.LogInfo(level);
    return 0;
}

int WKGandler::DoCmd_ApplicationQuit(WKGandlerParam&, bool interactive) {
    VerboseCommand("%s", "Application Quit");
    bool refused = false;
    const int status = Libext().DoApplicationQuit(OperationFlags(interactive), &refused);
    // An accepted quit writes no result line; its block ends with the command line. The status is
    // returned as the application gave it in both cases.
    if (refused) VerboseResult(status, true, nullptr);
    return status;
}

int WKGandler::DoCmd_ApplicationStandardDialog(WKGandlerDialogID dialogID) {
    // No document and no options are needed: the sound commands work on the loaded sounds, and
    // being interactive they ask the user for the files or the folder.
    WKGandlerParam param(nullptr);
    switch (dialogID) {
        case kWKGandlerDialogLoadSounds:
            return DoCmd_ApplicationLoadSounds(param, true);
        case kWKGandlerDialogRetrieveLostSounds:
            return DoCmd_ApplicationRetrieveLostSounds(param, true);
        case kWKGandlerDialogPurgeUnusedSounds:
            DoCmd_ApplicationPurgeUnusedSounds(param, true);
            return 0;
        default:
            // The cases above write their log block through the command they run; here no command
            // line or result line is written, and the status is the application's.
            return Libext().DoDialogStandard(dialogID);
    }
}

int WKGandler::DoCmd_DocumentNew(WKGandlerParam& param, bool interactive) {
    return DoCmd_DocumentNewScore(param, interactive);
}

namespace {

int NewDocumentCommand(WKGandler& gandler, WKGandlerParam& param, bool interactive,
                       unsigned int type) {
    ZKString name;
    param.GetOptionAsZKString("DocName", &name);
    // "<Default>" is a text for the log alone. OnDocumentNew receives the empty name itself and
    // has to find the default one.
    const char* shown = name.IsEmpty() ? "<Default>" : name.c_str();
    // Whatever is not a Score is logged as a Library, so a further type would need its own branch
    // here as well as its flags in FlagsOfType.
    if (type == kWKDocumentTypeScore) {
        gandler.VerboseCommand("Document Score New WithName:\"%s\"", shown);
    } else {
        gandler.VerboseCommand("Document Library New WithName:\"%s\"", shown);
    }
    const int status = MakeDocument(gandler, type, [&](WKDocument& document) {
        return document.OnDocumentNew(name, OperationFlags(interactive), true);
    });
    gandler.VerboseResult(status, false, nullptr);
    return status;
}

}  // namespace

int WKGandler::DoCmd_DocumentNewScore(WKGandlerParam& param, bool interactive) {
    return NewDocumentCommand(*this, param, interactive, kWKDocumentTypeScore);
}

int WKGandler::DoCmd_DocumentNewLibrary(WKGandlerParam& param, bool interactive) {
    return NewDocumentCommand(*this, param, interactive, kWKDocumentTypeLibrary);
}

// After its command line it takes one of three ways: refuse an empty path, activate the document
// that already has the file, or make a new document from the file. The extension alone picks the
// type, before any content is read.
int WKGandler::DoCmd_DocumentOpen(WKGandlerParam& param, bool interactive) {
    const ZKFilePath path = PathOption(param);
    bool asTemplate = false;
    param.GetOptionAsBool("Zemplate", &asTemplate);
    const ZKString fileName = path.FileName();
    if (asTemplate) {
        VerboseCommand("Document Template Open:\"%s\"", fileName.c_str());
    } else {
        VerboseCommand("Document Open:\"%s\"", fileName.c_str());
    }
    int status = 0;
    if (path.IsEmpty()) {
        status = RefuseUndefinedParameter("DocPath");
    } else if (WKDocument* open =
                   asTemplate ? nullptr : WKDocumentMgr::sShared.GetDocumentByFilePath(path)) {
        // Nothing is read from disk on this way, so the open document keeps its present state. It
        // gets both calls, whereas a newly made document gets just SetActiveDocument, in
        // MakeDocument.
        open->DoDocumentActivate();
        WKDocumentMgr::sShared.SetActiveDocument(open);
    } else {
        const unsigned int type =
            WKDocumentTypeMgr::sShared.GetTypeFromFileExtension(path.Extension());
        // 0 means that no type matches. Testing it before MakeDocument avoids creating a document
        // merely to delete it again.
        if (type == 0) {
            status = RefuseUnknownFormat(path);
        } else {
            status = MakeDocument(*this, type, [&](WKDocument& document) {
                return document.OnDocumentOpen(path, OperationFlags(interactive), asTemplate);
            });
        }
    }
    VerboseResult(status, false, nullptr);
    return status;
}

// The type comes from the file's content and not from its extension as in DoCmd_DocumentOpen, so
// the whole file is loaded before a document can be made.
int WKGandler::DoCmd_DocumentImportFromXML(WKGandlerParam& param, bool interactive) {
    ZKFilePath path = PathOption(param);
    // Logged before the path is resolved, and with the file name alone.
    VerboseCommand("Document ImportFromXML:\"%s\"", path.FileName().c_str());
    int status = 0;
    if (path.IsEmpty()) {
        status = RefuseUndefinedParameter("DocPath");
    } else {
        // Read from where the document will say it was read: a relative path is taken from the
        // documents' base folder, as opening takes it.
        WKDocumentMgr::sShared.ResolveDocumentFilePath(&path, ZKString());
        ZKDictionary loaded;
        int line = 0;
        // A file that cannot be read answers with the reader's code, which the reader logged.
        status = loaded.LoadFromXmlFile(path, true, &line);
        // A failed read skips the signature and leaves type at 0. The two failures stay apart
        // below: a status other than 0 keeps the reader's code, while status 0 with type 0 becomes
        // the unrecognised format.
        const unsigned int type =
            status != 0
                ? 0
                : WKDocumentTypeMgr::sShared.GetTypeFromXmlFileSignature(loaded.GetUniqueSubKey());
        // The reader logged its own failure; no document exists yet to tell the user of either.
        if (status == 0 && type == 0) status = RefuseUnknownFormat(path);
        if (status != 0) {
            // Covers the failures that come before a document exists. One inside OnDocumentImport
            // comes back through MakeDocument without this alert.
            if (interactive) Libext().DoAlertImportFailed(path, status, line);
        } else {
            status = MakeDocument(*this, type, [&](WKDocument& document) {
                // The dictionary already loaded is handed over by pointer, so the file need not be
                // parsed twice. It is a local of this command and must not be kept after the call.
                return document.OnDocumentImport(path, OperationFlags(interactive), &loaded);
            });
        }
    }
    VerboseResult(status, false, nullptr);
    return status;
}

int WKGandler::DoCmd_DocumentActivate(WKGandlerParam& param) {
    // Taken from the parameter itself, not through GetTargetOrDefaultDocument: falling back to the
    // active document would turn a missing target into an apparent success.
    WKDocument* document = param.Document();
    VerboseCommand("Document:\"%s\" Activate", NameOf(document));
    int status = 0;
    if (document == nullptr) {
        status = RefuseNoDocument();
    } else {
        document->DoDocumentActivate();
        WKDocumentMgr::sShared.SetActiveDocument(document);
    }
    VerboseResult(status, false, nullptr);
    return status;
}

int WKGandler::DoCmd_DocumentClose(WKGandlerParam& param, bool interactive) {
    WKDocument* document = GetTargetOrDefaultDocument(param);
    VerboseCommand("Document:\"%s\" Close", NameOf(document));
    if (document == nullptr) {
        const int status = RefuseNoDocument();
        VerboseResult(status, false, nullptr);
        return status;
    }
    bool canceled = false;
    // The document is gone unless the close was canceled or failed (a save on the way, say);
    // the document logged what went wrong, the command reports its status.
    const int status = document->DoDocumentClose(OperationFlags(interactive), &canceled);
    // The document may be deleted by now, so from here on use the locals only. Calling
    // NameOf(document) at this point could read freed memory.
    VerboseResult(status, canceled, nullptr);
    return status;
}

int WKGandler::DoCmd_DocumentSave(WKGandlerParam& param, bool interactive) {
    WKDocument* document = GetTargetOrDefaultDocument(param);
    VerboseCommand("Document:\"%s\" Save", NameOf(document));
    bool canceled = false;
    // Goes through SaveDocument and not straight to DoDocumentSave, which would skip the question
    // about a file changed on disk.
    const int status = document == nullptr
                           ? RefuseNoDocument()
                           : SaveDocument(*document, OperationFlags(interactive), &canceled);
    VerboseResult(status, canceled, nullptr);
    return status;
}

int WKGandler::SaveDocument(WKDocument& document, unsigned int flags, bool* canceled) {
    *canceled = false;
    // The tests run from left to right and stop at the first false one, so the file on disk is
    // looked at only for an interactive save with something to write.
    const bool ask = (flags & kWKDocOpInteractive) != 0 && document.NeedsSave() &&
                     document.IsFileChangedOnDisk();
    if (ask) {
        switch (Libext().DoAlertSaveOverChangedFile(document)) {
            case kWKChangedFileReplace:
                // Changes this call's copy of the flags, so the consent holds for one save.
                // Control then leaves the switch and reaches DoDocumentSave below.
                flags |= kWKDocOpReplaceFile;
                break;
            case kWKChangedFileSaveAs: {
                // The other program's file stays; a name beside it that no entry has is offered.
                ZKFilePath beside = document.FilePath();
                // Starting at 2 makes " 2" the first suffix the format can give, the existing file
                // counting as number one.
                unsigned int counter = 2;
                ZKFileUtils::SearchUnusedFileNameInDir(&beside, &counter, " %u");
                // Returns at once so that the plain save below does not run as well. The replace
                // bit is not added, since the user chose to keep the changed file, and the save-as
                // can still report a cancel through the same pointer.
                return document.DoDocumentSaveAs(beside, flags, canceled);
            }
            // Every answer other than the two above counts as a cancel, so a new answer writes
            // nothing until it has its own case.
            default:
                *canceled = true;
                return 0;
        }
    }
    // Reached when no question was needed, with the caller's flags untouched, or after the user
    // chose to replace the file, with the replace bit added.
    return document.DoDocumentSave(flags, canceled);
}

namespace {

// Save as and export, which differ only by their word and the document's operation.
template <class Write>
int WriteDocumentCommand(WKGandler& gandler, WKGandlerParam& param, bool interactive,
                         const char* word, Write write) {
    WKDocument* document = gandler.GetTargetOrDefaultDocument(param);
    const ZKFilePath path = PathOption(param);
    bool overwrite = false;
    param.GetOptionAsBool("Overwrite", &overwrite);
    // The user answers for an existing file in the dialog; only a scripted call asks ahead.
    overwrite = overwrite && !interactive;
    // An interactive run logs "#DIALOG#" because the final path is settled inside write. A
    // "DocPath" given along with it is still passed on.
    gandler.VerboseCommand("Document:\"%s\" %s:\"%s\"%s", NameOf(document), word,
                           interactive ? "#DIALOG#" : path.FileName().c_str(),
                           overwrite ? " Overwrite" : "");
    bool canceled = false;
    int status = 0;
    if (document == nullptr) {
        status = RefuseNoDocument();
    } else if (!interactive && path.IsEmpty()) {
        // The document is tested first, so a scripted call with neither document nor path reports
        // the missing document.
        status = RefuseUndefinedParameter("DocPath");
    } else {
        // The two bits exclude each other here, since overwrite was cleared for interactive runs:
        // a dialog run passes the interactive bit alone, a scripted one with "Overwrite" the
        // replace bit alone, any other 0.
        const unsigned int flags =
            OperationFlags(interactive) | (overwrite ? kWKDocOpReplaceFile : 0u);
        status = write(*document, path, flags, &canceled);
    }
    gandler.VerboseResult(status, canceled, nullptr);
    return status;
}

}  // namespace

int WKGandler::DoCmd_DocumentSaveAs(WKGandlerParam& param, bool interactive) {
    return WriteDocumentCommand(
        *this, param, interactive, "SaveAs",
        [](WKDocument& document, const ZKFilePath& path, unsigned int flags, bool* canceled) {
            return document.DoDocumentSaveAs(path, flags, canceled);
        });
}

int WKGandler::DoCmd_DocumentExportAsXML(WKGandlerParam& param, bool interactive) {
    return WriteDocumentCommand(
        *this, param, interactive, "ExportAsXML",
        [](WKDocument& document, const ZKFilePath& path, unsigned int flags, bool* canceled) {
            return document.DoDocumentExport(path, flags, canceled);
        });
}

int WKGandler::DoCmd_DocumentStopAllPlayers(WKGandlerParam& param) {
    WKDocument* document = GetTargetOrDefaultDocument(param);
    VerboseCommand("Document:\"%s\" StopAllPlayers", NameOf(document));
    int status = 0;
    if (document == nullptr) {
        status = RefuseNoDocument();
    } else {
        // The stop gives no status to this command, so once there is a document the result is 0.
        document->TreeHandler().DoStopAllPlayers();
    }
    VerboseResult(status, false, nullptr);
    return status;
}

int WKGandler::DoCmd_DocumentSetNextObjectID(WKGandlerParam& param) {
    WKDocument* document = GetTargetOrDefaultDocument(param);
    // Read as signed so that -5 arrives as -5 and is refused below; an unsigned read could turn it
    // into a huge identifier.
    int nextID = 0;
    const bool given = param.GetOptionAsSInt("NextID", &nextID);
    VerboseCommand("Document:\"%s\" SetNextObjectID:%d", NameOf(document), nextID);
    int status = 0;
    if (document == nullptr) {
        status = RefuseNoDocument();
    } else if (!given) {
        // Has to come before the range test: a missing option leaves nextID at 0, which would
        // otherwise be refused as a wrong value instead of an undefined one.
        status = RefuseUndefinedParameter("NextID");
    } else if (nextID <= 0) {
        status = ZKLogError(kWKErrWrongParameter, "Wrong parameter <%s>", "NextID");
    } else {
        // The tree has the last word on a positive value, and its status becomes the command's.
        status = document->Tree()->SetupPreferedNextNodeID(nextID);
    }
    VerboseResult(status, false, nullptr);
    return status;
}

int WKGandler::DoCmd_DocumentLogInfo(WKGandlerParam& param) {
    const WKDocument* document = GetTargetOrDefaultDocument(param);
    VerboseCommand("Document:\"%s\" LogInfo", NameOf(document));
    // The refusal is logged as an error, but no result line follows, just as none follows the
    // report.
    if (document == nullptr) return RefuseNoDocument();
    // The 3 is fixed: unlike DoCmd_ApplicationLogInfo, this command does not read "Level".
    document->LogInfo(3);
    return 0;
}
