/*
 * Answers questions about files and folders, changes them, finds unused names and walks folders,
 * by turning each path into system text and handing it to the Linux helpers. The SystemPath
 * structure does that conversion for most functions, which test its ok flag before using the text.
 * Both unused-name searches share one numbering loop and differ in how they build a candidate. The
 * folder walk recurses with one reader per level and reports through a callback. The application's
 * folder is the one result kept between calls.
 */
#include "kernel/files/ZKFileUtils.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "kernel/linux/ZKDirectoryReaderLinux.h"
#include "kernel/linux/ZKFileLinux.h"
#include "kernel/linux/ZKFileUtilsLinux.h"
#include "kernel/linux/ZKLinux.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"

namespace {

// The system form of a path in a buffer of the size every caller uses.
struct SystemPath {
    // A failed conversion leaves text an empty string and ok false. Text must stay declared before
    // ok, whose initializer fills it.
    SystemPath(const ZKFilePath& path, bool isDirectory)
        : ok(ZKFileUtils::GetAsSystemPath(text, path, isDirectory)) {}
    char text[kZKSystemPathBufferSize];
    bool ok;
};

// The kind also chooses the path's form, so a folder is looked up with its trailing "/". The tests
// run left to right: info is read only after GetPathInfo has filled it, and an access of 0 asks
// for existence alone.
bool LowIsKind(const ZKFilePath& path, ZKFileLinuxInfo::Kind kind, char access) {
    const SystemPath system(path, kind == ZKFileLinuxInfo::kFolder);
    ZKFileLinuxInfo info;
    return system.ok && ZKFileLinux::GetPathInfo(system.text, &info) && info.kind == kind &&
           (access == 0 || ZKFileUtilsLinux::IsAccessible(system.text, access));
}

// base + format(n), where the format holds one "%u" with an optional 0 flag and width, and "%%"
// for a percent sign. Formats come from callers as constants; anything else is refused (false)
// rather than handed to printf.
bool LowNumberedName(const ZKString& base, const char* format, unsigned int n, ZKString* name) {
    // The base is copied as plain text, so a percent sign in a user's name is not taken for a
    // format: "50%" with " %u" and 2 gives "50% 2".
    std::string text = base.str();
    bool converted = false;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            text += *p;
            continue;
        }
        if (*++p == '%') {
            text += '%';
            continue;
        }
        // A leading 0 sets the flag and is then read again as a harmless digit of the width. For n
        // = 7, "%03u" gives "007" and "%3u" gives two blanks and "7".
        const bool zeros = *p == '0';
        unsigned int width = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
            width = width * 10 + static_cast<unsigned int>(*p - '0');
        // A format that ends after "%" fails here too, before the loop could step past its
        // terminating 0.
        if (*p != 'u' || converted || width > 32) return false;
        std::string digits = std::to_string(n);
        if (digits.size() < width) digits.insert(0, width - digits.size(), zeros ? '0' : ' ');
        text += digits;
        converted = true;
    }
    *name = ZKString(std::move(text));
    // A format without "%u" is refused, since every number would give the same name.
    return converted;
}

// The numbering shared by files and folders. rename(candidate, base + format(n)) builds the
// candidate; exists tests it.
template <class Rename, class Exists>
bool LowSearchUnusedName(ZKFilePath* path, unsigned int* counter, const char* format,
                         const ZKString& base, Rename rename, Exists exists) {
    if (base.IsEmpty()) return false;
    // The default follows the style of the name: "My Picture" becomes "My Picture 1", "Picture"
    // becomes "Picture1".
    if (format == nullptr) format = base.Contains(" ") ? " %u" : "%u";
    unsigned int n = counter != nullptr ? *counter : 1;
    for (int tries = 0; tries < 1000; ++tries, ++n) {
        ZKString name;
        if (!LowNumberedName(base, format, n, &name)) return false;
        // Each try starts from the original path; a folder's rename appends a component, so
        // reusing the last candidate would nest the names.
        ZKFilePath candidate = *path;
        rename(&candidate, name);
        if (!exists(candidate)) {
            *path = candidate;
            // The next search goes on after the number just used: starting at 5 with 5 and 6
            // taken, 7 is used and the counter becomes 8. When the search fails, the path and the
            // counter keep their values.
            if (counter != nullptr) *counter = n + 1;
            return true;
        }
    }
    return false;
}

// What stays the same at every level of a walk; data is passed to the callback untouched.
struct WalkParams {
    bool recursive;
    bool (*callback)(const ZKFilePath&, void*);
    void* data;
};

// Whether an entry's name (system form) ends with ".bundle", letter case ignored.
bool LowIsBundleName(const std::string& name) {
    const ZKString extension(".bundle");
    // The name must be longer than the extension, which also keeps the subtraction from wrapping:
    // "a.bundle" is compared from offset 1, while ".bundle" alone does not count.
    return name.size() > extension.Length() &&
           ZKString(name.c_str() + name.size() - extension.Length()).IsEqual(extension, false);
}

// Walks one open folder; false when the callback stopped the walk.

bool LowWalk(ZKDirectoryReaderLinux* reader, const ZKFilePath& folder, const WalkParams& walk) {
    std::string name;
    ZKFileLinuxInfo::Kind kind;
    while (reader->Next(&name, &kind)) {
        // A link, a device or the like named as a bundle is still reported, never followed:
        // whoever loads bundles refuses it with a reason rather than never hearing of it.
        if (name.front() == '.' || (kind == ZKFileLinuxInfo::kOther && !LowIsBundleName(name))) {
            continue;
        }
        ZKFilePath entryName;
        // Paths are held in Mac Roman and names arrive in the system's form, so a name that cannot
        // be converted has no path to report. It is skipped and the walk goes on.
        if (!ZKLinux::ZKFilePathConvert(name, false, &entryName)) {
            ZKLogWarning(kZKWarnPathEncoding,
                         "Skipped \"%s\" in \"%s\": its name has characters that Mac Roman "
                         "cannot hold",
                         ZKLinux::SystemPathForDisplay(name).c_str(), folder.c_str());
            continue;
        }
        ZKFilePath path = folder;
        path.SetFileName(entryName.String());
        // Bundles are caught before the folder branch below, so a bundle folder is reported under
        // its file path and not entered.
        if (kind == ZKFileLinuxInfo::kFile || path.HasExtension("bundle")) {
            // A false answer passes up through every level of the recursion and ends the whole
            // walk, not just this folder.
            if (!walk.callback(path, walk.data)) return false;
            continue;
        }
        if (!walk.recursive) continue;
        // Built again from folder, because path already holds the entry as a file name and the
        // component must follow the folder itself.
        path = folder;
        path.AppendComponent(entryName.String());
        ZKDirectoryReaderLinux child;
        // The child is opened through its parent's reader, with the name exactly as it was read.
        // Each level's reader lives until its sub-folders are done, so a deep tree holds one
        // reader per level.
        if (!child.OpenChild(*reader, name.c_str())) {
            ZKLogWarning(kZKWarnDirSkipped, "Can't open the directory \"%s\" (%s); skipped",
                         path.c_str(), ZKGetErrnoText(errno));
            continue;
        }
        // Only a stop by the callback gives false here; a sub-folder that could not be opened was
        // skipped above.
        if (!LowWalk(&child, path, walk)) return false;
    }
    return true;
}

}  // namespace

bool ZKFileUtils::GetAsSystemPath(char* buf, const ZKFilePath& path, bool isDirectory) {
    buf[0] = '\0';
    std::string system;
    // The terminating 0 needs a byte too, so the longest text that fits is 1,023 bytes. A longer
    // path is refused, never cut, since a cut path could name another entry.
    if (!ZKLinux::SystemPathConvert(path, isDirectory, &system) ||
        system.size() >= kZKSystemPathBufferSize) {
        return false;
    }
    std::memcpy(buf, system.c_str(), system.size() + 1);
    return true;
}

namespace {

// isBundled must stay declared before path. Members are initialized in that order, and finding the
// path writes isBundled through the pointer; the other way round, the false below would overwrite
// the answer.
struct ApplicationDir {
    ApplicationDir() : path(ZKFileUtilsLinux::FindApplicationDirPath(&isBundled)) {}
    bool isBundled = false;
    ZKFilePath path;
};

const ApplicationDir& LowApplicationDir() {
    // Built at the first call and kept until the program ends, so the reference handed out by
    // GetApplicationDirPath stays valid.
    static const ApplicationDir sApplicationDir;
    return sApplicationDir;
}

}  // namespace

const ZKFilePath& ZKFileUtils::GetApplicationDirPath(bool* isBundled) {
    const ApplicationDir& dir = LowApplicationDir();
    if (isBundled != nullptr) *isBundled = dir.isBundled;
    return dir.path;
}

bool ZKFileUtils::IsBundledApplication() {
    return LowApplicationDir().isBundled;
}

ZKFilePath ZKFileUtils::GetSystemTemporaryDirPath() {
    return ZKFileUtilsLinux::FindTemporaryDirPath();
}

ZKFilePath ZKFileUtils::GetStandardUserFolderPath(const ZKString& name) {
    // "User" is no folder name the helper is asked for: the documents folder is looked up instead
    // and its last component dropped.
    const bool user = name == "User";
    ZKFilePath path = ZKFileUtilsLinux::FindStandardFolderPath(user ? ZKString("Documents") : name);
    if (user) path.RemoveLastComponent();
    return path;
}

ZKFilePath ZKFileUtils::GetUserRootOverride() {
    return ZKFileUtilsLinux::GetUserRootOverride();
}

bool ZKFileUtils::FileExists(const ZKFilePath& path) {
    return LowIsKind(path, ZKFileLinuxInfo::kFile, 0);
}

bool ZKFileUtils::FileIsReadable(const ZKFilePath& path) {
    return LowIsKind(path, ZKFileLinuxInfo::kFile, 'r');
}

// The file must exist: a path where a file could still be created answers false.
bool ZKFileUtils::FileIsWritable(const ZKFilePath& path) {
    return LowIsKind(path, ZKFileLinuxInfo::kFile, 'w');
}

bool ZKFileUtils::FileIsExecutable(const ZKFilePath& path) {
    return LowIsKind(path, ZKFileLinuxInfo::kFile, 'x');
}

bool ZKFileUtils::DirExists(const ZKFilePath& path) {
    return LowIsKind(path, ZKFileLinuxInfo::kFolder, 0);
}

bool ZKFileUtils::DirIsReadable(const ZKFilePath& path) {
    return LowIsKind(path, ZKFileLinuxInfo::kFolder, 'r');
}

bool ZKFileUtils::DirIsWritable(const ZKFilePath& path) {
    return LowIsKind(path, ZKFileLinuxInfo::kFolder, 'w');
}

// Looks at the entry itself, so a link that leads nowhere counts here while GetEntryKind calls it
// missing. The name searches rely on this, because such a link still occupies its name.
bool ZKFileUtils::EntryExists(const ZKFilePath& path) {
    const SystemPath system(path, false);
    return system.ok && ZKFileLinux::EntryExists(system.text);
}

bool ZKFileUtils::IsLink(const ZKFilePath& path) {
    const SystemPath system(path, false);
    return system.ok && ZKFileLinux::IsLink(system.text);
}

ZKFileUtils::EntryKind ZKFileUtils::GetEntryKind(const ZKFilePath& path) {
    const SystemPath system(path, false);
    ZKFileLinuxInfo info;
    if (!system.ok || !ZKFileLinux::GetPathInfo(system.text, &info)) return kEntryMissing;
    switch (info.kind) {
        case ZKFileLinuxInfo::kFile:
            return kEntryFile;
        case ZKFileLinuxInfo::kFolder:
            return kEntryFolder;
        default:
            return kEntryOther;
    }
}

// The identity is assigned on every path through here, so a failed look clears what the caller had
// in it.
bool ZKFileUtils::GetFileIdentity(const ZKFilePath& path, ZKFileIdentity* identity) {
    const SystemPath system(path, false);
    ZKFileLinuxInfo info;
    *identity = system.ok && ZKFileLinux::GetPathInfo(system.text, &info)
                    ? ZKFileLinux::IdentityOf(info)
                    : ZKFileIdentity();
    return identity->known;
}

namespace {

// The system path with the links of its existing part resolved: the whole path when it names an
// entry, else its folder's with the last name kept; the path as written when neither is there.
std::string LowResolvedSystemPath(const std::string& path) {
    std::string resolved;
    if (ZKFileLinux::ResolveLinks(path.c_str(), &resolved)) return resolved;
    // For a file not there yet, the folder is resolved and the name put back: if "/link" leads to
    // "/data", "/link/new" becomes "/data/new". A path whose only "/" is the first has no folder
    // text to resolve and is returned as written.
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return path;
    if (!ZKFileLinux::ResolveLinks(path.substr(0, slash).c_str(), &resolved)) return path;
    return resolved + path.substr(slash);
}

}  // namespace

bool ZKFileUtils::IsSameFile(const ZKFilePath& a, const ZKFilePath& b) {
    const SystemPath first(a, false);
    const SystemPath second(b, false);
    // Two paths that cannot be converted both have empty texts, which would compare as equal
    // below.
    if (!first.ok || !second.ok) return false;
    ZKFileIdentity one, other;
    // Identities decide only when both paths name regular files. Folders, and pairs where either
    // file is absent, are compared by their resolved text.
    if (GetFileIdentity(a, &one) && GetFileIdentity(b, &other)) return one.IsSameFile(other);
    return LowResolvedSystemPath(first.text) == LowResolvedSystemPath(second.text);
}

bool ZKFileUtils::GetVolumeFreeBytes(const ZKFilePath& path, unsigned long long* bytes) {
    // The file's form serves folders too: the system answers for the volume of any entry.
    const SystemPath system(path, false);
    return system.ok && ZKFileUtilsLinux::GetVolumeFreeBytes(system.text, bytes);
}

int ZKFileUtils::GetFileInfo(const ZKFilePath& path, unsigned long long* size,
                             unsigned long long* created, unsigned long long* modified) {
    const SystemPath system(path, false);
    ZKFileLinuxInfo info;
    const bool ok = system.ok && ZKFileLinux::GetPathInfo(system.text, &info) &&
                    info.kind == ZKFileLinuxInfo::kFile;
    // All results are set on failure as well, so the caller never reads old values. A folder
    // counts as a failure, since the kind must be a regular file.
    if (size != nullptr) *size = ok ? info.size : 0;
    if (created != nullptr) *created = ok ? info.created : 0;
    if (modified != nullptr) *modified = ok ? info.modified : 0;
    return ok ? kZKNoErr : kZKErrFileInfo;
}

bool ZKFileUtils::CreateDir(const ZKFilePath& path) {
    const SystemPath system(path, true);
    // Cleared so that a path that cannot be converted, for which no folder creation is tried, does
    // not report the error of some earlier call.
    errno = 0;
    if (system.ok) ZKFileUtilsLinux::MakeDir(system.text);
    // Saved at once, because the look in DirExists may change errno.
    const int err = errno;
    if (DirExists(path)) return true;
    // The creation's reason, not the look that found no folder after it.
    errno = err;
    return false;
}

bool ZKFileUtils::RemoveDir(const ZKFilePath& path) {
    const SystemPath system(path, true);
    if (system.ok) ZKFileUtilsLinux::RemoveDir(system.text);
    // The answer comes from looking afterwards, not from the removal. A folder that is not empty
    // gives false; a path that names no folder, or cannot be converted, gives true.
    return !DirExists(path);
}

bool ZKFileUtils::RemoveFile(const ZKFilePath& path) {
    const SystemPath system(path, false);
    return system.ok && ZKFileLinux::Unlink(system.text);
}

bool ZKFileUtils::RenameFile(const ZKFilePath& from, const ZKFilePath& to) {
    const SystemPath systemFrom(from, false);
    const SystemPath systemTo(to, false);
    return systemFrom.ok && systemTo.ok && ZKFileLinux::Rename(systemFrom.text, systemTo.text);
}

// With maxKept 3 the names tried are asideName, asideName-2 and asideName-3. A maxKept below 2
// leaves asideName alone.
bool ZKFileUtils::KeepAside(const ZKFilePath& path, const ZKString& asideName, unsigned int maxKept,
                            ZKFilePath* aside) {
    *aside = path;
    aside->SetFileName(asideName);
    // Any entry takes a name: a folder kept before would otherwise be replaced by an empty
    // folder renamed onto it.
    for (unsigned int n = 2; EntryExists(*aside) && n <= maxKept; ++n) {
        aside->SetFileName(asideName + "-" + std::to_string(n).c_str());
    }
    // The loop also ends when the numbers run out, with the last name still taken, so it is tested
    // once more; the rename would otherwise replace what was kept under it.
    return !EntryExists(*aside) && RenameFile(path, *aside);
}

bool ZKFileUtils::SearchUnusedFileNameInDir(ZKFilePath* path, unsigned int* counter,
                                            const char* format) {
    if (path->IsEmpty()) return false;
    // The path's own name is tried only without a counter. A caller that passes one gets a
    // numbered name even when the plain name is unused.
    if (counter == nullptr && !EntryExists(*path)) return true;
    return LowSearchUnusedName(
        path, counter, format, path->ShortFileName(),
        [](ZKFilePath* candidate, const ZKString& name) { candidate->SetShortFileName(name); },
        &EntryExists);
}

bool ZKFileUtils::SearchUnusedDirNameInDir(ZKFilePath* path, unsigned int* counter,
                                           const char* format) {
    if (path->IsEmpty()) return false;
    ZKFilePath folder = *path;
    folder.ForceDirectorySyntax();
    if (counter == nullptr && !EntryExists(folder)) {
        *path = folder;
        return true;
    }
    // The numbered name is appended to the parent, so the folder's own component is removed from
    // this copy and passed as the base instead.
    ZKFilePath parent = folder;
    parent.RemoveLastComponent();
    const bool found = LowSearchUnusedName(
        &parent, counter, format, folder.LastComponent(),
        [](ZKFilePath* candidate, const ZKString& name) { candidate->AppendComponent(name); },
        &EntryExists);
    // The search works on the local parent path, so the caller's path keeps its value, its syntax
    // included, when no name was found.
    if (found) *path = parent;
    return found;
}

ZKFilePath ZKFileUtils::GetUnusedFileNameInTemporaryDir(const ZKString& prefix) {
    const ZKFilePath folder = GetSystemTemporaryDirPath();
    const SystemPath system(folder, true);
    std::string name;
    // The name is drawn in the system's UTF-8 form, so the Mac Roman prefix is converted first and
    // the result converted back below.
    const std::string systemPrefix =
        ZKStringCopyWithEncoding(prefix.IsEmpty() ? ZKString("tmp_") : prefix,
                                 kZKStringEncodingMacRoman, kZKStringEncodingUTF8)
            .str();
    ZKFilePath path;
    // When the temporary folder cannot be used, its path is empty, the conversion fails and the
    // answer is an empty path.
    if (system.ok && ZKFileLinux::DrawUnusedName(system.text, systemPrefix, &name)) {
        ZKLinux::ZKFilePathConvert(name, false, &path);
    }
    return path;
}

int ZKFileUtils::ParseDirectory(const ZKFilePath& folder, bool recursive,
                                bool (*callback)(const ZKFilePath& path, void* data), void* data) {
    const SystemPath system(folder, true);
    ZKDirectoryReaderLinux reader;
    if (!system.ok || !reader.Open(system.text)) return kZKErrDirNotFound;
    // Entry paths are made by setting the file name or appending a component.
    ZKFilePath start = folder;
    start.ForceDirectorySyntax();
    // The result is dropped on purpose: a walk stopped by the callback also returns 0, so a caller
    // that must know of the stop records it through data.
    LowWalk(&reader, start, WalkParams{recursive, callback, data});
    return kZKNoErr;
}
