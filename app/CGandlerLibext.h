#pragma once

#include "engine/commands/WKGandlerLibext.h"

// What the command executor asks of the application, answered with the program's alerts, file
// panels and quit; the executor owns the one the application installs at start-up. Texts and
// paths cross from the kernel's Mac Roman to JUCE's strings before they are shown. Main thread
// only; the dialogs are modal.
class CGandlerLibext : public WKGandlerLibext {
public:
    // A document with its window, hidden until the engine has filled the document.
    WKDocument* DoDocumentNew(unsigned type, unsigned flags) override;
    // The application's quit attempt; 0, *refused telling whether it was refused.
    int DoApplicationQuit(unsigned flags, bool* refused) override;
    // An informative alert with "Ok".
    void DoAlertMessage(const ZKString& text) override;
    // The open-failure alert of the import, over the main window.
    void DoAlertImportFailed(const ZKFilePath& path, int status, int line) override;
    // "Ok" and "Cancel" under the application's name: true for "Ok".
    bool DoAlertOkCancel(const ZKString& text) override;
    // A warning over the document's window that names its file and says what each answer
    // keeps: "Save As..." (Return), "Save Anyway", "Cancel" (Escape too).
    WKGandlerChangedFileAnswer DoAlertSaveOverChangedFile(const WKDocument& document) override;
    // The view, when given, is a component over whose window the panel is centred.
    bool DoDialogSaveFile(ZKFilePath* path, const ZKString& title, const ZKString& fileTypes,
                          void* view) override;
    bool DoDialogOpenSoundFiles(ZKFilePathArray* paths, const ZKString& title,
                                bool multiple) override;
    // The chooser and alerts of a new Score's sound (CBDialogChooseReadableSound).
    bool DoDialogChooseReadableSound(ZKFilePath* path, const ZKString& title,
                                     const ZKFilePath& previous) override;
    bool DoDialogChooseDirectory(ZKFilePath* path, const ZKString& title) override;
    // The record setup shows nothing (0); the others are not offered yet (kWKErrUnknownDialog).
    int DoDialogStandard(WKGandlerDialogID dialogID) override;
};
