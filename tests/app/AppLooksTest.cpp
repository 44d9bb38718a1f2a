// The application's pictures, splash screen and console at start-up, in the harness: one case a
// process.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/CAppResources.h"
#include "app/CAppSplashScreen.h"
#include "app/CApplication.h"
#include "app/CUtilWindow.h"
#include "app/CUtilWindowConsole.h"
#include "app/rubrics/CRubricWindow.h"
#include "app/rubrics/CRubrics.h"
#include "kernel/system/ZKLog.h"
#include "tests/app/AppHarness.h"
#include "widgets/windows/JCWindowPlacement.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMissingResource = "-895";

int LinesWith(const std::vector<std::string>& lines, const std::string& text) {
    int count = 0;
    for (const std::string& line : lines) count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

std::string SaveScreenshotPicture(juce::Component& component, const std::string& name) {
    const juce::Image image = component.createComponentSnapshot(component.getLocalBounds());
    const juce::File folder(ZONO_SCREENSHOT_DIR);
    folder.createDirectory();
    const juce::File file = folder.getChildFile(juce::String(name) + ".png");
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    EXPECT_TRUE(stream.openedOk() && png.writeImageToStream(image, stream)) << name;
    return file.getFullPathName().toStdString();
}

TEST(AppLooks, EveryPictureAndTheSplashLoadAtStart) {
    AppHarness harness;
    harness.KeepSplashScreen();
    ASSERT_EQ(harness.Start(), 0);
    const std::vector<std::string> lines = harness.TakeLog();
    EXPECT_EQ(LinesWith(lines, kMissingResource), 0);
    EXPECT_TRUE(kJCImage_BasicAdd.isValid());
    EXPECT_TRUE(kJCImage_WindBoxSplitterCK.isValid());
    EXPECT_FALSE(kZGImage_LayerStateSymbol1.IsEmpty());
    EXPECT_EQ(kStrMenu_Window, "Window");

    // The splash screen stands centred on the display with the version written at (20, h − 64).
    CAppSplashScreen* splash = CAppSplashScreen::GetShown();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isOnDesktop());
    EXPECT_TRUE(splash->isAlwaysOnTop());
    const int h = splash->getHeight();
    EXPECT_EQ(splash->GetVersionLabel().getText(), "Version 3.9.1b");
    EXPECT_EQ(splash->GetVersionLabel().getBounds(), juce::Rectangle<int>(20, h - 64, 240, 24));
    const std::string path = SaveScreenshotPicture(*splash, "app_splash_screen");
    // The saved picture holds the version's dark text inside the label's box, on the light
    // background the picture keeps free there.
    const juce::Image saved = juce::ImageFileFormat::loadFrom(juce::File(path));
    ASSERT_TRUE(saved.isValid());
    int dark = 0;
    for (int y = h - 64; y < h - 40; ++y) {
        for (int x = 20; x < 260; ++x) {
            dark += saved.getPixelAt(x, y).getBrightness() < 0.45f ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 40);
    int darkAbove = 0;
    for (int y = h - 100; y < h - 80; ++y) {
        for (int x = 20; x < 260; ++x) {
            darkAbove += saved.getPixelAt(x, y).getBrightness() < 0.45f ? 1 : 0;
        }
    }
    EXPECT_EQ(darkAbove, 0);

    EXPECT_TRUE(harness.Quit());
    // Released at the stop, the splash screen deleted with it.
    EXPECT_FALSE(kJCImage_BasicAdd.isValid());
    EXPECT_TRUE(kZGImage_LayerStateSymbol1.IsEmpty());
    EXPECT_EQ(CAppSplashScreen::GetShown(), nullptr);
}

TEST(AppLooks, AMissingPictureIsLoggedOnceAndTheStartGoesOn) {
    PrepareHarnessFolders();
    ASSERT_TRUE(fs::remove(HarnessResourcesFolder() + "BtmBasicAdd.png"));
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    EXPECT_TRUE(harness.App().IsStarted());
    const std::vector<std::string> lines = harness.TakeLog();
    EXPECT_EQ(LinesWith(lines, kMissingResource), 1);
    EXPECT_EQ(LinesWith(lines, "Can't find resource \"BtmBasicAdd.png\""), 1);
    EXPECT_FALSE(kJCImage_BasicAdd.isValid());
    EXPECT_TRUE(kJCImage_BasicRemove.isValid());
    EXPECT_TRUE(harness.Quit());
}

TEST(AppLooks, WithoutTheConsolePreferenceThereIsNoConsole) {
    PrepareHarnessFolders();
    WriteHarnessPrefs("", false);
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    harness.Tick();
    EXPECT_FALSE(CApplication::HasConsoleWindow());
    EXPECT_FALSE(CApplication::IsConsoleVisible());
    EXPECT_EQ(CApplication::GetConsoleWindow(), nullptr);
    EXPECT_EQ(CUtilWindowMgr::sShared.GetWindowCount(), 0);
    EXPECT_TRUE(harness.Quit());
}

// The console shows the start's lines, a worker's line logged before the plug-ins are loaded
// (at the next idle pass), and is deleted at the stop.
TEST(AppLooks, TheConsoleShowsTheStartAndAWorkersLine) {
    PrepareHarnessFolders();
    WriteHarnessPrefs("", true);
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(CApplication::HasConsoleWindow());
    EXPECT_TRUE(CApplication::IsConsoleVisible());
    CUtilWindowConsole* console = CApplication::GetConsoleWindow();
    ASSERT_NE(console, nullptr);
    EXPECT_TRUE(CUtilWindowMgr::sShared.HasWindow(console));
    EXPECT_EQ(console->getName(), "Zonoscribe Console");

    std::thread worker([] { ZKLog("# A worker's line before the plug-ins\n"); });
    worker.join();
    const juce::String before = console->GetTextEditor().getText();
    EXPECT_TRUE(before.contains("Linux ")) << before;
    EXPECT_TRUE(before.contains("# GRAPHICS: Main Screen Display-Scale:")) << before;
    EXPECT_FALSE(before.contains("A worker's line"));
    EXPECT_FALSE(console->GetTextStack().IsEmpty());

    // The fourth tick loads the plug-ins, the fifth runs the first idle pass.
    harness.Tick(4);
    ASSERT_TRUE(harness.App().IsStarted());
    harness.Tick(1);
    const juce::String after = console->GetTextEditor().getText();
    EXPECT_TRUE(after.contains("# A worker's line before the plug-ins\n")) << after;
    EXPECT_LT(after.indexOf("# GRAPHICS: Main Screen Display-Scale:"),
              after.indexOf("# A worker's line"));
    EXPECT_TRUE(console->GetTextStack().IsEmpty());

    // From then on the kernel passes the main thread's lines only.
    std::thread late([] { ZKLog("# A worker's line after the plug-ins\n"); });
    late.join();
    harness.Tick(1);
    EXPECT_FALSE(console->GetTextEditor().getText().contains("after the plug-ins"));

    // Drawn where a person would see it: the lines readable in the window's text.
    harness.RunLoop(100);
    SaveScreenshotPicture(*console, "app_console");

    juce::Component::SafePointer<juce::Component> watched(console);
    EXPECT_TRUE(harness.Quit());
    EXPECT_FALSE(CApplication::HasConsoleWindow());
    EXPECT_EQ(watched.getComponent(), nullptr);
    EXPECT_EQ(CUtilWindowMgr::sShared.GetWindowCount(), 0);
}

// The console shown at the start stands whole on the display and clear of both rubric windows,
// which are always on top: none of its lines hides under them.
TEST(AppLooks, TheConsoleStandsClearOfTheRubricWindowsOnTheDisplay) {
    PrepareHarnessFolders();
    WriteHarnessPrefs("", true);
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    CUtilWindowConsole* console = CApplication::GetConsoleWindow();
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(console->isVisible());
    // The player's window and the libraries' window, both shown by the start.
    ASSERT_EQ(CRubrics::sShared.GetOwnedWindowCount(), 2);

    // Each window with the title bar that the window manager puts above its content.
    const auto frame = [](const juce::Component& window) {
        const juce::Rectangle<int> content = window.getScreenBounds();
        return content.withTop(content.getY() - kJCTitleBarHeight);
    };
    const juce::Rectangle<int> area =
        juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_TRUE(area.contains(frame(*console))) << frame(*console).toString();
    for (int i = 0; i < CRubrics::sShared.GetOwnedWindowCount(); ++i) {
        const CRubricWindow* rubrics = CRubrics::sShared.GetOwnedWindow(i);
        SCOPED_TRACE(rubrics->getName());
        EXPECT_TRUE(rubrics->isVisible());
        EXPECT_FALSE(frame(*rubrics).intersects(frame(*console)))
            << frame(*rubrics).toString() << " covers " << frame(*console).toString();
    }
    const juce::File screen =
        juce::File(ZONO_SCREENSHOT_DIR).getChildFile("app_console_beside_rubrics.png");
    ASSERT_TRUE(juce::File(ZONO_SCREENSHOT_DIR).createDirectory().wasOk());
    EXPECT_TRUE(CApplication::SaveScreenshot(screen));
    EXPECT_TRUE(harness.Quit());
}

// A thread that logs while the stop deletes the console (the log procedure runs on any thread
// until the plug-ins are loaded): its lines never reach the window being deleted, and once the
// console is gone they are dropped.
TEST(AppLooks, TheConsoleGoesSafelyWhileAnotherThreadLogs) {
    PrepareHarnessFolders();
    WriteHarnessPrefs("", true);
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    CUtilWindowConsole* console = CApplication::GetConsoleWindow();
    ASSERT_NE(console, nullptr);

    std::atomic<bool> stop{false};
    std::atomic<long> logged{0};
    std::thread worker([&] {
        while (!stop.load()) {
            CApplication::LogMessage("# a worker's line while the program stops\n");
            logged.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    });
    // Some of its lines are shown (at the idle passes, once started) before the stop.
    EXPECT_TRUE(harness.WaitFor("a worker's line in the console", [&] {
        return console->GetTextEditor().getText().contains("a worker's line");
    }));
    juce::Component::SafePointer<juce::Component> watched(console);
    const long before = logged.load();
    EXPECT_TRUE(harness.Quit());
    EXPECT_EQ(watched.getComponent(), nullptr);
    EXPECT_FALSE(CApplication::HasConsoleWindow());
    // It goes on logging into the stopped program.
    while (logged.load() < before + 100) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stop.store(true);
    worker.join();
}

}  // namespace
