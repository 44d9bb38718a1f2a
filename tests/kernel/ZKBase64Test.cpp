#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "kernel/memory/ZKMemoryBlock.h"
#include "kernel/values/ZKBase64.h"

namespace {

std::string Bytes(const ZKMemoryBlock& block) {
    return block.IsEmpty() ? std::string()
                           : std::string(static_cast<const char*>(block.Data()), block.Size());
}

ZKMemoryBlock Block(const std::string& bytes) {
    return ZKMemoryBlock(bytes.data(), static_cast<unsigned int>(bytes.size()));
}

std::string Decoded(std::string_view text) {
    return Bytes(ZKDecodeBinaryFromBase64(text));
}

TEST(Base64, EncodesTheStandardVectorsWithPadding) {
    struct Case {
        std::string bytes;
        const char* text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        // The alphabet's last two symbols and its first.
        {std::string("\xFB\xFF\xBF", 3), "+/+/"},
        {std::string(3, '\0'), "AAAA"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZKEncodeBinaryToBase64(Block(c.bytes)), c.text) << c.text;
        EXPECT_EQ(Decoded(c.text), c.bytes) << c.text;
    }
}

// Every byte value at every position of a group of three, and every length modulo 3.
TEST(Base64, RoundTripsEveryByteValueAtEveryLength) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    for (size_t length = 0; length <= 258; ++length) {
        for (size_t start : {0u, 1u, 2u}) {
            std::string bytes;
            for (size_t i = 0; i < length; ++i) bytes += all[(start + i * 7) % 256];
            const std::string text = ZKEncodeBinaryToBase64(Block(bytes));
            ASSERT_EQ(text.size(), (length + 2) / 3 * 4) << length;
            const size_t padding = (3 - length % 3) % 3;
            EXPECT_EQ(text.find_first_not_of(
                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"),
                      padding == 0 ? std::string::npos : text.size() - padding)
                << length;
            EXPECT_EQ(text.substr(text.size() - padding), std::string(padding, '=')) << length;
            ASSERT_EQ(Decoded(text), bytes) << length << " from " << start;
        }
    }
}

TEST(Base64, DecodingSkipsWhiteSpaceAndLineBreaks) {
    const char* texts[] = {
        "Zm9vYmFy", "Zm9v\nYmFy", "Zm9v\r\nYmFy\n", "\t Z m 9 v\n    Y m F y   ", "Zm\n9v\nYm\nFy",
    };
    for (const char* text : texts) EXPECT_EQ(Decoded(text), "foobar") << text;
}

// Nothing is refused: property lists are read leniently, so characters outside the alphabet
// (NUL and bytes above 127 included) are skipped wherever they stand.
TEST(Base64, DecodingSkipsCharactersOutsideTheAlphabet) {
    const std::string texts[] = {
        "*Zm9v!YmFy?",
        "Zm9v-YmFy_",
        "Z.m,9;v:Y\"m'F(y)",
        std::string("Zm9v\0YmFy", 9),
        "Zm9v\x80\xFF\xC3\xA9YmFy",
        "<Zm9v>&;#YmFy",
    };
    for (const std::string& text : texts) EXPECT_EQ(Decoded(text), "foobar") << text;
    EXPECT_EQ(Decoded("!*?\n\t"), "");
}

TEST(Base64, PaddingIsNeitherRequiredNorCheckedWhereverItStands) {
    struct Case {
        const char* text;
        std::string bytes;
    } cases[] = {
        // Missing padding.
        {"Zg", "f"},
        {"Zm8", "fo"},
        // Too much padding, or padding where none belongs.
        {"Zg=", "f"},
        {"Zg====", "f"},
        {"Zm9v=", "foo"},
        {"=Zm9v", "foo"},
        {"=", ""},
        {"====", ""},
        // Padding inside the text ends no group: the symbols around it make one.
        {"Zg==Zg==", "\x66\x06\x60"},
        {"Zm8=Zg==", "fo\x19"},
        // A single symbol left over carries no whole byte and is dropped.
        {"Z", ""},
        {"Zm9vY", "foo"},
        {"Zm9vY===", "foo"},
        // Bits below the last whole byte are ignored.
        {"Zh==", "f"},
        {"Zm9=", "fo"},
    };
    for (const Case& c : cases) EXPECT_EQ(Decoded(c.text), c.bytes) << c.text;
}

}  // namespace
