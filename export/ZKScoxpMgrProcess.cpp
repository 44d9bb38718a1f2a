#include "export/ZKScoxpMgrProcess.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/documents/WKTreeHandler.h"
#include "export/ZKScoxpHelpers.h"
#include "kernel/system/ZKLogReason.h"
#include "kernel/system/ZKSys.h"
#include "objects/plugin/WKServices.h"
#include "sound/providers/WKProvider.h"
#include "sound/providers/WKProviderMgr.h"
#include "sound/writers/WKSoundFileWriter.h"
#include "sound/writers/WKSoundFileWriterLibLame.h"

namespace {

// The file's samples: 16-bit signed integers.
constexpr WKAudioPCMInfo kWrittenEncoding = 16;
// Sources of three channels or more, and every MP3, are written in stereo.
constexpr uint32_t kStereo = 2;
constexpr uint32_t kMinEncoderQuality = 1;
constexpr uint32_t kMaxEncoderQuality = 10;
// A mono source reaches both channels at 0.707; more source channels than written ones wrap.
// The longest the picture worker waits in one callback for a page to be handed off; a page or
// a stop wakes it sooner.
constexpr auto kPageWait = std::chrono::milliseconds(2);
// The picture worker's period: so short that it never pauses after writing a page. It is paced
// by the main thread's drawing instead, waiting for pages in its callback, and takes a processor
// only while pages wait to be written.
constexpr double kWritePeriod = 0.000001;
constexpr uint32_t kDistribution = WKGainMatrix::kWrap | WKGainMatrix::kMonoToPair;
// How long the sound worker sleeps in a callback that found its sound still loading.
constexpr double kLoadWaitMicroSec = 2000.0;

}  // namespace

// The base.

ZKScoxpMgrProcess::ZKScoxpMgrProcess(const ZKScoxpParam& param)
    : ZKThreadClient(kCpuShare), fParam(param) {}

void ZKScoxpMgrProcess::Fail(int status) {
    int expected = 0;
    // The system's reason is the failing thread's own, kept with the status it explains.
    const int err = ZKLogLastErrno();
    if (status != 0 &&
        fStatus.compare_exchange_strong(expected, status, std::memory_order_acq_rel)) {
        fSystemErrno.store(err, std::memory_order_release);
    }
}

std::unique_ptr<ZKScoxpMgrProcess> ZKScoxpMgrProcess::NewForBuildAndSaveImages(
    const ZKScoxpParam& param, const ZKFilePath& folder) {
    return std::make_unique<ZKScoxpMgrProcessBuildAndSaveImages>(param, folder);
}

std::unique_ptr<ZKScoxpMgrProcess> ZKScoxpMgrProcess::NewForBuildAndSaveSound(
    const ZKScoxpParam& param, const ZKFilePath& file) {
    return std::make_unique<ZKScoxpMgrProcessBuildAndSaveSound>(param, file);
}

// The picture worker.

ZKScoxpMgrProcessBuildAndSaveImages::ZKScoxpMgrProcessBuildAndSaveImages(const ZKScoxpParam& param,
                                                                         const ZKFilePath& folder)
    : ZKScoxpMgrProcess(param),
      fFolder(folder),
      fEncoder(&ZKScoxpMgrProcessBuildAndSaveImages::EncoderCallback, this, kCpuShare) {
    const bool images = fParam.Kind() == ZKScoxpParam::kKindImages;
    fExtension = (images ? fParam.ImageType() : fParam.MovieImgType()).FileExtension();
    fPageCount = fParam.PageCount();
    // Writes back to back while pictures wait; waits in its callback while none does.
    Thread().SetRealTimeMode(kWritePeriod);
    fEncoder.SetRealTimeMode(kWritePeriod);
}

ZKScoxpMgrProcessBuildAndSaveImages::~ZKScoxpMgrProcessBuildAndSaveImages() {
    ZKScoxpMgrProcessBuildAndSaveImages::Stop();
}

int ZKScoxpMgrProcessBuildAndSaveImages::Start() {
    fNextPage = 1;
    if (const int status = Thread().Start()) return status;
    const int status = fEncoder.Start();
    if (status != 0) Stop();
    return status;
}

void ZKScoxpMgrProcessBuildAndSaveImages::Stop() {
    {
        // Under the lock: a thread about to wait sees the request, or is woken by the signal.
        std::lock_guard<std::mutex> lock(fLock);
        fStopping = true;
    }
    fHandedOff.notify_all();
    fEncoder.Stop();
    Thread().Stop();
    std::lock_guard<std::mutex> lock(fLock);
    fStopping = false;
}

double ZKScoxpMgrProcessBuildAndSaveImages::Progress() const {
    if (fPageCount == 0) return 1.0;
    return static_cast<double>(PagesWritten()) / fPageCount;
}

ZKString ZKScoxpMgrProcessBuildAndSaveImages::GetMessage() const {
    return ZKString(WKLocaleGetString("Exporting Images..."));
}

void ZKScoxpMgrProcessBuildAndSaveImages::MainThreadStep() {
    if (IsDone() || Status() != 0) return;
    {
        std::lock_guard<std::mutex> lock(fLock);
        if (fAllDrawn || fHandOff.size() >= kHandOffPages) return;
    }
    // The tree is read here, on the main thread, as it is now: never a node the document may
    // have deleted since the job was made, never a document that was closed.
    const WKDocument* document = WKDocumentMgr::sShared.GetDocumentByID(fParam.DocumentID());
    if (document == nullptr) {
        Fail(kZKScoxpErrProcess);
        fHandedOff.notify_all();
        return;
    }
    bool last = fNextPage >= fPageCount;
    Page page;
    if (fNextPage <= fPageCount) {
        fParam.SetMasterLayerNode(document->TreeHandler().GetNodeMasterLayer());
        page.number = fNextPage;
        page.pixels = ZKScoxpHelpers::BuildOnePixels(fParam, fNextPage);
        ++fNextPage;
        if (page.pixels.IsEmpty()) {
            Fail(kZKScoxpErrImageBuild);
            fHandedOff.notify_all();
            return;
        }
    }
    {
        std::lock_guard<std::mutex> lock(fLock);
        if (page.number != 0) fHandOff.push_back(std::move(page));
        fAllDrawn = last;
    }
    fHandedOff.notify_all();
}

void ZKScoxpMgrProcessBuildAndSaveImages::ThreadCallback() {
    WriteNextPage();
}

void ZKScoxpMgrProcessBuildAndSaveImages::EncoderCallback(void* self) {
    static_cast<ZKScoxpMgrProcessBuildAndSaveImages*>(self)->WriteNextPage();
}

void ZKScoxpMgrProcessBuildAndSaveImages::WriteNextPage() {
    Page page;
    {
        std::unique_lock<std::mutex> lock(fLock);
        if (IsDone()) {
            // Nothing more to write: the thread waits to be stopped rather than spin, as its
            // period never pauses it.
            fHandedOff.wait_for(lock, kPageWait, [this] { return fStopping; });
            return;
        }
        const auto finished = [this] { return Status() != 0 || (fHandOff.empty() && fAllDrawn); };
        // Done only once the other thread's page is written too: then the files are complete.
        fHandedOff.wait_for(lock, kPageWait, [&] {
            return fStopping || (finished() ? fWriting == 0 : !fHandOff.empty());
        });
        if (finished()) {
            if (fWriting == 0) SetDone();
            return;
        }
        if (fHandOff.empty()) return;
        page = std::move(fHandOff.front());
        fHandOff.pop_front();
        ++fWriting;
    }
    const int status = ZKScoxpHelpers::SavePixels(
        ZKScoxpHelpers::GetOneImageFileName(fFolder, fExtension, page.number), fParam,
        page.pixels);
    if (status == 0) fWritten.fetch_add(1, std::memory_order_acq_rel);
    {
        std::lock_guard<std::mutex> lock(fLock);
        Fail(status);
        --fWriting;
        if (fWriting == 0 && (Status() != 0 || (fHandOff.empty() && fAllDrawn))) SetDone();
    }
    fHandedOff.notify_all();
}

// The sound worker.

int32_t ZKScoxpMgrProcessBuildAndSaveSound::EncoderQualityOf(uint32_t quality) {
    const double q = std::floor(quality * 0.1 + 0.5);
    return static_cast<int32_t>(std::clamp(q, static_cast<double>(kMinEncoderQuality),
                                           static_cast<double>(kMaxEncoderQuality)));
}

ZKScoxpMgrProcessBuildAndSaveSound::ZKScoxpMgrProcessBuildAndSaveSound(const ZKScoxpParam& param,
                                                                       const ZKFilePath& file)
    : ZKScoxpMgrProcess(param), fFile(file) {}

ZKScoxpMgrProcessBuildAndSaveSound::~ZKScoxpMgrProcessBuildAndSaveSound() {
    Stop();
}

int ZKScoxpMgrProcessBuildAndSaveSound::Start() {
    // The provider is looked up again rather than taken from the job: the job may be older than
    // a purge of its sound.
    WKProvider* provider = nullptr;
    int refused = 0;
    if (fParam.InputSoundUsed()) {
        provider = WKProviderMgr::sShared.GetProviderByID(fParam.ProviderID());
        // The sound as its file holds it now: read again since the job measured it, it is not
        // the sound the pages were drawn for.
        if (provider != nullptr) WKProviderMgr::sShared.FollowFileOnDisk(provider);
        const WKAudioFileInfo* info = provider != nullptr ? &provider->GetFileInfo() : nullptr;
        if (info == nullptr || provider->GetError() != WKProvider::kErrorNone || !info->valid ||
            info->channelCount == 0 || info->channelCount > WKProvider::kMaxChannels) {
            refused = kZKScoxpErrSoundUnreadable;
        } else if (provider->GetDescriptionStamp() != fParam.InputSoundStamp()) {
            refused = kZKScoxpErrSoundChanged;
        }
    }
    if (refused != 0) {
        Fail(refused);
        SetDone();
        return refused;
    }
    if (provider != nullptr) {
        const WKAudioFileInfo& info = provider->GetFileInfo();
        provider->Hold();
        fHeld = true;
        fProviderID = provider->GetID();
        fProviderStamp = provider->GetDescriptionStamp();
        // A sound described again waits for its load, which starts here if nothing started it.
        if (provider->GetLoadState() == WKProvider::kLoadToDo) {
            WKProviderMgr::sShared.LoadAllProvidersSoundFile(kWKLoadModeNow);
        }
        fSourceChannels = info.channelCount;
        fSourceRate = info.sampleRate;
        const WKAudioFormat& format = fParam.MovieSndType().AudioFormat();
        const bool mp3 = format == kZKScoxpSoundTypeMP3.AudioFormat();
        const uint32_t channels = fSourceChannels >= 3 || mp3 ? kStereo : fSourceChannels;
        fJointStereo = fSourceChannels <= 2;
        fWriteInfo.SetupForWrite(format, channels, fSourceRate, kWrittenEncoding, 0.0);
        fQuality = EncoderQualityOf(fParam.MovieSndQuality());
        fStartFrame = static_cast<uint64_t>(std::max(0.0, fParam.GlobalTimeBeg() * fSourceRate));
        fTotalFrames = static_cast<uint64_t>(std::max(0.0, fParam.GlobalDuration() * fSourceRate));
    } else {
        fWriteInfo.SetupForWrite(kZKScoxpSoundTypeMP3.AudioFormat(), kSilenceChannels,
                                 kSilenceRate, kWrittenEncoding, 0.0);
        fQuality = kMinEncoderQuality;
        fJointStereo = true;
        fStartFrame = 0;
        fTotalFrames = static_cast<uint64_t>(std::max(0.0, fParam.GlobalDuration() * kSilenceRate));
    }
    fWrittenFrames.store(0, std::memory_order_release);
    fAllWritten.store(false, std::memory_order_release);

    int status = kZKScoxpErrProcess;
    if (fWriteInfo.valid != 0) fWriter = WKSoundFileWriter::New(fFile, fWriteInfo);
    const uint32_t written = fWriteInfo.channelCount;
    if (fWriter != nullptr) {
        fWriter->SetMoreOption(WKSoundFileWriterLibLame::kOptionQuality, fQuality);
        fWriter->SetMoreOption(WKSoundFileWriterLibLame::kOptionJointStereo, fJointStereo ? 1 : 0);
        // Every buffer is made here, once: the worker's blocks allocate nothing.
        fInterleaved.assign(static_cast<size_t>(written) * kBlockFrames, 0.0);
        // Allocate only reserves the gains: SetSize makes the coefficients that the pattern
        // fills and the blocks read, zeros where it routes nothing.
        const bool buffers =
            fSourceChannels == 0 ||
            (fSource.AllocateClean(fSourceChannels, kBlockFrames, fSourceRate) &&
             fGains.Allocate(written, fSourceChannels) &&
             fGains.SetSize(written, fSourceChannels));
        if (buffers) {
            // Channel for channel when the counts agree: a mono file keeps its level.
            if (fSourceChannels != 0) {
                fGains.DistributeDiagonal(fSourceChannels == written ? 0 : kDistribution, 0);
            }
            status = fWriter->Open();
        }
    }
    if (status != 0) {
        Fail(status);
        fWriter.reset();
        ReleaseProvider();
        SetDone();
        return status;
    }
    const int started = Thread().Start();
    if (started != 0) {
        Fail(started);
        CloseWriter();
        ReleaseProvider();
        SetDone();
    }
    return started;
}

void ZKScoxpMgrProcessBuildAndSaveSound::Stop() {
    Thread().Stop();
    CloseWriter();
    ReleaseProvider();
}

void ZKScoxpMgrProcessBuildAndSaveSound::CloseWriter() {
    if (fWriter == nullptr) return;
    Fail(fWriter->Close());
    fWriter.reset();
}

void ZKScoxpMgrProcessBuildAndSaveSound::ReleaseProvider() {
    if (!fHeld) return;
    fHeld = false;
    if (WKProvider* provider = WKProviderMgr::sShared.GetProviderByID(fProviderID)) {
        provider->Unhold();
    }
}

void ZKScoxpMgrProcessBuildAndSaveSound::MainThreadStep() {
    if (IsDone()) return;
    // Read before the look: a look after the last block has seen the file that block was read
    // from.
    const bool finished = fAllWritten.load(std::memory_order_acquire);
    WKProvider* provider =
        fSourceChannels != 0 ? WKProviderMgr::sShared.GetProviderByID(fProviderID) : nullptr;
    if (provider != nullptr) WKProviderMgr::sShared.FollowFileOnDisk(provider);
    if (!finished) return;
    if (fSourceChannels != 0 && !IsSoundAsStarted(provider)) Fail(kZKScoxpErrSoundChanged);
    SetDone();
}

double ZKScoxpMgrProcessBuildAndSaveSound::Progress() const {
    if (fTotalFrames == 0) return 1.0;
    return static_cast<double>(fWrittenFrames.load(std::memory_order_acquire)) / fTotalFrames;
}

ZKString ZKScoxpMgrProcessBuildAndSaveSound::GetMessage() const {
    return ZKString(WKLocaleGetString("Exporting Sound..."));
}

bool ZKScoxpMgrProcessBuildAndSaveSound::IsSoundAsStarted(const WKProvider* provider) const {
    return provider != nullptr && provider->GetDescriptionStamp() == fProviderStamp &&
           provider->GetError() == WKProvider::kErrorNone && !provider->HasFailedRead();
}

ZKScoxpMgrProcessBuildAndSaveSound::BlockRead ZKScoxpMgrProcessBuildAndSaveSound::ReadBlock(
    uint64_t n) {
    if (fSourceChannels == 0) return kBlockSilence;
    WKProvider* provider = WKProviderMgr::sShared.EnterProviderByID(fProviderID);
    if (provider == nullptr) return kBlockFailed;
    BlockRead result = kBlockFailed;
    const uint64_t position = fStartFrame + fWrittenFrames.load(std::memory_order_relaxed);
    if (!IsSoundAsStarted(provider)) {
        result = kBlockFailed;
    } else if (!provider->IsSoundDataCompletelyAvailable()) {
        result = kBlockWait;
    } else if (position >= provider->GetFileInfo().frameCount) {
        // The job lasts longer than the sound: its remaining time is silent.
        result = kBlockSilence;
    } else if (fSource.StackWorkingSubRange(0, n)) {
        uint64_t copied = 0;
        const bool read =
            provider->CopySampleBuffer(fSource, WKProvider::kAllChannels, WKProvider::kAllChannels,
                                       static_cast<int64_t>(position), true, &copied);
        fSource.UnstackWorkingSubRange();
        result = read ? kBlockRead : kBlockFailed;
    }
    WKProviderMgr::sShared.LeaveProvider(provider);
    if (result != kBlockRead) return result;
    const uint32_t written = fWriteInfo.channelCount;
    std::fill_n(fInterleaved.begin(), static_cast<size_t>(written) * n, 0.0);
    for (uint32_t column = 0; column < fSourceChannels; ++column) {
        const double* samples = fSource.SamplePtrConst(column, 0);
        for (uint32_t row = 0; row < written; ++row) {
            const double gain = fGains.GetCoeff(row, column);
            if (gain == 0.0) continue;
            double* out = fInterleaved.data() + row;
            for (uint64_t frame = 0; frame < n; ++frame) out[frame * written] += gain * samples[frame];
        }
    }
    return kBlockRead;
}

void ZKScoxpMgrProcessBuildAndSaveSound::ThreadCallback() {
    if (IsDone() || fAllWritten.load(std::memory_order_acquire)) return;
    const uint64_t written = fWrittenFrames.load(std::memory_order_relaxed);
    if (Status() != 0) {
        CloseWriter();
        SetDone();
        return;
    }
    if (written >= fTotalFrames) {
        // The writer reports a short file only when it closes: its result is the export's. The
        // main thread's next look at the sound's file ends the worker.
        CloseWriter();
        fAllWritten.store(true, std::memory_order_release);
        return;
    }
    const uint64_t n = std::min(fTotalFrames - written, kBlockFrames);
    switch (ReadBlock(n)) {
        case kBlockRead:
            break;
        case kBlockSilence:
            std::fill_n(fInterleaved.begin(), static_cast<size_t>(fWriteInfo.channelCount) * n,
                        0.0);
            break;
        case kBlockWait:
            ZKSys::SleepMicroSec(kLoadWaitMicroSec);
            return;
        case kBlockFailed:
            Fail(kZKScoxpErrSoundChanged);
            CloseWriter();
            SetDone();
            return;
    }
    const int status = fWriter->WriteNextFrames(fInterleaved.data(), n);
    if (status != 0) {
        Fail(status);
        CloseWriter();
        SetDone();
        return;
    }
    fWrittenFrames.store(written + n, std::memory_order_release);
}
