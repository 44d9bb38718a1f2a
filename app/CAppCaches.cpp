/*
 * Carries the File menu's recent files between the running program and an XML properties file.
 * Load sets the path, fills fProperties, decides fWritable and hands the paths it finds to
 * CMenuBarHelpers; Save takes the menu's list back, compares it with what Load found and writes
 * only if needed. fProperties lives on between the two, which is how values other than the recent
 * files reach the next file. Save does nothing while fWritable is false.
 */
#include "app/CAppCaches.h"

#include <string>

#include "app/CMenuBarHelpers.h"
#include "kernel/files/ZKEntryKindText.h"
#include "kernel/files/ZKFileUtils.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"

std::string CAppCaches::RecentFileValueName(int index) {
    return kRecentFileName + std::to_string(index + 1);
}

// Names are compared whole, not by prefix, so that a value called "RecentFileCount", say, would
// count as someone else's and not be erased with the recent files.
bool CAppCaches::IsRecentFileValue(const std::string& name) {
    if (name == kRecentFilesName) return true;
    for (int i = 0; i < CMenuBarHelpers::kMaxRecentFiles; ++i) {
        if (name == RecentFileValueName(i)) return true;
    }
    return false;
}

int CAppCaches::Read(std::string* reason) {
    // Only a regular file is opened, or a link to one: the read, and then the quit's
    // replacement, would act on a device or a FIFO that a link leads to.
    if (const char* notAFile = ZKNotAFileReasonAt(fPath)) {
        *reason = notAFile;
        return kZKErrFileCantOpen;
    }
    return fProperties.LoadFromFile(fPath, kRootName, kMaxFileBytes, reason);
}

void CAppCaches::Load(const ZKFilePath& settingsFolder) {
    fPath = settingsFolder;
    fPath.ForceDirectorySyntax();
    fPath.SetFileName(kFileName);
    fProperties.Clear();
    // Without a Settings folder there is no file of the user's to read or write.
    fWritable = !settingsFolder.IsEmpty();
    std::string reason;
    // A missing file is no error: the list starts empty, fWritable stays true and Save creates the
    // file.
    if (fWritable && ZKFileUtils::EntryExists(fPath)) {
        const int status = Read(&reason);
        if (status != kZKNoErr) {
            ZKFilePath aside;
            if (ZKFileUtils::KeepAside(fPath, kBadFileName, kMaxKeptFiles, &aside)) {
                ZKLogError(status,
                           "The caches file \"%s\" can't be read (%s): it was kept as \"%s\" and "
                           "the recent files start empty",
                           fPath.c_str(), reason.c_str(), aside.c_str());
            } else {
                // Closes the gate for Save, which would otherwise overwrite the unreadable file
                // that could not be moved away.
                fWritable = false;
                ZKLogErrorWithErrno(status,
                                    "The caches file \"%s\" can't be read (%s) nor kept as "
                                    "\"%s\": the recent files start empty and it stays as it is",
                                    fPath.c_str(), reason.c_str(), aside.c_str());
            }
        }
    }
    juce::StringArray paths;
    // Gaps are skipped: with only "RecentFile1" and "RecentFile3" present the menu gets two paths,
    // and Save then numbers them 1 and 2.
    for (int i = 0; i < CMenuBarHelpers::kMaxRecentFiles; ++i) {
        if (const std::string* path = fProperties.Find(RecentFileValueName(i))) {
            paths.add(juce::String::fromUTF8(path->data(), static_cast<int>(path->size())));
        }
    }
    const std::string* former = fProperties.Find(kRecentFilesName);
    // The former value counts only when no numbered one was found. Empty lines are dropped, but a
    // line of blanks is kept (the false).
    if (paths.isEmpty() && former != nullptr) {
        paths.addLines(juce::String::fromUTF8(former->data(), static_cast<int>(former->size())));
        paths.removeEmptyStrings(false);
    }
    if (const int leftOut = CMenuBarHelpers::SetMenuRecentFiles(paths)) {
        ZKLog(
            "# The caches file \"%s\" names %d recent file(s) by a relative or overlong path: "
            "left out.\n",
            fPath.c_str(), leftOut);
    }
}

void CAppCaches::Save() {
    if (!fWritable) return;
    const juce::StringArray recent = CMenuBarHelpers::GetMenuRecentFiles();
    ZKXmlProperties stored;
    for (int i = 0; i < recent.size(); ++i) {
        stored.Set(RecentFileValueName(i), recent[i].toStdString());
    }
    // A value of the former form counts as a change even if the paths are equal, so that the file
    // is converted.
    bool same = fProperties.Find(kRecentFilesName) == nullptr;
    for (int i = 0; same && i < CMenuBarHelpers::kMaxRecentFiles; ++i) {
        const std::string* before = fProperties.Find(RecentFileValueName(i));
        const std::string* now = stored.Find(RecentFileValueName(i));
        // Equal means both absent or both present with the same text; the first test guarantees
        // that now is not null where it is dereferenced.
        same = (before == nullptr) == (now == nullptr) && (before == nullptr || *before == *now);
    }
    if (same && ZKFileUtils::FileExists(fPath)) return;
    // Erasing first matters when the list got shorter: from five paths to three, "RecentFile4" and
    // "RecentFile5" would otherwise stay and come back at the next Load.
    fProperties.EraseIf(&IsRecentFileValue);
    for (const auto& [name, path] : stored.Values()) fProperties.Set(name, path);
    // The recent files alone always fit (SetMenuRecentFiles keeps none longer than a path the
    // system takes); what other versions stored here is worth less than they are, and a file the
    // next start refuses would lose them.
    if (fProperties.PrintToText(kRootName).size() > kMaxFileBytes) {
        const size_t dropped =
            fProperties.EraseIf([](const std::string& name) { return !IsRecentFileValue(name); });
        ZKLog(
            "# The caches file \"%s\" would be larger than %llu bytes: %zu value(s) that "
            "Zonoscribe does not use were left out.\n",
            fPath.c_str(), kMaxFileBytes, dropped);
    }
    if (fProperties.SaveToFile(fPath, kRootName) != 0) {
        ZKLog(
            "# The caches file \"%s\" could not be written: the recent files of this run will "
            "not be in the File menu at the next start.\n",
            fPath.c_str());
    }
}
