#pragma once

#include <cstdint>

#include "graphics/geometry/ZGRect.h"
#include "kernel/containers/ZTArray.h"
#include "kernel/text/ZKString.h"
#include "sound/analysis/SRProcessSetup.h"

class SRProcess;

// The abstract base through which analysis code obtains an analysis: it names the analysis (a
// set-up and a repository name), starts and stops its computation, follows its progress and
// reads its blocks. Providers that name the same repository file share one process; the first
// is its main provider, whose four computing operations the process calls on its worker. Used
// on the main thread. A concrete provider stops its process in its own destructor (StopProcess
// or SetNoProcess), while the operations the worker calls still exist.
class SRDataProvider {
public:
    SRDataProvider() = default;
    // Releases the process, which a main provider stops first (recording its progress).
    virtual ~SRDataProvider();
    SRDataProvider(const SRDataProvider&) = delete;
    SRDataProvider& operator=(const SRDataProvider&) = delete;

    // Before the worker starts: fromScratch when the repository files were just created, false
    // when resuming. A non-zero status cancels the start.
    virtual int OnProcessStart(bool fromScratch) = 0;
    // On the worker: fills each channel's buffer (zeroed, the block memory size at least) with
    // level-0 block index. Non-zero stops the process.
    virtual int ComputeBlockLevel0(const ZTArray<void*>& buffers, uint32_t index) = 0;
    // On the worker: fills the zeroed parent from its f children in order (null where a child
    // does not exist or is not stored); once per channel and parent. Non-zero stops the process.
    virtual int ComputeBlockLevelN(void* parent, const ZTArray<const void*>& children) = 0;
    // On the worker whenever a run ends (finished: every level-0 block is stored), and on the
    // main thread when a running process is stopped.
    virtual void OnProcessEnd(bool finished) = 0;

    // Binds the provider to the analysis of that name: 0 and nothing changes when its process
    // already has the name; otherwise the current process is released (stopped first when this
    // is its main provider). The empty name leaves no process. A live process of that name is
    // shared when its set-up is equal, else −1 and no process. Without one, a new process is made
    // with this provider as its main one; −1 for an invalid set-up, 0 without a process for the
    // null one. −1 also for a name that cannot name a file in the repository folder (a "/" or a
    // control character, a leading ".", more than 255 bytes with the channel suffix).
    int SetupProcess(const SRProcessSetup& setup, const ZKString& repositoryName);
    // Releases the process.
    void SetNoProcess() { SetupProcess(kSRNullProcessSetup, ZKString()); }
    // −1 without a process, else the process's StartProcess.
    int StartProcess(SRProcessMode mode);
    void StopProcess();
    // On the main provider only: joins a worker whose run has ended.
    void IdleProcess();

    // Each 0, false or empty without a process.
    bool IsProcessSetupOk() const { return fProcess != nullptr; }
    bool IsProcessRunning() const;
    bool IsProcessFinished() const;
    uint32_t GetProcessState(bool runningOnly) const;
    double GetOccupiedMBytes() const;
    double GetProgress() const;
    // The channels open (0 before the first start).
    uint32_t ChannelCount() const;
    uint32_t BlockLevelCount() const;
    // 0 for a level beyond the pyramid.
    uint32_t BlockCountAtLevel(uint32_t level) const;
    uint32_t BlockMemorySize() const;
    uint32_t BlockCtxWidth() const;
    uint32_t BlockCtxHeight() const;

    // False without a process; else pauses the worker and returns true. EndAccessToBlocks lets
    // it go on. Any provider of the process may call them.
    bool NeedAccessToBlocks() const;
    void EndAccessToBlocks() const;
    // SRProcess::LoadBlocks; false and an empty array without a process.
    bool LoadBlocks(ZTArray<const void*>* blocks, ZGRect* loadedBounds, ZGRect* missingBounds,
                    uint32_t channel, const ZGRect& pixelRect, const ZGRect& mapRect,
                    bool acceptMissing) const;
    bool LoadBlocks(ZTArray<const void*>* blocks, ZGRect* loadedBounds, ZGRect* missingBounds,
                    uint32_t channel, uint32_t level, uint32_t first, uint32_t end,
                    bool acceptMissing) const;

    // "ZONOS-a-b", with "-c" when c is not empty; empty when a or b is.
    static ZKString BuildRepositoryFileNameString(const ZKString& a, const ZKString& b,
                                                  const ZKString& c);

    SRProcess* GetProcess() const { return fProcess; }

private:
    // Leaves the current process, stopping it first when this is its main provider.
    void ReleaseProcess();

    SRProcess* fProcess = nullptr;
};
