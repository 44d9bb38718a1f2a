/*
 * Keeps the list of loaded sounds, finds them by path or identifier, removes those nobody uses,
 * and drives their loading. A path is resolved, looked up in an index and gets a new provider when
 * none is found. Loading is shared out: idle passes start and end the loads, while the worker
 * reads the blocks in between. An exclusion, which nested calls take again, guards the list and
 * what is cached from it. The worker walks the list without that exclusion, so it must be paused
 * or stopped before the list changes or a provider is described again.
 */
#include "sound/providers/WKProviderMgr.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKSys.h"
#include "kernel/text/ZKStringForms.h"
#include "sound/providers/WKProviderStatus.h"
#include "sound/settings/WKSoundSettings.h"

namespace {

// Not owned here. It stays null until InstallDocuments is called, and each use tests for that and
// then behaves as if no document were open.
WKProviderDocuments* sDocuments = nullptr;

// Pauses the worker for the life of the object.
class WorkerPause {
public:
    // Needed around each change of fProviders and each Reinit, because ThreadCallback may be in
    // the middle of its walk. The destructor resumes the worker on early returns too, as in
    // RemoveProvider.
    explicit WorkerPause(ZKThread& thread) : fThread(thread) { fThread.Pause(); }
    ~WorkerPause() { fThread.UnPause(); }
    WorkerPause(const WorkerPause&) = delete;
    WorkerPause& operator=(const WorkerPause&) = delete;

private:
    ZKThread& fThread;
};

// How often a removal looks whether another thread's call on the provider has left.
constexpr double kCallWaitMicroSec = 100.0;

// A path such as "#12" names provider 12 instead of a file. Such a path can find a provider but
// never creates one.
bool DesignatesID(const ZKFilePath& path) {
    return path.view().starts_with('#');
}

}  // namespace

WKProviderMgr WKProviderMgr::sShared;

WKProviderMgr::WKProviderMgr()
    : ZKThreadClient(kWorkerCpuShare), ZKIdlingClient("WKProviderMgr", true) {
    fTable.reserve(40);
    fProviders.reserve(40);
}

WKProviderMgr::~WKProviderMgr() {
    // The worker uses the providers through the list, so it has to stop before the first one is
    // deleted.
    Thread().Stop();
    for (WKProvider* provider : fProviders) delete provider;
}

void WKProviderMgr::InstallDocuments(WKProviderDocuments* documents) {
    sDocuments = documents;
}

void WKProviderMgr::Terminate() {
    RemoveAllProviders(nullptr);
}

// Gives true when at least one provider was released. The held ones stay, and the table, the
// caches and the totals are then rebuilt from them alone.
bool WKProviderMgr::RemoveAllProviders(uint32_t* count) {
    const auto exclusion = Exclude();
    Thread().Stop();
    // Cancels a delayed start still counting down, which would otherwise start the worker again
    // from a later idle pass.
    fCountdown = 0;
    if (IsIdlingRegistered()) GiveMeIdling(false);
    // Providers held by players or zones are still read by them: they stay registered. One in an
    // analysis call goes once the call leaves.
    ZTArray<WKProvider*> held;
    for (WKProvider* provider : fProviders) {
        if (provider->IsHeldOutsideCalls()) {
            held.push_back(provider);
        } else {
            WaitForCalls(provider);
            delete provider;
        }
    }
    // Must be computed before the swap, after which fProviders holds the kept providers and held
    // the deleted pointers. With 5 providers of which 2 are held, n is 3.
    const uint32_t n = static_cast<uint32_t>(fProviders.size() - held.size());
    fProviders.swap(held);
    fTable.clear();
    for (WKProvider* provider : fProviders) {
        if (fDirectAccess && !fTable.SetAccess(provider)) fDirectAccess = false;
    }
    fSorted.clear();
    fIDs.clear();
    fLoadingCount = 0;
    // What the kept providers hold stays counted, as RemoveProvider would uncount it.
    fFinishedCount = 0;
    fMemory = 0;
    for (const WKProvider* provider : fProviders) {
        if (provider->GetLoadState() != WKProvider::kLoadDone) continue;
        ++fFinishedCount;
        fMemory += provider->GetUsedMemory();
    }
    // −1 asks GetTotalLostSoundCount to count again; an empty list is known to have none.
    fLostCount = fProviders.empty() ? 0 : -1;
    // The raised stamp also makes the path index stale, which still points to the deleted
    // providers.
    ++fListStamp;
    RaiseDataStamp();
    if (n > 0) ZKLog("# PROVIDERS: Has released all %u sound(s).\n", n);
    if (count != nullptr) *count = n;
    return n > 0;
}

// Applies to paths resolved from now on; providers already registered keep the absolute path they
// were given.
void WKProviderMgr::SetSoundsBasePath(const ZKFilePath& path) {
    const auto exclusion = Exclude();
    fSoundsBasePath = path;
    fSoundsBasePath.ForceDirectorySyntax();
}

// Registration, lookup and replacement all pass their paths through here, since providers are
// found by comparing path strings. A path that skipped this step could miss its provider and give
// the same file a second one.
void WKProviderMgr::ResolveSoundFilePath(ZKFilePath* path) const {
    const auto exclusion = Exclude();
    if (path->IsRelative()) {
        if (fSoundsBasePath.IsEmpty()) {
            path->MakeAbsoluteWithApplicationPath();
        } else {
            path->MakeAbsolute(fSoundsBasePath);
        }
    }
    path->SimplifyPath();
}

// Call it under the exclusion after each change of the list, or of a provider's path, name or
// error. It rebuilds nothing itself: empty arrays, a count of −1 and a raised stamp make the next
// reader do so.
void WKProviderMgr::ListChanged() {
    fSorted.clear();
    fIDs.clear();
    fLostCount = -1;
    ++fListStamp;
}

// Returns the provider that already has the resolved path, so registering a file twice gives the
// same one. A file that cannot be described still gets a provider, which then carries the error.
// Null comes back for an empty path or an unknown "#" identifier.
WKProvider* WKProviderMgr::RegisterProvider(const ZKFilePath& path) {
    const auto exclusion = Exclude();
    if (path.IsEmpty()) return nullptr;
    if (DesignatesID(path)) return GetProviderByPath(path, true);
    ZKFilePath resolved = path;
    ResolveSoundFilePath(&resolved);
    if (WKProvider* existing = GetProviderByPath(resolved, false)) return existing;
    auto* provider = new WKProvider(resolved);
    {
        // The provider is built, and its file described, before the pause, so the worker is held
        // up just for the insertion, which may move the array it is walking.
        WorkerPause pause(Thread());
        fProviders.push_back(provider);
    }
    // When the table cannot take the provider, direct access is given up and GetProviderByID
    // searches the list instead.
    if (fDirectAccess && !fTable.SetAccess(provider)) fDirectAccess = false;
    // The lookup above brought the index up to date: the new provider keeps it so.
    const bool indexed = fByPathValid && fByPathStamp == fListStamp;
    // Raises the list stamp, so the index had to be tested before. With both stamps at 7 the list
    // goes to 8; adding the one entry and setting the index to 8 spares a full rebuild for each
    // new sound.
    ListChanged();
    if (indexed) {
        fByPath.emplace(resolved.String().str(), provider);
        fByPathStamp = fListStamp;
    }
    return provider;
}

// Picks up a changed file only for a provider that nobody uses: one that is held or used by an
// open document comes back as it was described. A provider described again is back in load state
// 0, and its load is left to the caller.
WKProvider* WKProviderMgr::RegisterProviderAsOnDisk(const ZKFilePath& path) {
    const auto exclusion = Exclude();
    if (path.IsEmpty() || DesignatesID(path)) return RegisterProvider(path);
    WKProvider* existing = GetProviderByPath(path, false);
    if (existing == nullptr) return RegisterProvider(path);
    // Nothing takes a new hold meanwhile: players attach on this thread, and analysis calls
    // enter through the exclusion. The hold alone spares the walk of the documents for the
    // provider that a Score already plays.
    if (existing->IsHeld() || IsUsed(existing, MarkUsedInAllDocuments())) return existing;
    if (existing->FileChangedSinceDescribed()) LowRedescribe(existing, existing->GetFilePath());
    return existing;
}

// Unlike RegisterProviderAsOnDisk, this describes a changed file again even while players hold the
// provider. When just the date or inode number moved, the samples stay and the new identity is
// taken, which keeps the next look cheap.
WKProviderMgr::FollowResult WKProviderMgr::FollowFileOnDisk(WKProvider* provider) {
    const auto exclusion = Exclude();
    if (provider == nullptr || GetProviderByID(provider->GetID()) != provider) {
        return kFollowUnchanged;
    }
    ZKFileIdentity now;
    switch (provider->LookOnDisk(&now)) {
        case WKProvider::kDiskUnchanged:
            return kFollowUnchanged;
        case WKProvider::kDiskSameBytes:
            provider->TakeIdentity(now);
            return kFollowSameBytes;
        default:
            break;
    }
    const ZKFilePath path = provider->GetFilePath();
    LowRedescribe(provider, path);
    if (provider->GetFileInfo().valid) {
        ZKLog("# PROVIDERS: The sound file \"%s\" changed on disk: it has been read again, %s.\n",
              path.c_str(), provider->GetNameAndDurationString().c_str());
    } else {
        ZKLog("# PROVIDERS: The sound file \"%s\" changed on disk and can no longer be read.\n",
              path.c_str());
    }
    // The new description left the provider to be loaded. If the worker is already running this
    // call returns at once, and a later idle pass starts the load.
    LoadAllProvidersSoundFile(kWKLoadModeNowAndIdle);
    return kFollowReread;
}

WKProviderID WKProviderMgr::RegisterProviderID(const ZKFilePath& path) {
    const auto exclusion = Exclude();
    const WKProvider* provider = RegisterProvider(path);
    return provider != nullptr ? provider->GetID() : kWKNullProviderID;
}

// Lookup and hold happen under one exclusion, so no removal can come between them. The hold is
// taken before the call is counted, which keeps the calls from ever exceeding the holds. Each
// provider returned needs one LeaveProvider; a null needs none.
WKProvider* WKProviderMgr::EnterProviderByID(WKProviderID id) {
    const auto exclusion = Exclude();
    WKProvider* provider = GetProviderByID(id);
    if (provider != nullptr) {
        provider->Hold();
        provider->EnterCall();
    }
    return provider;
}

void WKProviderMgr::LeaveProvider(WKProvider* provider) {
    // No exclusion: the main thread may be waiting for this call while it holds it. The hold
    // goes first, so that the call never reads as a hold beyond its calls (IsHeldOutsideCalls).
    provider->Unhold();
    // Must be the last use of the pointer: once the count reaches 0, a removal waiting in
    // WaitForCalls may delete the provider.
    provider->LeaveCall();
}

// The caller holds the exclusion. A thread inside a call must therefore not ask for the exclusion
// before it leaves, or the two would wait for each other.
void WKProviderMgr::WaitForCalls(const WKProvider* provider) {
    // A call leaves without the exclusion, and none enters while it is held.
    while (provider->IsInCall()) ZKSys::SleepMicroSec(kCallWaitMicroSec);
}

// With allowID, "#12" gives provider 12; without it, a "#" path finds nothing and is not tried as
// a file name.
WKProvider* WKProviderMgr::GetProviderByPath(const ZKFilePath& path, bool allowID) const {
    const auto exclusion = Exclude();
    if (path.IsEmpty()) return nullptr;
    if (DesignatesID(path)) {
        unsigned int id = 0;
        if (!allowID || !strGetasUInt(path.c_str() + 1, &id, 0)) return nullptr;
        return GetProviderByID(id);
    }
    ZKFilePath resolved = path;
    ResolveSoundFilePath(&resolved);
    return LowFindByResolvedPath(resolved);
}

// Expects a path already resolved. The index is rebuilt on the first lookup after the list stamp
// moved, so a series of changes costs one rebuild.
WKProvider* WKProviderMgr::LowFindByResolvedPath(const ZKFilePath& resolved) const {
    if (!fByPathValid || fByPathStamp != fListStamp) {
        fByPath.clear();
        for (WKProvider* provider : fProviders) {
            fByPath.emplace(provider->GetFilePath().String().str(), provider);
        }
        fByPathStamp = fListStamp;
        fByPathValid = true;
    }
    const auto found = fByPath.find(resolved.String().str());
    return found != fByPath.end() ? found->second : nullptr;
}

WKProvider* WKProviderMgr::GetProviderByID(WKProviderID id) const {
    const auto exclusion = Exclude();
    // The table's index is the identifier. As identifiers are not reused, the place of a removed
    // provider stays null and an old identifier finds nothing.
    if (fDirectAccess) return id < fTable.size() ? fTable[id] : nullptr;
    if (id == kWKNullProviderID) return nullptr;
    for (WKProvider* provider : fProviders) {
        if (provider->GetID() == id) return provider;
    }
    return nullptr;
}

// False when the provider is null, held by a player or zone, or not in the list; nothing has
// changed then. On true the pointer is no longer valid.
bool WKProviderMgr::RemoveProvider(WKProvider* provider) {
    const auto exclusion = Exclude();
    // A provider held by a player or a zone is still read by it: it goes only once they let it
    // go. One in an analysis call goes once the call leaves.
    if (provider == nullptr || provider->IsHeldOutsideCalls()) return false;
    {
        WorkerPause pause(Thread());
        unsigned int index = 0;
        if (!fProviders.Find(provider, &index)) return false;
        fProviders.erase(fProviders.begin() + index);
    }
    if (fDirectAccess && provider->GetID() < fTable.size()) fTable[provider->GetID()] = nullptr;
    ListChanged();
    // Reads the provider's state and memory, so it comes before the deletion. The pause is over by
    // now, and the worker can load other sounds while this waits for a call to leave.
    UncountLoad(provider);
    WaitForCalls(provider);
    delete provider;
    return true;
}

void WKProviderMgr::UncountLoad(const WKProvider* provider) {
    if (provider->GetLoadState() != WKProvider::kLoadDone) return;
    // A provider that ended without the manager (failed at once, or loaded synchronously) was
    // never counted.
    if (fFinishedCount > 0) --fFinishedCount;
    // The total is unsigned, so taking more than it holds would wrap round to a huge value. With
    // 10 MB counted and an uncounted sound of 25 MB, the result is 0.
    fMemory -= std::min(fMemory, provider->GetUsedMemory());
}

// The worker stays paused for the whole Reinit, which releases the buffers that a loading step
// writes to. The provider keeps its identifier, and the status returned is that of Reinit.
int WKProviderMgr::LowRedescribe(WKProvider* provider, const ZKFilePath& path) {
    int status = 0;
    {
        WorkerPause pause(Thread());
        WaitForCalls(provider);
        // What it held goes with the description: the footer's total counts the new load only.
        UncountLoad(provider);
        status = provider->Reinit(path);
    }
    // The list holds the same providers, but the path, name and error of one may differ, so the
    // index, the sorted order and the lost count are stale.
    ListChanged();
    return status;
}

bool WKProviderMgr::AnyDocumentOpen() const {
    if (sDocuments == nullptr) return false;
    ZTArray<const WKDocument*> documents;
    sDocuments->GrabOpenDocuments(&documents);
    return !documents.empty();
}

// An empty result means that no document uses anything, since IsUsed takes identifiers beyond the
// marks as unmarked.
ZTArray<uint8_t> WKProviderMgr::MarkUsedInAllDocuments() const {
    ZTArray<uint8_t> marks;
    if (sDocuments == nullptr) return marks;
    ZTArray<const WKDocument*> documents;
    sDocuments->GrabOpenDocuments(&documents);
    if (documents.empty()) return marks;
    marks.assign(fTable.size(), 0);
    for (const WKDocument* document : documents) {
        // MarkUsedProviders expects marks that are all 0, so each document gets its own array,
        // merged by OR. If one document uses 2 and another 2 and 5, places 2 and 5 end up set.
        ZTArray<uint8_t> one(fTable.size(), 0);
        sDocuments->MarkUsedProviders(document, &one);
        for (size_t i = 0; i < marks.size() && i < one.size(); ++i) marks[i] |= one[i];
    }
    return marks;
}

bool WKProviderMgr::IsUsed(const WKProvider* provider, const ZTArray<uint8_t>& marks) const {
    const WKProviderID id = provider->GetID();
    return provider->IsHeld() || (id < marks.size() && marks[id] != 0);
}

void WKProviderMgr::LowGrabInactiveProvidersInAllDocuments(ZTArray<WKProvider*>* providers) const {
    const auto exclusion = Exclude();
    providers->clear();
    const ZTArray<uint8_t> marks = MarkUsedInAllDocuments();
    // Walks the table, as the marks are numbered by its places: a provider without a place cannot
    // be marked and so is never reported as unused.
    for (WKProvider* provider : fTable) {
        if (provider != nullptr && !IsUsed(provider, marks)) providers->push_back(provider);
    }
}

bool WKProviderMgr::RemoveUnusedProviders(uint32_t* count) {
    const auto exclusion = Exclude();
    ZTArray<WKProvider*> inactive;
    LowGrabInactiveProvidersInAllDocuments(&inactive);
    uint32_t n = 0;
    // Works on a separate array, because each removal changes the list and the table.
    // RemoveProvider can still refuse, so n counts the providers really released.
    for (WKProvider* provider : inactive) n += RemoveProvider(provider) ? 1 : 0;
    if (n > 0) ZKLog("# PROVIDERS: Has released %u unused sound(s).\n", n);
    if (count != nullptr) *count = n;
    return n > 0;
}

bool WKProviderMgr::RemoveUnusedDuplicates(uint32_t* count) {
    const auto exclusion = Exclude();
    if (count != nullptr) *count = 0;
    // Open documents refer to providers by identifier, so while one is open no duplicate is merged
    // away.
    if (AnyDocumentOpen() || fProviders.size() < 2) return false;
    // Sorts a copy, since the worker walks the real list. The stable sort leaves equal paths in
    // registration order, which makes the first of a group the oldest.
    ZTArray<WKProvider*> byPath = fProviders;
    std::stable_sort(byPath.begin(), byPath.end(), [](const WKProvider* a, const WKProvider* b) {
        return a->GetFilePath().String() < b->GetFilePath().String();
    });
    ZTArray<WKProvider*> duplicates;
    // Each turn handles one group of equal paths, from first up to but not including end. For A1,
    // B, A2 with A2 held, the sorted order is A1, A2, B: A2 stays, A1 is listed for removal and B
    // is a group of one.
    for (size_t first = 0; first < byPath.size();) {
        size_t end = first + 1;
        while (end < byPath.size() && byPath[end]->GetFilePath() == byPath[first]->GetFilePath()) {
            ++end;
        }
        // The member that stays: the first held one, else the first. Held ones always stay.
        size_t keep = first;
        for (size_t i = first; i < end; ++i) {
            if (byPath[i]->IsHeld()) {
                keep = i;
                break;
            }
        }
        for (size_t i = first; i < end; ++i) {
            if (i != keep && !byPath[i]->IsHeld()) duplicates.push_back(byPath[i]);
        }
        first = end;
    }
    uint32_t n = 0;
    for (WKProvider* provider : duplicates) n += RemoveProvider(provider) ? 1 : 0;
    if (n > 0) ZKLog("# PROVIDERS: Has released %u duplicated sound(s).\n", n);
    if (count != nullptr) *count = n;
    return n > 0;
}

// Points an existing provider at another file, so whoever refers to its identifier gets the new
// sound. The old path may be a "#" identifier; the new one may not, as it has to name a file. A
// new path equal to the present one returns 0 without reading the file again.
int WKProviderMgr::ReplaceSoundProvider(const ZKFilePath& oldPath, const ZKFilePath& newPath,
                                        bool removeDuplicates) {
    const auto exclusion = Exclude();
    WKProvider* provider = GetProviderByPath(oldPath, true);
    if (provider == nullptr) {
        return ZKLogError(kWKErrProviderNotFound, "Can't find provider \"%s\"", oldPath.c_str());
    }
    if (DesignatesID(newPath)) {
        return ZKLogError(kWKErrProviderNotValid, "No valid provider \"%s\"", newPath.c_str());
    }
    ZKFilePath resolved = newPath;
    ResolveSoundFilePath(&resolved);
    if (resolved == provider->GetFilePath()) return 0;
    const int status = LowRedescribe(provider, resolved);
    // Another provider may already have had the new path. The merge keeps a held or older one, so
    // the provider described above can itself be deleted here; look it up again afterwards.
    if (status == 0 && removeDuplicates) RemoveUnusedDuplicates(nullptr);
    return status;
}

// Returns a copy of the list, which does not hold the providers: a later removal can leave
// pointers in it that are no longer valid.
ZTArray<WKProvider*> WKProviderMgr::GetProviders() const {
    const auto exclusion = Exclude();
    return fProviders;
}

uint32_t WKProviderMgr::GetListStamp() const {
    const auto exclusion = Exclude();
    return fListStamp;
}

ZTArray<WKProvider*> WKProviderMgr::GetSortedProviders() {
    const auto exclusion = Exclude();
    // An empty cache beside a list that is not empty means that it must be rebuilt; ListChanged
    // empties it.
    if (fSorted.empty() && !fProviders.empty()) {
        fSorted = fProviders;
        std::stable_sort(
            fSorted.begin(), fSorted.end(),
            [](const WKProvider* a, const WKProvider* b) { return a->GetName() < b->GetName(); });
    }
    return fSorted;
}

ZTArray<WKProviderID> WKProviderMgr::GetProviderIDs() {
    const auto exclusion = Exclude();
    if (fIDs.empty() && !fProviders.empty()) {
        for (const WKProvider* provider : fProviders) fIDs.push_back(provider->GetID());
    }
    return fIDs;
}

WKProvider* WKProviderMgr::GetProviderByRandom() {
    const auto exclusion = Exclude();
    const ZTArray<WKProvider*> sorted = GetSortedProviders();
    if (sorted.empty()) return nullptr;
    const double last = static_cast<double>(sorted.size() - 1);
    const double u = arh::_lowRandom(0.0, 0.0, last, 1.0);
    // Rounds to the nearest index and caps it at the last. With 4 sounds last is 3: 2.4 gives 2,
    // 2.6 gives 3.
    const size_t index = std::min(static_cast<size_t>(std::floor(u + 0.5)), sorted.size() - 1);
    return sorted[index];
}

// Counts the missing files, not those that exist but failed to load. The count is kept until
// ListChanged or a failed start sets it back to −1.
int WKProviderMgr::GetTotalLostSoundCount() {
    const auto exclusion = Exclude();
    if (fLostCount < 0) {
        fLostCount = static_cast<int32_t>(
            std::count_if(fProviders.begin(), fProviders.end(), [](const WKProvider* provider) {
                return provider->GetError() == WKProvider::kErrorLost;
            }));
    }
    return fLostCount;
}

void WKProviderMgr::LowGrabActiveProvidersInDocument(ZTArray<WKProvider*>* providers,
                                                     const WKDocument* document) const {
    const auto exclusion = Exclude();
    providers->clear();
    if (sDocuments == nullptr) return;
    ZTArray<uint8_t> marks(fTable.size(), 0);
    sDocuments->MarkUsedProviders(document, &marks);
    // Yields the providers in the order of their identifiers, whatever their order in the list.
    for (size_t id = 0; id < fTable.size() && id < marks.size(); ++id) {
        if (fTable[id] != nullptr && marks[id] != 0) providers->push_back(fTable[id]);
    }
}

void WKProviderMgr::GrabActiveProviderIDsInDocument(ZTArray<WKProviderID>* ids,
                                                    const WKDocument* document) const {
    const auto exclusion = Exclude();
    ZTArray<WKProvider*> providers;
    LowGrabActiveProvidersInDocument(&providers, document);
    ZKArrayMore::GrabAnyObjectIDs(ids, providers, true);
}

bool WKProviderMgr::AnyProviderInState(uint32_t state) const {
    return std::any_of(fProviders.begin(), fProviders.end(), [state](const WKProvider* provider) {
        return provider->GetLoadState() == state;
    });
}

void WKProviderMgr::LoadAllProvidersSoundFile(int mode) {
    const auto exclusion = Exclude();
    if (WKSoundSettings::sShared.RealTime()) {
        LoadAllProvidersSoundFileAsync(mode);
    } else {
        // Without real time the mode has no effect, and the sounds are loaded before this returns.
        LoadAllProvidersSoundFileSync();
    }
}

void WKProviderMgr::LoadAllProvidersSoundFileSync() {
    const auto exclusion = Exclude();
    // The statuses are ignored, so a sound that fails does not keep the others from loading.
    for (WKProvider* provider : fProviders) provider->LoadSoundSync();
}

void WKProviderMgr::LoadAllProvidersSoundFileAsync(int mode) {
    const auto exclusion = Exclude();
    // A running worker needs no second start, as each idle pass looks for sounds still to load.
    if (!AnyProviderInState(WKProvider::kLoadToDo) || Thread().IsRunning()) return;
    if (mode == kWKLoadModeDelayed) {
        fCountdown = kDelayedStartPasses;
        GiveMeIdling(true);
        return;
    }
    // A delay in progress is cut short by kWKLoadModeNowAndIdle alone. The call from DoIdling
    // comes once the countdown is 0 and so passes.
    if (mode != kWKLoadModeNowAndIdle && fCountdown > 0) return;
    fCountdown = 0;
    if (Thread().Start() != 0) {
        ZKLogError(kWKErrProviderThread, "Provider manager can't start thread to load sound files");
        return;
    }
    // The worker only advances loads already started, and the idle pass is what starts and ends
    // them, so idling must be on while it runs.
    GiveMeIdling(true);
    if (mode == kWKLoadModeNowAndIdle) DoIdlingLow();
}

// Runs on the worker and advances each loading sound by one block, so several sounds progress side
// by side. It takes no exclusion, because the main thread may hold that while it pauses this
// thread. The status is not needed: a failed read moves the sound to state 2 with its error, and
// the idle pass ends it.
void WKProviderMgr::ThreadCallback() {
    for (WKProvider* provider : fProviders) {
        if (provider->GetLoadState() != WKProvider::kLoadLoading) continue;
        provider->LowLoadNext();
        RaiseDataStamp();
    }
}

// Counts down a delayed start, or looks after the running worker: it stops it when nothing is
// left, else ends the sounds that are read and then starts new ones. A countdown of 3 goes to 2, 1
// and 0, starting the worker on the third pass.
void WKProviderMgr::DoIdling() {
    const auto exclusion = Exclude();
    if (fCountdown > 0) {
        if (--fCountdown == 0) {
            LoadAllProvidersSoundFileAsync(kWKLoadModeNow);
            // Nothing was left to load: no pass needs this client any more.
            if (!Thread().IsRunning()) GiveMeIdling(false);
        }
        return;
    }
    if (!Thread().IsRunning()) return;
    // Also true for an empty list, so the worker stops once its last sound is removed. Sounds that
    // ended with an error count as done.
    const bool allDone =
        std::all_of(fProviders.begin(), fProviders.end(), [](const WKProvider* provider) {
            return provider->GetLoadState() == WKProvider::kLoadDone;
        });
    if (allDone) {
        Thread().Stop();
        fLoadingCount = 0;
        RaiseDataStamp();
        GiveMeIdling(false);
        ZKLog("# PROVIDERS: Has finished to load some sounds (%u in total).\n\n", fFinishedCount);
        return;
    }
    // Ending comes before starting, so a place freed here is filled in the same pass. With 2 loads
    // allowed and states 2, 1, 0, 0, the first sound ends, the second counts as loading and the
    // third is started.
    uint32_t loading = 0;
    for (WKProvider* provider : fProviders) {
        const uint32_t state = provider->GetLoadState();
        if (state == WKProvider::kLoadRead && !provider->IsInCall()) {
            provider->LowLoadEnd();
            // LowLoadEnd changes nothing when another thread has claimed the provider, so the
            // totals move only once state 3 is reached; otherwise a later pass tries again.
            if (provider->GetLoadState() == WKProvider::kLoadDone) {
                ++fFinishedCount;
                fMemory += provider->GetUsedMemory();
            }
        } else if (state == WKProvider::kLoadLoading) {
            ++loading;
        }
    }
    // A preference of 0 would start nothing while the worker keeps running.
    const uint32_t simultaneous = std::max(1u, WKSoundSettings::sShared.SimultaneousLoad());
    for (WKProvider* provider : fProviders) {
        if (loading >= simultaneous) break;
        if (provider->GetLoadState() != WKProvider::kLoadToDo || provider->IsInCall()) continue;
        // A start that fails takes no place, and the loop goes on to the next sound. The error it
        // leaves may be a missing file, hence the new lost count.
        if (provider->LowLoadStart() == 0) {
            ++loading;
        } else {
            fLostCount = -1;
        }
        RaiseDataStamp();
    }
    fLoadingCount = loading;
}

void WKProviderMgr::LogInfo(uint32_t level) const {
    const auto exclusion = Exclude();
    const std::string rule = "+" + std::string(82, '=') + "+\n";
    ZKLog("%s", rule.c_str());
    // The shift turns bytes into whole megabytes, rounding down: 3670016 bytes, or 3.5 MB, are
    // shown as 3.
    ZKLog("| Provider-Manager has %u Provider(s) that occupied %u MB\n",
          static_cast<unsigned int>(fProviders.size()), static_cast<unsigned int>(fMemory >> 20));
    ZKLog("%s", rule.c_str());
    for (const WKProvider* provider : fProviders) provider->LogInfo(level);
    ZKLog("\n");
}
