/*
 * Keeps three lists (recent file paths, open windows, template files) and builds menus and pop-ups
 * from them and from the command table. An item made from a list has an id equal to its group's
 * first id plus the entry's index, so the menu's handler gets the entry back by subtracting that
 * first id and calling the matching getter. An index is thus good only until its list changes.
 * Additions to and removals from the recent files or the windows ask the application to refresh
 * its menu commands, while the template list is read again when its menu part is built.
 */
#include "app/CMenuBarHelpers.h"

#include <algorithm>
#include <cstring>

#include "app/CAppResources.h"
#include "app/CApplication.h"
#include "engine/commands/WKCommands.h"
#include "engine/documents/WKDocument.h"
#include "engine/env/WKLibEnv.h"
#include "kernel/files/ZKFileUtils.h"
#include "objects/plugin/WKServices.h"
#include "widgets/conversions/JCConversions.h"

namespace {

// Without the dot: InstallMenuZemplates puts "*." in front to make the search pattern.
constexpr const char* kZemplateExtension = "zks";
// Only the room set aside at first; the vector still grows when a 33rd window is added.
constexpr int kReservedWindows = 32;

juce::ApplicationCommandManager* CommandManager() {
    return CApplication::sShared != nullptr ? CApplication::sShared->GetCommandManager() : nullptr;
}

// A command item showing the command's text, key and state; a plain disabled item with the
// table's text when no command manager exists (a menu built outside the running application).
void AddCommand(juce::PopupMenu& menu, int id, const juce::String& text = {}) {
    if (juce::ApplicationCommandManager* manager = CommandManager()) {
        menu.addCommandItem(manager, id, text);
    } else {
        menu.addItem(id, text.isNotEmpty() ? text : ZK2JCString(WKCommands::GetByID(id).MenuText()),
                     false);
    }
}

// The kernel path of a listed file, or the empty path with the name as the system shows it.
ZKFilePath KernelPathOrRefusedName(const juce::File& file, juce::String* refusedName,
                                   ZKPathRefusal* refusal) {
    ZKFilePath path = JC2ZKFilePath(file, false, refusal);
    // *refusedName is written only on a refusal, so a caller must look at the returned path first
    // and not take an unchanged name for a new one.
    if (path.IsEmpty() && refusedName != nullptr) *refusedName = JCFilePathForDisplay(file);
    return path;
}

}  // namespace

// Built at the first call and handed out by reference, so every method here changes the same list.
juce::StringArray& CMenuBarHelpers::RecentFiles() {
    static juce::StringArray list;
    return list;
}

juce::File CMenuBarHelpers::RecentFile(int index) {
    // Taken as it is: JUCE's reading of a path drops "/.." at its start, and a path so made
    // relative is taken in the current folder.
    return juce::File::createFileWithoutCheckingPath(RecentFiles()[index]);
}

std::vector<juce::DocumentWindow*>& CMenuBarHelpers::Windows() {
    static std::vector<juce::DocumentWindow*> windows = [] {
        std::vector<juce::DocumentWindow*> reserved;
        reserved.reserve(kReservedWindows);
        return reserved;
    }();
    return windows;
}

// Kept after the menu is built because a chosen item brings back only its index, which
// GetFromMenuZemplates looks up here.
std::vector<juce::File>& CMenuBarHelpers::Zemplates() {
    static std::vector<juce::File> zemplates;
    return zemplates;
}

void CMenuBarHelpers::RequestRefresh() {
    if (CApplication::sShared != nullptr) CApplication::sShared->UpdateMenuBarCommands();
}

// Replaces the whole list without asking for a refresh. The result counts relative and overlong
// paths only: with 12 different good paths and one "a.zks", 10 are kept and 1 is returned, the two
// beyond the limit going uncounted.
int CMenuBarHelpers::SetMenuRecentFiles(const juce::StringArray& paths) {
    juce::StringArray& list = RecentFiles();
    list.clear();
    int leftOut = 0;
    for (const juce::String& path : paths) {
        // The byte count leaves out the closing zero, so a path exactly as long as the buffer
        // would not fit with it; hence ">=".
        if (!path.startsWithChar('/') ||
            path.getNumBytesAsUTF8() >= static_cast<size_t>(kZKSystemPathBufferSize)) {
            ++leftOut;
        } else if (list.size() < kMaxRecentFiles) {
            // A repeated path keeps its first, more recent place and uses up no second slot.
            list.addIfNotAlreadyThere(path);
        }
    }
    return leftOut;
}

juce::StringArray CMenuBarHelpers::GetMenuRecentFiles() {
    return RecentFiles();
}

void CMenuBarHelpers::AddToMenuRecentFiles(const WKDocument* document) {
    // A document never saved has no path to list.
    if (document == nullptr || document->FilePath().IsEmpty()) return;
    juce::StringArray& list = RecentFiles();
    const juce::String path = ZK2JCString(document->FilePath().String());
    // The path is taken out before it goes in at the head, so opening a listed file again moves it
    // up instead of listing it twice. The comparison respects case.
    list.removeString(path);
    list.insert(0, path);
    // The second argument is a number of entries, not an end index; JUCE cuts it to what is there.
    // With 11 entries the one at index 10 goes, with 10 or fewer none does.
    list.removeRange(kMaxRecentFiles, list.size());
    RequestRefresh();
}

ZKFilePath CMenuBarHelpers::GetFromMenuRecentFiles(int index, juce::String* refusedName,
                                                   ZKPathRefusal* refusal) {
    if (index < 0 || index >= RecentFiles().size()) return ZKFilePath();
    return KernelPathOrRefusedName(RecentFile(index), refusedName, refusal);
}

void CMenuBarHelpers::ClearMenuRecentFiles() {
    juce::StringArray& list = RecentFiles();
    // An empty list needs no change and so no refresh either.
    if (list.isEmpty()) return;
    list.clear();
    RequestRefresh();
}

int CMenuBarHelpers::GetNumberOfRecentFiles() {
    return RecentFiles().size();
}

void CMenuBarHelpers::AddToMenuWindows(juce::DocumentWindow* window) {
    std::vector<juce::DocumentWindow*>& windows = Windows();
    // Adding a window a second time is harmless: it keeps its place, and with it its index in the
    // menu.
    if (window == nullptr || std::find(windows.begin(), windows.end(), window) != windows.end()) {
        return;
    }
    windows.push_back(window);
    RequestRefresh();
}

void CMenuBarHelpers::RemoveFromMenuWindows(juce::DocumentWindow* window) {
    std::vector<juce::DocumentWindow*>& windows = Windows();
    // The window is only compared by address, never read through, and one that isn't listed is
    // ignored. The windows behind a removed one move down an index, which is why a refresh
    // follows. The list doesn't own its windows: each must be taken out before it is destroyed,
    // since BuildMenuWindows asks them for their names.
    const auto it = std::find(windows.begin(), windows.end(), window);
    if (it == windows.end()) return;
    windows.erase(it);
    RequestRefresh();
}

juce::DocumentWindow* CMenuBarHelpers::GetFromMenuWindows(int index) {
    const std::vector<juce::DocumentWindow*>& windows = Windows();
    // Null also answers an index from a menu built when more windows were open.
    if (index < 0 || index >= static_cast<int>(windows.size())) return nullptr;
    return windows[static_cast<size_t>(index)];
}

int CMenuBarHelpers::GetNumberOfMenuWindows() {
    return static_cast<int>(Windows().size());
}

ZKFilePath CMenuBarHelpers::GetFromMenuZemplates(int index, juce::String* refusedName,
                                                 ZKPathRefusal* refusal) {
    const std::vector<juce::File>& zemplates = Zemplates();
    if (index < 0 || index >= static_cast<int>(zemplates.size())) return ZKFilePath();
    return KernelPathOrRefusedName(zemplates[static_cast<size_t>(index)], refusedName, refusal);
}

int CMenuBarHelpers::GetNumberOfZemplates() {
    return static_cast<int>(Zemplates().size());
}

std::vector<juce::File> CMenuBarHelpers::SortAndCutZemplates(juce::Array<juce::File> files) {
    // The folder lists its files in whatever order the disk keeps them: the 50 kept must not
    // depend on it, so the whole listing is sorted before it is cut.
    std::vector<juce::File> sorted(files.begin(), files.end());
    // Names are compared byte by byte as UTF-8, so the order doesn't vary with the system's
    // language: "Zoo" comes before "alpha", since capitals have the lower codes. The two local
    // strings keep the bytes alive during the comparison.
    std::sort(sorted.begin(), sorted.end(), [](const juce::File& a, const juce::File& b) {
        const juce::String na = a.getFileName();
        const juce::String nb = b.getFileName();
        return std::strcmp(na.toRawUTF8(), nb.toRawUTF8()) < 0;
    });
    if (sorted.size() > static_cast<size_t>(kMaxZemplates)) sorted.resize(kMaxZemplates);
    return sorted;
}

void CMenuBarHelpers::InstallMenuZemplates(juce::PopupMenu* menu) {
    if (menu == nullptr) return;
    const juce::File folder(ZK2JCString(WKLibEnv::GetStandardPath(kWKStdPathTemplates).String()));
    if (folder.isDirectory()) {
        // The new list is in place before any item is made, so the index within each id below is
        // the one that GetFromMenuZemplates will read.
        Zemplates() = SortAndCutZemplates(folder.findChildFiles(
            juce::File::findFiles, false, juce::String("*.") + kZemplateExtension));
    }
    const int id = kWKCmdID_DocumentNewFromZemplate;
    const juce::String text = ZK2JCString(WKCommands::GetByID(id).MenuText());
    const std::vector<juce::File>& zemplates = Zemplates();
    if (zemplates.empty()) {
        // With no template the command itself stands in the menu, the dots saying that it will ask
        // for a file.
        AddCommand(*menu, id, text + "...");
        return;
    }
    juce::PopupMenu sub;
    for (size_t i = 0; i < zemplates.size(); ++i) {
        // The third template, at index 2, gets 12332 + 2 = 12334. At most 50 are listed, so the
        // last possible id is 12381; another group of ids must not start below 12382.
        sub.addItem(kItemZemplateFirst + static_cast<int>(i),
                    zemplates[i].getFileNameWithoutExtension());
    }
    sub.addSeparator();
    AddCommand(sub, id, kStrMore);
    menu->addSubMenu(text, sub);
}

juce::PopupMenu CMenuBarHelpers::BuildMenuRecentFiles() {
    juce::PopupMenu menu;
    int added = 0;
    for (int i = 0; i < RecentFiles().size(); ++i) {
        // A missing file is skipped but not removed from the list, and the id goes on using the
        // list's index. With entry 1 gone, the items are 12288 and 12290, and each still leads to
        // its own file.
        if (!RecentFile(i).exists()) continue;
        menu.addItem(kItemRecentFirst + i, RecentFiles()[i]);
        ++added;
    }
    // When none of the files exists the menu comes back empty, without a separator or a clear
    // item, although the list may still hold paths.
    if (added > 0) {
        menu.addSeparator();
        menu.addItem(kWKCmdID_DocumentOpenRecentClear,
                     ZK2JCString(WKCommands::GetByID(kWKCmdID_DocumentOpenRecentClear).MenuText()));
    }
    return menu;
}

juce::PopupMenu CMenuBarHelpers::BuildSubMenuNBox() {
    juce::PopupMenu menu;
    // The label is one more than the offset: id 12310 reads "1" and 12318 reads "9".
    for (int i = 0; i < kItemNBoxCount; ++i) menu.addItem(kItemNBoxFirst + i, juce::String(i + 1));
    return menu;
}

juce::PopupMenu CMenuBarHelpers::BuildSubMenuFSMode() {
    juce::PopupMenu menu;
    for (const int id :
         {kWKCmdID_ZiewFSModeToggle, kWKCmdID_ZiewFSModeDisabled, kWKCmdID_ZiewFSModeLayersBarsList,
          kWKCmdID_ZiewFSModeLayersBars, kWKCmdID_ZiewFSModeLayersOnly}) {
        AddCommand(menu, id);
    }
    return menu;
}

juce::PopupMenu CMenuBarHelpers::BuildSubMenuAlignment() {
    juce::PopupMenu menu;
    for (const int id : {kWKCmdID_SymbolsAlignHorBottom, kWKCmdID_SymbolsAlignHorCenter,
                         kWKCmdID_SymbolsAlignHorTop}) {
        AddCommand(menu, id);
    }
    menu.addSeparator();
    for (const int id : {kWKCmdID_SymbolsAlignVerLeft, kWKCmdID_SymbolsAlignVerCenter,
                         kWKCmdID_SymbolsAlignVerRight}) {
        AddCommand(menu, id);
    }
    return menu;
}

void CMenuBarHelpers::BuildMenuWindows(juce::PopupMenu* menu, bool separatorFirst) {
    const std::vector<juce::DocumentWindow*>& windows = Windows();
    if (menu == nullptr || windows.empty()) return;
    if (separatorFirst) menu->addSeparator();
    // Windows past the tenth stay in the list but get no item. The ids end at 12308, short of the
    // next group, which starts at 12310; a higher limit has to respect that gap.
    const size_t shown = std::min(windows.size(), static_cast<size_t>(kMaxMenuWindows));
    for (size_t i = 0; i < shown; ++i) {
        menu->addItem(kItemWindowFirst + static_cast<int>(i), windows[i]->getName());
    }
}

juce::PopupMenu CMenuBarHelpers::BuildSubMenuChanum(unsigned channelCount,
                                                    unsigned currentChannel) {
    juce::StringArray names;
    // A count of 0 is handled as mono, here and in the tests below.
    if (channelCount > 1) {
        names.addTokens(kStrChanumPopupItems, ",;", "");
        names.trim();
        names.removeEmptyStrings();
    } else {
        names.add(kStrChanumNameMono);
    }
    // One item more than there are channels, because the mix comes before them: a stereo sound
    // shows 2 + 1 = 3 items. The number of names is the upper limit, so a sound with more channels
    // than names gets no blank items.
    const int count = channelCount < 2
                          ? 1
                          : static_cast<int>(std::min<unsigned>(static_cast<unsigned>(names.size()),
                                                                channelCount + 1));
    juce::PopupMenu menu;
    for (int i = 0; i < count; ++i) {
        // With several channels the item equal to the current channel is ticked, and a current
        // value past the last item ticks none. A mono sound's only item is ticked whatever the
        // channel number, unless it is 0xFFFFFFFF.
        const bool ticked = channelCount > 1 ? static_cast<unsigned>(i) == currentChannel
                                             : i == 0 && currentChannel != 0xFFFFFFFFu;
        menu.addItem(kItemChanumFirst + i, names[i], true, ticked);
    }
    return menu;
}

ZKString CMenuBarHelpers::GetChannelName(unsigned channelCount, unsigned channel) {
    if (channelCount < 2) return JC2ZKString(kStrChanumNameMono);
    // Index 0 is the mix, so channel 1 is "L". Indexes beyond the table all give its last name
    // instead of reading outside it.
    const unsigned index = std::min(channel, static_cast<unsigned>(kStrChanumNameCount - 1));
    return JC2ZKString(kStrChanumNames[index]);
}
