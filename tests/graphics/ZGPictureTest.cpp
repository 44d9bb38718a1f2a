/*
 * Checks a picture value that holds nothing, a path or an image, and one kind at a time. The tests
 * go from construction and emptiness, through switching kinds in place with the GetAs calls, to
 * copying and assignment. There the use count of a PNG loaded from resources, together with the
 * global image count, tells a shared image from a duplicated one. The PNG is written first and
 * removed once its holders have let go.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/images/ZGImage.h"
#include "graphics/images/ZGPicture.h"
#include "graphics/paths/ZGPath.h"
#include "tests/graphics/ImageSupport.h"

namespace {

ZGPath Square() {
    ZGPath path;
    path.AddRect(ZGRect{0, 0, 3, 3}, false);
    return path;
}

TEST(Picture, EmptinessFollowsTheKind) {
    struct Case {
        const char* name;
        ZGPicture picture;
        ZGPictureKind kind;
        bool empty;
    };
    // Kind and emptiness are separate: a picture built from an empty path or image keeps that kind
    // and is still empty.
    const Case cases[] = {{"nothing", ZGPicture(), kZGPictureKindNone, true},
                          {"empty path", ZGPicture(ZGPath()), kZGPictureKindPath, true},
                          {"path", ZGPicture(Square()), kZGPictureKindPath, false},
                          {"empty image", ZGPicture(ZGImage()), kZGPictureKindImage, true},
                          {"image", ZGPicture(MakeTaggedImage(2, 2)), kZGPictureKindImage, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.picture.GetKind(), c.kind);
        EXPECT_EQ(c.picture.IsEmpty(), c.empty);
        EXPECT_TRUE(c.picture.RsrcName().IsEmpty());
        const ZGPicture copy(c.picture);
        EXPECT_EQ(copy.GetKind(), c.kind);
        EXPECT_EQ(copy.IsEmpty(), c.empty);
    }
}

TEST(Picture, AskingForTheOtherKindChangesNothingUnlessToldToCreate) {
    ZGPicture picture{Square()};
    EXPECT_EQ(picture.GetAsImage(false), nullptr);
    EXPECT_EQ(picture.GetKind(), kZGPictureKindPath);
    EXPECT_FALSE(picture.GetPath().IsEmpty());

    // Asking with true drops the square and puts an empty image in its place, so the old content
    // is lost.
    ZGImage* image = picture.GetAsImage(true);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->IsEmpty());
    EXPECT_EQ(picture.GetKind(), kZGPictureKindImage);
    EXPECT_TRUE(picture.GetPath().IsEmpty());
    *image = MakeTaggedImage(2, 2);
    EXPECT_FALSE(picture.IsEmpty());
    // With the kind already right, true creates nothing: the same pointer comes back and the 2 × 2
    // image survives.
    EXPECT_EQ(picture.GetAsImage(true), image);
    EXPECT_FALSE(image->IsEmpty());

    EXPECT_EQ(picture.GetAsPath(false), nullptr);
    ZGPath* path = picture.GetAsPath(true);
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(picture.GetImage().IsEmpty());
    path->AddRect(ZGRect{1, 1, 2, 2}, false);
    // The existing path is kept.
    EXPECT_EQ(picture.GetAsPath(true), path);
    EXPECT_FALSE(path->IsEmpty());
}

TEST(Picture, CopiesFollowTheImageRulesAndClearEmpties) {
    ZGImage::LowTerminate();
    ASSERT_TRUE(
        MakeTaggedImage(2, 2).SaveToFile(ResourcePath("picture.png"), kZGImageFilePNG, 1, false));
    ZGImage shared;
    ASSERT_TRUE(shared.SetupFromResources("picture.png"));
    ZGPicture a{shared};
    EXPECT_EQ(UseCount("picture.png"), 2);
    ZGPicture b;
    b = a;
    EXPECT_EQ(UseCount("picture.png"), 3);
    EXPECT_EQ(b.GetImage().GetNativeImage(), shared.GetNativeImage());
    b.Assign(b);
    EXPECT_EQ(UseCount("picture.png"), 3);

    const ZGPicture own{MakeTaggedImage(3, 1)};
    // Taken once own exists, so the one extra image below is the duplicate made for b. The image b
    // lets go lives on in shared and a, so it does not lower the count.
    const uint32_t count = ZGImage::GetImageGlobalCount();
    b.Assign(own);
    EXPECT_EQ(UseCount("picture.png"), 2);
    EXPECT_NE(b.GetImage().GetNativeImage(), own.GetImage().GetNativeImage());
    EXPECT_EQ(ZGImage::GetImageGlobalCount(), count + 1);

    a.Clear();
    EXPECT_EQ(a.GetKind(), kZGPictureKindNone);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(UseCount("picture.png"), 1);
    b = ZGPicture(Square());
    EXPECT_EQ(b.GetKind(), kZGPictureKindPath);
    EXPECT_TRUE(b.GetImage().IsEmpty());
    shared.Clear();
    // shared was the last holder; after it the count reads -1, not 0.
    EXPECT_EQ(UseCount("picture.png"), -1);
    std::filesystem::remove(ResourcePath("picture.png"));
}

}  // namespace
