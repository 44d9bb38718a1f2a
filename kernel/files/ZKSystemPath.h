#pragma once

#include <string_view>

#include "kernel/files/ZKFilePath.h"
#include "kernel/text/ZKString.h"

// The way back from the file system's form of a path to a kernel path, for code above the kernel
// that receives system paths (the toolkit's files): the counterpart of
// ZKFileUtils::GetAsSystemPath, so that nothing above the kernel names its platform layer.

// The kernel path of a path in the file system's form (UTF-8), in folder syntax when isDirectory.
// A text that is empty, longer than kZKSystemPathBufferSize − 1 bytes, not UTF-8, or holding a 0
// byte, a backslash or a character outside Mac Roman gives false, an empty path and one logged
// line (−898): such a name can't be held, and any stand-in for it would name another file.
bool ZKFilePathFromSystemPath(std::string_view systemPath, bool isDirectory, ZKFilePath* path);

// The file of that name in the application bundle's resources folder; it need not exist.
ZKFilePath ZKFilePathOfApplicationResource(const ZKString& name);
