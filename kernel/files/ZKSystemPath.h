#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kernel/files/ZKFilePath.h"
#include "kernel/text/ZKString.h"

// The way back from the file system's form of a path to a kernel path, for code above the kernel
// that receives system paths (the toolkit's files): the counterpart of
// ZKFileUtils::GetAsSystemPath, so that nothing above the kernel names its platform layer.

// Why a path from the file system gives no kernel path; the alerts that refuse a name tell it.
enum class ZKPathRefusal {
    kNone,
    // Longer than kZKSystemPathBufferSize − 1 bytes.
    kTooLong,
    // Empty, not UTF-8, or holding a 0 byte, a backslash or a character outside Mac Roman.
    kNotHeld,
    // A name that reads as another entry's of its folder, found where text names files (above
    // the kernel): it can stand for more than one file.
    kAmbiguous,
    // A relative name, and the current folder it is taken in can't be had.
    kNoCurrentFolder,
};

// The kernel path of a path in the file system's form (UTF-8), in folder syntax when isDirectory.
// A text that is empty, longer than kZKSystemPathBufferSize − 1 bytes, not UTF-8, or holding a 0
// byte, a backslash or a character outside Mac Roman gives false, an empty path and one logged
// line (−898): such a name can't be held, and any stand-in for it would name another file. The
// reason goes to *refusal when given (kNone on success).
bool ZKFilePathFromSystemPath(std::string_view systemPath, bool isDirectory, ZKFilePath* path,
                              ZKPathRefusal* refusal = nullptr);

// The kernel path of a file that a program's argument names, from the argument's bytes as the
// system gave them: a relative name is taken in the current folder, the whole text is checked by
// ZKFilePathFromSystemPath, and then its "." and ".." components are resolved on the text (as a
// shell user reads them). False with an empty path and one logged line (−898) for what that
// refuses, a current folder that can't be had included; never a stand-in for the name. The
// reason goes to *refusal when given, as above.
bool ZKFilePathFromSystemArgument(std::string_view argument, ZKFilePath* path,
                                  ZKPathRefusal* refusal = nullptr);

// A system path as the system's own tools show it, for messages and alerts: its characters in
// the kernel's text (Mac Roman), and, when it is not UTF-8, its ASCII bytes with "?" for the
// others.
std::string ZKSystemPathForDisplay(std::string_view systemPath);

// The names of the entries of the folder at the system path, as the system holds their bytes
// ("." and ".." left out), in the order it gives them; false when the folder can't be read.
bool ZKSystemFolderEntryNames(const std::string& systemFolder, std::vector<std::string>* names);

// The file of that name in the application bundle's resources folder; it need not exist.
ZKFilePath ZKFilePathOfApplicationResource(const ZKString& name);
