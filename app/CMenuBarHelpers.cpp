#include "app/CMenuBarHelpers.h"

#include "app/CApplication.h"
#include "widgets/conversions/JCConversions.h"

juce::RecentlyOpenedFilesList& CMenuBarHelpers::RecentFiles() {
    static juce::RecentlyOpenedFilesList list;
    return list;
}

void CMenuBarHelpers::SetMenuRecentFilesFromString(const juce::String& text) {
    juce::RecentlyOpenedFilesList& list = RecentFiles();
    list.setMaxNumberOfItems(kMaxRecentFiles);
    list.restoreFromString(text);
}

juce::String CMenuBarHelpers::GetMenuRecentFilesAsString() {
    return RecentFiles().toString();
}

ZKFilePath CMenuBarHelpers::GetFromMenuRecentFiles(int index) {
    const juce::RecentlyOpenedFilesList& list = RecentFiles();
    if (index < 0 || index >= list.getNumFiles()) return ZKFilePath();
    return ZKFilePath(JC2ZKString(list.getFile(index).getFullPathName()));
}

void CMenuBarHelpers::ClearMenuRecentFiles() {
    juce::RecentlyOpenedFilesList& list = RecentFiles();
    if (list.getNumFiles() == 0) return;
    list.clear();
    if (CApplication::sShared != nullptr) CApplication::sShared->UpdateMenuBarCommands();
}

int CMenuBarHelpers::GetNumberOfRecentFiles() {
    return RecentFiles().getNumFiles();
}
