/*
 * Computes a pyramid of analysis blocks on a worker thread and serves the stored blocks to views.
 * StartProcess opens one repository per channel and starts or resumes a run; each ThreadCallback
 * then has the main provider compute one level-0 block for all channels, stores it, builds the
 * parents it completes and raises fComputed. That single count drives resuming, progress and the
 * repository headers. Readers call NeedAccessToBlocks before LoadBlocks and EndAccessToBlocks
 * afterwards, because loading is refused while the worker runs unpaused.
 */
#include "sound/analysis/SRProcess.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "sound/analysis/SRDataProvider.h"
#include "sound/analysis/SRStatus.h"

SRProcessMgr SRProcessMgr::sShared;

namespace {

// The worker takes about half of one processor: it sleeps as long as each step took.
constexpr double kSRProcessCpuUsage = 0.5;
// Asked of the first channel's check, which then gives the count the others must match.
constexpr uint32_t kSRAnyComputed = 0xFFFFFFFF;

// A double made an index: NaN and what lies below 0 give 0, what lies above the limit the limit.
uint64_t LowClampIndex(double value, uint64_t limit) {
    if (!(value > 0.0)) return 0;
    if (value >= static_cast<double>(limit)) return limit;
    return static_cast<uint64_t>(value);
}

}  // namespace

void SRProcessMgr::RemoveProcess(SRProcess* process) {
    fProcesses.erase(std::remove(fProcesses.begin(), fProcesses.end(), process), fProcesses.end());
}

SRProcess* SRProcessMgr::GetProcessByRepFileName(const ZKString& name) const {
    // An empty name matches nothing, so processes without a repository name are not found here.
    if (name.IsEmpty()) return nullptr;
    for (SRProcess* process : fProcesses) {
        if (process->GetRepositoryName() == name) return process;
    }
    return nullptr;
}

SRProcess::SRProcess(SRDataProvider* creator, const SRProcessSetup& setup,
                     const ZKString& repositoryName)
    : ZKThreadClient(kSRProcessCpuUsage),
      fSetup(setup),
      fRepositoryName(repositoryName),
      fGlobalBounds(setup.GetGlobalBlocksMapBounds()) {
    fLayout.SetupAndFill(setup.blockCount, setup.reductionFactor);
    fProviders.push_back(creator);
    SRProcessMgr::sShared.AddProcess(this);
}

SRProcess::~SRProcess() {
    // Comes before the channels go, since stopping a run still writes the block count into each
    // channel's repository.
    StopProcess();
    fChannels.clear();
    SRProcessMgr::sShared.RemoveProcess(this);
}

void SRProcess::RetainForDataProvider(SRDataProvider* provider) {
    fProviders.PushUniqueItem(provider);
}

void SRProcess::ReleaseForDataProvider(SRDataProvider* provider) {
    // The run depends on the main provider's callbacks, so it stops before the provider is
    // removed. Null means the leaving provider gets no OnProcessEnd.
    if (IsMainDataProvider(provider)) StopRun(nullptr);
    fProviders.erase(std::remove(fProviders.begin(), fProviders.end(), provider), fProviders.end());
    // The last provider to leave destroys the process, so it must live on the heap and the caller
    // must not touch it afterwards.
    if (fProviders.empty()) delete this;
}

bool SRProcess::IsMainDataProvider(const SRDataProvider* provider) const {
    return provider != nullptr && MainProvider() == provider;
}

int SRProcess::CleanUp(int status) {
    fRunning = false;
    // With 0 here, the next StartProcess builds the channels and checks the repositories again.
    fLevel0InUse = 0;
    fComputed = 0;
    fChannels.clear();
    return status;
}

int SRProcess::StartRun(bool fromScratch) {
    // Set before the thread starts, because ThreadCallback returns at once while it is false.
    fRunning = true;
    int err = kSRNoErr;
    try {
        fLevel0Buffers.assign(fSetup.channelCount, std::vector<uint8_t>(fBlockSize));
        fParentBuffer.assign(fBlockSize, 0);
    } catch (const std::bad_alloc&) {
        err = kSRErrRefused;
    }
    SRDataProvider* main = MainProvider();
    if (err == 0) err = main != nullptr ? main->OnProcessStart(fromScratch) : kSRErrRefused;
    if (err == 0) err = Thread().Start();
    if (err != 0) return CleanUp(err);
    return kSRNoErr;
}

int SRProcess::StartProcess(SRProcessMode mode) {
    if (fRunning) return kSRNoErr;
    const uint32_t n = fSetup.blockCount;
    // The channels are still open from an earlier call, so a stopped run goes on at block
    // fComputed without another check of the repositories.
    if (fLevel0InUse != 0) {
        if (fComputed >= n) return kSRNoErr;
        return StartRun(false);
    }
    fChannels.clear();
    const uint64_t headerSize = GetRoundedToMemmapPageSize(kSRRepFileHeaderSize);
    fBlockSize = GetRoundedToMemmapPageSize(fSetup.blockMemorySize);
    for (uint32_t i = 0; i < fSetup.channelCount; ++i) {
        // Channel 2 gets "-002". Even a ten-digit number needs only 12 characters with the sign
        // and the terminator.
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "-%03u", i);
        ZKString name = fRepositoryName;
        name += suffix;
        fChannels.push_back(std::make_unique<SRChannel>(name, headerSize, fBlockSize, &fLayout));
    }
    // The channels share one fComputed, so repositories that disagree on the count cannot be
    // resumed together and count as invalid.
    uint32_t computed = kSRAnyComputed;
    bool valid = !fChannels.empty();
    for (const auto& channel : fChannels) {
        if (!channel->CheckRepository(&computed)) {
            valid = false;
            break;
        }
    }
    if (valid) {
        for (const auto& channel : fChannels) {
            if (int err = channel->OpenRepository(computed, false)) return CleanUp(err);
        }
        fLevel0InUse = n;
        fComputed = computed;
        if (computed >= n || mode != kSRProcessModeCompute) return kSRNoErr;
        return StartRun(false);
    }
    // Without a valid repository, a call that does not ask for computing succeeds with no channels
    // open, and the state stays kSRProcessStateNone.
    if (mode != kSRProcessModeCompute) return CleanUp(kSRNoErr);
    for (const auto& channel : fChannels) {
        if (int err = channel->OpenRepository(0, true)) return CleanUp(err);
    }
    fLevel0InUse = n;
    fComputed = 0;
    return StartRun(true);
}

void SRProcess::StopProcess() {
    StopRun(MainProvider());
}

void SRProcess::StopRun(SRDataProvider* told) {
    // Stopped even when no run is on: a run that ended by itself in EndRun clears fRunning but
    // leaves the thread to be stopped from outside.
    Thread().Stop();
    if (!fRunning) return;
    fRunning = false;
    const uint32_t computed = fComputed;
    if (told != nullptr) told->OnProcessEnd(computed >= fSetup.blockCount);
    // Records a partial count as well, which lets a later StartProcess resume from it.
    for (const auto& channel : fChannels) channel->UpdateRepository(computed);
}

void SRProcess::IdleProcess() {
    // EndRun is called from the thread's own callback, so the thread of a finished run is stopped
    // here instead.
    if (!fRunning && Thread().IsRunning()) Thread().Stop();
}

uint32_t SRProcess::GetProcessState(bool runningOnly) const {
    if (fRunning) return kSRProcessStateRunning;
    if (runningOnly || fLevel0InUse == 0) return kSRProcessStateNone;
    return fComputed < fSetup.blockCount ? kSRProcessStateIncomplete : kSRProcessStateComplete;
}

double SRProcess::GetProgress() const {
    // fLevel0InUse is otherwise set to blockCount, so past this test the divisor is not 0.
    if (fLevel0InUse == 0) return 0.0;
    return static_cast<double>(fComputed) / static_cast<double>(fSetup.blockCount);
}

double SRProcess::GetOccupiedMBytes() const {
    double total = 0.0;
    for (const auto& channel : fChannels) total += channel->GetOccupiedMBytes();
    return total;
}

bool SRProcess::NeedAccessToBlocks() const {
    // Pausing keeps the worker from storing blocks while they are read. Each call needs its
    // EndAccessToBlocks, or the run stays paused.
    const_cast<SRProcess*>(this)->Thread().Pause();
    return true;
}

void SRProcess::EndAccessToBlocks() const {
    const_cast<SRProcess*>(this)->Thread().UnPause();
}

SRBlock* SRProcess::GetBlock(uint32_t channel, uint32_t level, uint32_t index) const {
    if (channel >= fChannels.size()) return nullptr;
    return fChannels[channel]->GetBlock(level, index);
}

void SRProcess::ThreadCallback() {
    if (!fRunning) return;
    const uint32_t n = fSetup.blockCount;
    const uint32_t a = fComputed;
    int err = kSRNoErr;
    if (a < n) {
        err = ComputeLevel0(a);
        if (err == 0) err = ComputeReductions(a);
        if (err == 0) {
            // The count rises only once everything the block completes is stored, the
            // pyramid's last parents included: a stop in between must not record them.
            fComputed = a + 1;
            // One block per callback: returning here lets the thread sleep, pause or stop between
            // blocks.
            if (a + 1 < n) return;
        }
    }
    EndRun(err);
}

int SRProcess::ComputeLevel0(uint32_t a) {
    ZTArray<void*> buffers;
    for (auto& buffer : fLevel0Buffers) {
        // Cleared each time because the buffers are reused, so cells the provider leaves unwritten
        // read as 0 and not as the previous block's.
        std::fill(buffer.begin(), buffer.end(), 0);
        buffers.push_back(buffer.data());
    }
    SRDataProvider* main = MainProvider();
    if (main == nullptr) return kSRErrRefused;
    if (int err = main->ComputeBlockLevel0(buffers, a)) return err;
    for (size_t c = 0; c < fChannels.size(); ++c) {
        SRBlock* block = fChannels[c]->GetBlock(0, a);
        if (block == nullptr) return kSRErrRefused;
        if (int err = block->SaveRawBuffer(buffers[c])) return err;
    }
    return kSRNoErr;
}

int SRProcess::ComputeReductions(uint32_t a) {
    const uint64_t f = fSetup.reductionFactor;
    const uint64_t completed = static_cast<uint64_t>(a) + 1;
    const uint32_t levels = fLayout.GetLevelCount();
    uint64_t group = f;
    // Goes from the bottom up, since each parent is built from the level below. With a factor of
    // 4, block 7 makes 8 completed: 8 is a multiple of 4, so parent 1 of level 1 is built; it is
    // not one of 16, so level 2 waits, as do all levels above.
    for (uint32_t level = 1; level < levels; ++level, group *= f) {
        const bool full = completed % group == 0;
        if (full) {
            if (int err = ComputeParent(level, completed / group - 1)) return err;
        } else if (completed == fSetup.blockCount) {
            // The last level-0 block leaves this level's last parent with fewer children.
            if (int err = ComputeParent(level, fLayout.GetLevelBlockCount(level) - 1)) return err;
        } else {
            break;
        }
    }
    return kSRNoErr;
}

int SRProcess::ComputeParent(uint32_t level, uint64_t index) {
    SRDataProvider* main = MainProvider();
    if (main == nullptr) return kSRErrRefused;
    const uint32_t f = fSetup.reductionFactor;
    ZTArray<const void*> children(f, nullptr);
    for (const auto& channel : fChannels) {
        SRBlock* parent = channel->GetBlock(level, static_cast<uint32_t>(index));
        if (parent == nullptr) continue;
        for (uint32_t i = 0; i < f; ++i) {
            // With a factor of 4, parent 1 takes children 4 to 7. Children past the end of the
            // level have no block and are passed as null.
            SRBlock* child = channel->GetBlock(level - 1, static_cast<uint32_t>(index * f + i));
            children[i] = child != nullptr ? child->LoadRawBuffer() : nullptr;
        }
        std::fill(fParentBuffer.begin(), fParentBuffer.end(), 0);
        if (int err = main->ComputeBlockLevelN(fParentBuffer.data(), children)) return err;
        if (int err = parent->SaveRawBuffer(fParentBuffer.data())) return err;
    }
    return kSRNoErr;
}

void SRProcess::EndRun(int status) {
    const uint32_t n = fSetup.blockCount;
    const bool finished = fComputed >= n;
    if (SRDataProvider* main = MainProvider()) main->OnProcessEnd(finished);
    // Only a complete run records its count here; StopRun does it for one that was stopped.
    if (status == 0 && finished) {
        for (const auto& channel : fChannels) channel->UpdateRepository(n);
    }
    // Last: whoever sees the run over finds the headers written.
    fRunning = false;
}

bool SRProcess::LoadBlocks(ZTArray<const void*>* blocks, ZGRect* loadedBounds,
                           ZGRect* missingBounds, uint32_t channel, const ZGRect& pixelRect,
                           const ZGRect& mapRect, bool acceptMissing) const {
    const uint32_t levels = fLayout.GetLevelCount();
    const double f = fSetup.reductionFactor;
    // The level is the whole part of the logarithm, to the base of the factor, of map units per
    // pixel. With a factor of 4, 10240 units on 512 pixels are 20 per pixel, log 2.16, so level 2.
    // Below one unit per pixel the logarithm is negative and gives level 0.
    const double ratio = std::log(mapRect.Width() / pixelRect.Width()) / std::log(f);
    const uint32_t level =
        levels == 0 ? 0 : static_cast<uint32_t>(LowClampIndex(std::floor(ratio), levels - 1));
    const double width =
        std::pow(f, level) * (fSetup.firstBlockBounds.x1 - fSetup.firstBlockBounds.x0);
    const uint64_t count = fLayout.GetLevelBlockCount(level);
    const double origin = fSetup.firstBlockBounds.x0;
    // Rounding outwards takes in blocks the view only touches. With level blocks 1600 wide from 0,
    // a view from 2000 to 12240 gives 1.25 and 7.65, so first is 1, end is 8 and blocks 1 to 7
    // load.
    const uint64_t first = LowClampIndex(std::floor((mapRect.x0 - origin) / width), count);
    const uint64_t end = LowClampIndex(std::ceil((mapRect.x1 - origin) / width), count);
    return LoadLevelBlocks(blocks, loadedBounds, missingBounds, channel, level, first, end,
                           acceptMissing);
}

bool SRProcess::LoadBlocks(ZTArray<const void*>* blocks, ZGRect* loadedBounds,
                           ZGRect* missingBounds, uint32_t channel, uint32_t level, uint32_t first,
                           uint32_t end, bool acceptMissing) const {
    const uint32_t levels = fLayout.GetLevelCount();
    level = levels == 0 ? 0 : std::min(level, levels - 1);
    const uint32_t count = fLayout.GetLevelBlockCount(level);
    // first needs no limit: at or beyond end, LoadLevelBlocks returns false.
    return LoadLevelBlocks(blocks, loadedBounds, missingBounds, channel, level, first,
                           std::min(end, count), acceptMissing);
}

bool SRProcess::LoadLevelBlocks(ZTArray<const void*>* blocks, ZGRect* loadedBounds,
                                ZGRect* missingBounds, uint32_t channel, uint32_t level,
                                uint64_t first, uint64_t end, bool acceptMissing) const {
    blocks->clear();
    if (loadedBounds != nullptr) *loadedBounds = kZGNullRect;
    if (missingBounds != nullptr) *missingBounds = kZGNullRect;
    if (Thread().IsRunning() && !Thread().IsPaused()) return false;
    if (first >= end) return false;
    if (channel < fChannels.size()) {
        for (uint64_t i = first; i < end; ++i) {
            SRBlock* block = fChannels[channel]->GetBlock(level, static_cast<uint32_t>(i));
            const void* address = block != nullptr ? block->LoadRawBuffer() : nullptr;
            // Stopping at the first gap keeps the result contiguous. With acceptMissing a null
            // takes the place instead, so entry k is still block first + k.
            if (address == nullptr && !acceptMissing) break;
            blocks->push_back(address);
        }
    }
    const ZGRect& b = fSetup.firstBlockBounds;
    const double width =
        std::pow(static_cast<double>(fSetup.reductionFactor), level) * (b.x1 - b.x0);
    // With blocks 1600 wide from 0, first 1, end 8 and three loaded, stop is 4: loaded spans 1600
    // to 6400, missing 6400 to 12800, cut to the global bounds. Accepted nulls count as loaded
    // here.
    const uint64_t stop = first + blocks->size();
    if (loadedBounds != nullptr) {
        *loadedBounds = {b.x0 + first * width, b.y0, b.x0 + stop * width, b.y1};
    }
    if (missingBounds != nullptr) {
        ZGRect missing{
            std::max(b.x0 + stop * width, fGlobalBounds.x0), std::max(b.y0, fGlobalBounds.y0),
            std::min(b.x0 + end * width, fGlobalBounds.x1), std::min(b.y1, fGlobalBounds.y1)};
        *missingBounds = missing.IsEmpty() ? kZGNullRect : missing;
    }
    return !blocks->empty();
}
