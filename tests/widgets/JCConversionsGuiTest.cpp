/*
 * Checks that asking for a picture that doesn't exist gives an invalid image and one log line, and
 * that the null point and rectangle are empty values at the origin. It also sets up an image
 * button, first with no picture and then with a red one, and reads pixels of its snapshots.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "LogCapture.h"
#include "widgets/conversions/JCConversionsGui.h"

namespace {

TEST(JCConversionsGui, MissingResourcePictureLogsOnce) {
    LogCapture log;
    const juce::Image image = JCGetImageFromResources("no-such-picture.png");
    EXPECT_FALSE(image.isValid());
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("-895"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("Can't find resource \"no-such-picture.png\""), std::string::npos)
        << lines[0];
}

TEST(JCConversionsGui, NullValuesAndStandardImageButtons) {
    EXPECT_EQ(kJCNullPoint, juce::Point<int>());
    EXPECT_TRUE(kJCNullRect.isEmpty());
    EXPECT_EQ(kJCNullRect.getPosition(), juce::Point<int>());

    juce::ImageButton button;
    juce::Image picture(juce::Image::ARGB, 8, 8, true);
    picture.clear(picture.getBounds(), juce::Colours::red);
    JCSetupImageButtonStandard(button, juce::Image());
    EXPECT_FALSE(button.getNormalImage().isValid());
    JCSetupImageButtonStandard(button, picture);
    EXPECT_TRUE(button.getNormalImage() == picture);
    EXPECT_TRUE(button.getOverImage() == picture);
    EXPECT_TRUE(button.getDownImage() == picture);
    // Scaled with its proportions into the button; the pressed state at half opacity.
    button.setSize(16, 8);
    // The 8 by 8 picture already fits the height of the 16 by 8 button, so it stays that size and
    // is centred over x 4 to 11. Pixel (8,4) is therefore red and (1,4) transparent.
    const juce::Image normal = Snapshot(button);
    EXPECT_EQ(normal.getPixelAt(8, 4), juce::Colours::red);
    EXPECT_EQ(normal.getPixelAt(1, 4).getAlpha(), 0);
    button.setState(juce::Button::buttonDown);
    const juce::Image down = Snapshot(button);
    EXPECT_NEAR(down.getPixelAt(8, 4).getAlpha(), 128, 2);
}

}  // namespace
