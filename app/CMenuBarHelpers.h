#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include "kernel/files/ZKFilePath.h"

// The menus' shared parts; so far the recent-files list, most recent first, at most 10 entries,
// kept in the caches file in JUCE's text form (one full path a line).
class CMenuBarHelpers {
public:
    static constexpr int kMaxRecentFiles = 10;

    // Restores the list from its text form, keeping the first 10 entries.
    static void SetMenuRecentFilesFromString(const juce::String& text);
    static juce::String GetMenuRecentFilesAsString();
    // The entry at the index as a path; the empty path outside the list.
    static ZKFilePath GetFromMenuRecentFiles(int index);
    // Empties the list when it holds anything and asks for a refresh of the menus.
    static void ClearMenuRecentFiles();
    static int GetNumberOfRecentFiles();

private:
    static juce::RecentlyOpenedFilesList& RecentFiles();
};
