/*
 * Answers each request without any user interface: the dialogs and the Ok/Cancel question report a
 * cancel, alerts return at once, and only document creation does real work.
 */
#include "engine/commands/WKGandlerLibext.h"

#include "engine/documents/WKDocument.h"
#include "engine/env/WKEngineStatus.h"

WKDocument* WKGandlerLibext::DoDocumentNew(unsigned type, unsigned flags) {
    return new WKDocument(type, flags);
}

// The flag is never written, so a caller that reads it must have set it before the call.
int WKGandlerLibext::DoApplicationQuit(unsigned, bool*) {
    return 0;
}

void WKGandlerLibext::DoAlertMessage(const ZKString&) {}

void WKGandlerLibext::DoAlertImportFailed(const ZKFilePath&, int, int) {}

// An interactive purge of unused sounds takes this as a refusal and leaves the sounds and the
// pasteboard alone.
bool WKGandlerLibext::DoAlertOkCancel(const ZKString&) {
    return false;
}

WKGandlerChangedFileAnswer WKGandlerLibext::DoAlertSaveOverChangedFile(const WKDocument&) {
    return kWKChangedFileCancel;
}

bool WKGandlerLibext::DoDialogSaveFile(ZKFilePath*, const ZKString&, const ZKString&, void*) {
    return false;
}

bool WKGandlerLibext::DoDialogOpenSoundFiles(ZKFilePathArray*, const ZKString&, bool) {
    return false;
}

bool WKGandlerLibext::DoDialogChooseReadableSound(ZKFilePath*, const ZKString&, const ZKFilePath&) {
    return false;
}

bool WKGandlerLibext::DoDialogChooseDirectory(ZKFilePath*, const ZKString&) {
    return false;
}

int WKGandlerLibext::DoDialogStandard(WKGandlerDialogID) {
    return kWKErrUnknownDialog;
}
