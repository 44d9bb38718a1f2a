/*
 * Turns the MPEG audio bytes of a standard stream into interleaved float samples, or into a frame
 * count, through libmad. DecodeStart measures the file and its leading metadata and takes the
 * channels from the first header; then DecodeNextFrames loops: Refill hands over input, libmad
 * decodes one frame, StageSynthesisedFrame converts it and TakeStaged moves it to the caller.
 * Counting goes round the same loop with headers alone and adds up their durations.
 * DecodeNextFrames fails before a successful DecodeStart and after DecodeFinish.
 */
#include "sound/readers/WKSoundFileReaderLibMadLow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"
#include "sound/descriptions/WKSoundStatus.h"

namespace {

// libmad's fixed point (28 fractional bits) to a float in [−1, 1]: full scale and beyond clip to
// exactly ±1.
float SampleToFloat(mad_fixed_t sample) {
    // The largest value below 1.0 with 28 fractional bits. Times 8 it gives 0x7FFFFFF8, which
    // still fits 32 bits; 0.5 is 0x08000000, becomes 0x40000000 and comes out as 0.5.
    constexpr mad_fixed_t kLimit = 0x0FFFFFFF;
    int32_t wide = 0;
    if (sample > kLimit) {
        wide = 0x7FFFFFFF;
    } else if (sample < -kLimit) {
        wide = -0x7FFFFFFF;
    } else {
        wide = static_cast<int32_t>(sample) * 8;
    }
    // As a float, 0x7FFFFFFF rounds up to 2^31, so a clipped sample gives exactly 1.
    return static_cast<float>(wide) * (1.0f / 2147483648.0f);
}

double DurationOf(const mad_header& header) {
    return static_cast<double>(header.duration.seconds) +
           static_cast<double>(header.duration.fraction) / MAD_TIMER_RESOLUTION;
}

// Reads up to n bytes at offset into a buffer followed by MAD_BUFFER_GUARD zero bytes; the bytes
// read, or −1.
long long ReadGuarded(FILE* stream, int64_t offset, size_t n, std::vector<unsigned char>* buffer) {
    // Zeroing the whole buffer puts the guard right behind the data after a short read too.
    buffer->assign(n + MAD_BUFFER_GUARD, 0);
    if (fseeko(stream, offset, SEEK_SET) != 0) return -1;
    const size_t got = fread(buffer->data(), 1, n, stream);
    if (got < n && ferror(stream) != 0) return -1;
    return static_cast<long long>(got);
}

bool IsInformationTag(const unsigned char tag[4]) {
    static const char* const kTags[] = {"Xing", "Info", "LAME"};
    for (const char* name : kTags) {
        if (std::memcmp(tag, name, 4) == 0) return true;
    }
    // The last two letters of "Xing" or "Info" with two zero bytes also count: the name then began
    // two bytes before these four.
    return (std::memcmp(tag, "ng", 2) == 0 || std::memcmp(tag, "fo", 2) == 0) && tag[2] == 0 &&
           tag[3] == 0;
}

}  // namespace

size_t mad_skip_metadata(const unsigned char* bytes, size_t length) {
    if (bytes == nullptr) return 0;
    size_t skip = 0;
    if (length >= 3 && std::memcmp(bytes, "TAG", 3) == 0) {
        skip = 128;
    } else if (length > 9 &&
               (std::memcmp(bytes, "ID3", 3) == 0 || std::memcmp(bytes, "3DI", 3) == 0) &&
               bytes[3] != 0xFF && bytes[4] != 0xFF &&
               ((bytes[6] | bytes[7] | bytes[8] | bytes[9]) & 0x80) == 0) {
        // The size is stored in four groups of 7 bits and leaves out the 10-byte header. Bytes 0,
        // 0, 2, 1 give 2 × 128 + 1 = 257, so 267 bytes are skipped, or 277 with the footer flag.
        const size_t size = (size_t{bytes[6]} << 21) | (size_t{bytes[7]} << 14) |
                            (size_t{bytes[8]} << 7) | size_t{bytes[9]};
        // A footer at the start is no tag of this file's.
        if (bytes[0] == 'I') skip = size + 10 + ((bytes[5] & 0x10) != 0 ? 10 : 0);
    }
    // The tag may be longer than the bytes given. Its declared size is returned all the same, so
    // the result can exceed length; DecodeStart compares it with the file size.
    if (skip >= length) return skip;

    // libmad reads up to MAD_BUFFER_GUARD bytes past what it is given.
    std::vector<unsigned char> frameBytes(bytes + skip, bytes + length);
    frameBytes.resize(frameBytes.size() + MAD_BUFFER_GUARD, 0);
    mad_stream stream;
    mad_frame frame;
    mad_stream_init(&stream);
    mad_frame_init(&frame);
    mad_stream_buffer(&stream, frameBytes.data(), length - skip);
    for (;;) {
        // Only the first frame that decodes is examined. Recoverable errors move libmad on to the
        // next candidate, while running out of bytes is not recoverable and ends the loop.
        if (mad_frame_decode(&frame, &stream) == 0) {
            if (stream.anc_bitlen >= 32) {
                mad_bitptr ancillary = stream.anc_ptr;
                unsigned char tag[4];
                for (unsigned char& byte : tag) {
                    byte = static_cast<unsigned char>(mad_bit_read(&ancillary, 8));
                }
                if (IsInformationTag(tag)) {
                    // next_frame lies behind the information frame, so bytes that libmad passed
                    // over before that frame are skipped with it. When the first frame is ordinary
                    // audio, skip stays at the end of the tag.
                    skip += static_cast<size_t>(stream.next_frame - frameBytes.data());
                }
            }
            break;
        }
        if (!MAD_RECOVERABLE(stream.error)) break;
    }
    mad_frame_finish(&frame);
    mad_stream_finish(&stream);
    return skip;
}

WKSoundFileReaderLibMadLow::WKSoundFileReaderLibMadLow() = default;

WKSoundFileReaderLibMadLow::~WKSoundFileReaderLibMadLow() {
    DecodeFinish();
}

int WKSoundFileReaderLibMadLow::LowComputeFileSize(FILE* stream, int64_t* size) {
    *size = 0;
    if (fseeko(stream, 0, SEEK_END) != 0) return -1;
    const off_t end = ftello(stream);
    if (fseeko(stream, 0, SEEK_SET) != 0 || end < 0) return -1;
    *size = end;
    return 0;
}

int WKSoundFileReaderLibMadLow::LowComputeMetadataSize(FILE* stream, int64_t* size) {
    *size = 0;
    std::vector<unsigned char> bytes;
    const long long got = ReadGuarded(stream, 0, kMetadataProbeBytes, &bytes);
    if (got < 0) return -1;
    *size = static_cast<int64_t>(mad_skip_metadata(bytes.data(), static_cast<size_t>(got)));
    return 0;
}

int WKSoundFileReaderLibMadLow::LowDecodeHeader(FILE* stream, int64_t offset, mad_header* header) {
    mad_header_init(header);
    std::vector<unsigned char> bytes;
    const long long got = ReadGuarded(stream, offset, kHeaderProbeBytes, &bytes);
    if (got <= 0) return -1;
    mad_stream madStream;
    mad_stream_init(&madStream);
    mad_stream_buffer(&madStream, bytes.data(), static_cast<unsigned long>(got));
    int status = -1;
    for (;;) {
        if (mad_header_decode(header, &madStream) == 0) {
            status = 0;
            break;
        }
        if (!MAD_RECOVERABLE(madStream.error)) break;
    }
    mad_stream_finish(&madStream);
    return status;
}

int WKSoundFileReaderLibMadLow::DecodeStart(FILE* stream, mad_header* header, uint64_t* estimate) {
    if (header != nullptr) mad_header_init(header);
    if (estimate != nullptr) *estimate = 0;
    if (IsStarted() || stream == nullptr) return -1;
    int64_t size = 0;
    int64_t metadata = 0;
    mad_header first;
    // The probes move the stream, so the last step seeks to the first audio byte, from which
    // Refill reads on in sequence. A bit rate of 0 is refused because the estimate divides by it.
    // No member has changed yet, so a failed start leaves the decoder unstarted.
    if (LowComputeFileSize(stream, &size) != 0 || LowComputeMetadataSize(stream, &metadata) != 0 ||
        size < metadata || LowDecodeHeader(stream, metadata, &first) != 0 || first.bitrate == 0 ||
        fseeko(stream, metadata, SEEK_SET) != 0) {
        return -1;
    }
    fStream = stream;
    fDataPosition = metadata;
    fDataSize = size - metadata;
    fChannels = first.mode == MAD_MODE_SINGLE_CHANNEL ? 1 : 2;
    fInput.assign(kInputBytes + MAD_BUFFER_GUARD, 0);
    fStaging.assign(kStagingSamples, 0.0f);
    fStagedSamples = 0;
    fBytesRead = 0;
    fTotalDuration = 0.0;
    fFramesProduced = 0;
    fInputEnded = false;
    fDrained = false;
    fFirstHeader = first;
    // Bytes × 8 / bit rate gives seconds: 1000000 bytes at 128000 bit/s are 62.5 s, or 2756250
    // frames at 44100 Hz. Later frames with another bit rate make it inexact.
    fEstimatedFrames = static_cast<uint64_t>(static_cast<double>(fDataSize) * 8.0 *
                                             first.samplerate / static_cast<double>(first.bitrate));
    mad_stream_init(&fMadStream);
    mad_frame_init(&fMadFrame);
    mad_synth_init(&fMadSynth);
    if (header != nullptr) *header = first;
    if (estimate != nullptr) *estimate = fEstimatedFrames + kEstimateMargin;
    return 0;
}

void WKSoundFileReaderLibMadLow::DecodeFinish() {
    if (!IsStarted()) return;
    mad_synth_finish(&fMadSynth);
    mad_frame_finish(&fMadFrame);
    mad_stream_finish(&fMadStream);
    fInput = {};
    fStaging = {};
    fStagedSamples = 0;
    fStream = nullptr;
}

bool WKSoundFileReaderLibMadLow::Refill() {
    if (fInputEnded) return false;
    size_t kept = 0;
    if (fMadStream.buffer != nullptr && fMadStream.next_frame != nullptr) {
        // next_frame marks the frame that the end of the buffer cut off. Its bytes move to the
        // front so that the next read completes it: with 260 bytes kept, up to 40700 new ones
        // follow. The ranges can overlap, hence memmove.
        kept = static_cast<size_t>(fMadStream.bufend - fMadStream.next_frame);
        std::memmove(fInput.data(), fMadStream.next_frame, kept);
    }
    const size_t got =
        kept < kInputBytes ? fread(fInput.data() + kept, 1, kInputBytes - kept, fStream) : 0;
    size_t length = kept + got;
    if (got == 0) {
        // The last frame decodes only with the guard after it.
        fInputEnded = true;
        std::memset(fInput.data() + kept, 0, MAD_BUFFER_GUARD);
        length += MAD_BUFFER_GUARD;
    }
    fBytesRead += got;
    mad_stream_buffer(&fMadStream, fInput.data(), length);
    // DecodeNextFrames refills whenever the error reads MAD_ERROR_BUFLEN, so the old error must go
    // with the old buffer.
    fMadStream.error = MAD_ERROR_NONE;
    return true;
}

void WKSoundFileReaderLibMadLow::StageSynthesisedFrame() {
    const mad_pcm& pcm = fMadSynth.pcm;
    const unsigned int frameChannels = pcm.channels;
    const size_t room = (fStaging.size() - fStagedSamples) / fChannels;
    const size_t length = std::min<size_t>(pcm.length, room);
    float* out = fStaging.data() + fStagedSamples;
    for (size_t i = 0; i < length; ++i) {
        const float left = SampleToFloat(pcm.samples[0][i]);
        *out++ = left;
        // A frame whose mode differs from the first header's keeps the described channels: a
        // stereo frame gives its left channel to a mono file, a mono frame is doubled.
        if (fChannels == 2) *out++ = frameChannels >= 2 ? SampleToFloat(pcm.samples[1][i]) : left;
    }
    fStagedSamples += length * fChannels;
    fFramesProduced += length;
}

uint64_t WKSoundFileReaderLibMadLow::TakeStaged(float* dest, uint64_t n) {
    const uint64_t staged = fStagedSamples / fChannels;
    const uint64_t taken = std::min(staged, n);
    const size_t samples = static_cast<size_t>(taken) * fChannels;
    std::memcpy(dest, fStaging.data(), samples * sizeof(float));
    // The surplus moves to the front for the next call: of 1152 staged frames with 1000 wanted,
    // 152 stay.
    std::memmove(fStaging.data(), fStaging.data() + samples,
                 (fStagedSamples - samples) * sizeof(float));
    fStagedSamples -= samples;
    return taken;
}

int WKSoundFileReaderLibMadLow::DecodeNextFrames(Mode mode, float* dest, uint64_t n,
                                                 uint64_t* frames, bool* end) {
    *frames = 0;
    *end = false;
    if (!IsStarted()) return -1;
    if (mode != kCount && n == 0) return 0;
    uint64_t done = 0;
    if (mode == kDecode) done = TakeStaged(dest, n);
    while ((mode == kCount || done < n) && !fDrained) {
        if (fMadStream.buffer == nullptr || fMadStream.error == MAD_ERROR_BUFLEN) {
            if (!Refill()) {
                fDrained = true;
                break;
            }
        }
        const int status = mode == kDecode ? mad_frame_decode(&fMadFrame, &fMadStream)
                                           : mad_header_decode(&fMadFrame.header, &fMadStream);
        if (status != 0) {
            // MAD_ERROR_BUFLEN is not among the recoverable errors and must be caught first, or
            // running out of buffered input would be reported as fatal.
            if (fMadStream.error == MAD_ERROR_BUFLEN) continue;
            if (MAD_RECOVERABLE(fMadStream.error)) {
                // Bytes that begin no frame, such as a tag after the audio, raise
                // MAD_ERROR_LOSTSYNC; they are passed over without a log entry.
                if (fMadStream.error != MAD_ERROR_LOSTSYNC) {
                    ZKLogWarning(kWKWarnSoundDecoder, "Mad recoverable frame level error (%s)",
                                 mad_stream_errorstr(&fMadStream));
                }
                continue;
            }
            return ZKLogError(kZKErrGeneric, "Mad unrecoverable frame level error (%s)",
                              mad_stream_errorstr(&fMadStream));
        }
        fTotalDuration += DurationOf(fMadFrame.header);
        if (mode == kDecode) {
            mad_synth_frame(&fMadSynth, &fMadFrame);
            StageSynthesisedFrame();
            // Emptying the staging buffer before the next frame is decoded keeps room for it. With
            // n = 1500 and frames of 1152, the first gives 1152 and the second 348, and 804 stay
            // staged.
            done += TakeStaged(dest + done * fChannels, n - done);
            continue;
        }
        // The header alone was decoded: a full decoding would start with the next header.
        fMadFrame.header.flags &= ~MAD_FLAG_INCOMPLETE;
    }
    *frames = done;
    *end = fDrained && fStagedSamples == 0;
    return 0;
}

int LowComputeExactFrameCountOfMp3File(FILE* stream, uint64_t* count) {
    *count = 0;
    WKSoundFileReaderLibMadLow decoder;
    mad_header header;
    if (decoder.DecodeStart(stream, &header, nullptr) != 0 || header.bitrate == 0 ||
        header.samplerate == 0) {
        return -1;
    }
    uint64_t frames = 0;
    bool end = false;
    // Counting leaves frames at 0; the result comes from the total duration. 100 frames of 1152
    // samples at 44100 Hz add up to about 2.61224 s and give 115200; adding 0.5 before floor
    // absorbs the rounding errors of the sum.
    if (decoder.DecodeNextFrames(WKSoundFileReaderLibMadLow::kCount, nullptr, 0, &frames, &end) !=
        0) {
        return -1;
    }
    *count = static_cast<uint64_t>(std::floor(decoder.TotalDuration() * header.samplerate + 0.5));
    return 0;
}
