// A Score that shows a picture from its own folder, saved, moved with the picture to another
// folder and opened again: the picture is found beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentStatus.h"
#include "engine/documents/WKDocumentTypeMgr.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKPrefs.h"
#include "graphics/images/ZGBitmap.h"
#include "graphics/images/ZGImage.h"
#include "graphics/images/ZGImageFile.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "plugins/shapes/image/CStdImage.h"
#include "tests/graphics/DrawingProbe.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/plugins/ShapePluginsSupport.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"

namespace fs = std::filesystem;

namespace {

// Runs the whole trip through real files: one block writes the picture, the next builds and saves
// the Score that names it, and after the folder is renamed a second document is opened from the
// new place. The blocks matter, because the first document is gone before the rename and nothing
// held in memory can help the second one. The test environment's set-up must run first, which
// Google Test does before the tests start.
constexpr ZGColor kPictureColour{200, 20, 90, 255};

// As the engine's start-up: the document types, and the preferences' defaults that new documents
// copy.
class DocumentTypesEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        WKDocumentTypeMgr::RegisterEngineDocumentTypes();
        WKPrefs::sShared.SetupDefaults();
    }
};

// The variable exists for its initialiser, which registers the environment during static
// initialisation. Google Test takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const sTypes =
    ::testing::AddGlobalTestEnvironment(new DocumentTypesEnvironment);

// Documents are released through their own Delete() instead of a delete expression. unique_ptr
// skips the deleter for a null pointer, so no check is needed.
struct DocumentDeleter {
    void operator()(WKDocument* document) const { document->Delete(); }
};
using DocumentPtr = std::unique_ptr<WKDocument, DocumentDeleter>;

// Returns the first match in the order of Nodes(), or null. Nodes may carry no object, hence the
// null test, and the IsKindOf check is what makes the static_cast valid.
template <class T>
T* FirstObjectOfClass(const WKDocument& document) {
    for (ZKNode* node : document.Tree()->Nodes()) {
        if (node->Object() != nullptr && node->Object()->IsKindOf(T::_Class())) {
            return static_cast<T*>(node->Object());
        }
    }
    return nullptr;
}

ZKNode* FirstNodeOfClass(const WKDocument& document, const ZKClass* cls) {
    for (ZKNode* node : document.Tree()->Nodes()) {
        if (node->Object() != nullptr && node->Object()->IsKindOf(cls)) return node;
    }
    return nullptr;
}

TEST(ImageScore, MovedWithItsPictureTheScoreStillShowsIt) {
    TestFolder root;
    const std::string first = root.MakeFolder("first");
    {
        ZGBitmap bitmap(20, 10, kZGBitmapOptionZeroFill);
        bitmap.ClearPixels(kPictureColour);
        ASSERT_TRUE(ZGImage(bitmap).SaveToFile(ZKFilePath(first + "pic.png"), kZGImageFilePNG, 1.0,
                                               false));
    }
    {
        DocumentPtr score(new WKDocument(kWKDocumentTypeScore, 0x10));
        ASSERT_EQ(score->OnDocumentNew(ZKString(), 0, true), 0);
        ZKNode* layer = FirstNodeOfClass(*score, ZKObjectLayerSymbol::_Class());
        ASSERT_NE(layer, nullptr);
        auto* image = ZKNew<CStdImage>("-default -name:picture");
        ASSERT_NE(image, nullptr);
        ZKDictionary properties;
        properties.SetValue("Path", ZKValueSetasZKFilePath(ZKFilePath(first + "pic.png")));
        ASSERT_EQ(image->kalcSetObjectProperties(properties), 0);
        ZKTreeActionParam param(score->Tree());
        param.WithNewObject(image).WithTargetNode(layer, kZKLinkModeLastChild);
        ASSERT_EQ(score->TreeHandler().DoAddNewObjects(param), 0);
        ASSERT_EQ(score->DoDocumentSaveAs(ZKFilePath(first + "s.zks"), kWKDocOpReplaceFile, nullptr),
                  0);
    }
    // The document and its picture move together; nothing is left where they were.
    const std::string second = root / "second/";
    // From here the absolute path given to the image no longer exists, so the reopened Score can
    // load its picture only by resolving the path against its new folder.
    fs::rename(root / "first", root / "second");

    DocumentPtr reopened(new WKDocument(kWKDocumentTypeScore, 0x10));
    ASSERT_EQ(reopened->OnDocumentOpen(ZKFilePath(second + "s.zks"), 0, false), 0);
    const CStdImage* image = FirstObjectOfClass<CStdImage>(*reopened);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetPath().String(), ZKString((second + "pic.png").c_str()));
    ASSERT_FALSE(image->GetImage().IsEmpty());
    DrawingProbe probe(100, 100);
    EXPECT_EQ(DrawContent(image, &probe, ZGRect{0, 0, 100, 100}, 0, kZGNullBrush, kZGNullPen), 0);
    // The 20 by 10 picture is drawn unscaled in the middle of the 100 by 100 square, covering
    // columns 40 to 59 and rows 45 to 54, so the pixel at 50, 50 lies inside it.
    EXPECT_EQ(probe.At(50, 50), kPictureColour);
}

}  // namespace
