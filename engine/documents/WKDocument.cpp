/*
 * Builds a document around its tree and takes it through its life: created, then filled once by
 * OnDocumentNew, OnDocumentOpen or OnDocumentImport, saved or exported, and finally deleted by its
 * close operation. The filling methods share one pattern: name the document, fill the tree, finish
 * the set-up, settle the modified state, mark it initialized and only then tell the listeners.
 * Saves meet in LowSaveTo, which takes over the new path and file identity only after a successful
 * write. Whether the document is modified is judged from its own level, the history and the tree's
 * objects together.
 */
#include "engine/documents/WKDocument.h"

#include <cstdio>
#include <string>

#include "engine/documents/WKContextObject.h"
#include "engine/documents/WKDocProcess.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/documents/WKDocumentStatus.h"
#include "engine/documents/WKDocumentTypeMgr.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKDocPrefs.h"
#include "engine/prefs/WKPrefs.h"
#include "kernel/files/ZKFileBytesDigest.h"
#include "kernel/files/ZKFileUtils.h"
#include "kernel/system/ZKLog.h"
#include "objects/folders/ZKObjectFolderShape.h"
#include "objects/layers/ZKObjectLayerGroup.h"
#include "objects/layers/ZKObjectLayerMarker.h"
#include "objects/layers/ZKObjectLayerSpectro.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/plugin/WKServices.h"
#include "objects/plugin/ZKObject.h"
#include "sound/player/WKAudioSource.h"
#include "sound/providers/WKProviderMgr.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "tree/core/ZKTree.h"
#include "tree/history/ZKTreeHistory.h"
#include "tree/nodes/ZKNode.h"

// Incremented before use, so the first document gets the identifier after the null one.
WKDocumentID WKDocument::sNextID = kWKNullDocumentID;
// Numbers the untitled documents; documents given a name don't use up a number.
unsigned int WKDocument::sDocCounter = 0;

namespace {

// Provider loading that waits for the idle passes: an opened document shows before its sounds.
constexpr int kLoadDeferred = 2;
// Every kind of change, done: what listeners hear when everything may have changed.
constexpr uint32_t kAllChangesDone = 0xFF01;
// The action identifier of a global refresh.
constexpr int kGlobalActionID = -1;

// Type 0 becomes a Library when type 1 is registered and type 2 is not. With both registered, 0
// stays 0, and other types pass unchanged.
uint32_t LowResolveType(uint32_t type) {
    const WKDocumentTypeMgr& types = WKDocumentTypeMgr::sShared;
    const bool onlyOneType = types.IsValidDocumentType(1) && !types.IsValidDocumentType(2);
    return type == 0 && onlyOneType ? kWKDocumentTypeLibrary : type;
}

// Moves bits 1 and 2 of the document flags to bits 0 and 1, and bit 5 to bit 3. For example 0x26
// gives 3 | 8 = 11.
unsigned int TreeFlags(uint32_t flags) {
    return ((flags >> 1) & 3u) | ((flags >> 2) & 8u);
}

const WKDocumentTypeInfo& TypeInfo(uint32_t type) {
    return WKDocumentTypeMgr::sShared.GetDocumentTypeInfo(type);
}

bool HasXmlForm(uint32_t type) {
    const WKDocumentTypeInfo& info = TypeInfo(type);
    return info.binary && !info.name.IsEmpty();
}

int RefuseNoXmlForm() {
    return ZKLogError(kWKErrNotAvailable,
                      "Import / Export not available for this type of document");
}

// The global identifier makes SynchronizeAllAndNotifyGandlerListeners refresh the links and the
// audio source whatever the result kinds are.
ZKTreeActionParam GlobalParam(ZKTree* tree) {
    ZKTreeActionParam param(tree);
    param.SetActionName(kGlobalActionID, ZKString());
    param.SetResultKinds(kAllChangesDone);
    return param;
}

// Adds a new object as the last child of the target, as one step of the handler; the object is
// the handler's (added or deleted) afterwards.
int AddLastChild(WKTreeHandler& handler, ZKObject* object, ZKNode* target) {
    // Lets callers pass the result of ZKNew straight in: a failed creation comes back as its own
    // error code.
    if (object == nullptr) return ZKClass::GetErrorNew();
    ZKTreeActionParam param(handler.Tree());
    param.WithNewObject(object).WithTargetNode(target, kZKLinkModeLastChild);
    return handler.DoAddNewObjects(param);
}

}  // namespace

// The audio source reads the document's own flags.
static_assert(kWKAudioOwnerNotRegistered == kWKDocumentFlagNotRegistered);
static_assert(kWKAudioOwnerMixesAudio == kWKDocumentFlagMixesAudio);

// The order matters: the context, the handler and the later parts are built on the tree, so it
// comes first, and the document is registered last, when the manager can be given one with all its
// parts. Only a Score has an audio source, hence the null checks on fAudioSource elsewhere.
WKDocument::WKDocument(uint32_t type, uint32_t flags)
    : fType(LowResolveType(type)), fID(++sNextID), fFlags(flags) {
    fTree = std::make_unique<ZKTree>(TreeFlags(flags));
    fContext = new WKContextObject(fTree.get(), this);
    fTree->SetupCustomContextObject(fContext);
    fHandler = std::make_unique<WKTreeHandler>(fTree.get(), this);
    fPrefs = std::make_unique<WKDocPrefs>(this);
    fPrefs->SetupDefaults();
    fProcess = std::make_unique<WKDocProcess>(this);
    if (fType == kWKDocumentTypeScore) fAudioSource = std::make_unique<WKAudioSource>(*this);
    if ((fFlags & kWKDocumentFlagNotRegistered) == 0) WKDocumentMgr::sShared.AddDocument(this);
}

// Leaves the manager's list before anything is torn down, then releases the parts in the reverse
// order of their creation. The tree goes last because the handler was built on it.
WKDocument::~WKDocument() {
    if ((fFlags & kWKDocumentFlagNotRegistered) == 0) WKDocumentMgr::sShared.RemoveDocument(this);
    fAudioSource.reset();
    fProcess.reset();
    fPrefs.reset();
    fHandler.reset();
    fTree.reset();
}

// The destructor calls RemoveDocument again on this route, so the manager has to accept a document
// it no longer lists. No member may be used after the delete.
void WKDocument::Delete() {
    if ((fFlags & kWKDocumentFlagNotRegistered) == 0) WKDocumentMgr::sShared.RemoveDocument(this);
    delete this;
}

ZKFilePath WKDocument::AudioOwnerSoundPath() const {
    return fPrefs->Sound_FilePath;
}

ZKTreeHistory& WKDocument::History() const {
    return fHandler->History();
}

// A level can only rise, so a weak change after a strong one is ignored. Going back to none also
// marks the present history position as saved and clears the objects' flags, because IsModified
// asks all three.
void WKDocument::SetModified(unsigned int level) {
    if (level == kWKModifiedNone) {
        fModifiedLevel = kWKModifiedNone;
        fHandler->History().ResetHistoryModifiedFlag();
        fTree->ResetAllObjectsModifiedFlag(true);
    } else if (level > fModifiedLevel) {
        fModifiedLevel = level;
    }
}

bool WKDocument::IsModified() const {
    return fModifiedLevel >= kWKModifiedStrong || !fHandler->History().IsAtSavedIndex() ||
           fTree->IsSomeObjectModified();
}

// An imported document answers true until a step moves the history off its saved index; from then
// on IsModified answers true instead.
bool WKDocument::IsModifiedWeak() const {
    return fModifiedLevel == kWKModifiedWeak && fHandler->History().IsAtSavedIndex();
}

// An empty name gives "Untitled 1", then "Untitled 2" and so on, with the first word localized.
// The name also replaces the file name in fFilePath and takes the extension of the document's
// type, so naming a document changes its path too.
void WKDocument::SetDocumentName(const ZKString& name) {
    if (name.IsEmpty()) {
        char untitled[256];
        std::snprintf(untitled, sizeof untitled, "%s %u", WKLocaleGetString("Untitled"),
                      ++sDocCounter);
        fName = ZKString(untitled);
    } else {
        fName = name;
    }
    fFilePath.SetShortFileName(fName);
    fFilePath.SetExtension(TypeInfo(fType).extension);
    fTree->SetName(fName);
}

ZKFilePath WKDocument::PathForPanels() const {
    return fFilePath.IsEmpty() ? ZKFilePath(fName.c_str()) : fFilePath;
}

// The path is assigned first because SetDocumentName rewrites the file name inside it; the other
// way round, the assignment would undo the type's extension. The preferences come last and see the
// final folder.
void WKDocument::SetDocumentFilePath(const ZKFilePath& path) {
    fFilePath = path;
    SetDocumentName(path.ShortFileName());
    // The sound's path relative to the document follows the document.
    fPrefs->UpdateSoundFilePathRel(ZKFilePath(fFilePath.Path()));
}

void WKDocument::LowFinishLoad(unsigned int) {
    fHandler->SynchronizeFLFastLinks();
    // Settings that could not be applied stay in fUserSettings instead of being lost.
    if (ApplyUserSettingsToDocument(fUserSettings)) fUserSettings.Clear();
    FinishSetUp();
}

// The common end of creating and loading. The history is reopened only once the tree is filled,
// and the audio source is synchronized last, against the finished document.
void WKDocument::FinishSetUp() {
    fHandler->SynchronizeFLFastLinks();
    if ((fFlags & kWKDocumentFlagKeepHistory) != 0) fHandler->ReopenHistory();
    if ((fFlags & kWKDocumentFlagStartIdling) != 0) fHandler->StartIdlingObjects();
    if (fAudioSource != nullptr) fAudioSource->SynchronizeWithDoc(true);
}

int WKDocument::OnDocumentNew(const ZKString& name, unsigned int, bool buildDefaultFolders) {
    if (fInitialized) {
        return ZKLogError(kWKErrAlreadyInitialized, "The document \"%s\" is already initialized",
                          fName.c_str());
    }
    SetDocumentName(name);
    // Must come before the default layers are built: the spectrum layer is created with the window
    // size and step of these preferences.
    fPrefs->CopyFromDefaults(gWKPrefs->DefaultDocPrefs());
    int err = fTree->InitDefault(fType);
    if (err == 0) err = fHandler->RebuildDefaultFoldersIfNeeded(fType);
    // A type other than Score or Library can be created only without default folders; asking for
    // them gives kWKErrNotAvailable.
    if (err == 0 && buildDefaultFolders) {
        fHandler->SynchronizeFLFastLinks();
        if (fType == kWKDocumentTypeScore) {
            err = BuildDefaultFoldersForScore();
        } else if (fType == kWKDocumentTypeLibrary) {
            err = BuildDefaultFoldersForLibrary();
        } else {
            err = kWKErrNotAvailable;
        }
    }
    // A tree that failed has nothing for the window's settings to show, and they would ask
    // its objects' classes, which a failure may mean are not registered yet.
    if (err != 0) return err;
    ApplyUserSettingsToDocument(ZKDictionary());
    FinishSetUp();
    fFileExists = false;
    // Follows the building of the layers, which were added as steps of the handler and would
    // otherwise leave a new document modified.
    SetModified(kWKModifiedNone);
    // Set only on success, here and in the open and import methods, so a failed attempt does not
    // make the next one fail as already initialized.
    fInitialized = true;
    SynchronizeAllAndNotifyGandlerListeners();
    return 0;
}

// Puts three groups under the master layer, in this order: 0 for the sound layers, 1 for the
// symbols, 2 for the markers. An error returns at once and leaves in the tree what was added
// before it.
int WKDocument::BuildDefaultFoldersForScore() {
    ZKNode* master = fHandler->GetNodeMasterLayer();
    if (master == nullptr) return kWKErrNotAvailable;
    ZKObject* groups[3] = {};
    for (ZKObject*& group : groups) {
        group = ZKNew<ZKObjectLayerGroup>(nullptr);
        if (int err = AddLastChild(*fHandler, group, master)) return err;
    }
    // The sound layers come from plug-ins: a Score builds without them, and their absence is
    // no error worth a line.
    const ZKClassID spectrum = ZKClassIDMake("stdSpec");
    const ZKClassID signal = ZKClassIDMake("stdSigl");
    if (ZKClass::GetClassOfID(spectrum) != nullptr) {
        // With a size of 11 and a step of 8 the layer is created from "-anaWindSizeL2:11,
        // -anaWindStepL2:8". The result is not looked at: a Score is still built when this layer
        // can't be added.
        AddLastChild(*fHandler,
                     ZKNew<ZKObject>(spectrum, "-anaWindSizeL2:%u, -anaWindStepL2:%u",
                                     fPrefs->Spectro_WindSizeL2, fPrefs->Spectro_WindStepL2),
                     groups[0]->Node());
    }
    if (ZKClass::GetClassOfID(signal) != nullptr) {
        AddLastChild(*fHandler, ZKNew<ZKObject>(signal, nullptr), groups[0]->Node());
    }
    if (int err = AddLastChild(*fHandler, ZKNew<ZKObjectLayerSymbol>(nullptr), groups[1]->Node())) {
        return err;
    }
    if (int err = AddLastChild(*fHandler, ZKNew<ZKObjectLayerMarker>(nullptr), groups[2]->Node())) {
        return err;
    }
    groups[0]->kallSetName(ZKString(WKLocaleGetString("Background Layers")), false);
    groups[1]->kallSetName(ZKString(WKLocaleGetString("Symbols Layers")), false);
    groups[2]->kallSetName(ZKString(WKLocaleGetString("Markers Layers")), false);
    return 0;
}

int WKDocument::BuildDefaultFoldersForLibrary() {
    ZKObject* folder = ZKNew<ZKObjectFolderShape>(nullptr);
    // When the creation failed the class is null too, and AddLastChild returns the creation error
    // without using the target.
    const ZKClass* cls = folder != nullptr ? folder->Class() : nullptr;
    return AddLastChild(*fHandler, folder, fHandler->GetDefaultFolderTargetNode(cls, false));
}

int WKDocument::OnDocumentOpen(const ZKFilePath& path, unsigned int flags, bool asTemplate) {
    const ZKString name = path.ShortFileName();
    ZKFilePath resolved = path;
    WKDocumentMgr::sShared.ResolveDocumentFilePath(&resolved, fType);
    if (fInitialized) {
        return ZKLogError(kWKErrAlreadyInitialized, "The document \"%s\" is already initialized",
                          fName.c_str());
    }
    // Named before the reading so that the errors below can tell which document they concern.
    SetDocumentName(name);
    if (!TypeInfo(fType).binary) {
        // The older XML form belongs to types without binary files, which the engine does not
        // register.
        return ZKLogError(kWKErrFormatNotRecognized,
                          "The document \"%s\" file-format is not recognized", fName.c_str());
    }
    if (int err = InitFromBinFile_V210(resolved)) return err;
    LowFinishLoad(flags);
    // A template lends only its content: its path is not taken over, and with fFileExists false
    // DoDocumentSave refuses to write, so the template's file isn't overwritten by a plain save.
    if (asTemplate) {
        fFileExists = false;
    } else {
        SetDocumentFilePath(resolved);
        fFileExists = true;
    }
    SetModified(kWKModifiedNone);
    fInitialized = true;
    SynchronizeAllAndNotifyGandlerListeners();
    WKProviderMgr::sShared.LoadAllProvidersSoundFile(kLoadDeferred);
    return 0;
}

int WKDocument::OnDocumentImport(const ZKFilePath& path, unsigned int flags,
                                 const ZKDictionary* loaded) {
    const ZKString name = path.ShortFileName();
    ZKFilePath resolved = path;
    WKDocumentMgr::sShared.ResolveDocumentFilePath(&resolved, ZKString());
    if (fInitialized) {
        return ZKLogError(kWKErrAlreadyInitialized, "The document \"%s\" is already initialized",
                          fName.c_str());
    }
    SetDocumentName(name);
    // Refused before the tree is touched, for types without binary files or without a name.
    if (!HasXmlForm(fType)) return RefuseNoXmlForm();
    if (int err = InitFromXmlFile_V210(resolved, loaded, false)) return err;
    LowFinishLoad(flags);
    // The imported file is not the document's own file, so the first save has to go through
    // DoDocumentSaveAs.
    fFileExists = false;
    // Weakly modified from a clean state: objects the reading marked do not make it modified.
    SetModified(kWKModifiedNone);
    SetModified(kWKModifiedWeak);
    fInitialized = true;
    SynchronizeAllAndNotifyGandlerListeners();
    WKProviderMgr::sShared.LoadAllProvidersSoundFile(kLoadDeferred);
    return 0;
}

// The identity and digest of the written file are gathered in locals and taken over only after
// success. When the write fails, the document keeps its old path, its old file identity and its
// modified state, and can be saved again.
int WKDocument::LowSaveTo(const ZKFilePath& resolved) {
    ZKDictionary settings;
    if (GrabUserSettingsFromDocument(&settings)) fUserSettings.Swap(&settings);
    ZKFileIdentity written;
    std::optional<uint64_t> writtenDigest;
    int err = TypeInfo(fType).binary
                  ? SaveToBinFile_V210(resolved, &written, &writtenDigest)
                  : ZKLogError(kWKErrFormatNotRecognized,
                               "The document \"%s\" file-format is not recognized", fName.c_str());
    if (err != 0) return err;
    SetDocumentFilePath(resolved);
    fFileExists = true;
    fFileIdentity = written;
    fFileDigest = writtenDigest;
    SetModified(kWKModifiedNone);
    return 0;
}

namespace {

// A path without file name would resolve to a hidden file named after the extension alone in
// the base folder: nothing is written for it.
int RefuseEmptyFileName(const ZKFilePath& path, const ZKString& name) {
    if (!path.FileName().IsEmpty()) return 0;
    return ZKLogError(kWKErrNoAssociatedFile, "The document \"%s\" hasn't an associated file",
                      name.c_str());
}

}  // namespace

// Goes from the cheapest test to the dearest. If 4096 bytes were saved, a file of 4100 bytes
// counts as changed without being read, while one of 4096 bytes with a new time is read and counts
// as changed only if its digest differs.
bool WKDocument::IsFileChangedOnDisk() const {
    if (!fFileExists || !fFileIdentity.known) return false;
    ZKFilePath path = fFilePath;
    WKDocumentMgr::sShared.ResolveDocumentFilePath(&path, fType);
    ZKFileIdentity now;
    // A file whose identity can't be had does not count as changed, so a save is not refused for
    // that reason.
    if (!ZKFileUtils::GetFileIdentity(path, &now) || now.IsUnchanged(fFileIdentity)) return false;
    // Other bytes for certain. The same size under another device, inode or time is most often
    // the same bytes, which no other program changed: only the bytes tell.
    if (now.size != fFileIdentity.size || !fFileDigest.has_value()) return true;
    uint64_t digest = 0;
    // A file that can't be read counts as changed: without its bytes nothing shows that they are
    // still the document's.
    return !ZKFileBytesDigest::OfFile(path, &digest) || digest != *fFileDigest;
}

int WKDocument::DoDocumentSave(unsigned int flags, bool*) {
    // Nothing to save is a success, even for a document without a file.
    if (!NeedsSave()) return 0;
    ZKFilePath path = fFilePath;
    WKDocumentMgr::sShared.ResolveDocumentFilePath(&path, fType);
    if (!fFileExists) {
        return ZKLogError(kWKErrNoAssociatedFile, "The document \"%s\" hasn't an associated file",
                          fName.c_str());
    }
    // kWKDocOpReplaceFile skips the comparison with the disk, for a caller that has decided to
    // overwrite.
    if ((flags & kWKDocOpReplaceFile) == 0 && IsFileChangedOnDisk()) {
        return ZKLogError(kWKErrFileChangedOnDisk,
                          "The document \"%s\" file was changed by another program since it was "
                          "read or saved",
                          fName.c_str());
    }
    return LowSaveTo(path);
}

int WKDocument::DoDocumentSaveAs(const ZKFilePath& path, unsigned int flags, bool*) {
    if (int err = RefuseEmptyFileName(path, fName)) return err;
    ZKFilePath resolved = path;
    WKDocumentMgr::sShared.ResolveDocumentFilePath(&resolved, fType);
    // Two documents on one file would each replace the other's work at their next save.
    if (WKDocumentMgr::sShared.GetDocumentByFilePath(resolved, this) != nullptr) {
        return ZKLogError(kWKErrFileOpenInOtherDocument,
                          "The document \"%s\" can't be saved over \"%s\", which another document "
                          "has open",
                          fName.c_str(), resolved.c_str());
    }
    if ((flags & kWKDocOpReplaceFile) == 0 && ZKFileUtils::FileExists(resolved)) {
        return ZKLogError(kWKErrCantOverwrite,
                          "The document \"%s\" can't overwrite an existing file", fName.c_str());
    }
    return LowSaveTo(resolved);
}

// Leaves the document as it was: the path, the name and the modified state don't follow the
// exported file.
int WKDocument::DoDocumentExport(const ZKFilePath& path, unsigned int, bool*) const {
    if (int err = RefuseEmptyFileName(path, fName)) return err;
    ZKFilePath resolved = path;
    WKDocumentMgr::sShared.ResolveDocumentFilePath(&resolved, ZKString("xml"));
    if (!HasXmlForm(fType)) return RefuseNoXmlForm();
    return SaveToXmlFile_V210(resolved, false);
}

// Asks nothing about unsaved changes, so the caller has to check IsModified beforehand. The
// document no longer exists when this returns.
int WKDocument::DoDocumentClose(unsigned int, bool*) {
    Delete();
    return 0;
}

void WKDocument::SynchronizeAllAndNotifyGandlerListeners() {
    SynchronizeAllAndNotifyGandlerListeners(GlobalParam(fTree.get()));
}

void WKDocument::SynchronizeAllAndNotifyGandlerListeners(const ZKTreeActionParam& param) {
    constexpr uint32_t kStructure =
        kZKTreeActionCreated | kZKTreeActionDeleted | kZKTreeActionLinked;
    // A change that creates, deletes or links nodes can leave the fast links out of date, so they
    // are refreshed before the listeners hear of it. Other changes, unless global, go straight to
    // the listeners.
    if (param.CommandID() == kGlobalActionID || (param.ResultKinds() & kStructure) != 0) {
        fHandler->SynchronizeFLFastLinks();
        if (fAudioSource != nullptr) fAudioSource->SynchronizeWithDoc(false);
    }
    NotifyGandlerListeners(param);
}

// Sends the listeners the global change without refreshing the links or the audio source, so it
// suits a redraw and not a change of structure.
void WKDocument::ForceRefreshDocument() {
    NotifyGandlerListeners(GlobalParam(fTree.get()));
}

// For other types the preferences are not even asked, and a path they don't take leaves the
// modified state alone. The sound description needs no reset: GetCurrSoundInfo notices the new
// path by itself. The listeners are not told here.
bool WKDocument::TakeSoundFile(const ZKFilePath& path) {
    if (fType != kWKDocumentTypeScore || !fPrefs->SetSoundFilePath(path)) return false;
    SetModified(kWKModifiedStrong);
    if (fAudioSource != nullptr) fAudioSource->SynchronizeWithDoc(false);
    return true;
}

void WKDocument::DoIdlingForTreeObjectsAndGarbage() {
    fHandler->Notifier().DoIdlingLow();
    fTree->DoIdlingLow();
}

void WKDocument::SendMessageToAllObjects(const ZKMessage& message) {
    fHandler->Notifier().SendMessageToAllObjects(message);
}

void WKDocument::LogFrameLine() {
    // Prints 84 characters: 82 equals signs between two plus signs. The temporary string lives
    // until ZKLog returns, so its pointer stays valid for the call.
    ZKLog("+%s+\n", std::string(82, '=').c_str());
}

void WKDocument::LogInfo(unsigned int) const {
    LogFrameLine();
    ZKLog("| Document: #%d \"%s\"\n", static_cast<int>(fID), fName.c_str());
    LogFrameLine();
    ZKLog("\n");
}
