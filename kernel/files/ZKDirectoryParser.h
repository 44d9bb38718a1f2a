#pragma once

#include "kernel/files/ZKFilePath.h"
#include "kernel/files/ZKFilePathArray.h"
#include "kernel/text/ZKString.h"

// Collects the files of folder walks (ZKFileUtils::ParseDirectory) that a subclass accepts: the
// user's library documents, the plug-in bundles, the repository files of a sound.
class ZKDirectoryParser {
public:
    ZKDirectoryParser() = default;
    virtual ~ZKDirectoryParser() = default;
    ZKDirectoryParser(const ZKDirectoryParser&) = delete;
    ZKDirectoryParser& operator=(const ZKDirectoryParser&) = delete;

    // Whether a file found by the walk is kept.
    virtual bool RetainFilePath(const ZKFilePath& path) const = 0;

    // Empties the found paths, then walks the folder and keeps the accepted files. A folder that
    // cannot be opened logs −897 "Can't find the directory" and returns it.
    int GrabFilePaths(const ZKFilePath& folder, bool recursive);
    // Empties the found paths and walks every folder in turn. Each folder that cannot be opened
    // is logged as above and counted into *missing (when not null). −897 when every folder is
    // missing (an empty list too, without a log line), otherwise 0.
    int GrabFilePaths(const ZKFilePathArray& folders, bool recursive, unsigned int* missing);

    // The files kept by the last grab, in the order found.
    const ZKFilePathArray& FoundFilePaths() const { return fFilePaths; }
    ZKFilePathArray& FoundFilePaths() { return fFilePaths; }

    // The walk's callback: keeps the path when RetainFilePath accepts it; never stops the walk.
    static bool _ZKDirectoryParserCB(const ZKFilePath& path, void* parser);

private:
    // Walks one folder into the found paths; −897 (logged) when it cannot be opened.
    int GrabFrom(const ZKFilePath& folder, bool recursive);

    ZKFilePathArray fFilePaths;
};

// Keeps the files with an extension (letter case ignored).
class ZKDirectoryParserForFilesWithExtension : public ZKDirectoryParser {
public:
    explicit ZKDirectoryParserForFilesWithExtension(const ZKString& extension)
        : fExtension(extension) {}
    bool RetainFilePath(const ZKFilePath& path) const override {
        return path.HasExtension(fExtension);
    }

private:
    ZKString fExtension;
};

// Keeps the files whose name starts with a prefix (bytes compared, letter case significant).
class ZKDirectoryParserForFilesNameStartingWith : public ZKDirectoryParser {
public:
    explicit ZKDirectoryParserForFilesNameStartingWith(const ZKString& prefix) : fPrefix(prefix) {}
    bool RetainFilePath(const ZKFilePath& path) const override {
        return path.FileNameView().starts_with(fPrefix.view());
    }

private:
    ZKString fPrefix;
};
