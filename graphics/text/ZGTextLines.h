#pragma once

#include <cstdint>

#include "kernel/containers/ZTArray.h"
#include "kernel/text/ZKStringEncoding.h"

// The units [begin, end) of one line of a UTF-16 text, without the break that ends it.
struct ZGTextLine {
    uint32_t begin = 0;
    uint32_t end = 0;

    friend bool operator==(const ZGTextLine&, const ZGTextLine&) = default;
};

// Whether the text holds a line feed (10) or a carriage return (13).
bool IsOneAtLeastCharCR(const ZKUniStringArray& text);

// The lines of a text: every line feed and every carriage return ends one, each on its own (so a
// CR LF pair leaves an empty line between), and the text after the last break is the last line
// (empty when the text ends with a break). An empty text is one empty line.
ZTArray<ZGTextLine> ZGTextSplitLines(const ZKUniStringArray& text);

// Calls visit(character) for every character of the units [begin, end): a surrogate pair gives
// one character, a lone surrogate U+FFFD.
template <class Visit>
void ZGTextForEachCharacter(const ZKUniStringArray& text, ZGTextLine line, Visit visit) {
    for (uint32_t i = line.begin; i < line.end; ++i) {
        const char32_t unit = text[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < line.end && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            visit(
                static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00)));
            ++i;
        } else if (unit >= 0xD800 && unit < 0xE000) {
            visit(U'\uFFFD');
        } else {
            visit(unit);
        }
    }
}
