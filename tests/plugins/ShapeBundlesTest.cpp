// The three shape bundles as the application loads them: laid into its plug-in folder, found,
// loaded and registered with their names and slots, their loads logged.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/drawing/ZGBrush.h"
#include "graphics/drawing/ZGPen.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/plugin/ZKClass.h"
#include "objects/plugin/ZKMethodSlots.h"
#include "objects/plugin/ZKObject.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "tests/graphics/DrawingProbe.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/objects/BundleFolders.h"
#include "tests/objects/ClassSystemEnvironment.h"
#include "tests/objects/TestClasses.h"

namespace fs = std::filesystem;

namespace {

// Lays the three shape bundles into a plug-in folder under the test root, has the class system
// load them once for the whole program, and then checks what came of it. The folder has to be
// filled before the loading, so the filling is handed to the test environment as a callback. The
// tests share the classes registered there and the log of that one run. They reach the shapes only
// through class IDs, ZKObject and method slots, never through the plug-ins' own types.
std::string PluginFolder() {
    return TestRoot() + "app/Bundled/Plugins/";
}

// The bundle names given here return in the log lines that the registration test looks for, so
// both must change together. Creating folders that already exist is no error.
void PreparePluginFolders() {
    fs::create_directories(PluginFolder());
    InstallBundle(ZK_RECTANGLE_PLUGIN_PATH, PluginFolder(), "RectanglePlugin");
    InstallBundle(ZK_SPIRAL_PLUGIN_PATH, PluginFolder(), "SpiralPlugin");
    InstallBundle(ZK_IMAGE_PLUGIN_PATH, PluginFolder(), "ImagePlugin");
}

// The variable exists only for its initialiser, which adds the environment before main starts the
// tests; GoogleTest then owns it. The list of entries is empty, so the shapes can only come from
// the bundles in the folder.
[[maybe_unused]] ::testing::Environment* const sEnvironment =
    ::testing::AddGlobalTestEnvironment(NewClassSystemEnvironment({}, &PreparePluginFolders));

// Lists what the class itself declares, not what it inherits, in rising order. The expected lists
// must therefore be sorted too, since the vectors are compared element by element.
std::vector<unsigned int> DeclaredSlots(const ZKClass* cls) {
    std::vector<unsigned int> slots;
    for (unsigned int i = 0; i < kZKClassSlotCount; ++i) {
        if (ZKSlotIsSet(cls->DeclaredSlot(i))) slots.push_back(i);
    }
    return slots;
}

TEST(ShapeBundles, RegisterTheirClassesWithNamesAndSlots) {
    const Registration& registration = TheRegistration();
    for (const auto& [name, status] : registration.steps) EXPECT_EQ(status, 0) << name;
    EXPECT_EQ(registration.completion, 0);
    EXPECT_TRUE(registration.unloadedNames.empty());
    struct Case {
        const char* id;
        const char* superID;
        const char* className;
        const char* name;
        const char* plural;
        std::vector<unsigned int> slots;
    };
    const Case cases[] = {
        {"stdRect", "_syVect", "CStdRect", "Rectangle", "Rectangles", {0, 1, 2, 3, 7, 8, 11, 13, 23}},
        {"stdSpir", "_syVect", "CStdSpiral", "Spiral", "Spirals",
         {0, 1, 2, 3, 7, 8, 10, 11, 13, 23}},
        {"stdImag", "_symbol", "CStdImage", "Image", "Images", {0, 1, 2, 3, 7, 8, 11, 13, 23}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const ZKClass* cls = ZKClass::GetClassOfID(ZKClassIDFromText(c.id));
        ASSERT_NE(cls, nullptr);
        EXPECT_TRUE(cls->IsPlugin());
        EXPECT_EQ(cls->SuperClassID(), ZKClassIDFromText(c.superID));
        EXPECT_EQ(cls->ClassName(), ZKString(c.className));
        EXPECT_EQ(cls->UserName(), ZKString(c.name));
        EXPECT_EQ(cls->UserPluralName(), ZKString(c.plural));
        EXPECT_EQ(DeclaredSlots(cls), c.slots);
        EXPECT_TRUE(cls->DeclaresOwnPanels());
    }
    // Each load is logged once.
    for (const char* bundle : {"RectanglePlugin", "SpiralPlugin", "ImagePlugin"}) {
        // The prefix stops before the path, which depends on the test root. Counting exactly one
        // line catches a bundle that was loaded twice as well as one that was not loaded.
        const std::string prefix = std::string("# Loaded the plugin \"") + bundle + "\" from";
        EXPECT_EQ(std::count_if(registration.log.begin(), registration.log.end(),
                                [&](const std::string& line) { return line.starts_with(prefix); }),
                  1)
            << bundle;
    }
}

TEST(ShapeBundles, ObjectsOfTheBundlesRoundTripTheirRecords) {
    for (const char* id : {"stdRect", "stdSpir", "stdImag"}) {
        SCOPED_TRACE(id);
        // The object is named after its class ID, so the name found on the copy below must have
        // travelled with it and can't be a default.
        ZKObject* object = ZKNew<ZKObject>(ZKClassIDFromText(id), "-default -name:%s", id);
        ObjectGuard guard(object);
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->IsKindOf(ZKObjectSymbol::_ClassQCastFlag()));
        ZKObject* copy = ZKClass::NewObjectFromOriginal(nullptr, object);
        ObjectGuard copyGuard(copy);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->ClassID(), ZKClassIDFromText(id));
        EXPECT_EQ(copy->kallGetName(), ZKString(id));
        const ZGRect natural = ZKCallSlot<kZKSlotGetNaturalBounds>(
            copy, copy->Class()->ResolvedSlot(kZKSlotGetNaturalBounds));
        // Strictly less: the copy must have an area, not merely bounds in the right order.
        EXPECT_LT(natural.x0, natural.x1);
        EXPECT_LT(natural.y0, natural.y1);
    }
}

// Each bundle draws with its own graphics library copy: its text, paths and fills reach the
// application's bitmap.
TEST(ShapeBundles, DrawWithTheirOwnGraphicsLibrary) {
    struct Case {
        const char* id;
        ZGColor colour;
    };
    // The rectangle and the spiral take the blue of the brush and pen passed in, while the default
    // image shows a colour of its own.
    const Case cases[] = {{"stdRect", ZGColor{0, 0, 255, 255}},
                          {"stdSpir", ZGColor{0, 0, 255, 255}},
                          {"stdImag", ZGColor{102, 136, 170, 255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ZKObject* object = ZKNew<ZKObject>(ZKClassIDFromText(c.id), "-default");
        ObjectGuard guard(object);
        ASSERT_NE(object, nullptr);
        ZGBrush brush;
        brush.SetStyleSolid(ZGColor{0, 0, 255, 255});
        ZGPen pen;
        pen.SetBrush(brush);
        DrawingProbe probe(200, 200);
        ZKDrawEvent event;
        event.rect = ZGRect{0, 0, 200, 200};
        // The event holds only pointers, so brush and pen must outlive the draw call.
        event.brush = &brush;
        event.pen = &pen;
        ASSERT_EQ(ZKCallSlot<kZKSlotDraw>(object, object->Class()->ResolvedSlot(kZKSlotDraw),
                                          probe.ctx, event),
                  0);
        int painted = 0;
        for (int y = 0; y < 200; ++y) {
            // Only exact matches count, so the blended pixels along smoothed edges are left out.
            // More than 100 of the 40000 must match, which a few stray pixels can't reach.
            for (int x = 0; x < 200; ++x) painted += probe.At(x, y) == c.colour ? 1 : 0;
        }
        EXPECT_GT(painted, 100);
    }
}

}  // namespace
