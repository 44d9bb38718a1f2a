#include "SoundFileFixtures.h"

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

