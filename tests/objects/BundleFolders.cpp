/*
 * Copies the executable to name.so inside the bundle's folders; folder is joined as plain text, so
 * it must end in "/".
 */
#include "tests/objects/BundleFolders.h"

#include <filesystem>

namespace fs = std::filesystem;

void InstallBundle(const char* executable, const std::string& folder, const std::string& name) {
    const std::string contents = folder + name + ".bundle/Contents/x86_64-linux/";
    fs::create_directories(contents);
    fs::copy_file(executable, contents + name + ".so", fs::copy_options::overwrite_existing);
    fs::permissions(contents + name + ".so", fs::perms(0755));
}
