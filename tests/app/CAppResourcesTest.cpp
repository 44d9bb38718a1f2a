// The application's shared texts and pictures, and its splash screen, over the pictures that the
// build drew.
#include "app/CAppResources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "app/CAppLookAndFeel.h"
#include "app/CAppSplashScreen.h"
#include "graphics/manager/ZGGraphicsMgr.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/kernel/LogCapture.h"

namespace fs = std::filesystem;

namespace {

// The result ends in a slash, so callers append a bare file name to it.
std::string ResourcesFolder() {
    return TestRoot() + "app/Resources/";
}

// The test program's application folder gets the pictures as the build drew them.
class AppPictures : public testing::Test {
protected:
    // Runs once for each of the two suites named below, as both use this class. The second run
    // finds the pictures already in place, and without overwrite_existing copy_file would throw on
    // the first of them.
    static void SetUpTestSuite() {
        for (const auto& entry : fs::directory_iterator(ZONOSCRIBE_PICTURES_DIR)) {
            if (entry.path().extension() == ".png") {
                fs::copy_file(entry.path(), ResourcesFolder() + entry.path().filename().string(),
                              fs::copy_options::overwrite_existing);
            }
        }
    }
    void SetUp() override { ZGGraphicsMgr::Initialize(ZGGraphicsMgr::kApplicationOptions); }
    void TearDown() override {
        // Runs after each test, even one that a failed ASSERT cut short.
        // CAppResources::Terminate() must therefore bear being called a second time, as after the
        // first test, and being called with no Initialize() before it, as after the splash screen
        // tests. The pictures are given up while the graphics manager is still running.
        CAppResources::Terminate();
        ZGGraphicsMgr::Terminate();
    }
};

using AppResources = AppPictures;
using AppSplashScreen = AppPictures;

// Each comparison adds 0 or 1, so a line counts once however often it holds the code. The tests
// below expect one such line for each picture file that can't be found.
int MissingLines(const std::vector<std::string>& lines) {
    int count = 0;
    for (const std::string& line : lines) count += line.find("-895") != std::string::npos;
    return count;
}

TEST_F(AppResources, EveryPictureHasItsFileAndLoads) {
    const juce::StringArray names = CAppResources::GetResourceFileNames();
    // Adding or removing a picture means changing this number too.
    EXPECT_EQ(names.size(), 76);
    for (const juce::String& name : names) {
        EXPECT_TRUE(fs::is_regular_file(ResourcesFolder() + name.toStdString())) << name;
    }
    // The capture has to exist before Initialize(), whose log lines it is there to collect.
    LogCapture log;
    CAppResources::Initialize();
    EXPECT_EQ(MissingLines(log.Take()), 0);

    // Each picture has the size of the place it is drawn in.
    struct Size {
        // Points at the shared image itself, so the checks below read what Initialize() put there.
        const juce::Image* image;
        int width, height;
    };
    const Size sizes[] = {{&kJCImage_BasicAdd, 14, 14},      {&kJCImage_BasicInfo, 14, 14},
                          {&kJCImage_PopupNextCK, 12, 12},   {&kJCImage_CmdSymbolGroup, 20, 20},
                          {&kJCImage_CtrlZoomIn, 14, 14},    {&kJCImage_PlayerStart, 20, 20},
                          {&kJCImage_PlayerChannOn, 12, 12}, {&kJCImage_ToolModeHand, 20, 20},
                          {&kJCImage_WindBoxSizer, 12, 12},  {&kJCImage_FolderOpening, 13, 13}};
    for (const Size& size : sizes) {
        ASSERT_TRUE(size.image->isValid());
        EXPECT_EQ(size.image->getWidth(), size.width);
        EXPECT_EQ(size.image->getHeight(), size.height);
    }
// The list macros apply these checks to each picture they name, so a picture added to a list is
// checked without a change here. #name puts its name in the failure message.
#define C_APP_CHECK_JUCE_IMAGE(name) EXPECT_TRUE(kJCImage_##name.isValid()) << #name;
#define C_APP_CHECK_ZG_IMAGE(name) EXPECT_FALSE(kZGImage_##name.IsEmpty()) << #name;
    C_APP_JUCE_IMAGES(C_APP_CHECK_JUCE_IMAGE)
    C_APP_ZG_IMAGES(C_APP_CHECK_ZG_IMAGE)
#undef C_APP_CHECK_JUCE_IMAGE
#undef C_APP_CHECK_ZG_IMAGE
    // The renderers' pictures are the shared images of their files.
    EXPECT_EQ(kZGImage_LayerStateBack1.GetKind(), kZGImageKindShared);
    EXPECT_EQ(kZGImage_LayerStateBack1.GetResourceName(), ZKString("BtmLayerStateBack1.png"));
    EXPECT_EQ(kZGImage_LayerStateBack1.GetWidth(), 42u);
    EXPECT_EQ(kZGImage_LayerShown.GetHeight(), 12u);

    // A drawn picture, not an empty one: the add button's badge is green in its middle and
    // transparent in its corners.
    const juce::Colour middle = kJCImage_BasicAdd.getPixelAt(3, 4);
    EXPECT_GT(middle.getGreen(), middle.getRed() + 60);
    EXPECT_EQ(kJCImage_BasicAdd.getPixelAt(0, 0).getAlpha(), 0);

    // Called here rather than left to TearDown(), so that the released state can be checked: the
    // same lists are walked again with the opposite expectations.
    CAppResources::Terminate();
#define C_APP_CHECK_JUCE_RELEASED(name) EXPECT_FALSE(kJCImage_##name.isValid()) << #name;
#define C_APP_CHECK_ZG_RELEASED(name) EXPECT_TRUE(kZGImage_##name.IsEmpty()) << #name;
    C_APP_JUCE_IMAGES(C_APP_CHECK_JUCE_RELEASED)
    C_APP_ZG_IMAGES(C_APP_CHECK_ZG_RELEASED)
#undef C_APP_CHECK_JUCE_RELEASED
#undef C_APP_CHECK_ZG_RELEASED
    // Kept by the graphics library for the next users (the application's image option).
    EXPECT_GE(ZGImage::GetImageGlobalSharedCount(), 19u);
}

TEST_F(AppResources, TheSharedTextsAreLocalisedAtInitialisation) {
    CAppResources::Initialize();
    EXPECT_EQ(kStrMenu_File, "File");
    EXPECT_EQ(kStrMenu_ScoreTools, "Tools");
    EXPECT_EQ(kStrUntitled, "Untitled");
    EXPECT_EQ(kStrUserPressEscapeToSkip, "Press <Esc> To Complete");
    EXPECT_EQ(kStrUserNoRubricLibSelMarker, "Select a unique marker in palette");
    EXPECT_EQ(kStrChanumNameMono, "Mono");
    // Only the two ends of the list are pinned down; the items between them are not compared.
    EXPECT_TRUE(kStrChanumPopupItems.startsWith("Mixed, Channel 1-Left, Channel 2-Right"));
    EXPECT_TRUE(kStrChanumPopupItems.endsWith("Channel 8"));
    const char* const names[] = {"Mix", "L", "R", "Ch3", "Ch4", "Ch5", "Ch6", "Ch7", "Ch8"};
    // The table needs an entry for each index below kStrChanumNameCount: "Mix" is at 0, "L" at 1,
    // "Ch3" at 3 and "Ch8" at 8. If the constant grows past nine, the table must grow with it, or
    // the loop reads beyond its end.
    for (int i = 0; i < kStrChanumNameCount; ++i) EXPECT_EQ(kStrChanumNames[i], names[i]) << i;
}

TEST_F(AppResources, AMissingPictureStaysEmptyAndTheOthersLoad) {
    const std::string file = ResourcesFolder() + "BtmLayerEdited.png";
    const std::string aside = TestRoot() + "BtmLayerEdited.png";
    fs::rename(file, aside);
    LogCapture log;
    CAppResources::Initialize();
    const std::vector<std::string> lines = log.Take();
    // The file goes back before the first check, because a failing ASSERT leaves the test at once
    // and later tests would then lack the picture.
    fs::rename(aside, file);
    // This also ensures that lines has an element before lines[0] is read.
    ASSERT_EQ(MissingLines(lines), 1);
    EXPECT_NE(lines[0].find("BtmLayerEdited.png"), std::string::npos) << lines[0];
    EXPECT_TRUE(kZGImage_LayerEdited.IsEmpty());
    EXPECT_FALSE(kZGImage_LayerEditedLock.IsEmpty());
    EXPECT_TRUE(kJCImage_BasicAdd.isValid());
}

TEST_F(AppSplashScreen, ShowsThePictureWithTheVersionAndGoesAfterThreeSeconds) {
    juce::LookAndFeel::setDefaultLookAndFeel(&CAppLookAndFeelGetDefault());
    ASSERT_TRUE(CAppShowSplashScreen());
    // CAppResources::Initialize() is not called in this test: the splash screen has to find its
    // picture without it.
    CAppSplashScreen* splash = CAppSplashScreen::GetShown();
    ASSERT_NE(splash, nullptr);
    const juce::Image picture =
        juce::ImageFileFormat::loadFrom(juce::File(ResourcesFolder() + "SplashScreen.png"));
    ASSERT_TRUE(picture.isValid());
    EXPECT_EQ(splash->getWidth(), picture.getWidth());
    EXPECT_EQ(splash->getHeight(), picture.getHeight());
    EXPECT_TRUE(splash->isAlwaysOnTop());
    const juce::Rectangle<int> screen =
        juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // One pixel of tolerance for integer halves: a 501 pixel wide splash in a 1000 pixel wide area
    // starts at 249, which puts its centre at 499 instead of 500.
    EXPECT_LE(std::abs(splash->getScreenBounds().getCentreX() - screen.getCentreX()), 1);
    EXPECT_LE(std::abs(splash->getScreenBounds().getCentreY() - screen.getCentreY()), 1);

    // The labels are placed from the bottom edge: the version takes rows h - 64 to h - 41, the
    // maker h - 36 to h - 19, with four rows free between them.
    const int h = splash->getHeight();
    juce::Label& version = splash->GetVersionLabel();
    juce::Label& maker = splash->GetMakerLabel();
    EXPECT_EQ(version.getText(), "Version 3.9.1b");
    EXPECT_EQ(version.getBounds(), juce::Rectangle<int>(20, h - 64, 240, 24));
    EXPECT_EQ(version.getFont().getHeight(), 20.0f);
    EXPECT_EQ(maker.getBounds(), juce::Rectangle<int>(20, h - 36, 240, 18));
    EXPECT_EQ(maker.getFont().getHeight(), 14.0f);
    for (juce::Label* label : {&version, &maker}) {
        EXPECT_EQ(label->findColour(juce::Label::textColourId), juce::Colour(62, 62, 62));
        // Each line fits its box.
        EXPECT_LE(label->getFont().getStringWidthFloat(label->getText()),
                  static_cast<float>(label->getWidth()));
    }

    const juce::Image shot = Snapshot(*splash);
    SaveScreenshot(shot, "app_splash_screen_unit");
    // Away from the labels the picture is drawn as it is; inside the version's box there is text
    // of the labels' colour.
    EXPECT_EQ(PixelAt(shot, 400, 30), picture.getPixelAt(400, 30));
    int textPixels = 0;
    for (int y = h - 64; y < h - 40; ++y) {
        for (int x = 20; x < 260; ++x) {
            const juce::Colour c = PixelAt(shot, x, y);
            // Each channel may be off by up to 11, so 51 to 73 counts as the labels' 62. Smoothed
            // glyph edges blend with the picture and mostly fall outside that.
            textPixels += (std::abs(c.getRed() - 62) < 12 && std::abs(c.getGreen() - 62) < 12 &&
                           std::abs(c.getBlue() - 62) < 12);
        }
    }
    EXPECT_GT(textPixels, 20);

    // Still there after a second; gone after three.
    juce::Component::SafePointer<juce::Component> watched(splash);
    // From here on the splash may delete itself, so only the SafePointer is asked, which turns
    // null on deletion; splash, version and maker must not be used after the waits. The two waits
    // add up to 3600 ms, 600 more than the three seconds.
    PumpMessages(1000);
    EXPECT_NE(watched.getComponent(), nullptr);
    PumpMessages(2600);
    EXPECT_EQ(watched.getComponent(), nullptr);
    EXPECT_EQ(CAppSplashScreen::GetShown(), nullptr);
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

TEST_F(AppSplashScreen, NothingIsShownWithoutThePicture) {
    const std::string file = ResourcesFolder() + "SplashScreen.png";
    const std::string aside = TestRoot() + "SplashScreen.png";
    fs::rename(file, aside);
    LogCapture log;
    // The result is kept and checked only after the picture is back in its folder.
    const bool shown = CAppShowSplashScreen();
    fs::rename(aside, file);
    EXPECT_FALSE(shown);
    EXPECT_EQ(CAppSplashScreen::GetShown(), nullptr);
    EXPECT_EQ(MissingLines(log.Take()), 1);
}

TEST_F(AppSplashScreen, HidingDeletesItAtOnce) {
    ASSERT_TRUE(CAppShowSplashScreen());
    ASSERT_NE(CAppSplashScreen::GetShown(), nullptr);
    CAppHideSplashScreen();
    // No messages are pumped in between, so the deletion has to happen inside the call itself.
    EXPECT_EQ(CAppSplashScreen::GetShown(), nullptr);
    // Hiding with nothing shown must do no harm.
    CAppHideSplashScreen();
}

}  // namespace
