/*
 * Logs the two refusals that the command files share, handing back the logger's result as the
 * status, and forwards an edit to its document only when it did something.
 */
#include "engine/commands/WKGandlerCommandSupport.h"

#include "engine/env/WKEngineStatus.h"
#include "kernel/system/ZKLog.h"

int LogUndefinedDocument() {
    return ZKLogError(kWKErrUndefinedDocument, "Undefined current document");
}

int LogUndefinedParameter(const char* option) {
    return ZKLogError(kWKErrUndefinedParameter, "Undefined parameter <%s>", option);
}

void NotifyWhenDone(const WKGandler& gandler, WKDocument* document,
                    const ZKTreeActionParam& action) {
    if ((action.ResultKinds() & 0xFFu) != 0) gandler.NotifyDocument(document, action);
}
