#pragma once

#include <string>
#include <string_view>

#include "kernel/memory/ZKMemoryBlock.h"

// Base64 as the XML property lists carry binary values: the RFC 4648 alphabet (A–Z, a–z, 0–9,
// "+", "/") with "=" padding.

// Four symbols for every three bytes; a final single byte gives two symbols and "==", two final
// bytes three symbols and "=". No line breaks. An empty block gives the empty text.
std::string ZKEncodeBinaryToBase64(const ZKMemoryBlock& block);

// Leniently, as property lists written by hand or by other programs need: every character
// outside the alphabet (white space, line breaks, "=" wherever it stands, anything else) is
// skipped and nothing is refused. The remaining symbols count four at a time, each four giving
// three bytes; a final group of three symbols gives two bytes, of two one byte, of one none.
ZKMemoryBlock ZKDecodeBinaryFromBase64(std::string_view text);
