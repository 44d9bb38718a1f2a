#pragma once

#include "kernel/files/ZKFilePath.h"
#include "kernel/files/ZKFilePathArray.h"

// The operations on the paths of the libraries that the libraries rubric shows: the files found
// in the user's Libraries folder (and its sub-folders), which come back at every start, and the
// files the user added from elsewhere, which the preferences keep. Main thread only.
class CRubricLibHelpers {
public:
    // Whether the file lies under the user's Libraries folder, at any depth: the folder's text is
    // a prefix of the path's, both resolved. Such a file is found again by every scan, so the
    // preferences never keep it and the list dialog cannot remove it.
    static bool IsAppLib(const ZKFilePath& path);
    // Every "zkl" file under the Libraries folder (none when it is missing or cannot be read),
    // then the preferences' paths, each path once, in the order of their file names.
    static void GrabLibPathsFromPrefsAndMore(ZKFilePathArray* paths);
    // Each path once, then sorted by file name (equal names in no given order).
    static void RemoveLibPathsDuplicatesAndSortByFileName(ZKFilePathArray* paths);
    // The paths that are not under the Libraries folder, in their order, into the preferences.
    static void SaveLibPathsToPrefs(const ZKFilePathArray& paths);
    // The word that marks a library of the list that could not be read, after its name in the
    // rubric's menu and the list dialog: "Missing" when nothing is at its path any more (moved,
    // renamed or deleted), "Unreadable" otherwise (damaged, or not the user's to read).
    static const char* UnreadableMark(const ZKFilePath& path);
};
