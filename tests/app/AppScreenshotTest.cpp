// The program itself with --screenshot, out of process, on a document it cannot open: nobody is
// there to answer its alert, so the alert is drawn into the picture and answered, and the program
// ends by itself with a status that says the document did not open.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CAppLookAndFeel.h"
#include "app/CApplication.h"
#include "tests/app/AppHarness.h"
#include "tests/kernel/FileTestSupport.h"
#include "widgets/dialogs/JCResponder.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A run waits this long before it counts as hung: several times what the sanitizer build needs
// on a loaded machine.
constexpr int kHungAfterSeconds = 120;

struct ScreenshotRun {
    bool ended = false;
    int status = -1;
    double seconds = 0.0;
    std::string log;
};

// Runs the program with --screenshot on the document, its log in a file, its user folders the
// test's temporary ones (HOME and the XDG folders of the harness; no application folder of the
// test's, so that it runs from its own, as scripts/run starts it), and waits for its end. A run
// that does not end is killed.
ScreenshotRun RunScreenshot(const std::string& picture, const std::string& document,
                            const std::string& logPath) {
    ScreenshotRun run;
    EnvGuard env({{"ZONOSCRIBE_APP_DIR", nullptr}, {"ZONOSCRIBE_LOG", "stderr"}});
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string program = ZONOSCRIBE_PROGRAM_PATH;
    std::string option = "--screenshot";
    std::string picturePath = picture;
    std::string documentPath = document;
    char* argv[] = {program.data(), option.data(), picturePath.data(), documentPath.data(),
                    nullptr};
    pid_t pid = -1;
    const auto start = std::chrono::steady_clock::now();
    const bool spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!spawned) return run;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(kHungAfterSeconds)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            run.log = ReadFileText(logPath);
            return run;
        }
        usleep(50000);
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.ended = WIFEXITED(status);
    run.status = run.ended ? WEXITSTATUS(status) : -1;
    run.log = ReadFileText(logPath);
    return run;
}

// The message of the alert the log says was drawn and answered; empty when there was none.
juce::String DrawnAlertMessage(const std::string& log) {
    const std::string head = "# Screenshot: alert \"Zonoscribe\" \"";
    const std::string tail = "\", answered Ok";
    const size_t start = log.find(head);
    if (start == std::string::npos) return {};
    const size_t end = log.find(tail, start);
    if (end == std::string::npos) return {};
    return juce::String(log.substr(start + head.size(), end - start - head.size()));
}

// Whether the picture holds the alert's drawing at some place: every pixel the alert paints
// whole is there, each channel within 2.
bool Shows(const juce::Image& picture, const juce::Image& alert) {
    const int w = alert.getWidth();
    const int h = alert.getHeight();
    const auto same = [](juce::Colour a, juce::Colour b) {
        return std::abs(a.getRed() - b.getRed()) <= 2 &&
               std::abs(a.getGreen() - b.getGreen()) <= 2 &&
               std::abs(a.getBlue() - b.getBlue()) <= 2;
    };
    // A few opaque pixels spread over the alert rule most places out at once.
    std::vector<juce::Point<int>> probes;
    for (int y = h / 8; y < h; y += h / 4) {
        for (int x = w / 8; x < w; x += w / 4) {
            if (alert.getPixelAt(x, y).getAlpha() == 255) probes.emplace_back(x, y);
        }
    }
    for (int top = 0; top + h <= picture.getHeight(); ++top) {
        for (int left = 0; left + w <= picture.getWidth(); ++left) {
            bool maybe = true;
            for (const juce::Point<int>& p : probes) {
                if (!same(picture.getPixelAt(left + p.x, top + p.y), alert.getPixelAt(p.x, p.y))) {
                    maybe = false;
                    break;
                }
            }
            if (!maybe) continue;
            bool whole = true;
            for (int y = 0; y < h && whole; ++y) {
                for (int x = 0; x < w && whole; ++x) {
                    const juce::Colour a = alert.getPixelAt(x, y);
                    whole = a.getAlpha() < 255 || same(picture.getPixelAt(left + x, top + y), a);
                }
            }
            if (whole) return true;
        }
    }
    return false;
}

struct ScreenshotCase {
    const char* name;
    const char* file;
    std::function<void(const std::string& path)> make;
    const char* reason;
};

void PrintTo(const ScreenshotCase& c, std::ostream* out) {
    *out << c.name;
}

class AppScreenshot : public ::testing::TestWithParam<ScreenshotCase> {};

TEST_P(AppScreenshot, OfADocumentThatDoesNotOpenShowsTheAlertAndEndsWithAFailure) {
    const ScreenshotCase& c = GetParam();
    PrepareHarnessFolders();
    TestFolder folder;
    const std::string document = folder / c.file;
    c.make(document);
    const std::string picturePath = folder / "screen.png";

    const ScreenshotRun run = RunScreenshot(picturePath, document, folder / "log.txt");
    ASSERT_TRUE(run.ended) << "the program waited for " << kHungAfterSeconds << " s\n" << run.log;
    EXPECT_EQ(run.status, CApplication::kRequestedDocumentFailed) << run.log;
    std::printf("the screenshot run ended after %.1f s\n", run.seconds);

    const juce::String message = DrawnAlertMessage(run.log);
    ASSERT_TRUE(message.startsWith("Failed to open the document \"")) << run.log;
    EXPECT_TRUE(message.contains(c.reason)) << message;
    // As in the program: JUCE knows that it runs an application, and so takes the X server's
    // complaints about atoms that no window manager made as it takes them there.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* {
        return nullptr;
    };
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::Image picture = juce::ImageFileFormat::loadFrom(juce::File(picturePath));
    ASSERT_TRUE(picture.isValid()) << "no picture at " << picturePath;
    const juce::Rectangle<int> screen =
        juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    EXPECT_EQ(picture.getBounds(), screen.withZeroOrigin());
    fs::create_directories(ZONO_SCREENSHOT_DIR);
    fs::copy_file(picturePath,
                  std::string(ZONO_SCREENSHOT_DIR) + "/screenshot_run_" + c.name + ".png",
                  fs::copy_options::overwrite_existing);

    // The same alert, drawn here with the program's looks, is in the picture.
    juce::LookAndFeel::setDefaultLookAndFeel(&CAppLookAndFeelGetDefault());
    JCAlertQuestion question;
    question.title = "Zonoscribe";
    question.message = message;
    question.buttons.add("Ok");
    question.critical = true;
    const std::unique_ptr<juce::AlertWindow> alert = JCJuceResponder::MakeAlertWindow(question);
    const juce::Image drawn = alert->createComponentSnapshot(alert->getLocalBounds());
    EXPECT_TRUE(Shows(picture, drawn)) << message;
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

void WriteNoise(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    juce::Random random(3000);
    for (int i = 0; i < 3000; ++i) out.put(static_cast<char>(random.nextInt(256)));
}

INSTANTIATE_TEST_SUITE_P(
    Documents, AppScreenshot,
    ::testing::Values(
        ScreenshotCase{"Fifo", "pipe", [](const std::string& path) { mkfifo(path.c_str(), 0600); },
                       "It is not a regular file"},
        ScreenshotCase{"Folder", "Scores",
                       [](const std::string& path) { fs::create_directory(path); },
                       "It is a folder"},
        ScreenshotCase{"RandomBytes", "noise.zks", &WriteNoise, "It is not a Zonoscribe Score"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
