/*
 * Walks folders through a callback that asks the subclass about each path and gathers the accepted
 * ones in one array.
 */
#include "kernel/files/ZKDirectoryParser.h"

#include "kernel/files/ZKFileUtils.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"

bool ZKDirectoryParser::_ZKDirectoryParserCB(const ZKFilePath& path, void* parser) {
    auto* self = static_cast<ZKDirectoryParser*>(parser);
    if (self->RetainFilePath(path)) self->fFilePaths.push_back(path);
    return true;
}

// Appends without clearing, so that the paths of several folders add up; the callers empty the
// array first.
int ZKDirectoryParser::GrabFrom(const ZKFilePath& folder, bool recursive) {
    if (ZKFileUtils::ParseDirectory(folder, recursive, &_ZKDirectoryParserCB, this) != kZKNoErr) {
        return ZKLogError(kZKErrDirNotFound, "Can't find the directory \"%s\"", folder.c_str());
    }
    return kZKNoErr;
}

int ZKDirectoryParser::GrabFilePaths(const ZKFilePath& folder, bool recursive) {
    fFilePaths.clear();
    return GrabFrom(folder, recursive);
}

int ZKDirectoryParser::GrabFilePaths(const ZKFilePathArray& folders, bool recursive,
                                     unsigned int* missing) {
    fFilePaths.clear();
    unsigned int count = 0;
    for (const ZKFilePath& folder : folders) {
        if (GrabFrom(folder, recursive) != kZKNoErr) ++count;
    }
    if (missing != nullptr) *missing = count;
    // With three folders and two missing, 2 differs from 3 and the result is 0; an empty list
    // compares 0 with 0 and gives the error.
    return count == folders.size() ? kZKErrDirNotFound : kZKNoErr;
}
