#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/commands/WKGandlerDocumentSource.h"
#include "engine/documents/WKDocument.h"
#include "kernel/containers/ZTArray.h"
#include "kernel/files/ZKFilePath.h"
#include "sound/buffers/WTSampleBuffer.h"
#include "sound/descriptions/WKAudioInfo.h"
#include "sound/providers/WKProviderDocuments.h"

// Document identifiers above this are never entered in the direct-access table: the first such
// document switches direct access off for good, and lookups search the list.
inline constexpr WKDocumentID kWKDocumentMaxDirectAccessID = 9999;

// The list of open documents, in order of addition: documents by identifier (through a
// direct-access table while identifiers stay small) and by file path, the active document,
// closing them all, the resolution of document paths, and stopping every analysis process before
// a modal dialog. Documents enter and leave it themselves (construction, Delete, close).
//
// It is what the provider manager asks for the open documents and the providers they use, and
// what the commands ask for the active document and a document's tree: it installs itself as
// both at construction.
//
// It also mixes the playing Scores (those with the flag kWKDocumentFlagMixesAudio) into one block
// for the audio device. Main thread only, but for GetNextRealTimeAudioBlock, which runs on the
// audio thread: the audio thread walks its own list of the playing Scores' sources and the mix
// buffer, which the main thread builds with the audio gate open and swaps in only while it is
// closed, freeing the old ones after it reopens.
class WKAudioSource;

class WKDocumentMgr : public WKProviderDocuments, public WKGandlerDocumentSource {
public:
    static WKDocumentMgr sShared;

    WKDocumentMgr();
    ~WKDocumentMgr() override;
    WKDocumentMgr(const WKDocumentMgr&) = delete;
    WKDocumentMgr& operator=(const WKDocumentMgr&) = delete;

    // Appends the document unless null or present (by identifier).
    void AddDocument(WKDocument* document);
    // Removes it, keeping the others' order; the active identifier becomes 0 when it was active;
    // the provider manager then drops duplicated providers once no document is left.
    void RemoveDocument(WKDocument* document);

    WKDocument* GetDocumentByID(WKDocumentID id) const;
    // The document of the file that the path names, however it names it: first one whose stored
    // (resolved) path equals the resolved path byte for byte, else one with a file that is the
    // same file on the disk (ZKFileUtils::IsSameFile: through a link, another name of a hard
    // link, a folder reached through a link). The except document is never answered; null for
    // an empty path.
    WKDocument* GetDocumentByFilePath(const ZKFilePath& path,
                                      const WKDocument* except = nullptr) const;
    // The first document with that exact name; null for an empty name.
    WKDocument* GetDocumentByName(const ZKString& name) const;
    // The identifiers in list order.
    const std::vector<WKDocumentID>& GetDocumentIDs() const;
    const std::vector<WKDocument*>& Documents() const { return fDocuments; }
    bool IsDirectAccessAllowed() const { return fDirectAccess; }

    // Stores the document's identifier, 0 for null.
    void SetActiveDocument(const WKDocument* document);
    WKDocumentID GetActiveDocumentID() const { return fActiveID; }

    // Sets the extension when one is given, makes a relative path absolute against the base
    // folder (the application folder while none is set) and simplifies "." and "..". The
    // variant with a type takes the type's extension.
    void ResolveDocumentFilePath(ZKFilePath* path, const ZKString& extension) const;
    void ResolveDocumentFilePath(ZKFilePath* path, unsigned int type) const;
    void SetDocumentsBasePath(const ZKFilePath& folder);

    void ForceRefreshAllDocuments();
    // Asks the last document to close until the list is empty or a close reports a cancel:
    // answers (and stores where given) whether one did.
    bool DoCloseAllDocuments(unsigned int flags, bool* canceled);
    // Deletes every document, last first, without questions.
    void CloseAllDocuments();
    void Terminate() { CloseAllDocuments(); }
    // Turns every Score's player off.
    void StopAllPlayers();
    void StopAllProcesses();
    void ResetAllProcesses();
    void LogInfo(unsigned int) const;

    // Main thread, when the device starts: stores the block format, allocates the mix buffer (its
    // channels, block frames and rate, zeroed) and prepares every playing Score's source.
    void PrepareRealTimeAudioResources(const WKAudioInfo& info);
    // Main thread, when the device stops: clears the format, frees the mix buffer and releases
    // every playing Score's source.
    void ReleaseRealTimeAudioResources();
    // Audio thread: sets *out to the mix of the next block of every playing Score, in list order
    // (the sum of their blocks, not clipped; zeros when none gives one), of the prepared block
    // length whatever length is asked. Null when not prepared, or while the main thread changes
    // the list or the resources (the device then plays silence). The block stays valid until the
    // next call, or until the main thread prepares or releases the mix again (which the device
    // does only while its callback is stopped). No allocation, lock or system call.
    void GetNextRealTimeAudioBlock(WTSampleBuffer<double>** out, uint64_t frames);
    const WKAudioInfo& RealTimeAudioInfo() const { return fMixInfo; }

    // The provider manager's view.
    void GrabOpenDocuments(ZTArray<const WKDocument*>* documents) const override;
    // The providers the document's tree handler marks (its player's and its zones').
    void MarkUsedProviders(const WKDocument* document, ZTArray<uint8_t>* marks) const override;

    // The commands' view.
    WKDocument* ActiveDocument() const override { return GetDocumentByID(fActiveID); }
    ZKTree* DocumentTree(const WKDocument* document) const override;

private:
    void EnterDirectAccess(WKDocument* document);
    // Swaps the audio thread's list of sources for the given one inside the closed gate; the old
    // list is freed on return.
    void ReplaceMixSources(std::vector<WKAudioSource*> sources);

    bool fDirectAccess = true;
    std::vector<WKDocument*> fTable;
    std::vector<WKDocument*> fDocuments;
    WKDocumentID fActiveID = kWKNullDocumentID;
    ZKFilePath fBasePath;
    mutable std::vector<WKDocumentID> fIDs;

    // The mix: the format the main thread prepared (main thread only), and what blocks read,
    // replaced only inside the closed gate.
    WKAudioInfo fMixInfo;
    std::unique_ptr<WTSampleBuffer<double>> fMix;
    std::vector<WKAudioSource*> fMixSources;
};
