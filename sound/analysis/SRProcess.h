#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/geometry/ZGRect.h"
#include "kernel/containers/ZTArray.h"
#include "kernel/text/ZKString.h"
#include "kernel/threads/ZKThreadClient.h"
#include "sound/analysis/SRBlockOffsetArray.h"
#include "sound/analysis/SRChannel.h"
#include "sound/analysis/SRProcessSetup.h"

class SRDataProvider;

// One analysis computed into a block pyramid of repository files (one per channel, named the
// repository name + "-%03u") on a worker thread that takes about half of one processor, for the
// data providers that want it. The first provider is the main one: its four computing
// operations fill the blocks. Analyses stored by an earlier run reopen without computing; an
// interrupted one resumes at its first missing level-0 block.
//
// Every operation but ThreadCallback runs on the main thread. The worker shares the running
// flag, the counts and the blocks without locks: readers bracket every block access with
// NeedAccessToBlocks and EndAccessToBlocks, which hold the worker between two steps.
class SRProcess : public ZKThreadClient {
public:
    // Joins the registry; the creator becomes the main provider.
    SRProcess(SRDataProvider* creator, const SRProcessSetup& setup, const ZKString& repositoryName);
    // Stops the process, closes the channels and leaves the registry.
    ~SRProcess() override;

    // Adds or removes a provider; a process that loses its last provider deletes itself. A main
    // provider that leaves stops the process first without hearing of it (it may be going
    // away); the next provider becomes the main one.
    void RetainForDataProvider(SRDataProvider* provider);
    void ReleaseForDataProvider(SRDataProvider* provider);
    bool IsMainDataProvider(const SRDataProvider* provider) const;

    // Opens the repository files and, in kSRProcessModeCompute, starts computing what is
    // missing (recreating every channel's file when one is not a valid match). Other modes only
    // open complete or partial files that exist. 0 also when running or complete already; on a
    // failure the status, with no channel left open.
    int StartProcess(SRProcessMode mode);
    // Stops the worker and records the progress in every header, so that the next start
    // resumes there.
    void StopProcess();
    // Joins a worker whose run has ended.
    void IdleProcess();

    // kSRProcessStateRunning while running; otherwise kSRProcessStateNone when runningOnly or
    // nothing is open, kSRProcessStateIncomplete or kSRProcessStateComplete.
    uint32_t GetProcessState(bool runningOnly) const;
    // computed / n; 0 when nothing is open.
    double GetProgress() const;
    double GetOccupiedMBytes() const;

    // Pauses the worker between two steps (true); EndAccessToBlocks lets it go on.
    bool NeedAccessToBlocks() const;
    void EndAccessToBlocks() const;

    // The block of the channel; null for a channel, level or index beyond the pyramid.
    SRBlock* GetBlock(uint32_t channel, uint32_t level, uint32_t index) const;
    // The stored blocks of the channel that cover mapRect at the level whose blocks are about
    // one pixel of pixelRect per cell: their addresses in order from the first needed one, up to
    // the first that is not stored (or on, with a null address, when acceptMissing); the map
    // bounds of the blocks returned and of those still missing (the null rectangle when none).
    // False, with an empty array, while the worker runs unpaused; whether an address came back
    // otherwise. The rectangles may be null.
    bool LoadBlocks(ZTArray<const void*>* blocks, ZGRect* loadedBounds, ZGRect* missingBounds,
                    uint32_t channel, const ZGRect& pixelRect, const ZGRect& mapRect,
                    bool acceptMissing) const;
    // The same for a level (capped at the last) and a range of its blocks (end capped at its
    // count).
    bool LoadBlocks(ZTArray<const void*>* blocks, ZGRect* loadedBounds, ZGRect* missingBounds,
                    uint32_t channel, uint32_t level, uint32_t first, uint32_t end,
                    bool acceptMissing) const;

    const SRProcessSetup& GetSetup() const { return fSetup; }
    const ZKString& GetRepositoryName() const { return fRepositoryName; }
    // The channels open (0 before the first start).
    uint32_t GetChannelCount() const { return static_cast<uint32_t>(fChannels.size()); }
    const SRBlockOffsetArray& GetLayout() const { return fLayout; }

    // One step of the worker: one level-0 block and the parents it completes.
    void ThreadCallback() override;

private:
    SRDataProvider* MainProvider() const { return fProviders.empty() ? nullptr : fProviders[0]; }
    // Stops the worker and, when a run was going, records its progress; told (when not null)
    // hears OnProcessEnd.
    void StopRun(SRDataProvider* told);
    // Starts the worker for a run that the main provider agreed to; failures clean up.
    int StartRun(bool fromScratch);
    // Drops every channel and clears the counts; returns status.
    int CleanUp(int status);
    // Level-0 block a into every channel.
    int ComputeLevel0(uint32_t a);
    // The parents that level-0 block a completes, and after the last level-0 block the last
    // parent of every level that it left incomplete.
    int ComputeReductions(uint32_t a);
    // Block index of the level in every channel that has it, from its f children.
    int ComputeParent(uint32_t level, uint64_t index);
    // Ends a run: the provider hears of it and, when the pyramid is complete, the headers say so.
    void EndRun(int status);
    // The blocks first … end − 1 of the level (both already capped) and their bounds.
    bool LoadLevelBlocks(ZTArray<const void*>* blocks, ZGRect* loadedBounds, ZGRect* missingBounds,
                         uint32_t channel, uint32_t level, uint64_t first, uint64_t end,
                         bool acceptMissing) const;

    SRProcessSetup fSetup;
    ZKString fRepositoryName;
    ZGRect fGlobalBounds;
    std::atomic<bool> fRunning{false};
    std::atomic<uint32_t> fLevel0InUse{0};
    std::atomic<uint32_t> fComputed{0};
    ZTArray<std::unique_ptr<SRChannel>> fChannels;
    SRBlockOffsetArray fLayout;
    ZTArray<SRDataProvider*> fProviders;
    // The worker's buffers, B zeroed bytes each: one per channel for level 0, one for parents.
    ZTArray<std::vector<uint8_t>> fLevel0Buffers;
    std::vector<uint8_t> fParentBuffer;
    uint64_t fBlockSize = 0;
};

// The registry of live processes, which it does not own.
class SRProcessMgr {
public:
    static SRProcessMgr sShared;

    void AddProcess(SRProcess* process) { fProcesses.push_back(process); }
    void RemoveProcess(SRProcess* process);
    // The first process of that repository name; null for none and for the empty name.
    SRProcess* GetProcessByRepFileName(const ZKString& name) const;

private:
    ZTArray<SRProcess*> fProcesses;
};
