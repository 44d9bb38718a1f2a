/*
 * Answers the command executor's requests by passing each one to a document, the application
 * object, an alert or a file panel. Kernel texts are turned into JUCE strings on the way, and the
 * answers come back as plain values: a bool, an enum or a status code. Paths chosen in a panel
 * return through the caller's pointer. The class code here keeps no state between calls, so what
 * one request does leaves nothing behind for the next.
 */
#include "app/CGandlerLibext.h"

#include "app/CApplication.h"
#include "app/CDocument.h"
#include "app/CPanelPref.h"
#include "app/CPanelProviders.h"
#include "engine/documents/WKDocument.h"
#include "engine/env/WKEngineStatus.h"
#include "objects/plugin/WKServices.h"
#include "views/dialogs/CBPanelFolders.h"
#include "views/dialogs/CBSoundChoice.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/dialogs/JCDialogs.h"
#include "widgets/dialogs/JCResponder.h"

namespace {

juce::String Localised(const char* text) {
    // The lookup below is given no domain of its own, so it is set before each lookup rather than
    // once.
    WKLocaleSetDomain("Application");
    return ZK2JCString(ZKString(WKLocaleGetString(text)));
}

}  // namespace

WKDocument* CGandlerLibext::DoDocumentNew(unsigned type, unsigned flags) {
    return new CDocument(type, flags);
}

int CGandlerLibext::DoApplicationQuit(unsigned flags, bool* refused) {
    // Starts as refused: without an application object no quit is attempted, and the caller must
    // not go on as if one were under way.
    bool cancelled = true;
    if (CApplication::sShared != nullptr) CApplication::sShared->AttemptQuit(flags, &cancelled);
    if (refused != nullptr) *refused = cancelled;
    return 0;
}

void CGandlerLibext::DoAlertImportFailed(const ZKFilePath& path, int status, int line) {
    CDocument::AlertImportFailed(path, status, line);
}

void CGandlerLibext::DoAlertMessage(const ZKString& text) {
    JCAlertMessage(ZK2JCString(text));
}

bool CGandlerLibext::DoAlertOkCancel(const ZKString& text) {
    // Only the first button gives true, so an alert ended in another way counts as "Cancel".
    return JCAlertCustom(ZK2JCString(text), Localised("Ok"), Localised("Cancel"), {}, {}, false) ==
           kJCAlertFirstButton;
}

WKGandlerChangedFileAnswer CGandlerLibext::DoAlertSaveOverChangedFile(const WKDocument& document) {
    const juce::String file = ZK2JCString(document.FilePath().FileName());
    const juce::String message =
        "The file \"" + file + "\" was changed by another program since \"" +
        ZK2JCString(document.Name()) +
        "\" was opened or last saved here.\n\nSave Anyway replaces that version with this "
        "window's and loses the other program's changes. Save As keeps both: this window's "
        "work goes to a new file.";
    // The pointer arrives untyped and the cast checks nothing: it has to have been a
    // juce::Component pointer when it was stored, not one to a derived class with another base in
    // front.
    const auto* window = static_cast<const juce::Component*>(document.GetUIFrameworkWindowPtr());
    // Return takes the answer that loses nothing.
    switch (JCAlertCustom(message, "Save As...", "Save Anyway", "Cancel", {}, true, window)) {
        case kJCAlertFirstButton:
            return kWKChangedFileSaveAs;
        case kJCAlertSecondButton:
            return kWKChangedFileReplace;
        // The third button and every unexpected code end here, so the file on disk is replaced
        // only on an explicit "Save Anyway".
        default:
            return kWKChangedFileCancel;
    }
}

bool CGandlerLibext::DoDialogSaveFile(ZKFilePath* path, const ZKString& title,
                                      const ZKString& fileTypes, void* view) {
    // As with the document's window, the untyped view must have started as a juce::Component
    // pointer; null is passed on as null.
    return JCDialogSaveFile(path, ZK2JCString(title), ZK2JCString(fileTypes),
                            static_cast<const juce::Component*>(view));
}

bool CGandlerLibext::DoDialogOpenSoundFiles(ZKFilePathArray* paths, const ZKString& title,
                                            bool multiple) {
    return CBPanelFolders::OpenFiles(CBPanelFolders::kChooseSound, paths, ZK2JCString(title),
                                     JCSoundFileTypes(), multiple);
}

bool CGandlerLibext::DoDialogChooseReadableSound(ZKFilePath* path, const ZKString& title,
                                                 const ZKFilePath& previous) {
    return CBDialogChooseReadableSound(CBSoundSearchFolder(previous, ZKFilePath()), path,
                                       ZK2JCString(title), nullptr);
}

bool CGandlerLibext::DoDialogChooseDirectory(ZKFilePath* path, const ZKString& title) {
    return JCDialogChooseDirectory(path, ZK2JCString(title));
}

int CGandlerLibext::DoDialogStandard(WKGandlerDialogID dialogID) {
    switch (dialogID) {
        case kWKGandlerDialogPreferences:
            // The dialog's own result is dropped: 0 says that the id was known, not that the user
            // confirmed.
            DoDialogPreferences();
            return 0;
        case kWKGandlerDialogAudioSetup:
            DoDialogPrefAudioSetup();
            return 0;
        case kWKGandlerDialogRecordSetup:
            return 0;
        case kWKGandlerDialogLoadedSounds:
            DoShowWindowProviders();
            return 0;
        default:
            return kWKErrUnknownDialog;
    }
}
