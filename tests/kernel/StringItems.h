#pragma once

#include <string>
#include <vector>

#include "kernel/text/ZKStringArray.h"

// The items of a string array as standard strings, for comparisons in tests.
inline std::vector<std::string> StringItems(const ZKStringArray& array) {
    std::vector<std::string> items;
    for (const ZKString& s : array) items.push_back(s.str());
    return items;
}
