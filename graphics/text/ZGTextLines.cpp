/*
 * Finds line breaks in UTF-16 text and cuts it into index ranges, with one break test behind both
 * functions so they agree.
 */
#include "graphics/text/ZGTextLines.h"

#include <algorithm>

namespace {

bool IsBreak(uint16_t unit) {
    return unit == 10 || unit == 13;
}

}  // namespace

bool IsOneAtLeastCharCR(const ZKUniStringArray& text) {
    return std::any_of(text.begin(), text.end(), IsBreak);
}

ZTArray<ZGTextLine> ZGTextSplitLines(const ZKUniStringArray& text) {
    ZTArray<ZGTextLine> lines;
    uint32_t begin = 0;
    for (uint32_t i = 0; i < text.size(); ++i) {
        if (!IsBreak(text[i])) continue;
        lines.push_back(ZGTextLine{begin, i});
        begin = i + 1;
    }
    // Pushed unconditionally: "a", CR, LF, "b" gives [0,1), [2,2) and [3,4).
    lines.push_back(ZGTextLine{begin, static_cast<uint32_t>(text.size())});
    return lines;
}
