#include "SoundFileFixtures.h"

#include <lame/lame.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>

std::vector<double> MakeTone(uint32_t channels, uint64_t frames, double rate) {
    std::vector<double> samples(frames * channels);
    for (uint64_t f = 0; f < frames; ++f) {
        for (uint32_t c = 0; c < channels; ++c) {
            const double hz = 440.0 * (c + 1);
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
    const sf_count_t frames = static_cast<sf_count_t>(samples.size() / channels);
    const bool ok = sf_writef_double(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && ok;
}

std::vector<float> ReadSndFileFloats(const std::string& path, uint32_t* channels) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return {};
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    const sf_count_t got = sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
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
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int CountCodeLines(const std::vector<std::string>& lines, int code) {
    const std::string mark = "Error " + std::to_string(code) + ":";
    int n = 0;
    for (const std::string& line : lines) n += line.find(mark) != std::string::npos ? 1 : 0;
    return n;
}

std::string EncodeMp3(uint32_t channels, uint64_t frames, double rate, int kbps, bool infoFrame) {
    const std::vector<double> tone = MakeTone(channels, frames, rate);
    std::vector<float> left(frames), right(frames);
    for (uint64_t f = 0; f < frames; ++f) {
        left[f] = static_cast<float>(tone[f * channels]);
        right[f] = static_cast<float>(tone[f * channels + (channels - 1)]);
    }
    lame_t lame = lame_init();
    lame_set_num_channels(lame, static_cast<int>(channels));
    lame_set_mode(lame, channels == 1 ? MONO : STEREO);
    lame_set_in_samplerate(lame, static_cast<int>(rate));
    lame_set_out_samplerate(lame, static_cast<int>(rate));
    lame_set_brate(lame, kbps);
    lame_set_bWriteVbrTag(lame, infoFrame ? 1 : 0);
    lame_init_params(lame);
    std::string bytes;
    std::vector<unsigned char> out(static_cast<size_t>(1.25 * frames + 7200) + 16384);
    int n = lame_encode_buffer_ieee_float(lame, left.data(), channels == 1 ? nullptr : right.data(),
                                          static_cast<int>(frames), out.data(),
                                          static_cast<int>(out.size()));
    bytes.append(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(n));
    n = lame_encode_flush(lame, out.data(), static_cast<int>(out.size()));
    bytes.append(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(n));
    if (infoFrame) {
        // LAME left room for the frame at the start.
        const size_t size = lame_get_lametag_frame(lame, out.data(), out.size());
        bytes.replace(0, size, reinterpret_cast<const char*>(out.data()), size);
    }
    lame_close(lame);
    return bytes;
}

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
        if (rateIndex == 0 || rateIndex == 15 || srIndex == 3) break;
        const int kbps = (mpeg1 ? kRates1 : kRates2)[rateIndex];
        const int sampleRate = kSampleRates1[srIndex] / (mpeg1 ? 1 : 2);
        const size_t length = static_cast<size_t>((mpeg1 ? 144000 : 72000) * kbps / sampleRate) +
                              ((b(offset + 2) >> 1) & 1);
        if (offset + length > bytes.size()) break;
        if (walk.frames == 0) walk.samplesPerFrame = mpeg1 ? 1152 : 576;
        ++walk.frames;
        offset += length;
    }
    return walk;
}

std::string Id3v2Tag(size_t size, bool footer) {
    const size_t body = size - 10 - (footer ? 10 : 0);
    std::string header = "ID3";
    header += static_cast<char>(4);
    header += static_cast<char>(0);
    header += static_cast<char>(footer ? 0x10 : 0);
    for (int shift : {21, 14, 7, 0}) header += static_cast<char>((body >> shift) & 0x7F);
    std::string tag = header + std::string(body, '\0');
    if (footer) tag += "3DI" + header.substr(3);
    return tag;
}
