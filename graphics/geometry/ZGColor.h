#pragma once

#include <cstdint>

#include "kernel/containers/ZTNumberArray.h"

// A colour of four bytes in this order: red, green, blue, alpha (255 is opaque). As one 32-bit
// word it is red + green·2^8 + blue·2^16 + alpha·2^24, which is also its byte layout in memory and
// in files on the little-endian hosts the system runs on.
struct ZGColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 0;

    // The colour of a 32-bit word, and the word of a colour.
    static constexpr ZGColor FromWord(uint32_t word) {
        return ZGColor{static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                       static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)};
    }
    constexpr uint32_t Word() const {
        return static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 |
               static_cast<uint32_t>(blue) << 16 | static_cast<uint32_t>(alpha) << 24;
    }

    friend bool operator==(const ZGColor&, const ZGColor&) = default;
};
static_assert(sizeof(ZGColor) == 4, "a colour is stored as its four bytes");

inline constexpr ZGColor kZGNullColor{0, 0, 0, 0};
inline constexpr ZGColor kZGColorBlack{0, 0, 0, 255};
inline constexpr ZGColor kZGColorWhite{255, 255, 255, 255};
inline constexpr ZGColor kZGColorRed{255, 0, 0, 255};
inline constexpr ZGColor kZGColorGreen{0, 255, 0, 255};
inline constexpr ZGColor kZGColorBlue{0, 0, 255, 255};
inline constexpr ZGColor kZGColorYellow{255, 255, 0, 255};
inline constexpr ZGColor kZGColorViolet{255, 0, 255, 255};
inline constexpr ZGColor kZGColorCyan{0, 255, 255, 255};

// Colours as the file layer reads and writes them: four bytes each, never reordered.
using ZGColorArray = ZTNumberArray<ZGColor, unsigned char, 0>;
