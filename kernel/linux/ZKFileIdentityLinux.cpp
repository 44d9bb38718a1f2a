// The system part of ZKFileIdentity: one statx of the path, links followed.
#include <fcntl.h>
#include <sys/stat.h>

#include "kernel/files/ZKFileIdentity.h"
#include "kernel/files/ZKFileUtils.h"

// Fills the identity only after the checks pass, so an unconvertible path, a failed statx or
// anything but a regular file returns it as constructed.
ZKFileIdentity ZKFileIdentity::Of(const ZKFilePath& path) {
    ZKFileIdentity identity;
    char system[kZKSystemPathBufferSize];
    if (!ZKFileUtils::GetAsSystemPath(system, path, false)) return identity;
    struct statx st {};
    constexpr unsigned int kWanted = STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME;
    // statx can succeed without supplying every field asked for; stx_mask shows which ones are
    // real.
    if (statx(AT_FDCWD, system, 0, kWanted, &st) != 0 || (st.stx_mask & kWanted) != kWanted ||
        !S_ISREG(st.stx_mode)) {
        return identity;
    }
    identity.exists = true;
    // Each half has 32 bits, so pairs never collide: major 8, minor 1 gives 0x800000001.
    identity.device = (uint64_t{st.stx_dev_major} << 32) | st.stx_dev_minor;
    identity.inode = st.stx_ino;
    identity.size = st.stx_size;
    identity.modifiedSeconds = st.stx_mtime.tv_sec;
    identity.modifiedNanoseconds = st.stx_mtime.tv_nsec;
    return identity;
}
