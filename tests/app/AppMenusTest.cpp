// The menus, the command targets and the application's commands in the running application:
// each case starts it once in a process of its own and ends it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/CApplication.h"
#include "app/CDocWindow.h"
#include "app/CDocument.h"
#include "app/rubrics/CRubrics.h"
#include "app/CCommonMenuBar.h"
#include "app/CGandlerLibext.h"
#include "app/CMenuBarHelpers.h"
#include "app/CPanelProviders.h"
#include "app/CUtilWindow.h"
#include "app/CUtilWindowConsole.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/env/WKLibEnv.h"
#include "sound/readers/WKSoundFileReader.h"
#include "tests/app/AppHarness.h"
#include "tests/kernel/FileTestSupport.h"
#include "widgets/controls/JCPopupMenu.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/dialogs/JCResponder.h"

namespace fs = std::filesystem;

namespace {

// Exercises the menus, the command targets and the commands behind them against a started
// application. A case builds a menu afresh, sends an id to a command target or presses a key, then
// compares menu rows, engine calls, log lines, the questions put to the harness's scripted
// responder and the arguments given to a fake desktop opener. Answers are queued before the
// command that asks for them. Cases that install the recording engine hooks put the application's
// own back before they quit, because the recorder refuses to quit.
constexpr int kCmd = juce::ModifierKeys::commandModifier;

// What the engine asked of the application, one line a call, while a RecordingLibext is
// installed (the engine owns it).
std::vector<std::string> sCalls;

// Stands between the engine and the application: new documents are recorded and still made by the
// base class, while a quit or a save panel is recorded and turned down, so a case can send those
// commands and go on running.
class RecordingLibext : public WKGandlerLibext {
public:
    // The record is the type and then the flags, so type 2 with flags 28 gives "new 2 28". The
    // document is really created, and later steps of a case can work on it.
    WKDocument* DoDocumentNew(unsigned type, unsigned flags) override {
        sCalls.push_back("new " + std::to_string(type) + " " + std::to_string(flags));
        return WKGandlerLibext::DoDocumentNew(type, flags);
    }
    // Returns 0, for a request that was dealt with, and reports the refusal through the pointer,
    // which may be null. The application therefore stays up after the quit command has been tried.
    int DoApplicationQuit(unsigned flags, bool* refused) override {
        sCalls.push_back("quit " + std::to_string(flags));
        if (refused != nullptr) *refused = true;
        return 0;
    }
    // False is the answer of a cancelled panel, so the path is left as it was and no file gets
    // chosen.
    bool DoDialogSaveFile(ZKFilePath*, const ZKString&, const ZKString&, void*) override {
        sCalls.push_back("save-dialog");
        return false;
    }
};

// Clears the record of an earlier use, then hands the recorder over to the engine, which replaces
// the hooks it had. The caller has to install a CGandlerLibext again before quitting.
void InstallRecordingLibext() {
    sCalls.clear();
    WKGandler::sShared.SetWKLibExtendedFunctions(std::make_unique<RecordingLibext>());
}

// A menu's items as texts: a command or item id, "|" for a separator, ">" and the title for a
// sub-menu.
std::vector<std::string> Rows(const juce::PopupMenu& menu) {
    // The separator is tested first, then the sub-menu, and only a plain item is written as its
    // id. A sub-menu's own rows are not included: they need a call of their own on the menu that
    // SubMenu returns.
    std::vector<std::string> rows;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const juce::PopupMenu::Item& item = it.getItem();
        if (item.isSeparator) {
            rows.push_back("|");
        } else if (item.subMenu != nullptr) {
            rows.push_back(std::string(">").append(item.text.toStdString()));
        } else {
            rows.push_back(std::to_string(item.itemID));
        }
    }
    return rows;
}

// Lets the expected rows be written as plain literals and compared as one vector, so a wrong
// order, a missing row and an extra row all fail the same check. No text may be null.
std::vector<std::string> Ids(std::initializer_list<const char*> texts) {
    return std::vector<std::string>(texts.begin(), texts.end());
}

// Looks at the top level only and compares the whole title. The pointer belongs to the menu passed
// in, so callers keep that menu in a local variable for as long as they use the result; null means
// no sub-menu has that title.
const juce::PopupMenu* SubMenu(const juce::PopupMenu& menu, const juce::String& title) {
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        if (it.getItem().subMenu != nullptr && it.getItem().text == title) {
            return it.getItem().subMenu.get();
        }
    }
    return nullptr;
}

// Asks the bar for the menu at each call, so the result shows the state of that moment and an
// earlier copy doesn't follow later changes. A name the bar doesn't have gives index -1, for which
// an empty menu is expected.
juce::PopupMenu MenuNamed(const juce::String& name) {
    CCommonMenuBar* bar = CApplication::sShared->GetAppMenuBar();
    const juce::StringArray names = bar->getMenuBarNames();
    return bar->getMenuForIndex(names.indexOf(name), name);
}

// The cases append file names directly to the result, so it has to end with a separator. They use
// index 11 for the folder that the Home command opens and 16 for the folder whose files become the
// template entries.
std::string StandardFolder(unsigned int index) {
    return WKLibEnv::GetStandardPath(index).String().c_str();
}

// A program named xdg-open first in PATH that writes its argument count and arguments, one a
// line, to a file, and exits with the status given.
class FakeOpener {
public:
    // Writes the script, makes it executable and puts its folder in front of PATH. From then until
    // the destructor runs, a program started by the name xdg-open is this one, so the object has
    // to live around the command being tested.
    explicit FakeOpener(int status = 0) {
        const std::string folder = fFolder.MakeFolder("bin");
        fRecord = fFolder / "opened.txt";
        const std::string script = folder + "xdg-open";
        // The first echo overwrites the record and the later ones append to it, so the file holds
        // the last run only. A run with the single argument /a b writes two lines, "1" and "/a b";
        // split at the blank, it would write three lines starting with "2".
        std::ofstream(script) << "#!/bin/sh\necho \"$#\" > '" << fRecord << "'\n"
                              << "for a in \"$@\"; do echo \"$a\" >> '" << fRecord << "'; done\n"
                              << "exit " << status << "\n";
        // Without the execute permission the search through PATH would pass over the script and
        // could reach the system's real opener.
        chmod(script.c_str(), 0755);
        fOldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
        // The old folders stay behind the new one, so other programs are still found.
        setenv("PATH", (folder + ":" + fOldPath).c_str(), 1);
    }
    ~FakeOpener() { setenv("PATH", fOldPath.c_str(), 1); }
    // A copy would put PATH back a second time, at the end of its own life, so copying is ruled
    // out.
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;

    // The lines written by the last run; empty when it never ran.
    std::vector<std::string> Lines() const {
        // A record that doesn't exist leaves the stream unreadable, so the loop body never runs
        // and the result is empty.
        std::vector<std::string> lines;
        std::ifstream in(fRecord);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Removing a record that isn't there is no error, so this can be called before the first run.
    void Forget() const { fs::remove(fRecord); }

private:
    // Holds both the script's folder and the record, and is declared first because the constructor
    // builds the other paths from it.
    TestFolder fFolder;
    std::string fRecord;
    std::string fOldPath;
};

// Hands the key to the window's peer, as the keyboard would.
bool PressKey(juce::Component& window, const juce::KeyPress& key) {
    // Going through the peer takes the key along JUCE's usual route, with the focused component
    // and its parents. A window without a peer gets the key directly. The result tells whether
    // something used the key.
    juce::ComponentPeer* peer = window.getPeer();
    return peer != nullptr ? peer->handleKeyPress(key) : window.keyPressed(key);
}

// Counts the pixels of the rectangle that stand out from its corner pixel (text on a plain
// background).
int InkPixels(const juce::Image& image, juce::Rectangle<int> area) {
    // The sample is taken one pixel in from the corner, so that a line along the edge isn't
    // mistaken for the background. The difference counts in both directions, for dark text on
    // light and light on dark: on a background of 0.9 a pixel of 0.5 counts, and one of 0.7
    // doesn't.
    const juce::Colour background = image.getPixelAt(area.getX() + 1, area.getY() + 1);
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y) {
        for (int x = area.getX(); x < area.getRight(); ++x) {
            const juce::Colour c = image.getPixelAt(x, y);
            if (std::abs(c.getPerceivedBrightness() - background.getPerceivedBrightness()) > 0.3f) {
                ++count;
            }
        }
    }
    return count;
}

TEST(AppMenus, TheMainWindowShowsItsBarWithTheEightMenus) {
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    CAppMainWindow* window = harness.App().GetMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isOnDesktop());
    EXPECT_TRUE(window->isUsingNativeTitleBar());
    EXPECT_EQ(window->getName(), "Zonoscribe");
    EXPECT_EQ(harness.App().GetAppMenuBar(), window->GetMenuBar());
    EXPECT_EQ(window->GetMenuBar()->GetWindow(), window);
    const juce::Rectangle<int> work =
        juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_EQ(window->getScreenPosition(), work.getTopLeft());

    juce::Component* bar = window->getMenuBarComponent();
    ASSERT_NE(bar, nullptr);
    // Lets the message loop run for a while before the snapshot, so that pending layout and paint
    // work is done.
    harness.RunLoop(100);
    const juce::Image picture = window->createComponentSnapshot(window->getLocalBounds());
    const std::string path = SaveScreenshotPicture(picture, "app_main_window");
    SCOPED_TRACE(path);
    // Each of the eight items has its rectangle inside the window and text drawn in it.
    const juce::StringArray names = window->GetMenuBar()->getMenuBarNames();
    ASSERT_EQ(names.size(), 8);
    ASSERT_EQ(bar->getNumChildComponents(), 8);
    int right = 0;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(names[i]);
        // An item's bounds are relative to the bar, while the picture covers the whole window, so
        // the bar's position is added.
        const juce::Rectangle<int> item =
            bar->getChildComponent(i)->getBounds() + bar->getPosition();
        EXPECT_EQ(item.getWidth(), window->getLookAndFeel().getMenuBarItemWidth(
                                       *static_cast<juce::MenuBarComponent*>(bar), i, names[i]));
        // An item may touch the one before it but not overlap it: if one ends at x 40, the next
        // has to start at 40 or later.
        EXPECT_GE(item.getX(), right);
        right = item.getRight();
        // Stops the case here, because counting pixels only makes sense for a rectangle that lies
        // inside the picture.
        ASSERT_TRUE(window->getLocalBounds().contains(item));
        EXPECT_GT(InkPixels(picture, item), 20);
    }
    // The hint under the bar is drawn too.
    EXPECT_GT(InkPixels(picture, window->getLocalBounds().withTop(bar->getBottom())), 50);
    EXPECT_TRUE(harness.Quit());
}

TEST(AppMenus, CtrlNAndCtrlOReachTheirCommandsUnlessSilent) {
    PrepareHarnessFolders();
    std::vector<juce::File> files;
    for (const char* name : {"one.zks", "two.zks", "three.zks"}) {
        const std::string path = TestRoot() + name;
        ASSERT_TRUE(WriteScoreInChild(path, ""));
        files.emplace_back(path);
    }
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    CAppMainWindow& window = *harness.App().GetMainWindow();
    // A reference to the manager's own list, not a copy, so every size read below is the current
    // one.
    const auto& documents = WKDocumentMgr::sShared.Documents();

    // Silence is tried first, while nothing is open and nothing has been asked, so any effect of
    // the two keys would show as a document or a question.
    harness.App().SetCommandManagerSilent(true);
    PressKey(window, juce::KeyPress('n', kCmd, 0));
    PressKey(window, juce::KeyPress('o', kCmd, 0));
    EXPECT_TRUE(documents.empty());
    EXPECT_TRUE(harness.Responder().Questions().empty());
    harness.App().SetCommandManagerSilent(false);

    EXPECT_TRUE(PressKey(window, juce::KeyPress('n', kCmd, 0)));
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(std::string(documents[0]->Name().c_str()), "Untitled 1");

    // Cancelling is tried before answering: the count has to stay at 1, which shows that the three
    // documents added later come from the chosen files.
    harness.Responder().Cancel(QuestionKind::kOpenFiles);
    EXPECT_TRUE(PressKey(window, juce::KeyPress('o', kCmd, 0)));
    EXPECT_EQ(documents.size(), 1u);
    ASSERT_EQ(harness.Responder().Questions().size(), 1u);
    EXPECT_EQ(harness.Responder().Last().title, "Open Document(s)");
    EXPECT_EQ(harness.Responder().Last().extensions, juce::StringArray({"zkl", "zks"}));
    EXPECT_TRUE(harness.Responder().Last().multiple);

    harness.Responder().AnswerOpenFiles({files[0], files[1], files[2]});
    EXPECT_TRUE(PressKey(window, juce::KeyPress('o', kCmd, 0)));
    // The untitled document and the three files make four.
    ASSERT_EQ(documents.size(), 4u);
    for (const juce::File& file : files) {
        EXPECT_NE(harness.App().FindDocumentByPath(ZKFilePath(JC2ZKString(file.getFullPathName()))),
                  nullptr)
            << file.getFullPathName();
    }
    EXPECT_TRUE(harness.Quit());
}

TEST(AppMenus, TheCloseButtonWithNothingOpenQuits) {
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    // Makes sure that the stop request found after the click was caused by the click.
    ASSERT_FALSE(juce::MessageManager::getInstance()->hasStopMessageBeenSent());
    harness.App().GetMainWindow()->closeButtonPressed();
    EXPECT_TRUE(juce::MessageManager::getInstance()->hasStopMessageBeenSent());
    // What JUCE runs once the loop has stopped: the main window goes with the rest.
    harness.Shutdown();
    EXPECT_EQ(harness.App().GetMainWindow(), nullptr);
    EXPECT_EQ(harness.App().GetAppMenuBar(), nullptr);
}

// The ids the application's target offers, whatever the documents.
bool OfferedByApp(int id) {
    // A list written out by hand, independent of the application's own table, so that the two are
    // checked against each other. A command that becomes available without a document needs its id
    // here as well; any other id, such as 8215, is expected to be disabled in the main window.
    switch (id) {
        case 8195:
        case 8196:
        case 8197:
        case 8198:
        case 8199:
        case 8200:
        case 8201:
        case 8202:
        case 8203:
        case 8206:
        case 8208:
        case 8209:
        case 8210:
        case 8211:
        case 8218:
        case 8225:
        case 8226:
        case 8227:
        case 8228:
            return true;
        default:
            return false;
    }
}

TEST(AppTargets, StatesOverIdsSilenceAndDocument) {
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    CAppMainWindow& main = *harness.App().GetMainWindow();
    CDocument* document = harness.NewScoreWithoutSound();
    ASSERT_NE(document, nullptr);
    // Made on the stack for the same document as the window's, so both targets can be asked about
    // each id side by side.
    CDocCommandTarget docTarget(document);
    struct Case {
        bool silent;
        bool modified;
    };
    // The clean document first: a change stays.
    for (const Case c :
         {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "silent " << c.silent << " modified " << c.modified);
        harness.App().SetCommandManagerSilent(c.silent);
        if (c.modified) document->SetModified(2);
        EXPECT_EQ(document->IsModified(), c.modified);
        // Covers 120 ids with both ends included, so ids that neither target offers are checked as
        // well and have to be disabled.
        for (int id = 8193; id <= 8312; ++id) {
            SCOPED_TRACE(id);
            juce::ApplicationCommandInfo appInfo(id);
            main.getCommandInfo(id, appInfo);
            const bool appActive = (appInfo.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
            EXPECT_EQ(appActive, !c.silent && OfferedByApp(id));
            // No console: only the rubrics that show after the start are ticked, the player
            // and the libraries.
            const bool shownRubric = id == CRubrics::kPlayer || id == CRubrics::kLibraries;
            // The tick is compared without regard to silence: a silent command manager disables
            // the commands but leaves the ticks of shown windows alone.
            EXPECT_EQ((appInfo.flags & juce::ApplicationCommandInfo::isTicked) != 0, shownRubric);

            juce::ApplicationCommandInfo docInfo(id);
            docTarget.getCommandInfo(id, docInfo);
            const bool docActive = (docInfo.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
            // The document's target offers all that the application's does and adds 8215, 8217 and
            // 8219 in any state, and 8216 only after a change. Silence overrides the lot: with a
            // changed document, 8216 is active when not silent and disabled when silent.
            bool expected = OfferedByApp(id);
            if (id == 8215 || id == 8217 || id == 8219) expected = true;
            if (id == 8216) expected = c.modified;
            EXPECT_EQ(docActive, !c.silent && expected);
            EXPECT_EQ(docInfo.shortName, appInfo.shortName);
        }
        for (CAppCommandTarget* target : {static_cast<CAppCommandTarget*>(&main),
                                          static_cast<CAppCommandTarget*>(&docTarget)}) {
            // An id above the range in the loop. Both targets still have to fill in a name and
            // disable it, instead of leaving the structure as it came.
            juce::ApplicationCommandInfo unknown(8400);
            target->getCommandInfo(8400, unknown);
            EXPECT_EQ(unknown.shortName, "<Unknown Command #8400>");
            EXPECT_NE(unknown.flags & juce::ApplicationCommandInfo::isDisabled, 0);
        }
    }
    harness.App().SetCommandManagerSilent(false);
    // The menus ask the chain of the active window, which the Score's window becomes only once
    // the display's activation event is handled: a loaded display delivers it late, and another
    // program's window on a shared display may take the focus back, so it is asked for again.
    CDocWindow& window = *document->GetDocWindow();
    ASSERT_TRUE(harness.WaitFor("the new Score's window to be the active one", [&] {
        // The focus may be on a child of the window, which counts too. It is asked for only while
        // it is missing, so a window that already has it isn't disturbed at each poll.
        if (!window.hasKeyboardFocus(true)) window.grabKeyboardFocus();
        return juce::TopLevelWindow::getActiveTopLevelWindow() ==
               static_cast<juce::TopLevelWindow*>(&window);
    }));
    // What the menus show goes through the same states: Save is offered with the change, and
    // the shortcut is written JUCE's way.
    const juce::PopupMenu file = MenuNamed("File");
    const JCPopupMenu& items = static_cast<const JCPopupMenu&>(file);
    ASSERT_NE(items.findItemByID(8208), nullptr);
    EXPECT_TRUE(items.findItemByID(8208)->isEnabled);
    EXPECT_EQ(items.findItemByID(8208)->text, "New Zonogram");
    EXPECT_TRUE(items.findItemByID(8199)->isEnabled);
    // The Score's layer view offers its export.
    EXPECT_TRUE(items.findItemByID(8220)->isEnabled);
    EXPECT_TRUE(harness.Quit(0));
}

TEST(AppTargets, PerformReachesTheDesignedOperation) {
    // Created before the application starts, so that no command of this case can reach the real
    // desktop opener.
    FakeOpener opener;
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    InstallRecordingLibext();
    CAppMainWindow& main = *harness.App().GetMainWindow();
    // One row is a command with all its expected effects. An empty call, question or opened text
    // means that the effect must not happen, while an empty log text is simply not checked.
    struct Case {
        int id;
        bool handled;
        const char* call;      // what the engine asked of the application, or ""
        const char* log;       // a line of the command log, or ""
        const char* question;  // the title of the open panel, "alert", or ""
        const char* opened;    // the one argument the desktop's program got, or ""
    };
    // Going through juce::File drops the separator at the end of the folder's path, which gives
    // the form that the opener is expected to receive. The string stays in this variable because
    // the table below keeps only a pointer to its characters.
    const std::string home =
        juce::File(juce::String(StandardFolder(11))).getFullPathName().toStdString();
    const std::string web = CApplication::GetWebSiteAddress().toStdString();
    const Case cases[] = {
        {8195, true, "", "", "alert", ""},
        {8196, true, "", "", "", home.c_str()},
        {8197, true, "", "", "", web.c_str()},
        {8198, true, "", "", "", web.c_str()},
        {8206, true, "quit 4096", "# Application Quit.", "", ""},
        {8208, true, "new 2 28", "Document Score New", "", ""},
        {8209, true, "new 1 16", "Document Library New", "", ""},
        {8210, true, "", "", "Open Templates(s)", ""},
        {8211, true, "", "", "Open Document(s)", ""},
        {8218, true, "", "", "Import Document(s)", ""},
        {8212, true, "", "", "", ""},
        {8199, true, "", "", "Zonoscribe Preferences", ""},
        {8200, true, "", "", "Zonoscribe Preferences", ""},
        {8201, true, "", "", "", ""},
        // The rubrics' toggles: without rubric windows they change nothing visible.
        {8225, true, "", "", "", ""},
        {8229, false, "", "", "", ""},
        {8400, false, "", "", "", ""},
    };
    // The silent pass comes first and must leave nothing behind: no engine call, no question and
    // no opened address. The second pass then starts from an untouched state.
    for (const bool silent : {true, false}) {
        harness.App().SetCommandManagerSilent(silent);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.id << (silent ? " silent" : ""));
            sCalls.clear();
            // Without this, a command that opens nothing would be judged by the record of the
            // command before it.
            opener.Forget();
            harness.TakeLog();
            // The list of questions keeps growing over the whole case, so each command is judged
            // by how much it adds: one question or none.
            const size_t asked = harness.Responder().Questions().size();
            const std::string question = c.question;
            if (!silent && question == "alert")
                harness.Responder().AnswerAlert(kJCAlertFirstButton);
            if (!silent && question.ends_with("Preferences")) {
                // The dialog is closed with the result 0 as soon as it comes up, which lets the
                // preferences command return.
                harness.Responder().AnswerDialog([](juce::Component&) { return 0; });
            } else if (!silent && !question.empty() && question != "alert") {
                harness.Responder().Cancel(QuestionKind::kOpenFiles);
            }
            // The result is true only for a known command outside silence, so 8229 and 8400 give
            // false in both passes and 8208 gives true in the second one only.
            EXPECT_EQ(main.perform(juce::ApplicationCommandTarget::InvocationInfo(c.id)),
                      c.handled && !silent);
            if (silent) {
                EXPECT_TRUE(sCalls.empty());
                EXPECT_EQ(harness.Responder().Questions().size(), asked);
                EXPECT_TRUE(opener.Lines().empty());
                continue;
            }
            // Compares the whole record, so a second or an unexpected engine call fails too. For
            // 8208 it has to be exactly "new 2 28", and for 8195 nothing at all.
            EXPECT_EQ(sCalls, std::string(c.call).empty() ? std::vector<std::string>{}
                                                          : std::vector<std::string>{c.call});
            if (!std::string(c.log).empty()) {
                EXPECT_TRUE(harness.Logged(c.log));
            }
            if (question.empty()) {
                EXPECT_EQ(harness.Responder().Questions().size(), asked);
            } else {
                ASSERT_EQ(harness.Responder().Questions().size(), asked + 1);
                if (question == "alert") {
                    EXPECT_TRUE(harness.Responder().Last().message.startsWith("Zonoscribe 3.9.1b"));
                } else {
                    EXPECT_EQ(harness.Responder().Last().title, juce::String(question));
                }
            }
            if (std::string(c.opened).empty()) {
                EXPECT_TRUE(opener.Lines().empty());
            } else {
                // The leading "1" is the argument count: the folder or address has to arrive as
                // one argument, even with blanks in it.
                EXPECT_EQ(opener.Lines(), Ids({"1", c.opened}));
            }
        }
    }
    harness.App().SetCommandManagerSilent(false);
    // The silent pass asked nothing, so the first question of the case is the alert of 8195, the
    // first row of the table.
    EXPECT_EQ(harness.Responder().Questions()[0].kind, QuestionKind::kAlert);

    // The document's own commands go to the engine with its document.
    const auto& documents = WKDocumentMgr::sShared.Documents();
    // The recorder passes new documents on to its base class, so the commands 8208 and 8209 above
    // have left documents to work with.
    ASSERT_FALSE(documents.empty());
    WKDocument* document = documents.back();
    // Copied now, because the expected log lines need the name up to the close command, which is
    // the last of the loop.
    const std::string name = document->Name().c_str();
    CDocCommandTarget target(document);
    struct DocCase {
        int id;
        const char* log;
        const char* call;
    };
    // The order matters: 8215 closes the document that the target refers to, so it has to stay at
    // the end.
    const DocCase docCases[] = {
        {8216, " Save", ""},
        {8217, " SaveAs:\"#DIALOG#\"", ""},
        {8219, " ExportAsXML:\"#DIALOG#\"", ""},
        {8208, "Document Score New", "new 2 28"},
        {8215, " Close", ""},
    };
    for (const DocCase& c : docCases) {
        SCOPED_TRACE(c.id);
        sCalls.clear();
        harness.TakeLog();
        EXPECT_TRUE(target.perform(juce::ApplicationCommandTarget::InvocationInfo(c.id)));
        // The command for a new document isn't logged under the current one. The others start with
        // its name: for a document called A, 8216 has to log Document:"A" Save.
        const std::string log = c.id == 8208 ? c.log : "Document:\"" + name + "\"" + c.log;
        EXPECT_TRUE(harness.Logged(log)) << log;
        if (std::string(c.call).empty()) {
            EXPECT_TRUE(sCalls.empty());
        } else {
            EXPECT_EQ(sCalls, Ids({c.call}));
        }
    }
    ASSERT_FALSE(documents.empty());
    // The first target's document was closed by the loop, so this one is made for a document that
    // is still open.
    CDocCommandTarget live(documents.back());
    const size_t open = documents.size();
    harness.App().SetCommandManagerSilent(true);
    for (const int id : {8215, 8216, 8217, 8219, 8208}) {
        EXPECT_FALSE(live.perform(juce::ApplicationCommandTarget::InvocationInfo(id))) << id;
    }
    // An unchanged count shows that under silence 8215 closed nothing and 8208 created nothing.
    EXPECT_EQ(documents.size(), open);
    harness.App().SetCommandManagerSilent(false);
    // Puts the application's own hooks back, since with the recorder in place every quit would be
    // refused.
    WKGandler::sShared.SetWKLibExtendedFunctions(std::make_unique<CGandlerLibext>());
    EXPECT_TRUE(harness.Quit(0));
}

TEST(AppMenus, MenusInOrderWithTheirSeparators) {
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    struct Menu {
        const char* name;
        std::vector<std::string> rows;
    };
    // The rows are given in full and in order, separators included, so moving, adding or removing
    // a menu entry means changing this table. An id may stand in more than one menu: 8254 is in
    // both Library and Score.
    const Menu menus[] = {
        {"File",
         Ids({"8208", "8209", "8210", "8211", ">Open Recent", "|",    "8215", "8216", "8217",
              "|",    "8222", "8223", "|",    "8220",         "8221", "8219", "8218", "|",
              "8224", "8199", "|",    "8206"})},
        {"Edit", Ids({"8229", "8230", "|", "8231", "8232", "8233", "8234", "|", "8235", "8236",
                      "8237", "8238", "8239", "|", "8304", "8305", "|", "8306", "8307"})},
        {"View", Ids({"8257", "8258", ">Split In Several Panels", "8259", "|", "8245", "8246",
                      "8247", "8248", "8251", "|", "8261", "8262", "8263"})},
        {"Library", Ids({"8275", "|", "8254"})},
        {"Score", Ids({"8276", "8277", "8278", "|", "8266", "8267", "8268", "|", "8254", "8255",
                       "8256", "|", "8286", "8265", "|", ">Full Screen"})},
        {"Tools", Ids({"8282", "8281", "8283", "8280", "|", "8284", "|", "8241", "8242", "|",
                       "8243", "8244", "|", ">Align"})},
        {"Window", Ids({"8201", "8225", "8226", "8227", "8228"})},
        {"Help", Ids({"8195", "8196", "8197", "8198"})},
    };
    for (const Menu& menu : menus) {
        EXPECT_EQ(Rows(MenuNamed(menu.name)), menu.rows) << menu.name;
    }
    EXPECT_TRUE(Rows(MenuNamed("Nothing")).empty());
    const juce::PopupMenu view = MenuNamed("View");
    // The table above sees only the title of a sub-menu, so the contents of the three fixed ones
    // are compared separately from here on.
    ASSERT_NE(SubMenu(view, "Split In Several Panels"), nullptr);
    EXPECT_EQ(
        Rows(*SubMenu(view, "Split In Several Panels")),
        Ids({"12310", "12311", "12312", "12313", "12314", "12315", "12316", "12317", "12318"}));
    const juce::PopupMenu score = MenuNamed("Score");
    ASSERT_NE(SubMenu(score, "Full Screen"), nullptr);
    EXPECT_EQ(Rows(*SubMenu(score, "Full Screen")), Ids({"8270", "8271", "8272", "8273", "8274"}));
    const juce::PopupMenu tools = MenuNamed("Tools");
    ASSERT_NE(SubMenu(tools, "Align"), nullptr);
    EXPECT_EQ(Rows(*SubMenu(tools, "Align")),
              Ids({"8298", "8299", "8300", "|", "8301", "8302", "8303"}));
    // Without templates, the single command with "..." after its text.
    const juce::PopupMenu file = MenuNamed("File");
    const juce::PopupMenu::Item* zemplate =
        static_cast<const JCPopupMenu&>(file).findItemByID(8210);
    ASSERT_NE(zemplate, nullptr);
    EXPECT_EQ(zemplate->text, "New From Template...");
    EXPECT_TRUE(zemplate->isEnabled);
    // The shortcut shown is the command's own.
    const juce::PopupMenu::Item* open = static_cast<const JCPopupMenu&>(file).findItemByID(8211);
    ASSERT_NE(open, nullptr);
    EXPECT_NE(open->commandManager, nullptr);
    EXPECT_TRUE(harness.Quit());
}

TEST(AppMenus, RecentFilesTemplatesAndWindows) {
    PrepareHarnessFolders();
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    InstallRecordingLibext();
    CCommonMenuBar& bar = *harness.App().GetAppMenuBar();

    // Recent files: every file deleted leaves an empty sub-menu without "Clear Menu".
    TestFolder folder;
    const std::string a = folder.WriteFile("a.zks", "a");
    const std::string b = folder.WriteFile("b.zks", "b");
    // Sets the list directly, without opening the files, whose contents are no real documents.
    CMenuBarHelpers::SetMenuRecentFiles({juce::String(a), juce::String(b)});
    {
        const juce::PopupMenu file = MenuNamed("File");
        const juce::PopupMenu* recent = SubMenu(file, "Open Recent");
        ASSERT_NE(recent, nullptr);
        // A recent file's id is 12288 plus its position, so the two files get 12288 and 12289. The
        // separator and 8213, which clears the list, follow them.
        EXPECT_EQ(Rows(*recent), Ids({"12288", "12289", "|", "8213"}));
    }
    fs::remove(a);
    fs::remove(b);
    {
        const juce::PopupMenu file = MenuNamed("File");
        const juce::PopupMenu* recent = SubMenu(file, "Open Recent");
        ASSERT_NE(recent, nullptr);
        EXPECT_TRUE(Rows(*recent).empty());
    }
    // Choosing entry 1 opens that file by the open command (which then fails: it is gone).
    harness.TakeLog();
    // The list still holds both names, although the menu no longer shows files that are gone.
    // 12289 minus 12288 gives position 1, which is b.zks; the check for a.zks catches a result
    // that is off by one.
    bar.menuItemSelected(12289, 0);
    EXPECT_TRUE(harness.Logged("Document Open:\"b.zks\""));
    EXPECT_FALSE(harness.Logged("Document Open:\"a.zks\""));
    harness.TakeLog();
    // 12297 stands for position 9, beyond the two entries, and has to be ignored.
    bar.menuItemSelected(12297, 0);
    EXPECT_FALSE(harness.Logged("Document Open"));
    bar.menuItemSelected(8213, 0);
    EXPECT_EQ(CMenuBarHelpers::GetNumberOfRecentFiles(), 0);

    // Templates: 60 files written in reverse order; the first 50 by name, then "More...".
    const std::string templates = StandardFolder(16);
    // Writing them from the last to the first makes it unlikely that the order found on disk
    // passes for a sorted one. The two-digit numbers make the order by name the same as the order
    // by number.
    for (int i = 59; i >= 0; --i) {
        std::ofstream(templates + juce::String::formatted("Tpl%02d.zks", i).toStdString()) << i;
    }
    // Lies in the same folder but isn't a document, so it must not take a row.
    std::ofstream(templates + "notes.txt") << "not a template";
    {
        const juce::PopupMenu file = MenuNamed("File");
        const juce::PopupMenu* sub = SubMenu(file, "New From Template");
        ASSERT_NE(sub, nullptr);
        std::vector<std::string> rows;
        std::vector<std::string> texts;
        for (juce::PopupMenu::MenuItemIterator it(*sub); it.next();) {
            texts.push_back(it.getItem().text.toStdString());
        }
        rows = Rows(*sub);
        // Fifty templates, a separator and the "More..." entry. The template ids run from 12332 to
        // 12381, and the names are shown without their extension.
        ASSERT_EQ(rows.size(), 52u);
        for (int i = 0; i < 50; ++i) {
            EXPECT_EQ(rows[static_cast<size_t>(i)], std::to_string(12332 + i));
            EXPECT_EQ(texts[static_cast<size_t>(i)],
                      juce::String::formatted("Tpl%02d", i).toStdString());
        }
        EXPECT_EQ(rows[50], "|");
        EXPECT_EQ(rows[51], "8210");
        EXPECT_EQ(texts[51], "More...");
        EXPECT_EQ(static_cast<const JCPopupMenu&>(file).findItemByID(8210)->text, "More...");
    }
    harness.TakeLog();
    // Position 7 has to lead to Tpl07.zks: the position in the menu and the list behind it must
    // agree.
    bar.menuItemSelected(12332 + 7, 0);
    EXPECT_TRUE(harness.Logged("Document Template Open:\"Tpl07.zks\""));

    // Windows: twelve listed, ten shown after a separator; choosing one brings it up.
    std::vector<std::unique_ptr<juce::DocumentWindow>> windows;
    for (int i = 0; i < 12; ++i) {
        windows.push_back(std::make_unique<juce::DocumentWindow>("Window " + juce::String(i),
                                                                 juce::Colours::grey, 0, true));
        windows.back()->setBounds(100, 100, 200, 100);
        CMenuBarHelpers::AddToMenuWindows(windows.back().get());
    }
    // Adding a window that is already listed must change nothing, so the count stays at 12.
    CMenuBarHelpers::AddToMenuWindows(windows[0].get());
    EXPECT_EQ(CMenuBarHelpers::GetNumberOfMenuWindows(), 12);
    {
        const juce::PopupMenu menu = MenuNamed("Window");
        const std::vector<std::string> rows = Rows(menu);
        // Five commands, one separator and ten windows make 16 rows: the last two of the twelve
        // windows are listed but not shown.
        ASSERT_EQ(rows.size(), 5u + 1u + 10u);
        EXPECT_EQ(rows[5], "|");
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(rows[static_cast<size_t>(6 + i)], std::to_string(12299 + i));
        // A window's id is 12299 plus its position, so 12301 is position 2, the window named
        // "Window 2".
        const juce::PopupMenu::Item* third =
            static_cast<const JCPopupMenu&>(menu).findItemByID(12301);
        ASSERT_NE(third, nullptr);
        EXPECT_EQ(third->text, "Window 2");
    }
    EXPECT_FALSE(windows[2]->isVisible());
    bar.menuItemSelected(12301, 0);
    EXPECT_TRUE(windows[2]->isVisible());
    // The neighbour has to stay hidden, which catches an id that is off by one.
    EXPECT_FALSE(windows[3]->isVisible());
    // The windows leave the menu's list before the vector destroys them, so the list keeps no
    // pointer to a deleted window.
    for (auto& window : windows) CMenuBarHelpers::RemoveFromMenuWindows(window.get());
    EXPECT_EQ(CMenuBarHelpers::GetNumberOfMenuWindows(), 0);
    // With no window left the separator goes too, and only the five commands remain.
    EXPECT_EQ(Rows(MenuNamed("Window")).size(), 5u);
    WKGandler::sShared.SetWKLibExtendedFunctions(std::make_unique<CGandlerLibext>());
    EXPECT_TRUE(harness.Quit());
}

// A recent file or a template whose name the kernel can't hold opens nothing, not even the file
// that a stand-in for its name would give, and is told as the system shows it.
TEST(AppMenus, ARecentFileOrTemplateWhoseNameCantBeHeldIsToldNotReplaced) {
    PrepareHarnessFolders();
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    InstallRecordingLibext();
    CCommonMenuBar& bar = *harness.App().GetAppMenuBar();
    TestFolder folder;
    // The files that "?" stand-ins would name.
    folder.WriteFile("??.zks", "another");
    const std::string templates = StandardFolder(16);
    std::ofstream(templates + "Tpl?.zks") << "another";
    const std::string japanese = folder / "\xE6\x97\xA5\xE6\x9C\xAC.zks";
    std::ofstream(japanese) << "document";
    std::ofstream(templates + "Tpl\xE9.zks") << "template";
    CMenuBarHelpers::SetMenuRecentFiles({juce::String::fromUTF8(japanese.c_str())});
    // Two answers for the two refusals to come, one for the recent file and one for the template.
    harness.Responder().AnswerAlert(kJCAlertFirstButton).AnswerAlert(kJCAlertFirstButton);
    harness.TakeLog();
    bar.menuItemSelected(12288, 0);
    // The open command must not even be logged: the name is refused before the command gets to
    // run, and the error -898 is logged in its place.
    EXPECT_FALSE(harness.Logged("Document Open"));
    EXPECT_TRUE(harness.Logged("-898"));
    ASSERT_EQ(harness.Responder().Questions().size(), 1u);
    EXPECT_EQ(harness.Responder().Last().message,
              "The file \"" + juce::String::fromUTF8(japanese.c_str()) +
                  "\" can't be opened: its name holds bytes that are not UTF-8 or characters that "
                  "Zonoscribe cannot keep in its documents.\n\nRename the file, or open another "
                  "one.");
    // The templates as the menu lists them: "Tpl?" first, then the one that is not UTF-8.
    MenuNamed("File");
    ASSERT_EQ(CMenuBarHelpers::GetNumberOfZemplates(), 2);
    harness.TakeLog();
    // Position 1 is the template that can't be named. The message shows its unreadable byte as
    // "?", but the file that really has that name stays closed.
    bar.menuItemSelected(12332 + 1, 0);
    EXPECT_FALSE(harness.Logged("Document Template Open"));
    ASSERT_EQ(harness.Responder().Questions().size(), 2u);
    EXPECT_TRUE(harness.Responder().Last().message.startsWith(
        juce::String::fromUTF8(("The file \"" + templates + "Tpl?.zks\" can't be opened").c_str())));
    // The counterpart: a real "?" in a file name is allowed, so the template at position 0 opens
    // as usual.
    bar.menuItemSelected(12332, 0);
    EXPECT_TRUE(harness.Logged("Document Template Open:\"Tpl?.zks\""));
    WKGandler::sShared.SetWKLibExtendedFunctions(std::make_unique<CGandlerLibext>());
    EXPECT_TRUE(harness.Quit());
}

TEST(AppCommands, AboutBoxAndHome) {
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    harness.Responder().AnswerAlert(kJCAlertFirstButton);
    CApplication::DoCmd_ApplicationShowAbout();
    ASSERT_EQ(harness.Responder().Questions().size(), 1u);
    const juce::String text = harness.Responder().Last().message;
    EXPECT_FALSE(harness.Responder().Last().critical);
    EXPECT_TRUE(
        text.startsWith("Zonoscribe 3.9.1b\n64 bits Application / 64 bits Audio Treatments\n"))
        << text;
    EXPECT_TRUE(text.contains("JUCE 7.0.5"));
    EXPECT_TRUE(text.contains("\nThird Party Libraries\n"));
    EXPECT_FALSE(text.contains("Guido"));
    const ZKStringArray& extensions = WKSoundFileReader::GetRecognizedFileExtensions();
    ASSERT_FALSE(extensions.empty());
    // Builds the expected end of the text from the sound reader's own list, so a new format needs
    // no change here. With the two extensions wav and aif it would read "2 Recognized Sound File's
    // Extensions / wav / aif /" and a line break.
    juce::String tail = "\n\n" + juce::String(static_cast<int>(extensions.size())) +
                        " Recognized Sound File's Extensions /";
    for (const ZKString& extension : extensions) tail << " " << ZK2JCString(extension) << " /";
    tail << "\n";
    EXPECT_TRUE(text.endsWith(tail)) << text;

    // Home: the product folder is the desktop program's one argument, blanks and all.
    {
        FakeOpener opener;
        CApplication::DoCmd_ApplicationShowAppHome();
        const std::string home =
            juce::File(juce::String(StandardFolder(11))).getFullPathName().toStdString();
        EXPECT_EQ(opener.Lines(), Ids({"1", home.c_str()}));
    }
    // A program that fails, and a missing folder, both bring the warning.
    const char* warning = "Cant find the application's folder and its documentation !";
    {
        // The opener runs and is given its argument, hence the two recorded lines, but exits with
        // 3. The exit status alone has to bring the warning.
        FakeOpener failing(3);
        harness.Responder().AnswerAlert(kJCAlertFirstButton);
        CApplication::DoCmd_ApplicationShowAppHome();
        EXPECT_EQ(harness.Responder().Last().message, warning);
        EXPECT_EQ(failing.Lines().size(), 2u);
    }
    {
        FakeOpener opener;
        // The path ends with a separator, so its parent path is the folder itself: /x/Home/ gives
        // /x/Home, which is renamed to /x/Home-moved for the length of the command.
        const fs::path home = StandardFolder(11);
        const fs::path moved = home.parent_path().string() + "-moved";
        fs::rename(home.parent_path(), moved);
        harness.Responder().AnswerAlert(kJCAlertFirstButton);
        CApplication::DoCmd_ApplicationShowAppHome();
        fs::rename(moved, home.parent_path());
        EXPECT_EQ(harness.Responder().Last().message, warning);
        EXPECT_TRUE(harness.Responder().Last().critical);
        // With the folder missing, the desktop's program must not be started at all.
        EXPECT_TRUE(opener.Lines().empty());
    }
    // The about box and the two warnings make three; the successful Home command asked nothing.
    EXPECT_EQ(harness.Responder().Questions().size(), 3u);
    EXPECT_TRUE(harness.Quit());
}

TEST(AppCommands, EngineServices) {
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    // The services are called directly on an object of the case's own, so what they return can be
    // checked without an engine command in between.
    CGandlerLibext libext;
    // Id 3 succeeds without asking anything, while an id without a dialog returns -1, also without
    // a question.
    EXPECT_EQ(libext.DoDialogStandard(3), 0);
    for (const int id : {5, 0, -1}) EXPECT_EQ(libext.DoDialogStandard(id), -1) << id;
    EXPECT_TRUE(harness.Responder().Questions().empty());
    // The preferences, the audio set-up and the loaded sounds: their windows.
    for (const int id : {1, 2}) {
        harness.Responder().AnswerDialog([](juce::Component&) { return 0; });
        EXPECT_EQ(libext.DoDialogStandard(id), 0) << id;
        EXPECT_EQ(harness.Responder().Last().title, "Zonoscribe Preferences");
    }
    // Unlike ids 1 and 2 this one needs no queued answer: its window is shown and the call
    // returns.
    EXPECT_EQ(libext.DoDialogStandard(4), 0);
    ASSERT_NE(GetWindowProviders(), nullptr);
    EXPECT_TRUE(GetWindowProviders()->isVisible());

    // Takes accented letters into the kernel's string type, and the checks on the message follow
    // them back out, so a loss in either direction would show.
    const ZKString accented = JC2ZKString(juce::String::fromUTF8("Caf\xc3\xa9 cr\xc3\xa9\xc3\xa9"));
    const juce::String expected = juce::String::fromUTF8("Caf\xc3\xa9 cr\xc3\xa9\xc3\xa9");
    // The answers are used in the order they were queued: the second button, Cancel, gives false
    // to the first call, and the first button, Ok, gives true to the next.
    harness.Responder().AnswerAlert(kJCAlertSecondButton).AnswerAlert(kJCAlertFirstButton);
    EXPECT_FALSE(libext.DoAlertOkCancel(accented));
    EXPECT_EQ(harness.Responder().Last().message, expected);
    EXPECT_EQ(harness.Responder().Last().buttons, juce::StringArray({"Ok", "Cancel"}));
    EXPECT_EQ(harness.Responder().Last().title, "Zonoscribe");
    EXPECT_TRUE(libext.DoAlertOkCancel(accented));
    harness.Responder().AnswerAlert(kJCAlertFirstButton);
    libext.DoAlertMessage(accented);
    EXPECT_EQ(harness.Responder().Last().message, expected);

    TestFolder folder;
    const std::string chosen = folder / "chosen.zks";
    ZKFilePath path(folder / "start.zks");
    // One chosen file and then one cancelled panel, for the two calls that follow.
    harness.Responder().AnswerSaveFile(juce::File(chosen)).Cancel(QuestionKind::kSaveFile);
    EXPECT_TRUE(libext.DoDialogSaveFile(&path, ZKString("Save Document"), ZKString("zkl;zks"),
                                        harness.App().GetMainWindow()));
    EXPECT_EQ(std::string(path.String().c_str()), chosen);
    EXPECT_EQ(harness.Responder().Last().title, "Save Document");
    EXPECT_FALSE(
        libext.DoDialogSaveFile(&path, ZKString("Save Document"), ZKString("zkl"), nullptr));
    // A cancelled save panel keeps the path it was given, unlike the open panel further down,
    // which empties its list.
    EXPECT_EQ(std::string(path.String().c_str()), chosen);

    const std::string one = folder.WriteFile("one.wav", "x");
    const std::string two = folder.WriteFile("two.wav", "x");
    ZKFilePathArray paths;
    // An entry from before the call, which has to be replaced: the result holds two paths, not
    // three.
    paths.push_back(ZKFilePath("/kept.wav"));
    harness.Responder().AnswerOpenFiles({juce::File(one), juce::File(two)});
    EXPECT_TRUE(libext.DoDialogOpenSoundFiles(&paths, ZKString("Load Sounds"), true));
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(std::string(paths[0].String().c_str()), one);
    EXPECT_EQ(std::string(paths[1].String().c_str()), two);
    EXPECT_TRUE(harness.Responder().Last().multiple);
    harness.Responder().Cancel(QuestionKind::kOpenFiles);
    EXPECT_FALSE(libext.DoDialogOpenSoundFiles(&paths, ZKString("Load Sounds"), false));
    // A cancelled panel leaves the list empty, as the open panels do.
    EXPECT_TRUE(paths.empty());

    // A quit refused while a component is modal tells the engine so.
    juce::Component modal;
    modal.setBounds(0, 0, 10, 10);
    // Makes the component modal without taking the keyboard focus; being modal is enough for the
    // quit to be refused.
    modal.enterModalState(false);
    bool refused = false;
    // The return value stays 0 even when the quit is refused, so a caller has to look at the flag
    // to learn the outcome.
    EXPECT_EQ(libext.DoApplicationQuit(0x1000, &refused), 0);
    EXPECT_TRUE(refused);
    // Modality has to end here, or the harness's own quit at the end of the case would meet the
    // same refusal.
    modal.exitModalState(0);
    // The caller gets the document as a bare pointer and gives it up with Delete(), before the
    // application stops.
    WKDocument* bare = libext.DoDocumentNew(2, 28);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->DocumentType(), 2u);
    bare->Delete();
    EXPECT_TRUE(harness.Quit());
}

TEST(AppConsole, EntersTheWindowMenuWhileShownAndTakesCtrlQ) {
    PrepareHarnessFolders();
    WriteHarnessPrefs("", true);
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    WriteHarnessPrefs("");
    ASSERT_TRUE(harness.WaitUntilStarted());
    CUtilWindowConsole* console = CApplication::GetConsoleWindow();
    ASSERT_NE(console, nullptr);
    CAppMainWindow& main = *harness.App().GetMainWindow();
    // Builds the Window menu anew at each call. The lower limit on the id accepts only window
    // entries, which start at 12299, so a command that bears the same text doesn't count.
    const auto consoleListed = [&] {
        const juce::PopupMenu menu = MenuNamed("Window");
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
            if (it.getItem().text == console->getName() && it.getItem().itemID >= 12299)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(console->isVisible());
    EXPECT_TRUE(consoleListed());
    EXPECT_EQ(Rows(MenuNamed("Window")),
              Ids({"8201", "8225", "8226", "8227", "8228", "|", "8202", "8203", "|", "12299"}));
    // Ends with the console hidden, which the next step relies on: the same command then has to
    // show it. The command stays enabled in both states, and only its tick follows the visibility.
    for (const bool shown : {true, false}) {
        console->setVisible(shown);
        juce::ApplicationCommandInfo info(8202);
        main.getCommandInfo(8202, info);
        EXPECT_EQ((info.flags & juce::ApplicationCommandInfo::isTicked) != 0, shown);
        EXPECT_EQ(info.flags & juce::ApplicationCommandInfo::isDisabled, 0);
    }
    // The command shows and hides it; Escape pressed in it hides it.
    main.perform(juce::ApplicationCommandTarget::InvocationInfo(8202));
    EXPECT_TRUE(console->isVisible());
    EXPECT_TRUE(consoleListed());
    EXPECT_TRUE(PressKey(*console, juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(console->isVisible());
    EXPECT_FALSE(consoleListed());
    // The hidden console loses its window entry and the separator before it, but 8202 and 8203
    // stay, because the console still exists and can be shown again.
    EXPECT_EQ(Rows(MenuNamed("Window")),
              Ids({"8201", "8225", "8226", "8227", "8228", "|", "8202", "8203"}));
    main.perform(juce::ApplicationCommandTarget::InvocationInfo(8202));
    EXPECT_TRUE(console->isVisible());
    main.perform(juce::ApplicationCommandTarget::InvocationInfo(8203));
    // The command 8203 empties the console's text; the window itself was shown just before and is
    // not closed by it.
    EXPECT_TRUE(console->GetTextEditor().isEmpty());

    // Ctrl+Q pressed in the console reaches the quit command, which quits (nothing is open).
    harness.TakeLog();
    EXPECT_TRUE(PressKey(*console, juce::KeyPress('q', kCmd, 0)));
    EXPECT_TRUE(harness.Logged("# Application Quit."));
    EXPECT_TRUE(juce::MessageManager::getInstance()->hasStopMessageBeenSent());
    // The key has already asked the message loop to stop, so only the shutdown remains to be run,
    // without another quit.
    harness.Shutdown();
}

TEST(AppCommands, TheAboutBoxOnScreenFitsTheDisplay) {
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    // Takes the place of the scripted responder, so that the about box really comes up as a JUCE
    // window that can be measured and drawn.
    JCJuceResponder juceResponder(false);
    JCSetResponder(&juceResponder);
    std::string screenshot;
    juce::Rectangle<int> bounds;
    juce::Image picture;
    int buttonTop = 0;
    // Has to be posted before the about command, which returns only after the box is closed. The
    // bounds and the picture are taken in the callback because the box is gone afterwards.
    PostKeyToModal(juce::KeyPress(juce::KeyPress::returnKey), 5000, [&](juce::Component& alert) {
        bounds = alert.getScreenBounds();
        picture = alert.createComponentSnapshot(alert.getLocalBounds());
        screenshot = SaveScreenshotPicture(picture, "app_about_box");
        // Starts from the full height and goes up to the top of the highest button, so the
        // button's label is left out when the text is searched.
        buttonTop = alert.getHeight();
        for (juce::Component* child : alert.getChildren()) {
            if (dynamic_cast<juce::Button*>(child) != nullptr)
                buttonTop = std::min(buttonTop, child->getY());
        }
    });
    CApplication::DoCmd_ApplicationShowAbout();
    // Puts the scripted responder back at once, since the other one is a local object and must not
    // stay installed when the case ends.
    JCSetResponder(&harness.Responder());
    // An empty name means that the callback never ran, in which case the bounds and the picture
    // would be empty too.
    ASSERT_FALSE(screenshot.empty());
    SCOPED_TRACE(screenshot);
    const juce::Rectangle<int> screen =
        juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_TRUE(screen.contains(bounds)) << bounds.toString() << " in " << screen.toString();
    // Every line of text, the long list of sound extensions too, ends inside the box's text
    // area, 10 pixels in from its border.
    int rightmost = -1;
    int rightmostRow = -1;
    // Finds the dark pixel furthest to the right over all the rows. Each row is searched from the
    // right and only down to the best column so far: after a hit at x 350, the later rows look at
    // 351 and beyond. The outermost pixels are left out, so a dark border isn't taken for text.
    for (int y = 1; y < buttonTop; ++y) {
        for (int x = picture.getWidth() - 2; x > rightmost; --x) {
            if (picture.getPixelAt(x, y).getBrightness() < 0.4f) {
                rightmost = x;
                rightmostRow = y;
                break;
            }
        }
    }
    // A picture with no dark pixel would pass the next check without showing any text, so the case
    // stops here.
    ASSERT_GE(rightmost, 0);
    // For a picture 400 pixels wide, the last dark pixel may stand at x 389 at most.
    EXPECT_LT(rightmost, picture.getWidth() - 10) << "text at row " << rightmostRow << " reaches x "
                                                  << rightmost << " of " << picture.getWidth();
    EXPECT_TRUE(harness.Quit());
}

}  // namespace
