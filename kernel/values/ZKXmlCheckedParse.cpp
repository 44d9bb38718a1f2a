/*
 * Normalises raw XML bytes, then checks their UTF-8 and nesting depth before TinyXML parses them
 * into the caller's document. The first stage that fails decides the refusal and its line, and a
 * refusal before the parse leaves the document untouched. All stages work on the same normalised
 * copy, so their positions and lines agree.
 */
#include "kernel/values/ZKXmlCheckedParse.h"

#include <tinyxml.h>

#include <string>

#include "kernel/text/ZKStringEncoding.h"
#include "kernel/values/ZKXmlDepthScan.h"

namespace {

// The 1-based line of a byte of the text.
int LowLineOf(std::string_view text, size_t position) {
    size_t line = 1;
    for (size_t i = 0; i < position && i < text.size(); ++i) line += text[i] == '\n' ? 1 : 0;
    return static_cast<int>(line);
}

std::string LowNormalizeText(std::string_view raw) {
    // Cut at the first NUL, where the parser's C string would end too.
    raw = raw.substr(0, raw.find('\0'));
    std::string text;
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r') {
            text += '\n';
            if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        } else {
            text += raw[i];
        }
    }
    return text;
}

// *position: the first byte that is refused.
bool LowIsParsableUTF8(std::string_view text, size_t* position) {
    size_t i = 0;
    while (i < text.size()) {
        // Kept because decoding advances i; U+FEFF passes only at byte 0, as a byte order mark.
        const size_t start = i;
        char32_t c;
        if (!ZKDecodeUTF8Character(text, &i, &c) || c == 0xFFFE || c == 0xFFFF ||
            (c == 0xFEFF && start != 0)) {
            *position = start;
            return false;
        }
    }
    return true;
}

}  // namespace

const char* ZKXmlRefusalText(ZKXmlRefusal refusal) {
    switch (refusal) {
        case ZKXmlRefusal::kNone:
            return "read";
        case ZKXmlRefusal::kNotUTF8:
            return "not UTF-8";
        case ZKXmlRefusal::kTooDeep:
            return "nested too deep";
        case ZKXmlRefusal::kNotXml:
            return "not XML";
    }
    return "not XML";
}

ZKXmlRefusal ZKXmlParseChecked(std::string_view raw, unsigned int maxDepth, TiXmlDocument* document,
                               int* line) {
    *line = 0;
    const std::string text = LowNormalizeText(raw);
    size_t refused = 0;
    if (!LowIsParsableUTF8(text, &refused)) {
        *line = LowLineOf(text, refused);
        return ZKXmlRefusal::kNotUTF8;
    }
    // Must precede Parse, which recurses per nested element and could exhaust the stack.
    if (!ZKXmlIsWithinDepth(text, maxDepth, &refused)) {
        *line = LowLineOf(text, refused);
        return ZKXmlRefusal::kTooDeep;
    }
    document->Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    if (document->Error()) {
        *line = document->ErrorRow();
        return ZKXmlRefusal::kNotXml;
    }
    return ZKXmlRefusal::kNone;
}
