// The note class on a system without the music font: the class registers all the same, the
// engraver has no device, and every note shows the error cross instead of its music.
#include <gtest/gtest.h>

#include "kernel/text/ZKStringArray.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/draw/ZKDrawStyles.h"
#include "objects/shapes/ZKObjectShape.h"
#include "plugins/notation/CGuidoPathBuilder.h"
#include "plugins/notation/CStdNote.h"
#include "plugins/notation/engraver/GuidoEngine.h"
#include "tests/graphics/DrawingProbe.h"
#include "tests/objects/ClassSystemEnvironment.h"
#include "tests/objects/TestClasses.h"
#include "tests/plugins/notation/NoteTestSupport.h"

namespace {

const ZKStringArray& FamiliesWithoutTheMusicFont() {
    static const ZKStringArray families = {ZKString("Liberation Serif"), ZKString("DejaVu Sans")};
    return families;
}

// Before any class registers: the entry procedure starts the engraver.
[[maybe_unused]] const bool sNoMusicFont = [] {
    GuidoSetFontListProc(&FamiliesWithoutTheMusicFont);
    return true;
}();

[[maybe_unused]] ::testing::Environment* const sEnvironment =
    ::testing::AddGlobalTestEnvironment(NewClassSystemEnvironment(
        {
            {&CStdNote::pluginMain, "CStdNote", true},
        },
        nullptr));

TEST(NoteWithoutMusicFont, ClassRegistersWithoutAnEngraverDevice) {
    for (const auto& [name, status] : TheRegistration().steps) EXPECT_EQ(status, 0) << name;
    ASSERT_NE(CStdNote::_Class(), nullptr);
    EXPECT_EQ(CStdNote::_Class()->UserName(), ZKString("Note"));
    EXPECT_EQ(CGuidoPathBuilder::GetSharedDevice(), nullptr);
    EXPECT_FALSE(CGuidoPathBuilder::Initialize());
}

TEST(NoteWithoutMusicFont, EveryNoteDrawsTheErrorCross) {
    for (const char* music : {"", "do re mi", "{[la/4 sol]}"}) {
        SCOPED_TRACE(music);
        CStdNote* note = NoteWith(music);
        ObjectGuard guard(note);
        ASSERT_NE(note, nullptr);
        ZKObjectShape::SetMapBounds(note, ZGRect{0, 0, 200, 100});
        DrawingProbe probe(200, 100);
        ZKDrawEvent event;
        event.rect = note->GetMapBounds();
        EXPECT_EQ(note->DrawShape(probe.ctx, event), -1);
        EXPECT_TRUE(CrossNear(probe, 50, 25));
        EXPECT_TRUE(CrossNear(probe, 150, 25));
        EXPECT_EQ(note->GetCachedPath(), nullptr);
    }
}

}  // namespace
