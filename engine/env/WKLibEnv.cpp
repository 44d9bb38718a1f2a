#include "engine/env/WKLibEnv.h"

#include "engine/env/WKEngineStatus.h"
#include "engine/env/WKLibBasicOptions.h"
#include "kernel/files/ZKFileUtils.h"
#include "kernel/system/ZKLog.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueHelpers.h"

ZTArray<ZKFilePath> WKLibEnv::sStandardPaths;

namespace {

// The root with one component appended, in folder syntax; empty for an empty root, which would
// otherwise give a folder relative to wherever the program runs.
ZKFilePath LowSubFolder(const ZKFilePath& root, const char* component) {
    ZKFilePath path;
    if (root.IsEmpty()) return path;
    path.SetPath(root.String());
    path.AppendComponent(component);
    return path;
}

}  // namespace

void WKLibEnv::InitStandardPaths() {
    sStandardPaths.clear();
    sStandardPaths.resize(kWKStdPathCount);
    if (!gWKLib.StdPaths()) return;
    bool bundled = false;
    const ZKFilePath& application = ZKFileUtils::GetApplicationDirPath(&bundled);
    ZKFilePath base = application;
    ZKFilePath user = application;
    if (bundled) {
        // Beside the bundle's resources folder, which the application's folder holds.
        base = LowSubFolder(application, "Bundled");
        user = LowSubFolder(ZKFileUtils::GetStandardUserFolderPath("Documents"), "Zonoscribe");
    }
    const ZKFilePath userOverride = ZKFileUtils::GetUserRootOverride();
    if (!userOverride.IsEmpty()) user = userOverride;

    sStandardPaths[kWKStdPathApplication] = application;
    sStandardPaths[kWKStdPathTemporary] = ZKFileUtils::GetSystemTemporaryDirPath();
    sStandardPaths[kWKStdPathBase] = base;
    sStandardPaths[kWKStdPathResources] = LowSubFolder(base, "Resources");
    sStandardPaths[kWKStdPathLanguages] =
        LowSubFolder(sStandardPaths[kWKStdPathResources], "Languages");
    sStandardPaths[kWKStdPathAppPlugins] = LowSubFolder(base, "Plugins");
    sStandardPaths[kWKStdPathShaders] = LowSubFolder(base, "Shaders");
    sStandardPaths[kWKStdPathTools] = LowSubFolder(base, "Tools");
    sStandardPaths[kWKStdPathAppDocuments] = LowSubFolder(base, "Documents");
    sStandardPaths[kWKStdPathUser] = user;
    sStandardPaths[kWKStdPathSettings] = LowSubFolder(user, "Settings");
    sStandardPaths[kWKStdPathLibraries] = LowSubFolder(user, "Libraries");
    sStandardPaths[kWKStdPathUserPlugins] = LowSubFolder(user, "Plugins");
    sStandardPaths[kWKStdPathScripts] = LowSubFolder(user, "Scripts");
    sStandardPaths[kWKStdPathTemplates] = LowSubFolder(user, "Templates");
    sStandardPaths[kWKStdPathDocumentation] = LowSubFolder(user, "Documentation");
    const char* const systemFolders[] = {"User",     "Desktop", "Documents",
                                         "Pictures", "Movies",  "Music"};
    unsigned int index = kWKStdPathSystemUser;
    for (const char* name : systemFolders) {
        sStandardPaths[index++] = ZKFileUtils::GetStandardUserFolderPath(name);
    }
}

const ZKFilePath& WKLibEnv::GetStandardPath(unsigned int index) {
    if (index >= sStandardPaths.size()) return kZKNullFilePath;
    if (index == kWKStdPathRepository && sStandardPaths[index].IsEmpty()) {
        return sStandardPaths[kWKStdPathTemporary];
    }
    return sStandardPaths[index];
}

const ZKFilePath& WKGetStandardPath(unsigned int index) {
    return WKLibEnv::GetStandardPath(index);
}

int WKLibEnv::GetApplicationProperty(const ZKString& name, ZKValue* value) {
    if (name == "ApplicationName") {
        ZKValueSetasZKString(value, "Zonoscribe");
    } else if (name == "ApplicationVersion") {
        ZKValueSetasZKString(value, "3.9.1b");
    } else if (name == "ApplicationDirPath") {
        ZKValueSetasZKFilePath(value, ZKFileUtils::GetApplicationDirPath(nullptr));
    } else {
        value->Clear();
        return ZKLogError(kWKErrNoAppProperty, "Application don't have the property \"%s\"",
                          name.c_str());
    }
    return 0;
}

int WKGetApplicationProperty(const ZKString& name, ZKValue* value) {
    return WKLibEnv::GetApplicationProperty(name, value);
}
