/*
 * Answers what the objects of a tree ask about their document: colours, selections, paths, window
 * sizes and the current sound. Values are fetched from the document at the time of the call, so
 * there is no copy here to keep in step with the preferences. A caller uses a typed getter, or
 * gives GetDocumentProperty a name and gets the answer in a ZKValue.
 */
#include "engine/documents/WKContextObject.h"

#include <string_view>

#include "engine/documents/WKDocProcess.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentStatus.h"
#include "engine/prefs/WKDocPrefs.h"
#include "kernel/system/ZKLog.h"
#include "kernel/text/ZKString.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueHelpers.h"

// Only stores the pointer: the document's constructor creates the context before its preferences
// and process controller, so nothing may be asked of the document here.
WKContextObject::WKContextObject(const ZKTree* tree, const WKDocument* document)
    : ZKContextObject(tree), fDocument(document) {}

WKContextObject::~WKContextObject() = default;

bool WKContextObject::IsDocumentContext() const {
    return true;
}

ZGColor WKContextObject::GetScoreBackColor() const {
    return fDocument->Prefs().Gui_ScoreBackColor;
}

// The reference is to the process controller's kept description, which a later call overwrites
// once the sound path has changed.
const WKAudioInfo& WKContextObject::GetScoreCurrSoundInfo() const {
    return fDocument->Process().GetCurrSoundInfo();
}

int WKContextObject::GetDocumentProperty(const ZKString& name, ZKValue* value) const {
    const WKDocPrefs& prefs = fDocument->Prefs();
    const std::string_view key = name.view();
    if (key == "DocumentWorkingPath") {
        WorkingPath().WriteToValue(value);
    } else if (key == "DocumentFilePath") {
        fDocument->FilePath().WriteToValue(value);
    } else if (key == "DocumentFileName") {
        value->SetasZKString(fDocument->Name());
    } else if (key == "ScoreBackColor") {
        ZKValueSetasZGColor(value, prefs.Gui_ScoreBackColor);
    } else if (key == "TimeSelection") {
        ZKValueSetasZGInterval(value, prefs.Gui_TimeSelection);
    } else if (key == "FreqSelection") {
        ZKValueSetasZGInterval(value, prefs.Gui_FreqSelection);
    } else if (key == "SoundFilePath") {
        prefs.Sound_FilePath.WriteToValue(value);
    } else if (key == "PlayerCursorColor") {
        ZKValueSetasZGColor(value, prefs.Player_CursorColor);
    } else if (key == "SpectroWindSizeL2") {
        value->SetasInteger(prefs.Spectro_WindSizeL2);
    } else if (key == "SpectroWindStepL2") {
        value->SetasInteger(prefs.Spectro_WindStepL2);
    } else {
        // Cleared so that a caller who ignores the error doesn't read the answer to an earlier
        // question.
        value->Clear();
        return ZKLogError(kWKErrNoDocProperty, "Document don't have the property \"%s\"",
                          name.c_str());
    }
    return 0;
}
