#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "kernel/files/ZKFileIdentity.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/text/ZKString.h"
#include "kernel/values/ZKDictionary.h"
#include "sound/player/WKAudioSourceOwner.h"

class WKAudioSource;
class WKContextObject;
class WKDocPrefs;
class WKDocProcess;
class WKTreeHandler;
class ZKMessage;
class ZKTree;
class ZKTreeActionParam;
class ZKTreeHistory;

// The identifier of an open document: numbered from 1 in creation order, never reused.
using WKDocumentID = uint32_t;
inline constexpr WKDocumentID kWKNullDocumentID = 0;

// Document types, in the order the engine registers them (WKDocumentTypeMgr).
inline constexpr uint32_t kWKDocumentTypeLibrary = 1;
inline constexpr uint32_t kWKDocumentTypeScore = 2;

// Document flags, fixed at construction.
inline constexpr uint32_t kWKDocumentFlagNotRegistered = 0x01;  // private, in no document list
inline constexpr uint32_t kWKDocumentFlagReadOnly = 0x02;       // the tree is read-only
inline constexpr uint32_t kWKDocumentFlagMixesAudio = 0x04;     // played in the real-time mix
inline constexpr uint32_t kWKDocumentFlagStartIdling = 0x08;    // objects idle once opened
inline constexpr uint32_t kWKDocumentFlagKeepHistory = 0x10;    // the undo history reopens
inline constexpr uint32_t kWKDocumentFlagKeepNodeIDs = 0x20;    // loading keeps node IDs

// Modification levels: a weakly modified document (one just imported) is offered for saving but
// not reported as modified.
inline constexpr unsigned int kWKModifiedNone = 0;
inline constexpr unsigned int kWKModifiedWeak = 1;
inline constexpr unsigned int kWKModifiedStrong = 2;

// One open document, a Library (1) or a Score (2): its tree with the context its objects see, the
// tree handler through which every edit passes (the undo history inside), its preferences, the
// controller of its analysis processes, its name and file, how modified it is, and the window
// settings the application keeps with it.
//
// Lifecycle: constructed (and entered in the document manager unless not registered) → initialised
// by exactly one of OnDocumentNew, OnDocumentOpen, OnDocumentImport (a second gives −594) → saved
// any number of times → closed (removed from the manager and deleted). A failed initialisation
// leaves the document uninitialised for its caller to delete. The application's document derives
// from this class and overrides the virtual operations, calling these for the engine's work.
//
// File paths are stored resolved (absolute, simplified, with the type's extension). Failed writes
// leave the previous file whole and the document as modified as before. Main thread only; the
// audio thread reaches a Score's audio source through the document manager's mix.
class WKDocument : public WKAudioSourceOwner {
public:
    // Type 0 becomes the Library when exactly one type is registered; the identifier is the
    // next of a process-wide counter. The tree's flags follow from the document's.
    WKDocument(uint32_t type, uint32_t flags);
    // Leaves the document manager (where a caller deleted a registered document directly), then
    // deletes the audio source, the process controller, the preferences, the tree handler and the
    // tree.
    ~WKDocument() override;
    WKDocument(const WKDocument&) = delete;
    WKDocument& operator=(const WKDocument&) = delete;

    // Removes the document from the manager unless not registered, then deletes it.
    void Delete();

    // What the audio source reads: the identifier, the flags and "Sound.FilePath".
    uint32_t AudioOwnerID() const override { return fID; }
    uint32_t AudioOwnerFlags() const override { return fFlags; }
    ZKFilePath AudioOwnerSoundPath() const override;

    uint32_t DocumentType() const { return fType; }
    WKDocumentID DocumentID() const { return fID; }
    uint32_t DocumentFlags() const { return fFlags; }
    ZKTree* Tree() const { return fTree.get(); }
    WKTreeHandler& TreeHandler() const { return *fHandler; }
    ZKTreeHistory& History() const;
    const WKContextObject& Context() const { return *fContext; }
    WKDocPrefs& Prefs() const { return *fPrefs; }
    WKDocProcess& Process() const { return *fProcess; }
    // A Score's audio source; null for other types.
    WKAudioSource* AudioSource() const { return fAudioSource.get(); }
    const ZKString& Name() const { return fName; }
    const ZKFilePath& FilePath() const { return fFilePath; }
    bool IsInitialized() const { return fInitialized; }
    bool FileExists() const { return fFileExists; }
    void SetFileExists(bool exists) { fFileExists = exists; }
    int UseCount() const { return fUseCount; }
    void RetainUse() { ++fUseCount; }
    // Lowers the use count and answers it.
    int ReleaseUse() { return --fUseCount; }
    const ZKDictionary& UserSettings() const { return fUserSettings; }
    ZKDictionary& UserSettings() { return fUserSettings; }

    // Modification. 0 resets the level, the history's saved position and every object's mark;
    // a positive level only raises the current one.
    virtual void SetModified(unsigned int level);
    // Level 2 or more, the history away from its saved position, or an object marked modified.
    bool IsModified() const;
    // Level exactly 1 with the history at its saved position.
    bool IsModifiedWeak() const;
    // Something for a save to write: modified, strongly or weakly.
    bool NeedsSave() const { return IsModified() || IsModifiedWeak(); }
    // The document's file was changed by someone else since this document read or last wrote it:
    // the regular file at its path holds other bytes than those. The same file with the same size
    // and modification time is taken as unchanged without reading it; another size is a change;
    // otherwise (another device, inode or time: a disk mounted again, a FAT disk's inode numbers
    // given anew, a touch, a backup tool, the same bytes copied back) the file is read and its
    // digest compared with theirs. False for a document without a file, and when nothing stands
    // at the path any more (a save would replace nobody's work); true when a file there cannot be
    // read.
    bool IsFileChangedOnDisk() const;
    unsigned int ModifiedLevel() const { return fModifiedLevel; }

    // Names the document (an empty name becomes "Untitled <n>", n counting untitled documents),
    // gives the file path that short name with the type's extension, and the tree that name.
    void SetDocumentName(const ZKString& name);
    // The path and, from its short file name, the name (as SetDocumentName).
    void SetDocumentFilePath(const ZKFilePath& path);

    // The four entry points; each fails with −594 on an initialised document.
    //
    // A new document: the application's default preferences, the root (a Score's master layer
    // under it) and, when asked, the default folders: a Score's three layer groups with a symbol
    // and a marker layer (and the "stdSpec"/"stdSigl" sound layers where plug-ins provide them),
    // a Library's folder of shapes. Saved nowhere and unmodified. The window's settings are
    // applied (empty) only once the tree is made: a failed tree applies none.
    virtual int OnDocumentNew(const ZKString& name, unsigned int flags, bool buildDefaultFolders);
    // Reads the binary file at the resolved path. As a template the document keeps the file's
    // name but no file. A failure leaves a partly filled document for the caller to delete.
    virtual int OnDocumentOpen(const ZKFilePath& path, unsigned int flags, bool asTemplate);
    // Reads the XML form (from loaded when given, else from the file): weakly modified, no file.
    virtual int OnDocumentImport(const ZKFilePath& path, unsigned int flags,
                                 const ZKDictionary* loaded);
    // Saves to the document's file when modified (strongly or weakly); 0 when there is nothing to
    // save; −592 when the document has no file; −877 when its file was changed on disk since it
    // was read or last written (IsFileChangedOnDisk) unless flags hold 0x4000, which replaces it
    // all the same.
    virtual int DoDocumentSave(unsigned int flags, bool* canceled);
    // Saves to the resolved path (the type's extension): −592 for a path without file name, −876
    // when another open document has that file (under any name: WKDocumentMgr::
    // GetDocumentByFilePath), −591 for an existing file unless flags hold 0x4000. The document
    // then names that file.
    virtual int DoDocumentSaveAs(const ZKFilePath& path, unsigned int flags, bool* canceled);
    // Writes the XML form at the path resolved with the extension "xml" (−592 for a path without
    // file name); the document's path, name and modification do not change.
    virtual int DoDocumentExport(const ZKFilePath& path, unsigned int flags, bool* canceled) const;
    // Leaves the manager unless not registered, then deletes the document; 0. An application's
    // close that saves first answers the save's status, and the document stays when that fails.
    virtual int DoDocumentClose(unsigned int flags, bool* canceled);
    virtual void DoDocumentActivate() {}
    virtual void* GetUIFrameworkWindowPtr() const { return nullptr; }
    // The path that the document's save and export panels start from: its file's, else its name.
    // For a document never saved, whose path is a bare name, the application puts that name in
    // a folder the user can write; here it stays bare.
    virtual ZKFilePath PathForPanels() const;
    virtual void NotifyGandlerListeners(const ZKTreeActionParam&) {}
    // Tells the listeners that everything may have changed, without synchronising.
    virtual void ForceRefreshDocument();
    // A Score's sound becomes the file at the path (chosen by the user, or the sound under it
    // replaced or found again): the preferences take it, the document is marked changed so that a
    // save keeps it, and the audio source binds to it. False, nothing changed, for another type
    // or the path the Score already has. The application's document also renews its window.
    virtual bool TakeSoundFile(const ZKFilePath& path);
    // The application's window takes the settings (true) or keeps its own (false, here).
    virtual bool ApplyUserSettingsToDocument(const ZKDictionary&) { return false; }
    virtual bool GrabUserSettingsFromDocument(ZKDictionary*) const { return false; }
    // One idle step of the notifier and of the tree's deferred deletions.
    virtual void DoIdlingForTreeObjectsAndGarbage();

    // After an edit: synchronises the master layer's links when the edit created, deleted or
    // moved nodes (or for the global parameter, action −1), then notifies the listeners.
    void SynchronizeAllAndNotifyGandlerListeners();
    void SynchronizeAllAndNotifyGandlerListeners(const ZKTreeActionParam& param);
    // Hands the message to every object of the tree.
    void SendMessageToAllObjects(const ZKMessage& message);
    // Logs the frame line, "| Document: #<ID> "<name>"", the frame line and an empty line.
    void LogInfo(unsigned int) const;
    // The frame line of the document logs: "+", 82 "=" and "+".
    static void LogFrameLine();

    // The default folders of a new Score or Library; −1 for a Score without master layer or
    // another type, else the first failing edit's status.
    int BuildDefaultFoldersForScore();
    int BuildDefaultFoldersForLibrary();

    // The document files.
    //
    // Writes the binary file: the 32-byte header, "PROP" (the user settings with the preferences
    // under the type's name, padded to 8) and "ARND" (the tree). The file is replaced in one step
    // when the write completed: a failed save leaves the previous file whole. When written is
    // given it receives the identity of the new file, taken on that file itself once in place,
    // and writtenDigest the digest of the bytes written (none when they cannot be read back).
    int SaveToBinFile_V210(const ZKFilePath& path, ZKFileIdentity* written = nullptr,
                           std::optional<uint64_t>* writtenDigest = nullptr) const;
    // Reads a binary file into the empty document, which records the identity of the file it
    // opened and the digest of its bytes (IsFileChangedOnDisk compares with them). The header's
    // node count only reserves node records, never more than the rest of the file can hold. −880,
    // −879, −878 for a file that is not a document file, an unknown byte order or version; −593
    // when the tree read is not of the document's type (no "ARND" included); kernel and tree codes
    // pass through.
    int InitFromBinFile_V210(const ZKFilePath& path);
    // Writes the XML form {type name: {"Objects": tree, "Preferences": preferences}}; −1 for an
    // empty tree.
    int SaveToXmlFile_V210(const ZKFilePath& path, bool) const;
    // Reads the XML form from loaded, or from the file when null; −593 unless the only top-level
    // key is a type's name, when "Objects" is not a dictionary, and for a Score of which no
    // object could be read.
    int InitFromXmlFile_V210(const ZKFilePath& path, const ZKDictionary* loaded, bool);
    // The type the root's accepted classes name: 1 when it takes folders of shapes, 2 the master
    // layer, 0 for an empty tree, a root that takes anything, or neither.
    unsigned int LowDetermineDocTypeFromRootChildren_V210() const;

private:
    // Sets the context's working path for the life of the object.
    class WorkingPathScope;

    // Steps 3 to 5 of a save to the resolved path.
    int LowSaveTo(const ZKFilePath& resolved);
    // What open and import do once the tree is read.
    void LowFinishLoad(unsigned int flags);
    // The last steps of a new or loaded tree: fast links, the history and idling as the flags
    // ask, and the sound bound.
    void FinishSetUp();

    static WKDocumentID sNextID;
    static unsigned int sDocCounter;

    uint32_t fType;
    WKDocumentID fID;
    uint32_t fFlags;
    std::unique_ptr<ZKTree> fTree;
    WKContextObject* fContext = nullptr;  // owned by the tree
    std::unique_ptr<WKTreeHandler> fHandler;
    std::unique_ptr<WKDocPrefs> fPrefs;
    std::unique_ptr<WKDocProcess> fProcess;
    std::unique_ptr<WKAudioSource> fAudioSource;
    bool fInitialized = false;
    bool fFileExists = false;
    unsigned int fModifiedLevel = kWKModifiedNone;
    ZKFilePath fFilePath;
    // What this document last read or wrote at its file: the file, and the digest (ZKDigest) of
    // its bytes when they could be read.
    ZKFileIdentity fFileIdentity;
    std::optional<uint64_t> fFileDigest;
    ZKString fName;
    int fUseCount = 1;
    ZKDictionary fUserSettings;
};
