// Raw PCM bytes of a mapped sound file converted under any encoding word, channel count and
// channel: the conversions must stay inside the bytes they are given and agree with each other.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sound/signal/WKSampleRawPCMData.h"
#include "sound/signal/WKSigPCM.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    uint32_t encoding;
    std::memcpy(&encoding, data, 4);
    const uint32_t channels = data[4] % 9;
    const uint32_t channel = data[5] % 10;
    const uint8_t* pcm = data + 6;
    const size_t bytes = size - 6;

    WKSampleRawPCMData view;
    const bool attached = channels > 0 && WKSig::IsConvertiblePCMEncoding(encoding);
    const uint32_t sampleBytes = (encoding >> 3) & 0x1F;
    const uint64_t frames = attached ? bytes / (uint64_t(sampleBytes) * channels) : 0;
    if (view.AttachPCMData(pcm, encoding, channels, frames, 44100) != attached) std::abort();
    if (!attached || frames == 0) return 0;
    if (view.GetByteSize() > bytes) std::abort();
    if (view.FramePtrConst(frames) != nullptr) std::abort();

    std::vector<float> planar(frames);
    std::vector<double> planarWide(frames);
    const bool ok = WKSig::CopyCastDeinterleavePCMData(planar.data(), view.FramePtrConst(0),
                                                       encoding, channel, channels, frames);
    if (ok != (channel < channels)) std::abort();
    if (!ok) return 0;
    WKSig::CopyCastDeinterleavePCMData(planarWide.data(), pcm, encoding, channel, channels, frames);
    // The same samples through the interleaved form, as a provider converts a run of frames.
    std::vector<double> frames2(frames * channels);
    if (!WKSig::CopyCastInterleavePCMData(frames2.data(), pcm, encoding, 0, 1, frames * channels)) {
        std::abort();
    }
    for (uint64_t k = 0; k < frames; ++k) {
        const double a = planarWide[k], b = frames2[k * channels + channel];
        if (std::memcmp(&a, &b, sizeof a) != 0) std::abort();
        // Integers are scaled into [−1, 1).
        if (!(encoding & 0x100) && !(a >= -1.0 && a < 1.0)) std::abort();
        // A float destination is the same sample rounded once.
        const bool bothNaN = std::isnan(a) && std::isnan(planar[k]);
        if (!(float(a) == planar[k] || bothNaN)) std::abort();
    }
    return 0;
}
