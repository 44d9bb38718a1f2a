/*
 * Lends out sample buffers and a gain matrix that are allocated ahead of use. The constructor
 * makes the buffer objects, PrepareAudioResources sizes them for a device, and the Retain calls
 * then hand out what exists or return null. Each pool works as a stack with a count, so buffers
 * must be released in the reverse order of retaining.
 */
#include "sound/realtime/WKAudioMemory.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "sound/realtime/WKEngineConstants.h"

namespace {

// Entry 0 is for pool 1. Pool 2 has three buffers, so a fourth retain without a release gives
// null.
constexpr std::array<uint32_t, WKAudioMemory::kPoolLast> kPoolBuffers = {2, 3, 1, 1, 1};

}  // namespace

WKAudioMemory::WKAudioMemory() {
    for (int pool = kPoolFirst; pool <= kPoolLast; ++pool) {
        Pool& p = *PoolAt(pool);
        for (uint32_t i = 0; i < kPoolBuffers[size_t(pool - 1)]; ++i) {
            p.buffers.push_back(std::make_unique<WTSampleBuffer<double>>());
            // The flag records the buffer's pool, which is how releasing and
            // RetainWorkingBufferSameAs find it again.
            p.buffers.back()->SetUserFlag(pool);
        }
    }
    fZoneSectors.reserve(kWKEngineZoneSectorReserve);
    fLoopSectors.reserve(kWKEngineLoopSectorReserveMin);
}

WKAudioMemory::~WKAudioMemory() = default;

const WKAudioMemory::Pool* WKAudioMemory::PoolAt(int pool) const {
    if (pool < kPoolFirst || pool > kPoolLast) return nullptr;
    return &fPools[size_t(pool - kPoolFirst)];
}

WKAudioMemory::Pool* WKAudioMemory::PoolAt(int pool) {
    return const_cast<Pool*>(static_cast<const WKAudioMemory*>(this)->PoolAt(pool));
}

uint32_t WKAudioMemory::LoopSectorReserve(uint64_t frames, double rate) {
    // Written as a negation so that a NaN rate also takes the minimum.
    if (!(rate > 0.0)) return kWKEngineLoopSectorReserveMin;
    // Estimates how many of the shortest loop windows fit in one block at the highest speed; 512
    // frames at 48000 Hz last about 10.7 ms.
    const double needed =
        std::ceil(kWKEngineSpeedMax / kWKEngineLoopWindowDurMin * double(frames) / rate) +
        kWKEngineLoopSectorReserveMargin;
    // The limit comes before the cast, since converting a double too large for uint32_t is
    // undefined.
    if (!(needed < double(kWKEngineLoopSectorReserveMax))) return kWKEngineLoopSectorReserveMax;
    return std::max(kWKEngineLoopSectorReserveMin, static_cast<uint32_t>(needed));
}

bool WKAudioMemory::PrepareAudioResources(const WKAudioInfo& deviceInfo) {
    ReleaseAudioResources();
    if (deviceInfo.valid == 0 || deviceInfo.frameCount == 0) return false;
    const uint32_t c = deviceInfo.channelCount;
    const uint64_t n = deviceInfo.frameCount;
    const double rate = deviceInfo.sampleRate;
    // Must be stored before the loop, because PoolFrameCount reads it and gives 0 without a valid
    // description.
    fDeviceInfo = deviceInfo;
    bool ok = true;
    for (int pool = kPoolFirst; pool <= kPoolLast && ok; ++pool) {
        // Pools 1 and 2 have the device's channels, pool 5 is mono, and pools 3 and 4 take the
        // source maximum.
        const uint32_t channels = pool <= 2 ? c : pool == 5 ? 1 : kWKEngineSourceChannelCountMax;
        for (auto& buffer : PoolAt(pool)->buffers)
            ok = ok && buffer->AllocateClean(channels, PoolFrameCount(pool), rate);
    }
    ok = ok && fMatrix.Allocate(c, kWKEngineSourceChannelCountMax);
    if (ok) fLoopSectors.reserve(LoopSectorReserve(n, rate));
    // All or nothing: one failed allocation frees the rest and clears the description, so every
    // later retain gives null.
    if (!ok) ReleaseAudioResources();
    return ok;
}

// Counts drop to zero whatever is still retained, so no borrowed pointer may be used after this.
void WKAudioMemory::ReleaseAudioResources() {
    fZoneSectors.clear();
    fLoopSectors.clear();
    for (Pool& p : fPools) {
        for (auto& buffer : p.buffers) buffer->Free();
        p.retained = 0;
    }
    fMatrix.Free();
    fMatrixRetained = 0;
    fDeviceInfo.Clear();
}

uint64_t WKAudioMemory::PoolFrameCount(int pool) const {
    if (fDeviceInfo.valid == 0) return 0;
    const uint64_t n = fDeviceInfo.frameCount;
    const uint64_t border = WTSampleBuffer<double>::GetSourceBorderFrameCountNeededToResample();
    switch (pool) {
        case 1:
        case 2:
        case 3:
            return n;
        case 4:
            // For a block of 512 frames this is 2048 plus two borders.
            return 4 * n + 2 * border;
        case 5:
            return kWKEngineSourceResampleRatioMax * n + 2 * border;
        default:
            return 0;
    }
}

uint32_t WKAudioMemory::PoolBufferCount(int pool) const {
    const Pool* p = PoolAt(pool);
    return p == nullptr ? 0 : static_cast<uint32_t>(p->buffers.size());
}

uint32_t WKAudioMemory::RetainedCount(int pool) const {
    const Pool* p = PoolAt(pool);
    return p == nullptr ? 0 : p->retained;
}

WTSampleBuffer<double>* WKAudioMemory::RetainWorkingBuffer(int pool) {
    Pool* p = PoolAt(pool);
    if (p == nullptr || fDeviceInfo.valid == 0 || p->retained >= p->buffers.size()) return nullptr;
    WTSampleBuffer<double>* buffer = p->buffers[p->retained++].get();
    // An earlier borrower may have narrowed the channels or ranges, so they are reset on each
    // loan.
    buffer->ResetWorkingChannelCount();
    buffer->ResetAllWorkingSubRanges();
    return buffer;
}

// The given buffer, if retained, takes up a place in the same pool, so a pool of one buffer then
// yields null.
WTSampleBuffer<double>* WKAudioMemory::RetainWorkingBufferSameAs(
    const WTSampleBuffer<double>& buffer) {
    WTSampleBuffer<double>* same = RetainWorkingBuffer(buffer.UserFlag());
    if (same == nullptr) return nullptr;
    same->SetWorkingChannelCount(buffer.ChannelCount(), true);
    same->CopyWorkingSubRanges(buffer);
    return same;
}

void WKAudioMemory::ReleaseWorkingBuffer(WTSampleBuffer<double>* buffer) {
    if (buffer == nullptr) return;
    Pool* p = PoolAt(buffer->UserFlag());
    // Only the count goes down. If A and B are retained and A is released first, the next retain
    // hands out B again while it is in use.
    if (p != nullptr && p->retained > 0) --p->retained;
}

WKGainMatrix* WKAudioMemory::RetainWorkingGainMatrix() {
    if (fDeviceInfo.valid == 0 || fMatrixRetained > 0) return nullptr;
    fMatrix.Clear();
    ++fMatrixRetained;
    return &fMatrix;
}

WKGainMatrix* WKAudioMemory::RetainWorkingGainMatrix(uint32_t outputs, uint32_t inputs) {
    // The retained test comes before SetSize, so a matrix on loan is never resized.
    if (fDeviceInfo.valid == 0 || fMatrixRetained > 0 || !fMatrix.SetSize(outputs, inputs))
        return nullptr;
    ++fMatrixRetained;
    return &fMatrix;
}

void WKAudioMemory::ReleaseWorkingGainMatrix(WKGainMatrix* matrix) {
    // Null or a foreign matrix is ignored.
    if (matrix == &fMatrix && fMatrixRetained > 0) --fMatrixRetained;
}

bool WKAudioMemory::AreAllWorkingBuffersAndMatrixesReleased() const {
    return fMatrixRetained == 0 &&
           std::all_of(fPools.begin(), fPools.end(), [](const Pool& p) { return p.retained == 0; });
}

void WKAudioMemory::DebugAssertAllWorkingBuffersAndMatrixesAreReleased() const {
    assert(AreAllWorkingBuffersAndMatrixesReleased());
}
