#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "widgets/controls/JCScrollbar.h"

namespace {

TEST(JCScrollbar, OrientationFromTheVerticalBitAlone) {
    const struct {
        int orientation;
        bool vertical;
    } cases[] = {{kJCOrientationHorizontal, false},
                 {kJCOrientationVertical, true},
                 {kJCOrientationBoth, false},
                 {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        JCScrollbar bar(static_cast<JCOrientation>(c.orientation));
        EXPECT_EQ(bar.isVertical(), c.vertical);
        EXPECT_EQ(bar.getOrientation(),
                  c.vertical ? kJCOrientationVertical : kJCOrientationHorizontal);
    }
}

TEST(JCScrollbar, StaysShownOverItsWholeRangeAndStepsByTwentyPixels) {
    JCScrollbar bar(kJCOrientationVertical);
    bar.setBounds(0, 0, 16, 200);
    EXPECT_FALSE(bar.autoHides());
    EXPECT_EQ(bar.getSingleStepSize(), 20.0);

    // A view whose content fits keeps its bar, where JUCE's own bar would hide.
    juce::ScrollBar plain(true);
    for (juce::ScrollBar* each : {static_cast<juce::ScrollBar*>(&bar), &plain}) {
        each->setVisible(true);
        each->setRangeLimits(0.0, 100.0, juce::dontSendNotification);
        each->setCurrentRange(0.0, 100.0, juce::dontSendNotification);
    }
    EXPECT_TRUE(bar.isVisible());
    EXPECT_FALSE(plain.isVisible());

    bar.setRangeLimits(0.0, 1000.0, juce::dontSendNotification);
    bar.setCurrentRange(100.0, 50.0, juce::dontSendNotification);
    bar.moveScrollbarInSteps(1, juce::dontSendNotification);
    EXPECT_EQ(bar.getCurrentRangeStart(), 120.0);
    bar.moveScrollbarInSteps(-3, juce::dontSendNotification);
    EXPECT_EQ(bar.getCurrentRangeStart(), 60.0);
}

// Counts the paints of a bar, so that a test sees what the mouse alone makes it draw.
template <typename Bar>
class PaintCounter : public Bar {
public:
    using Bar::Bar;
    void paint(juce::Graphics& g) override {
        ++paints;
        Bar::paint(g);
    }
    int paints = 0;
};

// Moves the mouse into the component and out again, as the display would report it.
template <typename Bar, typename Vertical>
int PaintsWhileTheMousePasses(Vertical vertical) {
    juce::DocumentWindow window("bar", juce::Colours::white, 0, true);
    window.setUsingNativeTitleBar(true);
    auto* bar = new PaintCounter<Bar>(vertical);
    bar->setSize(16, 200);
    bar->setRangeLimits(0.0, 1000.0, juce::dontSendNotification);
    bar->setCurrentRange(0.0, 200.0, juce::dontSendNotification);
    window.setContentOwned(bar, true);
    window.setTopLeftPosition(60, 60);
    window.setVisible(true);
    PumpMessages(200);
    auto* peer = window.getPeer();
    EXPECT_NE(peer, nullptr);
    if (peer == nullptr) return -1;
    EXPECT_GT(bar->paints, 0) << "the bar was never drawn";
    // A busy display can expose the window again well after it is mapped: count only once the
    // bar has gone 300 ms without a paint.
    for (int quiet = 0, rounds = 0; quiet < 3 && rounds < 50; ++rounds) {
        const int before = bar->paints;
        PumpMessages(100);
        quiet = bar->paints == before ? quiet + 1 : 0;
    }
    bar->paints = 0;

    const auto inPeer = [&](juce::Point<int> local) {
        return peer->getComponent().getLocalPoint(bar, local).toFloat();
    };
    const auto move = [&](juce::Point<float> at) {
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, {},
                               juce::MouseInputSource::defaultPressure,
                               juce::MouseInputSource::defaultOrientation,
                               juce::Time::currentTimeMillis());
        PumpMessages(60);
    };
    move(inPeer({8, 150}));
    move(inPeer({8, 160}));
    move({-20.0f, -20.0f});
    PumpMessages(100);
    return bar->paints;
}

// Passing over a bar redraws a plain JUCE bar (the check can see a repaint) but not this one. It
// counts paints, which another program's window on the shared display can cause at any time, so
// it runs alone.
TEST(JCScrollbarSerial, TheMousePassingOverItDoesNotRepaintIt) {
    ASSERT_GT(PaintsWhileTheMousePasses<juce::ScrollBar>(true), 0);
    EXPECT_EQ(PaintsWhileTheMousePasses<JCScrollbar>(kJCOrientationVertical), 0);
}

}  // namespace
