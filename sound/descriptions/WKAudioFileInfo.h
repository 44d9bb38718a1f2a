#pragma once

#include <cstdint>

#include "kernel/text/ZKString.h"
#include "sound/descriptions/WKAudioFormat.h"
#include "sound/descriptions/WKAudioInfo.h"
#include "sound/descriptions/WKAudioPCMInfo.h"

// A sound file's description as the readers and writers see it: the stream part first, then the
// file part. A plain value. The cleared file part has the null format, bit depth 0, bit rate 0,
// PCM info 0 and data position −1.
struct WKAudioFileInfo : WKAudioInfo {
    WKAudioFormat format;
    // Bits per sample, 0 when not known.
    uint32_t bitDepth = 0;
    // For compressed files; shown as kBps.
    double bitRate = 0.0;
    // The raw encoding of a file whose samples can be memory-mapped; 0 otherwise.
    WKAudioPCMInfo pcmInfo = 0;
    // Byte position of the sample data in the file, −1 when not known.
    int32_t dataPosition = -1;

    // The stream part as Setup (cleared when invalid). When the stream is valid, the format is not
    // null and the bit rate is 0 or more, also the file part (PCM info 0, data position −1) and
    // true; otherwise the file part is cleared and false.
    bool SetupForRead(const WKAudioFormat& fileFormat, uint32_t channels, uint64_t frames,
                      double rate, uint32_t bits, double rateOfBits);
    // The same for a raw PCM file: the file part needs a format that is not null, a data position
    // and bit rate of 0 or more and a valid PCM info; the bit depth is the PCM info's bit count.
    bool SetupForMemMap(const WKAudioFormat& fileFormat, uint32_t channels, uint64_t frames,
                        double rate, WKAudioPCMInfo encoding, int32_t position, double rateOfBits);
    // The stream part with no frames; the file part (bit depth from the PCM info, data position
    // −1) needs a format that is not null and a bit rate above 0 or a valid PCM info.
    bool SetupForWrite(const WKAudioFormat& fileFormat, uint32_t channels, double rate,
                       WKAudioPCMInfo encoding, double rateOfBits);
    // Clears the file part, and the stream part unless keepStream.
    void Clear(bool keepStream);
    // When valid and the count differs: sets it and recomputes the sample count and duration.
    void SetFrameCount(uint64_t frames);

    // Empty for an invalid description; otherwise "WAV 16Bit Stereo at 44.1kHz / 1.00s"-like.
    ZKString GetShortInfoString() const;
    // Eleven "Name:   value" lines, one per field.
    ZKString GetFullInfoString() const;

    friend bool operator==(const WKAudioFileInfo&, const WKAudioFileInfo&) = default;

private:
    bool SetFilePart(bool ok, const WKAudioFormat& fileFormat, uint32_t bits, double rateOfBits,
                     WKAudioPCMInfo encoding, int32_t position);
};

inline constexpr WKAudioFileInfo kWKNullAudioFileInfo{};
