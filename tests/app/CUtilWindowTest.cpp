// Utility windows (hiding keys, the manager that deletes them) and the console.
#include "app/CUtilWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "GuiTestSupport.h"
#include "app/CAppLookAndFeel.h"
#include "app/CUtilWindowConsole.h"
#include "widgets/idle/JCIdlingCenter.h"
#include "widgets/windows/JCWindowPlacement.h"

namespace {

// Counts the visibility calls that reach the content. JUCE makes this call for a component's own
// visibility, not for that of its parent, so the count follows the window only if the window
// passes the change on.
class VisibilityWatcher : public juce::Component {
public:
    void visibilityChanged() override { ++fCalls; }
    int fCalls = 0;
};

TEST(UtilWindow, EscapeAndCtrlWHideTheWindowAndOtherKeysPass) {
    struct Case {
        juce::KeyPress key;
        bool hides;
    };
    const juce::ModifierKeys none;
    const juce::ModifierKeys command(juce::ModifierKeys::commandModifier);
    // The modifiers must match exactly: Shift with Escape, or Shift added to the command key and
    // W, is left alone. The case of the letter's key code does not matter. The command modifier is
    // Ctrl on Windows and Linux and Cmd on macOS.
    const Case cases[] = {
        {juce::KeyPress(juce::KeyPress::escapeKey, none, 0), true},
        {juce::KeyPress('W', command, 'w'), true},
        {juce::KeyPress('w', command, 'w'), true},
        {juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), false},
        {juce::KeyPress('W', command.withFlags(juce::ModifierKeys::shiftModifier), 'W'), false},
        {juce::KeyPress('W', juce::ModifierKeys::altModifier, 'w'), false},
        {juce::KeyPress('w', none, 'w'), false},
        {juce::KeyPress('Q', command, 'q'), false},
        {juce::KeyPress(juce::KeyPress::returnKey, none, 0), false},
    };
    CUtilWindow window("keys", false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.getTextDescription());
        // Shown again for each key, since a key that hides leaves the window hidden for the next
        // case.
        window.Show(true);
        ASSERT_TRUE(window.isVisible());
        // The result tells JUCE whether the key was used; false lets it travel on to other
        // handlers.
        EXPECT_EQ(window.keyPressed(c.key), c.hides);
        EXPECT_EQ(window.isVisible(), !c.hides);
    }
    // The close button hides too; the window stays.
    window.Show(true);
    window.closeButtonPressed();
    EXPECT_FALSE(window.isVisible());
    // Hiding does not take the window off the manager's list, so Terminate would still find it.
    EXPECT_TRUE(CUtilWindowMgr::sShared.HasWindow(&window));
}

TEST(UtilWindow, ContentWindowsAreCentredAndTellTheirContent) {
    auto* content = new VisibilityWatcher;
    CUtilWindow window(content, "content", 300, 200, true);
    EXPECT_EQ(window.getContentComponent(), content);
    // The size given to the constructor is that of the content, without the title bar.
    EXPECT_EQ(content->getWidth(), 300);
    EXPECT_EQ(content->getHeight(), 200);
    EXPECT_TRUE(window.isResizable());
    EXPECT_EQ(window.getBackgroundColour(), juce::Colours::lightgrey);
    EXPECT_TRUE(window.isUsingNativeTitleBar());
    EXPECT_TRUE(window.isOnDesktop());
    const juce::Rectangle<int> screen =
        juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // Halving whole pixels can put the two centres one pixel apart.
    EXPECT_LE(std::abs(window.getBounds().getCentreX() - screen.getCentreX()), 1);

    // Building the window may already have called the content, so the test looks for a rise from
    // here and not for a fixed count.
    const int before = content->fCalls;
    window.Show(true);
    PumpMessages(50);
    EXPECT_TRUE(window.isShowing());
    EXPECT_GT(content->fCalls, before);
    const int shown = content->fCalls;
    window.Show(false);
    EXPECT_GT(content->fCalls, shown);
    EXPECT_FALSE(window.isVisible());
}

TEST(UtilWindow, TheManagerListsEachWindowOnceAndTerminateDeletesThemAll) {
    // The manager is shared by the whole program, so a window left by an earlier test would upset
    // each count below.
    ASSERT_EQ(CUtilWindowMgr::sShared.GetWindowCount(), 0);
    // A SafePointer turns null when its component is deleted, which is how the test sees what
    // Terminate did. The constructor puts the window on the list; nothing here adds it by hand.
    juce::Component::SafePointer<CUtilWindow> a(new CUtilWindow("a", false));
    juce::Component::SafePointer<CUtilWindow> b(
        new CUtilWindow(new juce::Component, "b", 200, 100, true));
    juce::Component::SafePointer<CUtilWindow> c(new CUtilWindow("c", true));
    c->Show(true);
    EXPECT_EQ(CUtilWindowMgr::sShared.GetWindowCount(), 3);
    // Adding a window twice must not list it twice, or Terminate would delete it twice.
    CUtilWindowMgr::sShared.AddWindow(a.getComponent());
    EXPECT_EQ(CUtilWindowMgr::sShared.GetWindowCount(), 3);
    // A window deleted on its own leaves the list.
    delete b.getComponent();
    // 3 - 1 = 2. If b stayed listed, Terminate would later delete a window that is already gone.
    EXPECT_EQ(CUtilWindowMgr::sShared.GetWindowCount(), 2);
    EXPECT_FALSE(CUtilWindowMgr::sShared.HasWindow(b.getComponent()));

    CUtilWindowMgr::sShared.Terminate();
    EXPECT_EQ(a.getComponent(), nullptr);
    EXPECT_EQ(c.getComponent(), nullptr);
    EXPECT_EQ(CUtilWindowMgr::sShared.GetWindowCount(), 0);
    // A second call finds an empty list and does nothing.
    CUtilWindowMgr::sShared.Terminate();
}

class Console : public testing::Test {
protected:
    void SetUp() override {
        // Set before the console is built and taken back only after it is deleted, so the console
        // has the program's look for its whole life.
        juce::LookAndFeel::setDefaultLookAndFeel(&CAppLookAndFeelGetDefault());
        fConsole = new CUtilWindowConsole;
    }
    void TearDown() override {
        // Deletes the console, which the manager lists from its construction on; the fixture must
        // not delete it as well.
        CUtilWindowMgr::sShared.Terminate();
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }
    // Reads the editor alone, so worker lines that still wait in the text stack are not in it.
    juce::String Text() const { return fConsole->GetTextEditor().getText(); }
    // Joins the thread before returning. The line is then already logged, and the order of several
    // calls is fixed without any waiting.
    static void LogFromWorker(CUtilWindowConsole* console, const std::string& text) {
        std::thread worker([console, text] { console->LogMessage(text.c_str()); });
        worker.join();
    }

    CUtilWindowConsole* fConsole = nullptr;
};

TEST_F(Console, IsAReadOnlyTextSizedFromTheScreenAndShown) {
    EXPECT_EQ(fConsole->getName(), "Zonoscribe Console");
    EXPECT_TRUE(fConsole->isVisible());
    EXPECT_TRUE(fConsole->isResizable());
    // Worker lines reach the editor through the idle pass, so without this registration they would
    // stay in the stack.
    EXPECT_TRUE(fConsole->isIdlingRegistered());
    EXPECT_TRUE(CUtilWindowMgr::sShared.HasWindow(fConsole));
    juce::TextEditor& editor = fConsole->GetTextEditor();
    EXPECT_EQ(fConsole->getContentComponent(), &editor);
    EXPECT_TRUE(editor.isReadOnly());
    EXPECT_FALSE(editor.isCaretVisible());
    EXPECT_TRUE(editor.isMultiLine());
    EXPECT_FALSE(editor.getReturnKeyStartsNewLine());
    EXPECT_TRUE(editor.areScrollbarsShown());
    EXPECT_EQ(editor.getFont().getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_EQ(editor.getFont().getHeight(), 12.0f);
    EXPECT_EQ(editor.findColour(juce::TextEditor::outlineColourId),
              juce::Colours::black.withAlpha(0.8f));
    // 0.35 of the work area, at least 400 × 200 with the title bar, in the bottom right corner
    // that the rubric windows' column (252 pixels inside the 10-pixel margins) leaves; the window
    // is its content (native title bar).
    const juce::Rectangle<int> area =
        juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // On a work area of 1366 × 728 the width is 478 and the total height 254, both cut to whole
    // pixels. On one 1024 wide, 358 is too little and 400 is used.
    const int width = std::max(400, static_cast<int>(area.getWidth() * 0.35));
    const int total = std::max(200, static_cast<int>(area.getHeight() * 0.35));
    // The title bar's height is added to the top and taken from the height, so the two cancel at
    // the lower edge, which stays 10 pixels above the end of the work area. With a width of 1366
    // the left edge is 1366 - 272 - 478 = 616.
    EXPECT_EQ(fConsole->getBounds(),
              juce::Rectangle<int>(area.getRight() - 10 - 252 - 10 - width,
                                   area.getBottom() - 10 - total + kJCTitleBarHeight, width,
                                   total - kJCTitleBarHeight));
    EXPECT_TRUE(area.contains(fConsole->getBounds()));
    // A line longer than the window wraps onto several.
    fConsole->LogMessage(std::string(400, 'w').c_str());
    // The 400 characters hold no line end, so only wrapping can make the text taller than three
    // lines of 12 pixels.
    EXPECT_GT(editor.getTextHeight(), 3 * static_cast<int>(editor.getFont().getHeight()));
}

TEST_F(Console, MainThreadLinesShowAtOnceAndWorkerLinesAtTheNextIdlePass) {
    fConsole->LogMessage("main one\n");
    // Empty and null messages are accepted and add nothing.
    fConsole->LogMessage("");
    fConsole->LogMessage(nullptr);
    EXPECT_EQ(Text(), "main one\n");

    LogFromWorker(fConsole, "worker one\n");
    LogFromWorker(fConsole, "worker two\n");
    // JUCE components belong to the main thread, so a worker's line only waits in the stack until
    // that thread fetches it.
    EXPECT_EQ(Text(), "main one\n");
    // Runs the idle pass by hand, so the test does not depend on a timer.
    JCIdlingCenter::sShared.doGlobalIdling();
    EXPECT_EQ(Text(), "main one\nworker one\nworker two\n");
    // What was shown has left the stack, or the next pass would show it again.
    EXPECT_TRUE(fConsole->GetTextStack().IsEmpty());

    // A main-thread line shows what waits first, so the order logged is kept.
    LogFromWorker(fConsole, "worker three\n");
    fConsole->LogMessage("main two\n");
    EXPECT_EQ(Text(), "main one\nworker one\nworker two\nworker three\nmain two\n");

    // Mac Roman text becomes the same characters in the editor.
    fConsole->LogMessage("caf\x8e\n");
    EXPECT_TRUE(Text().endsWith(juce::String(juce::CharPointer_UTF8("caf\xc3\xa9\n"))));

    fConsole->Clear();
    EXPECT_EQ(Text(), "");
}

TEST_F(Console, AWorkerLineThatCannotFitIsNeverShown) {
    // Texts of words and lines, as log lines are; the last byte a line end.
    const auto text = [](size_t length) {
        std::string words;
        // The test for the line end comes first because both can hold: 79 % 80 is 79 and 79 % 8 is
        // 7. Stopping at length - 1 leaves room for the last line end.
        while (words.size() < length - 1)
            words += words.size() % 80 == 79 ? '\n' : (words.size() % 8 == 7 ? ' ' : 'y');
        return words + "\n";
    };
    // The two lengths lie on either side of the limit: 32,718 bytes still fit and one more does
    // not.
    const std::string tooLong = text(32719);
    const std::string longest = text(32718);
    ASSERT_EQ(tooLong.size(), 32719u);
    ASSERT_EQ(longest.size(), 32718u);
    LogFromWorker(fConsole, tooLong);
    JCIdlingCenter::sShared.doGlobalIdling();
    // A line that is too long is dropped whole, not cut to fit.
    EXPECT_EQ(Text(), "");
    // The refused line must leave the stack usable, so this one goes through the same console.
    LogFromWorker(fConsole, longest);
    JCIdlingCenter::sShared.doGlobalIdling();
    EXPECT_EQ(Text().length(), 32718);
}

TEST_F(Console, KeepsTheMostRecentTextBelowFiftyThousandCharacters) {
    // 49,950 characters: lines of 50 numbered ones.
    juce::String text;
    // Each line has 6 digits, 43 dashes and a line end, 50 characters; 999 of them make 49,950.
    for (int i = 0; i < 999; ++i)
        text << juce::String(i).paddedLeft('0', 6) << juce::String::repeatedString("-", 43) << "\n";
    ASSERT_EQ(text.length(), 49950);
    // Logged from the main thread, so the limit on a worker's line does not apply to this much
    // longer text.
    fConsole->LogMessage(text.toRawUTF8());
    EXPECT_EQ(fConsole->GetTextEditor().getTotalNumChars(), 49950);

    const std::string line = std::string(99, 'z').append("\n");
    fConsole->LogMessage(line.c_str());
    const juce::String after = Text();
    EXPECT_EQ(after.length(), 49950 - 25000 + 100);
    EXPECT_EQ(after, text.substring(25000) + juce::String(line));
}

TEST_F(Console, HidesOnEscapeAndLooksReadable) {
    for (int i = 0; i < 12; ++i) {
        fConsole->LogMessage(
            juce::String("# Line " + juce::String(i) + ": the console shows the program's log\n")
                .toRawUTF8());
    }
    PumpMessages(100);
    const juce::Image shot = Snapshot(*fConsole);
    SaveScreenshot(shot, "app_console_unit");
    // The text is drawn dark on the editor's light background near the top left.
    float darkest = 1.0f;
    // Starts two pixels in, because the editor's outline is nearly black and could pass for text.
    for (int y = 2; y < 20; ++y) {
        for (int x = 2; x < 120; ++x)
            darkest = std::min(darkest, PixelAt(shot, x, y).getBrightness());
    }
    EXPECT_LT(darkest, 0.4f);

    EXPECT_TRUE(fConsole->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(fConsole->isVisible());
    // Escape only hid the console, so the same window can be shown again.
    fConsole->Show(true);
    EXPECT_TRUE(fConsole->isVisible());
}

}  // namespace
