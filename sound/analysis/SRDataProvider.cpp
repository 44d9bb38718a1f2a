/*
 * Keeps a provider bound to at most one process and forwards its calls there, with 0, false or a
 * refusal as the answer while there is none. SetupProcess is the one place that sets the binding:
 * it keeps the current process, joins a live one of the same name or makes a new one. Processes
 * are never deleted here; a provider leaves one through ReleaseForDataProvider and does not touch
 * the pointer afterwards. A start therefore needs a successful SetupProcess first, and block reads
 * belong between NeedAccessToBlocks and EndAccessToBlocks.
 */
#include "sound/analysis/SRDataProvider.h"

#include "sound/analysis/SRProcess.h"
#include "sound/analysis/SRRepositoryFolder.h"
#include "sound/analysis/SRStatus.h"

SRDataProvider::~SRDataProvider() {
    // The process stops without telling this provider, whose operations are gone by now.
    if (fProcess != nullptr) fProcess->ReleaseForDataProvider(this);
}

void SRDataProvider::ReleaseProcess() {
    SRProcess* process = fProcess;
    if (process == nullptr) return;
    // Cleared before the stop, because stopping a running process calls OnProcessEnd on this
    // thread: a callback that asks this provider finds no process, and a nested release returns at
    // once.
    fProcess = nullptr;
    if (process->IsMainDataProvider(this)) process->StopProcess();
    process->ReleaseForDataProvider(this);
}

int SRDataProvider::SetupProcess(const SRProcessSetup& setup, const ZKString& repositoryName) {
    // Only the name is compared, so another set-up under the current name is ignored and still
    // gives 0.
    if (fProcess != nullptr && fProcess->GetRepositoryName() == repositoryName) return kSRNoErr;
    // The old process goes before the new name and set-up are checked, so a refusal below leaves
    // the provider with no process, not with the old one.
    ReleaseProcess();
    if (repositoryName.IsEmpty()) return kSRNoErr;
    // The name becomes file names in the repository folder: it must stay inside.
    if (!SRIsRepositoryNameAcceptable(repositoryName, setup.channelCount)) return kSRErrRefused;
    // A live process is looked up before the null set-up is tested: a null set-up gives −1 when
    // the name is live with another set-up, and 0 when it is not live.
    if (SRProcess* live = SRProcessMgr::sShared.GetProcessByRepFileName(repositoryName)) {
        if (!live->GetSetup().IsEqual(setup)) return kSRErrRefused;
        live->RetainForDataProvider(this);
        fProcess = live;
        return kSRNoErr;
    }
    if (setup.IsEqual(kSRNullProcessSetup)) return kSRNoErr;
    if (!setup.IsValid()) return kSRErrRefused;
    fProcess = new SRProcess(this, setup, repositoryName);
    return kSRNoErr;
}

int SRDataProvider::StartProcess(SRProcessMode mode) {
    return fProcess != nullptr ? fProcess->StartProcess(mode) : kSRErrRefused;
}

void SRDataProvider::StopProcess() {
    if (fProcess != nullptr) fProcess->StopProcess();
}

void SRDataProvider::IdleProcess() {
    // Calls from providers that merely share the process do nothing, whereas StopProcess above is
    // passed on from any of them.
    if (fProcess != nullptr && fProcess->IsMainDataProvider(this)) fProcess->IdleProcess();
}

bool SRDataProvider::IsProcessRunning() const {
    return GetProcessState(true) == kSRProcessStateRunning;
}

bool SRDataProvider::IsProcessFinished() const {
    return GetProcessState(false) == kSRProcessStateComplete;
}

uint32_t SRDataProvider::GetProcessState(bool runningOnly) const {
    return fProcess != nullptr ? fProcess->GetProcessState(runningOnly) : 0;
}

double SRDataProvider::GetOccupiedMBytes() const {
    return fProcess != nullptr ? fProcess->GetOccupiedMBytes() : 0.0;
}

double SRDataProvider::GetProgress() const {
    return fProcess != nullptr ? fProcess->GetProgress() : 0.0;
}

uint32_t SRDataProvider::ChannelCount() const {
    return fProcess != nullptr ? fProcess->GetChannelCount() : 0;
}

uint32_t SRDataProvider::BlockLevelCount() const {
    return fProcess != nullptr ? fProcess->GetLayout().GetLevelCount() : 0;
}

uint32_t SRDataProvider::BlockCountAtLevel(uint32_t level) const {
    return fProcess != nullptr ? fProcess->GetLayout().GetLevelBlockCount(level) : 0;
}

uint32_t SRDataProvider::BlockMemorySize() const {
    return fProcess != nullptr ? fProcess->GetSetup().blockMemorySize : 0;
}

uint32_t SRDataProvider::BlockCtxWidth() const {
    return fProcess != nullptr ? fProcess->GetSetup().blockCtxWidth : 0;
}

uint32_t SRDataProvider::BlockCtxHeight() const {
    return fProcess != nullptr ? fProcess->GetSetup().blockCtxHeight : 0;
}

bool SRDataProvider::NeedAccessToBlocks() const {
    return fProcess != nullptr && fProcess->NeedAccessToBlocks();
}

void SRDataProvider::EndAccessToBlocks() const {
    if (fProcess != nullptr) fProcess->EndAccessToBlocks();
}

bool SRDataProvider::LoadBlocks(ZTArray<const void*>* blocks, ZGRect* loadedBounds,
                                ZGRect* missingBounds, uint32_t channel, const ZGRect& pixelRect,
                                const ZGRect& mapRect, bool acceptMissing) const {
    if (fProcess == nullptr) {
        // Emptied so that a caller never reads pointers left from an earlier load; the two
        // rectangles stay as the caller set them.
        blocks->clear();
        return false;
    }
    return fProcess->LoadBlocks(blocks, loadedBounds, missingBounds, channel, pixelRect, mapRect,
                                acceptMissing);
}

bool SRDataProvider::LoadBlocks(ZTArray<const void*>* blocks, ZGRect* loadedBounds,
                                ZGRect* missingBounds, uint32_t channel, uint32_t level,
                                uint32_t first, uint32_t end, bool acceptMissing) const {
    if (fProcess == nullptr) {
        blocks->clear();
        return false;
    }
    return fProcess->LoadBlocks(blocks, loadedBounds, missingBounds, channel, level, first, end,
                                acceptMissing);
}

ZKString SRDataProvider::BuildRepositoryFileNameString(const ZKString& a, const ZKString& b,
                                                       const ZKString& c) {
    ZKString name;
    // "x" and "y" give "ZONOS-x-y", and "z" as c gives "ZONOS-x-y-z". The empty result, passed to
    // SetupProcess, leaves no process.
    if (a.IsEmpty() || b.IsEmpty()) return name;
    name = "ZONOS-";
    name += a;
    name += "-";
    name += b;
    if (!c.IsEmpty()) {
        name += "-";
        name += c;
    }
    return name;
}
