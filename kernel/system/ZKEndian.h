/*
 * Reverses the bytes of 16-, 32- and 64-bit unsigned numbers when the host's order differs from
 * the file's, and returns them unchanged otherwise. The public functions fix the width and the
 * file's order, and the templates compare that order with the host's. Reversing is its own
 * inverse, so a HostFrom function and its FromHost twin do the same work and differ only in the
 * direction they state.
 */
#pragma once

#include <bit>
#include <cstdint>

// Conversions between the host byte order and big- or little-endian numbers in files.

namespace zk_endian_detail {
template <class T>
constexpr T Reverse(T v) {
    // Only the branch for T's width is compiled, so a 16-bit 0x1234 becomes 0x3412 without passing
    // through a wider swap.
    if constexpr (sizeof(T) == 2) return __builtin_bswap16(v);
    if constexpr (sizeof(T) == 4) return __builtin_bswap32(v);
    if constexpr (sizeof(T) == 8) return __builtin_bswap64(v);
}
template <class T>
constexpr T FromBig(T v) {
    // On a little-endian host 0x12345678 becomes 0x78563412 here, while FromLittle returns it as
    // it is.
    return std::endian::native == std::endian::big ? v : Reverse(v);
}
template <class T>
constexpr T FromLittle(T v) {
    return std::endian::native == std::endian::little ? v : Reverse(v);
}
}  // namespace zk_endian_detail

constexpr uint16_t ZKSwapNumber16_EndianHostFromBig(uint16_t v) {
    return zk_endian_detail::FromBig(v);
}
constexpr uint32_t ZKSwapNumber32_EndianHostFromBig(uint32_t v) {
    return zk_endian_detail::FromBig(v);
}
constexpr uint64_t ZKSwapNumber64_EndianHostFromBig(uint64_t v) {
    return zk_endian_detail::FromBig(v);
}
constexpr uint16_t ZKSwapNumber16_EndianBigFromHost(uint16_t v) {
    return zk_endian_detail::FromBig(v);
}
constexpr uint32_t ZKSwapNumber32_EndianBigFromHost(uint32_t v) {
    return zk_endian_detail::FromBig(v);
}
constexpr uint64_t ZKSwapNumber64_EndianBigFromHost(uint64_t v) {
    return zk_endian_detail::FromBig(v);
}
constexpr uint16_t ZKSwapNumber16_EndianHostFromLittle(uint16_t v) {
    return zk_endian_detail::FromLittle(v);
}
constexpr uint32_t ZKSwapNumber32_EndianHostFromLittle(uint32_t v) {
    return zk_endian_detail::FromLittle(v);
}
constexpr uint64_t ZKSwapNumber64_EndianHostFromLittle(uint64_t v) {
    return zk_endian_detail::FromLittle(v);
}
constexpr uint16_t ZKSwapNumber16_EndianLittleFromHost(uint16_t v) {
    return zk_endian_detail::FromLittle(v);
}
constexpr uint32_t ZKSwapNumber32_EndianLittleFromHost(uint32_t v) {
    return zk_endian_detail::FromLittle(v);
}
constexpr uint64_t ZKSwapNumber64_EndianLittleFromHost(uint64_t v) {
    return zk_endian_detail::FromLittle(v);
}
