#include "app/CAppCaches.h"

#include <string>

#include "app/CMenuBarHelpers.h"
#include "kernel/files/ZKFileUtils.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"

void CAppCaches::Load(const ZKFilePath& settingsFolder) {
    fPath = settingsFolder;
    fPath.ForceDirectorySyntax();
    fPath.SetFileName(kFileName);
    fProperties.Clear();
    // Without a Settings folder there is no file of the user's to read or write.
    fWritable = !settingsFolder.IsEmpty();
    std::string reason;
    if (fWritable && ZKFileUtils::FileExists(fPath)) {
        const int status = fProperties.LoadFromFile(fPath, kRootName, kMaxFileBytes, &reason);
        if (status != kZKNoErr) {
            ZKFilePath aside;
            if (ZKFileUtils::KeepAside(fPath, kBadFileName, kMaxKeptFiles, &aside)) {
                ZKLogError(status,
                           "The caches file \"%s\" can't be read (%s): it was kept as \"%s\" and "
                           "the recent files start empty",
                           fPath.c_str(), reason.c_str(), aside.c_str());
            } else {
                fWritable = false;
                ZKLogErrorWithErrno(status,
                                    "The caches file \"%s\" can't be read (%s) nor kept as "
                                    "\"%s\": the recent files start empty and it stays as it is",
                                    fPath.c_str(), reason.c_str(), aside.c_str());
            }
        }
    }
    const std::string* recent = fProperties.Find(kRecentFilesName);
    CMenuBarHelpers::SetMenuRecentFilesFromString(
        recent != nullptr ? juce::String::fromUTF8(recent->data(), static_cast<int>(recent->size()))
                          : juce::String());
}

void CAppCaches::Save() {
    if (!fWritable) return;
    const juce::String recent = CMenuBarHelpers::GetMenuRecentFilesAsString();
    const std::string text = recent.toStdString();
    const std::string* before = fProperties.Find(kRecentFilesName);
    if (before != nullptr && *before == text && ZKFileUtils::FileExists(fPath)) return;
    fProperties.Set(kRecentFilesName, text);
    fProperties.SaveToFile(fPath, kRootName);
}
