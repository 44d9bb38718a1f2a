/*
 * Builds an argument list from a vector or by splitting a command text, then looks arguments up by
 * position or prefix. Both text constructors go through one splitter that appends to the array
 * itself, and lookups by prefix scan from the front, so the first match wins.
 */
#include "kernel/containers/ZKArgs.h"

#include <cstring>

namespace {
// GetArg returns a reference, so its out-of-range result needs an object that outlives the call.
const ZKString kEmptyArg;
}

ZKArgs::ZKArgs(int argc, const char* const* argv) {
    if (argv == nullptr || argc <= 0) return;
    reserve(static_cast<size_t>(argc));
    for (int i = 0; i < argc; ++i) emplace_back(argv[i]);
}

ZKArgs::ZKArgs(const ZKString& text, bool dropQuotes) {
    LowSplit(text.data(), text.Length(), dropQuotes);
}

ZKArgs::ZKArgs(const char* text, bool dropQuotes) {
    if (text != nullptr) LowSplit(text, std::strlen(text), dropQuotes);
}

// Quotes only toggle whether blanks separate, so a "b c"d yields a and b cd when quotes are
// dropped, or a and "b c"d when they are kept.
void ZKArgs::LowSplit(const char* text, size_t size, bool dropQuotes) {
    std::string current;
    bool inArgument = false;  // an argument has begun, even if quotes left it empty
    bool quoted = false;
    for (size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (c == '"') {
            quoted = !quoted;
            inArgument = true;
            if (!dropQuotes) current.push_back(c);
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inArgument) {
                emplace_back(std::move(current));
                // A moved-from string has an unspecified value, so it is emptied before the next
                // argument.
                current.clear();
                inArgument = false;
            }
        } else {
            current.push_back(c);
            inArgument = true;
        }
    }
    // No blank follows the last argument, so it is added here, including one whose quote was never
    // closed.
    if (inArgument) emplace_back(std::move(current));
}

const char* ZKArgs::argv(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= size()) return nullptr;
    return (*this)[static_cast<size_t>(i)].c_str();
}

const ZKString& ZKArgs::GetArg(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= size()) return kEmptyArg;
    return (*this)[static_cast<size_t>(i)];
}

bool ZKArgs::IsParam(ZKStringPiece prefix) const {
    return FindIf([&prefix](const ZKString& arg) { return arg.StartsWith(prefix); });
}

ZKString ZKArgs::GetParam(ZKStringPiece prefix) const {
    ZKString value;
    GetParam(prefix, &value);
    return value;
}

bool ZKArgs::GetParam(ZKStringPiece prefix, ZKString* value) const {
    for (const ZKString& arg : *this) {
        if (arg.StartsWith(prefix, value)) return true;
    }
    // Clears whatever the caller's string held before, so a miss cannot pass for an old value.
    if (value != nullptr) value->Clear();
    return false;
}
