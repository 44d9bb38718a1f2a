#pragma once

#include <cstddef>
#include <string_view>

// Whether no element of an XML text nests deeper than maxDepth, found by walking the text as the
// XML parser (TinyXML) tokenises it, so that a document nested deeper than the parser's recursion
// may safely go is refused before it is parsed.
//
// Each start tag opens a level and each end tag closes one, whatever their names; an empty tag
// ("<a/>") opens none. Attribute values, quoted or not, are stepped over as the parser reads
// them, so a quoted "<" or ">" opens and closes nothing. Comments, CDATA sections, the XML
// declaration (read up to its first ">" outside its version, encoding and standalone values),
// processing instructions and other "<!" or "<?" markup (each up to its first ">"), an end tag
// outside every element and a leading UTF-8 byte order mark hide no elements. Where the parser
// would stop on an error (markup left open at the end, text outside the elements, a malformed
// attribute) the walk stops too and gives true: what the parser never reaches cannot nest.
//
// The walk agrees with the parser on well-formed UTF-8 without U+FFFE, U+FFFF and U+FEFF past the
// first character (the property-list reader checks that first); any other text is walked within
// its bounds all the same, but may be counted otherwise than the parser reads it.
//
// False with *position at the "<" of the first start tag that goes beyond maxDepth.
bool ZKXmlIsWithinDepth(std::string_view text, unsigned int maxDepth, size_t* position);
