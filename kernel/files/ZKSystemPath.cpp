/*
 * Turns paths in the system's form into kernel paths, and reaches the Linux layer for display
 * text, folder listings and bundle resources. A program's argument is first made absolute, then
 * goes through the same conversion as any system path twice: as given, and again with its dots
 * resolved. The conversion clears the result before anything else, so a refusal leaves an empty
 * path, a reason and a logged error.
 */
#include "kernel/files/ZKSystemPath.h"

#include <string>
#include <vector>

#include "kernel/files/ZKFileUtils.h"
#include "kernel/linux/ZKDirectoryReaderLinux.h"
#include "kernel/linux/ZKFileUtilsLinux.h"
#include "kernel/linux/ZKLinux.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"

bool ZKFilePathFromSystemPath(std::string_view systemPath, bool isDirectory, ZKFilePath* path,
                              ZKPathRefusal* refusal) {
    path->Clear();
    ZKPathRefusal unused;
    // With no caller's variable the reason goes to a local one, so the assignments below need no
    // null test.
    if (refusal == nullptr) refusal = &unused;
    *refusal = ZKPathRefusal::kNone;
    // One byte of the buffer size is kept back: a path of exactly kZKSystemPathBufferSize bytes is
    // refused, one byte shorter passes.
    if (systemPath.size() >= kZKSystemPathBufferSize) {
        *refusal = ZKPathRefusal::kTooLong;
        ZKLogError(kZKErrPathEncoding, "The path \"%s\" is longer than %u bytes",
                   ZKLinux::SystemPathForDisplay(systemPath).c_str(), kZKSystemPathBufferSize - 1);
        return false;
    }
    if (!ZKLinux::ZKFilePathConvert(systemPath, isDirectory, path)) {
        *refusal = ZKPathRefusal::kNotHeld;
        ZKLogError(kZKErrPathEncoding,
                   "The path \"%s\" can't be held: it is not UTF-8 or holds a 0 byte, a "
                   "backslash or a character outside Mac Roman",
                   ZKLinux::SystemPathForDisplay(systemPath).c_str());
        return false;
    }
    return true;
}

namespace {

// The absolute path with its "." and ".." components resolved and repeated "/" made one; ".."
// at the root stays at the root.
std::string LowResolvedOnText(std::string_view absolute) {
    // The views point into the argument's text, which must outlive them. "/a/./b//../c" pushes a
    // and b, drops b at "..", pushes c and gives "/a/c". Links are not looked up.
    std::vector<std::string_view> components;
    size_t start = 0;
    // A start equal to the size is still a turn, with an empty last component; the next start is
    // past the size and ends the loop.
    while (start <= absolute.size()) {
        size_t end = absolute.find('/', start);
        if (end == std::string_view::npos) end = absolute.size();
        const std::string_view component = absolute.substr(start, end - start);
        if (component == "..") {
            if (!components.empty()) components.pop_back();
        } else if (!component.empty() && component != ".") {
            components.push_back(component);
        }
        start = end + 1;
    }
    std::string text;
    for (const std::string_view component : components) {
        text += '/';
        text += component;
    }
    return text.empty() ? "/" : text;
}

}  // namespace

bool ZKFilePathFromSystemArgument(std::string_view argument, ZKFilePath* path,
                                  ZKPathRefusal* refusal) {
    path->Clear();
    if (refusal != nullptr) *refusal = ZKPathRefusal::kNone;
    std::string absolute;
    // An empty argument is not joined to the current folder, which would make it name that folder;
    // it reaches the check still empty.
    if (!argument.empty() && argument.front() != '/') {
        absolute = ZKLinux::CurrentFolder();
        if (absolute.empty()) {
            if (refusal != nullptr) *refusal = ZKPathRefusal::kNoCurrentFolder;
            ZKLogErrorWithErrno(kZKErrPathEncoding,
                                "The path \"%s\" can't be made absolute: the current folder is "
                                "unknown",
                                ZKLinux::SystemPathForDisplay(argument).c_str());
            return false;
        }
        absolute += '/';
    }
    absolute += argument;
    // The whole text is checked before any component goes: a ".." must not take away a name
    // that can't be held, which the system would have had to find first.
    if (!ZKFilePathFromSystemPath(absolute, false, path, refusal)) return false;
    // Refills the path from the resolved text: "a/../b" in "/home/u" passes the check above as
    // "/home/u/a/../b" and ends as "/home/u/b".
    return ZKFilePathFromSystemPath(LowResolvedOnText(absolute), false, path, refusal);
}

std::string ZKSystemPathForDisplay(std::string_view systemPath) {
    return ZKLinux::SystemPathForDisplay(systemPath);
}

bool ZKSystemFolderEntryNames(const std::string& systemFolder, std::vector<std::string>* names) {
    names->clear();
    ZKDirectoryReaderLinux reader;
    if (!reader.Open(systemFolder.c_str())) return false;
    std::string name;
    // Next needs somewhere to put the kind, which is not used here.
    ZKFileLinuxInfo::Kind kind;
    while (reader.Next(&name, &kind)) names->push_back(name);
    return true;
}

ZKFilePath ZKFilePathOfApplicationResource(const ZKString& name) {
    return ZKFileUtilsLinux::GetApplicationBundleResourceFilePath(name);
}
