#pragma once

#include "kernel/text/ZKStringArray.h"

// An argument list split from a command text. A parameter is one argument made of a prefix and
// a value, as "-name:" followed by the value.
class ZKArgs : public ZKStringArray {
public:
    ZKArgs() = default;
    // One argument per entry; a null entry gives an empty argument, a null vector none.
    ZKArgs(int argc, const char* const* argv);
    // Splits at blanks and tabs outside double quotes. A quoted section may start or end inside
    // an argument and runs to the end when unterminated; with dropQuotes the quote characters
    // are removed, and a pair of quotes alone is an empty argument.
    ZKArgs(const ZKString& text, bool dropQuotes);
    ZKArgs(const char* text, bool dropQuotes);

    // Argument i as zero-terminated text; null when i is negative or past the end.
    const char* argv(int i) const;
    // Argument i, or the shared empty string when out of range.
    const ZKString& GetArg(int i) const;
    // Some argument starts with the prefix.
    bool IsParam(ZKStringPiece prefix) const;
    // The remainder of the first argument that starts with the prefix, or an empty string.
    ZKString GetParam(ZKStringPiece prefix) const;
    bool GetParam(ZKStringPiece prefix, ZKString* value) const;

private:
    void LowSplit(const char* text, size_t size, bool dropQuotes);
};
