/*
 * Converts text between Mac Roman, Windows code page 1252 and UTF-8, and between Mac Roman bytes
 * and UTF-16 units. A general conversion decodes into a string of characters and encodes from
 * there; Mac Roman and UTF-8 have direct routes to each other. The way back to single bytes
 * searches tables sorted at compile time. The in-place conversion clears its string on invalid
 * input and writes "?" for what the target cannot hold, while the exact one fails in both cases.
 * The functions named New return malloc buffers that the caller owns.
 */
#include "kernel/text/ZKStringEncoding.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "kernel/linux/ZKLinux.h"
#include "kernel/text/ZKString.h"

namespace {

// The published Mac OS Roman character set, bytes 0x80 to 0xFF (0x00 to 0x7F are ASCII).
constexpr char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 0x80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  // 0x88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 0x90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  // 0x98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // 0xA0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  // 0xA8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  // 0xB0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  // 0xB8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  // 0xC0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  // 0xC8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  // 0xD0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  // 0xD8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // 0xE0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  // 0xE8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  // 0xF0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  // 0xF8
};

// Windows code page 1252, bytes 0x80 to 0x9F (0xA0 to 0xFF are Latin-1). The five bytes the
// code page leaves undefined map to the C1 controls of the same number, as Windows does, so
// that no byte is lost.
constexpr char16_t kWindowsLatin1C1[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

// Pairs a character with its byte. char16_t is wide enough because neither table holds a character
// above 0xFFFF.
struct ReverseEntry {
    char16_t character;
    unsigned char byte;
};

// Sorted by character, for the way back from Unicode.
template <size_t N>
constexpr std::array<ReverseEntry, N> LowBuildReverse(const char16_t (&table)[N],
                                                      unsigned char firstByte) {
    // The byte is stored with its character before sorting, since sorting loses the index it comes
    // from. The first Mac Roman entry becomes 0x00C4 with byte 0x80, and then moves behind smaller
    // characters such as 0x00A0 with byte 0xCA.
    std::array<ReverseEntry, N> entries{};
    for (size_t i = 0; i < N; ++i) {
        entries[i] = {table[i], static_cast<unsigned char>(firstByte + i)};
    }
    std::sort(entries.begin(), entries.end(), [](const ReverseEntry& a, const ReverseEntry& b) {
        return a.character < b.character;
    });
    return entries;
}

// Both tables are computed at compile time, so conversions work even during the construction of
// other static objects. LowReverseLookup depends on their order.
constexpr auto kMacRomanReverse = LowBuildReverse(kMacRomanHigh, 0x80);
constexpr auto kWindowsLatin1Reverse = LowBuildReverse(kWindowsLatin1C1, 0x80);

template <size_t N>
bool LowReverseLookup(const std::array<ReverseEntry, N>& entries, char32_t character,
                      unsigned char* byte) {
    // No entry lies above 0xFFFF, so larger characters need no search.
    if (character > 0xFFFF) return false;
    const auto it = std::lower_bound(
        entries.begin(), entries.end(), character,
        [](const ReverseEntry& e, char32_t c) { return static_cast<char32_t>(e.character) < c; });
    // lower_bound gives the first entry not below the character, which may be a neighbour, so
    // equality must be checked. On a miss *byte is left as it was.
    if (it == entries.end() || it->character != character) return false;
    *byte = it->byte;
    return true;
}

char32_t LowWindowsLatin1ToUnicode(unsigned char byte) {
    // Outside 0x80 to 0x9F the byte is its own character: 0xE9 gives U+00E9, while 0x80 gives
    // U+20AC.
    if (byte >= 0x80 && byte < 0xA0) return kWindowsLatin1C1[byte - 0x80];
    return byte;
}

bool LowUnicodeToWindowsLatin1(char32_t character, unsigned char* byte) {
    // Characters 0x80 to 0x9F must not pass straight through, because those bytes mean something
    // else here: U+0080 has no entry and fails, while U+0081 is found in the table as byte 0x81.
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
        *byte = static_cast<unsigned char>(character);
        return true;
    }
    return LowReverseLookup(kWindowsLatin1Reverse, character, byte);
}

// Decodes one UTF-8 character at *pos; false on an invalid sequence (overlong forms,
// surrogates and values above U+10FFFF included).
bool LowDecodeUTF8(const unsigned char* s, size_t size, size_t* pos, char32_t* out) {
    // *pos must be below size on entry. It moves past the character on success and stays put on
    // failure.
    const unsigned char c = s[*pos];
    if (c < 0x80) {
        *out = c;
        ++*pos;
        return true;
    }
    size_t extra;
    char32_t value;
    char32_t minimum;
    if ((c & 0xE0) == 0xC0) {
        // minimum is the smallest value that needs this many bytes, which is how overlong forms
        // are caught: C1 81 would give 0x41, below 0x80.
        extra = 1, value = c & 0x1F, minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2, value = c & 0x0F, minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3, value = c & 0x07, minimum = 0x10000;
    } else {
        // The byte is a continuation byte without a lead (0x80 to 0xBF) or a lead from 0xF8 up.
        return false;
    }
    // *pos + extra is the index of the last byte of the sequence, so a character cut off by the
    // end of the text fails before anything past it is read.
    if (*pos + extra >= size) return false;
    for (size_t i = 1; i <= extra; ++i) {
        const unsigned char cc = s[*pos + i];
        if ((cc & 0xC0) != 0x80) return false;
        // Each continuation byte adds six bits. For E2 82 AC the value goes from 0x2 to 0x82 and
        // then to 0x20AC.
        value = (value << 6) | (cc & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    *out = value;
    *pos += extra + 1;
    return true;
}

// U+00E9 becomes C3 A9: 0xC0 | 3 for the upper bits, 0x80 | 0x29 for the lower six. The value is
// not checked here; callers pass table entries or characters the decoders accepted, so no
// surrogates reach it.
void LowEncodeUTF8(char32_t c, std::string* out) {
    if (c < 0x80) {
        out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (c >> 6)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (c >> 12)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (c >> 18)));
        out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Decodes text in an encoding into characters; false when it is not valid there.
bool LowDecode(const std::string& text, ZKStringEncoding from, std::u32string* out) {
    out->clear();
    // None of the encodings yields more characters than bytes, so this one reservation is enough.
    out->reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    switch (from) {
        case kZKStringEncodingMacRoman:
            for (size_t i = 0; i < text.size(); ++i) out->push_back(ZKMacRomanToUnicode(bytes[i]));
            return true;
        case kZKStringEncodingWindowsLatin1:
            for (size_t i = 0; i < text.size(); ++i)
                out->push_back(LowWindowsLatin1ToUnicode(bytes[i]));
            return true;
        case kZKStringEncodingUTF8:
            for (size_t i = 0; i < text.size();) {
                char32_t c;
                // The decoder moves i itself. One bad sequence fails the whole text and leaves the
                // characters before it in *out, so *out counts only when the result is true.
                if (!LowDecodeUTF8(bytes, text.size(), &i, &c)) return false;
                out->push_back(c);
            }
            return true;
        default:
            return false;
    }
}

// With exact set, a character the target cannot hold fails the whole text instead of becoming
// "?".
bool LowEncode(const std::u32string& characters, ZKStringEncoding to, std::string* out,
               bool exact = false) {
    out->clear();
    out->reserve(characters.size());
    unsigned char byte;
    switch (to) {
        case kZKStringEncodingMacRoman:
            for (char32_t c : characters) {
                const bool held = ZKUnicodeToMacRoman(c, &byte);
                if (!held && exact) return false;
                out->push_back(held ? static_cast<char>(byte) : '?');
            }
            return true;
        case kZKStringEncodingWindowsLatin1:
            for (char32_t c : characters) {
                const bool held = LowUnicodeToWindowsLatin1(c, &byte);
                if (!held && exact) return false;
                // LowUnicodeToWindowsLatin1 does not set byte on a miss, so held has to be tested
                // before byte is read.
                out->push_back(held ? static_cast<char>(byte) : '?');
            }
            return true;
        case kZKStringEncodingUTF8:
            for (char32_t c : characters) LowEncodeUTF8(c, out);
            return true;
        default:
            return false;
    }
}

// Mac Roman straight to UTF-8 and back, without the intermediate character string: the path
// every text takes on its way in and out of the program.
void LowMacRomanToUTF8(const std::string& text, std::string* out) {
    out->clear();
    // A byte from 0x80 up takes two or three bytes in UTF-8. The extra quarter covers texts with
    // few of them; others make the string grow.
    out->reserve(text.size() + text.size() / 4);
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out->push_back(ch);
        } else {
            LowEncodeUTF8(kMacRomanHigh[c - 0x80], out);
        }
    }
}

bool LowUTF8ToMacRoman(const std::string& text, std::string* out) {
    out->clear();
    out->reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
        // ASCII bytes are the same in both encodings and skip the decoder.
        if (bytes[i] < 0x80) {
            out->push_back(static_cast<char>(bytes[i++]));
            continue;
        }
        char32_t c;
        // An invalid sequence leaves *out half filled; ZKStringConvertWithEncoding then clears its
        // string and does not use it.
        if (!LowDecodeUTF8(bytes, text.size(), &i, &c)) return false;
        unsigned char byte;
        out->push_back(ZKUnicodeToMacRoman(c, &byte) ? static_cast<char>(byte) : '?');
    }
    return true;
}

// Decodes one character from UTF-16 units (a surrogate pair is one character; a lone surrogate
// is one unreadable character).
char32_t LowDecodeUTF16(const uint16_t* units, size_t count, size_t* pos) {
    const char32_t u = units[*pos];
    ++*pos;
    // *pos already points at the next unit, so a high surrogate at the very end counts as lone.
    // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
    if (u >= 0xD800 && u <= 0xDBFF && *pos < count && units[*pos] >= 0xDC00 &&
        units[*pos] <= 0xDFFF) {
        const char32_t low = units[*pos];
        ++*pos;
        return 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
    }
    // A lone surrogate is returned as it is. It has no Mac Roman byte, so it ends up as "?".
    return u;
}

// 0xFFFFFFFF asks for the length up to the first 0 unit. Another count is taken as given, and 0
// units within it are converted like the rest.
size_t LowUnitCount(const uint16_t* units, unsigned int count) {
    return count == 0xFFFFFFFFu ? ZKUniStringLength(units) : count;
}

}  // namespace

// The empty text is valid. Each accepted character moves position by at least one byte, so the
// loop ends.
bool ZKIsUTF8(std::string_view text) {
    size_t position = 0;
    char32_t character;
    while (position < text.size()) {
        if (!ZKDecodeUTF8Character(text, &position, &character)) return false;
    }
    return true;
}

// False means either the end of the text or an invalid sequence. position is unchanged in both
// cases, so comparing it with the size tells them apart.
bool ZKDecodeUTF8Character(std::string_view text, size_t* position, char32_t* character) {
    if (*position >= text.size()) return false;
    return LowDecodeUTF8(reinterpret_cast<const unsigned char*>(text.data()), text.size(), position,
                         character);
}

char32_t ZKMacRomanToUnicode(unsigned char byte) {
    return byte < 0x80 ? byte : kMacRomanHigh[byte - 0x80];
}

// *byte is set on both outcomes, so a caller content with "?" can ignore the result. ASCII is
// answered directly because the table starts at 0x80.
bool ZKUnicodeToMacRoman(char32_t character, unsigned char* byte) {
    if (character < 0x80) {
        *byte = static_cast<unsigned char>(character);
        return true;
    }
    if (LowReverseLookup(kMacRomanReverse, character, byte)) return true;
    *byte = '?';
    return false;
}

void ZKStringConvertWithEncoding(ZKString* string, ZKStringEncoding from, ZKStringEncoding to) {
    if (string == nullptr || string->IsEmpty()) return;
    // Encodings that ZKLinux maps to the same value need no work, and the text is not checked:
    // UTF-8 to UTF-8 leaves invalid bytes in place.
    if (ZKLinux::CFStringEncodingConvert(from) == ZKLinux::CFStringEncodingConvert(to)) return;
    // The source is read from *string throughout, so the result is built apart and moved in at the
    // end.
    std::string converted;
    bool ok;
    if (from == kZKStringEncodingMacRoman && to == kZKStringEncodingUTF8) {
        LowMacRomanToUTF8(string->str(), &converted);
        ok = true;
    } else if (from == kZKStringEncodingUTF8 && to == kZKStringEncodingMacRoman) {
        ok = LowUTF8ToMacRoman(string->str(), &converted);
    } else {
        std::u32string characters;
        ok = LowDecode(string->str(), from, &characters) && LowEncode(characters, to, &converted);
    }
    if (ok) {
        *string = ZKString(std::move(converted));
    } else {
        string->Clear();
    }
}

ZKString ZKStringCopyWithEncoding(const ZKString& string, ZKStringEncoding from,
                                  ZKStringEncoding to) {
    ZKString copy(string);
    ZKStringConvertWithEncoding(&copy, from, to);
    return copy;
}

// Equal encodings get no shortcut here, so UTF-8 to UTF-8 still refuses invalid text. *out is
// written on success alone, after the input has been read, so it may be the input string itself.
bool ZKStringConvertWithEncodingExact(const ZKString& string, ZKStringEncoding from,
                                      ZKStringEncoding to, ZKString* out) {
    std::u32string characters;
    std::string converted;
    if (!LowDecode(string.str(), from, &characters) ||
        !LowEncode(characters, to, &converted, true)) {
        return false;
    }
    *out = ZKString(std::move(converted));
    return true;
}

unsigned int ZKUniStringLength(const uint16_t* units) {
    if (units == nullptr) return 0;
    unsigned int n = 0;
    while (units[n] != 0) ++n;
    return n;
}

uint16_t* ZKNewUniStringFromAsciiString(const char* text, unsigned int length) {
    if (text == nullptr) return nullptr;
    // An explicit length is not cut at a 0 byte, and that many bytes must be readable. Each Mac
    // Roman byte gives exactly one unit, so n also sizes the buffer, plus one for the ending 0.
    const size_t n = length == 0xFFFFFFFFu ? std::strlen(text) : length;
    auto* units = static_cast<uint16_t*>(std::malloc((n + 1) * sizeof(uint16_t)));
    if (units == nullptr) return nullptr;
    for (size_t i = 0; i < n; ++i) {
        units[i] = static_cast<uint16_t>(ZKMacRomanToUnicode(static_cast<unsigned char>(text[i])));
    }
    units[n] = 0;
    return units;
}

uint16_t* ZKUniStringFromAsciiString(uint16_t* destination, unsigned int capacity, const char* text,
                                     unsigned int length) {
    if (destination == nullptr || capacity == 0) return destination;
    size_t n = 0;
    if (text != nullptr) {
        n = length == 0xFFFFFFFFu ? std::strlen(text) : length;
        // capacity includes the ending 0: with capacity 4, "abcde" is stored as a, b, c and 0. The
        // test for capacity 0 above keeps this subtraction from wrapping.
        n = std::min<size_t>(n, capacity - 1);
        for (size_t i = 0; i < n; ++i) {
            destination[i] =
                static_cast<uint16_t>(ZKMacRomanToUnicode(static_cast<unsigned char>(text[i])));
        }
    }
    // A null text leaves n at 0 and so gives the empty string.
    destination[n] = 0;
    return destination;
}

// Unlike the two forms above, the array gets no ending 0; its size is the length.
ZKUniStringArray ZKUniStringFromAsciiString(const ZKString& string) {
    ZKUniStringArray units;
    units.reserve(string.Length());
    for (unsigned int i = 0; i < string.Length(); ++i) {
        units.push_back(
            static_cast<uint16_t>(ZKMacRomanToUnicode(static_cast<unsigned char>(string[i]))));
    }
    return units;
}

namespace {

// Mac Roman bytes of UTF-16 units, one per character.
std::string LowAsciiFromUnits(const uint16_t* units, size_t count) {
    std::string out;
    out.reserve(count);
    // LowDecodeUTF16 moves i by one unit, or by two for a surrogate pair, so a pair gives a single
    // "?".
    for (size_t i = 0; i < count;) {
        unsigned char byte;
        out.push_back(ZKUnicodeToMacRoman(LowDecodeUTF16(units, count, &i), &byte)
                          ? static_cast<char>(byte)
                          : '?');
    }
    return out;
}

}  // namespace

char* ZKNewAsciiStringFromUniString(const uint16_t* units, unsigned int count) {
    if (units == nullptr) return nullptr;
    const std::string text = LowAsciiFromUnits(units, LowUnitCount(units, count));
    auto* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (out == nullptr) return nullptr;
    // The extra byte copies the terminator that c_str() guarantees.
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

char* ZKAsciiStringFromUniString(char* destination, unsigned int capacity, const uint16_t* units,
                                 unsigned int count) {
    if (destination == nullptr || capacity == 0) return destination;
    std::string text;
    if (units != nullptr) text = LowAsciiFromUnits(units, LowUnitCount(units, count));
    // Each character is one byte in Mac Roman, so cutting to the capacity cannot split one.
    const size_t n = std::min<size_t>(text.size(), capacity - 1);
    std::memcpy(destination, text.data(), n);
    destination[n] = '\0';
    return destination;
}

ZKString ZKAsciiStringFromUniString(const ZKUniStringArray& units) {
    return ZKString(LowAsciiFromUnits(units.data(), units.size()));
}

ZKString ZKStringGenerateUUID() {
    unsigned char bytes[16];
    ZKLinux::FillRandomBytes(bytes, sizeof bytes);
    // These two steps fix 6 of the 128 random bits: 0xAB in byte 6 becomes 0x4B, and 0xFF in byte
    // 8 becomes 0xBF.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    ZKString text;
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 upper-case hex
        // digits, 36 characters in all.
        if (i == 4 || i == 6 || i == 8 || i == 10) text.Append("-");
        text.Appendf("%02X", bytes[i]);
    }
    return text;
}
