/*
 * Builds the rubric's list of library paths from a scan of the Libraries folder and the paths kept
 * in the preferences, and writes only the second kind back. IsAppLib draws the line between the
 * two on saving, because the next scan supplies the first kind again. The merged list is sorted
 * twice, once to find equal paths and once for the order shown.
 */
#include "app/rubrics/CRubricLibHelpers.h"

#include <algorithm>

#include "engine/prefs/WKPrefs.h"
#include "kernel/files/ZKDirectoryParser.h"
#include "kernel/files/ZKFileUtils.h"
#include "objects/plugin/WKServices.h"

namespace {

// The path with ".", ".." and repeated separators resolved; empty when it cannot be (a ".."
// above the root) or is not absolute, so that it never counts as under a folder.
ZKString ResolvedText(const ZKFilePath& path) {
    // SimplifyPath changes the path it is called on, so a copy is resolved.
    ZKFilePath resolved = path;
    if (!resolved.IsAbsolute() || !resolved.SimplifyPath()) return ZKString();
    return resolved.String();
}

}  // namespace

bool CRubricLibHelpers::IsAppLib(const ZKFilePath& path) {
    ZKFilePath folder = WKGetStandardPath(kWKStdPathLibraries);
    if (folder.IsEmpty() || path.IsEmpty()) return false;
    folder.ForceDirectorySyntax();
    const ZKString folderText = ResolvedText(folder);
    const ZKString pathText = ResolvedText(path);
    // The folder's text ends with "/": "Libraries2/x.zkl" is not under "Libraries/".
    return !folderText.IsEmpty() && pathText.Length() > folderText.Length() &&
           pathText.view().starts_with(folderText.view());
}

void CRubricLibHelpers::GrabLibPathsFromPrefsAndMore(ZKFilePathArray* paths) {
    paths->clear();
    const ZKFilePath& folder = WKGetStandardPath(kWKStdPathLibraries);
    if (!folder.IsEmpty() && ZKFileUtils::DirExists(folder)) {
        ZKDirectoryParserForFilesWithExtension parser("zkl");
        // A scan that answers anything but 0 adds nothing; the preferences' paths still follow.
        if (parser.GrabFilePaths(folder, true) == 0) *paths = parser.FoundFilePaths();
    }
    const ZKFilePathArray& added = WKPrefs::sShared.RubricLibPaths();
    paths->insert(paths->end(), added.begin(), added.end());
    RemoveLibPathsDuplicatesAndSortByFileName(paths);
}

void CRubricLibHelpers::RemoveLibPathsDuplicatesAndSortByFileName(ZKFilePathArray* paths) {
    if (paths->empty()) return;
    // std::unique drops only neighbouring equals, so the sort by whole path comes first. After a
    // sort by file name alone, another file of the same name could stand between two equal paths.
    paths->SortByFilePath();
    paths->erase(std::unique(paths->begin(), paths->end()), paths->end());
    paths->SortByFileName();
}

void CRubricLibHelpers::SaveLibPathsToPrefs(const ZKFilePathArray& paths) {
    ZKFilePathArray kept;
    for (const ZKFilePath& path : paths) {
        if (!IsAppLib(path)) kept.push_back(path);
    }
    WKPrefs::sShared.SetRubricLibPaths(kept);
}

const char* CRubricLibHelpers::UnreadableMark(const ZKFilePath& path) {
    return ZKFileUtils::GetEntryKind(path) == ZKFileUtils::kEntryMissing ? "Missing" : "Unreadable";
}
