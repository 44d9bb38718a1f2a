// A panel of the picking controls on the test display, saved as a screenshot; each control is
// found drawn inside its own bounds.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "widgets/controls/JCColorPicker.h"
#include "widgets/controls/JCPlacementTable.h"
#include "widgets/controls/JCScrollbar.h"
#include "widgets/controls/JCSpinEditor.h"
#include "widgets/drawing/JCDrawing.h"

namespace {

class PickersPanel : public juce::Component {
public:
    PickersPanel()
        : picker(13),
          spin(0),
          table(true),
          horizontal(kJCOrientationHorizontal),
          vertical(kJCOrientationVertical) {
        // The light scheme of JUCE's look, as the program's panels have it.
        fLook.setColourScheme(juce::LookAndFeel_V4::getLightColourScheme());
        setLookAndFeel(&fLook);
        for (juce::Component* c :
             {static_cast<juce::Component*>(&picker), static_cast<juce::Component*>(&spin),
              static_cast<juce::Component*>(&table), static_cast<juce::Component*>(&horizontal),
              static_cast<juce::Component*>(&vertical)}) {
            addAndMakeVisible(*c);
        }
        // Set once the children take the panel's look: a field colours its text as it is set.
        picker.setColorValue(juce::Colour(30, 120, 200).withAlpha(static_cast<juce::uint8>(160)),
                             false);
        spin.setValueRange(-5, 200, false);
        spin.setValueAsSInt(42, false);
        table.setPlacement(0x22, false);
        for (juce::ScrollBar* bar : {static_cast<juce::ScrollBar*>(&horizontal),
                                     static_cast<juce::ScrollBar*>(&vertical)}) {
            bar->setRangeLimits(0.0, 1000.0, juce::dontSendNotification);
            bar->setCurrentRange(250.0, 300.0, juce::dontSendNotification);
        }
        setSize(360, 200);
    }
    ~PickersPanel() override { setLookAndFeel(nullptr); }
    void resized() override {
        picker.setBounds(20, 20, 64, 24);
        spin.setBounds(110, 20, 90, 24);
        table.setBounds(20, 60, 84, 84);
        horizontal.setBounds(0, getHeight() - 16, getWidth() - 16, 16);
        vertical.setBounds(getWidth() - 16, 0, 16, getHeight() - 16);
    }
    void paint(juce::Graphics& g) override { g.fillAll(kJCColorStdPanelBackground); }

    juce::LookAndFeel_V4 fLook;
    JCColorPicker picker;
    JCSpinEditor spin;
    JCPlacementTable table;
    JCScrollbar horizontal;
    JCScrollbar vertical;
};

// The share of the area's pixels unlike the panel's background.
double DrawnShare(const juce::Image& image, const juce::Rectangle<int>& area) {
    int drawn = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y) {
        for (int x = area.getX(); x < area.getRight(); ++x) {
            if (PixelAt(image, x, y) != kJCColorStdPanelBackground) ++drawn;
        }
    }
    return static_cast<double>(drawn) / (area.getWidth() * area.getHeight());
}

TEST(PickersPanel, OnScreenEachControlDrawsInsideItsOwnBounds) {
    juce::DocumentWindow window("pickers", kJCColorStdPanelBackground, 0, true);
    window.setUsingNativeTitleBar(true);
    auto* panel = new PickersPanel;
    window.setContentOwned(panel, true);
    window.setTopLeftPosition(100, 100);
    window.setVisible(true);
    PumpMessages(300);
    ASSERT_TRUE(panel->isShowing());

    const juce::Image image = Snapshot(*panel);
    const std::string path = SaveScreenshot(image, "pickers-panel");
    EXPECT_FALSE(path.empty());

    const struct {
        const char* what;
        juce::Component* control;
        double least;  // the least share of its pixels unlike the background
    } controls[] = {
        {"colour picker", &panel->picker, 0.9},
        {"spin editor", &panel->spin, 0.5},
        {"placement table", &panel->table, 0.5},
        // The bars draw their thumb on a clear track: 300 of 1000 is shown.
        {"horizontal scroll bar", &panel->horizontal, 0.2},
        {"vertical scroll bar", &panel->vertical, 0.2},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.what);
        EXPECT_GE(DrawnShare(image, c.control->getBounds()), c.least);
    }

    // The swatch: its opaque colour on the left, the alpha's grey on the right.
    const juce::Rectangle<int> swatch = panel->picker.getBounds();
    EXPECT_EQ(PixelAt(image, swatch.getX() + 10, swatch.getCentreY()), juce::Colour(30, 120, 200));
    EXPECT_EQ(PixelAt(image, swatch.getRight() - 5, swatch.getCentreY()), juce::Colour(95, 95, 95));
    // The spin editor shows its value and its arrows.
    EXPECT_EQ(panel->spin.getEditor().getText(), "42");
    {
        // The digits stand out from the field: some of its pixels are far from its fill.
        const juce::Rectangle<int> field =
            panel->spin.getEditor().getBounds() + panel->spin.getPosition();
        const juce::Colour fill = PixelAt(image, field.getRight() - 6, field.getCentreY());
        int ink = 0;
        for (int y = field.getY() + 2; y < field.getBottom() - 2; ++y) {
            for (int x = field.getX() + 2; x < field.getRight() - 2; ++x) {
                if (std::abs(PixelAt(image, x, y).getBrightness() - fill.getBrightness()) > 0.4f) {
                    ++ink;
                }
            }
        }
        EXPECT_GE(ink, 20);
    }
    EXPECT_GE(DrawnShare(image, panel->spin.getArrows().getBounds() + panel->spin.getPosition()),
              0.2);
    // The chosen cell of the table is drawn sunken and darker than its neighbour.
    const juce::Point<int> tableAt = panel->table.getPosition();
    const juce::Rectangle<int> chosen = panel->table.getCell(2).getBounds() + tableAt;
    const juce::Rectangle<int> other = panel->table.getCell(0).getBounds() + tableAt;
    EXPECT_LT(PixelAt(image, chosen.getRight() - 3, chosen.getY() + 3).getBrightness(),
              PixelAt(image, other.getRight() - 3, other.getY() + 3).getBrightness());
    // Each bar's thumb stands out from its track: not all of the bar is one colour.
    for (juce::ScrollBar* bar : {static_cast<juce::ScrollBar*>(&panel->horizontal),
                                 static_cast<juce::ScrollBar*>(&panel->vertical)}) {
        const juce::Rectangle<int> b = bar->getBounds();
        const bool vertical = bar->isVertical();
        const juce::Point<int> thumb =
            vertical ? juce::Point<int>(b.getCentreX(), b.getY() + b.getHeight() * 4 / 10)
                     : juce::Point<int>(b.getX() + b.getWidth() * 4 / 10, b.getCentreY());
        const juce::Point<int> track = vertical
                                           ? juce::Point<int>(b.getCentreX(), b.getBottom() - 30)
                                           : juce::Point<int>(b.getRight() - 30, b.getCentreY());
        EXPECT_NE(PixelAt(image, thumb.x, thumb.y), PixelAt(image, track.x, track.y))
            << (vertical ? "vertical" : "horizontal");
    }
}

}  // namespace
