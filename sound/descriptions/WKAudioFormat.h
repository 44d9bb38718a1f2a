#pragma once

#include "kernel/text/ZKString.h"

class ZKValue;

// A short format code chosen by the sound-file readers and writers: up to 7 characters of text
// padded with zero bytes. The null format is all zero bytes.
struct WKAudioFormat {
    char code[8] = {};

    bool IsNull() const { return code[0] == 0; }
    friend bool operator==(const WKAudioFormat&, const WKAudioFormat&) = default;
};

inline constexpr WKAudioFormat kWKNullAudioFormat{};

// The first 7 characters of the text, zero-padded.
WKAudioFormat WKAudioFormatFromZKString(const ZKString& text);
// The code's text.
ZKString WKAudioFormatToZKString(const WKAudioFormat& format);
// The text in upper case ("mp3" gives "MP3").
ZKString WKAudioFormatGetName(const WKAudioFormat& format);
// The text in lower case.
ZKString WKAudioFormatGetFileExtension(const WKAudioFormat& format);

// Reads a string value (its first 7 characters) and returns true; a value that is not text
// returns false and leaves *format as it was.
bool ZKValueGetasWKAudioFormat(const ZKValue& value, WKAudioFormat* format);
// The same, giving the null format for a value that is not text.
WKAudioFormat ZKValueGetasWKAudioFormat(const ZKValue& value);
// Stores the code's text as a string value.
ZKValue& ZKValueSetasWKAudioFormat(ZKValue* value, const WKAudioFormat& format);
ZKValue ZKValueSetasWKAudioFormat(const WKAudioFormat& format);
