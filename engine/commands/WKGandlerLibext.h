#pragma once

#include "kernel/files/ZKFilePath.h"
#include "kernel/files/ZKFilePathArray.h"
#include "kernel/text/ZKString.h"

class WKDocument;

// The standard dialogs: the first four are the application's own (DoDialogStandard), the last
// three are run by the executor itself.
using WKGandlerDialogID = int;
inline constexpr WKGandlerDialogID kWKGandlerDialogPreferences = 1;
inline constexpr WKGandlerDialogID kWKGandlerDialogAudioSetup = 2;
inline constexpr WKGandlerDialogID kWKGandlerDialogRecordSetup = 3;
inline constexpr WKGandlerDialogID kWKGandlerDialogLoadedSounds = 4;
inline constexpr WKGandlerDialogID kWKGandlerDialogLoadSounds = 9;
inline constexpr WKGandlerDialogID kWKGandlerDialogRetrieveLostSounds = 10;
inline constexpr WKGandlerDialogID kWKGandlerDialogPurgeUnusedSounds = 11;

// The answers to a save over a document's file that someone else changed since the document read
// or wrote it.
using WKGandlerChangedFileAnswer = int;
inline constexpr WKGandlerChangedFileAnswer kWKChangedFileCancel = 0;
inline constexpr WKGandlerChangedFileAnswer kWKChangedFileReplace = 1;
inline constexpr WKGandlerChangedFileAnswer kWKChangedFileSaveAs = 2;

// What the command executor asks of the application: document objects with windows, quitting,
// alerts, file and folder dialogs, the application's standard dialogs. The executor owns one
// (WKGandler::SetWKLibExtendedFunctions). This class is the engine's own answer, with which the
// engine runs headless (tests, scripts): bare documents, and no to every question. The
// application derives its own. Main thread only; the dialogs are modal.
class WKGandlerLibext {
public:
    WKGandlerLibext() = default;
    WKGandlerLibext(const WKGandlerLibext&) = delete;
    WKGandlerLibext& operator=(const WKGandlerLibext&) = delete;
    virtual ~WKGandlerLibext() = default;

    // A new document of the type, with the flags, not yet initialised; the caller owns it. Here a
    // bare engine document.
    virtual WKDocument* DoDocumentNew(unsigned type, unsigned flags);
    // Quits the application (flags 0x1000 when a user asked), setting *refused to true when the
    // quit does not happen; a status. Here 0, *refused untouched.
    virtual int DoApplicationQuit(unsigned flags, bool* refused);
    // Shows the text and waits for the user. Here nothing.
    virtual void DoAlertMessage(const ZKString& text);
    // Tells the user that the file at the path could not be imported, before any document was
    // made of it: the reader's status, and the 1-based line where the reading stopped (0 when
    // there is none). Here nothing.
    virtual void DoAlertImportFailed(const ZKFilePath& path, int status, int line);
    // Shows the text with "Ok" and "Cancel": true for "Ok". Here false.
    virtual bool DoAlertOkCancel(const ZKString& text);
    // Asks what a save of the document does now that someone else changed its file since the
    // document read or wrote it: kWKChangedFileReplace, kWKChangedFileSaveAs or
    // kWKChangedFileCancel. Here kWKChangedFileCancel.
    virtual WKGandlerChangedFileAnswer DoAlertSaveOverChangedFile(const WKDocument& document);
    // A save dialog from the path, with the title and the file types ("," or ";" between them),
    // on the window of the view (null: none): true with *path the choice. Here false, *path
    // untouched.
    virtual bool DoDialogSaveFile(ZKFilePath* path, const ZKString& title,
                                  const ZKString& fileTypes, void* view);
    // An open dialog for sound files, several at once when multiple: true with *paths the
    // choice. Here false, *paths untouched.
    virtual bool DoDialogOpenSoundFiles(ZKFilePathArray* paths, const ZKString& title,
                                        bool multiple);
    // One sound file that a reader describes, for a sound that was at the path `previous`: the
    // chooser starts in its folder (or the nearest one above that is still there); a file that
    // no reader takes is told in words, and another one asked for. True with *path the choice.
    // Here false, *path untouched.
    virtual bool DoDialogChooseReadableSound(ZKFilePath* path, const ZKString& title,
                                             const ZKFilePath& previous);
    // A folder dialog: true with *path the choice. Here false, *path untouched.
    virtual bool DoDialogChooseDirectory(ZKFilePath* path, const ZKString& title);
    // Shows one of the application's standard dialogs: 0, or kWKErrUnknownDialog for one it does
    // not know. Here kWKErrUnknownDialog for every one.
    virtual int DoDialogStandard(WKGandlerDialogID dialogID);
};
