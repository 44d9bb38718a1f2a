#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "export/ZKScoxpParam.h"
#include "graphics/low/ZGImagePixels.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/text/ZKString.h"
#include "kernel/threads/ZKThreadClient.h"
#include "sound/buffers/WTSampleBuffer.h"
#include "sound/descriptions/WKAudioFileInfo.h"
#include "sound/signal/WKGainMatrix.h"

class WKProvider;
class WKSoundFileWriter;

// A status that a worker gives when its document went away or its sound could not be written.
inline constexpr int kZKScoxpErrProcess = -1;
// The Score's sound file cannot be read (it is missing, or no reader takes it): a movie would
// carry silence in its place.
inline constexpr int kZKScoxpErrSoundUnreadable = -488;
// The Score's sound file changed on disk during the export (rewritten, cut, replaced or removed
// by another program): what was written is not the sound the pages show.
inline constexpr int kZKScoxpErrSoundChanged = -487;

// An export's long work, one piece at a time on a worker thread of its own, queued and polled by
// the export manager. Start, Stop, Progress, GetMessage, MainThreadStep and deletion run on the
// main thread; ThreadCallback on the worker. The status and the done flag are published with
// release and read with acquire: once done is seen the status is final and the worker's files
// are complete.
class ZKScoxpMgrProcess : public ZKThreadClient {
public:
    // The share of a processor the worker asks for: it sleeps about as long as it worked.
    static constexpr double kCpuShare = 0.5;

    ~ZKScoxpMgrProcess() override = default;

    // A picture worker writing the job's pages into the folder, and a sound worker writing the
    // job's sound (or silence) to the file; the caller owns them.
    static std::unique_ptr<ZKScoxpMgrProcess> NewForBuildAndSaveImages(const ZKScoxpParam& param,
                                                                       const ZKFilePath& folder);
    static std::unique_ptr<ZKScoxpMgrProcess> NewForBuildAndSaveSound(const ZKScoxpParam& param,
                                                                      const ZKFilePath& file);

    // 0, or the failing status; a thread that cannot be made gives ZKThread::Start's status.
    virtual int Start() = 0;
    // Stops the thread (waiting for a running callback) and releases what the worker holds.
    virtual void Stop() = 0;
    // The fraction done.
    virtual double Progress() const = 0;
    // The progress window's text.
    virtual ZKString GetMessage() const = 0;
    // The part of the work that must run on the main thread (drawing the document), called by
    // the manager on every pass; nothing by default.
    virtual void MainThreadStep() {}

    const ZKScoxpParam& Param() const { return fParam; }
    int Status() const { return fStatus.load(std::memory_order_acquire); }
    // The errno that the failing thread logged with the first failure (ZKLogLastErrno), for the
    // alert's words; 0 without a failure or without a reason of the system's.
    int SystemErrno() const { return fSystemErrno.load(std::memory_order_acquire); }
    bool IsDone() const { return fDone.load(std::memory_order_acquire); }

protected:
    explicit ZKScoxpMgrProcess(const ZKScoxpParam& param);

    // Keeps the first failure: a later status never hides it.
    void Fail(int status);
    void SetDone() { fDone.store(true, std::memory_order_release); }

    ZKScoxpParam fParam;

private:
    std::atomic<int> fStatus{0};
    std::atomic<int> fSystemErrno{0};
    std::atomic<bool> fDone{false};
};

// Writes a job's pages as numbered pictures. The document is drawn on the main thread, by
// MainThreadStep, from the master layer its tree has at that moment and only while the document
// is open, into a hand-off of at most kHandOffPages pictures; the worker thread and a second
// encoding thread only encode and write them, each its own pages. A closed document ends the
// worker with kZKScoxpErrProcess. The worker is done once every page taken was written or
// failed.
class ZKScoxpMgrProcessBuildAndSaveImages : public ZKScoxpMgrProcess {
public:
    // Pictures drawn and waiting to be taken by an encoding thread.
    static constexpr size_t kHandOffPages = 2;

    ZKScoxpMgrProcessBuildAndSaveImages(const ZKScoxpParam& param, const ZKFilePath& folder);
    ~ZKScoxpMgrProcessBuildAndSaveImages() override;

    void ThreadCallback() override;
    int Start() override;
    void Stop() override;
    // Pages written ÷ pages.
    double Progress() const override;
    ZKString GetMessage() const override;
    void MainThreadStep() override;

    uint32_t PagesWritten() const { return fWritten.load(std::memory_order_acquire); }

private:
    struct Page {
        uint32_t number = 0;
        ZGImagePixels pixels;
    };

    // One piece of either encoding thread's work: waits a little for a page, then writes it.
    void WriteNextPage();
    static void EncoderCallback(void* self);

    ZKFilePath fFolder;
    ZKString fExtension;
    uint32_t fPageCount = 0;
    // Main thread only: the next page to draw.
    uint32_t fNextPage = 1;
    std::mutex fLock;
    // Signalled when a page is handed off, the last one was drawn, or the worker must stop.
    std::condition_variable fHandedOff;
    // Under fLock: the pages drawn and not yet written, and whether the last one was drawn.
    std::deque<Page> fHandOff;
    bool fAllDrawn = false;
    // Under fLock: Stop is waiting for the worker to leave its callback.
    bool fStopping = false;
    // Under fLock: pages taken from the hand-off and not yet written or failed.
    uint32_t fWriting = 0;
    std::atomic<uint32_t> fWritten{0};
    // Encoding takes about ten times as long as drawing a page: a second thread shares it, so
    // that a series takes about half as long on two processors.
    ZKThread fEncoder;
};

// Writes a job's sound, or silence as long as the job when the job has no sound, block by block.
// The buffers are made once by Start; the provider is held from Start to Stop and read between
// the provider manager's EnterProviderByID and LeaveProvider, so that a purge or a replacement of
// the sound never meets a copy. Past the sound's end the job's remaining time is silence; silence
// never stands in for the sound itself: a sound that cannot be read when the worker starts fails
// it with kZKScoxpErrSoundUnreadable, and one that is gone, described again (its file changed on
// disk: the main thread looks at the file on every pass, MainThreadStep, and reads it again) or
// whose read fails (its mapped file cut) fails it with kZKScoxpErrSoundChanged. While a sound
// still loads, the worker waits for it. The writer is closed after the last block, by the
// worker; the worker is done once the main thread's next pass found the file unchanged after
// that last block. The writer's result is the status.
class ZKScoxpMgrProcessBuildAndSaveSound : public ZKScoxpMgrProcess {
public:
    static constexpr uint64_t kBlockFrames = 4096;
    // The silence written without a sound: stereo MP3 at 44100 Hz.
    static constexpr double kSilenceRate = 44100.0;
    static constexpr uint32_t kSilenceChannels = 2;

    ZKScoxpMgrProcessBuildAndSaveSound(const ZKScoxpParam& param, const ZKFilePath& file);
    ~ZKScoxpMgrProcessBuildAndSaveSound() override;

    void ThreadCallback() override;
    // Looks at the sound's file on disk (WKProviderMgr::FollowFileOnDisk); once every block is
    // written, fails the worker when the sound was described again since Start, else ends it.
    void MainThreadStep() override;
    int Start() override;
    void Stop() override;
    double Progress() const override;
    ZKString GetMessage() const override;

    // What Start chose: the file's description, the encoder quality, joint stereo, the frames,
    // the gains.
    const WKAudioFileInfo& WriteInfo() const { return fWriteInfo; }
    int32_t EncoderQuality() const { return fQuality; }
    bool JointStereo() const { return fJointStereo; }
    uint64_t StartFrame() const { return fStartFrame; }
    uint64_t TotalFrames() const { return fTotalFrames; }
    // Source channel (column) to written channel (row); empty without a source.
    const WKGainMatrix& Gains() const { return fGains; }

    // The encoder quality 1..10 of a sound quality 1..100.
    static int32_t EncoderQualityOf(uint32_t quality);

private:
    // What the next block of the source gave.
    enum BlockRead { kBlockRead, kBlockSilence, kBlockWait, kBlockFailed };
    // Reads the next n frames of the source into the interleaved buffer: read; silence past the
    // sound's end or without a source; wait while the sound loads; failed when the provider is
    // gone, in error, described again since Start, or its copy fails.
    BlockRead ReadBlock(uint64_t n);
    // Whether the provider is the one Start took, as described then and without a failed read.
    bool IsSoundAsStarted(const WKProvider* provider) const;
    void CloseWriter();
    void ReleaseProvider();

    ZKFilePath fFile;
    WKProviderID fProviderID = 0;
    uint32_t fProviderStamp = 0;
    bool fHeld = false;
    // Set by the worker once every block is written and the writer closed.
    std::atomic<bool> fAllWritten{false};
    uint32_t fSourceChannels = 0;
    double fSourceRate = 0.0;
    std::unique_ptr<WKSoundFileWriter> fWriter;
    WKAudioFileInfo fWriteInfo;
    int32_t fQuality = 1;
    bool fJointStereo = true;
    uint64_t fStartFrame = 0;
    uint64_t fTotalFrames = 0;
    std::atomic<uint64_t> fWrittenFrames{0};
    WTSampleBuffer<double> fSource;
    std::vector<double> fInterleaved;
    WKGainMatrix fGains;
};
