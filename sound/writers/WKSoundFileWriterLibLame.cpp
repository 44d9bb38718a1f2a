#include "sound/writers/WKSoundFileWriterLibLame.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

#include "kernel/system/ZKLog.h"
#include "sound/descriptions/WKSoundStatus.h"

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

// The information frame: an MPEG audio frame whose side information is followed by the Xing
// header ("Info" at a constant bit rate: 120 bytes with its table of contents) and LAME's 36 bytes
// (the encoder's delay and padding among them). LAME writes it only into a frame that holds it.
constexpr int kFrameHeaderBytes = 4;
constexpr int kInfoTagBytes = 120 + 36;
// It takes the place of the file's first frame: nothing comes before it.
constexpr unsigned long long kInfoFramePlace = 0;
// MPEG-1 (32 to 48 kHz) against MPEG-2 and 2.5: samples in a layer III frame, bytes of its side
// information in mono and in stereo, and the bit rates it allows (kbit/s).
constexpr int kMpeg1LowestRate = 32000;
constexpr int kMpeg1FrameSamples = 1152;
constexpr int kMpeg2FrameSamples = 576;
constexpr int kMpeg1SideInfo[] = {17, 32};
constexpr int kMpeg2SideInfo[] = {9, 17};
constexpr int kMpeg1BitRates[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr int kMpeg2BitRates[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
constexpr int kBitsPerByte = 8;
constexpr int kBitsPerKilobit = 1000;

// The lowest bit rate (kbit/s) of MPEG audio layer III whose frames hold the information frame at
// that file rate and channel count (1, else stereo): below it, LAME would leave the frame out. 0
// for a rate MPEG audio does not hold.
int InfoFrameBitRate(int fileRate, int channels) {
    if (std::find(std::begin(kFileRates), std::end(kFileRates), fileRate) == std::end(kFileRates)) {
        return 0;
    }
    const bool mpeg1 = fileRate >= kMpeg1LowestRate;
    const int stereo = channels == 1 ? 0 : 1;
    const int needed =
        kFrameHeaderBytes + (mpeg1 ? kMpeg1SideInfo : kMpeg2SideInfo)[stereo] + kInfoTagBytes;
    const int samples = mpeg1 ? kMpeg1FrameSamples : kMpeg2FrameSamples;
    const std::span<const int> bitRates =
        mpeg1 ? std::span<const int>(kMpeg1BitRates) : std::span<const int>(kMpeg2BitRates);
    for (const int bitRate : bitRates) {
        // A frame without padding, as LAME sizes it.
        const long long bytes =
            static_cast<long long>(samples / kBitsPerByte) * bitRate * kBitsPerKilobit / fileRate;
        if (bytes >= needed) return bitRate;
    }
    return 0;
}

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
    const int bitRate = fFileInfo.bitRate > 0 ? static_cast<int>(std::min(fFileInfo.bitRate, 1e6))
                                              : DefaultBitRate(fQuality);
    int status = 0;
    fEncoder = NewEncoder(bitRate, &status);
    if (fEncoder != nullptr) {
        // Only LAME knows the bit rate it chose (its default, or the nearest one MPEG allows).
        const int lowest =
            InfoFrameBitRate(lame_get_out_samplerate(fEncoder), lame_get_num_channels(fEncoder));
        if (lame_get_brate(fEncoder) < lowest) {
            ReleaseEncoder();
            fEncoder = NewEncoder(lowest, &status);
        }
    }
    if (fEncoder == nullptr) {
        AbandonFile();
        return status != 0 ? FailOpenEncoder(status) : FailOpen();
    }
    return 0;
}

lame_global_struct* WKSoundFileWriterLibLame::NewEncoder(int bitRate, int* status) const {
    *status = 0;
    lame_t encoder = lame_init();
    if (encoder == nullptr) return nullptr;
    const int channels = static_cast<int>(std::min<uint32_t>(fFileInfo.channelCount, 0x7FFF));
    const MPEG_mode mode = channels == 1 ? MONO : fJointStereo ? JOINT_STEREO : STEREO;
    const int rate = static_cast<int>(std::round(std::min(fFileInfo.sampleRate, 1e9)));
    int result = lame_set_mode(encoder, mode);
    if (result == 0) result = lame_set_num_channels(encoder, channels);
    if (result == 0) result = lame_set_in_samplerate(encoder, rate);
    if (result == 0) result = lame_set_out_samplerate(encoder, FileRateOf(rate));
    if (result == 0 && bitRate > 0) result = lame_set_brate(encoder, bitRate);
    // The information frame comes first, and no ID3 tag before it or after the last frame.
    if (result == 0) result = lame_set_bWriteVbrTag(encoder, 1);
    if (result == 0) lame_set_write_id3tag_automatic(encoder, 0);
    if (result == 0) result = lame_init_params(encoder);
    if (result != 0) {
        lame_close(encoder);
        *status = result;
        return nullptr;
    }
    return encoder;
}

int WKSoundFileWriterLibLame::Close() {
    if (!IsOpened()) return 0;
    fOutput.assign(kFlushBytes, 0);
    const int produced =
        lame_encode_flush(fEncoder, fOutput.data(), static_cast<int>(fOutput.size()));
    int status = 0;
    if (produced < 0) {
        status = FailWriteEncoder(produced);
    } else if (fFile.Write(fOutput.data(), static_cast<unsigned long long>(produced)) != 0) {
        status = FailWrite();
    } else {
        status = WriteInfoFrame();
    }
    ReleaseEncoder();
    return FinishClose(status);
}

int WKSoundFileWriterLibLame::WriteInfoFrame() {
    // Asked with no room, LAME gives the frame's size.
    const size_t size = lame_get_lametag_frame(fEncoder, nullptr, 0);
    fOutput.assign(size, 0);
    if (size == 0 || lame_get_lametag_frame(fEncoder, fOutput.data(), size) != size) {
        return ZKLogError(kWKErrSoundFileWrite,
                          "Can't write to sound-file \"%s\": the encoder gave no information frame "
                          "for its delay and length",
                          GetFilePath().c_str());
    }
    if (fFile.Patch(kInfoFramePlace, fOutput.data(), size) != 0) return FailWrite();
    return 0;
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
