/*
 * Reads compressed audio files with FFmpeg and delivers interleaved float samples. Open builds a
 * chain from a stdio stream through a custom I/O context and the demuxer to the decoder, and
 * describes the file on the way. ReadNextFrames and SkipNextFrames both go through DecodeFrames,
 * which hands out pending samples first, then asks the decoder for a frame, and feeds it a packet
 * only when it wants more input. ConvertFrame turns each decoded frame into the described rate and
 * channels. Close undoes the chain from any stage.
 */
#include "sound/readers/WKSoundFileReaderSysLinux.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>

#include "kernel/files/ZKFileUtils.h"
#include "kernel/linux/ZKFileLinux.h"
#include "sound/descriptions/WKSoundStatus.h"

namespace {

// The demuxers of the extension list; any other (a playlist, a concatenation list) is refused.
constexpr const char* kDemuxers = "mov,aac,ac3,aiff,amr,mp3,ogg,asf";
constexpr int kIOBufferBytes = 65536;

// The log level and callback belong to the whole process, so they are set once, before Open makes
// its first libavformat call. The level only guides the default callback; the empty one also drops
// messages that ignore it.
void SilenceFFmpeg() {
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_QUIET);
        av_log_set_callback([](void*, int, const char*, va_list) {});
    });
}

// A short read is passed on as it is. Zero bytes must be reported as AVERROR_EOF, since
// libavformat does not take 0 as the end from a custom read function.
int ReadStream(void* opaque, uint8_t* buffer, int size) {
    if (size <= 0) return 0;
    const size_t got = fread(buffer, 1, static_cast<size_t>(size), static_cast<FILE*>(opaque));
    return got == 0 ? AVERROR_EOF : static_cast<int>(got);
}

int64_t SeekStream(void* opaque, int64_t offset, int whence) {
    FILE* stream = static_cast<FILE*>(opaque);
    // A size query must not move the stream: the position is noted, the end measured, and the
    // position restored before the size is returned.
    if ((whence & AVSEEK_SIZE) != 0) {
        const off_t here = ftello(stream);
        if (here < 0 || fseeko(stream, 0, SEEK_END) != 0) return -1;
        const off_t size = ftello(stream);
        return fseeko(stream, here, SEEK_SET) == 0 ? size : -1;
    }
    // AVSEEK_FORCE is a hint of libavformat that fseeko would not understand, so it is masked off
    // to leave a plain SEEK_ value.
    if (fseeko(stream, offset, whence & ~AVSEEK_FORCE) != 0) return -1;
    return ftello(stream);
}

// No file may make the demuxer open another input.
int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

// A null text matches nothing, so callers need not check first.
bool StartsWith(const char* text, const char* prefix) {
    return text != nullptr && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The format code of the file, by its demuxer and what it found.
const char* FormatCodeOf(const AVFormatContext* format, const AVCodecParameters* codec) {
    const char* demuxer = format->iformat->name;
    // The demuxer's name is a comma-separated list that begins with "mov", hence the prefix test;
    // the major brand then tells the variants apart. A brand such as "isom", or none at all, gives
    // "mp4".
    if (StartsWith(demuxer, "mov")) {
        const AVDictionaryEntry* brand = av_dict_get(format->metadata, "major_brand", nullptr, 0);
        const char* name = brand != nullptr ? brand->value : "";
        if (StartsWith(name, "3g2")) return "3g2";
        if (StartsWith(name, "3gp")) return "3gp";
        if (StartsWith(name, "M4A") || StartsWith(name, "M4B")) return "m4a";
        return "mp4";
    }
    // Only the AIFC form carries a compression type, which shows up as a non-zero codec tag.
    if (std::strcmp(demuxer, "aiff") == 0) return codec->codec_tag != 0 ? "aifc" : "aiff";
    // The three MPEG audio layers share one demuxer, so the codec decides.
    if (std::strcmp(demuxer, "mp3") == 0) {
        return codec->codec_id == AV_CODEC_ID_MP1   ? "mp1"
               : codec->codec_id == AV_CODEC_ID_MP2 ? "mp2"
                                                    : "mp3";
    }
    if (std::strcmp(demuxer, "ogg") == 0)
        return codec->codec_id == AV_CODEC_ID_OPUS ? "opus" : "ogg";
    if (std::strcmp(demuxer, "asf") == 0) return "wma";
    return demuxer;  // "aac", "ac3", "amr"
}

}  // namespace

std::unique_ptr<WKSoundFileReader> WKSoundFileReaderSysLinux::New(const ZKFilePath& path) {
    return std::make_unique<WKSoundFileReaderSysLinux>(path);
}

const ZKStringArray& WKSoundFileReaderSysLinux::GetRecognizedFileExtensions() {
    static const ZKStringArray extensions = [] {
        static const char* const kList[] = {"3g2", "3gp", "aac", "ac3",  "aifc", "amr",  "m4a",
                                            "mp1", "mp2", "mp4", "opus", "wma",  nullptr};
        ZKStringArray list;
        list.AssignWithCStrings(kList);
        return list;
    }();
    return extensions;
}

WKSoundFileReaderSysLinux::WKSoundFileReaderSysLinux(const ZKFilePath& path)
    : WKSoundFileReader("FFmpeg", path) {}

WKSoundFileReaderSysLinux::~WKSoundFileReaderSysLinux() {
    Close();
}

// Once the stream exists, each failure calls Close before reporting, so no half-built chain
// remains. The codec context, which IsOpened looks at, is made last.
int WKSoundFileReaderSysLinux::Open() {
    char systemPath[kZKSystemPathBufferSize];
    if (const int status = BeginOpen(systemPath); status != 0) return status;
    SilenceFFmpeg();

    const int descriptor = ZKFileLinux::Open(systemPath, ZKFileLinux::kOpenReadRegular);
    // After a successful fdopen the descriptor belongs to the stream, and fclose in Close ends
    // both. When fdopen fails it is still ours and must be closed here.
    if (descriptor < 0 || (fStream = fdopen(descriptor, "rb")) == nullptr) {
        if (descriptor >= 0) ZKFileLinux::Close(descriptor);
        return FailOpen();
    }
    // The buffer must come from av_malloc, because libavformat may free it and put another in its
    // place.
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIOBufferBytes));
    fIO = buffer != nullptr ? avio_alloc_context(buffer, kIOBufferBytes, 0, fStream, &ReadStream,
                                                 nullptr, &SeekStream)
                            : nullptr;
    fFormat = fIO != nullptr ? avformat_alloc_context() : nullptr;
    if (fFormat == nullptr) {
        // The buffer belongs to the I/O context once that exists, so it is freed directly only
        // when making the context failed.
        if (fIO == nullptr) av_free(buffer);
        Close();
        return FailOpen();
    }
    fFormat->pb = fIO;
    fFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The context frees this string along with its other options, so it needs a copy from FFmpeg's
    // own allocator.
    fFormat->format_whitelist = av_strdup(kDemuxers);
    fFormat->io_open = &RefuseOpen;
    // avformat_open_input frees the context when it fails.
    if (avformat_open_input(&fFormat, systemPath, nullptr, nullptr) < 0 ||
        avformat_find_stream_info(fFormat, nullptr) < 0) {
        Close();
        return FailOpen();
    }
    const AVCodec* decoder = nullptr;
    fStreamIndex = av_find_best_stream(fFormat, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (fStreamIndex < 0 || decoder == nullptr) {
        Close();
        return FailInfo();
    }
    const AVStream* stream = fFormat->streams[fStreamIndex];
    const AVCodecParameters* parameters = stream->codecpar;
    const int channels = parameters->ch_layout.nb_channels;
    const int rate = parameters->sample_rate;
    // −1 stands for an unknown length and is refused below; a length of 0 passes that test.
    int64_t frames = -1;
    if (rate > 0 && stream->duration != AV_NOPTS_VALUE && stream->duration >= 0) {
        // The duration counts units of the stream's time base: 90000 units of 1/90000 s at 48000
        // Hz make 48000 frames.
        frames = av_rescale_q(stream->duration, stream->time_base, AVRational{1, rate});
    } else if (rate > 0 && fFormat->duration != AV_NOPTS_VALUE && fFormat->duration >= 0) {
        // The container's duration is in microseconds: 2500000 at 44100 Hz makes 110250 frames.
        frames = av_rescale(fFormat->duration, rate, AV_TIME_BASE);
    }
    // An Opus stream's duration counts the pre-skip, which the decoder drops: the frames are what
    // decoding delivers, so that reading does not end short of the count.
    if (frames > 0 && parameters->codec_id == AV_CODEC_ID_OPUS && parameters->initial_padding > 0) {
        // With a duration of 48312 frames and a pre-skip of 312, 48000 remain; a stream shorter
        // than its pre-skip gives 0.
        frames = std::max<int64_t>(0, frames - parameters->initial_padding);
    }
    const int64_t bitRate = parameters->bit_rate > 0 ? parameters->bit_rate : fFormat->bit_rate;
    const int bits = parameters->bits_per_raw_sample;

    fRawInfo.Clear();
    fRawInfo.Appendf("Format:             [%s]\n", fFormat->iformat->name);
    fRawInfo.Appendf("Codec:              [%s]\n", decoder->name);
    fRawInfo.Appendf("ChannelsPerFrame:   %d\n", channels);
    fRawInfo.Appendf("BitsPerChannel:     %d\n", bits);
    fRawInfo.Appendf("SampleRate:         %.3lf\n", static_cast<double>(rate));
    fRawInfo.Appendf("FrameCount:         %lld\n", static_cast<long long>(frames));
    fRawInfo.Appendf("BitRate:            %lld\n", static_cast<long long>(bitRate));
    // Unknown bits and bit rate are passed as 0 rather than refused. The bit rate goes in as
    // thousands of bits per second, so 128000 becomes 128.0.
    if (channels <= 0 || rate <= 0 || frames < 0 ||
        !fFileInfo.SetupForRead(WKAudioFormatFromZKString(FormatCodeOf(fFormat, parameters)),
                                static_cast<uint32_t>(channels), static_cast<uint64_t>(frames),
                                rate, bits > 0 ? static_cast<uint32_t>(bits) : 0,
                                bitRate > 0 ? static_cast<double>(bitRate) / 1000.0 : 0.0)) {
        Close();
        return FailInfo();
    }

    static constexpr const char* kDecoderText = "Can't init the decoder for sound-file";
    fCodec = avcodec_alloc_context3(decoder);
    fFrame = av_frame_alloc();
    fPacket = av_packet_alloc();
    bool ready = fCodec != nullptr && fFrame != nullptr && fPacket != nullptr &&
                 avcodec_parameters_to_context(fCodec, parameters) >= 0;
    if (ready) {
        // Packets carry timestamps in the stream's units, and the decoder has to know these before
        // it is opened.
        fCodec->pkt_timebase = stream->time_base;
        ready = avcodec_open2(fCodec, decoder, nullptr) >= 0;
    }
    if (!ready) {
        Close();
        return FailDecoder(kDecoderText);
    }
    ResetPosition();
    return 0;
}

// May run on a chain of any length, or twice, since FFmpeg's free functions accept null and reset
// the pointers. The demuxer goes before the I/O context and that before the stream, because each
// reads through the next.
void WKSoundFileReaderSysLinux::Close() {
    avcodec_free_context(&fCodec);
    av_frame_free(&fFrame);
    av_packet_free(&fPacket);
    swr_free(&fConverter);
    avformat_close_input(&fFormat);
    // Freed through the context, not through a pointer kept from Open, since the buffer may have
    // been replaced meanwhile.
    if (fIO != nullptr) av_freep(&fIO->buffer);
    avio_context_free(&fIO);
    if (fStream != nullptr) fclose(fStream);
    fStream = nullptr;
    fStreamIndex = -1;
    fConverterFormat = -1;
    fConverterRate = 0;
    fConverterChannels = 0;
    // The reading state returns to its start, so that a later Open does not inherit an end mark or
    // leftover samples.
    fInputEnded = false;
    fDecoderDrained = false;
    fPending.clear();
    fPendingFirst = 0;
    fDelivered = 0;
    ResetPosition();
}

// Called when the decoder has asked for input, so it has room for the packet. One call sends one
// packet of the chosen stream, or the end mark that makes the decoder give out its last frames.
void WKSoundFileReaderSysLinux::FeedDecoder() {
    if (fInputEnded) {
        avcodec_send_packet(fCodec, nullptr);
        return;
    }
    for (;;) {
        if (av_read_frame(fFormat, fPacket) < 0) {
            // The end, or damage that the demuxer cannot pass: decode what was read.
            fInputEnded = true;
            avcodec_send_packet(fCodec, nullptr);
            return;
        }
        const bool ours = fPacket->stream_index == fStreamIndex;
        // A damaged packet is dropped; decoding goes on with the next.
        if (ours) avcodec_send_packet(fCodec, fPacket);
        // Each packet read holds a reference, which must be dropped for other streams' packets
        // too; the decoder keeps its own.
        av_packet_unref(fPacket);
        if (ours) return;
    }
}

// Overwrites the pending samples, so it may run only once they are all delivered, as DecodeFrames
// ensures.
bool WKSoundFileReaderSysLinux::ConvertFrame() {
    const int channels = fFrame->ch_layout.nb_channels;
    const int wanted = static_cast<int>(fFileInfo.channelCount);
    // The shape can change in the middle of a stream, and a converter is valid only for the input
    // it was set up with.
    if (fConverter == nullptr || fFrame->format != fConverterFormat ||
        fFrame->sample_rate != fConverterRate || channels != fConverterChannels) {
        swr_free(&fConverter);
        AVChannelLayout in{};
        AVChannelLayout out{};
        // An unspecified order gives a channel count without speaker positions; the default layout
        // for that count stands in, such as stereo for 2.
        if (fFrame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
            av_channel_layout_default(&in, channels);
        } else {
            av_channel_layout_copy(&in, &fFrame->ch_layout);
        }
        // The described channels; the frame's own layout when it has as many.
        if (channels == wanted) {
            av_channel_layout_copy(&out, &in);
        } else {
            av_channel_layout_default(&out, wanted);
        }
        const int made = swr_alloc_set_opts2(
            &fConverter, &out, AV_SAMPLE_FMT_FLT, static_cast<int>(fFileInfo.sampleRate), &in,
            static_cast<AVSampleFormat>(fFrame->format), fFrame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        if (made < 0 || swr_init(fConverter) < 0) {
            // A null converter makes the next call build a new one instead of using one that was
            // never initialised.
            swr_free(&fConverter);
            return false;
        }
        fConverterFormat = fFrame->format;
        fConverterRate = fFrame->sample_rate;
        fConverterChannels = channels;
    }
    // This is an upper bound that includes samples the resampler held back. If room is 1115 and
    // 1100 stereo frames are produced, the vector shrinks from 2230 to 2200 floats.
    const int room = swr_get_out_samples(fConverter, fFrame->nb_samples);
    if (room < 0) return false;
    fPending.resize(static_cast<size_t>(room) * static_cast<size_t>(wanted));
    fPendingFirst = 0;
    // Packed float output has a single plane, so one pointer is enough for any channel count.
    auto* out = reinterpret_cast<uint8_t*>(fPending.data());
    const int produced =
        swr_convert(fConverter, &out, room, const_cast<const uint8_t**>(fFrame->extended_data),
                    fFrame->nb_samples);
    if (produced < 0) return false;
    fPending.resize(static_cast<size_t>(produced) * static_cast<size_t>(wanted));
    return true;
}

// With 300 frames pending, a request for 1000 from a decoder giving 1024 at a time copies 300,
// decodes once, copies 700 and leaves 324 for the next call.
int WKSoundFileReaderSysLinux::DecodeFrames(float* dest, uint64_t n, uint64_t* got) {
    *got = 0;
    const uint32_t channels = fFileInfo.channelCount;
    while (*got < n && fDelivered < fFileInfo.frameCount) {
        // The vector counts floats, not frames, hence the division; fPendingFirst advances by
        // whole frames only.
        const uint64_t pending = (fPending.size() - fPendingFirst) / channels;
        if (pending > 0) {
            const uint64_t take = std::min({pending, n - *got, fFileInfo.frameCount - fDelivered});
            std::memcpy(dest + *got * channels, fPending.data() + fPendingFirst,
                        take * channels * sizeof(float));
            fPendingFirst += take * channels;
            *got += take;
            fDelivered += take;
            continue;
        }
        // Tested after the pending samples, so the last converted frame is still delivered once
        // the decoder has ended.
        if (fDecoderDrained) break;
        const int received = avcodec_receive_frame(fCodec, fFrame);
        if (received == 0) {
            const bool converted = ConvertFrame();
            av_frame_unref(fFrame);
            if (!converted) return -1;
        } else if (received == AVERROR(EAGAIN)) {
            FeedDecoder();
        } else {
            // The end, or a decoder that cannot go on with this data.
            fDecoderDrained = true;
        }
    }
    // Ending early is no error: the caller sees it from *got being less than n.
    return 0;
}

int WKSoundFileReaderSysLinux::ReadNextFrames(float* dest, uint64_t* count) {
    bool proceed = false;
    if (const int status = BeginRead(dest, count, &proceed); status != 0 || !proceed) {
        return status != 0 ? status : FinishRead(dest, *count, 0, 0, count);
    }
    const uint64_t asked = *count;
    uint64_t got = 0;
    // A failure reports 0 frames, even when some had already been written to dest.
    if (DecodeFrames(dest, asked, &got) != 0) return FinishRead(dest, asked, 0, FailRead(), count);
    return FinishRead(dest, asked, got, 0, count);
}

// Skipping runs the same decoding as reading, so the decoder, the pending samples and fDelivered
// stay in step.
int WKSoundFileReaderSysLinux::SkipNextFrames(uint64_t* count) {
    return SkipByDecoding(count, [this](float* dest, uint64_t n, uint64_t* got) {
        return DecodeFrames(dest, n, got);
    });
}
