#pragma once

#include "objects/context/ZKContextObject.h"

class WKDocument;
class ZKString;
class ZKValue;

// The context a document gives the objects of its tree: it answers document properties by name
// and the score's background colour and sound description. The document creates it and installs
// it into its tree, which owns it. Main thread only.
class WKContextObject : public ZKContextObject {
public:
    WKContextObject(const ZKTree* tree, const WKDocument* document);
    ~WKContextObject() override;

    const WKDocument* Document() const { return fDocument; }

    bool IsDocumentContext() const override;
    // Gui_ScoreBackColor of the document's preferences.
    ZGColor GetScoreBackColor() const override;
    // The current sound's description through the document's process controller.
    const WKAudioInfo& GetScoreCurrSoundInfo() const override;
    // By exact name: "DocumentWorkingPath", "DocumentFilePath", "DocumentFileName",
    // "ScoreBackColor", "TimeSelection", "FreqSelection", "SoundFilePath", "PlayerCursorColor",
    // "SpectroWindSizeL2" and "SpectroWindStepL2" give the value and 0; any other name clears the
    // value and gives −590 (logged).
    int GetDocumentProperty(const ZKString& name, ZKValue* value) const override;

private:
    const WKDocument* fDocument;
};
