#pragma once

#include <cstdint>

// Fixed shared values of the kernel: change stamps, normalised intervals and fixed-size keys. The
// empty instances of the kernel's object types live with their types (kZKNullString,
// kZKNullValue, kZKNullDictionary and the others).

// Change stamps. Objects that carry a version stamp start it at kZKNullStampVers; a panel that
// follows such a stamp starts its synchronisation stamp at kZKNullStampSync.
using ZKStampVers = uint32_t;
using ZKStampSync = uint32_t;
inline constexpr ZKStampSync kZKNullStampSync = 0;
inline constexpr ZKStampVers kZKNullStampVers = 1;
inline constexpr ZKStampVers kZKUndefStampVers = 0xFFFFFFFF;

// A stretch given as fractions of a length, normally within [0, 1]; passed by value.
struct ZKNormIntv {
    double begin = 0.0;
    double end = 0.0;
    friend bool operator==(const ZKNormIntv&, const ZKNormIntv&) = default;
};
inline constexpr ZKNormIntv kZKNullNormIntv{0.0, 0.0};
inline constexpr ZKNormIntv kZKUnaryNormIntv{0.0, 1.0};

// Keys of a fixed size: up to 7 or 15 characters and a terminating zero.
struct ZKKeyC7 {
    char chars[8] = {};
    friend bool operator==(const ZKKeyC7&, const ZKKeyC7&) = default;
};
struct ZKKeyC15 {
    char chars[16] = {};
    // The all-zero key.
    static const ZKKeyC15 _key0;
    friend bool operator==(const ZKKeyC15&, const ZKKeyC15&) = default;
};
inline constexpr ZKKeyC15 ZKKeyC15::_key0{};
inline constexpr ZKKeyC7 kZKNullKeyC7{};
inline constexpr ZKKeyC15 kZKNullKeyC15 = ZKKeyC15::_key0;
