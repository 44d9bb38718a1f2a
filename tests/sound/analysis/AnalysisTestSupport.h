#pragma once

#include <string>

#include "kernel/files/ZKFilePath.h"
#include "sound/analysis/SRRepositoryFolder.h"
#include "tests/kernel/FileTestSupport.h"

// A fresh temporary folder that is the repository folder while the object lives.
class RepositoryFolder {
public:
    RepositoryFolder() { SRSetRepositoryFolder(ZKFilePath(fFolder.Path())); }
    ~RepositoryFolder() { SRSetRepositoryFolder(ZKFilePath()); }
    RepositoryFolder(const RepositoryFolder&) = delete;
    RepositoryFolder& operator=(const RepositoryFolder&) = delete;

    // The system path of a file in the folder.
    std::string operator/(const std::string& name) const { return fFolder / name; }
    const TestFolder& Folder() const { return fFolder; }

private:
    TestFolder fFolder;
};
