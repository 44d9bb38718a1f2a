#include "objects/linux/ZKPluginLoaderLinux.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "kernel/files/ZKFileUtils.h"
#include "kernel/linux/ZKLinux.h"
#include "kernel/system/ZKLog.h"
#include "objects/plugin/ZKObjectsStatus.h"

namespace {

// The real path of what the system path names, or "" when it does not exist.
std::string LowRealPath(const std::string& systemPath) {
    char* resolved = realpath(systemPath.c_str(), nullptr);
    if (resolved == nullptr) return std::string();
    std::string path(resolved);
    std::free(resolved);
    return path;
}

// Why the entry may not be trusted, or null: it must belong to the user or to root and be
// writable by nobody else.
const char* LowUntrusted(const struct stat& st) {
    if (st.st_uid != geteuid() && st.st_uid != 0) return "it belongs to another user";
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "others may write it";
    return nullptr;
}

std::string LowDisplay(const std::string& systemPath) {
    return ZKLinux::SystemPathForDisplay(systemPath);
}

}  // namespace

ZKFilePathArray ZKPluginLoaderLinux::CanonicalFolders(const ZKFilePathArray& folders) {
    ZKFilePathArray canonical;
    for (const ZKFilePath& folder : folders) {
        std::string system;
        if (folder.IsEmpty() || !ZKLinux::SystemPathConvert(folder, true, &system)) continue;
        const std::string real = LowRealPath(system);
        ZKFilePath path;
        if (real.empty() || !ZKLinux::ZKFilePathConvert(real, true, &path)) path = folder;
        path.ForceDirectorySyntax();
        canonical.PushUniqueItem(path);
    }
    return canonical;
}

bool ZKPluginLoaderLinux::CheckBundle(const ZKFilePath& bundle, const ZKFilePathArray& folders,
                                      std::string* realPath, std::string* reason) {
    realPath->clear();
    std::string bundleSystem;
    struct stat st {};
    // Links below the plug-in folders are never followed, as the folder walk never follows one
    // on the way to a bundle: the bundle must be a folder of the plug-in folder itself.
    if (ZKLinux::SystemPathConvert(bundle, false, &bundleSystem) &&
        lstat(bundleSystem.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        *reason = "\"" + LowDisplay(bundleSystem) + "\" is a symbolic link, which is not followed";
        return false;
    }
    ZKFilePath executable = bundle;
    executable.ForceDirectorySyntax();
    executable.AppendComponent("Contents");
    executable.AppendComponent("x86_64-linux");
    executable.SetFileName(bundle.ShortFileName() + ".so");
    std::string system;
    if (!executable.IsAbsolute() || !ZKLinux::SystemPathConvert(executable, false, &system)) {
        *reason = "its executable has no absolute path";
        return false;
    }
    const std::string real = LowRealPath(system);
    if (real.empty()) {
        *reason = "its executable \"" + LowDisplay(system) + "\" does not exist";
        return false;
    }
    *realPath = real;
    std::string inside;
    for (const ZKFilePath& folder : folders) {
        std::string folderSystem;
        if (ZKLinux::SystemPathConvert(folder, true, &folderSystem) &&
            real.size() > folderSystem.size() && real.starts_with(folderSystem)) {
            inside = folderSystem;
            break;
        }
    }
    if (inside.empty()) {
        *reason = "its executable \"" + LowDisplay(real) + "\" lies outside the plug-in folders";
        return false;
    }
    if (stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        *reason = LowDisplay(real);
        reason->insert(reason->begin(), '"');
        reason->append("\" is not a regular file");
        return false;
    }
    // The file, then each folder on the way up to the plug-in folder: whoever could replace one
    // of them could choose the code that runs.
    for (std::string path = real; path.size() > inside.size();
         path.resize(path.rfind('/', path.size() - 2) + 1)) {
        if (stat(path.c_str(), &st) != 0) {
            *reason = "\"" + LowDisplay(path) + "\" cannot be examined";
            return false;
        }
        if (const char* why = LowUntrusted(st)) {
            *reason = "\"" + LowDisplay(path) + "\" cannot be trusted: " + why;
            return false;
        }
    }
    return true;
}

int ZKPluginLoaderLinux::LoadPlugin(const ZKFilePath& bundle, const ZKFilePathArray& folders,
                                    ZKEntryProc* entry, std::string* realPath) {
    *entry = nullptr;
    std::string real;
    std::string reason;
    void* handle = nullptr;
    if (CheckBundle(bundle, folders, &real, &reason)) {
        // Bound at once, so that a missing symbol fails here rather than in the middle of a
        // call; kept local, so that no later library binds to the bundle's own copies.
        handle = dlopen(real.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr) {
            *entry = reinterpret_cast<ZKEntryProc>(dlsym(handle, "pluginMain"));
        }
        if (*entry == nullptr) {
            const char* error = dlerror();
            reason = error != nullptr ? error : "it has no entry procedure";
        }
    }
    if (realPath != nullptr) *realPath = real;
    const ZKString name = bundle.ShortFileName();
    if (*entry == nullptr) {
        const int err =
            ZKLogError(kZKErrPluginCantLoad, "Can't load the plugin \"%s\"", name.c_str());
        ZKLog("# %s.\n", reason.c_str());
        return err;
    }
    ZKLog("# Loaded the plugin \"%s\" from \"%s\".\n", name.c_str(), LowDisplay(real).c_str());
    return 0;
}
