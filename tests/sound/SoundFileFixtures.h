#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sound/settings/WKSoundSettings.h"

// Sound files that the tests write at run time, so that the repository holds no binary fixture.

// A deterministic test signal: frames × channels interleaved doubles, a different tone per
// channel at 0.5 of full scale.
std::vector<double> MakeTone(uint32_t channels, uint64_t frames, double rate);

// Writes the interleaved samples with libsndfile in the given format (SF_FORMAT_* bits); false
// when libsndfile refuses.
bool WriteSndFile(const std::string& path, int format, uint32_t channels, double rate,
                  const std::vector<double>& samples);

// Reads a whole file with libsndfile as floats; empty when it cannot.
std::vector<float> ReadSndFileFloats(const std::string& path, uint32_t* channels = nullptr);

// Writes bytes to a file, replacing it.
void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

// The number of captured log lines that carry the status code (as "Error -585:", "Warning 505:").
int CountCodeLines(const std::vector<std::string>& lines, int code);

// MP3 bytes of MakeTone(channels, frames, rate) encoded by LAME at kbps, with LAME's information
// frame first when infoFrame.
std::string EncodeMp3(uint32_t channels, uint64_t frames, double rate, int kbps, bool infoFrame);

// The MPEG audio frames found by walking their headers from offset: how many follow one another
// up to the end of the bytes, and the samples per frame of the first (0 when none).
struct Mp3FrameWalk {
    uint64_t frames = 0;
    uint64_t samplesPerFrame = 0;
};
Mp3FrameWalk WalkMp3Frames(const std::string& bytes, size_t offset);

// An ID3v2 tag of `size` bytes in all (header included), with a footer when footer.
std::string Id3v2Tag(size_t size, bool footer);

// AAC of MakeTone(channels, frames, rate) at 128 kbit/s encoded by libavcodec and written by the
// libavformat muxer ("ipod" for M4A, "adts"); false when either refuses.
bool WriteAacFile(const std::string& path, const char* muxer, uint32_t channels, uint64_t frames,
                  int rate);

// Ogg Opus of MakeTone(channels, frames, 48000) at 64 kbit/s encoded by libavcodec's libopus
// encoder, whose pre-skip (312 frames) the file records; false when it refuses.
bool WriteOpusFile(const std::string& path, uint32_t channels, uint64_t frames);

// A sound file decoded as the players that use FFmpeg decode it (its command, the browsers):
// libavformat's demuxer and libavcodec's decoder, which drop the encoder's delay and padding that
// the file records (an MP3's information frame) through the packets' skip-samples side data. The
// rate, the channel count and the interleaved samples; rate 0 when FFmpeg cannot decode the file.
struct PlayerDecoded {
    int rate = 0;
    uint32_t channels = 0;
    std::vector<float> samples;

    uint64_t Frames() const { return channels == 0 ? 0 : samples.size() / channels; }
};
PlayerDecoded DecodeAsPlayers(const std::string& path);

// Sets PreferSysReader for the life of the object.
class PreferSys {
public:
    explicit PreferSys(bool on) : fSaved(WKSoundSettings::sShared.GetProvider()) {
        WKSoundSettings::Provider values = fSaved;
        values.preferSysReader = on;
        WKSoundSettings::sShared.SetProvider(values);
    }
    ~PreferSys() { WKSoundSettings::sShared.SetProvider(fSaved); }

private:
    WKSoundSettings::Provider fSaved;
};
