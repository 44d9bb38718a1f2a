/*
 * Forwards dialog and progress requests to the host's kernel table, passing the arguments and the
 * dialogs' results through unchanged. The null test of gZKWrap must precede that of the entry,
 * which is read through it.
 */
#include "objects/plugin/ZKGUIDialogs.h"

#include "objects/plugin/ZKInterfaceRecord.h"

int ZKGUIDialogSaveFile(ZKFilePath& path, const ZKString& types, const ZKString& title) {
    if (gZKWrap == nullptr || gZKWrap->dialogSaveFile == nullptr) return 0;
    return gZKWrap->dialogSaveFile(path, types, title);
}

int ZKGUIDialogOpenFile(ZKFilePath& path, const ZKString& types, const ZKString& title) {
    if (gZKWrap == nullptr || gZKWrap->dialogOpenFile == nullptr) return 0;
    return gZKWrap->dialogOpenFile(path, types, title);
}

void ZKGUIWindowProgress(unsigned int mode, double progress, const ZKString& text) {
    if (gZKWrap != nullptr && gZKWrap->windowProgress != nullptr) {
        gZKWrap->windowProgress(mode, progress, text);
    }
}
