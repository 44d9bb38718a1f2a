#pragma once

#include "kernel/files/ZKFilePath.h"
#include "kernel/text/ZKString.h"

// The folder of the repository files. The engine fills it at start-up with its repository folder;
// until then it is empty, and no repository file can be opened (a path without a folder would
// name a file wherever the program runs). Set on the main thread before any process starts.
void SRSetRepositoryFolder(const ZKFilePath& folder);
const ZKFilePath& SRGetRepositoryFolder();

// Whether a repository name can name files in the folder: not empty, no "/" and no control
// character, not starting with "." (no "..", no hidden file), and at most 255 bytes in UTF-8 once
// the channel suffix "-%03u" of the largest index below channelCount is appended.
bool SRIsRepositoryNameAcceptable(const ZKString& name, unsigned int channelCount);

// The repository folder with that file name; the empty path when the folder is not set or the
// file name would leave the folder or is too long.
ZKFilePath SRGetRepositoryFilePath(const ZKString& fileName);
