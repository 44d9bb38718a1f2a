#include "graphics/text/ZGFontFamilyAlias.h"

#include <utility>

const ZKString& ZGFontFamilyAlias(const ZKString& family) {
    // Strings, not texts, so that callers may keep the stand-in by reference.
    static const std::pair<ZKString, ZKString> kAliases[] = {
        {"Lucida Grande", "DejaVu Sans"}, {"Helvetica", "Liberation Sans"},
        {"Arial", "Liberation Sans"},     {"Times", "Liberation Serif"},
        {"Courier", "Liberation Mono"},
    };
    for (const auto& [name, standIn] : kAliases) {
        if (family == name) return standIn;
    }
    return family;
}
