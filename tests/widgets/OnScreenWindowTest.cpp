#include <gtest/gtest.h>

#include "GuiTestSupport.h"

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
