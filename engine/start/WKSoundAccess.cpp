/*
 * Turns calls that name a sound provider by number into calls on the provider object itself. Each
 * entry that takes an identifier builds a ProviderCall on its stack, which enters the provider
 * through the shared manager and leaves it when the scope ends, whichever return is taken. The
 * entries then translate the provider's records and texts into the plug-in interface's own types.
 * Reading a description and opening a provider go by path and need no ProviderCall.
 * WKInstallSoundAccess connects the functions to the host table.
 */
#include "engine/start/WKSoundAccess.h"

#include "engine/repository/WKRepositoryMgr.h"
#include "objects/plugin/SRSoundProvider.h"
#include "objects/plugin/ZKInterfaceRecord.h"
#include "objects/plugin/ZKObjectsStatus.h"
#include "sound/descriptions/WKAudioInfo.h"
#include "sound/providers/WKProviderMgr.h"
#include "sound/readers/WKSoundFileReader.h"

namespace {

// A provider held and entered for one call; null when the identifier names none.
class ProviderCall {
public:
    // The constructor enters and the destructor leaves, so the two stay paired on early returns
    // too.
    explicit ProviderCall(unsigned int id)
        : fProvider(WKProviderMgr::sShared.EnterProviderByID(id)) {}
    ~ProviderCall() {
        if (fProvider != nullptr) WKProviderMgr::sShared.LeaveProvider(fProvider);
    }
    // A copy would leave the provider twice for one entry.
    ProviderCall(const ProviderCall&) = delete;
    ProviderCall& operator=(const ProviderCall&) = delete;

    // Makes no null test: callers check the bool conversion first.
    WKProvider* operator->() const { return fProvider; }
    explicit operator bool() const { return fProvider != nullptr; }

private:
    WKProvider* fProvider;
};

// A record marked valid can still be refused by Setup; both cases end with a cleared record, so
// the caller gets no half-filled one.
void SetInfo(SRAudioInfo* info, const WKAudioInfo& from) {
    if (info == nullptr) return;
    if (from.valid == 0 || !info->Setup(from.channelCount, from.frameCount, from.sampleRate)) {
        info->Clear();
    }
}

// T picks the provider's overload for float or double. The count goes both ways: a caller asking
// for 512 frames when the provider delivers 200 finds 200 in it and gets 1.
template <typename T>
int CopyFrames(unsigned int id, T* buffer, unsigned int* count, unsigned long long start) {
    ProviderCall provider(id);
    if (!provider || count == nullptr) {
        if (count != nullptr) *count = 0;
        return 0;
    }
    uint32_t frames = *count;
    const bool copied = provider->CopyRawInterleavedSampleBuffer(buffer, &frames, start);
    *count = frames;
    // A copy that succeeds with no frames also answers 0.
    return copied && frames > 0 ? 1 : 0;
}

}  // namespace

void SRSoundProvider_ReadSoundInfo(const ZKFilePath& path, SRAudioInfo* info) {
    if (info == nullptr) return;
    WKAudioInfo read;
    // Drops whatever a failed read may have left in the record.
    if (WKSoundFileReader::ReadSoundInfo(path, &read) != 0) read.Clear();
    SetInfo(info, read);
}

unsigned int SRSoundProvider_OpenProvider(const ZKFilePath& path) {
    return WKProviderMgr::sShared.RegisterProviderID(path);
}

int SRSoundProvider_LoadSoundSync(unsigned int id) {
    ProviderCall provider(id);
    if (!provider) return kSRErrNoProvider;
    // The provider stays entered for the whole load, as the ProviderCall outlives the call.
    return provider->LoadSoundSync();
}

int SRSoundProvider_GetState(unsigned int id, unsigned int* state, unsigned long long* frames,
                             double* progress) {
    // Set before the lookup, so that the early return leaves defined outputs.
    if (state != nullptr) *state = SRSoundProvider::kStateToLoad;
    if (frames != nullptr) *frames = 0;
    if (progress != nullptr) *progress = 0.0;
    ProviderCall provider(id);
    if (!provider) return kSRErrNoProvider;
    if (state != nullptr) {
        *state = provider->GetError() != WKProvider::kErrorNone ? SRSoundProvider::kStateError
                                                                : provider->GetLoadState();
    }
    if (frames != nullptr) *frames = provider->LoadingFrameCount();
    if (progress != nullptr) *progress = provider->LoadingProgress();
    return 0;
}

int SRSoundProvider_GetStatusInfos(unsigned int id, SRAudioInfo* info, ZKFilePath* path,
                                   ZKString* format, ZKString* nameDuration, ZKString* nameFormat) {
    ProviderCall provider(id);
    if (!provider) {
        if (info != nullptr) info->Clear();
        if (path != nullptr) *path = ZKFilePath();
        for (ZKString* text : {format, nameDuration, nameFormat}) {
            if (text != nullptr) text->Clear();
        }
        return kSRErrNoProvider;
    }
    // SetInfo tests for null itself, unlike the assignments below.
    SetInfo(info, provider->GetFileInfo());
    if (path != nullptr) *path = provider->GetFilePath();
    if (format != nullptr) *format = provider->GetFormatString();
    if (nameDuration != nullptr) *nameDuration = provider->GetNameAndDurationString();
    if (nameFormat != nullptr) *nameFormat = provider->GetNameAndFormatString();
    return 0;
}

int SRSoundProvider_GetSoundFileChecksumUUID(unsigned int id, ZKString* uuid) {
    // Declared outside the block so that it outlives the hold on the provider.
    ZKFilePath path;
    {
        ProviderCall provider(id);
        if (!provider) {
            if (uuid != nullptr) uuid->Clear();
            return kSRErrNoProvider;
        }
        path = provider->GetFilePath();
    }
    // The fingerprint reads the file by path: the provider need not stay held meanwhile.
    const ZKString fingerprint = WKRepositoryMgr::sShared.GetSoundFileChecksumUUID(path);
    // The status 0 says only that the provider was found; the text can still be empty.
    if (uuid != nullptr) *uuid = fingerprint;
    return 0;
}

int SRSoundProvider_CopySampleBufferFloat32(unsigned int id, float* buffer, unsigned int* count,
                                            unsigned long long start) {
    return CopyFrames(id, buffer, count, start);
}

int SRSoundProvider_CopySampleBufferFloat64(unsigned int id, double* buffer, unsigned int* count,
                                            unsigned long long start) {
    return CopyFrames(id, buffer, count, start);
}

void WKInstallSoundAccess(ZKKernelHostTable& table) {
    table.readSoundInfo = &SRSoundProvider_ReadSoundInfo;
    table.openProvider = &SRSoundProvider_OpenProvider;
    table.loadSoundSync = &SRSoundProvider_LoadSoundSync;
    table.getState = &SRSoundProvider_GetState;
    table.getStatusInfos = &SRSoundProvider_GetStatusInfos;
    table.getSoundFileChecksumUUID = &SRSoundProvider_GetSoundFileChecksumUUID;
    table.copySampleBufferFloat32 = &SRSoundProvider_CopySampleBufferFloat32;
    table.copySampleBufferFloat64 = &SRSoundProvider_CopySampleBufferFloat64;
}
