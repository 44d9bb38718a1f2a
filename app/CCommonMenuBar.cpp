/*
 * Builds the menus of the program's windows and the small main window that carries a bar and a
 * hint. The kind of a bar picks its menu names, and a name picks the function that builds that
 * menu afresh when JUCE asks for it. Command items are tied to the command manager, which gives
 * their state and runs them. Other items, such as recent files and windows, have ids in ranges of
 * their own and come back through menuItemSelected, where ItemAction turns the id into an action.
 * A bar must be detached from its window before it is destroyed.
 */
#include "app/CCommonMenuBar.h"

#include <functional>

#include "app/CAppResources.h"
#include "app/CApplication.h"
#include "app/CDocWindow.h"
#include "app/CMenuBarHelpers.h"
#include "engine/commands/WKCommands.h"
#include "views/base/CBWindow.h"
#include "widgets/conversions/JCConversions.h"

namespace {

// A separator in the lists of menu items.
constexpr int kSep = 0;
// The main window's content under its bar, and its margins around the hint.
constexpr int kMainContentHeight = 56;
// Used by both the painting and the width calculation, so the hint keeps the room that was
// measured for it.
constexpr int kMainMargin = 12;
constexpr float kHintFontHeight = 14.0f;

// Null without an application, so each caller tests the result.
juce::ApplicationCommandManager* CommandManager() {
    return CApplication::sShared != nullptr ? CApplication::sShared->GetCommandManager() : nullptr;
}

juce::String CommandText(int id) {
    return ZK2JCString(WKCommands::GetByID(id).MenuText());
}

void AddCommand(juce::PopupMenu& menu, int id) {
    juce::ApplicationCommandManager* manager = CommandManager();
    if (manager == nullptr) {
        // Without a manager nothing could run the command, so the item is shown disabled with the
        // table's text.
        menu.addItem(id, CommandText(id), false);
        return;
    }
    menu.addCommandItem(manager, id);
    // A command that several keys reach shows its own shortcut only, the one people know it by:
    // the others are the keyboard's other ways to the same key.
    const juce::Array<juce::KeyPress> keys =
        manager->getKeyMappings()->getKeyPressesAssignedToCommand(id);
    // With one key or none, JUCE's own shortcut text is already the right one.
    if (keys.size() < 2) return;
    juce::PopupMenu::Item* added = nullptr;
    // Walks to the end of the menu to reach the item just added, which is the last. The iterator
    // does not enter sub-menus, so it cannot stop on an item of one of those.
    for (juce::PopupMenu::MenuItemIterator item(menu); item.next();) added = &item.getItem();
    // The first key is the shortcut's own, because CCommands::ShortcutKeyPresses lists it ahead of
    // the others. Zooming by a "+" shortcut would thus show "+" and not "=".
    if (added != nullptr) added->shortcutKeyDescription = keys[0].getTextDescriptionWithIcons();
}

void AddCommands(juce::PopupMenu& menu, std::initializer_list<int> ids) {
    for (const int id : ids) {
        // Zero is free to mark a separator because JUCE keeps that item id for "nothing chosen".
        if (id == kSep) {
            menu.addSeparator();
        } else {
            AddCommand(menu, id);
        }
    }
}

juce::PopupMenu BuildFileMenu() {
    juce::PopupMenu menu;
    AddCommands(menu, {kWKCmdID_DocumentNewScore, kWKCmdID_DocumentNewLibrary});
    // The helper adds its part straight into this menu, so its place in the order is set by where
    // the call stands, between the new and the open commands.
    CMenuBarHelpers::InstallMenuZemplates(&menu);
    AddCommand(menu, kWKCmdID_DocumentOpen);
    // Built again with each File menu, so the list follows the files opened since. The command
    // gives only the title here.
    menu.addSubMenu(CommandText(kWKCmdID_DocumentOpenRecent),
                    CMenuBarHelpers::BuildMenuRecentFiles());
    AddCommands(menu, {kSep, kWKCmdID_DocumentClose, kWKCmdID_DocumentSave, kWKCmdID_DocumentSaveAs,
                       kSep, kWKCmdID_DocumentPageSetup, kWKCmdID_DocumentPrint, kSep,
                       kWKCmdID_DocumentExportAsMovie, kWKCmdID_DocumentExportAsImages,
                       kWKCmdID_DocumentExportAsXML, kWKCmdID_DocumentImportFromXML, kSep,
                       kWKCmdID_DocumentShowProperties, kWKCmdID_ApplicationShowPreferences, kSep,
                       kWKCmdID_ApplicationQuit});
    return menu;
}

juce::PopupMenu BuildEditMenu() {
    juce::PopupMenu menu;
    AddCommands(menu, {kWKCmdID_EditUndo, kWKCmdID_EditRedo, kSep, kWKCmdID_EditSelectAll,
                       kWKCmdID_EditSelectNone, kWKCmdID_EditSelectInvert,
                       kWKCmdID_EditSelectSearch, kSep, kWKCmdID_EditCut, kWKCmdID_EditCopy,
                       kWKCmdID_EditPaste, kWKCmdID_EditDuplicate, kWKCmdID_EditDelete, kSep,
                       kWKCmdID_SymbolsPasteReplace, kWKCmdID_SymbolsPasteReplaceSetup, kSep,
                       kWKCmdID_SymbolsRandom, kWKCmdID_SymbolsRandomSetup});
    return menu;
}

juce::PopupMenu BuildViewMenu() {
    juce::PopupMenu menu;
    AddCommands(menu, {kWKCmdID_ViewWindBoxCloseCurrent, kWKCmdID_ViewWindBoxSplitCurrent});
    // The command only lends its text to the sub-menu's title; it is not added as an item that can
    // be chosen.
    menu.addSubMenu(CommandText(kWKCmdID_ViewWindBoxSplitNBox),
                    CMenuBarHelpers::BuildSubMenuNBox());
    AddCommands(menu, {kWKCmdID_ViewWindBoxSplitAutomatic, kSep, kWKCmdID_ViewZoomDefault,
                       kWKCmdID_ViewZoomToFit, kWKCmdID_ViewZoomEdit, kWKCmdID_ViewZoomOut,
                       kWKCmdID_ViewZoomIn, kSep, kWKCmdID_ZiewShowOneLayer,
                       kWKCmdID_ZiewShowAllLayers, kWKCmdID_ZiewHideAllLayers});
    return menu;
}

juce::PopupMenu BuildLibraryMenu() {
    juce::PopupMenu menu;
    AddCommands(menu, {kWKCmdID_LibraryNewFolderShape, kSep, kWKCmdID_ViewGotoSel});
    return menu;
}

juce::PopupMenu BuildScoreMenu() {
    juce::PopupMenu menu;
    AddCommands(menu,
                {kWKCmdID_ScoreStartProcesses, kWKCmdID_ScoreStopProcesses,
                 kWKCmdID_ScoreAttachSoundFile, kSep, kWKCmdID_ZiewOptionSynchronizeBoxes,
                 kWKCmdID_ZiewOptionSelectOnAllLayers, kWKCmdID_ZiewOptionMagnetismEnabled, kSep,
                 kWKCmdID_ViewGotoSel, kWKCmdID_ViewGotoSelPrev, kWKCmdID_ViewGotoSelNext, kSep,
                 kWKCmdID_MarkerNewAtPlayTime, kWKCmdID_ZiewShapeSelToTimeSel, kSep});
    menu.addSubMenu(CommandText(kWKCmdID_ZiewFSMode), CMenuBarHelpers::BuildSubMenuFSMode());
    return menu;
}

juce::PopupMenu BuildToolsMenu() {
    juce::PopupMenu menu;
    AddCommands(
        menu, {kWKCmdID_ScoreNewLayerSymbol, kWKCmdID_ScoreNewLayerMarker,
               kWKCmdID_ScoreNewLayerBack, kWKCmdID_ScoreNewLayerGroup, kSep,
               kWKCmdID_ScoreAmalgamateLayers, kSep, kWKCmdID_EditGroup, kWKCmdID_EditUngroup, kSep,
               kWKCmdID_EditBringToFront, kWKCmdID_EditSendToBack, kSep});
    menu.addSubMenu(CommandText(kWKCmdID_SymbolsAlign), CMenuBarHelpers::BuildSubMenuAlignment());
    return menu;
}

juce::PopupMenu BuildWindowMenu() {
    juce::PopupMenu menu;
    AddCommands(menu, {kWKCmdID_ApplicationShowProviders, kWKCmdID_DocumentShowRubricPlayer,
                       kWKCmdID_DocumentShowRubricInspector, kWKCmdID_DocumentShowRubricNavigation,
                       kWKCmdID_DocumentShowRubricLibraries});
    // Both console commands do nothing without a console window, so they are left out together
    // with their separator.
    if (CApplication::HasConsoleWindow()) {
        AddCommands(menu,
                    {kSep, kWKCmdID_ApplicationShowConsole, kWKCmdID_ApplicationClearConsole});
    }
    // Comes last, so the window entries follow the fixed commands however many there are.
    CMenuBarHelpers::BuildMenuWindows(&menu, true);
    return menu;
}

juce::PopupMenu BuildHelpMenu() {
    juce::PopupMenu menu;
    AddCommands(menu, {kWKCmdID_ApplicationShowAbout, kWKCmdID_ApplicationShowAppHome,
                       kWKCmdID_ApplicationShowWebHelp, kWKCmdID_ApplicationShowWebSite});
    return menu;
}

// What an item that is no command does: recent files, windows, templates, panel counts and
// channels; null for every other id, the commands' among them, which reach their command through
// the command manager.
std::function<void()> ItemAction(int id) {
    if (id == kWKCmdID_DocumentOpenRecentClear)
        return [] { CApplication::DoCmd_DocumentOpenRecentClear(); };
    // The range excludes its upper bound, and the first id is taken off to give an index from
    // zero: the id kItemRecentFirst + 2 becomes index 2, the third entry.
    if (id >= CMenuBarHelpers::kItemRecentFirst &&
        id < CMenuBarHelpers::kItemRecentFirst + CMenuBarHelpers::kMaxRecentFiles) {
        return [id] {
            CApplication::DoCmd_DocumentOpenRecent(id - CMenuBarHelpers::kItemRecentFirst);
        };
    }
    if (id >= CMenuBarHelpers::kItemWindowFirst &&
        id < CMenuBarHelpers::kItemWindowFirst + CMenuBarHelpers::kMaxMenuWindows) {
        return [id] {
            CApplication::DoCmd_DocumentShowWindowInMenu(id - CMenuBarHelpers::kItemWindowFirst);
        };
    }
    if (id >= CMenuBarHelpers::kItemZemplateFirst &&
        id < CMenuBarHelpers::kItemZemplateFirst + CMenuBarHelpers::kMaxZemplates) {
        return [id] {
            CApplication::DoCmd_DocumentFromZemplateInMenu(id -
                                                           CMenuBarHelpers::kItemZemplateFirst);
        };
    }
    // One test covers two blocks of ids, from the first panel count to the last channel. It relies
    // on the channels' block following the panel counts' with no other ids between them, as any
    // such id would be sent to the window's body.
    if (id >= CMenuBarHelpers::kItemNBoxFirst &&
        id < CMenuBarHelpers::kItemChanumFirst + CMenuBarHelpers::kItemChanumCount) {
        // The panel counts and the channels: the active document window's body.
        return [id] {
            // Looked up when the action runs, not when it is made, because a held action can run
            // later, when another window is active. With no active window or no body the choice
            // has no effect.
            CDocWindow* window = CApplication::sShared != nullptr
                                     ? CApplication::sShared->GetActiveWindow()
                                     : nullptr;
            if (window != nullptr && window->GetBody() != nullptr)
                window->GetBody()->DoMenuCommand(id);
        };
    }
    // Converts to an empty function, which menuItemSelected tests for.
    return nullptr;
}

// What the main window shows under its bar: the program's name and where to begin.
class CAppMainContent : public juce::Component {
public:
    // Static, as the font is, so that the main window can measure the very text and font that
    // paint uses.
    static juce::String Hint() {
        return "Make a new Zonogram or open a document from the File menu.";
    }
    static juce::Font HintFont() { return juce::Font(kHintFontHeight); }

    void paint(juce::Graphics& g) override {
        g.fillAll(juce::Colours::lightgrey);
        g.setColour(juce::Colours::black);
        g.setFont(HintFont());
        // The margin is taken off the left and right only, and the text may run over two lines.
        g.drawFittedText(Hint(), getLocalBounds().reduced(kMainMargin, 0),
                         juce::Justification::centredLeft, 2);
    }
};

}  // namespace

CCommonMenuBar::CCommonMenuBar(unsigned kind) : fKind(kind) {
    // Watching the manager lets the bar follow changes to the commands. Without a manager the bar
    // still works, with its commands shown disabled.
    if (juce::ApplicationCommandManager* manager = CommandManager()) {
        setApplicationCommandManagerToWatch(manager);
    }
}

CCommonMenuBar::~CCommonMenuBar() = default;

// The window is remembered so that DetachFromWindow can tell it from others. The bar remembers one
// window at a time, so it must be detached before it is given to another.
void CCommonMenuBar::AttachToWindow(juce::DocumentWindow* window) {
    if (window == nullptr) return;
    window->setMenuBar(this);
    fWindow = window;
}

void CCommonMenuBar::DetachFromWindow(juce::DocumentWindow* window) {
    // A window this bar was not attached to last is left alone, so its own bar is not taken away.
    if (window == nullptr || window != fWindow) return;
    // Makes the window drop the component that refers to this bar, which is why this has to happen
    // while the bar still exists.
    window->setMenuBar(nullptr);
    fWindow = nullptr;
}

// The application's bar has all eight menus. A library's leaves out the two score menus, and a
// score's leaves out the library menu. An unknown kind gives an empty bar.
juce::StringArray CCommonMenuBar::getMenuBarNames() {
    switch (fKind) {
        case kKindApplication:
            return {kStrMenu_File,  kStrMenu_Edit,       kStrMenu_View,   kStrMenu_Library,
                    kStrMenu_Score, kStrMenu_ScoreTools, kStrMenu_Window, kStrMenu_Help};
        case kKindLibrary:
            return {kStrMenu_File,    kStrMenu_Edit,   kStrMenu_View,
                    kStrMenu_Library, kStrMenu_Window, kStrMenu_Help};
        case kKindScore:
            return {kStrMenu_File,       kStrMenu_Edit,   kStrMenu_View, kStrMenu_Score,
                    kStrMenu_ScoreTools, kStrMenu_Window, kStrMenu_Help};
        default:
            return {};
    }
}

// Goes by the name and ignores the index, since a menu's place differs between kinds: the Window
// menu is at index 6 in the application's bar, 4 in a library's and 5 in a score's. An unknown
// name gives an empty menu.
juce::PopupMenu CCommonMenuBar::getMenuForIndex(int, const juce::String& menuName) {
    if (menuName == kStrMenu_File) return BuildFileMenu();
    if (menuName == kStrMenu_Edit) return BuildEditMenu();
    if (menuName == kStrMenu_View) return BuildViewMenu();
    if (menuName == kStrMenu_Library) return BuildLibraryMenu();
    if (menuName == kStrMenu_Score) return BuildScoreMenu();
    if (menuName == kStrMenu_ScoreTools) return BuildToolsMenu();
    if (menuName == kStrMenu_Window) return BuildWindowMenu();
    if (menuName == kStrMenu_Help) return BuildHelpMenu();
    return {};
}

void CCommonMenuBar::menuItemSelected(int id, int) {
    std::function<void()> action = ItemAction(id);
    // A command's id ends here: the manager has the command in hand, and acting on it as well
    // would run it twice.
    if (action == nullptr) return;
    // As the commands do, an item chosen before the start completes waits for it.
    if (CApplication::sShared != nullptr && CApplication::sShared->HoldUntilStarted(id, action))
        return;
    // Reached when the application did not keep the action, or when there is no application. The
    // action was not moved from above, so it is still whole.
    action();
}

CAppMainWindow::CAppMainWindow()
    : juce::DocumentWindow(CApplication::sShared != nullptr
                               ? CApplication::sShared->getApplicationName()
                               : juce::String("Zonoscribe"),
                           juce::Colours::lightgrey, juce::DocumentWindow::closeButton, true) {
    setUsingNativeTitleBar(true);
    setResizable(false, false);
    // The false keeps the content's size from setting the window's; setBounds does that below.
    setContentOwned(new CAppMainContent, false);
    fMenuBar = std::make_unique<CCommonMenuBar>(CCommonMenuBar::kKindApplication);
    // Attaching creates the bar component that is measured next, so it must come first.
    fMenuBar->AttachToWindow(this);

    // As wide as the bar's items and the hint need, at the top left of the work area.
    int barWidth = 0;
    // Without a bar component the width stays 0 and the hint alone decides.
    if (juce::Component* bar = getMenuBarComponent()) {
        const juce::StringArray names = fMenuBar->getMenuBarNames();
        for (int i = 0; i < names.size(); ++i) {
            barWidth += getLookAndFeel().getMenuBarItemWidth(
                *static_cast<juce::MenuBarComponent*>(bar), i, names[i]);
        }
    }
    const int hintWidth =
        CAppMainContent::HintFont().getStringWidth(CAppMainContent::Hint()) + 2 * kMainMargin;
    // With bar items 400 wide and a hint text of 380, the two needs are 412 and 404, so the window
    // is 412 wide.
    const int width = juce::jmax(barWidth + kMainMargin, hintWidth);
    const int height = getLookAndFeel().getDefaultMenuBarHeight() + kMainContentHeight;
    const juce::Displays::Display* display =
        juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // The user area leaves out the desktop's own panels. Without a display the window goes to the
    // origin.
    const juce::Point<int> topLeft =
        display != nullptr ? display->userArea.getTopLeft() : juce::Point<int>();
    setBounds(topLeft.x, topLeft.y, width, height);
    FinishSetupCommandTarget();
}

CAppMainWindow::~CAppMainWindow() {
    // The members are destroyed before the base window is, so without this the window's bar
    // component would still refer to a bar that is gone.
    fMenuBar->DetachFromWindow(this);
    // Deletes the content that setContentOwned gave to the window.
    clearContentComponent();
}

void CAppMainWindow::closeButtonPressed() {
    // The window neither hides nor deletes itself: closing it is a request to quit, and what
    // follows is the application's decision.
    if (CApplication::sShared != nullptr) CApplication::sShared->systemRequestedQuit();
}
