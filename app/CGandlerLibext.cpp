#include "app/CGandlerLibext.h"

#include "app/CApplication.h"
#include "app/CDocument.h"
#include "app/CPanelPref.h"
#include "app/CPanelProviders.h"
#include "engine/env/WKEngineStatus.h"
#include "objects/plugin/WKServices.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/dialogs/JCDialogs.h"
#include "widgets/dialogs/JCResponder.h"

namespace {

juce::String Localised(const char* text) {
    WKLocaleSetDomain("Application");
    return ZK2JCString(ZKString(WKLocaleGetString(text)));
}

}  // namespace

WKDocument* CGandlerLibext::DoDocumentNew(unsigned type, unsigned flags) {
    return new CDocument(type, flags);
}

int CGandlerLibext::DoApplicationQuit(unsigned flags, bool* refused) {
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
    return JCAlertCustom(ZK2JCString(text), Localised("Ok"), Localised("Cancel"), {}, {}, false) ==
           kJCAlertFirstButton;
}

bool CGandlerLibext::DoDialogSaveFile(ZKFilePath* path, const ZKString& title,
                                      const ZKString& fileTypes, void* view) {
    return JCDialogSaveFile(path, ZK2JCString(title), ZK2JCString(fileTypes),
                            static_cast<const juce::Component*>(view));
}

bool CGandlerLibext::DoDialogOpenSoundFiles(ZKFilePathArray* paths, const ZKString& title,
                                            bool multiple) {
    return JCDialogOpenSoundFiles(paths, ZK2JCString(title), multiple);
}

bool CGandlerLibext::DoDialogChooseDirectory(ZKFilePath* path, const ZKString& title) {
    return JCDialogChooseDirectory(path, ZK2JCString(title));
}

int CGandlerLibext::DoDialogStandard(WKGandlerDialogID dialogID) {
    switch (dialogID) {
        case kWKGandlerDialogPreferences:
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
