/*
 * Puts a small panel of controls in a real window and checks, pixel by pixel, that each listed
 * control shows up where the layout puts it. The panel constructor fills the controls and sets the
 * size, which triggers the layout. The test then lets messages run, takes one picture of the
 * panel, and compares it with a picture of each control drawn alone. Opaque pixels must match at
 * the control's place, so a control that is covered, misplaced or blank fails. The last checks
 * cover overlapping bounds and the texts of two controls.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "GuiTestSupport.h"
#include "widgets/controls/JCBlankComponent.h"
#include "widgets/controls/JCComboBox.h"
#include "widgets/controls/JCComponentHilitable.h"
#include "widgets/controls/JCGroupComponent.h"
#include "widgets/controls/JCImageButton.h"
#include "widgets/controls/JCImageComponent.h"
#include "widgets/controls/JCLabel.h"
#include "widgets/controls/JCProgressBar.h"
#include "widgets/controls/JCPushButton.h"
#include "widgets/controls/JCSeparator.h"
#include "widgets/controls/JCTextEditor.h"
#include "widgets/controls/JCToggleButton.h"
#include "widgets/drawing/JCDrawing.h"

namespace {

// Runs the given drawing code on a cleared, fully transparent image, so pixels it leaves alone
// keep alpha 0. The software image type keeps the pixels in ordinary memory.
juce::Image Picture(int w, int h, const std::function<void(juce::Graphics&)>& draw) {
    juce::Image image(juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    draw(g);
    return image;
}

// Gives an arrowhead pointing right, or down when the flag is set. With size 12 and pointing right
// the corners are (3,1), (3,11) and the tip (10,6); with size 16 and pointing down they are (1,3),
// (15,3) and the tip (8,14).
juce::Image Triangle(int size, bool down, juce::Colour colour) {
    return Picture(size, size, [=](juce::Graphics& g) {
        juce::Path p;
        const float s = static_cast<float>(size);
        if (down) {
            p.addTriangle(1.0f, 3.0f, s - 1.0f, 3.0f, s / 2.0f, s - 2.0f);
        } else {
            p.addTriangle(3.0f, 1.0f, 3.0f, s - 1.0f, s - 2.0f, s / 2.0f);
        }
        g.setColour(colour);
        g.fillPath(p);
    });
}

// One control of each kind, laid out as a small settings panel.
class ControlsPanel : public juce::Component {
public:
    ControlsPanel()
        : title(kJCTextEditFormatText, 0),
          duration(kJCTextEditFormatTimeHMS, 0),
          play(Triangle(12, false, juce::Colour(0, 120, 0)), 0),
          folding(Triangle(16, false, juce::Colours::black),
                  Triangle(16, false, juce::Colours::darkgrey),
                  Triangle(16, true, juce::Colours::black),
                  Triangle(16, true, juce::Colours::darkgrey), {}),
          progress(10.0),
          picture(Picture(48, 48,
                          [](juce::Graphics& g) {
                              g.setGradientFill(juce::ColourGradient(
                                  juce::Colour(255, 200, 60), 10.0f, 10.0f,
                                  juce::Colour(200, 60, 30), 44.0f, 44.0f, true));
                              g.fillEllipse(2.0f, 2.0f, 44.0f, 44.0f);
                          })),
          imageButton(Picture(24, 24, [](juce::Graphics& g) {
              g.setColour(juce::Colour(40, 80, 160));
              g.fillRoundedRectangle(1.0f, 1.0f, 22.0f, 22.0f, 4.0f);
              g.setColour(juce::Colours::white);
              g.fillRect(10, 5, 4, 14);
              g.fillRect(5, 10, 14, 4);
          })) {
        group.setText("Score");
        // The light scheme's outline is nearly the panel's grey.
        group.setColour(juce::GroupComponent::outlineColourId, juce::Colours::grey);
        // Added before its siblings, the group lies behind them, so its frame can't paint over the
        // rows inside it.
        addAndMakeVisible(group);
        const std::pair<JCLabel*, const char*> labels[] = {
            {&titleLabel, "Title:"}, {&durationLabel, "Duration:"}, {&scaleLabel, "Scale:"}};
        for (const auto& [label, text] : labels) {
            label->setText(text, juce::dontSendNotification);
            label->setFontHeight(15.0f);
            label->setJustificationType(juce::Justification::centredRight);
            addAndMakeVisible(*label);
        }
        title.setText("Untitled score", false);
        addAndMakeVisible(title);
        duration.setFloatPrecision(1);
        // 3723.5 seconds are 3600 + 2 * 60 + 3.5, which the test expects back as "1:02:03.5"; the
        // one decimal set above keeps the half second.
        duration.setValueLow(3723.5, false);
        addAndMakeVisible(duration);
        scale.setItemList(1, "Linear", "Logarithmic");
        // Ids count from the 1 given to the list, so id 2 selects "Logarithmic", the text the test
        // reads at its end.
        scale.setSelectedId(2, juce::dontSendNotification);
        addAndMakeVisible(scale);

        addAndMakeVisible(picture);
        addAndMakeVisible(imageButton);

        play.setZuttonText("Play");
        play.setZuttonTextFont(juce::Font(15.0f));
        addAndMakeVisible(play);
        folding.setZuttonState(true, false);
        addAndMakeVisible(folding);
        details.setText("Details", juce::dontSendNotification);
        details.setFontHeight(15.0f);
        addAndMakeVisible(details);
        addAndMakeVisible(separator);
        separator.setSeparatorThickness(4);
        progress.setProgressValue(4.0);
        addAndMakeVisible(progress);
        preview.setBackgroundColor(juce::Colours::white);
        // The preview is a child of the hilitable, not of the panel, so its bounds are relative to
        // the hilitable and the overlap check skips it.
        hilitable.addAndMakeVisible(preview);
        hilitable.setHilited(true);
        addAndMakeVisible(hilitable);
        // Setting the size calls resized() at once, which places the controls. The window later
        // takes its own size from this one.
        setSize(460, 290);
    }

    // Positions are fixed numbers for a 460 by 290 panel and don't follow its actual size. The
    // test needs every listed control inside the panel and, apart from the group, no two siblings
    // overlapping.
    void resized() override {
        group.setBounds(8, 4, 300, 116);
        titleLabel.setBounds(16, 26, 76, 24);
        title.setBounds(96, 26, 200, 24);
        durationLabel.setBounds(16, 56, 76, 24);
        duration.setBounds(96, 56, 110, 24);
        scaleLabel.setBounds(16, 86, 76, 24);
        scale.setBounds(96, 86, 150, 24);

        picture.setBounds(326, 12, 56, 56);
        imageButton.setBounds(396, 20, 40, 40);

        play.setBounds(16, 134, 100, 26);
        folding.setBounds(186, 134, 26, 26);
        // Starts at x 212, just where the folding button ends (186 + 26). Edges that only touch
        // don't count as intersecting.
        details.setBounds(212, 135, 90, 24);
        separator.setBounds(8, 174, 444, 6);
        progress.setBounds(16, 190, 290, 20);
        hilitable.setBounds(16, 222, 290, 56);
        // Leaves a 4 pixel rim of the hilitable free on each side: 290 - 8 = 282 wide and 56 - 8 =
        // 48 high.
        preview.setBounds(4, 4, 282, 48);
    }

    void paint(juce::Graphics& g) override { g.fillAll(kJCColorStdPanelBackground); }

    // Every control of the panel (the preview inside the hilitable counts as one of its own).
    std::vector<std::pair<const char*, juce::Component*>> controls() {
        // The group must stay first, because the overlap check starts at index 1 to leave it out.
        // A control added to the panel is checked only once it is listed here. The pointers are to
        // members, so they last as long as the panel.
        return {{"group", &group},
                {"label", &titleLabel},
                {"text editor", &title},
                {"time editor", &duration},
                {"combo box", &scale},
                {"image component", &picture},
                {"image button", &imageButton},
                {"push button", &play},
                {"toggle button", &folding},
                {"separator", &separator},
                {"progress bar", &progress},
                {"hilitable", &hilitable},
                {"blank", &preview}};
    }

    JCGroupComponent group;
    JCLabel titleLabel, durationLabel, scaleLabel, details;
    JCTextEditor title;
    JCTextEditor duration;
    JCComboBox scale;
    JCPushButton play;
    JCToggleButton folding;
    JCSeparator separator;
    JCProgressBar progress;
    JCImageComponent picture;
    JCImageButton imageButton;
    JCComponentHilitable hilitable;
    JCBlankComponent preview;
};

// The panel's controls draw in the program's light scheme, set as the default look before any
// control is made, as the application does.
class LightLook {
public:
    LightLook() : fLook(juce::LookAndFeel_V4::getLightColourScheme()) {
        // JUCE keeps only a pointer to this look, so the destructor has to take it back before the
        // object goes; null returns JUCE to its own default.
        juce::LookAndFeel::setDefaultLookAndFeel(&fLook);
    }
    ~LightLook() { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }

private:
    juce::LookAndFeel_V4 fLook;
};

TEST(ControlsPanel, EachControlsBoundsHoldItsOwnDrawing) {
    // Locals are destroyed in reverse order, so the window goes first, then the panel, and the
    // look outlives every control that uses it.
    LightLook look;
    ControlsPanel panel;
    juce::DocumentWindow window("Controls", kJCColorStdPanelBackground, 0, true);
    window.setUsingNativeTitleBar(true);
    // The window doesn't own the panel, which lives on the stack; the flag makes the window fit
    // the panel's size.
    window.setContentNonOwned(&panel, true);
    window.setTopLeftPosition(40, 40);
    window.setVisible(true);
    // The progress bar moves to its fraction on its timer.
    PumpMessages(800);
    ASSERT_TRUE(window.isShowing());

    const juce::Image shot = Snapshot(panel);
    const std::string path = SaveScreenshot(shot, "controls-panel");
    SCOPED_TRACE(path);

    const auto controls = panel.controls();
    for (const auto& [name, control] : controls) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(control->isShowing());
        // Mapping through the parents matters for the nested preview: its own bounds start at
        // (4,4), but in the panel it lies at (16 + 4, 222 + 4), that is (20,226).
        const juce::Rectangle<int> bounds = panel.getLocalArea(control, control->getLocalBounds());
        ASSERT_TRUE(panel.getLocalBounds().contains(bounds));
        // The control's own drawing, alone: where it is opaque, the panel shows exactly it.
        const juce::Image own = Snapshot(*control);
        // (Anti-aliased edges blend with what lies below, so only opaque pixels compare.)
        int drawn = 0;
        int opaque = 0;
        int differing = 0;
        for (int y = 0; y < own.getHeight(); ++y) {
            for (int x = 0; x < own.getWidth(); ++x) {
                const juce::Colour mine = own.getPixelAt(x, y);
                if (mine.getAlpha() > 0) ++drawn;
                if (mine.getAlpha() != 255) continue;
                ++opaque;
                if (shot.getPixelAt(bounds.getX() + x, bounds.getY() + y) != mine) ++differing;
            }
        }
        EXPECT_GE(drawn, 40) << "the control draws something of its own";
        // Without at least one opaque pixel the comparison below would pass with nothing compared.
        EXPECT_GE(opaque, 1);
        EXPECT_EQ(differing, 0) << "nothing covers the control's drawing in the panel";
        // And the panel's background does not fill the control's place.
        int background = 0;
        for (int y = bounds.getY(); y < bounds.getBottom(); ++y)
            for (int x = bounds.getX(); x < bounds.getRight(); ++x)
                if (shot.getPixelAt(x, y) == kJCColorStdPanelBackground) ++background;
        // Fails only when the whole rectangle has the background colour; a single other pixel is
        // enough to pass.
        EXPECT_LT(background, bounds.getWidth() * bounds.getHeight()) << name;
    }
    // The panel's own children do not overlap, apart from the group, which frames the first rows.
    for (size_t i = 1; i < controls.size(); ++i) {
        for (size_t j = i + 1; j < controls.size(); ++j) {
            juce::Component* a = controls[i].second;
            juce::Component* b = controls[j].second;
            // Bounds are relative to the parent, so they can be compared only between direct
            // children of the panel.
            if (a->getParentComponent() != &panel || b->getParentComponent() != &panel) continue;
            EXPECT_FALSE(a->getBounds().intersects(b->getBounds()))
                << controls[i].first << " and " << controls[j].first;
        }
    }
    // The texts are the controls' own.
    EXPECT_EQ(panel.duration.getText(), "1:02:03.5");
    EXPECT_EQ(panel.scale.getText(), "Logarithmic");
    window.setVisible(false);
    // Detaches the panel without deleting it, while both objects still exist.
    window.clearContentComponent();
}

}  // namespace
