/*
 * Reads and rewrites the digits ending a name, dumps bytes as hexadecimal and hashes text. Adding
 * finds the number, then hands the sum to the replacing function, which scans the text again to
 * learn how many digits to remove.
 */
#include "kernel/text/ZKStringUtils.h"

#include <algorithm>

namespace {

// Eight digits give at most 99,999,999, so the number read fits a 32-bit unsigned int.
constexpr unsigned int kMaxSuffixDigitsRead = 8;
constexpr unsigned int kMaxSuffixDigitsPadded = 7;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

template <class H>
H RotatingHash(ZKStringPiece text) {
    constexpr int kBits = sizeof(H) * 8;
    H h = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // The cast keeps bytes from 0x80 up from being added as negative where char is signed.
        // Both widths agree up to four bytes; in longer texts bits may wrap in the 32-bit hash
        // first.
        h = static_cast<H>((h << 7) | (h >> (kBits - 7))) +
            static_cast<unsigned char>(text.data()[i]);
    }
    return h;
}

}  // namespace

bool ZKStringSuffixNumberFind(const ZKString& text, unsigned int* value, unsigned int* digits) {
    unsigned int n = 0;
    const unsigned int length = text.Length();
    while (n < kMaxSuffixDigitsRead && n < length && IsDigit(text[length - 1 - n])) ++n;
    unsigned int number = 0;
    for (unsigned int i = length - n; i < length; ++i) {
        number = number * 10 + static_cast<unsigned int>(text[i] - '0');
    }
    if (value != nullptr) *value = number;
    if (digits != nullptr) *digits = n;
    return n > 0;
}

bool ZKStringSuffixNumberReplace(ZKString* text, unsigned int number, bool force) {
    if (text == nullptr) return false;
    unsigned int digits = 0;
    if (!ZKStringSuffixNumberFind(*text, nullptr, &digits)) {
        if (!force) return false;
        text->Appendf("%u", number);
        return true;
    }
    text->RemoveLastChars(digits);
    // "Take 007" with 8 becomes "Take 008"; "Take 99" with 100 becomes "Take 100", as the width is
    // only a minimum.
    text->Appendf("%0*u", static_cast<int>(std::min(digits, kMaxSuffixDigitsPadded)), number);
    return true;
}

bool ZKStringSuffixNumberAdd(ZKString* text, unsigned int increment, unsigned int start,
                             bool force) {
    if (text == nullptr) return false;
    unsigned int number = 0;
    // The increment applies to start too: start 1 and increment 1 append 2 when forced.
    if (!ZKStringSuffixNumberFind(*text, &number, nullptr)) number = start;
    return ZKStringSuffixNumberReplace(text, number + increment, force);
}

ZKString ZKStringHexaFromBinaryData(const void* data, size_t size, const char* prefix) {
    ZKString result;
    if (data == nullptr || size == 0) return result;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex(prefix != nullptr ? prefix : "");
    hex.reserve(hex.size() + 2 * size);
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hex.push_back(kDigits[bytes[i] >> 4]);
        hex.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return ZKString(std::move(hex));
}

uint32_t ZKStringComputeHashCode32(ZKStringPiece text) {
    return RotatingHash<uint32_t>(text);
}

uint64_t ZKStringComputeHashCode64(ZKStringPiece text) {
    return RotatingHash<uint64_t>(text);
}
