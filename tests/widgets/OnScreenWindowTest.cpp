#include <gtest/gtest.h>

#include <string>

#include "GuiTestSupport.h"
#include "tests/kernel/FileTestSupport.h"

namespace {

class FilledBody : public juce::Component {
public:
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xFF2050A0)); }
};

}  // namespace

// Every window test needs windows that stand on the display (no window manager under the test
// display): put there, they stay where they were placed, with their size, and paint.
TEST(OnScreenWindow, ShowsAndPaintsWithoutAWindowManager) {
    for (const bool nativeTitleBar : {false, true}) {
        SCOPED_TRACE(nativeTitleBar ? "native title bar" : "JUCE title bar");
        juce::DocumentWindow window("on screen", juce::Colours::white,
                                    juce::DocumentWindow::allButtons, true);
        window.setUsingNativeTitleBar(nativeTitleBar);
        auto* body = new FilledBody;
        body->setSize(240, 120);
        window.setContentOwned(body, true);
        window.setTopLeftPosition(40, 50);
        window.setVisible(true);
        PumpMessages(200);

        ASSERT_TRUE(window.isOnDesktop());
        ASSERT_NE(window.getPeer(), nullptr);
        EXPECT_TRUE(window.isShowing());
        EXPECT_EQ(window.getScreenPosition(), juce::Point<int>(40, 50));
        EXPECT_EQ(body->getScreenBounds().getWidth(), 240);
        EXPECT_EQ(body->getScreenBounds().getHeight(), 120);
        const juce::Image image = Snapshot(*body);
        EXPECT_EQ(PixelAt(image, 120, 60), juce::Colour(0xFF2050A0));

        window.setVisible(false);
        PumpMessages(50);
        EXPECT_FALSE(window.isShowing());
    }
}

// JUCE's start asks the desktop's settings of a child (gsettings), whose settings store creates
// its file under the home and cache folders it inherits: they are the test's own, and the store
// is the one in memory, so that no window test writes in the user's real home.
TEST(OnScreenWindow, TheGuiStartsInTheTestFoldersWithTheDesktopSettingsInMemory) {
    ASSERT_FALSE(TestRoot().empty());
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(EnvironmentAtGuiStart(name).rfind(TestRoot(), 0), 0u)
            << EnvironmentAtGuiStart(name) << " is not under " << TestRoot();
    }
    EXPECT_EQ(EnvironmentAtGuiStart("GSETTINGS_BACKEND"), "memory");
}
