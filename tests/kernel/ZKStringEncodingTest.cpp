/*
 * Checks how text is converted between Mac Roman, Windows Latin 1, UTF-8 and UTF-16, and what
 * generated UUIDs look like. Round trips over all 256 byte values show that valid text comes back
 * unchanged. Tables of literals settle the cases with loss: a character that the target lacks
 * becomes a question mark, while malformed UTF-8 empties the string. The calls that return newly
 * allocated text give memory that the caller releases with free().
 */
#include <gtest/gtest.h>

#include <iconv.h>

#include <cstdlib>
#include <set>
#include <string>

#include "kernel/linux/ZKLinux.h"
#include "kernel/text/ZKString.h"
#include "kernel/text/ZKStringEncoding.h"

namespace {

// Goes through std::string because the first byte is 0, where a plain char pointer would end. The
// length of 256 is carried along instead.
ZKString AllBytes() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    return ZKString(bytes);
}

TEST(StringEncoding, EveryMacRomanByteSurvivesUtf8AndUtf16) {
    const ZKString original = AllBytes();
    const ZKString utf8 =
        ZKStringCopyWithEncoding(original, kZKStringEncodingMacRoman, kZKStringEncodingUTF8);
    // The bytes from 0x80 up need two or more bytes each in UTF-8, so the text has to grow.
    EXPECT_GT(utf8.Length(), 256u);
    EXPECT_EQ(ZKStringCopyWithEncoding(utf8, kZKStringEncodingUTF8, kZKStringEncodingMacRoman),
              original);

    const ZKUniStringArray units = ZKUniStringFromAsciiString(original);
    ASSERT_EQ(units.size(), 256u) << "one unit per byte";
    EXPECT_EQ(ZKAsciiStringFromUniString(units), original);

    std::set<char32_t> characters;
    for (int b = 0; b < 256; ++b)
        characters.insert(ZKMacRomanToUnicode(static_cast<unsigned char>(b)));
    EXPECT_EQ(characters.size(), 256u) << "the table maps no two bytes to one character";
}

// glibc's MACINTOSH table is an independent reading of the same character set; it differs from
// the published one only at 0xC6 (increment sign) and 0xF0 (Apple logo).
TEST(StringEncoding, MacRomanTableAgreesWithIconvOutsideItsTwoKnownDifferences) {
    // Naming the byte order keeps iconv from writing a byte order mark, so each result is exactly
    // the four bytes of one char32_t on a little-endian machine.
    iconv_t cd = iconv_open("UTF-32LE", "MACINTOSH");
    if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "iconv has no MACINTOSH table here";
    for (int b = 0x80; b < 0x100; ++b) {
        char in = static_cast<char>(b);
        char32_t out = 0;
        char* inp = &in;
        char* outp = reinterpret_cast<char*>(&out);
        size_t inLeft = 1, outLeft = sizeof out;
        // Null arguments put the converter back into its initial state, so no byte depends on the
        // one before it.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(iconv(cd, &inp, &inLeft, &outp, &outLeft), static_cast<size_t>(-1)) << b;
        // These two still have to convert, but are not compared with iconv. The lines after the
        // loop settle their values.
        if (b == 0xC6 || b == 0xF0) continue;
        EXPECT_EQ(ZKMacRomanToUnicode(static_cast<unsigned char>(b)), out) << std::hex << b;
    }
    iconv_close(cd);
    EXPECT_EQ(ZKMacRomanToUnicode(0xC6), U'\u2206');
    EXPECT_EQ(ZKMacRomanToUnicode(0xF0), U'\uF8FF');
}

// One question mark stands for one character, not for one byte: the four-byte character between a
// and z leaves "a?z".
TEST(StringEncoding, CharactersOutsideTheTargetBecomeQuestionMarks) {
    struct Case {
        const char* utf8;
        const char* macRoman;
    };
    const Case cases[] = {
        {"caf\xC3\xA9", "caf\x8E"},          // é
        {"\xE2\x82\xAC 5", "\xDB 5"},        // euro sign
        {"\xE6\xBC\xA2\xE5\xAD\x97", "??"},  // two CJK characters, one "?" each
        {"a\xF0\x9F\x8E\xB5z", "a?z"},       // a character beyond the BMP
        {"\xC5\x81odz", "?odz"},             // Ł
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZKStringCopyWithEncoding(c.utf8, kZKStringEncodingUTF8, kZKStringEncodingMacRoman)
                      .str(),
                  c.macRoman)
            << c.utf8;
    }
}

// A single bad sequence discards the whole text, so "a\x80z" loses its a and z as well. Question
// marks are kept for valid characters that the target lacks.
TEST(StringEncoding, InvalidUtf8ClearsTheString) {
    const char* const invalid[] = {
        "\xC3",              // cut short
        "a\x80z",            // stray continuation byte
        "\xC0\xAF",          // overlong "/"
        "\xED\xA0\x80",      // surrogate
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "\xFF",
    };
    for (const char* text : invalid) {
        ZKString s(text);
        ZKStringConvertWithEncoding(&s, kZKStringEncodingUTF8, kZKStringEncodingMacRoman);
        EXPECT_TRUE(s.IsEmpty()) << text;
    }
}

TEST(StringEncoding, WindowsLatin1) {
    // Windows "€ Š ñ" to Mac Roman and back; Š is not in Mac Roman.
    const ZKString windows("\x80 \x8A \xF1");
    const ZKString mac = ZKStringCopyWithEncoding(windows, kZKStringEncodingWindowsLatin1,
                                                  kZKStringEncodingMacRoman);
    EXPECT_EQ(mac.str(), "\xDB ? \x96");
    // The character lost on the way to Mac Roman stays a question mark, while the other two get
    // their Windows bytes back.
    EXPECT_EQ(
        ZKStringCopyWithEncoding(mac, kZKStringEncodingMacRoman, kZKStringEncodingWindowsLatin1)
            .str(),
        "\x80 ? \xF1");
    const ZKString all = AllBytes();
    // Some Windows bytes have no character assigned. Each still needs a code point of its own in
    // UTF-8, or the way back could not restore it.
    const ZKString utf8 =
        ZKStringCopyWithEncoding(all, kZKStringEncodingWindowsLatin1, kZKStringEncodingUTF8);
    EXPECT_EQ(ZKStringCopyWithEncoding(utf8, kZKStringEncodingUTF8, kZKStringEncodingWindowsLatin1),
              all)
        << "no Windows byte is lost, undefined ones included";
}

// Equal encodings leave the bytes alone. 7 and 9 are both unknown and count as equal, so nothing
// happens, but going from 7 to UTF-8 is a real conversion, which fails and empties the string.
TEST(StringEncoding, SameOrUnknownEncodings) {
    ZKString s("\xE9t\xE9");
    ZKStringConvertWithEncoding(&s, kZKStringEncodingMacRoman, kZKStringEncodingMacRoman);
    EXPECT_EQ(s.str(), "\xE9t\xE9");
    ZKStringConvertWithEncoding(&s, 7, 9);
    EXPECT_EQ(s.str(), "\xE9t\xE9") << "two unknown encodings share one identifier";
    ZKStringConvertWithEncoding(&s, 7, kZKStringEncodingUTF8);
    EXPECT_TRUE(s.IsEmpty());

    EXPECT_EQ(ZKLinux::CFStringEncodingConvert(kZKStringEncodingUTF8), 0x08000100u);
    // An unknown encoding gives 0xFFFFFFFF in this direction and 0 in the other.
    EXPECT_EQ(ZKLinux::CFStringEncodingConvert(0), 0xFFFFFFFFu);
    EXPECT_EQ(ZKLinux::ZKStringEncodingConvert(0x0500), kZKStringEncodingWindowsLatin1);
    EXPECT_EQ(ZKLinux::ZKStringEncodingConvert(0x1234), 0u);
}

TEST(StringEncoding, Utf16BuffersAndAllocations) {
    // A length of 0xFFFFFFFF means reading up to the closing zero.
    uint16_t* units = ZKNewUniStringFromAsciiString("a\x8E", 0xFFFFFFFFu);
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(ZKUniStringLength(units), 2u);
    EXPECT_EQ(units[1], 0x00E9);
    char* back = ZKNewAsciiStringFromUniString(units, 0xFFFFFFFFu);
    EXPECT_STREQ(back, "a\x8E");
    std::free(back);
    std::free(units);
    EXPECT_EQ(ZKNewUniStringFromAsciiString(nullptr, 3), nullptr);
    EXPECT_EQ(ZKUniStringLength(nullptr), 0u);

    // The nines show which units get written. The capacity includes the closing zero, so three
    // units hold 'a', 'b' and 0, and the rest of "abcdef" is dropped.
    uint16_t small[3] = {9, 9, 9};
    ZKUniStringFromAsciiString(small, 3, "abcdef", 0xFFFFFFFFu);
    EXPECT_EQ(small[0], 'a');
    EXPECT_EQ(small[1], 'b');
    EXPECT_EQ(small[2], 0);
    small[0] = 9;
    ZKUniStringFromAsciiString(small, 0, "abc", 3);
    EXPECT_EQ(small[0], 9) << "capacity 0 leaves the buffer untouched";

    const uint16_t pair[] = {'x', 0xD83C, 0xDFB5, 0xDC00, 'y', 0};  // a pair, then a lone half
    char text[4];
    // Four bytes hold three characters and the closing zero: the x, one question mark for the pair
    // and one for the lone half. The y no longer fits.
    ZKAsciiStringFromUniString(text, sizeof text, pair, 0xFFFFFFFFu);
    EXPECT_STREQ(text, "x??");
    // The 5 counts units, not characters: x, two halves of the pair, the lone half and y come out
    // as four characters.
    char* whole = ZKNewAsciiStringFromUniString(pair, 5);
    EXPECT_STREQ(whole, "x??y");
    std::free(whole);
}

TEST(StringEncoding, UuidsAreVersion4InUpperCase) {
    const ZKString a = ZKStringGenerateUUID();
    const ZKString b = ZKStringGenerateUUID();
    EXPECT_NE(a, b);
    ASSERT_EQ(a.Length(), 36u);
    for (unsigned int i = 0; i < 36; ++i) {
        const char c = a[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            EXPECT_EQ(c, '-');
        } else {
            EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << a.str();
        }
    }
    // Index 14 opens the third group, where a UUID carries its version.
    EXPECT_EQ(a[14], '4');
}

}  // namespace
