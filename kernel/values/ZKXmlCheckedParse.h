#pragma once

#include <string_view>

class TiXmlDocument;

// The one way that XML texts from outside reach the XML parser (TinyXML): the checks that keep
// the parser within the text and within its recursion, then the parse itself. The property-list
// reader and the named-values reader both read through it.

// Why a text was not parsed.
enum class ZKXmlRefusal {
    kNone,     // parsed
    kNotUTF8,  // not well-formed UTF-8, or U+FFFE, U+FFFF or U+FEFF past the first character
    kTooDeep,  // an element nests deeper than the reader accepts
    kNotXml,   // the parser failed (an empty text included)
};

// What a refused text is called in messages: "not UTF-8", "nested too deep", "not XML".
const char* ZKXmlRefusalText(ZKXmlRefusal refusal);

// Parses the raw bytes into document after the checks. The text ends at its first NUL byte and its
// line ends become LF, as the parser's own file loading leaves them; it must then be parsable
// UTF-8 (the parser steps over a multi-byte character by its lead byte alone and skips U+FFFE,
// U+FFFF and U+FEFF as white space in some of its states: with them a malformed character could
// carry it past the end of the text) and nest no element deeper than maxDepth (ZKXmlDepthScan.h:
// the parser recurses once per level). *line: the 1-based line of the refusal (the parser's row
// for kNotXml), 0 when parsed.
ZKXmlRefusal ZKXmlParseChecked(std::string_view raw, unsigned int maxDepth, TiXmlDocument* document,
                               int* line);
