// The user's folder list (XDG user-dirs.dirs) that the platform layer reads from the user's
// configuration folder.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kernel/linux/ZKFileUtilsLinux.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const std::string_view home = "/home/user";
    for (const char* key : {"DESKTOP", "DOCUMENTS", "PICTURES", "MUSIC", "VIDEOS"}) {
        std::string path;
        if (!ZKFileUtilsLinux::ParseUserDirs(content, key, home, &path)) continue;
        // Every folder found is absolute: inside home or given in full.
        if (path.empty() || path.front() != '/') std::abort();
        if (path.size() > content.size() + home.size()) std::abort();
    }
    return 0;
}
