// The notation bundle as the application loads it: laid into its plug-in folder, found, loaded
// and registered with its name, slots and panels, its load logged; its notes engrave with the
// bundle's own engraver and graphics library.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/drawing/ZGBrush.h"
#include "graphics/drawing/ZGPen.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/plugin/ZKClass.h"
#include "objects/plugin/ZKMethodSlots.h"
#include "objects/plugin/ZKObject.h"
#include "objects/shapes/ZKObjectSymbolVect.h"
#include "tests/graphics/DrawingProbe.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/objects/BundleFolders.h"
#include "tests/objects/ClassSystemEnvironment.h"
#include "tests/objects/TestClasses.h"

namespace fs = std::filesystem;

namespace {

// The identifier is derived from text here, so this file refers to the note class only by ID and
// does not include its header.
const ZKClassID kNoteID = ZKClassIDFromText("stdNote");

// Passed to the environment below as its preparation hook. The destination folder must exist
// before the bundle is installed into it, hence the order of the two calls.
void PreparePluginFolders() {
    const std::string folder = TestRoot() + "app/Bundled/Plugins/";
    fs::create_directories(folder);
    InstallBundle(ZK_NOTATION_PLUGIN_PATH, folder, "NotationPlugin");
}

// The class list is empty, so no linked entry procedure is offered and the note class has to come
// from the installed bundle. The initializer runs before main, and googletest owns the environment
// afterwards.
[[maybe_unused]] ::testing::Environment* const sEnvironment =
    ::testing::AddGlobalTestEnvironment(NewClassSystemEnvironment({}, &PreparePluginFolders));

TEST(NotationBundle, RegistersTheNoteClassAndLogsItsLoadOnce) {
    const Registration& registration = TheRegistration();
    for (const auto& [name, status] : registration.steps) EXPECT_EQ(status, 0) << name;
    EXPECT_EQ(registration.completion, 0);
    EXPECT_TRUE(registration.unloadedNames.empty());
    const ZKClass* cls = ZKClass::GetClassOfID(kNoteID);
    ASSERT_NE(cls, nullptr);
    EXPECT_TRUE(cls->IsPlugin());
    EXPECT_EQ(cls->SuperClassID(), ZKClassIDFromText("_syVect"));
    EXPECT_EQ(cls->ClassName(), ZKString("CStdNote"));
    EXPECT_EQ(cls->UserName(), ZKString("Note"));
    EXPECT_EQ(cls->UserPluralName(), ZKString("Notes"));
    // Indices are gathered in ascending order, so the comparison below fails on a missing slot as
    // well as on an extra one.
    std::vector<unsigned int> slots;
    for (unsigned int i = 0; i < kZKClassSlotCount; ++i) {
        if (ZKSlotIsSet(cls->DeclaredSlot(i))) slots.push_back(i);
    }
    EXPECT_EQ(slots, (std::vector<unsigned int>{0, 1, 2, 3, 7, 8, 11, 23}));
    EXPECT_TRUE(cls->DeclaresOwnPanels());
    EXPECT_EQ(PanelCountsByClass()[kNoteID], 2);
    // The prefix stops before the path, which depends on the test root. Requiring a count of
    // exactly 1 catches both a load that was not logged and a second load.
    const std::string prefix = "# Loaded the plugin \"NotationPlugin\" from";
    EXPECT_EQ(std::count_if(registration.log.begin(), registration.log.end(),
                            [&](const std::string& line) { return line.starts_with(prefix); }),
              1);
}

TEST(NotationBundle, NotesOfTheBundleEngraveRoundTripAndDraw) {
    ZKObject* note = ZKNew<ZKObject>(kNoteID, "-default");
    // A failed ASSERT returns from the test at once, so the guard takes the object before the
    // check.
    ObjectGuard guard(note);
    ASSERT_NE(note, nullptr);
    ZKDictionary music;
    music.SetValue("Description", ZKValueSetasZKString("do re mi"));
    music.SetValue("Clef", ZKValueSetasZKString("Bass"));
    ASSERT_EQ(note->kalcSetObjectProperties(music), 0);
    ZKObject* copy = ZKClass::NewObjectFromOriginal(nullptr, note);
    ObjectGuard copyGuard(copy);
    ASSERT_NE(copy, nullptr);
    ZKDictionary form;
    // The properties are read from the copy, not from the note they were set on, so both values
    // must survive the duplication.
    ASSERT_EQ(copy->kalcGetObjectProperties(&form), 0);
    EXPECT_EQ(ZKValueGetasZKString(form.GetValue("Description")), ZKString("do re mi"));
    EXPECT_EQ(ZKValueGetasZKString(form.GetValue("Clef")), ZKString("Bass"));

    // Filled in the recommended brush: the engraved music reaches the application's bitmap.
    ZGBrush brush;
    brush.SetStyleSolid(ZGColor{0, 0, 255, 255});
    ZGPen pen;
    pen.SetStyleNone();
    DrawingProbe probe(200, 100);
    ZKDrawEvent event;
    event.rect = ZGRect{0, 0, 200, 100};
    // The event holds plain pointers, so the brush and pen must outlive both draw calls.
    event.brush = &brush;
    event.pen = &pen;
    ASSERT_EQ(
        ZKCallSlot<kZKSlotDraw>(copy, copy->Class()->ResolvedSlot(kZKSlotDraw), probe.ctx, event),
        0);
    int painted = 0;
    // Only pixels exactly equal to the opaque blue count; blended edge pixels are left out. The
    // threshold is low, just over 100 of 20000 pixels, so the check does not depend on the exact
    // engraving.
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) painted += probe.At(x, y) == brush.GetColor() ? 1 : 0;
    }
    EXPECT_GT(painted, 100);
    // Music that does not engrave is a drawing error.
    ZKDictionary bad;
    bad.SetValue("Description", ZKValueSetasZKString("x"));
    // Setting the unusable text still succeeds with 0; the failure appears only when the draw slot
    // returns -1.
    ASSERT_EQ(copy->kalcSetObjectProperties(bad), 0);
    EXPECT_EQ(
        ZKCallSlot<kZKSlotDraw>(copy, copy->Class()->ResolvedSlot(kZKSlotDraw), probe.ctx, event),
        -1);
}

}  // namespace
