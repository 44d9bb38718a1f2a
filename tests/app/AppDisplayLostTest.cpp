// The display going away under the program: the real program on an X server of the case's own,
// a Score open (as it was read, or changed by a key typed into its window), then the server
// ended. The program ends by itself with its own exit code, killed by no signal and with no
// sanitizer report, and its last words say that the display was lost and which Score's changes
// could not be kept.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/CApplication.h"
#include "tests/app/AppHarness.h"
#include "tests/app/OwnDisplay.h"
#include "tests/app/ProgramProcess.h"
#include "tests/kernel/FileTestSupport.h"

// After JUCE's headers, whose names Xlib's macros would change.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// Types the keys together (each pressed in order, then released in reverse) on the display that
// DISPLAY names, over a connection of this call's own, closed before the server goes; false when
// the display cannot make keys.
bool TypeChord(const std::vector<KeySym>& keys) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    int event = 0, error = 0, major = 0, minor = 0;
    const bool typed = XTestQueryExtension(display, &event, &error, &major, &minor) != 0;
    if (typed) {
        std::vector<KeyCode> codes;
        for (const KeySym key : keys) codes.push_back(XKeysymToKeycode(display, key));
        for (const KeyCode code : codes) XTestFakeKeyEvent(display, code, True, CurrentTime);
        for (auto code = codes.rbegin(); code != codes.rend(); ++code)
            XTestFakeKeyEvent(display, *code, False, CurrentTime);
        XSync(display, False);
    }
    XCloseDisplay(display);
    return typed;
}

struct LostDisplay {
    const char* name;
    bool edited;  // a markers layer made by Ctrl+Shift+K before the server ends
};

void PrintTo(const LostDisplay& row, std::ostream* out) {
    *out << row.name;
}

class AppDisplayLost : public ::testing::TestWithParam<LostDisplay> {};

TEST_P(AppDisplayLost, TheProgramEndsWithoutACrashAndSaysWhatIsLost) {
    PrepareHarnessFolders();
    const std::string sound = TestRoot() + "lost-tone.wav";
    const std::string score = TestRoot() + "lost.zks";
    ASSERT_TRUE(WriteToneWav(sound, 2.0));
    ASSERT_TRUE(WriteScoreInChild(score, sound));
    OwnDisplay display(1024, 768);
    ASSERT_TRUE(display.Started()) << display.Failure();

    ProgramProcess program({score});
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.WaitForLog("Document Open:\"lost.zks\"", 120)) << program.Text();
    ASSERT_TRUE(program.WaitForLog("# Ok", 30)) << program.Text();
    if (GetParam().edited) {
        // Typed again while the edit is not logged: a key that comes before the Score's window
        // holds the keyboard is lost, as a person's would be.
        bool edited = false;
        for (int attempt = 0; attempt < 12 && !edited; ++attempt) {
            ASSERT_TRUE(TypeChord({XK_Control_L, XK_Shift_L, XK_k}));
            edited = program.WaitForLog("# Markers Layer New.", 5);
        }
        ASSERT_TRUE(edited) << program.Text();
    }
    display.Stop();

    EXPECT_EQ(program.WaitForExit(60), CApplication::kDisplayLost)
        << "killed by a signal, still running, or ended otherwise:\n"
        << program.Text();
    const std::string& log = program.Text();
    for (const char* report : {"Sanitizer", "runtime error", "SEGV"})
        EXPECT_EQ(log.find(report), std::string::npos) << report << "\n" << log;
    EXPECT_NE(log.find("# The connection to the display"), std::string::npos) << log;
    const std::string lost = "# The unsaved changes of \"lost\" (" + score + ") are lost.";
    EXPECT_EQ(log.find(lost) != std::string::npos, GetParam().edited) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Scores, AppDisplayLost,
    ::testing::Values(LostDisplay{"AsRead", false}, LostDisplay{"Edited", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
