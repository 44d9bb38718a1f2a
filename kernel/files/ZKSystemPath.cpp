#include "kernel/files/ZKSystemPath.h"

#include "kernel/files/ZKFileUtils.h"
#include "kernel/linux/ZKFileUtilsLinux.h"
#include "kernel/linux/ZKLinux.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"

bool ZKFilePathFromSystemPath(std::string_view systemPath, bool isDirectory, ZKFilePath* path) {
    path->Clear();
    if (systemPath.size() >= kZKSystemPathBufferSize) {
        ZKLogError(kZKErrPathEncoding, "The path \"%s\" is longer than %u bytes",
                   ZKLinux::SystemPathForDisplay(systemPath).c_str(), kZKSystemPathBufferSize - 1);
        return false;
    }
    if (!ZKLinux::ZKFilePathConvert(systemPath, isDirectory, path)) {
        ZKLogError(kZKErrPathEncoding,
                   "The path \"%s\" can't be held: it is not UTF-8 or holds a 0 byte, a "
                   "backslash or a character outside Mac Roman",
                   ZKLinux::SystemPathForDisplay(systemPath).c_str());
        return false;
    }
    return true;
}

ZKFilePath ZKFilePathOfApplicationResource(const ZKString& name) {
    return ZKFileUtilsLinux::GetApplicationBundleResourceFilePath(name);
}
