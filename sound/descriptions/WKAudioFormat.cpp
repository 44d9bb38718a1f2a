/*
 * Converts short format codes to and from text and dictionary-style values. All conversions pass
 * through the two text functions, so the length limit and the zero padding are kept in one place.
 */
#include "sound/descriptions/WKAudioFormat.h"

#include <algorithm>
#include <cstring>

#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueHelpers.h"

// The code starts as all zero bytes and at most 7 are copied, so a terminator remains. "mp3"
// leaves five zero bytes; an eighth character is dropped. Equality compares all 8 bytes, which is
// why the padding must be zero.
WKAudioFormat WKAudioFormatFromZKString(const ZKString& text) {
    WKAudioFormat format;
    // The code's text ends at a zero byte, so the characters after one would be lost on the way
    // back to text: the padding starts there.
    const size_t n = strnlen(text.data(), std::min<size_t>(text.Length(), sizeof(format.code) - 1));
    std::memcpy(format.code, text.data(), n);
    return format;
}

// The bounded length keeps the read inside the array even if a code was filled without a
// terminator.
ZKString WKAudioFormatToZKString(const WKAudioFormat& format) {
    return ZKString(format.code,
                    static_cast<unsigned int>(strnlen(format.code, sizeof(format.code))));
}

ZKString WKAudioFormatGetName(const WKAudioFormat& format) {
    ZKString name = WKAudioFormatToZKString(format);
    name.ToUpperCase();
    return name;
}

ZKString WKAudioFormatGetFileExtension(const WKAudioFormat& format) {
    ZKString extension = WKAudioFormatToZKString(format);
    extension.ToLowerCase();
    return extension;
}

bool ZKValueGetasWKAudioFormat(const ZKValue& value, WKAudioFormat* format) {
    ZKString text;
    if (!ZKValueGetasZKString(value, &text)) return false;
    *format = WKAudioFormatFromZKString(text);
    return true;
}

// The result of the inner call can be ignored because a failed read leaves the format null, as it
// was constructed.
WKAudioFormat ZKValueGetasWKAudioFormat(const ZKValue& value) {
    WKAudioFormat format;
    ZKValueGetasWKAudioFormat(value, &format);
    return format;
}

ZKValue& ZKValueSetasWKAudioFormat(ZKValue* value, const WKAudioFormat& format) {
    return ZKValueSetasZKString(value, WKAudioFormatToZKString(format));
}

ZKValue ZKValueSetasWKAudioFormat(const WKAudioFormat& format) {
    return ZKValueSetasZKString(WKAudioFormatToZKString(format));
}
