#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

class ZKObject;

// The object's record, written into a memory stream of the byte order (1 big-endian, 2
// little-endian).
std::vector<uint8_t> RecordOf(const ZKObject* object, unsigned int order = 2);

// Reads one object record from the bytes with the mode, in the byte order.
ZKObject* ObjectFrom(const std::vector<uint8_t>& record, unsigned int mode = 1,
                     unsigned int order = 2);

// Appends bytes, or a text's bytes (its zero bytes included).
void Append(std::vector<uint8_t>* bytes, std::initializer_list<uint8_t> more);
void AppendText(std::vector<uint8_t>* bytes, const char* text, size_t size);
