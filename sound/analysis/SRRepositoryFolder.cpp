/*
 * Keeps the one folder shared by the repository files and turns file names into paths inside it.
 * The folder has to be set first; the acceptance test and the path builder then judge names with
 * the same private check, and a refused name gives an empty path.
 */
#include "sound/analysis/SRRepositoryFolder.h"

#include <cstdio>

#include "kernel/text/ZKStringEncoding.h"

namespace {

ZKFilePath sRepositoryFolder;

// The largest file name the system takes, in bytes.
constexpr unsigned long long kMaxFileNameBytes = 255;

// Whether the name, followed by suffixBytes more bytes, names a file inside the folder.
bool LowIsFileName(const ZKString& name, unsigned long long suffixBytes) {
    if (name.IsEmpty() || name.c_str()[0] == '.') return false;
    for (size_t i = 0; i < name.Length(); ++i) {
        // Without the cast, accented bytes (0x80 and up) would be negative where char is signed
        // and fail the test against 0x20.
        const unsigned char c = static_cast<unsigned char>(name.c_str()[i]);
        if (c == '/' || c < 0x20 || c == 0x7F) return false;
    }
    const ZKString utf8 =
        ZKStringCopyWithEncoding(name, kZKStringEncodingMacRoman, kZKStringEncodingUTF8);
    return utf8.Length() + suffixBytes <= kMaxFileNameBytes;
}

}  // namespace

void SRSetRepositoryFolder(const ZKFilePath& folder) {
    sRepositoryFolder = folder;
    sRepositoryFolder.ForceDirectorySyntax();
}

const ZKFilePath& SRGetRepositoryFolder() {
    return sRepositoryFolder;
}

bool SRIsRepositoryNameAcceptable(const ZKString& name, unsigned int channelCount) {
    char suffix[16];
    // The largest index has the longest suffix: 1000 channels end in "-999", 1001 in "-1000".
    const unsigned int last = channelCount > 0 ? channelCount - 1 : 0;
    const int suffixLength = std::snprintf(suffix, sizeof suffix, "-%03u", last);
    return LowIsFileName(name, static_cast<unsigned long long>(suffixLength));
}

ZKFilePath SRGetRepositoryFilePath(const ZKString& fileName) {
    ZKFilePath path;
    if (sRepositoryFolder.IsEmpty() || !LowIsFileName(fileName, 0)) return path;
    path = sRepositoryFolder;
    path.SetFileName(fileName);
    return path;
}
