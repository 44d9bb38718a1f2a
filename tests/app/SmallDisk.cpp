#include "tests/app/SmallDisk.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// The calling thread in a mount namespace of its own, whose mounts nobody else sees; empty, or
// why not.
std::string UnshareMounts() {
    static bool unshared = false;
    if (unshared) return {};
    if (unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            return std::string(
                       "neither a mount namespace nor a user namespace can be made here: ") +
                   std::strerror(errno);
        }
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return std::string("the mounts cannot be made private: ") + std::strerror(errno);
    }
    unshared = true;
    return {};
}

}  // namespace

SmallDisk::SmallDisk(const std::string& folder, const char* options, bool readOnly)
    : fFolder(folder), fOptions(options), fReadOnly(readOnly) {
    std::filesystem::create_directories(fFolder);
    fWhyNot = UnshareMounts();
    if (fWhyNot.empty()) Mount();
}

SmallDisk::~SmallDisk() {
    for (; fMounts > 0; --fMounts) umount2(fFolder.c_str(), MNT_DETACH);
}

bool SmallDisk::Mount() {
    if (mount("tmpfs", fFolder.c_str(), "tmpfs", 0, fOptions.c_str()) != 0) {
        fWhyNot = std::string("no tmpfs can be mounted: ") + std::strerror(errno);
        return false;
    }
    ++fMounts;
    if (fReadOnly &&
        mount(nullptr, fFolder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        fWhyNot = std::string("the tmpfs cannot be made read-only: ") + std::strerror(errno);
        fMounted = false;
        return false;
    }
    fMounted = true;
    return true;
}

bool SmallDisk::MountAgain() {
    // The disk before stays mounted underneath, out of sight: a device number that the system
    // freed would be given again to the next disk.
    return fMounted && Mount();
}
