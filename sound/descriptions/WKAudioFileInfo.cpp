/*
 * Fills, clears and prints the description of a sound file. The three SetupFor methods work alike:
 * Setup fills or clears the inherited stream part, then SetFilePart stores or clears the file part
 * according to one combined condition. A false result can therefore leave a valid stream part
 * beside a cleared file part. The two info strings only read the fields.
 */
#include "sound/descriptions/WKAudioFileInfo.h"

#include "kernel/text/ZKStringForms.h"

// The caller must have run Setup already, since the failure path keeps whatever stream part it
// finds.
bool WKAudioFileInfo::SetFilePart(bool ok, const WKAudioFormat& fileFormat, uint32_t bits,
                                  double rateOfBits, WKAudioPCMInfo encoding, int32_t position) {
    if (!ok) {
        Clear(true);
        return false;
    }
    format = fileFormat;
    bitDepth = bits;
    bitRate = rateOfBits;
    pcmInfo = encoding;
    dataPosition = position;
    return true;
}

bool WKAudioFileInfo::SetupForRead(const WKAudioFormat& fileFormat, uint32_t channels,
                                   uint64_t frames, double rate, uint32_t bits, double rateOfBits) {
    const bool stream = Setup(channels, frames, rate);
    // The comparison is also false for a NaN bit rate, which is refused like a negative one.
    return SetFilePart(stream && !fileFormat.IsNull() && rateOfBits >= 0.0, fileFormat, bits,
                       rateOfBits, 0, -1);
}

bool WKAudioFileInfo::SetupForMemMap(const WKAudioFormat& fileFormat, uint32_t channels,
                                     uint64_t frames, double rate, WKAudioPCMInfo encoding,
                                     int32_t position, double rateOfBits) {
    const bool stream = Setup(channels, frames, rate);
    // The bit depth is masked out of the encoding rather than passed in, so the two cannot
    // disagree.
    return SetFilePart(stream && !fileFormat.IsNull() && position >= 0 && rateOfBits >= 0.0 &&
                           WKAudioPCMInfoIsValid(encoding),
                       fileFormat, encoding & kWKAudioPCMBitCountMask, rateOfBits, encoding,
                       position);
}

// The length is not known before writing, so the frame count starts at 0 and SetFrameCount can set
// it later. A bit rate above 0 is enough without a valid encoding; with encoding 0 the bit depth
// is then 0.
bool WKAudioFileInfo::SetupForWrite(const WKAudioFormat& fileFormat, uint32_t channels, double rate,
                                    WKAudioPCMInfo encoding, double rateOfBits) {
    const bool stream = Setup(channels, 0, rate);
    return SetFilePart(
        stream && !fileFormat.IsNull() && (rateOfBits > 0.0 || WKAudioPCMInfoIsValid(encoding)),
        fileFormat, encoding & kWKAudioPCMBitCountMask, rateOfBits, encoding, -1);
}

void WKAudioFileInfo::Clear(bool keepStream) {
    // This copies just the base part. It must be taken before the whole object is overwritten, and
    // the cast below restores that part alone.
    const WKAudioInfo stream = *this;
    *this = kWKNullAudioFileInfo;
    if (keepStream) static_cast<WKAudioInfo&>(*this) = stream;
}

// Going through Setup keeps the sample count and duration in step with the new count. A count that
// wraps when multiplied by the channels, such as 2^63 in stereo, clears the stream part instead.
void WKAudioFileInfo::SetFrameCount(uint64_t frames) {
    if (valid == 0 || frames == frameCount) return;
    Setup(channelCount, frames, sampleRate);
}

ZKString WKAudioFileInfo::GetShortInfoString() const {
    ZKString text;
    if (valid == 0) return text;
    text = WKAudioFormatGetName(format);
    if (bitDepth > 0) text.Appendf(" %uBit", bitDepth);
    if (channelCount > 0) {
        char channels[32];
        text.Appendf(
            " %s", strSetasChannCount(channels, sizeof(channels), static_cast<int>(channelCount)));
    }
    if (sampleRate > 0.0) text.Appendf(" at %.1lfkHz", sampleRate / 1000.0);
    // The bit rate is shown only without a PCM encoding; for raw samples it is left out.
    if (pcmInfo == 0 && bitRate > 0.0) text.Appendf(" / %.0lfkBps", bitRate);
    char time[64];
    text.Appendf(" / %s", strSetasDuration(time, sizeof(time), duration, -1));
    return text;
}

// Unlike the short string, this one also prints an invalid description. The casts make each
// argument match its printf specifier whatever the field's own type.
ZKString WKAudioFileInfo::GetFullInfoString() const {
    ZKString text;
    text.Appendf("Format:             [%s]\n", WKAudioFormatToZKString(format).c_str());
    text.Appendf("IsValid:            %d\n", static_cast<int>(valid));
    text.Appendf("ChannelCount:       %d\n", static_cast<int>(channelCount));
    text.Appendf("FrameCount:         %lld\n", static_cast<long long>(frameCount));
    text.Appendf("SampleCount:        %lld\n", static_cast<long long>(sampleCount));
    text.Appendf("SampleRate:         %lf\n", sampleRate);
    text.Appendf("Duration:           %lf\n", duration);
    text.Appendf("BitDepth:           %d\n", static_cast<int>(bitDepth));
    text.Appendf("BitRate:            %lf\n", bitRate);
    text.Appendf("PCMInfo:            %d [%s]\n", static_cast<int>(pcmInfo),
                 WKAudioPCMInfoToZKString(pcmInfo, false).c_str());
    text.Appendf("DataFilePos:        %d\n", dataPosition);
    return text;
}
