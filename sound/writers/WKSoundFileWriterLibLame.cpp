#include "sound/writers/WKSoundFileWriterLibLame.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kBitRateByQuality[] = {0, 32, 48, 64, 96, 128, 160, 192, 224, 256, 320};
constexpr int kMaxQuality = 10;
// The encoder's call takes an int count: longer writes go in pieces of this many frames.
constexpr uint64_t kFramesPerCall = 65536;
// The rates MPEG audio holds (MPEG-1, MPEG-2 and MPEG-2.5), in rising order.
constexpr int kFileRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
constexpr int kHighestFileRate = 48000;
constexpr int kCdRate = 44100;
// The base of the 44.1 kHz family of rates.
constexpr int kCdFamily = 11025;
// The bytes that the final flush may produce.
constexpr size_t kFlushBytes = 16384;

// The output room LAME asks for n frames: 1.25 × n + 7200 bytes.
size_t OutputRoom(uint64_t n) {
    return static_cast<size_t>(1.25 * static_cast<double>(n) + 7200);
}

// Mono goes through the planar form with no right channel, since the interleaved form reads
// two channels whatever the mode.
int Encode(lame_t encoder, bool mono, const float* frames, int n, unsigned char* out, int room) {
    return mono ? lame_encode_buffer_ieee_float(encoder, frames, nullptr, n, out, room)
                : lame_encode_buffer_interleaved_ieee_float(encoder, frames, n, out, room);
}

int Encode(lame_t encoder, bool mono, const double* frames, int n, unsigned char* out, int room) {
    return mono ? lame_encode_buffer_ieee_double(encoder, frames, nullptr, n, out, room)
                : lame_encode_buffer_interleaved_ieee_double(encoder, frames, n, out, room);
}

}  // namespace

bool WKSoundFileWriterLibLame::IsSupportedFileFormat(const WKAudioFileInfo& info) {
    return info.valid != 0 && WKAudioFormatToZKString(info.format) == "mp3";
}

int WKSoundFileWriterLibLame::DefaultBitRate(int quality) {
    return kBitRateByQuality[std::clamp(quality, 0, kMaxQuality)];
}

int WKSoundFileWriterLibLame::FileRateOf(double rate) {
    const double rounded = std::round(std::min(rate, 1e9));
    if (rounded > kHighestFileRate) {
        const auto whole = static_cast<long long>(rounded);
        return whole % kCdFamily == 0 ? kCdRate : kHighestFileRate;
    }
    int nearest = kFileRates[0];
    for (const int held : kFileRates) {
        if (std::abs(held - rounded) < std::abs(nearest - rounded)) nearest = held;
    }
    return nearest;
}

WKSoundFileWriterLibLame::WKSoundFileWriterLibLame(const ZKFilePath& path,
                                                   const WKAudioFileInfo& info)
    : WKSoundFileWriter("Lame", path, info) {}

WKSoundFileWriterLibLame::~WKSoundFileWriterLibLame() {
    Close();
}

bool WKSoundFileWriterLibLame::SetMoreOption(uint32_t option, int32_t value) {
    if (IsOpened()) return false;
    switch (option) {
        case kOptionQuality:
            fQuality = std::clamp(value, 0, kMaxQuality);
            return true;
        case kOptionJointStereo:
            fJointStereo = value > 0;
            return true;
        default:
            return false;
    }
}

int32_t WKSoundFileWriterLibLame::GetMoreOption(uint32_t option) const {
    switch (option) {
        case kOptionQuality:
            return fQuality;
        case kOptionJointStereo:
            return fJointStereo ? 1 : 0;
        default:
            return 0;
    }
}

int WKSoundFileWriterLibLame::Open() {
    if (const int status = BeginOpen(); status != 0) return status;
    fEncoder = lame_init();
    if (fEncoder == nullptr) {
        AbandonFile();
        return FailOpen();
    }
    const int channels = static_cast<int>(std::min<uint32_t>(fFileInfo.channelCount, 0x7FFF));
    const MPEG_mode mode = channels == 1 ? MONO : fJointStereo ? JOINT_STEREO : STEREO;
    const int rate = static_cast<int>(std::round(std::min(fFileInfo.sampleRate, 1e9)));
    const int bitRate = fFileInfo.bitRate > 0 ? static_cast<int>(std::min(fFileInfo.bitRate, 1e6))
                                              : DefaultBitRate(fQuality);
    int status = lame_set_mode(fEncoder, mode);
    if (status == 0) status = lame_set_num_channels(fEncoder, channels);
    if (status == 0) status = lame_set_in_samplerate(fEncoder, rate);
    if (status == 0) status = lame_set_out_samplerate(fEncoder, FileRateOf(rate));
    if (status == 0 && bitRate > 0) status = lame_set_brate(fEncoder, bitRate);
    // The writer never goes back to the start, where LAME would leave an empty tag frame.
    if (status == 0) status = lame_set_bWriteVbrTag(fEncoder, 0);
    if (status == 0) status = lame_init_params(fEncoder);
    if (status != 0) {
        ReleaseEncoder();
        AbandonFile();
        return FailOpenEncoder(status);
    }
    return 0;
}

int WKSoundFileWriterLibLame::Close() {
    if (!IsOpened()) return 0;
    fOutput.assign(kFlushBytes, 0);
    const int produced =
        lame_encode_flush(fEncoder, fOutput.data(), static_cast<int>(fOutput.size()));
    ReleaseEncoder();
    int status = 0;
    if (produced < 0) {
        status = FailWriteEncoder(produced);
    } else if (fFile.Write(fOutput.data(), static_cast<unsigned long long>(produced)) != 0) {
        status = FailWrite();
    }
    return FinishClose(status);
}

template <typename T>
int WKSoundFileWriterLibLame::WriteFrames(const T* frames, uint64_t n) {
    if (!IsOpened()) return FailNotOpen();
    if (n == 0) return 0;
    const bool mono = fFileInfo.channelCount == 1;
    for (uint64_t done = 0; done < n;) {
        const uint64_t piece = std::min(n - done, kFramesPerCall);
        fOutput.assign(OutputRoom(piece), 0);
        const int produced =
            Encode(fEncoder, mono, frames + done * fFileInfo.channelCount, static_cast<int>(piece),
                   fOutput.data(), static_cast<int>(fOutput.size()));
        if (produced < 0) return FailWriteEncoder(produced);
        if (fFile.Write(fOutput.data(), static_cast<unsigned long long>(produced)) != 0) {
            return FailWrite();
        }
        done += piece;
    }
    CountFrames(n);
    return 0;
}

int WKSoundFileWriterLibLame::WriteNextFrames(const float* frames, uint64_t n) {
    return WriteFrames(frames, n);
}

int WKSoundFileWriterLibLame::WriteNextFrames(const double* frames, uint64_t n) {
    return WriteFrames(frames, n);
}

void WKSoundFileWriterLibLame::ReleaseEncoder() {
    if (fEncoder != nullptr) lame_close(fEncoder);
    fEncoder = nullptr;
}
