#pragma once

#include <cstdint>

// A view client of a tree: the client number n (1 … 32) in the high 32 bits, its bit (1 << (n −
// 1)) in the low 32 bits. Client 1 is the tree subsystem's own (selections mark nodes with it to
// put them in tree order) and is never handed to a view.
using ZKNSClientID = uint64_t;
// The bit of a client in the per-node masks.
using ZKNSClientFG = uint32_t;

// No client; the empty bit.
inline constexpr ZKNSClientID kZKNullNSClientID = 0;
inline constexpr ZKNSClientFG kZKNullNSClientFG = 0;
// The number of clients a tree can have, its own included.
inline constexpr unsigned int kZKNSClientCount = 32;
// The number of the client the tree subsystem keeps for itself.
inline constexpr unsigned int kZKNSInternalClientNumber = 1;

// The identifier of client number n; the null identifier for n outside 1 … 32.
constexpr ZKNSClientID ZKNSClientIDMake(unsigned int number) {
    if (number < 1 || number > kZKNSClientCount) return kZKNullNSClientID;
    return (static_cast<ZKNSClientID>(number) << 32) | (ZKNSClientID{1} << (number - 1));
}
// The client number held in the high bits (not checked).
constexpr unsigned int ZKNSClientNumber(ZKNSClientID client) {
    return static_cast<unsigned int>(client >> 32);
}
// An identifier is valid when its number is 1 … 32 and its low bits are that number's bit.
constexpr bool ZKNSClientIsValid(ZKNSClientID client) {
    return ZKNSClientIDMake(ZKNSClientNumber(client)) == client && client != kZKNullNSClientID;
}
// The client's bit; the empty bit for an invalid identifier.
constexpr ZKNSClientFG ZKNSClientBit(ZKNSClientID client) {
    return ZKNSClientIsValid(client) ? static_cast<ZKNSClientFG>(client) : kZKNullNSClientFG;
}
