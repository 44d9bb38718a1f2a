/*
 * Converts a PCM encoding word to and from its short text, checks it, stores it in values, and
 * describes output channel bitmaps. The value getters and setters go through the text pair, so a
 * stored encoding is a string and a parser change affects what stored values mean. Parsing checks
 * only the form of the text: "99" gives 99, which WKAudioPCMInfoIsValid then refuses.
 */
#include "sound/descriptions/WKAudioPCMInfo.h"

#include <bit>

#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueHelpers.h"

bool WKAudioPCMInfoIsValid(WKAudioPCMInfo pcmInfo) {
    // Bits that no flag names would be lost by the text form and by every conversion.
    if (pcmInfo == 0 || (pcmInfo & ~kWKAudioPCMKnownBits) != 0) return false;
    const bool isFloat = (pcmInfo & kWKAudioPCMFloat) != 0;
    const bool isUnsigned = (pcmInfo & kWKAudioPCMUnsigned) != 0;
    if (isFloat && isUnsigned) return false;
    if ((pcmInfo & kWKAudioPCMBigEndian) != 0 && (pcmInfo & kWKAudioPCMLittleEndian) != 0)
        return false;
    const unsigned int bits = pcmInfo & kWKAudioPCMBitCountMask;
    if (isFloat) return bits == 32 || bits == 64;
    if (isUnsigned) return bits == 8;
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

ZKString WKAudioPCMInfoToZKString(WKAudioPCMInfo pcmInfo, bool explicitForm) {
    ZKString text;
    // The padding to two digits matters for reading back: 8 unsigned bits give "08U", with the
    // letter at index 2, where WKAudioPCMInfoFromZKString looks for it.
    text.Assignf("%02u", pcmInfo & kWKAudioPCMBitCountMask);
    const bool ordered = (pcmInfo & (kWKAudioPCMBigEndian | kWKAudioPCMLittleEndian)) != 0;
    if ((pcmInfo & kWKAudioPCMFloat) != 0)
        text += "F";
    else if ((pcmInfo & kWKAudioPCMUnsigned) != 0)
        text += "U";
    else if (ordered || explicitForm)
        text += "S";
    if ((pcmInfo & kWKAudioPCMBigEndian) != 0)
        text += "B";
    else if ((pcmInfo & kWKAudioPCMLittleEndian) != 0)
        text += "L";
    else if (explicitForm)
        text += "_";
    return text;
}

WKAudioPCMInfo WKAudioPCMInfoFromZKString(const ZKString& text) {
    const unsigned int length = text.Length();
    WKAudioPCMInfo bits = 0;
    // Stops at the first character that is no digit: "16SL" goes 1, 16, then ends at "S". Testing
    // the limit after each digit also keeps a long number from overflowing the word.
    for (unsigned int i = 0; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
        bits = bits * 10 + static_cast<WKAudioPCMInfo>(text[i] - '0');
        // A count beyond the byte would spill into the flags.
        if (bits > kWKAudioPCMBitCountMask) return 0;
    }
    // The letters add their flags to the count: "32F" gives 0x20 | 0x100 = 0x120. "S" and "_" add
    // nothing, because signed and unstated order are the absence of flags.
    WKAudioPCMInfo pcmInfo = bits;
    if (length > 2) {
        switch (text[2]) {
            case 'U':
                pcmInfo |= kWKAudioPCMUnsigned;
                break;
            case 'S':
                break;
            case 'F':
                pcmInfo |= kWKAudioPCMFloat;
                break;
            default:
                return 0;
        }
    }
    if (length > 3) {
        switch (text[3]) {
            case 'L':
                pcmInfo |= kWKAudioPCMLittleEndian;
                break;
            case 'B':
                pcmInfo |= kWKAudioPCMBigEndian;
                break;
            case '_':
                break;
            default:
                return 0;
        }
    }
    return pcmInfo;
}

bool ZKValueGetasWKAudioPCMInfo(const ZKValue& value, WKAudioPCMInfo* pcmInfo) {
    ZKString text;
    if (!ZKValueGetasZKString(value, &text)) return false;
    *pcmInfo = WKAudioPCMInfoFromZKString(text);
    return true;
}

WKAudioPCMInfo ZKValueGetasWKAudioPCMInfo(const ZKValue& value) {
    WKAudioPCMInfo pcmInfo = 0;
    ZKValueGetasWKAudioPCMInfo(value, &pcmInfo);
    return pcmInfo;
}

ZKValue& ZKValueSetasWKAudioPCMInfo(ZKValue* value, WKAudioPCMInfo pcmInfo) {
    // The short form loses nothing here: plain 16-bit signed is written as "16" and reads back as
    // the same word.
    return ZKValueSetasZKString(value, WKAudioPCMInfoToZKString(pcmInfo, false));
}

ZKValue ZKValueSetasWKAudioPCMInfo(WKAudioPCMInfo pcmInfo) {
    return ZKValueSetasZKString(WKAudioPCMInfoToZKString(pcmInfo, false));
}

unsigned int WKAudioChannelsBitmapGetChannelCount(WKAudioChannelsBitmap bitmap) {
    return static_cast<unsigned int>(std::popcount(bitmap));
}

ZKString WKAudioChannelsBitmapGetStringInfo(WKAudioChannelsBitmap bitmap) {
    if (bitmap == 0) return ZKString("[none]");
    ZKString text("[");
    // For 5 there are 61 leading zeros, so the highest bit is 2. Zero has to return earlier, since
    // 63 − 64 would wrap around.
    const unsigned int highest = 63u - static_cast<unsigned int>(std::countl_zero(bitmap));
    for (unsigned int bit = 0; bit <= highest; ++bit) {
        if (bit > 0) text += " ";
        if ((bitmap >> bit) & 1u)
            text.Appendf("%u", bit + 1);
        else
            text += ".";
    }
    text += "]";
    return text;
}
