// Notes drawn as a Score's layer draws its symbols: the music inside the symbol's rectangle,
// centred or stretched, turned with it; the error cross for music that does not engrave; and a
// change of the music undone in a Score.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentTypeMgr.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKPrefs.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/draw/ZKDrawStyles.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/shapes/ZKObjectShape.h"
#include "plugins/notation/CStdNote.h"
#include "tests/graphics/DrawingProbe.h"
#include "tests/objects/TestClasses.h"
#include "tests/plugins/ShapePluginsSupport.h"
#include "tests/plugins/notation/NoteTestSupport.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"

namespace {

constexpr const char* kMusic = "{[do re mi fa sol]}";

// As the engine's start-up: the document types, and the preferences' defaults that new documents
// copy.
class DocumentTypesEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        WKDocumentTypeMgr::RegisterEngineDocumentTypes();
        WKPrefs::sShared.SetupDefaults();
    }
};

[[maybe_unused]] ::testing::Environment* const sTypes =
    ::testing::AddGlobalTestEnvironment(new DocumentTypesEnvironment);

struct DocumentDeleter {
    void operator()(WKDocument* document) const { document->Delete(); }
};
using DocumentPtr = std::unique_ptr<WKDocument, DocumentDeleter>;

// Draws the symbol as a layer does, its map bounds as the rectangle.
int DrawSymbol(const CStdNote* note, DrawingProbe* probe, double angle = 0.0) {
    ZKDrawEvent event;
    event.rect = note->GetMapBounds();
    event.angle = angle;
    return note->DrawShape(probe->ctx, event);
}

CStdNote* NoteIn(const ZGRect& bounds, bool proportional) {
    CStdNote* note = NoteWith(kMusic);
    if (note == nullptr) return nullptr;
    ZKObjectShape::SetMapBounds(note, bounds);
    // At twice the default size every staff line is wider than a pixel: the painted box is the
    // music's box.
    SetNote(note, {{"Proportional", proportional ? "1" : "0"}, {"FontSize", "72"}});
    return note;
}

// The box of the painted pixels; empty (x0 > x1) for none.
ZGRect PaintedBox(const DrawingProbe& probe) {
    ZGRect box{1e9, 1e9, -1e9, -1e9};
    for (int y = 0; y < static_cast<int>(probe.bitmap.GetHeight()); ++y) {
        for (int x = 0; x < static_cast<int>(probe.bitmap.GetWidth()); ++x) {
            if (probe.At(x, y).alpha == 0) continue;
            box = ZGRect{std::min<double>(box.x0, x), std::min<double>(box.y0, y),
                         std::max<double>(box.x1, x + 1), std::max<double>(box.y1, y + 1)};
        }
    }
    return box;
}

TEST(NoteInAScore, ProportionalMusicIsCentredInsideItsRectangle) {
    const ZGRect bounds{100, 100, 500, 300};
    CStdNote* note = NoteIn(bounds, true);
    ObjectGuard guard(note);
    ASSERT_NE(note, nullptr);
    DrawingProbe probe(600, 400);
    ASSERT_EQ(DrawSymbol(note, &probe), 0);
    const ZGRect painted = PaintedBox(probe);
    ASSERT_LT(painted.x0, painted.x1);
    EXPECT_GE(painted.x0, bounds.x0);
    EXPECT_LE(painted.x1, bounds.x1);
    EXPECT_GE(painted.y0, bounds.y0);
    EXPECT_LE(painted.y1, bounds.y1);
    // Centred both ways, the music's aspect kept: the engraved box scaled alike both ways.
    EXPECT_NEAR((painted.x0 + painted.x1) / 2, 300, 2.0);
    EXPECT_NEAR((painted.y0 + painted.y1) / 2, 200, 2.0);
    ASSERT_NE(note->GetCachedPath(), nullptr);
    const ZGRect music = note->GetCachedPath()->GetBoundingBox();
    EXPECT_NEAR(painted.Width() / painted.Height(), music.Width() / music.Height(), 0.05);
}

TEST(NoteInAScore, StretchedMusicFillsItsRectangle) {
    const ZGRect bounds{100, 100, 500, 300};
    CStdNote* note = NoteIn(bounds, false);
    ObjectGuard guard(note);
    ASSERT_NE(note, nullptr);
    DrawingProbe probe(600, 400);
    ASSERT_EQ(DrawSymbol(note, &probe), 0);
    const ZGRect painted = PaintedBox(probe);
    EXPECT_NEAR(painted.x0, bounds.x0, 1.0);
    EXPECT_NEAR(painted.x1, bounds.x1, 1.0);
    EXPECT_NEAR(painted.y0, bounds.y0, 1.0);
    EXPECT_NEAR(painted.y1, bounds.y1, 1.0);
}

TEST(NoteInAScore, TurnedNoteStaysInsideItsTurnedBox) {
    // 400 × 200 about (300, 300), turned a quarter: 200 wide, 400 high.
    const ZGRect bounds{100, 200, 500, 400};
    CStdNote* note = NoteIn(bounds, false);
    ObjectGuard guard(note);
    ASSERT_NE(note, nullptr);
    DrawingProbe probe(600, 600);
    ASSERT_EQ(DrawSymbol(note, &probe, std::numbers::pi / 2), 0);
    const ZGRect painted = PaintedBox(probe);
    EXPECT_NEAR(painted.x0, 200, 1.0);
    EXPECT_NEAR(painted.x1, 400, 1.0);
    EXPECT_NEAR(painted.y0, 100, 1.0);
    EXPECT_NEAR(painted.y1, 500, 1.0);
    // A turn of an eighth keeps every pixel inside the turned rectangle (a pixel of slack).
    DrawingProbe eighth(600, 600);
    ASSERT_EQ(DrawSymbol(note, &eighth, std::numbers::pi / 4), 0);
    const double c = std::cos(std::numbers::pi / 4);
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 600; ++x) {
            if (eighth.At(x, y).alpha == 0) continue;
            const double dx = x + 0.5 - 300;
            const double dy = y + 0.5 - 300;
            // Turned back by the angle.
            const double u = c * dx + c * dy;
            const double v = -c * dx + c * dy;
            ASSERT_LE(std::fabs(u), 201.5) << x << "," << y;
            ASSERT_LE(std::fabs(v), 101.5) << x << "," << y;
        }
    }
}

TEST(NoteInAScore, MusicThatDoesNotEngraveShowsTheCrossAndIsTriedAgain) {
    const ZGRect bounds{0, 0, 200, 100};
    CStdNote* note = NoteIn(bounds, true);
    ObjectGuard guard(note);
    ASSERT_NE(note, nullptr);
    SetNote(note, {{"Description", "[do"}});
    DrawingProbe probe(200, 100);
    EXPECT_EQ(DrawSymbol(note, &probe), -1);
    // The diagonals of the cross.
    EXPECT_TRUE(CrossNear(probe, 50, 25));
    EXPECT_TRUE(CrossNear(probe, 150, 25));
    EXPECT_EQ(note->GetCachedPath(), nullptr);
    // The next draw engraves the text again.
    CStdNote* other = NoteWith("sol");
    ObjectGuard otherGuard(other);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(EngravedText(other), "{[\\clef<\"treble\">sol]}");
    EXPECT_EQ(EngravedText(note), "{[\\clef<\"treble\">[do]}");
    // Once mended, it draws.
    SetNote(note, {{"Description", "do"}});
    DrawingProbe mended(200, 100);
    EXPECT_EQ(DrawSymbol(note, &mended), 0);
    EXPECT_FALSE(CrossNear(mended, 50, 25));
    EXPECT_FALSE(mended.IsBlank());
}

std::vector<uint8_t> Pixels(const DrawingProbe& probe) {
    const uint8_t* p = probe.bitmap.GetPixels();
    return std::vector<uint8_t>(p, p + probe.bitmap.GetByteLength());
}

ZKNode* FirstNodeOfClass(const WKDocument& document, const ZKClass* cls) {
    for (ZKNode* node : document.Tree()->Nodes()) {
        if (node->Object() != nullptr && node->Object()->IsKindOf(cls)) return node;
    }
    return nullptr;
}

TEST(NoteInAScore, ChangedMusicUndoneDrawsTheOldMusicAgain) {
    DocumentPtr score(new WKDocument(kWKDocumentTypeScore, 0x10));
    ASSERT_EQ(score->OnDocumentNew(ZKString(), 0, true), 0);
    ZKNode* layer = FirstNodeOfClass(*score, ZKObjectLayerSymbol::_Class());
    ASSERT_NE(layer, nullptr);
    CStdNote* note = NoteIn(ZGRect{0, 0, 300, 100}, false);
    ASSERT_NE(note, nullptr);
    ZKTreeActionParam add(score->Tree());
    add.WithNewObject(note).WithTargetNode(layer, kZKLinkModeLastChild);
    ASSERT_EQ(score->TreeHandler().DoAddNewObjects(add), 0);
    ZKNode* node = FirstNodeOfClass(*score, CStdNote::_Class());
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->Object(), note);

    DrawingProbe before(300, 100);
    ASSERT_EQ(DrawSymbol(note, &before), 0);

    // The inspector changes the music, then the change is recorded as the inspector does.
    ZTObjectArray<ZKObject> edited;
    edited.push_back(note);
    {
        ClassPanel panel(CStdNote::_Class(), edited);
        panel.Send(kZKGUISignalOpen, 0);
        EXPECT_EQ(panel.Change(CStdNote::kCtrlDescription, "sol/2 _/4 {do, mi}").actionName,
                  ZKString("Change Note"));
    }
    ZKTreeActionParam revise(score->Tree());
    revise.WithTreeNode(node);
    ASSERT_EQ(score->TreeHandler().DoReviseObjects(revise, ZKDictionary(), false), 0);
    DrawingProbe changed(300, 100);
    ASSERT_EQ(DrawSymbol(note, &changed), 0);
    EXPECT_NE(Pixels(changed), Pixels(before));

    ZKTreeActionParam undo(score->Tree());
    ASSERT_EQ(score->TreeHandler().DoUndo(undo), 0);
    auto* undone = static_cast<CStdNote*>(node->Object());
    ASSERT_NE(undone, nullptr);
    EXPECT_EQ(undone->GetDescription(), ZKString(kMusic));
    DrawingProbe after(300, 100);
    ASSERT_EQ(DrawSymbol(undone, &after), 0);
    EXPECT_EQ(Pixels(after), Pixels(before));
}

}  // namespace
