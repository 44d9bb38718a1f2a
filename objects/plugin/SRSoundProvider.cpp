/*
 * Stands for one sound by an identifier from the kernel host table and forwards each question
 * about it to that table. Opening a path sets the identifier and a snapshot of the description,
 * path and texts; the loading state is never kept, but asked for again at each call. An identifier
 * of 0 means no provider, and the methods that use it test it before they call an entry. Reading
 * does not wait: while a sound loads, the caller waits for readiness first, then copies frames.
 */
#include "objects/plugin/SRSoundProvider.h"

#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKSys.h"
#include "objects/plugin/WKServices.h"
#include "objects/plugin/ZKInterfaceRecord.h"
#include "objects/plugin/ZKObjectsStatus.h"

namespace {

// Shared by all the objects, so a replacement changes the wait of each of them.
void (*sWaitSleep)(double) = &ZKSys::SleepMicroSec;

const ZKKernelHostTable* Table() {
    return gZKWrap;
}

// The entry's result is a success flag and not a status: 0 means that nothing was copied. With a
// null entry *frameCount keeps the requested count; otherwise it takes what the entry wrote, on
// failure too.
template <typename T>
int CopyFrames(SRSoundProvider::CopyEntry<T> entry, unsigned int id, T* destination,
               uint32_t* frameCount, uint64_t firstFrame) {
    if (entry == nullptr) return 0;
    unsigned int count = *frameCount;
    const int copied = entry(id, destination, &count, firstFrame);
    *frameCount = count;
    return copied;
}

}  // namespace

void SRSoundProvider::SetWaitSleep(void (*sleep)(double microseconds)) {
    sWaitSleep = sleep != nullptr ? sleep : &ZKSys::SleepMicroSec;
}

SRSoundProvider::SRSoundProvider(const ZKFilePath& path) {
    // The domain must be selected before the text is looked up, and it stays selected when the
    // constructor returns.
    WKLocaleSetDomain("Application");
    const ZKString noSound = WKLocaleGetString("No Sound");
    fDisplayName = noSound;
    for (ZKString& text : fStatus) text = noSound;
    OpenProvider(path);
}

void SRSoundProvider::OpenProvider(const ZKFilePath& path) {
    // After a success fPath is the path that the table gave back, which is what a new path is
    // compared with. After a failure it is the path as given, so asking again for that same path
    // does not try again.
    if (path == fPath) return;
    const ZKKernelHostTable* table = Table();
    fID = table != nullptr && table->openProvider != nullptr ? table->openProvider(path) : 0;
    const ZKString shortName = path.ShortFileName();
    fShortName = shortName;
    fDisplayName = shortName;
    // A non-zero fID proves that table is not null, so only the entry needs a test.
    if (fID != 0 && table->getStatusInfos != nullptr &&
        table->getStatusInfos(fID, &fInfo, &fPath, &fStatus[0], &fStatus[1], &fStatus[2]) == 0) {
        return;
    }
    // No provider, or it went between the two entries.
    fID = 0;
    fInfo.Clear();
    fPath = path;
    for (ZKString& text : fStatus) text = shortName;
}

SRAudioInfo SRSoundProvider::ReadSoundInfo(const ZKFilePath& path) {
    SRAudioInfo info;
    const ZKKernelHostTable* table = Table();
    if (table != nullptr && table->readSoundInfo != nullptr) table->readSoundInfo(path, &info);
    return info;
}

int SRSoundProvider::NotOpened() const {
    return ZKLogError(kSRErrSoundNotOpened, "The sound-file \"%s\" is not opened", fPath.c_str());
}

int SRSoundProvider::LoadSoundSync() {
    const ZKKernelHostTable* table = Table();
    if (fID == 0 || table == nullptr || table->loadSoundSync == nullptr) return NotOpened();
    return table->loadSoundSync(fID);
}

ZKString SRSoundProvider::GetSoundFileChecksumUUID() const {
    ZKString uuid;
    const ZKKernelHostTable* table = Table();
    if (fID != 0 && table != nullptr && table->getSoundFileChecksumUUID != nullptr) {
        table->getSoundFileChecksumUUID(fID, &uuid);
    }
    return uuid;
}

// Each failure gives the default answer, whose state 0 is also kStateToLoad. A caller that must
// tell "no provider" from "not loaded yet" has to look at status, as IsOpened does.
SRSoundProvider::StateAnswer SRSoundProvider::AskState() const {
    StateAnswer answer;
    const ZKKernelHostTable* table = Table();
    if (fID == 0 || table == nullptr || table->getState == nullptr) return answer;
    unsigned int state = 0;
    unsigned long long frames = 0;
    double progress = 0.0;
    if (table->getState(fID, &state, &frames, &progress) != 0) return answer;
    return StateAnswer{0, state, frames, progress};
}

uint32_t SRSoundProvider::LoadingState() const {
    return AskState().state;
}

uint64_t SRSoundProvider::LoadingFrameCount() const {
    return AskState().frames;
}

double SRSoundProvider::LoadingProgress() const {
    return AskState().progress;
}

bool SRSoundProvider::IsOpened() const {
    const StateAnswer answer = AskState();
    return answer.status == 0 && answer.state != kStateError;
}

int SRSoundProvider::CheckIfOpened() const {
    return IsOpened() ? 0 : NotOpened();
}

int SRSoundProvider::IsReadyForReadFrames(bool* ready, uint32_t frameCount,
                                          uint64_t firstFrame) const {
    *ready = false;
    // One answer supplies both state and frame count, so the two belong to the same moment;
    // LoadingState followed by LoadingFrameCount would ask twice.
    const StateAnswer answer = AskState();
    if (answer.status != 0) return kSRErrSoundNotOpened;
    const uint64_t loaded = answer.frames;
    switch (answer.state) {
        case kStateToLoad:
            return 0;
        // With 300000 frames loaded and 4096 wanted, the limit is 300000 − 262144 − 4096 = 33760:
        // first frame 33759 is ready, 33760 is not. The first test keeps that subtraction from
        // going below zero, so up to 266240 loaded frames nothing is ready.
        case kStateLoading:
            // Compared as a difference, so that a first frame near 2^64 cannot wrap round.
            *ready = loaded > kReadyMarginFrames + frameCount &&
                     firstFrame < loaded - kReadyMarginFrames - frameCount;
            return 0;
        // The frames within the last margin become ready only here. The range is not compared with
        // the sound's length, so a request past the end is ready too.
        case kStateRead:
        case kStateDone:
            *ready = true;
            return 0;
        default:
            return kSRErrSoundNotOpened;
    }
}

int SRSoundProvider::WaitBeforeReadFramesIfNecessary(uint32_t frameCount,
                                                     uint64_t firstFrame) const {
    for (uint32_t i = 0; i < kWaitTries; ++i) {
        bool ready = false;
        if (const int status = IsReadyForReadFrames(&ready, frameCount, firstFrame)) return status;
        if (ready) return 0;
        // Nothing here starts a load, so a sound left in state 0 takes all 50 sleeps of 0.1 s. The
        // last sleep is followed by the time-out, not by another question.
        sWaitSleep(kWaitSleepMicroSec);
    }
    return ZKLogError(kSRErrSoundTimeOut, "Time-out waiting sound-file \"%s\"", fPath.c_str());
}

template <typename T>
int SRSoundProvider::ReadFrames(CopyEntry<T> entry, T* destination, uint32_t* frameCount,
                                uint64_t firstFrame) const {
    if (fID == 0 || Table() == nullptr) return NotOpened();
    // A table that lacks the copy entry ends here as "can't read", while a missing table was
    // already answered as "not opened".
    if (CopyFrames(entry, fID, destination, frameCount, firstFrame) != 0) return 0;
    return ZKLogError(kSRErrSoundCantRead, "Can't read sound-file \"%s\"", fPath.c_str());
}

int SRSoundProvider::ReadFramesAsFloat32(float* destination, uint32_t* frameCount,
                                         uint64_t firstFrame) const {
    const ZKKernelHostTable* table = Table();
    return ReadFrames(table != nullptr ? table->copySampleBufferFloat32 : nullptr, destination,
                      frameCount, firstFrame);
}

int SRSoundProvider::ReadFramesAsFloat64(double* destination, uint32_t* frameCount,
                                         uint64_t firstFrame) const {
    const ZKKernelHostTable* table = Table();
    return ReadFrames(table != nullptr ? table->copySampleBufferFloat64 : nullptr, destination,
                      frameCount, firstFrame);
}
