/*
 * Builds audio files in several formats from one synthetic tone, reads them back, and takes
 * encoded bytes apart. MakeTone supplies the signal for the MP3, AAC and Opus encoders here, so a
 * caller can regenerate the source from the same channels, frames and rate and compare.
 * WriteEncodedFile carries the tone through an FFmpeg encoder and muxer, handing each frame to
 * EncodeAndWrite. DecodeAsPlayers runs the opposite way, from demuxer to decoder to ReceiveFrames.
 * Both FFmpeg paths end by sending null, which releases what the codec still holds.
 */
#include "SoundFileFixtures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}
#include <lame/lame.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>

std::vector<double> MakeTone(uint32_t channels, uint64_t frames, double rate) {
    std::vector<double> samples(frames * channels);
    for (uint64_t f = 0; f < frames; ++f) {
        for (uint32_t c = 0; c < channels; ++c) {
            const double hz = 440.0 * (c + 1);
            // The phase comes from the frame index rather than a running sum, so no rounding error
            // builds up. Channel 0 is 440 Hz and channel 1 is 880 Hz, which makes swapped channels
            // show.
            samples[f * channels + c] =
                0.5 * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(f) / rate);
        }
    }
    return samples;
}

bool WriteSndFile(const std::string& path, int format, uint32_t channels, double rate,
                  const std::vector<double>& samples) {
    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = static_cast<int>(channels);
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    // The vector counts samples but libsndfile counts frames: 26000 stereo samples are 13000
    // frames. The channel count must not be zero.
    const sf_count_t frames = static_cast<sf_count_t>(samples.size() / channels);
    const bool ok = sf_writef_double(file, samples.data(), frames) == frames;
    // The close stands first in the condition so that it runs even after a short write.
    return sf_close(file) == 0 && ok;
}

std::vector<float> ReadSndFileFloats(const std::string& path, uint32_t* channels) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return {};
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    const sf_count_t got = sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    // The buffer was sized from the header's frame count; this trims it to the frames that were
    // really read. The channel count is stored only once the file has opened, so a failed open
    // leaves the caller's variable alone.
    samples.resize(static_cast<size_t>(got * info.channels));
    if (channels != nullptr) *channels = static_cast<uint32_t>(info.channels);
    return samples;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty string, the same as an empty file.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int CountCodeLines(const std::vector<std::string>& lines, int code) {
    // The colon ends the number, so code 50 does not match "Warning 505:". The minus sign comes
    // from to_string, and zero counts as a warning.
    const std::string mark = (code < 0 ? "Error " : "Warning ") + std::to_string(code) + ":";
    int n = 0;
    for (const std::string& line : lines) n += line.find(mark) != std::string::npos ? 1 : 0;
    return n;
}

std::string EncodeMp3(uint32_t channels, uint64_t frames, double rate, int kbps, bool infoFrame) {
    const std::vector<double> tone = MakeTone(channels, frames, rate);
    std::vector<float> left(frames), right(frames);
    for (uint64_t f = 0; f < frames; ++f) {
        left[f] = static_cast<float>(tone[f * channels]);
        // Mono takes channel 0 again here, and with more than two channels the last one becomes
        // the right side.
        right[f] = static_cast<float>(tone[f * channels + (channels - 1)]);
    }
    lame_t lame = lame_init();
    lame_set_num_channels(lame, static_cast<int>(channels));
    lame_set_mode(lame, channels == 1 ? MONO : STEREO);
    lame_set_in_samplerate(lame, static_cast<int>(rate));
    lame_set_out_samplerate(lame, static_cast<int>(rate));
    lame_set_brate(lame, kbps);
    lame_set_bWriteVbrTag(lame, infoFrame ? 1 : 0);
    // The settings above take effect here, so they have to be made before this call.
    lame_init_params(lame);
    std::string bytes;
    // Room for the worst case of a single call that encodes the whole tone: 13000 frames give
    // 16250 + 7200 + 16384 = 39834 bytes.
    std::vector<unsigned char> out(static_cast<size_t>(1.25 * frames + 7200) + 16384);
    int n = lame_encode_buffer_ieee_float(lame, left.data(), channels == 1 ? nullptr : right.data(),
                                          static_cast<int>(frames), out.data(),
                                          static_cast<int>(out.size()));
    bytes.append(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(n));
    // The buffer can be reused because the first batch has already been copied. The flush gives
    // the last frames, which LAME holds back until it knows that no more input follows.
    n = lame_encode_flush(lame, out.data(), static_cast<int>(out.size()));
    bytes.append(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(n));
    if (infoFrame) {
        // LAME left room for the frame at the start.
        const size_t size = lame_get_lametag_frame(lame, out.data(), out.size());
        // The frame overwrites the reserved bytes instead of being inserted, so the length stays
        // the same. It is fetched after the flush because it describes the finished stream.
        bytes.replace(0, size, reinterpret_cast<const char*>(out.data()), size);
    }
    lame_close(lame);
    return bytes;
}

// Each header gives the length of its frame, and so the place of the next header. For the bytes FF
// FB 90, rate index 9 is 128 kbit/s and sample rate index 0 is 44100 Hz, so the length is 144000 ·
// 128 / 44100 = 417 bytes, or 418 with the padding bit set. The offset must already point at a
// header, since nothing searches for one.
Mp3FrameWalk WalkMp3Frames(const std::string& bytes, size_t offset) {
    static const int kRates1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int kRates2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const int kSampleRates1[] = {44100, 48000, 32000};
    Mp3FrameWalk walk;
    const auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    while (offset + 4 <= bytes.size()) {
        // Layer III of MPEG 1 or 2 only: what LAME writes.
        if (b(offset) != 0xFF || (b(offset + 1) & 0xE6) != 0xE2) break;
        const bool mpeg1 = (b(offset + 1) & 0x08) != 0;
        const int rateIndex = b(offset + 2) >> 4;
        const int srIndex = (b(offset + 2) >> 2) & 3;
        // Rate index 0 states no bit rate to compute a length from; rate index 15 and sample rate
        // index 3 would read past the tables.
        if (rateIndex == 0 || rateIndex == 15 || srIndex == 3) break;
        const int kbps = (mpeg1 ? kRates1 : kRates2)[rateIndex];
        const int sampleRate = kSampleRates1[srIndex] / (mpeg1 ? 1 : 2);
        const size_t length = static_cast<size_t>((mpeg1 ? 144000 : 72000) * kbps / sampleRate) +
                              ((b(offset + 2) >> 1) & 1);
        // A frame cut short by the end of the bytes is not counted.
        if (offset + length > bytes.size()) break;
        if (walk.frames == 0) walk.samplesPerFrame = mpeg1 ? 1152 : 576;
        ++walk.frames;
        offset += length;
    }
    return walk;
}

// The size must be at least 10, or 20 with a footer, because the subtraction is unsigned.
std::string Id3v2Tag(size_t size, bool footer) {
    const size_t body = size - 10 - (footer ? 10 : 0);
    std::string header = "ID3";
    header += static_cast<char>(4);
    header += static_cast<char>(0);
    header += static_cast<char>(footer ? 0x10 : 0);
    // The length is stored seven bits to a byte, highest first, and leaves out header and footer.
    // A 600-byte tag without footer has a body of 590 = 4 · 128 + 78, written as 0, 0, 4, 78.
    for (int shift : {21, 14, 7, 0}) header += static_cast<char>((body >> shift) & 0x7F);
    std::string tag = header + std::string(body, '\0');
    if (footer) tag += "3DI" + header.substr(3);
    return tag;
}

namespace {

// Sends one frame (null: the end) and writes every packet the encoder gives back.
bool EncodeAndWrite(AVCodecContext* encoder, AVFrame* frame, AVFormatContext* output,
                    AVStream* stream) {
    if (avcodec_send_frame(encoder, frame) < 0) return false;
    AVPacket* packet = av_packet_alloc();
    bool ok = true;
    for (;;) {
        const int status = avcodec_receive_packet(encoder, packet);
        // Neither status is an error: the encoder wants another frame, or it has been drained
        // after the null frame.
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) break;
        if (status < 0) {
            ok = false;
            break;
        }
        // Writing the header may have given the stream another time base than the encoder's, so
        // the times are converted for each packet.
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // A failed write is remembered but the loop goes on emptying the encoder. The call takes
        // over the packet's data, which leaves the packet free for the next round.
        ok = av_interleaved_write_frame(output, packet) >= 0 && ok;
    }
    av_packet_free(&packet);
    return ok;
}

}  // namespace

namespace {

// MakeTone(channels, frames, rate) encoded by the codec at the bit rate, in the encoder's first
// float sample format, and written by the muxer.
bool WriteEncodedFile(const std::string& path, const char* muxer, const AVCodec* codec,
                      int64_t bitRate, uint32_t channels, uint64_t frames, int rate) {
    av_log_set_level(AV_LOG_QUIET);
    const std::vector<double> tone = MakeTone(channels, frames, rate);
    AVFormatContext* output = nullptr;
    // The null test must precede the use of the codec. The output context is allocated last, so
    // returning here leaves nothing to free.
    if (codec == nullptr || codec->sample_fmts == nullptr ||
        avformat_alloc_output_context2(&output, nullptr, muxer, path.c_str()) < 0) {
        return false;
    }
    AVStream* stream = avformat_new_stream(output, nullptr);
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    // The first float format the encoder takes, planar or interleaved.
    encoder->sample_fmt = AV_SAMPLE_FMT_NONE;
    // The list ends with NONE. When it holds no float format, the field keeps NONE and the check
    // before opening the encoder fails.
    for (const AVSampleFormat* format = codec->sample_fmts; *format != AV_SAMPLE_FMT_NONE;
         ++format) {
        if (*format == AV_SAMPLE_FMT_FLT || *format == AV_SAMPLE_FMT_FLTP) {
            encoder->sample_fmt = *format;
            break;
        }
    }
    encoder->sample_rate = rate;
    av_channel_layout_default(&encoder->ch_layout, static_cast<int>(channels));
    encoder->bit_rate = bitRate;
    encoder->time_base = AVRational{1, rate};
    // Such containers keep the codec's setup data in their own header, and the encoder has to know
    // this before it is opened.
    if ((output->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    const bool planar = av_sample_fmt_is_planar(encoder->sample_fmt) != 0;
    // The parameters are copied after the open, because opening fills in the setup data that the
    // muxer needs.
    bool ok =
        (encoder->sample_fmt == AV_SAMPLE_FMT_FLT || encoder->sample_fmt == AV_SAMPLE_FMT_FLTP) &&
        avcodec_open2(encoder, codec, nullptr) >= 0 &&
        avcodec_parameters_from_context(stream->codecpar, encoder) >= 0;
    stream->time_base = encoder->time_base;
    ok = ok && avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
         avformat_write_header(output, nullptr) >= 0;
    AVFrame* frame = av_frame_alloc();
    // Each pass takes one encoder frame and the last may be shorter: with 1024 samples per frame,
    // 13000 samples make 12 full frames and one of 712.
    for (uint64_t start = 0; ok && start < frames; start += encoder->frame_size) {
        // This drops the previous buffer and resets the fields, which is why all of them are set
        // again below.
        av_frame_unref(frame);
        frame->nb_samples = static_cast<int>(
            std::min<uint64_t>(static_cast<uint64_t>(encoder->frame_size), frames - start));
        frame->format = encoder->sample_fmt;
        frame->sample_rate = rate;
        av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
        ok = av_frame_get_buffer(frame, 0) >= 0;
        for (int i = 0; ok && i < frame->nb_samples; ++i) {
            for (uint32_t c = 0; c < channels; ++c) {
                const auto sample =
                    static_cast<float>(tone[(start + static_cast<uint64_t>(i)) * channels + c]);
                if (planar) {
                    reinterpret_cast<float*>(frame->data[c])[i] = sample;
                } else {
                    reinterpret_cast<float*>(frame->data[0])[i * channels + c] = sample;
                }
            }
        }
        // The time base is 1/rate, so a timestamp is simply a sample index.
        frame->pts = static_cast<int64_t>(start);
        ok = ok && EncodeAndWrite(encoder, frame, output, stream);
    }
    // The encoder's remaining packets must reach the muxer before the trailer closes the file.
    ok = ok && EncodeAndWrite(encoder, nullptr, output, stream) && av_write_trailer(output) >= 0;
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
    // The file handle is closed separately, as freeing the context does not do it; it is null when
    // the open failed or was never reached.
    if (output->pb != nullptr) avio_closep(&output->pb);
    avformat_free_context(output);
    return ok;
}

}  // namespace

bool WriteAacFile(const std::string& path, const char* muxer, uint32_t channels, uint64_t frames,
                  int rate) {
    // A missing encoder arrives as a null codec, which WriteEncodedFile turns into false.
    // WriteOpusFile relies on the same check.
    return WriteEncodedFile(path, muxer, avcodec_find_encoder(AV_CODEC_ID_AAC), 128000, channels,
                            frames, rate);
}

bool WriteOpusFile(const std::string& path, uint32_t channels, uint64_t frames) {
    return WriteEncodedFile(path, "ogg", avcodec_find_encoder_by_name("libopus"), 64000, channels,
                            frames, 48000);
}

namespace {

// Appends the decoder's frames to the samples, as floats, interleaved; false when the decoder
// fails or gives a sample format other than 16-bit or float.
bool ReceiveFrames(AVCodecContext* decoder, AVFrame* frame, PlayerDecoded* decoded) {
    for (;;) {
        const int status = avcodec_receive_frame(decoder, frame);
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
        if (status < 0) return false;
        const auto format = static_cast<AVSampleFormat>(frame->format);
        // Mapping planar formats to their packed counterparts lets one comparison accept both
        // layouts.
        const AVSampleFormat packed = av_get_packed_sample_fmt(format);
        if (packed != AV_SAMPLE_FMT_FLT && packed != AV_SAMPLE_FMT_S16) return false;
        const bool planar = av_sample_fmt_is_planar(format) != 0;
        const uint32_t channels = decoded->channels;
        for (int i = 0; i < frame->nb_samples; ++i) {
            for (uint32_t c = 0; c < channels; ++c) {
                const int plane = planar ? static_cast<int>(c) : 0;
                // Sample 5 of channel 1 in stereo is index 5 of plane 1 when planar, and index 5 ·
                // 2 + 1 = 11 of plane 0 when interleaved.
                const int index = planar ? i : i * static_cast<int>(channels) + static_cast<int>(c);
                // Dividing by 32768 maps 16-bit samples to -1 up to just under 1: 16384 becomes
                // 0.5.
                decoded->samples.push_back(
                    packed == AV_SAMPLE_FMT_FLT
                        ? reinterpret_cast<const float*>(frame->extended_data[plane])[index]
                        : reinterpret_cast<const int16_t*>(frame->extended_data[plane])[index] /
                              32768.0f);
            }
        }
        av_frame_unref(frame);
    }
}

}  // namespace

PlayerDecoded DecodeAsPlayers(const std::string& path) {
    av_log_set_level(AV_LOG_QUIET);
    PlayerDecoded decoded;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return {};
    const AVCodec* codec = nullptr;
    // Both a failed probe and a file without audio give a negative index; then no decoder is made
    // and the loop below is skipped.
    const int stream = avformat_find_stream_info(input, nullptr) < 0
                           ? -1
                           : av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    AVCodecContext* decoder = stream >= 0 ? avcodec_alloc_context3(codec) : nullptr;
    bool ok = decoder != nullptr &&
              avcodec_parameters_to_context(decoder, input->streams[stream]->codecpar) >= 0 &&
              avcodec_open2(decoder, codec, nullptr) >= 0;
    if (ok) {
        decoded.rate = decoder->sample_rate;
        decoded.channels = static_cast<uint32_t>(decoder->ch_layout.nb_channels);
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (ok && av_read_frame(input, packet) >= 0) {
        // Packets of other streams, such as cover art, are passed over but still released below.
        if (packet->stream_index == stream) {
            ok = avcodec_send_packet(decoder, packet) >= 0 &&
                 ReceiveFrames(decoder, frame, &decoded);
        }
        av_packet_unref(packet);
    }
    // The null packet makes the decoder give up the frames it has delayed; without it the end of
    // the sound would be missing.
    ok =
        ok && avcodec_send_packet(decoder, nullptr) >= 0 && ReceiveFrames(decoder, frame, &decoded);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
    // After a failure the samples decoded so far are thrown away, so a caller sees rate 0 and not
    // a partial sound.
    return ok ? decoded : PlayerDecoded{};
}
