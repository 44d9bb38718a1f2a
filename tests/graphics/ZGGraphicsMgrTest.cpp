/*
 * Checks how starting and stopping the graphics library hands options to fonts and images, reads
 * the display scale and releases shared images. All of this state is global, so the fixture resets
 * it around each test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/images/ZGImage.h"
#include "graphics/low/ZGDisplayScale.h"
#include "graphics/manager/ZGGraphicsMgr.h"
#include "graphics/text/ZGFont.h"
#include "tests/graphics/ImageSupport.h"

namespace {

double AnswerTwo() {
    return 2.0;
}

// Every test starts and ends with the library stopped and the display scale at 1.
class GraphicsMgrTest : public ::testing::Test {
protected:
    // Stopping beforehand as well keeps the test independent of whatever ran earlier in the same
    // process.
    void SetUp() override { Stop(); }
    void TearDown() override { Stop(); }
    static void Stop() {
        ZGGraphicsMgr::Terminate();
        ZGSetDisplayScaleProvider(nullptr);
        gZGDisplayScale = 1.0;
    }
};

TEST_F(GraphicsMgrTest, StartingSplitsTheOptionsAndASecondStartChangesNothing) {
    ZGSetDisplayScaleProvider(&AnswerTwo);
    ZGGraphicsMgr::Initialize(ZGGraphicsMgr::kApplicationOptions);
    EXPECT_TRUE(ZGGraphicsMgr::IsInitialized());
    // The low byte of the options goes to the fonts and the rest to the images.
    EXPECT_EQ(ZGFont::GetOptions(), 7u);
    EXPECT_EQ(ZGImage::GetOptions(), 0x100u);
    EXPECT_EQ(gZGDisplayScale, 2.0);
    EXPECT_TRUE(kZGFontDefault.LowIsNativeMade());

    // Differs from the provider's 2.0, so the check below shows that a second start does not ask
    // the provider again.
    gZGDisplayScale = 1.5;
    ZGGraphicsMgr::Initialize(0);
    EXPECT_EQ(ZGFont::GetOptions(), 7u);
    EXPECT_EQ(ZGImage::GetOptions(), 0x100u);
    EXPECT_EQ(gZGDisplayScale, 1.5);
}

TEST_F(GraphicsMgrTest, StoppingLetsSharedImagesGoAndClearsTheOptions) {
    ZGGraphicsMgr::Initialize(0xFF07);
    EXPECT_EQ(ZGImage::GetOptions(), 0xFF00u);
    ASSERT_TRUE(
        MakeTaggedImage(2, 2).SaveToFile(ResourcePath("kept.png"), kZGImageFilePNG, 1, false));
    {
        // The inner scope ends the only user of the image before its use count is read.
        ZGImage image;
        ASSERT_TRUE(image.SetupFromResources("kept.png"));
    }
    // Kept without users while started with the option.
    EXPECT_EQ(UseCount("kept.png"), 0);

    ZGGraphicsMgr::Terminate();
    EXPECT_FALSE(ZGGraphicsMgr::IsInitialized());
    // -1 means no longer stored, unlike 0, which means stored without users.
    EXPECT_EQ(UseCount("kept.png"), -1);
    EXPECT_EQ(ZGImage::GetOptions(), 0u);
    EXPECT_EQ(ZGFont::GetOptions(), 0u);
    std::filesystem::remove(ResourcePath("kept.png"));
}

TEST_F(GraphicsMgrTest, StoppingBeforeStartingDoesNothingAndAStopAllowsANewStart) {
    ZGImage::SetOption(0x200, true);
    ZGFont::SetOption(kZGFontOptionShareNatives, true);
    ZGGraphicsMgr::Terminate();
    EXPECT_FALSE(ZGGraphicsMgr::IsInitialized());
    EXPECT_EQ(ZGImage::GetOptions(), 0x200u);
    EXPECT_EQ(ZGFont::GetOptions(), kZGFontOptionShareNatives);

    // Gives fonts 3 and images 0x100. The later start must replace both, not add to them.
    ZGGraphicsMgr::Initialize(0x103);
    ZGGraphicsMgr::Terminate();
    ZGGraphicsMgr::Initialize(0x4);
    EXPECT_TRUE(ZGGraphicsMgr::IsInitialized());
    EXPECT_EQ(ZGFont::GetOptions(), 4u);
    EXPECT_EQ(ZGImage::GetOptions(), 0u);
}

}  // namespace
