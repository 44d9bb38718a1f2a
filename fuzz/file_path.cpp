// Paths that arrive in documents (sound files, images, libraries) and from the file system: the
// decomposition, the resolution of "." and "..", relative and absolute forms, and the conversion
// to and from the system's UTF-8 form. Input: a path, optionally a line feed and a base path.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/files/ZKFileUtils.h"
#include "kernel/linux/ZKLinux.h"

namespace {

// The text without its trailing "/" (the root stays "/").
std::string WithoutTrailingSlashes(std::string_view text) {
    const size_t end = text.find_last_not_of('/');
    return end == std::string_view::npos ? std::string("/") : std::string(text.substr(0, end + 1));
}

// Whether "." or ".." or an empty component is left; "./" is how a relative path says "here".
bool HasResolvableComponent(const ZKFilePath& path) {
    if (path.Path() == "./") return false;
    for (const ZKString& c : path.GetPathComponents()) {
        if (c.IsEmpty() || c == "." || c == "..") return true;
    }
    return false;
}

void CheckParts(const ZKFilePath& path) {
    Check(path.view().find('\\') == std::string_view::npos);
    Check(path.Path().str() + path.FileName().str() == path.String().str());
    const std::string name = path.FileName().str();
    const std::string extension = path.Extension().str();
    const std::string shortName = path.ShortFileName().str();
    Check(name.find('.') == std::string::npos ? shortName == name && extension.empty()
                                              : shortName + "." + extension == name);
    if (!path.IsEmpty()) {
        ZKFilePath rebuilt = path;
        rebuilt.SetPathComponents(path.GetPathComponents(), !path.IsAbsolute());
        Check(rebuilt == path);
    }
}

void CheckSimplify(const ZKFilePath& path) {
    ZKFilePath simple = path;
    if (!simple.SimplifyPath()) {
        Check(simple == path);
        return;
    }
    Check(simple.IsAbsolute() == path.IsAbsolute());
    Check(!HasResolvableComponent(simple));
    Check(simple.FileName() == path.FileName());
    ZKFilePath again = simple;
    Check(again.SimplifyPath() && again == simple);
}

void CheckRelations(const ZKFilePath& path, const ZKFilePath& base) {
    ZKFilePath absolute = path;
    if (absolute.MakeAbsolute(base)) {
        Check(absolute.IsAbsolute() && !HasResolvableComponent(absolute));
    } else {
        Check(absolute == path);
    }
    ZKFilePath simplePath = path, simpleBase = base;
    if (!path.IsAbsolute() || !base.IsAbsolute() || !simplePath.SimplifyPath() ||
        !simpleBase.SimplifyPath()) {
        return;
    }
    // Relative to a base and back gives the path again.
    ZKFilePath relative = simplePath;
    Check(relative.MakeRelative(simpleBase));
    Check(relative.IsRelative());
    Check(relative.MakeAbsolute(simpleBase));
    Check(relative == simplePath);
}

void CheckSystemForms(const ZKFilePath& path, std::string_view raw) {
    char buf[kZKSystemPathBufferSize];
    std::string system;
    const bool converted = ZKLinux::SystemPathConvert(path, false, &system);
    Check(converted == (!path.IsEmpty() && path.view().find('\0') == std::string_view::npos));
    Check(ZKFileUtils::GetAsSystemPath(buf, path, true) ==
          (converted && system.size() + (system == "/" ? 0 : 1) < kZKSystemPathBufferSize));
    if (converted) {
        // Mac Roman survives the trip through UTF-8.
        ZKFilePath back;
        Check(ZKLinux::ZKFilePathConvert(system, false, &back));
        Check(back.String().str() == WithoutTrailingSlashes(path.view()));
    }
    ZKFilePath fromSystem;
    if (ZKLinux::ZKFilePathConvert(raw, false, &fromSystem)) {
        Check(ZKLinux::SystemPathConvert(fromSystem, false, &system));
        Check(system == WithoutTrailingSlashes(raw));
    } else {
        Check(fromSystem.IsEmpty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\n');
    const std::string_view text = input.substr(0, split);
    const std::string_view baseText =
        split == std::string_view::npos ? std::string_view("/base/dir/") : input.substr(split + 1);
    const ZKFilePath path{std::string(text)};
    const ZKFilePath base{std::string(baseText)};

    CheckParts(path);
    CheckSimplify(path);
    CheckRelations(path, base);
    CheckSystemForms(path, text);

    // The editing calls take any text.
    ZKFilePath edited = path;
    edited.SetExtension(base.FileName());
    edited.AppendComponent(base.LastComponent());
    edited.SetShortFileName(base.ShortFileName());
    edited.RemoveLastComponent();
    edited.SetPath(base.String());
    edited.ForceDirectorySyntax();
    edited.ForceFileSyntax();
    CheckParts(edited);
    return 0;
}
