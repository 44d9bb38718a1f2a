#pragma once

#include <cstdint>

#include "engine/prefs/WKPrefMemberArray.h"
#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGInterval.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/text/ZKString.h"

class WKDocument;
class ZKDictionary;

// The preferences that travel with one document: comments, display options of the score view,
// the saved selections, the sound file's path, player options and the sonogram's analysis sizes.
// The application preferences keep one more, without a document, as the defaults of new
// documents. Their stored form is a dictionary with keys of its own, independent of the member
// keys. The owner's type decides how much of it applies: everything without an owner or for a
// Score, the comments alone for a Library, nothing for another type. Main thread only.
class WKDocPrefs : public WKPrefMemberArray {
public:
    // Registers the members (fields reset as registration does); the owner may be null. The
    // defaults are not applied: call SetupDefaults or ReadFromDictionary.
    explicit WKDocPrefs(const WKDocument* owner);
    // A copy takes the owner, the members, the modified flag and the stamp; an assignment takes
    // all but the owner, so that preferences edited apart return to their document.
    WKDocPrefs(const WKDocPrefs&) = default;
    WKDocPrefs& operator=(const WKDocPrefs&) = default;

    // Every field to its default (black background, red cursor, sizes 11 and 9, the display
    // and player switches on but the logarithmic scale and the saving of selections, empty
    // comments, selections and paths), then CheckSettings.
    void SetupDefaults();
    // 7 <= Spectro_WindSizeL2 <= 13 and 7 <= Spectro_WindStepL2 <= Spectro_WindSizeL2; a
    // selection with an end that is not a number becomes (0, 0). Neither the modified flag nor
    // the stamp changes.
    void CheckSettings();
    // Copies the display and player options and the analysis sizes from other; comments,
    // selections and sound paths stay.
    void CopyFromDefaults(const WKDocPrefs& defaults);
    // Member by member (WKPrefMemberArray::AreEqualMemberValues).
    bool IsEqual(const WKDocPrefs& other) const { return AreEqualMemberValues(other); }

    // The stored form, folder being the document's folder (empty for the defaults). Reading
    // starts from SetupDefaults, keeps the default of every missing or mistyped key, takes the
    // older layout (a top-level "Misc") into account, finds the sound again through its path
    // relative to folder when the absolute one names no file, and clamps the analysis sizes;
    // nothing is marked modified. Writing empties the dictionary first, writes non-empty
    // comments only, the selections only when Gui_SaveSelections is set and they are not (0, 0),
    // and the sound path both as it is and relative to folder; reading sets Sound_FilePathRel
    // so, too. Both return 0.
    int ReadFromDictionary(const ZKDictionary& dictionary, const ZKFilePath& folder);
    int WriteToDictionary(ZKDictionary* dictionary, const ZKFilePath& folder) const;

    // Logs "Document Prefs:\n", every member's line, then "\n".
    void LogInfoPrefs() const;
    // Sets members by name from a parameter text, then CheckSettings when one was set. 0.
    int SetupFromParametersString(const char* text);

    // Each assigns a different value, marks the change and returns true; false for an equal one.
    bool SetCommentTitle(const ZKString& text);
    bool SetCommentAuthor(const ZKString& text);
    bool SetCommentText(const ZKString& text);
    // The sound's path also sets Sound_FilePathRel, seen from the owner's folder.
    bool SetSoundFilePath(const ZKFilePath& path);
    // The options the properties dialog edits, each compared and marked as the comments are.
    bool SetScoreBackColor(const ZGColor& colour) { return SetMember(&Gui_ScoreBackColor, colour); }
    bool SetSynchronizeBoxes(bool on) { return SetMember(&Gui_SynchronizeBoxes, on); }
    bool SetLogScaleDefault(bool on) { return SetMember(&Gui_LogScaleDefault, on); }
    bool SetDrawSelections(bool on) { return SetMember(&Gui_DrawSelections, on); }
    bool SetSaveSelections(bool on) { return SetMember(&Gui_SaveSelections, on); }
    bool SetSelectOnAllLayers(bool on) { return SetMember(&Gui_SelectOnAllLayers, on); }
    bool SetMagnetismEnabled(bool on) { return SetMember(&Gui_MagnetismEnabled, on); }
    bool SetPlayerCursorColor(const ZGColor& colour) {
        return SetMember(&Player_CursorColor, colour);
    }
    bool SetPlayerStartOnClick(bool on) { return SetMember(&Player_StartOnClick, on); }
    bool SetPlayerContinuousScroll(bool on) { return SetMember(&Player_ContinuousScroll, on); }
    bool SetProcessAutoStart(bool on) { return SetMember(&Process_AutoStart, on); }
    bool SetSpectroWindSizeL2(unsigned int l2) { return SetMember(&Spectro_WindSizeL2, l2); }
    bool SetSpectroWindStepL2(unsigned int l2) { return SetMember(&Spectro_WindStepL2, l2); }
    // The score window's stored selections, in seconds and hertz.
    bool SetTimeSelection(const ZGInterval& interval);
    bool SetFreqSelection(const ZGInterval& interval);
    // Takes every value of a copy edited apart (a dialog's), the owner kept, and marks the change
    // (the copy's stamp, raised by one); false, and nothing taken, when the values are equal.
    bool TakeEditedValues(const WKDocPrefs& edited);
    // Sound_FilePathRel := Sound_FilePath as seen from the folder (as it is for an empty one),
    // as a file written there stores it; the document calls it when its path changes, so that
    // the preferences compare equal before a save and after a reopen. Nothing is marked.
    void UpdateSoundFilePathRel(const ZKFilePath& folder);

    const WKDocument* Owner() const { return fOwner.document; }

    ZKString Comment_Title;
    ZKString Comment_Author;
    ZKString Comment_Text;
    ZGColor Gui_ScoreBackColor;
    bool Gui_SynchronizeBoxes;
    bool Gui_LogScaleDefault;
    bool Gui_ShowErrorSymbols;
    bool Gui_SelectOnAllLayers;
    bool Gui_MagnetismEnabled;
    bool Gui_DrawSelections;
    bool Gui_SaveSelections;
    ZGInterval Gui_TimeSelection;
    ZGInterval Gui_FreqSelection;
    // The sound file's absolute path, and the same relative to the document's folder, kept in
    // step with both (UpdateSoundFilePathRel).
    ZKFilePath Sound_FilePath;
    ZKFilePath Sound_FilePathRel;
    ZGColor Player_CursorColor;
    bool Player_StartOnClick;
    bool Player_ContinuousScroll;
    bool Player_Recognize51;
    bool Process_AutoStart;
    // Base-2 logarithms of the sonogram's window size and hop (11: 2048 samples).
    unsigned int Spectro_WindSizeL2;
    unsigned int Spectro_WindStepL2;

private:
    enum class Scope { kNothing, kComments, kEverything };
    Scope StoredScope() const;
    // The sound's path seen from the folder (itself for an empty folder).
    ZKFilePath RelativeSoundFilePath(const ZKFilePath& folder) const;
    // The folder of the owner's file path; empty without an owner.
    ZKFilePath OwnerFolder() const;

    // The owning document: copied with the preferences, kept through an assignment.
    struct OwnerRef {
        explicit OwnerRef(const WKDocument* owner) : document(owner) {}
        OwnerRef(const OwnerRef&) = default;
        OwnerRef& operator=(const OwnerRef&) { return *this; }
        const WKDocument* document;
    };
    OwnerRef fOwner;
};
