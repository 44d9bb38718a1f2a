/*
 * Converts between bytes and Base64 text by packing three bytes, or four 6-bit symbols, into one
 * 24-bit group and shifting the parts out. The decoding table is built at compile time from the
 * encoding alphabet, so the two directions cannot disagree.
 */
#include "kernel/values/ZKBase64.h"

#include <array>
#include <cstdint>

namespace {

constexpr char kEncodeBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The decoding table's entry for every byte outside the alphabet, which the decoder skips.
constexpr unsigned char kNotInAlphabet = 65;

// Each alphabet character's 6-bit value; kNotInAlphabet for every other byte.
constexpr std::array<unsigned char, 256> LowMakeDecodeBase64() {
    std::array<unsigned char, 256> table{};
    // Zero cannot mark an absent character, because it is the value of "A".
    for (auto& entry : table) entry = kNotInAlphabet;
    for (unsigned char i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(kEncodeBase64[i])] = i;
    }
    return table;
}
constexpr std::array<unsigned char, 256> kDecodeBase64 = LowMakeDecodeBase64();

}  // namespace

std::string ZKEncodeBinaryToBase64(const ZKMemoryBlock& block) {
    std::string text;
    const auto* bytes = static_cast<const unsigned char*>(block.Data());
    const unsigned int size = block.Size();
    // The division rounds up to whole groups: 4 bytes reserve (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((size + 2) / 3 * 4);
    unsigned int i = 0;
    for (; i + 3 <= size; i += 3) {
        // The bytes 4D 61 6E form 0x4D616E, whose 6-bit parts 19, 22, 5 and 46 give "TWFu".
        const uint32_t group = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) text += kEncodeBase64[(group >> shift) & 63];
    }
    if (size - i == 1) {
        // The missing bytes count as zero bits: 4D alone gives 19 and 16, so "TQ==".
        const uint32_t group = bytes[i] << 16;
        text += kEncodeBase64[group >> 18];
        text += kEncodeBase64[(group >> 12) & 63];
        text += "==";
    } else if (size - i == 2) {
        const uint32_t group = bytes[i] << 16 | bytes[i + 1] << 8;
        text += kEncodeBase64[group >> 18];
        text += kEncodeBase64[(group >> 12) & 63];
        text += kEncodeBase64[(group >> 6) & 63];
        text += '=';
    }
    return text;
}

ZKMemoryBlock ZKDecodeBinaryFromBase64(std::string_view text) {
    std::string bytes;
    bytes.reserve((text.size() + 3) / 4 * 3);
    uint32_t group = 0;
    unsigned int symbols = 0;
    for (const char c : text) {
        const unsigned char value = kDecodeBase64[static_cast<unsigned char>(c)];
        // Skipping leaves the group under way untouched, so "=" does not end one: "TQ==TQ==" is
        // read as the four symbols TQTQ and gives three bytes.
        if (value == kNotInAlphabet) continue;
        group = group << 6 | value;
        if (++symbols == 4) {
            bytes += static_cast<char>(group >> 16);
            bytes += static_cast<char>(group >> 8);
            bytes += static_cast<char>(group);
            group = 0;
            symbols = 0;
        }
    }
    // Three symbols hold 18 bits, of which the lowest two are padding and are shifted out.
    if (symbols == 3) {
        bytes += static_cast<char>(group >> 10);
        bytes += static_cast<char>(group >> 2);
    } else if (symbols == 2) {
        // Two symbols hold 12 bits, the lowest four being padding: "TQ" is 1232, and 1232 >> 4 is
        // 4D again.
        bytes += static_cast<char>(group >> 4);
    }
    return ZKMemoryBlock(bytes.data(), static_cast<unsigned int>(bytes.size()));
}
