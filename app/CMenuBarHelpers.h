#pragma once

#include <vector>

#include <juce_gui_extra/juce_gui_extra.h>

#include "kernel/files/ZKFilePath.h"
#include "kernel/files/ZKSystemPath.h"
#include "kernel/text/ZKString.h"

class WKDocument;

// The menus' shared parts: the recent-files list (most recent first, at most 10 full paths, kept
// in the caches file one value a path), the open windows that the Window
// menu lists, the templates of the File menu, and the parts that the menus and the score views
// build from them. Main thread only.
class CMenuBarHelpers {
public:
    static constexpr int kMaxRecentFiles = 10;
    static constexpr int kMaxZemplates = 50;
    static constexpr int kMaxMenuWindows = 10;

    // The ids of the menu items that are no commands.
    static constexpr int kItemRecentFirst = 12288;
    static constexpr int kItemWindowFirst = 12299;
    static constexpr int kItemNBoxFirst = 12310;
    static constexpr int kItemNBoxCount = 9;
    static constexpr int kItemChanumFirst = 12321;
    static constexpr int kItemChanumCount = 10;
    static constexpr int kItemZemplateFirst = 12332;

    // Restores the list from full paths, most recent first: the first 10 that start with "/" and
    // are shorter than a system path's buffer, each taken whole, whatever characters it holds. A
    // relative path is left out, never taken in the current folder, where it would name a file
    // the user never opened, and so is a longer one, which no file has; how many were.
    static int SetMenuRecentFiles(const juce::StringArray& paths);
    static juce::StringArray GetMenuRecentFiles();
    // Puts the document's file (when it has one) at the head of the list.
    static void AddToMenuRecentFiles(const WKDocument* document);
    // The entry at the index as a path; the empty path outside the list, and for a name that the
    // kernel can't hold (logged, and, when refusedName is given, stored there as the system shows
    // it, and why in *refusal), never another file's path.
    static ZKFilePath GetFromMenuRecentFiles(int index, juce::String* refusedName = nullptr,
                                             ZKPathRefusal* refusal = nullptr);
    // Empties the list when it holds anything and asks for a refresh of the menus.
    static void ClearMenuRecentFiles();
    static int GetNumberOfRecentFiles();

    // The windows of the Window menu, each once, in the order listed.
    static void AddToMenuWindows(juce::DocumentWindow* window);
    static void RemoveFromMenuWindows(juce::DocumentWindow* window);
    static juce::DocumentWindow* GetFromMenuWindows(int index);
    static int GetNumberOfMenuWindows();

    // The template at the index of the list last read; the empty path outside it, and for a name
    // that the kernel can't hold (as GetFromMenuRecentFiles).
    static ZKFilePath GetFromMenuZemplates(int index, juce::String* refusedName = nullptr,
                                           ZKPathRefusal* refusal = nullptr);
    static int GetNumberOfZemplates();

    // The File menu's templates part: the single command "New From Template..." without
    // templates, else a sub-menu of the first 50 templates by file name and "More...".
    static void InstallMenuZemplates(juce::PopupMenu* menu);
    // The recent files that still exist, then "Clear Menu" when there was any.
    static juce::PopupMenu BuildMenuRecentFiles();
    // The panel counts "1" to "9".
    static juce::PopupMenu BuildSubMenuNBox();
    // The full-screen modes, the alignments.
    static juce::PopupMenu BuildSubMenuFSMode();
    static juce::PopupMenu BuildSubMenuAlignment();
    // The first 10 listed windows by name, after a separator when asked; nothing without any.
    static void BuildMenuWindows(juce::PopupMenu* menu, bool separatorFirst);

    // The channel pop-up of a sound of that many channels, the current one ticked (for a mono
    // sound item 0 unless current is 0xFFFFFFFF).
    static juce::PopupMenu BuildSubMenuChanum(unsigned channelCount, unsigned currentChannel);
    // The short name of the channel: "Mono" below 2 channels, else "Mix", "L", "R", "Ch3"...
    static ZKString GetChannelName(unsigned channelCount, unsigned channel);

    // For tests: the list of templates made from a folder's listing (any order): sorted by file
    // name, then the first 50.
    static std::vector<juce::File> SortAndCutZemplates(juce::Array<juce::File> files);

private:
    // The full paths, most recent first.
    static juce::StringArray& RecentFiles();
    static juce::File RecentFile(int index);
    static std::vector<juce::DocumentWindow*>& Windows();
    static std::vector<juce::File>& Zemplates();
    static void RequestRefresh();
};
