/*
 * Registers the fields of a document's preferences as members, gives them defaults and limits, and
 * carries them to and from a dictionary. The constructor's registration order is the index that
 * ties a member to its stored key, so reading and writing can loop over indexes. Reading first
 * resets the fields, then overwrites what the dictionary holds, then settles the sound path and
 * last checks the limits. The owner's type, asked through StoredScope on both ways, decides how
 * far those loops go. The relative sound path is derived from the absolute one and is recomputed
 * after the code here changes that one.
 */
#include "engine/prefs/WKDocPrefs.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "engine/documents/WKDocument.h"
#include "kernel/files/ZKFileUtils.h"
#include "kernel/system/ZKLog.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"

namespace {

// Given to RegisterMember with each member. ReadFromDictionary and WriteToDictionary of this class
// choose members by index and scope and do not look at these tags.
constexpr uint32_t kTagComments = 0xF0;
constexpr uint32_t kTagDocument = 0x20;

// Exponents of two: 7 stands for 128 samples and 13 for 8192.
constexpr unsigned int kWindL2Min = 7;
constexpr unsigned int kWindL2Max = 13;

// The key of each member in the stored form, in registration order. Members marked movable are
// stored under "Misc." with the key's last component in the older layout.
struct StoredKey {
    const char* key;
    bool movable;
};
// Entry i belongs to the member registered i-th in the constructor, so both lists must change
// together. A movable key such as "Edition.TimeSelection" is "Misc.TimeSelection" in the older
// layout.
constexpr StoredKey kStoredKeys[] = {
    {"Comments.CommentTitle", false},          {"Comments.CommentAuthor", false},
    {"Comments.CommentText", false},           {"Edition.ScoreBackColor", false},
    {"Edition.OptionSynchronizeBoxes", false}, {"Edition.OptionLogScaleDefault", false},
    {"Edition.OptionShowErrorSymbols", false}, {"Edition.OptionSelectOnAllLayers", false},
    {"Edition.OptionMagnetismEnabled", false}, {"Edition.DrawSelections", true},
    {"Edition.SaveSelections", true},          {"Edition.TimeSelection", true},
    {"Edition.FreqSelection", true},           {"Sound.SoundFilePath", false},
    {"Sound.SoundFilePathRel", false},         {"Sound.PlayerCursorColor", false},
    {"Sound.PlayerStartOnClick", false},       {"Sound.PlayerContinuousScroll", false},
    {"Sound.PlayerRecognize51", false},        {"Process.AutoStartProcess", true},
    {"Process.SpectroWindSizeL2", true},       {"Process.SpectroWindStepL2", true},
};
// The comments must stay the first three members: a Library reads and writes just the indexes
// below this count.
constexpr unsigned int kCommentCount = 3;
// Registration indexes the stored form treats apart.
constexpr unsigned int kIndexTimeSelection = 11;
constexpr unsigned int kIndexFreqSelection = 12;
// Like the two indexes above, this is a position counted from 0 in kStoredKeys; a member inserted
// before it shifts it by one.
constexpr unsigned int kIndexFilePathRel = 14;

constexpr const char* kKeyMisc = "Misc";
// Only read, never written here: a dictionary from WriteToDictionary lacks this key, so reading it
// back takes the branch that looks for the sound file.
constexpr const char* kKeyFilePathRelative = "Sound.SoundFilePathRelative";
// The map units, for readers of the stored form: 0.01 s and 50 Hz per unit.
constexpr const char* kKeyMapUnitToSecond = "Units.MapUnitToSecond";
constexpr const char* kKeyMapUnitToHertz = "Units.MapUnitToHertz";
// Position 250 on the time axis is thus 2.5 s. Both units are written with a full document and not
// read back by ReadFromDictionary.
constexpr double kMapUnitToSecond = 0.01;
constexpr double kMapUnitToHertz = 50.0;

// Both ends must be zero: (0, 5) is a real selection that starts at the origin and is stored.
bool LowIsNullSelection(const ZGInterval& selection) {
    return selection.begin == 0.0 && selection.end == 0.0;
}

}  // namespace

// The order of these calls fixes the index of each member, on which kStoredKeys and the kIndex
// constants depend. Add a new member at the end of both lists, or adjust the constants too.
WKDocPrefs::WKDocPrefs(const WKDocument* owner) : fOwner(owner) {
    ReserveMembers(30);
    RegisterMember("Comment_Title", "Comment.Title", &Comment_Title, kTagComments);
    RegisterMember("Comment_Author", "Comment.Author", &Comment_Author, kTagComments);
    RegisterMember("Comment_Text", "Comment.Text", &Comment_Text, kTagComments);
    RegisterMember("Gui_ScoreBackColor", "Gui.ScoreBackColor", &Gui_ScoreBackColor, kTagDocument);
    RegisterMember("Gui_SynchronizeBoxes", "Gui.SynchronizeBoxes", &Gui_SynchronizeBoxes,
                   kTagDocument);
    RegisterMember("Gui_LogScaleDefault", "Gui.LogScaleDefault", &Gui_LogScaleDefault,
                   kTagDocument);
    RegisterMember("Gui_ShowErrorSymbols", "Gui.ShowErrorSymbols", &Gui_ShowErrorSymbols,
                   kTagDocument);
    RegisterMember("Gui_SelectOnAllLayers", "Gui.SelectOnAllLayers", &Gui_SelectOnAllLayers,
                   kTagDocument);
    RegisterMember("Gui_MagnetismEnabled", "Gui.MagnetismEnabled", &Gui_MagnetismEnabled,
                   kTagDocument);
    RegisterMember("Gui_DrawSelections", "Gui.DrawSelections", &Gui_DrawSelections, kTagDocument);
    RegisterMember("Gui_SaveSelections", "Gui.SaveSelections", &Gui_SaveSelections, kTagDocument);
    RegisterMember("Gui_TimeSelection", "Gui.TimeSelection", &Gui_TimeSelection, kTagDocument);
    RegisterMember("Gui_FreqSelection", "Gui.FreqSelection", &Gui_FreqSelection, kTagDocument);
    RegisterMember("Sound_FilePath", "Sound.FilePath", &Sound_FilePath, kTagDocument);
    RegisterMember("Sound_FilePathRel", "Sound.FilePathRel", &Sound_FilePathRel, kTagDocument);
    RegisterMember("Player_CursorColor", "Player.CursorColor", &Player_CursorColor, kTagDocument);
    RegisterMember("Player_StartOnClick", "Player.StartOnClick", &Player_StartOnClick,
                   kTagDocument);
    RegisterMember("Player_ContinuousScroll", "Player.ContinuousScroll", &Player_ContinuousScroll,
                   kTagDocument);
    RegisterMember("Player_Recognize51", "Player.Recognize51", &Player_Recognize51, kTagDocument);
    RegisterMember("Process_AutoStart", "Process.AutoStart", &Process_AutoStart, kTagDocument);
    RegisterMember("Spectro_WindSizeL2", "Spectro.WindSizeL2", &Spectro_WindSizeL2, kTagDocument);
    RegisterMember("Spectro_WindStepL2", "Spectro.WindStepL2", &Spectro_WindStepL2, kTagDocument);
    // Checks the length of the key table alone; two entries in the wrong order would still compile
    // and store values under each other's keys.
    static_assert(std::size(kStoredKeys) == 22, "one stored key per member");
}

// Assigns the fields directly instead of through SetMember, so taking the defaults does not count
// as a user's change. ReadFromDictionary relies on this covering each stored member, since a key
// that is missing leaves the value set here.
void WKDocPrefs::SetupDefaults() {
    Comment_Title.Clear();
    Comment_Author.Clear();
    Comment_Text.Clear();
    Gui_ScoreBackColor = kZGColorBlack;
    Gui_SynchronizeBoxes = true;
    Gui_LogScaleDefault = false;
    Gui_ShowErrorSymbols = true;
    Gui_SelectOnAllLayers = true;
    Gui_MagnetismEnabled = true;
    Gui_DrawSelections = true;
    Gui_SaveSelections = false;
    Gui_TimeSelection = kZGNullInterval;
    Gui_FreqSelection = kZGNullInterval;
    Sound_FilePath.Clear();
    Sound_FilePathRel.Clear();
    Player_CursorColor = kZGColorRed;
    Player_StartOnClick = true;
    Player_ContinuousScroll = true;
    Player_Recognize51 = true;
    Process_AutoStart = true;
    Spectro_WindSizeL2 = 11;
    Spectro_WindStepL2 = 9;
    CheckSettings();
}

void WKDocPrefs::CheckSettings() {
    const ModifiedKeeper keep(this);
    // The size comes first because the step is limited by the corrected size. A size of 20 with a
    // step of 15 ends as 13 and 13; a size of 5 with a step of 9 ends as 7 and 7.
    Spectro_WindSizeL2 = std::clamp(Spectro_WindSizeL2, kWindL2Min, kWindL2Max);
    Spectro_WindStepL2 = Spectro_WindStepL2 <= kWindL2Min
                             ? kWindL2Min
                             : std::min(Spectro_WindStepL2, Spectro_WindSizeL2);
    // A selection must equal itself, or no comparison would ever find the preferences unchanged.
    for (ZGInterval* selection : {&Gui_TimeSelection, &Gui_FreqSelection}) {
        // Not-a-number is the one floating-point value that differs from itself. One such end
        // discards the whole interval, as the other end alone means nothing.
        if (selection->begin != selection->begin || selection->end != selection->end) {
            *selection = kZGNullInterval;
        }
    }
}

// Copies field by field because a plain assignment would also bring the comments, selections,
// sound paths, modified flag and stamp of the defaults. A new option has to be added here by hand
// to reach documents that take the defaults.
void WKDocPrefs::CopyFromDefaults(const WKDocPrefs& defaults) {
    if (&defaults == this) return;
    Gui_ScoreBackColor = defaults.Gui_ScoreBackColor;
    Gui_SynchronizeBoxes = defaults.Gui_SynchronizeBoxes;
    Gui_LogScaleDefault = defaults.Gui_LogScaleDefault;
    Gui_ShowErrorSymbols = defaults.Gui_ShowErrorSymbols;
    Gui_SelectOnAllLayers = defaults.Gui_SelectOnAllLayers;
    Gui_MagnetismEnabled = defaults.Gui_MagnetismEnabled;
    Gui_DrawSelections = defaults.Gui_DrawSelections;
    Gui_SaveSelections = defaults.Gui_SaveSelections;
    Player_CursorColor = defaults.Player_CursorColor;
    Player_StartOnClick = defaults.Player_StartOnClick;
    Player_ContinuousScroll = defaults.Player_ContinuousScroll;
    Player_Recognize51 = defaults.Player_Recognize51;
    Process_AutoStart = defaults.Process_AutoStart;
    Spectro_WindSizeL2 = defaults.Spectro_WindSizeL2;
    Spectro_WindStepL2 = defaults.Spectro_WindStepL2;
}

// Reading and writing both ask here, so a document type reads back the same part that it writes.
// The preferences without a document are the application's defaults and need all of it.
WKDocPrefs::Scope WKDocPrefs::StoredScope() const {
    if (fOwner.document == nullptr) return Scope::kEverything;
    switch (fOwner.document->DocumentType()) {
        case kWKDocumentTypeLibrary:
            return Scope::kComments;
        case kWKDocumentTypeScore:
            return Scope::kEverything;
        default:
            return Scope::kNothing;
    }
}

int WKDocPrefs::ReadFromDictionary(const ZKDictionary& dictionary, const ZKFilePath& folder) {
    SetupDefaults();
    if (dictionary.IsEmpty()) return 0;
    const Scope scope = StoredScope();
    if (scope == Scope::kNothing) return 0;
    // The presence of this one top-level key decides the layout for all movable members; there is
    // no mixing of the two member by member.
    const bool olderLayout = dictionary.ContainsKey(kKeyMisc);
    const unsigned int count = scope == Scope::kComments ? kCommentCount : MemberCount();
    for (unsigned int index = 0; index < count; ++index) {
        ZKString key = kStoredKeys[index].key;
        if (olderLayout && kStoredKeys[index].movable) {
            // Replaces the first component: "Process.AutoStartProcess" becomes
            // "Misc.AutoStartProcess".
            key = ZKString(kKeyMisc).Append(".").Append(key.AfterFirst("."));
        }
        // The result is ignored on purpose of the defaults: a value that does not read leaves the
        // field as SetupDefaults set it.
        Member(index).ReadFromValue(this, dictionary.GetValue(key));
    }
    // A Library has no sound path to settle, and its remaining fields still hold defaults that
    // SetupDefaults has already checked.
    if (scope == Scope::kComments) return 0;

    bool relative = false;
    // A readable flag settles the question alone, whether true or false: the path is made absolute
    // or taken as it is, and no file is looked for. Only without the flag does the search below
    // run.
    if (ZKValueGetasBool(dictionary.GetValue(kKeyFilePathRelative), &relative, false)) {
        if (relative && !folder.IsEmpty()) Sound_FilePath.MakeAbsolute(folder);
    } else if (!folder.IsEmpty() && !ZKFileUtils::FileExists(Sound_FilePath)) {
        // A document moved together with its sound finds it again beside itself. When the sound
        // is not there either, the stored path still tells where it was, which is where the
        // search for it starts.
        ZKFilePath beside = Sound_FilePathRel;
        // With a folder "/a/b/" and a relative path "x.wav" this tries "/a/b/x.wav". The test for
        // the file comes before the move, so a failed search leaves Sound_FilePath untouched.
        if (beside.MakeAbsolute(folder) && ZKFileUtils::FileExists(beside)) {
            Sound_FilePath = std::move(beside);
        }
    }
    // Has to follow the choice of the path above. It replaces the relative path read from the
    // dictionary, which may describe the place the document was in when it was stored.
    UpdateSoundFilePathRel(folder);
    CheckSettings();
    return 0;
}

// Works on a copy, so Sound_FilePath itself stays absolute.
ZKFilePath WKDocPrefs::RelativeSoundFilePath(const ZKFilePath& folder) const {
    ZKFilePath relative = Sound_FilePath;
    if (!folder.IsEmpty()) relative.MakeRelative(folder);
    return relative;
}

// A direct assignment: the relative path is a derived value, and a new folder alone must not make
// the preferences count as modified.
void WKDocPrefs::UpdateSoundFilePathRel(const ZKFilePath& folder) {
    Sound_FilePathRel = RelativeSoundFilePath(folder);
}

ZKFilePath WKDocPrefs::OwnerFolder() const {
    if (fOwner.document == nullptr) return ZKFilePath();
    return ZKFilePath(fOwner.document->FilePath().Path());
}

int WKDocPrefs::WriteToDictionary(ZKDictionary* dictionary, const ZKFilePath& folder) const {
    dictionary->Clear();
    const Scope scope = StoredScope();
    if (scope == Scope::kNothing) return 0;
    const ZKString* const comments[kCommentCount] = {&Comment_Title, &Comment_Author,
                                                     &Comment_Text};
    for (unsigned int index = 0; index < kCommentCount; ++index) {
        // Leaving the key out loses nothing, since reading starts from cleared comments.
        if (comments[index]->IsEmpty()) continue;
        dictionary->SetValue(kStoredKeys[index].key, ZKValueSetasZKString(*comments[index]));
    }
    if (scope == Scope::kComments) return 0;

    // The comments were written above with their own rule for empty texts, so this loop starts
    // after them.
    for (unsigned int index = kCommentCount; index < MemberCount(); ++index) {
        ZKValue value;
        if (index == kIndexTimeSelection || index == kIndexFreqSelection) {
            const ZGInterval& selection =
                index == kIndexTimeSelection ? Gui_TimeSelection : Gui_FreqSelection;
            // A skipped selection comes back as the null interval of SetupDefaults. Switching
            // Gui_SaveSelections off therefore also drops selections that an earlier save had
            // stored.
            if (!Gui_SaveSelections || LowIsNullSelection(selection)) continue;
        }
        // Computed for the folder given, not taken from Sound_FilePathRel, because that field was
        // computed for an earlier folder if the document is being written somewhere else. The
        // method is const and leaves the field as it was.
        if (index == kIndexFilePathRel) {
            // The sound's path as seen from the folder written to.
            ZKValueSetasZKFilePath(&value, RelativeSoundFilePath(folder));
        } else {
            Member(index).WriteToValue(*this, &value);
        }
        dictionary->SetValue(kStoredKeys[index].key, std::move(value));
    }
    dictionary->SetValue(kKeyMapUnitToSecond, ZKValueSetasZGCoord(kMapUnitToSecond));
    dictionary->SetValue(kKeyMapUnitToHertz, ZKValueSetasZGCoord(kMapUnitToHertz));
    return 0;
}

void WKDocPrefs::LogInfoPrefs() const {
    ZKLog("Document Prefs:\n");
    LogDescriptions();
    ZKLog("\n");
}

// The relative path is recomputed after the base class has applied the text, so a value given for
// Sound.FilePathRel does not last; set Sound.FilePath instead. The limits are checked after all
// items are in, which lets the size and the step come in either order. The return value does not
// tell whether an item was set.
int WKDocPrefs::SetupFromParametersString(const char* text) {
    if (WKPrefMemberArray::SetupFromParametersString(text)) {
        UpdateSoundFilePathRel(OwnerFolder());
        CheckSettings();
    }
    return 0;
}

bool WKDocPrefs::SetCommentTitle(const ZKString& text) {
    return SetMember(&Comment_Title, text);
}

bool WKDocPrefs::SetCommentAuthor(const ZKString& text) {
    return SetMember(&Comment_Author, text);
}

bool WKDocPrefs::SetCommentText(const ZKString& text) {
    return SetMember(&Comment_Text, text);
}

bool WKDocPrefs::SetTimeSelection(const ZGInterval& interval) {
    return SetMember(&Gui_TimeSelection, interval);
}

bool WKDocPrefs::SetFreqSelection(const ZGInterval& interval) {
    return SetMember(&Gui_FreqSelection, interval);
}

bool WKDocPrefs::TakeEditedValues(const WKDocPrefs& edited) {
    if (IsEqual(edited)) return false;
    *this = edited;
    // Must come after the assignment, which overwrites the modified flag and the stamp with those
    // of the edited copy; a mark made earlier would be lost. The owner survives because OwnerRef
    // ignores assignment.
    MarkModified();
    return true;
}

bool WKDocPrefs::SetSoundFilePath(const ZKFilePath& path) {
    // An equal path returns early and leaves the relative path alone. For a different one
    // SetMember has already marked the change, so the derived path needs no mark of its own.
    if (!SetMember(&Sound_FilePath, path)) return false;
    UpdateSoundFilePathRel(OwnerFolder());
    return true;
}
