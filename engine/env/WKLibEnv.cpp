/*
 * Keeps the table of standard folders, chooses the repository folder and answers application
 * properties. InitStandardPaths must size the table and EnterStarted must open the state before
 * InitRepository can put another repository in place of the default. The first lookup of the
 * repository through GetStandardPath freezes that choice until the engine is started again.
 * EnterStopped empties the table, after which lookups give the null path.
 */
#include "engine/env/WKLibEnv.h"

#include <string>

#include "engine/env/WKEngineStatus.h"
#include "engine/env/WKLibBasicOptions.h"
#include "kernel/files/ZKFileUtils.h"
#include "kernel/linux/ZKFileLinux.h"
#include "kernel/linux/ZKFileUtilsLinux.h"
#include "kernel/system/ZKLog.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueHelpers.h"

ZTArray<ZKFilePath> WKLibEnv::sStandardPaths;
ZKFilePath WKLibEnv::sDefaultRepository;
bool WKLibEnv::sInitialized = false;
// While this is false, GetStandardPath gives the default repository even when the table holds
// another folder.
bool WKLibEnv::sRepositoryOk = false;
// Set by the first repository lookup; InitRepository then refuses, so that a path already handed
// out does not change under its users.
bool WKLibEnv::sRepositoryUsed = false;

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
    // Every index below the count stays valid even when the switch is off. The repository entry is
    // left empty here, which makes lookups fall back to sDefaultRepository.
    sStandardPaths.resize(kWKStdPathCount);
    sDefaultRepository.Clear();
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
    // The override comes after the bundled case so that it wins in both layouts; it moves only the
    // user folders, while those under base stay with the application.
    const ZKFilePath userOverride = ZKFileUtils::GetUserRootOverride();
    if (!userOverride.IsEmpty()) user = userOverride;

    sStandardPaths[kWKStdPathApplication] = application;
    sStandardPaths[kWKStdPathTemporary] = ZKFileUtils::GetSystemTemporaryDirPath();
    sDefaultRepository = ZKFileUtilsLinux::FindRepositoryDirPath();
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
    // The six names fill consecutive entries from kWKStdPathSystemUser on, so their order here
    // must match the order of the index constants.
    unsigned int index = kWKStdPathSystemUser;
    for (const char* name : systemFolders) {
        sStandardPaths[index++] = ZKFileUtils::GetStandardUserFolderPath(name);
    }
}

// The result refers to the table itself, so it must not be kept across InitStandardPaths or
// EnterStopped.
const ZKFilePath& WKLibEnv::GetStandardPath(unsigned int index) {
    if (index >= sStandardPaths.size()) return kZKNullFilePath;
    if (index == kWKStdPathRepository) {
        sRepositoryUsed = true;
        if (!sRepositoryOk || sStandardPaths[index].IsEmpty()) return sDefaultRepository;
    }
    return sStandardPaths[index];
}

// Gives the stored entry as it is, without marking the repository used. Empty means that the
// default applies, and a folder that InitRepository refused still shows here.
const ZKFilePath& WKLibEnv::GetUserRepository() {
    if (sStandardPaths.size() <= kWKStdPathRepository) return kZKNullFilePath;
    return sStandardPaths[kWKStdPathRepository];
}

namespace {

// Bytes that the repository's write test stores.
constexpr unsigned int kRepositoryTestSize = 512;

// Whether a file can be made in the folder: one is created under a drawn name, exclusively and
// never through a link (the folder may be shared), 512 zero bytes written, then removed.
bool LowRepositoryAcceptsFiles(const ZKFilePath& folder) {
    char system[kZKSystemPathBufferSize];
    if (!ZKFileUtils::GetAsSystemPath(system, folder, true)) return false;
    std::string created;
    const int fd = ZKFileLinux::CreateUnique(system, "TEST", 0600, &created);
    if (fd < 0) return false;
    const unsigned char zeros[kRepositoryTestSize] = {};
    bool written = ZKFileLinux::WriteAll(fd, zeros, sizeof zeros);
    // Close stands first in the condition so that the descriptor is closed even after a failed
    // write; a failing close also fails the test.
    written = ZKFileLinux::Close(fd) && written;
    ZKFileLinux::Unlink(created.c_str());
    return written;
}

}  // namespace

int WKLibEnv::InitRepository(const ZKFilePath& path) {
    if (!sInitialized || sRepositoryUsed) return kWKErrEngineState;
    // Folder syntax, so that file paths in the repository land inside it, not beside it.
    ZKFilePath stored = path;
    stored.ForceDirectorySyntax();
    // The default is kept as an empty entry, so GetUserRepository reports a folder only when it
    // differs from the default.
    if (stored == sDefaultRepository) stored.Clear();
    sStandardPaths[kWKStdPathRepository] = stored;
    // The flag must be true during the test, or GetStandardPath would return the default and the
    // wrong folder would be tried. That lookup also marks the repository used, so both flags are
    // reset before the result is judged: after a refusal lookups give the default and another
    // folder can still be tried.
    sRepositoryOk = true;
    const bool accepted = LowRepositoryAcceptsFiles(GetStandardPath(kWKStdPathRepository));
    sRepositoryOk = false;
    sRepositoryUsed = false;
    if (!accepted) {
        return ZKLogError(kWKErrRepositoryNotFound, "Can't find the repository \"%s\"",
                          stored.c_str());
    }
    sRepositoryOk = true;
    return 0;
}

// Being ok with an empty entry still yields the default, so a start without InitRepository has a
// repository to give.
void WKLibEnv::EnterStarted() {
    sInitialized = true;
    sRepositoryOk = true;
    sRepositoryUsed = false;
}

void WKLibEnv::EnterStopped() {
    sStandardPaths.clear();
    sDefaultRepository.Clear();
    sInitialized = false;
    sRepositoryOk = false;
    sRepositoryUsed = false;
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
        // An unknown name leaves the value cleared, so the caller cannot mistake its earlier
        // content for an answer.
        value->Clear();
        return ZKLogError(kWKErrNoAppProperty, "Application don't have the property \"%s\"",
                          name.c_str());
    }
    return 0;
}

int WKGetApplicationProperty(const ZKString& name, ZKValue* value) {
    return WKLibEnv::GetApplicationProperty(name, value);
}
