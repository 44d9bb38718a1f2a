// The sound-file readers and the MP3 writer beside the bare libraries doing the same work on the
// same files: each reader's decoding (output MB/s of interleaved floats) beside sf_readf_float, a
// plain libmad loop, and libavcodec with libswresample; MP3 encoding beside bare LAME; and the
// MP3 reader's exact-count walk over an hour of 128 kbit/s MP3 beside a plain read of its bytes.
// The fixtures are written at start-up into a temporary folder.
#include <benchmark/benchmark.h>
#include <lame/lame.h>
#include <mad.h>
#include <sndfile.h>
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "sound/readers/WKSoundFileReader.h"
#include "sound/readers/WKSoundFileReaderLibMadLow.h"
#include "sound/writers/WKSoundFileWriter.h"
#include "tests/sound/SoundFileFixtures.h"

namespace {

constexpr int kRate = 44100;
// 60 * 44100 is 2,646,000 frames, one minute of sound.
constexpr uint64_t kFrames = 60 * kRate;
constexpr uint64_t kBlock = 4096;

// The fixtures, written once.
struct Fixtures {
    std::string folder;
    std::string wav, flac, mp3, m4a, hourMp3;
    std::vector<double> tone;

    // The folder is created before anything is written into it. The tone stays in memory after the
    // files are made, because the two encoder benchmarks take it as their input.
    Fixtures() {
        folder = (std::filesystem::temp_directory_path() / "zono-bench-sound-files").string();
        std::filesystem::create_directories(folder);
        tone = MakeTone(2, kFrames, kRate);
        wav = folder + "/tone.wav";
        flac = folder + "/tone.flac";
        mp3 = folder + "/tone.mp3";
        m4a = folder + "/tone.m4a";
        hourMp3 = folder + "/hour.mp3";
        WriteSndFile(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kRate, tone);
        WriteSndFile(flac, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, kRate, tone);
        const std::string minute = EncodeMp3(2, kFrames, kRate, 128, false);
        WriteBytes(mp3, minute);
        std::string hour;
        // MP3 is a run of self-contained frame headers and data with no enclosing container, so
        // sixty copies laid end to end still read as one stream.
        for (int i = 0; i < 60; ++i) hour += minute;
        WriteBytes(hourMp3, hour);
        WriteAacFile(m4a, "ipod", 2, kFrames, kRate);
    }
    // This also removes written.mp3 and bare.mp3, which the encoder benchmarks put into the same
    // folder.
    ~Fixtures() { std::filesystem::remove_all(folder); }
};

// The fixtures are built on the first call. Each benchmark makes that call before its timing loop,
// so the cost of writing them stays out of the results.
const Fixtures& Files() {
    static const Fixtures fixtures;
    return fixtures;
}

// The reference points into the static fixtures and stays valid for the whole run. Any index other
// than 0, 1 or 2 gives the M4A file.
const std::string& PathOf(int64_t index) {
    const Fixtures& f = Files();
    switch (index) {
        case 0:
            return f.wav;
        case 1:
            return f.flac;
        case 2:
            return f.mp3;
        default:
            return f.m4a;
    }
}

// Needs a benchmark registered with an argument, since it reads range(0) to name the file. A full
// minute counts as 2,646,000 * 2 * 4 = 21,168,000 bytes per iteration.
void Label(benchmark::State& state, uint64_t frames) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frames * 2 * sizeof(float)));
    state.SetLabel(std::filesystem::path(PathOf(state.range(0))).filename().string());
}

// Our reader, as the factory picks it: 0 WAV and 1 FLAC ("SndFile"), 2 MP3 ("Mad"), 3 M4A
// ("FFmpeg").
void BM_Reader(benchmark::State& state) {
    const std::string& path = PathOf(state.range(0));
    std::vector<float> block(kBlock * 2);
    uint64_t frames = 0;
    for (auto _ : state) {
        // The reader is made and destroyed in each iteration, so opening the file is part of the
        // measured time, as it is in the bare loops.
        std::unique_ptr<WKSoundFileReader> reader = WKSoundFileReader::New(path, true);
        frames = 0;
        for (;;) {
            // The count goes in as the room in the block and comes back as the frames delivered,
            // so it is set again before each call. Zero marks the end.
            uint64_t count = kBlock;
            reader->ReadNextFrames(block.data(), &count);
            if (count == 0) break;
            frames += count;
        }
        benchmark::DoNotOptimize(block.data());
    }
    Label(state, frames);
}
BENCHMARK(BM_Reader)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_BareSndFile(benchmark::State& state) {
    const std::string& path = PathOf(state.range(0));
    std::vector<float> block(kBlock * 2);
    uint64_t frames = 0;
    for (auto _ : state) {
        // libsndfile expects the format field to be zero when it opens a file for reading, hence
        // the cleared struct.
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        frames = 0;
        // sf_readf_float counts frames, not samples, so kBlock frames of stereo fill exactly the
        // kBlock * 2 floats of the block.
        for (sf_count_t n; (n = sf_readf_float(file, block.data(), kBlock)) > 0;) {
            frames += static_cast<uint64_t>(n);
        }
        sf_close(file);
        benchmark::DoNotOptimize(block.data());
    }
    Label(state, frames);
}
// Only the WAV and FLAC indices, the two that the factory gives to libsndfile.
BENCHMARK(BM_BareSndFile)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// A plain libmad loop: the file read in 40960-byte pieces, every frame decoded, synthesised and
// converted to interleaved floats.
void BM_BareMad(benchmark::State& state) {
    const std::string& path = PathOf(2);
    // The guard room past 40960 bytes is for the zeros appended after the last bytes of the file.
    std::vector<unsigned char> input(40960 + MAD_BUFFER_GUARD);
    // 1152 is the largest number of samples per channel in one MPEG audio frame.
    std::vector<float> out(1152 * 2);
    uint64_t frames = 0;
    for (auto _ : state) {
        FILE* file = std::fopen(path.c_str(), "rb");
        mad_stream stream;
        mad_frame frame;
        mad_synth synth;
        mad_stream_init(&stream);
        mad_frame_init(&frame);
        mad_synth_init(&synth);
        frames = 0;
        bool ended = false;
        for (;;) {
            // The buffer is null only before the first fill. After that, MAD_ERROR_BUFLEN says
            // that the rest of the input holds no complete frame.
            if (stream.buffer == nullptr || stream.error == MAD_ERROR_BUFLEN) {
                // The closing zeros have already been handed over, so running short again means
                // that the last frame is done.
                if (ended) break;
                size_t kept = 0;
                if (stream.next_frame != nullptr) {
                    kept = static_cast<size_t>(stream.bufend - stream.next_frame);
                    // The unfinished frame moves to the front and new bytes are read in behind it.
                    // The two ranges may overlap, hence memmove.
                    std::memmove(input.data(), stream.next_frame, kept);
                }
                size_t got = std::fread(input.data() + kept, 1, 40960 - kept, file);
                if (got == 0) {
                    ended = true;
                    // libmad needs MAD_BUFFER_GUARD bytes beyond a frame before it will decode it,
                    // so without these zeros the last frame of the file would be lost.
                    std::memset(input.data() + kept, 0, MAD_BUFFER_GUARD);
                    got = MAD_BUFFER_GUARD;
                }
                mad_stream_buffer(&stream, input.data(), kept + got);
                // The refill test at the top of the loop reads this field, so the old value is
                // cleared once new input is in place.
                stream.error = MAD_ERROR_NONE;
            }
            if (mad_frame_decode(&frame, &stream) != 0) {
                // MAD_ERROR_BUFLEN does not count as recoverable, so it is named on its own and
                // leads to a refill. A recoverable error only skips the damaged frame; anything
                // else ends the pass.
                if (stream.error == MAD_ERROR_BUFLEN || MAD_RECOVERABLE(stream.error)) continue;
                break;
            }
            mad_synth_frame(&synth, &frame);
            for (unsigned int i = 0; i < synth.pcm.length; ++i) {
                for (unsigned int c = 0; c < 2; ++c) {
                    // With one channel, c % 1 is 0 and both outputs get the same sample; with two,
                    // c picks its own channel. The fixed-point value is converted without
                    // clipping.
                    out[i * 2 + c] = static_cast<float>(
                        mad_f_todouble(synth.pcm.samples[c % synth.pcm.channels][i]));
                }
            }
            frames += synth.pcm.length;
            benchmark::DoNotOptimize(out.data());
        }
        mad_synth_finish(&synth);
        mad_frame_finish(&frame);
        mad_stream_finish(&stream);
        std::fclose(file);
    }
    // Label cannot be used here, because this benchmark is registered without an argument.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frames * 2 * sizeof(float)));
}
BENCHMARK(BM_BareMad)->Unit(benchmark::kMillisecond);

// libavformat and libavcodec with libswresample to interleaved floats.
void BM_BareFFmpeg(benchmark::State& state) {
    const std::string& path = PathOf(3);
    std::vector<float> out;
    uint64_t frames = 0;
    for (auto _ : state) {
        AVFormatContext* format = nullptr;
        avformat_open_input(&format, path.c_str(), nullptr, nullptr);
        avformat_find_stream_info(format, nullptr);
        const AVCodec* codec = nullptr;
        const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        AVCodecContext* decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, format->streams[index]->codecpar);
        avcodec_open2(decoder, codec, nullptr);
        SwrContext* swr = nullptr;
        // Layout and rate are the same on both sides, so only the sample format changes. No
        // resampling takes place, and the converter holds back no frames that would need flushing.
        // The decoder is opened first because its sample format is read here.
        swr_alloc_set_opts2(&swr, &decoder->ch_layout, AV_SAMPLE_FMT_FLT, decoder->sample_rate,
                            &decoder->ch_layout, decoder->sample_fmt, decoder->sample_rate, 0,
                            nullptr);
        swr_init(swr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        frames = 0;
        // Takes every frame the decoder has ready. A nonzero result means either that it wants
        // another packet or that it has reached the end, and both stop the loop.
        const auto drain = [&] {
            while (avcodec_receive_frame(decoder, frame) == 0) {
                out.resize(static_cast<size_t>(frame->nb_samples) * 2);
                auto* o = reinterpret_cast<uint8_t*>(out.data());
                const int n = swr_convert(swr, &o, frame->nb_samples,
                                          const_cast<const uint8_t**>(frame->extended_data),
                                          frame->nb_samples);
                frames += static_cast<uint64_t>(n);
                benchmark::DoNotOptimize(out.data());
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            // Packets of other streams are dropped. The decoder keeps its own reference to the
            // data it was sent, so the packet can be released before the frames are fetched.
            if (packet->stream_index == index) avcodec_send_packet(decoder, packet);
            av_packet_unref(packet);
            drain();
        }
        // A null packet tells the decoder that the input is over, and the second drain collects
        // the frames it was still holding.
        avcodec_send_packet(decoder, nullptr);
        drain();
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&swr);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frames * 2 * sizeof(float)));
}
BENCHMARK(BM_BareFFmpeg)->Unit(benchmark::kMillisecond);

// A minute of stereo at 128 kbit/s through our writer, then through bare LAME into a file.
void BM_Mp3Writer(benchmark::State& state) {
    const Fixtures& f = Files();
    const std::string path = f.folder + "/written.mp3";
    for (auto _ : state) {
        std::unique_ptr<WKSoundFileWriter> writer =
            WKSoundFileWriter::New(path, WKAudioFormatFromZKString("mp3"), 2, kRate, 0, 128);
        writer->Open();
        // 645 full blocks cover 2,641,920 frames, so the 646th call passes the remaining 4,080.
        // The offset is doubled because the tone interleaves two channels.
        for (uint64_t start = 0; start < kFrames; start += kBlock) {
            writer->WriteNextFrames(f.tone.data() + start * 2, std::min(kBlock, kFrames - start));
        }
        writer->Close();
    }
    // The rate counts the input, 2,646,000 * 2 * 8 = 42,336,000 bytes per iteration, and bare LAME
    // counts the same, so the two compare directly.
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * kFrames * 2 * sizeof(double)));
}
BENCHMARK(BM_Mp3Writer)->Unit(benchmark::kMillisecond);

void BM_BareLame(benchmark::State& state) {
    const Fixtures& f = Files();
    const std::string path = f.folder + "/bare.mp3";
    // LAME's stated worst case for one call is 1.25 bytes per sample plus 7200, here 5120 + 7200 =
    // 12320 bytes.
    std::vector<unsigned char> out(static_cast<size_t>(1.25 * kBlock + 7200));
    for (auto _ : state) {
        FILE* file = std::fopen(path.c_str(), "wb");
        lame_t lame = lame_init();
        lame_set_num_channels(lame, 2);
        lame_set_mode(lame, STEREO);
        lame_set_in_samplerate(lame, kRate);
        lame_set_out_samplerate(lame, kRate);
        lame_set_brate(lame, 128);
        // Without the tag frame there is no header to go back and fill in, so the output is
        // written strictly front to back.
        lame_set_bWriteVbrTag(lame, 0);
        // The settings take effect here, so this call follows all the setters and precedes the
        // first encode.
        lame_init_params(lame);
        for (uint64_t start = 0; start < kFrames; start += kBlock) {
            // The length is in samples per channel. LAME buffers input, so a call may return 0
            // bytes, and then nothing is written.
            const int n = lame_encode_buffer_interleaved_ieee_double(
                lame, f.tone.data() + start * 2,
                static_cast<int>(std::min(kBlock, kFrames - start)), out.data(),
                static_cast<int>(out.size()));
            std::fwrite(out.data(), 1, static_cast<size_t>(n), file);
        }
        // The first iteration grows the buffer from 12320 to 16384 bytes; later ones find it large
        // enough.
        out.resize(std::max<size_t>(out.size(), 16384));
        const int n = lame_encode_flush(lame, out.data(), static_cast<int>(out.size()));
        std::fwrite(out.data(), 1, static_cast<size_t>(n), file);
        lame_close(lame);
        std::fclose(file);
    }
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * kFrames * 2 * sizeof(double)));
}
BENCHMARK(BM_BareLame)->Unit(benchmark::kMillisecond);

// The exact count of an hour of 128 kbit/s MP3 (57.6 MB), every frame header walked.
void BM_Mp3CountWalkPerHour(benchmark::State& state) {
    const std::string& path = Files().hourMp3;
    uint64_t count = 0;
    for (auto _ : state) {
        FILE* file = std::fopen(path.c_str(), "rb");
        LowComputeExactFrameCountOfMp3File(file, &count);
        std::fclose(file);
    }
    state.counters["frames"] = static_cast<double>(count);
    // The rate is over the bytes of the file, not over decoded sound, so it can be set beside the
    // plain read.
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * std::filesystem::file_size(path)));
}
BENCHMARK(BM_Mp3CountWalkPerHour)->Unit(benchmark::kMillisecond);

// The same bytes read in 40960-byte pieces.
void BM_PlainReadPerHour(benchmark::State& state) {
    const std::string& path = Files().hourMp3;
    std::vector<unsigned char> buffer(40960);
    for (auto _ : state) {
        FILE* file = std::fopen(path.c_str(), "rb");
        // The last piece may be shorter than the buffer; a result of zero ends the loop.
        while (std::fread(buffer.data(), 1, buffer.size(), file) > 0) {
            benchmark::DoNotOptimize(buffer.data());
        }
        std::fclose(file);
    }
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * std::filesystem::file_size(path)));
}
BENCHMARK(BM_PlainReadPerHour)->Unit(benchmark::kMillisecond);

}  // namespace
