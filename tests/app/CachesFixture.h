#pragma once

#include <string>
#include <vector>

// A caches file as another version of the program, or another program, could leave it: the
// recent files given (one value each, most recent first), then as many values of names the
// program does not use as fit in the size, written without indent, one a line, as a start
// reads them.
inline std::string ManyValuesCachesText(const std::vector<std::string>& recentPaths, size_t bytes) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<PROPERTIES>\n";
    for (size_t i = 0; i < recentPaths.size(); ++i) {
        text += "<VALUE name=\"RecentFile" + std::to_string(i + 1) + "\" val=\"" + recentPaths[i] +
                "\"/>\n";
    }
    const std::string end = "</PROPERTIES>\n";
    for (int n = 0;; ++n) {
        const std::string value = "<VALUE name=\"Other" + std::to_string(n) + "\" val=\"1\"/>\n";
        if (text.size() + value.size() + end.size() > bytes) break;
        text += value;
    }
    return text + end;
}
