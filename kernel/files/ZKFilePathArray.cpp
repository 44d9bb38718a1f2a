/*
 * Sorts an array of paths in place, by whole text or by file name alone, through one shared byte
 * comparison.
 */
#include "kernel/files/ZKFilePathArray.h"

#include <algorithm>

const ZKFilePathArray kZKNullFilePathArray;

namespace {

// Byte order of unsigned bytes, as the kernel's strings compare.
bool LowBytesLess(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

}  // namespace

void ZKFilePathArray::SortByFilePath() {
    std::sort(begin(), end(), [](const ZKFilePath& a, const ZKFilePath& b) {
        return LowBytesLess(a.view(), b.view());
    });
}

void ZKFilePathArray::SortByFileName() {
    // Folder paths have empty names and come first; std::sort leaves the order of equal names
    // unspecified.
    std::sort(begin(), end(), [](const ZKFilePath& a, const ZKFilePath& b) {
        return LowBytesLess(a.FileNameView(), b.FileNameView());
    });
}
