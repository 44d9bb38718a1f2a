// A program argument that names a document, as the application turns it into a kernel path
// (ZKFilePathFromSystemArgument). Input: the argument's bytes. A name is either refused with no
// path, or held as the absolute path of exactly the components it names in the current folder,
// "." and ".." resolved on the text: never another name in its place.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/files/ZKFileUtils.h"
#include "kernel/files/ZKSystemPath.h"
#include "kernel/system/ZKLog.h"
#include "kernel/text/ZKStringEncoding.h"

namespace {

// The components that a path names, "." and ".." resolved.
std::vector<std::string> Components(std::string_view path) {
    std::vector<std::string> components;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const size_t end = slash == std::string_view::npos ? path.size() : slash;
        const std::string component(path.substr(start, end - start));
        if (component == "..") {
            if (!components.empty()) components.pop_back();
        } else if (!component.empty() && component != ".") {
            components.push_back(component);
        }
        start = end + 1;
    }
    return components;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Relative names resolve against the current folder, whatever it is.
    static const std::string current = std::filesystem::current_path().string();
    ZKLogErrorMute();
    const std::string_view argument(reinterpret_cast<const char*>(data), size);
    ZKFilePath path;
    const bool held = ZKFilePathFromSystemArgument(argument, &path);
    ZKLogErrorUnmute();
    if (!held) {
        Check(path.IsEmpty());
        return 0;
    }
    // Held: UTF-8 without a 0 byte or a backslash, as the system will be asked for it.
    Check(ZKIsUTF8(argument) && argument.find('\0') == std::string_view::npos &&
          argument.find('\\') == std::string_view::npos);
    char system[kZKSystemPathBufferSize];
    Check(ZKFileUtils::GetAsSystemPath(system, path, false));
    const std::string absolute = !argument.empty() && argument.front() == '/'
                                     ? std::string(argument)
                                     : current + "/" + std::string(argument);
    Check(Components(system) == Components(absolute));
    Check(system[0] == '/');
    return 0;
}
