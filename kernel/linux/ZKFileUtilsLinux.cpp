#include "kernel/linux/ZKFileUtilsLinux.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/files/ZKFileUtils.h"
#include "kernel/linux/ZKFileLinux.h"
#include "kernel/linux/ZKLinux.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"

namespace {

// The longest system path the kernel takes from the platform, without its terminating 0.
constexpr size_t kMaxSystemPath = 1023;

// The user-dirs.dirs file is a few lines; anything longer is not one.
constexpr size_t kMaxUserDirsSize = 65536;

// The kernel path of a system folder, simplified; empty and logged when it cannot be held.
ZKFilePath LowFolderPath(const std::string& systemPath) {
    ZKFilePath path;
    if (systemPath.size() > kMaxSystemPath) {
        ZKLogError(kZKErrPathEncoding, "The path \"%s\" is longer than %zu bytes",
                   ZKLinux::SystemPathForDisplay(systemPath).c_str(), kMaxSystemPath);
        return path;
    }
    if (!ZKLinux::ZKFilePathConvert(systemPath, true, &path)) {
        ZKLogError(kZKErrPathEncoding, "The path \"%s\" has characters that Mac Roman cannot hold",
                   ZKLinux::SystemPathForDisplay(systemPath).c_str());
        return path;
    }
    path.SimplifyPath();
    return path;
}

// An environment variable's value, or "" when it is unset.
std::string LowEnv(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// A folder named by a variable, made absolute against the current folder.
std::string LowEnvFolderMadeAbsolute(const char* name) {
    std::string value = LowEnv(name);
    if (value.empty() || value.front() == '/') return value;
    std::vector<char> cwd(4096);
    if (getcwd(cwd.data(), cwd.size()) == nullptr) return "";
    return std::string(cwd.data()) + "/" + value;
}

// A folder named by a variable (XDG folders, TMPDIR), which counts only when it is absolute.
std::string LowAbsoluteEnvFolder(const char* name, const std::string& fallback) {
    const std::string value = LowEnv(name);
    return !value.empty() && value.front() == '/' ? value : fallback;
}

std::string LowHomeFolder() {
    const std::string home = LowEnv("HOME");
    if (!home.empty() && home.front() == '/') return home;
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || entry.pw_dir == nullptr || entry.pw_dir[0] != '/') {
        return "";
    }
    return entry.pw_dir;
}

// The whole text of a small file, or "" when it cannot be read.
std::string LowReadSmallFile(const std::string& path) {
    const int fd = ZKFileLinux::Open(path.c_str(), ZKFileLinux::kOpenRead);
    if (fd < 0) return "";
    ZKFileLinuxInfo info;
    std::string text;
    if (ZKFileLinux::GetInfo(fd, &info) && info.kind == ZKFileLinuxInfo::kFile &&
        info.size <= kMaxUserDirsSize) {
        text.resize(info.size);
        if (!ZKFileLinux::ReadAll(fd, text.data(), text.size())) text.clear();
    }
    ZKFileLinux::Close(fd);
    return text;
}

// Reads one entry's quoted value from *pos, after its opening quote, up to the closing quote.
bool LowQuotedValue(std::string_view line, size_t pos, std::string* value) {
    value->clear();
    for (; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c == '"') return true;
        if (c == '\\') {
            if (++pos == line.size()) return false;
            c = line[pos];
        }
        *value += c;
    }
    return false;
}

}  // namespace

const ZKFilePath& ZKFileUtilsLinux::GetApplicationBundleResourcesDirPath() {
    static const ZKFilePath sResourcesDirPath = [] {
        ZKFilePath path = ZKFileUtils::GetApplicationDirPath(nullptr);
        if (!path.IsEmpty()) path.AppendComponent("Resources");
        return path;
    }();
    return sResourcesDirPath;
}

ZKFilePath ZKFileUtilsLinux::GetApplicationBundleResourceFilePath(const ZKString& name) {
    ZKFilePath path = GetApplicationBundleResourcesDirPath();
    path.SetFileName(name);
    return path;
}

ZKFilePath ZKFileUtilsLinux::GetUserRootOverride() {
    const std::string folder = LowEnvFolderMadeAbsolute("ZONOSCRIBE_USER_DIR");
    return folder.empty() ? ZKFilePath() : LowFolderPath(folder);
}

ZKFilePath ZKFileUtilsLinux::FindApplicationDirPath(bool* isBundled) {
    *isBundled = false;
    std::string folder = LowEnvFolderMadeAbsolute("ZONOSCRIBE_APP_DIR");
    if (folder.empty()) {
        std::vector<char> buffer(4096);
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return ZKFilePath();
        folder.assign(buffer.data(), static_cast<size_t>(n));
        folder.resize(folder.rfind('/') + 1);
    }
    ZKFilePath path = LowFolderPath(folder);
    if (!path.IsEmpty()) {
        ZKFilePath resources = path;
        resources.AppendComponent("Resources");
        *isBundled = ZKFileUtils::DirExists(resources);
    }
    return path;
}

namespace {

// The folder, created with mode 0700 when missing; what names it in messages. Another user may
// have put something at the name first: only a real folder of ours will do, and nobody else may
// look into it. Empty, with a logged reason, when it cannot be made so.
ZKFilePath LowPrivateFolder(const std::string& folder, const char* what) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        ZKLogErrorWithErrno(kZKErrFileCantOpen, "Can't create the %s \"%s\"", what,
                            ZKLinux::SystemPathForDisplay(folder).c_str());
        return ZKFilePath();
    }
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
        ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0)) {
        ZKLogErrorWithErrno(kZKErrFileCantOpen,
                            "The %s \"%s\" is not a private folder of this user", what,
                            ZKLinux::SystemPathForDisplay(folder).c_str());
        return ZKFilePath();
    }
    return LowFolderPath(folder);
}

}  // namespace

ZKFilePath ZKFileUtilsLinux::FindTemporaryDirPath() {
    std::string folder = LowAbsoluteEnvFolder("TMPDIR", "/tmp");
    if (folder.back() != '/') folder += '/';
    folder += "zonoscribe-" + std::to_string(geteuid());
    return LowPrivateFolder(folder, "temporary folder");
}

ZKFilePath ZKFileUtilsLinux::FindRepositoryDirPath() {
    const std::string home = LowHomeFolder();
    if (home.empty()) return ZKFilePath();
    std::string folder = LowAbsoluteEnvFolder("XDG_CACHE_HOME", home + "/.cache");
    if (folder.back() != '/') folder += '/';
    // The cache home and the program's folder in it are made when missing, private as well.
    mkdir(folder.c_str(), 0700);
    folder += "zonoscribe";
    mkdir(folder.c_str(), 0700);
    return LowPrivateFolder(folder + "/repository", "repository folder");
}

ZKFilePath ZKFileUtilsLinux::FindStandardFolderPath(const ZKString& name) {
    struct UserFolder {
        const char* name;
        const char* key;
        const char* fallback;
    };
    static constexpr UserFolder kUserFolders[] = {
        {"Desktop", "DESKTOP", "Desktop"},    {"Documents", "DOCUMENTS", "Documents"},
        {"Pictures", "PICTURES", "Pictures"}, {"Music", "MUSIC", "Music"},
        {"Movies", "VIDEOS", "Videos"},
    };
    const std::string home = LowHomeFolder();
    if (home.empty()) return ZKFilePath();
    const std::string configHome = LowAbsoluteEnvFolder("XDG_CONFIG_HOME", home + "/.config");
    if (name == "Preferences") return LowFolderPath(configHome);
    if (name == "ApplicationSupport") {
        return LowFolderPath(LowAbsoluteEnvFolder("XDG_DATA_HOME", home + "/.local/share"));
    }
    if (name == "Caches")
        return LowFolderPath(LowAbsoluteEnvFolder("XDG_CACHE_HOME", home + "/.cache"));
    for (const UserFolder& folder : kUserFolders) {
        if (name != folder.name) continue;
        std::string path;
        if (!ParseUserDirs(LowReadSmallFile(configHome + "/user-dirs.dirs"), folder.key, home,
                           &path)) {
            path = home + "/" + folder.fallback;
        }
        return LowFolderPath(path);
    }
    return ZKFilePath();
}

bool ZKFileUtilsLinux::ParseUserDirs(std::string_view content, std::string_view key,
                                     std::string_view home, std::string* path) {
    const std::string name = "XDG_" + std::string(key) + "_DIR";
    bool found = false;
    while (!content.empty()) {
        const size_t end = content.find('\n');
        std::string_view line = content.substr(0, end);
        content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);

        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string_view::npos) continue;
        line.remove_prefix(start);
        if (line.substr(0, name.size()) != name) continue;
        line.remove_prefix(name.size());
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        if (line.empty() || line.front() != '=') continue;
        line.remove_prefix(1);
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        if (line.empty() || line.front() != '"') continue;
        line.remove_prefix(1);

        std::string value;
        if (!LowQuotedValue(line, 0, &value)) continue;
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
            *path = std::string(home) + value.substr(5);
            found = true;
        } else if (!value.empty() && value.front() == '/') {
            *path = value;
            found = true;
        }
    }
    return found;
}

bool ZKFileUtilsLinux::IsAccessible(const char* systemPath, char what) {
    const int mode = what == 'r' ? R_OK : what == 'w' ? W_OK : X_OK;
    // The effective identity, which is the one that opening the file would meet.
    return faccessat(AT_FDCWD, systemPath, mode, AT_EACCESS) == 0;
}

bool ZKFileUtilsLinux::MakeDir(const char* systemPath) {
    return mkdir(systemPath, 0777) == 0;
}

bool ZKFileUtilsLinux::RemoveDir(const char* systemPath) {
    return rmdir(systemPath) == 0;
}

bool ZKFileUtilsLinux::GetVolumeFreeBytes(const char* systemPath, unsigned long long* bytes) {
    struct statvfs volume {};
    if (statvfs(systemPath, &volume) != 0) return false;
    // The blocks left to unprivileged users, in fragments, which is the unit statvfs counts in.
    *bytes = static_cast<unsigned long long>(volume.f_bavail) * volume.f_frsize;
    return true;
}
