#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "kernel/containers/ZTArray.h"
#include "kernel/containers/ZTArrayDirectAccess.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/threads/ZKIdlingClient.h"
#include "kernel/threads/ZKThreadClient.h"
#include "kernel/values/ZKConstants.h"
#include "sound/providers/WKProvider.h"
#include "sound/providers/WKProviderDocuments.h"
#include "sound/providers/WKProviderID.h"

class ZKDictionary;

// How a load request starts loading: at once unless a delayed start is pending; at once with one
// idle pass run on the spot; after 20 idle passes (documents being opened).
inline constexpr int kWKLoadModeNow = 0;
inline constexpr int kWKLoadModeNowAndIdle = 1;
inline constexpr int kWKLoadModeDelayed = 2;

// The single registry of sound providers: creates them for sound paths, finds them by path or
// identifier, owns and deletes them, loads their sounds on a worker thread paced by the main
// thread's idle passes, removes unused and duplicated ones, reads and writes a document's
// provider records and retrieves lost sound files in a folder tree.
//
// Everything but ThreadCallback runs on the main thread, except the lookups, registrations and
// calls of other threads (analysis code, never the audio thread) that the exclusion admits: every
// operation below takes it (a recursive mutex), so a registration on another thread never meets a
// walk of the list on the main thread. Such a thread reaches a provider only between
// EnterProviderByID and LeaveProvider: the provider is held and in a call, and the main thread
// waits for the call to leave before it re-describes or deletes the provider, and starts or ends
// no load of a provider in a call. The worker only walks the provider list and runs LowLoadNext
// on providers in load state 1; every change of the list and every re-initialisation of a
// provider happens with the worker paused, and RemoveAllProviders stops it first.
//
// A provider is used while an open document marks it (through the installed WKProviderDocuments)
// or while something holds it (WKProvider::Hold: the player, zones, analysis access); the purges
// never delete a used provider.
class WKProviderMgr : public ZKThreadClient, public ZKIdlingClient {
public:
    // Idle passes a delayed start waits.
    static constexpr int32_t kDelayedStartPasses = 20;
    // The worker's expected share of one processor.
    static constexpr double kWorkerCpuShare = 0.8;

    // The one manager, constructed before main runs; Terminate empties it at shutdown.
    static WKProviderMgr sShared;

    WKProviderMgr();
    // Stops the worker and deletes every provider without logging.
    ~WKProviderMgr() override;

    // Installs the documents' side (null: no document is open). Not owned; main thread.
    static void InstallDocuments(WKProviderDocuments* documents);

    // RemoveAllProviders without a count.
    void Terminate();
    // Stops the worker, deletes every provider but the held ones (which stay registered), empties
    // the caches, zeroes the counters, drops a pending delayed start and the idle registration, and
    // raises both stamps; logs "# PROVIDERS: Has released all %u sound(s)." when there were any.
    bool RemoveAllProviders(uint32_t* count = nullptr);

    // The folder that relative sound paths are resolved against (empty: the application's).
    void SetSoundsBasePath(const ZKFilePath& path);
    const ZKFilePath& GetSoundsBasePath() const { return fSoundsBasePath; }
    // Makes a relative path absolute against the base folder, then simplifies it.
    void ResolveSoundFilePath(ZKFilePath* path) const;

    // The provider of the resolved path, created (and described) when there is none; a "#n"
    // path only finds provider n. Null for an empty path. Loading is not started.
    WKProvider* RegisterProvider(const ZKFilePath& path);
    // The provider a document binds to for the path: RegisterProvider's, except that one already
    // registered whose file changed or vanished since it was described (WKProvider::
    // FileChangedSinceDescribed) is described again when nothing uses it (no open document marks
    // it, nothing holds it), so that the document reads the file as it is now, as a new run
    // would; its samples are then loaded anew. One still used keeps what it read. Main thread.
    WKProvider* RegisterProviderAsOnDisk(const ZKFilePath& path);
    // What FollowFileOnDisk found and did.
    enum FollowResult : uint32_t { kFollowUnchanged = 0, kFollowSameBytes = 1, kFollowReread = 2 };
    // Main thread. Looks at the file of a registered provider as it is on disk now
    // (WKProvider::LookOnDisk): unchanged, nothing is done; the same bytes under another date or
    // inode number, the provider only takes the file's identity, and nothing is said; changed
    // (rewritten in place, replaced, cut, removed, there again), the provider is described again
    // as a new open describes the file, whoever uses it (each player, zone and Score over it then
    // renews what it took from the description, whose stamp has moved), a line of the log says
    // so, and its loading starts. A provider that is not registered here is left alone.
    FollowResult FollowFileOnDisk(WKProvider* provider);
    // RegisterProvider for any thread: the provider's identifier, 0 when none.
    WKProviderID RegisterProviderID(const ZKFilePath& path);
    // For any thread: the provider of the identifier, held and entered in a call (see the class
    // comment), or null when no provider has it. Every non-null result is passed to LeaveProvider
    // once the call is over, on the same thread.
    WKProvider* EnterProviderByID(WKProviderID id);
    void LeaveProvider(WKProvider* provider);
    // The provider of the resolved path, or of identifier n for "#n" when allowID; null when
    // none.
    WKProvider* GetProviderByPath(const ZKFilePath& path, bool allowID) const;
    WKProvider* GetProviderByID(WKProviderID id) const;
    // Removes and deletes the provider; false when it is not in the list or held (a player or a
    // zone reads it: detach it first).
    bool RemoveProvider(WKProvider* provider);

    // Deletes the providers of the identifier table that are not used; logs their count.
    bool RemoveUnusedProviders(uint32_t* count = nullptr);
    // The providers of the identifier table that are not used, in identifier order.
    void LowGrabInactiveProvidersInAllDocuments(ZTArray<WKProvider*>* providers) const;
    // While no document is open: of the providers sharing a path, keeps the first held one (or the
    // first) and deletes the others that are not held; logs their count.
    bool RemoveUnusedDuplicates(uint32_t* count = nullptr);
    // Points the provider of oldPath ("#n" allowed) at newPath, keeping its identifier: −572
    // when there is none, −571 for a "#" new path, 0 without change for its own path, else the
    // status of its re-initialisation (after which, on success, duplicates are removed when
    // asked).
    int ReplaceSoundProvider(const ZKFilePath& oldPath, const ZKFilePath& newPath,
                             bool removeDuplicates);

    // The providers in registration order (a copy: another thread may register meanwhile).
    ZTArray<WKProvider*> GetProviders() const;
    // The providers sorted by name, and their identifiers in registration order; both cached,
    // returned as copies.
    ZTArray<WKProvider*> GetSortedProviders();
    ZTArray<WKProviderID> GetProviderIDs();
    // A provider drawn uniformly from the sorted list; null when there is none.
    WKProvider* GetProviderByRandom();
    // The providers whose sound file is missing.
    int GetTotalLostSoundCount();

    // The providers (or their identifiers) that the document marks, in identifier order.
    void LowGrabActiveProvidersInDocument(ZTArray<WKProvider*>* providers,
                                          const WKDocument* document) const;
    void GrabActiveProviderIDsInDocument(ZTArray<WKProviderID>* ids,
                                         const WKDocument* document) const;

    // Loads every provider in load state 0: on the worker (the sound settings' RealTime) in the
    // mode given, else at once on this thread.
    void LoadAllProvidersSoundFile(int mode);
    void LoadAllProvidersSoundFileAsync(int mode);
    void LoadAllProvidersSoundFileSync();

    // One block of every loading sound (worker).
    void ThreadCallback() override;
    // Counts down a delayed start, ends and starts loads, and stops the worker once every sound
    // is done (main thread).
    void DoIdling() override;

    // The manager's report, then each provider's block.
    void LogInfo(uint32_t level) const;

    // Re-points each lost provider at a file of the same name found in the folder tree whose
    // stream matches the recorded one (or whose name alone matches, when allowWeak and nothing was
    // recorded); removes the duplicates this makes. The walk's status (0 when skipped); the counts
    // are 0 when the walk failed.
    int RetrieveAllLostSounds(const ZKFilePath& folder, bool allowWeak, uint32_t* lost = nullptr,
                              uint32_t* retrieved = nullptr, uint32_t* weak = nullptr,
                              uint32_t* duplicates = nullptr);

    // The provider records under "Providers": registers each complete record's sound and, with a
    // renumberer, maps its recorded identifier to the provider's. Always 0.
    int ReadMoreFromDictionary(const ZKDictionary& dictionary, const ZKFilePath& base,
                               WKProviderRenum* renum);
    // One record per provider the document uses, under "Providers" when there is any. Always 0.
    int WriteLinkedToDictionary(ZKDictionary* dictionary, const ZKFilePath& base,
                                const WKDocument* document);

    // Raised whenever the set of providers or a provider's file changes (main thread).
    uint32_t GetListStamp() const;
    // Raised when loading progresses; read from any thread.
    uint32_t GetDataStamp() const { return fDataStamp.load(std::memory_order_acquire); }
    uint32_t GetLoadingCount() const { return fLoadingCount; }
    uint32_t GetFinishedCount() const { return fFinishedCount; }
    uint64_t GetMemory() const { return fMemory; }
    // Whether loading runs or a delayed start is pending.
    bool IsLoading() const { return Thread().IsRunning() || fCountdown > 0; }

private:
    // Whether the provider is used: marked by an open document or held.
    bool IsUsed(const WKProvider* provider, const ZTArray<uint8_t>& marks) const;
    // The marks of every open document together; empty when none is open.
    ZTArray<uint8_t> MarkUsedInAllDocuments() const;
    bool AnyDocumentOpen() const;
    // After the list or a provider's file changed.
    void ListChanged();
    // Takes a finished provider's load out of the counters, before it goes or is described again.
    void UncountLoad(const WKProvider* provider);
    // Points the provider at the path and describes it, with the worker paused and once other
    // threads' calls on it have left; its old load leaves the counters. Reinit's status.
    int LowRedescribe(WKProvider* provider, const ZKFilePath& path);
    void RaiseDataStamp() { fDataStamp.fetch_add(1, std::memory_order_acq_rel); }
    bool AnyProviderInState(uint32_t state) const;
    // Waits until no other thread is in a call on the provider (exclusion held).
    static void WaitForCalls(const WKProvider* provider);
    // The first provider registered with the resolved path, through the path index, which is
    // rebuilt when the list stamp has moved since it was made (exclusion held).
    WKProvider* LowFindByResolvedPath(const ZKFilePath& resolved) const;

    // The exclusion over the scope of the returned guard.
    [[nodiscard]] std::lock_guard<std::recursive_mutex> Exclude() const {
        return std::lock_guard<std::recursive_mutex>(fExclusion);
    }

    mutable std::recursive_mutex fExclusion;

    bool fDirectAccess = true;
    ZTArrayDirectAccess<WKProvider*> fTable;
    ZTArray<WKProvider*> fProviders;
    ZKFilePath fSoundsBasePath;
    ZKStampSync fListStamp = kZKNullStampSync;
    std::atomic<ZKStampSync> fDataStamp{kZKNullStampSync};
    int32_t fCountdown = 0;
    uint32_t fLoadingCount = 0;
    uint32_t fFinishedCount = 0;
    uint64_t fMemory = 0;
    int32_t fLostCount = -1;
    ZTArray<WKProvider*> fSorted;
    ZTArray<WKProviderID> fIDs;
    // Resolved path to the first provider registered with it, valid for fByPathStamp: a document
    // registers one provider per record, and a scan of the list per record made its loading
    // quadratic.
    mutable std::unordered_map<std::string, WKProvider*> fByPath;
    mutable ZKStampSync fByPathStamp = kZKNullStampSync;
    mutable bool fByPathValid = false;
};
