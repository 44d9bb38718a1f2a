#include "engine/documents/WKDocumentMgr.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/documents/WKDocProcess.h"
#include "engine/documents/WKDocumentTypeMgr.h"
#include "engine/documents/WKTreeHandler.h"
#include "kernel/files/ZKFileUtils.h"
#include "kernel/system/ZKLog.h"
#include "sound/player/WKAudioSource.h"
#include "sound/providers/WKProviderMgr.h"
#include "sound/realtime/WKAudioGate.h"

namespace {

// The document's source when it plays in the mix, else null.
WKAudioSource* MixedSource(const WKDocument* document) {
    return (document->DocumentFlags() & kWKDocumentFlagMixesAudio) != 0 ? document->AudioSource()
                                                                        : nullptr;
}

}  // namespace

WKDocumentMgr WKDocumentMgr::sShared;

WKDocumentMgr::WKDocumentMgr() {
    WKProviderMgr::InstallDocuments(this);
    WKGandlerDocumentSource::Install(this);
}

WKDocumentMgr::~WKDocumentMgr() {
    WKProviderMgr::InstallDocuments(nullptr);
    if (&WKGandlerDocumentSource::Installed() == this) WKGandlerDocumentSource::Install(nullptr);
}

void WKDocumentMgr::AddDocument(WKDocument* document) {
    if (document == nullptr || GetDocumentByID(document->DocumentID()) != nullptr) return;
    if (WKAudioSource* source = MixedSource(document)) {
        if (fMixInfo.channelCount > 0) source->PrepareAudioResources(fMixInfo);
        std::vector<WKAudioSource*> sources = fMixSources;
        sources.push_back(source);
        ReplaceMixSources(std::move(sources));
    }
    fDocuments.push_back(document);
    if (fDirectAccess) EnterDirectAccess(document);
    fIDs.clear();
}

void WKDocumentMgr::EnterDirectAccess(WKDocument* document) {
    const WKDocumentID id = document->DocumentID();
    if (id > kWKDocumentMaxDirectAccessID) {
        // The table's size follows the identifiers: past the limit every lookup searches.
        fDirectAccess = false;
        fTable.clear();
        return;
    }
    if (id >= fTable.size()) fTable.resize(id + 1, nullptr);
    fTable[id] = document;
}

void WKDocumentMgr::RemoveDocument(WKDocument* document) {
    if (document == nullptr) return;
    const auto found = std::find(fDocuments.begin(), fDocuments.end(), document);
    if (found == fDocuments.end()) return;
    WKAudioSource* source = MixedSource(document);
    if (source != nullptr) {
        std::vector<WKAudioSource*> sources = fMixSources;
        std::erase(sources, source);
        ReplaceMixSources(std::move(sources));
    }
    fDocuments.erase(found);
    const WKDocumentID id = document->DocumentID();
    if (fDirectAccess && id < fTable.size()) fTable[id] = nullptr;
    fIDs.clear();
    if (source != nullptr) source->ReleaseAudioResources();
    if (fActiveID == id) fActiveID = kWKNullDocumentID;
    WKProviderMgr::sShared.RemoveUnusedDuplicates();
}

WKDocument* WKDocumentMgr::GetDocumentByID(WKDocumentID id) const {
    if (id == kWKNullDocumentID) return nullptr;
    if (fDirectAccess) return id < fTable.size() ? fTable[id] : nullptr;
    for (WKDocument* document : fDocuments) {
        if (document->DocumentID() == id) return document;
    }
    return nullptr;
}

WKDocument* WKDocumentMgr::GetDocumentByFilePath(const ZKFilePath& path,
                                                 const WKDocument* except) const {
    if (path.IsEmpty() || fDocuments.empty()) return nullptr;
    ZKFilePath resolved = path;
    ResolveDocumentFilePath(&resolved, ZKString());
    for (WKDocument* document : fDocuments) {
        if (document != except && document->FilePath().IsEqual(resolved)) return document;
    }
    // Only documents that have a file on the disk: the others' paths are bare names.
    for (WKDocument* document : fDocuments) {
        if (document != except && document->FileExists() &&
            ZKFileUtils::IsSameFile(document->FilePath(), resolved)) {
            return document;
        }
    }
    return nullptr;
}

WKDocument* WKDocumentMgr::GetDocumentByName(const ZKString& name) const {
    if (name.IsEmpty()) return nullptr;
    for (WKDocument* document : fDocuments) {
        if (document->Name() == name) return document;
    }
    return nullptr;
}

const std::vector<WKDocumentID>& WKDocumentMgr::GetDocumentIDs() const {
    if (fIDs.empty()) {
        for (const WKDocument* document : fDocuments) fIDs.push_back(document->DocumentID());
    }
    return fIDs;
}

void WKDocumentMgr::SetActiveDocument(const WKDocument* document) {
    fActiveID = document != nullptr ? document->DocumentID() : kWKNullDocumentID;
}

void WKDocumentMgr::ResolveDocumentFilePath(ZKFilePath* path, const ZKString& extension) const {
    if (!extension.IsEmpty()) path->SetExtension(extension);
    if (path->IsRelative()) {
        if (fBasePath.IsEmpty()) {
            path->MakeAbsoluteWithApplicationPath();
        } else {
            path->MakeAbsolute(fBasePath);
        }
    }
    path->SimplifyPath();
}

void WKDocumentMgr::ResolveDocumentFilePath(ZKFilePath* path, unsigned int type) const {
    const ZKString extension =
        type == 0 ? ZKString() : WKDocumentTypeMgr::sShared.GetDocumentTypeInfo(type).extension;
    ResolveDocumentFilePath(path, extension);
}

void WKDocumentMgr::SetDocumentsBasePath(const ZKFilePath& folder) {
    fBasePath = folder;
    fBasePath.ForceDirectorySyntax();
}

void WKDocumentMgr::ForceRefreshAllDocuments() {
    for (WKDocument* document : fDocuments) document->ForceRefreshDocument();
}

bool WKDocumentMgr::DoCloseAllDocuments(unsigned int flags, bool* canceled) {
    bool stopped = false;
    while (!fDocuments.empty()) {
        WKDocument* last = fDocuments.back();
        bool c = false;
        const int status = last->DoDocumentClose(flags, &c);
        // A close that failed (its save, say) keeps its document, whose changes would be lost
        // if the others went on closing as though it were gone.
        if (c || (status != 0 && !fDocuments.empty() && fDocuments.back() == last)) {
            stopped = true;
            break;
        }
        // A close that neither cancels nor removes its document would loop for ever.
        if (!fDocuments.empty() && fDocuments.back() == last) RemoveDocument(last);
    }
    if (!stopped) fTable.clear();
    if (canceled != nullptr) *canceled = stopped;
    return stopped;
}

void WKDocumentMgr::CloseAllDocuments() {
    while (!fDocuments.empty()) {
        WKDocument* last = fDocuments.back();
        last->Delete();
        if (!fDocuments.empty() && fDocuments.back() == last) RemoveDocument(last);
    }
    fTable.clear();
}

void WKDocumentMgr::StopAllPlayers() {
    for (WKDocument* document : fDocuments) {
        if (WKAudioSource* source = document->AudioSource()) source->Player().SetUserPlay(false);
    }
}

void WKDocumentMgr::StopAllProcesses() {
    for (WKDocument* document : fDocuments) document->Process().StopProcesses();
}

void WKDocumentMgr::ResetAllProcesses() {
    for (WKDocument* document : fDocuments) document->Process().ResetProcesses();
}

void WKDocumentMgr::LogInfo(unsigned int level) const {
    WKDocument::LogFrameLine();
    ZKLog("| Document-Manager has %u Document(s)\n", static_cast<unsigned int>(fDocuments.size()));
    WKDocument::LogFrameLine();
    for (const WKDocument* document : fDocuments) document->LogInfo(level);
}

void WKDocumentMgr::GrabOpenDocuments(ZTArray<const WKDocument*>* documents) const {
    documents->clear();
    for (const WKDocument* document : fDocuments) documents->push_back(document);
}

void WKDocumentMgr::MarkUsedProviders(const WKDocument* document, ZTArray<uint8_t>* marks) const {
    if (document != nullptr) document->TreeHandler().GrabActiveProviders(marks);
}

ZKTree* WKDocumentMgr::DocumentTree(const WKDocument* document) const {
    return document != nullptr ? document->Tree() : nullptr;
}

void WKDocumentMgr::ReplaceMixSources(std::vector<WKAudioSource*> sources) {
    WKAudioGateClosed closed;
    fMixSources.swap(sources);
}

void WKDocumentMgr::PrepareRealTimeAudioResources(const WKAudioInfo& info) {
    auto mix = std::make_unique<WTSampleBuffer<double>>();
    if (!mix->AllocateClean(info.channelCount, info.frameCount, info.sampleRate)) mix.reset();
    {
        WKAudioGateClosed closed;
        fMix.swap(mix);
    }
    fMixInfo = fMix != nullptr ? info : WKAudioInfo();
    if (fMix == nullptr) return;
    for (WKAudioSource* source : fMixSources) source->PrepareAudioResources(fMixInfo);
}

void WKDocumentMgr::ReleaseRealTimeAudioResources() {
    std::unique_ptr<WTSampleBuffer<double>> mix;
    {
        WKAudioGateClosed closed;
        fMix.swap(mix);
    }
    fMixInfo = WKAudioInfo();
    for (WKAudioSource* source : fMixSources) source->ReleaseAudioResources();
}

void WKDocumentMgr::GetNextRealTimeAudioBlock(WTSampleBuffer<double>** out, uint64_t frames) {
    *out = nullptr;
    WKAudioGateBlock entered;
    if (!entered.IsEntered() || fMix == nullptr) return;
    bool mixed = false;
    for (WKAudioSource* source : fMixSources) {
        WTSampleBuffer<double>* block = nullptr;
        source->GetNextAudioBlock(&block, frames);
        if (block == nullptr) continue;
        if (mixed) {
            fMix->CopyAdd(*block, kWKSampleRangeAll);
        } else {
            fMix->Copy(*block, kWKSampleRangeAll);
            mixed = true;
        }
    }
    if (!mixed) fMix->Zeroset(kWKSampleRangeAll);
    *out = fMix.get();
}
