// The responder of a screenshot run: every question answered at once, Cancel where there is one,
// and alerts and dialogs left on the screen as pictures where they would have stood.
#include "app/CScreenshotResponder.h"

#include <gtest/gtest.h>

#include <memory>

#include "GuiTestSupport.h"
#include "app/CAppLookAndFeel.h"
#include "widgets/dialogs/JCDialogs.h"

namespace {

TEST(ScreenshotResponder, AnswersCancelWhereThereIsOneElseTheFirstButton) {
    struct Case {
        juce::StringArray buttons;
        int answer;
    };
    const Case cases[] = {
        {{"Ok"}, kJCAlertFirstButton},
        {{"Yes", "No"}, kJCAlertFirstButton},
        {{"Replace", "Cancel"}, kJCAlertSecondButton},
        {{"Save", "Don't Save", "Cancel"}, kJCAlertThirdButton},
        {{"Cancel", "Go"}, kJCAlertFirstButton},
    };
    for (const Case& c : cases) {
        JCAlertQuestion question;
        question.buttons = c.buttons;
        EXPECT_EQ(CScreenshotResponder::DefaultAnswer(question), c.answer)
            << c.buttons.joinIntoString(",");
    }
}

// Through the alert functions, as the program asks: the answer comes at once, and a picture of
// the alert stands in front where the alert would, drawn as the alert draws itself.
TEST(ScreenshotResponder, LeavesAPictureOfEachQuestionWhereItWouldStand) {
    juce::LookAndFeel::setDefaultLookAndFeel(&CAppLookAndFeelGetDefault());
    {
        CScreenshotResponder responder;
        JCResponder* const replaced = JCSetResponder(&responder);
        EXPECT_EQ(JCAlertCustom("Save the changes?", "Save", "Don't Save", "Cancel", {}, false),
                  kJCAlertThirdButton);
        EXPECT_TRUE(JCAlertAskYesNo("Find the sound?", true));
        ZKFilePath path;
        EXPECT_FALSE(JCDialogOpenSoundFile(&path, "Choose a Sound File"));
        ASSERT_EQ(responder.GetPictureCount(), 2);

        JCAlertQuestion question;
        question.title = "Zonoscribe";
        question.message = "Find the sound?";
        question.buttons = {"Yes", "No"};
        const std::unique_ptr<juce::AlertWindow> alert = JCJuceResponder::MakeAlertWindow(question);
        juce::Component& picture = *responder.GetPicture(1);
        EXPECT_TRUE(picture.isShowing());
        EXPECT_EQ(picture.getScreenBounds(), alert->getScreenBounds());
        const juce::Image shown = Snapshot(picture);
        const juce::Image drawn = alert->createComponentSnapshot(alert->getLocalBounds());
        ASSERT_EQ(shown.getBounds(), drawn.getBounds());
        for (int y = 0; y < drawn.getHeight(); y += 3) {
            for (int x = 0; x < drawn.getWidth(); x += 3) {
                ASSERT_EQ(shown.getPixelAt(x, y), drawn.getPixelAt(x, y)) << x << "," << y;
            }
        }
        SaveScreenshot(shown, "screenshot_responder_alert");
        JCSetResponder(replaced);
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

}  // namespace
