// The shared progress window: its making, its bar's states drawn under the application's look,
// and the sleeps of its simulated progress and waits.
#include "app/JCWindowProgress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "GuiTestSupport.h"
#include "app/CAppLookAndFeel.h"
#include "app/CUtilWindow.h"
#include "widgets/conversions/JCConversions.h"

namespace {

// The seconds each sleep asked for, in order. SetUp empties it, and a case that counts several
// runs empties it before each.
std::vector<double> gSleeps;
// The bar's value at each sleep.
std::vector<double> gValues;

// Stands in for the real delay and returns at once, so no case waits for simulated time. Each call
// adds one entry to both vectors, so the same index means the same sleep once both were cleared
// together; SetUp clears only gSleeps. The value -1.0 marks a sleep without a panel, as no bar
// shows it.
void RecordSleep(double seconds) {
    gSleeps.push_back(seconds);
    const CPanelProgress* panel = JCWindowProgress::Panel();
    gValues.push_back(panel != nullptr ? panel->Bar().getProgressValue() : -1.0);
}

// Gives each case the application's look and the recording delay, and puts both back afterwards.
// The progress window is reached through static functions and would carry its state into the next
// case, so TearDown deletes it, while the look it was drawn with is still the default.
class WindowProgress : public ::testing::Test {
protected:
    void SetUp() override {
        juce::LookAndFeel::setDefaultLookAndFeel(&CAppLookAndFeelGetDefault());
        // The call hands back the procedure it replaces, which TearDown installs again.
        fPreviousDelay = JCSetDelayProc(&RecordSleep);
        gSleeps.clear();
    }
    void TearDown() override {
        // Each case makes its window; none outlives the program's JUCE.
        DeleteWindow();
        JCSetDelayProc(fPreviousDelay);
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }

    // The window deleted as the utility windows' manager deletes it at shut-down.
    static void DeleteWindow() { delete JCWindowProgress::Window(); }

    // The bar as drawn once its timer has caught up with the value.
    static juce::Image BarPicture() {
        PumpMessages(1000);
        // The panel hands out its bar as const, while Snapshot takes a component it may change,
        // hence the cast. A window must have been shown, or there is no panel.
        CPanelProgress* panel = JCWindowProgress::Panel();
        return Snapshot(const_cast<JCProgressBar&>(panel->Bar()));
    }

    // The columns of the bar's middle row that differ from its background.
    static int FilledColumns(const juce::Image& bar) {
        const juce::Colour background =
            JCWindowProgress::Panel()->Bar().findColour(juce::ProgressBar::backgroundColourId);
        int filled = 0;
        // One row is enough to measure the fill's width, and the middle one keeps clear of the top
        // and bottom edges.
        const int y = bar.getHeight() / 2;
        for (int x = 0; x < bar.getWidth(); ++x) {
            const juce::Colour pixel = PixelAt(bar, x, y);
            const int difference = std::abs(pixel.getRed() - background.getRed()) +
                                   std::abs(pixel.getGreen() - background.getGreen()) +
                                   std::abs(pixel.getBlue() - background.getBlue());
            // The channel differences are summed, so slight shading is ignored: 8 in each makes 24
            // and is not counted, 9 in each makes 27 and is.
            if (difference > 24) ++filled;
        }
        return filled;
    }

    JCDelayProc fPreviousDelay = nullptr;
};

TEST_F(WindowProgress, NothingHappensBeforeTheFirstShowOrAfterTheWindowWasDeleted) {
    // Deleting a null window does nothing, so the case begins without a window either way.
    DeleteWindow();
    // Counted after the deletion, so a call below that quietly made a window would change the
    // count.
    const int windows = CUtilWindowMgr::sShared.GetWindowCount();
    JCWindowProgress::Hide();
    JCWindowProgress::SetMessage("lost");
    JCWindowProgress::SetProgress(0.5);
    JCWindowProgress::SetIndeterminate();
    JCWindowProgress::SimulateProgress(1.0);
    JCWindowProgress::SimulateWait(1.0);
    EXPECT_EQ(JCWindowProgress::Window(), nullptr);
    EXPECT_EQ(JCWindowProgress::Panel(), nullptr);
    EXPECT_EQ(CUtilWindowMgr::sShared.GetWindowCount(), windows);
    EXPECT_TRUE(gSleeps.empty());

    // A show after the deletion makes a new window, which the manager lists.
    JCWindowProgress::Show("again", 3);
    ASSERT_NE(JCWindowProgress::Window(), nullptr);
    EXPECT_TRUE(CUtilWindowMgr::sShared.HasWindow(JCWindowProgress::Window()));
    DeleteWindow();
    // The deletion must also clear what the static functions hold, or Panel would return a
    // dangling pointer.
    EXPECT_EQ(JCWindowProgress::Panel(), nullptr);
}

TEST_F(WindowProgress, IsAnAlwaysOnTopWindowOfFixedSizeTitledAfterTheApplication) {
    JCWindowProgress::Show("Exporting Images...", 3);
    CUtilWindow* window = JCWindowProgress::Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getName(), "Zonoscribe Process");
    ASSERT_NE(window->getContentComponent(), nullptr);
    EXPECT_EQ(window->getContentComponent(), JCWindowProgress::Panel());
    EXPECT_EQ(window->getContentComponent()->getWidth(), JCWindowProgress::kWidth);
    EXPECT_EQ(window->getContentComponent()->getHeight(), JCWindowProgress::kHeight);
    EXPECT_EQ(window->getWidth(), 480);
    EXPECT_EQ(window->getHeight(), 110);
    EXPECT_FALSE(window->isResizable());
    EXPECT_TRUE(window->isAlwaysOnTop());
    ASSERT_NE(window->getConstrainer(), nullptr);
    // The minimum equals the window's size while the maximum lies far above it, so it is
    // isResizable, not the constrainer, that shows the size as fixed.
    EXPECT_EQ(window->getConstrainer()->getMinimumWidth(), 480);
    EXPECT_EQ(window->getConstrainer()->getMinimumHeight(), 110);
    EXPECT_EQ(window->getConstrainer()->getMaximumWidth(), 8192);
    EXPECT_EQ(window->getConstrainer()->getMaximumHeight(), 8192);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(JCWindowProgress::Panel()->Message().getText(), "Exporting Images...");

    // The 400 × 110 design widened to 480 pixels: the margins stay, the children stretch.
    const CPanelProgress& panel = *JCWindowProgress::Panel();
    // The width is 480 less two margins of 20, so 440. The heights fill the design unchanged: the
    // message spans 16 to 56, the bar 66 to 86, and 24 pixels remain below.
    EXPECT_EQ(panel.Message().getBounds(), juce::Rectangle<int>(20, 16, 440, 40));
    EXPECT_EQ(panel.Bar().getBounds(), juce::Rectangle<int>(20, 66, 440, 20));

    JCWindowProgress::SetProgress(0.4);
    // The drawn bar follows its value by a timer, so messages run before the picture is taken. The
    // picture is only saved, not checked.
    PumpMessages(800);
    SaveScreenshot(Snapshot(*window), "app_progress_window");

    JCWindowProgress::Hide();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(gSleeps.empty()) << "hiding does not wait";
    // The reference to the panel is still good here, since hiding keeps the window and its
    // content.
    EXPECT_EQ(panel.StartTime(), 0.0);
}

TEST_F(WindowProgress, ASecondShowReusesTheWindowAndClearsItFirst) {
    JCWindowProgress::Show("first", 3);
    CUtilWindow* window = JCWindowProgress::Window();
    JCWindowProgress::SetProgress(0.7);
    // Makes sure that the bar really held a value, so the 0.0 after the second show proves the
    // clearing.
    ASSERT_EQ(JCWindowProgress::Panel()->Bar().getProgressValue(), 0.7);
    JCWindowProgress::Hide();
    JCWindowProgress::Show("second", 0);
    EXPECT_EQ(JCWindowProgress::Window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(JCWindowProgress::Panel()->Message().getText(), "second");
    EXPECT_EQ(JCWindowProgress::Panel()->Bar().getProgressValue(), 0.0);
    JCWindowProgress::SetMessage("third");
    EXPECT_EQ(JCWindowProgress::Panel()->Message().getText(), "third");
}

TEST_F(WindowProgress, AValueAboveTheMaximumIsTheMovingBarOfSetIndeterminate) {
    JCWindowProgress::Show("moving", 3);
    const JCProgressBar& bar = JCWindowProgress::Panel()->Bar();
    JCWindowProgress::SetIndeterminate();
    const double indeterminateValue = bar.getProgressValue();
    const double indeterminateFraction = bar.getDisplayedFraction();
    // An ordinary value first takes the bar out of its moving state, so that 1.5 has to bring it
    // back by itself.
    JCWindowProgress::SetProgress(0.2);
    JCWindowProgress::SetProgress(1.5);
    EXPECT_EQ(bar.getProgressValue(), indeterminateValue);
    EXPECT_EQ(bar.getDisplayedFraction(), indeterminateFraction);
    EXPECT_EQ(bar.getDisplayedFraction(), 1.0);

    // The stripes move: pictures a while apart differ. Their pattern repeats every 600 ms, so
    // the pictures are a tenth of a second apart, and a few are taken in case one gap is a whole
    // number of repeats.
    const juce::Image first = BarPicture();
    SaveScreenshot(first, "app_progress_moving");
    bool differ = false;
    for (int attempt = 0; attempt < 3 && !differ; ++attempt) {
        PumpMessages(110);
        // Taken directly and not through BarPicture, whose own second of pumping would stretch the
        // gap. The loops stop at the first pixel that differs.
        const juce::Image later = Snapshot(const_cast<JCProgressBar&>(bar));
        for (int x = 0; x < first.getWidth() && !differ; ++x) {
            for (int y = 0; y < first.getHeight() && !differ; ++y) {
                differ = first.getPixelAt(x, y) != later.getPixelAt(x, y);
            }
        }
    }
    EXPECT_TRUE(differ);
}

TEST_F(WindowProgress, NegativeValuesEmptyTheBarAndAHalfFillsHalfItsInnerWidth) {
    JCWindowProgress::Show("values", 3);
    const JCProgressBar& bar = JCWindowProgress::Panel()->Bar();
    // NaN compares false with every number, so it can slip through a plain range check; it must
    // empty the bar as -3.0 does. The 0.3 set before each makes the 0.0 a real change.
    for (double value : {-3.0, std::nan("")}) {
        JCWindowProgress::SetProgress(0.3);
        JCWindowProgress::SetProgress(value);
        EXPECT_EQ(bar.getProgressValue(), 0.0);
        EXPECT_EQ(bar.getDisplayedFraction(), 0.0);
    }
    EXPECT_EQ(FilledColumns(BarPicture()), 0);

    JCWindowProgress::SetProgress(0.5);
    EXPECT_EQ(bar.getDisplayedFraction(), 0.5);
    const juce::Image half = BarPicture();
    SaveScreenshot(half, "app_progress_half");
    // Leaves out one column at each side. At the bar's 440 pixels the inner width is 438, so half
    // is 219 and 217 to 221 filled columns pass.
    const int inner = bar.getWidth() - 2;
    EXPECT_NEAR(FilledColumns(half), inner / 2, 2) << "of " << inner;
}

TEST_F(WindowProgress, SimulatedProgressAndWaitsSleepInTwentiethsOfTheirTime) {
    JCWindowProgress::Show("simulated", 3);
    const JCProgressBar& bar = JCWindowProgress::Panel()->Bar();
    // The time asked for, the number of sleeps expected and the length of each.
    struct Case {
        double seconds;
        size_t steps;
        double sleep;
    };
    // Two seconds make 40 sleeps of 0.05. Zero and negative times run as one second, 20 sleeps. A
    // time too short for two such sleeps still gets two, shortened to fit: 0.01 becomes twice
    // 0.005.
    const Case progress[] = {{0.0, 20, 0.05}, {-1.0, 20, 0.05}, {0.01, 2, 0.005}, {2.0, 40, 0.05}};
    for (const Case& c : progress) {
        gSleeps.clear();
        gValues.clear();
        JCWindowProgress::SetProgress(0.0);
        JCWindowProgress::SimulateProgress(c.seconds);
        // Stops the case on a wrong count, since the loop below indexes both vectors up to the
        // expected number.
        ASSERT_EQ(gSleeps.size(), c.steps) << c.seconds;
        for (size_t i = 0; i < c.steps; ++i) {
            EXPECT_DOUBLE_EQ(gSleeps[i], c.sleep) << c.seconds;
            // The bar moves before each sleep, not after: with 40 steps the first sleep sees 1/40,
            // or 0.025, and the last sees 1.0.
            EXPECT_DOUBLE_EQ(gValues[i], static_cast<double>(i + 1) / c.steps) << c.seconds;
        }
        EXPECT_EQ(bar.getProgressValue(), 1.0) << c.seconds;
    }
    // Waits count their sleeps as progress does, 0.3 giving 6 and 0.0 giving 20, but do not
    // shorten them: 0.01 sleeps twice for the full 0.05, 0.1 seconds in all.
    const Case waits[] = {{0.3, 6, 0.05}, {0.0, 20, 0.05}, {0.01, 2, 0.05}};
    for (const Case& c : waits) {
        gSleeps.clear();
        // A value that is neither empty nor full, so a wait that reset or completed the bar would
        // show.
        JCWindowProgress::SetProgress(0.25);
        JCWindowProgress::SimulateWait(c.seconds);
        ASSERT_EQ(gSleeps.size(), c.steps) << c.seconds;
        for (double sleep : gSleeps) EXPECT_DOUBLE_EQ(sleep, c.sleep) << c.seconds;
        EXPECT_EQ(bar.getProgressValue(), 0.25) << "a wait leaves the bar alone";
    }
}

}  // namespace
