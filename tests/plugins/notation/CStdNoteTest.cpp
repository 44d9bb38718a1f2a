// The note class registered in-process: its class record and panels, its record in both byte
// orders and in the 2.0.0 form, the mending of stored numbers, its dictionary form, the inspector
// and what reaches the engraver.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "graphics/drawing/ZGPen.h"
#include "kernel/files/ZKFile.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/gui/ZKGUICtrlMirror.h"
#include "objects/gui/ZKGUIDescMirror.h"
#include "objects/gui/ZKGUITools.h"
#include "objects/plugin/ZKClass.h"
#include "objects/plugin/ZKGUIConstants.h"
#include "objects/plugin/ZKMethodSlots.h"
#include "plugins/notation/CStdNote.h"
#include "plugins/notation/engraver/GuidoEngine.h"
#include "tests/graphics/DrawingProbe.h"
#include "tests/objects/ClassSystemEnvironment.h"
#include "tests/objects/ObjectRecords.h"
#include "tests/objects/ShapeTestSupport.h"
#include "tests/objects/TestClasses.h"
#include "tests/plugins/ShapePluginsSupport.h"
#include "tests/plugins/notation/NoteTestSupport.h"

namespace {

// Checks a note by changing it through three routes, its binary record, its dictionary and its
// inspector panel, and then looking at the getters, the bytes written back, the engraved text or
// the cached path. Clef, signature and meters are held as indices into tables of words, so a word
// given to the dictionary comes back from a getter as a number. The cached path is the state to
// watch: drawing builds it and a changed setting has to drop it. The tests of that dropping
// therefore draw first and assert that a path exists before they make the change.
constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();
// The record test stores the float NaN, as a record holds the size in four bytes; the dictionary
// test sets the double one.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A note's own level of the record with an empty description: 4 + 4 + 4 + 5 × 4 + 20 bytes.
constexpr size_t kEmptyLevelSize = 52;

// The panels the class bound, in the order it bound them.
std::vector<ZKGUIDescMirror*> PanelsOf(const ZKClass* cls) {
    // Walks the shared list of panel descriptions by index and keeps those tied to the class, so
    // panels of other classes are passed over and the order of the list is kept. The inspector
    // tests rely on that order: index 0 is the settings panel and index 1 the help panel.
    std::vector<ZKGUIDescMirror*> panels;
    for (unsigned int i = 0; i < ZKGUITools::sShared.GetDescCount(); ++i) {
        ZKGUIDescMirror* description = ZKGUITools::sShared.GetDescByIndex(i);
        if (description->GetInspectorAssocClass() == cls) panels.push_back(description);
    }
    return panels;
}

// One expected control. A null title means the title is not compared, which suits the popups,
// fields and slider.
struct Row {
    unsigned int id;
    uint32_t kind;
    int x, y, width, height;
    const char* title;  // StaticText only
};

// Compares a panel with its table row by row, in the order the controls were added, so a control
// moved in the panel's code must move in the table too. The count is asserted first because the
// loop indexes the panel by the table's size; a failed ASSERT returns from this helper, not from
// the test that called it.
void ExpectRows(const ZKGUIDescMirror* panel, const std::vector<Row>& rows) {
    ASSERT_EQ(panel->GetControllerCount(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const Row& row = rows[i];
        const ZKGUICtrlMirror* control = panel->GetControllerByIndex(static_cast<unsigned int>(i));
        EXPECT_EQ(control->ControlID(), row.id);
        EXPECT_EQ(control->Kind(), row.kind);
        int x = 0, y = 0, w = 0, h = 0;
        control->GetBounds(&x, &y, &w, &h);
        // The four numbers are compared as one vector, so a failure prints the whole rectangle and
        // not just the side that differs.
        EXPECT_EQ((std::vector<int>{x, y, w, h}),
                  (std::vector<int>{row.x, row.y, row.width, row.height}));
        if (row.title != nullptr) {
            EXPECT_EQ(control->GetTitle(), ZKString(row.title));
        }
    }
}

TEST(NoteClass, RegistersUnderTheVectorSymbolsWithItsSlotsAndTwoPanels) {
    // Registration is reported as named steps with a status; checking them one by one makes a
    // failure name the step that went wrong before the class itself is looked at.
    for (const auto& [name, status] : TheRegistration().steps) EXPECT_EQ(status, 0) << name;
    const ZKClass* cls = CStdNote::_Class();
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->ClassID(), ZKClassIDFromText("stdNote"));
    EXPECT_EQ(cls->SuperClassID(), ZKClassIDFromText("_syVect"));
    EXPECT_EQ(cls->ClassName(), ZKString("CStdNote"));
    EXPECT_EQ(cls->UserName(), ZKString("Note"));
    EXPECT_EQ(cls->UserPluralName(), ZKString("Notes"));
    // Gathers the indices of the slots the class declares itself and compares the whole list, so a
    // slot added by accident fails the test just as a lost one does.
    std::vector<unsigned int> slots;
    for (unsigned int i = 0; i < kZKClassSlotCount; ++i) {
        if (ZKSlotIsSet(cls->DeclaredSlot(i))) slots.push_back(i);
    }
    EXPECT_EQ(slots, (std::vector<unsigned int>{0, 1, 2, 3, 7, 8, 11, 23}));
    EXPECT_EQ(PanelsOf(cls).size(), 2u);
}

TEST(NoteInspector, MainPanelHoldsTheSettingsAndTheDescription) {
    const std::vector<ZKGUIDescMirror*> panels = PanelsOf(CStdNote::_Class());
    ASSERT_EQ(panels.size(), 2u);
    // The panel's place in the binding order picks it out, hence the assertion on the count before
    // the indexing.
    const ZKGUIDescMirror* main = panels[0];
    int width = -1, height = -1;
    main->GetPanelSize(&width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 288);
    EXPECT_NE(main->Flags() & kZKGUIPanelMultiSel, 0u);
    const uint32_t text = kZKGUIKindStaticText;
    const uint32_t popup = kZKGUIKindPopupMenu;
    // Labels share the id 0, while the controls that hold a setting have ids 1 to 9, the numbers
    // the test of changes sends. The last row ends at 158 + 128 = 286, just inside the panel
    // height of 288.
    ExpectRows(main, {
                         {0, text, 10, 7, 68, 16, "Aspect"},
                         {1, popup, 82, 5, 144, 17, nullptr},
                         {0, text, 10, 33, 68, 16, "Font Size"},
                         {2, kZKGUIKindEditNum, 82, 28, 48, 22, nullptr},
                         {3, kZKGUIKindSlider, 130, 28, 98, 20, nullptr},
                         {0, text, 10, 59, 68, 16, "Clef"},
                         {4, popup, 82, 57, 144, 17, nullptr},
                         {0, text, 10, 85, 68, 16, "Signature"},
                         {5, popup, 82, 83, 144, 17, nullptr},
                         {0, text, 10, 111, 68, 16, "Measure"},
                         {6, kZKGUIKindCheckBox, 86, 112, 16, 16, nullptr},
                         {7, popup, 108, 109, 56, 17, nullptr},
                         {8, popup, 170, 109, 56, 17, nullptr},
                         {0, text, 10, 137, 68, 16, "Description"},
                         {9, kZKGUIKindEditText, 10, 158, 220, 128, nullptr},
                     });
    EXPECT_NE(main->GetControllerByID(9)->Flags() & kZKGUICtrlMultiLine, 0u);
    double low = 0, high = 0;
    main->GetControllerByID(3)->GetRange(&low, &high);
    // The slider spans the same 4 to 200 that sizes are clamped to when they are read from a
    // record or a dictionary; the limits have to change together.
    EXPECT_EQ(low, 4.0);
    EXPECT_EQ(high, 200.0);
    EXPECT_EQ(main->GetControllerByID(2)->GetValuePrecision(), 0);
    // A menu's index is the value the note stores, so the item count fixes the largest index: 6
    // clefs give 5, 15 signatures give 14, and the meters with 16 and 9 items give 15 and 8. The
    // range test below expects exactly these as the clamped values, so a longer menu needs new
    // numbers there.
    const struct {
        unsigned int id;
        unsigned int count;
        const char* last;
    } menus[] = {{1, 2, "Proportional"},
                 {4, 6, "Double Treble"},
                 {5, 15, "7 #"},
                 {7, 16, "16"},
                 {8, 9, "16"}};
    for (const auto& menu : menus) {
        SCOPED_TRACE(menu.id);
        const ZKGUICtrlMirror* control = main->GetControllerByID(menu.id);
        ASSERT_EQ(control->GetMenuItemCount(), menu.count);
        EXPECT_EQ(control->GetMenuItemAtIndex(menu.count - 1), ZKString(menu.last));
    }
}

TEST(NoteInspector, HelpPanelTeachesTextsThatEngrave) {
    const std::vector<ZKGUIDescMirror*> panels = PanelsOf(CStdNote::_Class());
    ASSERT_EQ(panels.size(), 2u);
    // The help panel is the second one bound.
    const ZKGUIDescMirror* help = panels[1];
    int width = -1, height = -1;
    help->GetPanelSize(&width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 162);
    EXPECT_EQ(help->GetPanelTitle(), ZKString("Help"));
    const uint32_t text = kZKGUIKindStaticText;
    ExpectRows(help, {
                         {0, text, 10, 7, 220, 16, "- Octave: note and +/- value."},
                         {0, text, 10, 23, 220, 16, "   ex: la+1 is la 440 Hz."},
                         {0, text, 10, 47, 220, 16, "- Duration: note and value."},
                         {0, text, 10, 63, 220, 16, "   ex: la/4 is quarter note."},
                         {0, text, 10, 87, 220, 16, "- Chord: { , }"},
                         {0, text, 10, 103, 220, 16, "   ex: { do, mi, la }"},
                         {0, text, 10, 127, 220, 16, "- System: { [ ] , [ ] }"},
                         {0, text, 10, 143, 220, 16, "   ex: { [do re], [sol si] }"},
                     });
    // Every example the panel gives draws as a note's description.
    for (const char* example : {"la+1", "la/4", "{ do, mi, la }", "{ [do re], [sol si] }"}) {
        // The examples are written out again here and not taken from the panel, so a new wording
        // in the table above needs the same change in this list.
        SCOPED_TRACE(example);
        CStdNote* note = NoteWith(example);
        ObjectGuard guard(note);
        ASSERT_NE(note, nullptr);
        DrawingProbe probe(200, 100);
        EXPECT_EQ(DrawNote(note, &probe, ZGRect{0, 0, 200, 100}, 0.0), 0);
        // A result of 0 alone would not show that the text engraved, as a draw that puts down
        // nothing also returns 0; the ink on the probe is what proves it.
        EXPECT_FALSE(probe.IsBlank());
    }
}

TEST(NoteDefaults, NewNoteIsTrebleFourFourFilledInItsPenColourWithoutOutline) {
    CStdNote* note = ZKNewWithArgsText<CStdNote>("-default");
    // The guard stands before the first assertion because a failed ASSERT returns from the test at
    // once, and a guard placed after it would not be in force.
    ObjectGuard guard(note);
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->GetDescription().IsEmpty());
    EXPECT_TRUE(note->IsProportional());
    EXPECT_EQ(note->GetFontSize(), 36.0);
    EXPECT_EQ(note->GetOptions(), 0u);
    // Clef 1 is the treble. The meters are indices and not the numbers shown: 3 and 2 stand for
    // 4/4, as the engraved text in the test of the measure box confirms.
    EXPECT_EQ(note->GetClef(), 1u);
    EXPECT_EQ(note->GetSignature(), 0u);
    EXPECT_EQ(note->GetMeter1(), 3u);
    EXPECT_EQ(note->GetMeter2(), 2u);
    EXPECT_EQ(note->GetBrush().GetStyle(), kZGBrushStyleSolid);
    // The music is filled in the pen's colour while the pen itself does not appear, so the brush
    // has to take the colour over for the two to match.
    EXPECT_EQ(note->GetBrush().GetColor(), note->GetPen().GetBrush().GetColor());
    EXPECT_FALSE(note->GetPen().Appears());
    // Without "-default" nothing is set.
    CStdNote* bare = ZKNewWithArgsText<CStdNote>("");
    ObjectGuard bareGuard(bare);
    ASSERT_NE(bare, nullptr);
    // The size stays at 0, below the 4 that a stored size is raised to: the range is applied when
    // values are read or set, not when a note is made without arguments.
    EXPECT_EQ(bare->GetFontSize(), 0.0);
    EXPECT_EQ(bare->GetClef(), 0u);
}

TEST(NoteRecord, CurrentFormIsByteExactInBothByteOrdersAndReadsBackEqual) {
    CStdNote* note = NoteWith("do re mi");
    ObjectGuard guard(note);
    ASSERT_NE(note, nullptr);
    // The settings differ from the defaults, so a field that is skipped in writing or reading
    // shows up. As indices they are options 1, clef 2, signature 10, meter1 2 and meter2 4. Flats
    // take 1 to 7 and sharps follow, so "3#" is 7 + 3 = 10.
    SetNote(note, {{"Proportional", "0"},
                   {"FontSize", "48"},
                   {"Options", "Measure"},
                   {"Clef", "Bass"},
                   {"Signature", "3#"},
                   {"Meter1", "3"},
                   {"Meter2", "8"}});
    for (unsigned int order : {1u, 2u}) {
        SCOPED_TRACE(order);
        const std::vector<uint8_t> record = RecordOf(note, order);
        const std::vector<uint8_t> level = NoteLevel(order, "do re mi", 0, 48.0f, 1, 2, 10, 2, 4);
        // Just the end of the record is compared, because the note's own level comes last and what
        // stands before it is not part of the expected bytes.
        EXPECT_EQ(RecordTail(record, level.size()), level);
        auto* copy = static_cast<CStdNote*>(ObjectFrom(record, 1, order));
        ObjectGuard copyGuard(copy);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetDescription(), ZKString("do re mi"));
        EXPECT_FALSE(copy->IsProportional());
        EXPECT_EQ(copy->GetFontSize(), 48.0);
        EXPECT_EQ(copy->GetOptions(), 1u);
        EXPECT_EQ(copy->GetClef(), 2u);
        EXPECT_EQ(copy->GetSignature(), 10u);
        EXPECT_EQ(copy->GetMeter1(), 2u);
        EXPECT_EQ(copy->GetMeter2(), 4u);
        // Writing the copy again compares the whole record, which also covers the part before the
        // note's level that the getters above do not reach.
        EXPECT_EQ(RecordOf(copy, order), record);
    }
}

TEST(NoteRecord, VersionTwoRecordIsReadAsTheOlderFormAndWrittenInTheCurrentOne) {
    CStdNote* note = NoteWith("");
    ObjectGuard guard(note);
    ASSERT_NE(note, nullptr);
    // A stored clef and the index it should become. Stored 4 gives 5, and stored 9 is first cut to
    // 4 and then gives 5 as well. With the order reversed, 0xFFFFFFFF plus one would wrap to 0 in
    // 32 bits and the note would lose its clef.
    struct Case {
        uint32_t storedClef;
        uint32_t clef;
    };
    // Counted from the treble clef; the largest stored value is clamped before one is added.
    const Case cases[] = {{0, 1}, {1, 2}, {4, 5}, {9, 5}, {0xFFFFFFFFu, 5}};
    for (unsigned int order : {1u, 2u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << order << " clef " << c.storedClef);
            // The empty note's level replaced by the older one.
            std::vector<uint8_t> record = RecordOf(note, order);
            // Cutting a fixed 52 bytes takes off exactly the note's level because the description
            // is empty; a note with a text would have a longer level and leave some of it behind.
            record.resize(record.size() - kEmptyLevelSize);
            // The older level holds the text, then clef, signature, options, meter1 and meter2,
            // and ends in 12 zero bytes. It has no place for the aspect or the font size. The four
            // fixed numbers 9, 1, 5 and 3 differ from one another, so two fields read in the wrong
            // order cannot go unnoticed.
            const std::vector<uint8_t> oldLevel = RecordBytes(order)
                                                      .Raw(StringForm(order, "sol la"))
                                                      .U32(c.storedClef)
                                                      .U32(9)
                                                      .U32(1)
                                                      .U32(5)
                                                      .U32(3)
                                                      .Zeros(12)
                                                      .Bytes();
            record.insert(record.end(), oldLevel.begin(), oldLevel.end());
            // The version is handed in beside the bytes, and the level has to be read by it, as
            // the older layout starts with the text just like the current one.
            auto* read = static_cast<CStdNote*>(
                ObjectFromVersion(record, order, CStdNote::kDocumentVersionOldRecord));
            ObjectGuard readGuard(read);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->GetDescription(), ZKString("sol la"));
            EXPECT_EQ(read->GetClef(), c.clef);
            EXPECT_EQ(read->GetSignature(), 9u);
            EXPECT_EQ(read->GetOptions(), 1u);
            EXPECT_EQ(read->GetMeter1(), 5u);
            EXPECT_EQ(read->GetMeter2(), 3u);
            // These two are not in the older level, so they come out as fixed values: not
            // proportional, although a new note is, and a size of 36.
            EXPECT_FALSE(read->IsProportional());
            EXPECT_EQ(read->GetFontSize(), 36.0);
            // Written back, the level carries the clef already moved up by one, together with the
            // aspect and the size. The current form is read without that step, so a note saved
            // again does not shift its clef a second time.
            const std::vector<uint8_t> level =
                NoteLevel(order, "sol la", 0, 36.0f, 1, c.clef, 9, 5, 3);
            EXPECT_EQ(RecordTail(RecordOf(read, order), level.size()), level);
        }
    }
}

TEST(NoteRecord, StoredSizesAndIndicesAreBroughtIntoRangeAndSurviveADictionary) {
    // The stored values come first, then what the getters should give after reading.
    struct Case {
        const char* what;
        float size;
        uint32_t clef, signature, meter1, meter2;
        double wantSize;
        uint32_t wantClef, wantSignature, wantMeter1, wantMeter2;
    };
    // Sizes outside 4 to 200 go to the nearer end, minus infinity included, while NaN has no
    // nearer end and becomes the default 36. Indices go to the last entry of their table: 16 and 9
    // are the first values past the two meters and become 15 and 8. The value 0xFFFFFFFF has to
    // end at the top, 5 or 14; taken as a signed -1 it would fall to 0.
    const Case cases[] = {
        {"size 0", 0.0f, 1, 0, 3, 2, 4.0, 1, 0, 3, 2},
        {"size NaN", kNaNf, 1, 0, 3, 2, 36.0, 1, 0, 3, 2},
        {"size 1e9", 1e9f, 1, 0, 3, 2, 200.0, 1, 0, 3, 2},
        {"size -inf", -std::numeric_limits<float>::infinity(), 1, 0, 3, 2, 4.0, 1, 0, 3, 2},
        {"indices past the tables", 36.0f, 9, 20, 40, 40, 36.0, 5, 14, 15, 8},
        {"indices at the top", 36.0f, 0xFFFFFFFFu, 0xFFFFFFFFu, 16, 9, 36.0, 5, 14, 15, 8},
    };
    CStdNote* note = NoteWith("");
    ObjectGuard guard(note);
    ASSERT_NE(note, nullptr);
    for (unsigned int order : {1u, 2u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << order << " " << c.what);
            // The aspect is stored here as 2, neither 0 nor 1. No getter checks it in this loop;
            // the comparison of the two records at the end does, since it fails if the dictionary
            // brings back something other than what reading the record had kept.
            const std::vector<uint8_t> record = WithLevel(
                RecordOf(note, order),
                NoteLevel(order, "", 2, c.size, 1, c.clef, c.signature, c.meter1, c.meter2));
            auto* read = static_cast<CStdNote*>(ObjectFrom(record, 1, order));
            ObjectGuard readGuard(read);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->GetFontSize(), c.wantSize);
            EXPECT_EQ(read->GetClef(), c.wantClef);
            EXPECT_EQ(read->GetSignature(), c.wantSignature);
            EXPECT_EQ(read->GetMeter1(), c.wantMeter1);
            EXPECT_EQ(read->GetMeter2(), c.wantMeter2);
            // Copied as the pasteboard and the XML forms copy it: through its dictionary.
            ZKDictionary form;
            ASSERT_EQ(ZKClass::WriteObjectToDictionary(read, form), 0);
            auto* copy = static_cast<CStdNote*>(ZKClass::NewObjectFromDictionary(nullptr, form));
            ObjectGuard copyGuard(copy);
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->GetFontSize(), c.wantSize);
            EXPECT_EQ(copy->GetClef(), c.wantClef);
            EXPECT_EQ(copy->GetSignature(), c.wantSignature);
            EXPECT_EQ(copy->GetMeter1(), c.wantMeter1);
            EXPECT_EQ(copy->GetMeter2(), c.wantMeter2);
            // Equal getters could still hide a field that is not read back above, so both notes
            // are written out and their full records compared.
            EXPECT_EQ(RecordOf(copy, order), RecordOf(read, order));
        }
    }
}

TEST(NoteRecord, ReadingIntoAnExistingNoteDropsItsMusic) {
    CStdNote* note = NoteWith("do re");
    ObjectGuard guard(note);
    ASSERT_NE(note, nullptr);
    DrawingProbe probe(100, 100);
    ASSERT_EQ(DrawNote(note, &probe, ZGRect{0, 0, 100, 100}, 0.0), 0);
    // Without this check the last expectation would also hold for a note whose path had not been
    // built at all.
    ASSERT_NE(note->GetCachedPath(), nullptr);
    CStdNote* other = NoteWith("sol");
    ObjectGuard otherGuard(other);
    ASSERT_NE(other, nullptr);
    const std::vector<uint8_t> record = RecordOf(other, 2);
    ZKFile in(record.data(), static_cast<unsigned int>(record.size()));
    // The file gets the byte order the record was written in, here 2, before it is opened for
    // reading.
    in.SetEndianness(2);
    ASSERT_EQ(in.OpenForRead(), 0);
    // Reads into the object that already exists, which unlike a new one can still hold a path
    // engraved from its old text.
    ASSERT_EQ(ZKClass::ReinitObjectFromFile(note, in), 0);
    EXPECT_EQ(note->GetDescription(), ZKString("sol"));
    EXPECT_EQ(note->GetCachedPath(), nullptr);
}

TEST(NoteDictionary, EightKeysInTheirWordsAndClampedWhenRead) {
    CStdNote* note = NoteWith("la/4");
    ObjectGuard guard(note);
    ASSERT_NE(note, nullptr);
    SetNote(note, {{"Options", "Measure"},
                   {"Clef", "Double Treble"},
                   {"Signature", "7b"},
                   {"Meter1", "16"},
                   {"Meter2", "16"}});
    ZKDictionary own;
    ASSERT_EQ(note->zkmGetObjectProperties(&own), 0);
    // The exact count catches a key added or left out, even one that the lines below do not ask
    // for.
    EXPECT_EQ(own.Count(), 8u);
    EXPECT_EQ(ZKValueGetasZKString(own.GetValue("Description")), ZKString("la/4"));
    EXPECT_TRUE(ZKValueGetasBool(own.GetValue("Proportional"), false));
    EXPECT_EQ(ZKValueGetasFloat64(own.GetValue("FontSize"), false), 36.0);
    EXPECT_EQ(ZKValueGetasZKString(own.GetValue("Options")), ZKString("Measure"));
    EXPECT_EQ(ZKValueGetasZKString(own.GetValue("Clef")), ZKString("Double Treble"));
    EXPECT_EQ(ZKValueGetasZKString(own.GetValue("Signature")), ZKString("7b"));
    EXPECT_EQ(ZKValueGetasZKString(own.GetValue("Meter1")), ZKString("16"));
    EXPECT_EQ(ZKValueGetasZKString(own.GetValue("Meter2")), ZKString("16"));
    // The same word can stand at different places in the two meter tables: "16" is index 15 in the
    // first and 8 in the second.
    EXPECT_EQ(note->GetClef(), 5u);
    EXPECT_EQ(note->GetSignature(), 7u);
    EXPECT_EQ(note->GetMeter1(), 15u);
    EXPECT_EQ(note->GetMeter2(), 8u);

    // A size set through the dictionary and the size the note should then hold.
    struct Case {
        double size;
        double want;
    };
    for (const Case& c : {Case{250, 200}, Case{2, 4}, Case{kNaN, 36}, Case{77.5, 77.5}}) {
        SCOPED_TRACE(c.size);
        ZKDictionary one;
        one.SetValue("FontSize", ZKValueSetasFloat64(c.size));
        // A size out of range is mended and not refused: the call still returns 0 for 250, 2 and
        // NaN. The value 77.5 is inside the range and has an exact binary form, so it must come
        // back unchanged.
        ASSERT_EQ(note->kalcSetObjectProperties(one), 0);
        EXPECT_EQ(note->GetFontSize(), c.want);
    }
    // A missing key leaves its field; a word outside the table reads as the table's first.
    ZKDictionary unknown;
    unknown.SetValue("Clef", ZKValueSetasZKString("Soprano"));
    // An unknown word is no error either. The clef goes from 5 to 0, while the signature and the
    // text, whose keys are missing, keep what they had.
    ASSERT_EQ(note->kalcSetObjectProperties(unknown), 0);
    EXPECT_EQ(note->GetClef(), 0u);
    EXPECT_EQ(note->GetSignature(), 7u);
    EXPECT_EQ(note->GetDescription(), ZKString("la/4"));
}

TEST(NoteDictionary, AnyKeyReadDropsTheMusicAndOtherKeysKeepIt) {
    CStdNote* note = NoteWith("do");
    ObjectGuard guard(note);
    ASSERT_NE(note, nullptr);
    // "Name" is the counterexample: it is not among the note's own eight keys, so setting it must
    // leave the path in place.
    for (const char* key : {"Description", "Proportional", "FontSize", "Options", "Clef",
                            "Signature", "Meter1", "Meter2", "Name"}) {
        SCOPED_TRACE(key);
        DrawingProbe probe(100, 100);
        // Draws again in each round, because the round before has dropped the path; the assertion
        // after it makes sure there is something to drop.
        ASSERT_EQ(DrawNote(note, &probe, ZGRect{0, 0, 100, 100}, 0.0), 0);
        ASSERT_NE(note->GetCachedPath(), nullptr);
        // The key is set to the value the note already has. The path must go because the key was
        // read, not because a value differs, so a shortcut that skips equal values would fail
        // here.
        ZKDictionary current;
        ASSERT_EQ(note->zkmGetObjectProperties(&current), 0);
        ZKDictionary one;
        if (std::string(key) == "Name") {
            one.SetValue("Name", ZKValueSetasZKString("tune"));
        } else {
            one.SetValue(key, ZKValue(current.GetValue(key)));
        }
        ASSERT_EQ(note->kalcSetObjectProperties(one), 0);
        // One line covers both outcomes: the path is gone for the note's own keys and still there
        // for "Name".
        EXPECT_EQ(note->GetCachedPath() == nullptr, std::string(key) != "Name");
    }
}

TEST(NoteInspector, EachChangeNamesItsActionAndDropsTheMusic) {
    // The control that is changed, the text put into it, and the complete state expected
    // afterwards, so a change that spills over into another field is caught as well.
    struct Case {
        unsigned int control;
        const char* typed;
        const char* action;
        bool proportional;
        double size;
        uint32_t clef, signature, options, meter1, meter2;
        const char* description;
    };
    // The note starts as a new one with the text "do".
    const Case cases[] = {
        {1, "0", "Change Note Aspect", false, 36, 1, 0, 0, 3, 2, "do"},
        {2, "250", "Change Note Font Size", true, 200, 1, 0, 0, 3, 2, "do"},
        {3, "2", "Change Note Font Size", true, 4, 1, 0, 0, 3, 2, "do"},
        {4, "2", "Change Note Clef", true, 36, 2, 0, 0, 3, 2, "do"},
        {5, "9", "Change Note Signature", true, 36, 1, 9, 0, 3, 2, "do"},
        {6, "1", "Change Note Measure", true, 36, 1, 0, 1, 3, 2, "do"},
        {7, "5", "Change Note Measure", true, 36, 1, 0, 0, 5, 2, "do"},
        {8, "8", "Change Note Measure", true, 36, 1, 0, 0, 3, 8, "do"},
        {9, "sol la si", "Change Note", true, 36, 1, 0, 0, 3, 2, "sol la si"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.control << " := " << c.typed);
        // A fresh panel and note for each case keep the rows independent: apart from the changed
        // field, a row lists the defaults. For popups the typed text is an index, so "2" on the
        // clef menu means the bass.
        ClassPanel panel(CStdNote::_Class(), {"-default"});
        CStdNote* note = panel.At<CStdNote>(0);
        SetNote(note, {{"Description", "do"}});
        // The open signal fills the controls from the note, so it has to come after the text is
        // set; the checks below then see "do" in the description field.
        panel.Send(kZKGUISignalOpen, 0);
        EXPECT_EQ(panel.Control(CStdNote::kCtrlFontSizeNumber)->GetValueAsFloat64(), 36.0);
        EXPECT_EQ(panel.Control(CStdNote::kCtrlClef)->GetMenuIndex(), 1u);
        EXPECT_EQ(panel.Control(CStdNote::kCtrlDescription)->GetValueAsString(), ZKString("do"));
        // A new note has its measure switched off, and the meter popup is disabled with it.
        EXPECT_FALSE(panel.Control(CStdNote::kCtrlMeter1)->IsEnabled());
        DrawingProbe probe(100, 100);
        ASSERT_EQ(DrawNote(note, &probe, ZGRect{0, 0, 100, 100}, 0.0), 0);
        ASSERT_NE(note->GetCachedPath(), nullptr);

        // Puts the text into the control and sends the change; the event that comes back carries
        // the name of the action, which differs by setting.
        const ZKGUIEvent event = panel.Change(c.control, c.typed);
        EXPECT_EQ(event.actionName, ZKString(c.action));
        EXPECT_EQ(note->GetCachedPath(), nullptr);
        EXPECT_EQ(note->IsProportional(), c.proportional);
        EXPECT_EQ(note->GetFontSize(), c.size);
        EXPECT_EQ(note->GetClef(), c.clef);
        EXPECT_EQ(note->GetSignature(), c.signature);
        EXPECT_EQ(note->GetOptions(), c.options);
        EXPECT_EQ(note->GetMeter1(), c.meter1);
        EXPECT_EQ(note->GetMeter2(), c.meter2);
        EXPECT_EQ(note->GetDescription(), ZKString(c.description));
        // The number field and the slider show one value, so both have to follow a change made in
        // either. They show the mended size: 250 typed into the field leaves 200 in both, and 2 on
        // the slider leaves 4.
        EXPECT_EQ(panel.Control(CStdNote::kCtrlFontSizeNumber)->GetValueAsFloat64(), c.size);
        EXPECT_EQ(panel.Control(CStdNote::kCtrlFontSizeSlider)->GetValueAsFloat64(), c.size);
    }
    // Other controls and signals change nothing and keep the music.
    ClassPanel panel(CStdNote::_Class(), {"-default"});
    CStdNote* note = panel.At<CStdNote>(0);
    DrawingProbe probe(100, 100);
    ASSERT_EQ(DrawNote(note, &probe, ZGRect{0, 0, 100, 100}, 0.0), 0);
    // There is no control 42 on the panel, so no action is named and the path drawn just above has
    // to survive. The open signal must not drop it either, though it goes through the same panel.
    EXPECT_TRUE(panel.Send(kZKGUISignalChange, 42).actionName.IsEmpty());
    EXPECT_TRUE(panel.Send(kZKGUISignalOpen, 0).actionName.IsEmpty());
    EXPECT_NE(note->GetCachedPath(), nullptr);
}

TEST(NoteInspector, MeasureOffDisablesTheMetersAndTakesTheTimeSignatureAway) {
    ClassPanel panel(CStdNote::_Class(), {"-default"});
    CStdNote* note = panel.At<CStdNote>(0);
    // The measure is switched on before the panel opens, so the open signal has to enable the
    // meter popups; in a new note they would be disabled.
    SetNote(note, {{"Description", "do re"}, {"Options", "Measure"}});
    panel.Send(kZKGUISignalOpen, 0);
    EXPECT_TRUE(panel.Control(CStdNote::kCtrlMeasure)->GetValueAsBool());
    EXPECT_TRUE(panel.Control(CStdNote::kCtrlMeter1)->IsEnabled());
    EXPECT_TRUE(panel.Control(CStdNote::kCtrlMeter2)->IsEnabled());
    // The default indices 3 and 2 come out as 4/4.
    EXPECT_NE(EngravedText(note).find("\\meter<\"4/4\">"), std::string::npos);

    panel.Change(CStdNote::kCtrlMeasure, "0");
    EXPECT_FALSE(panel.Control(CStdNote::kCtrlMeter1)->IsEnabled());
    EXPECT_FALSE(panel.Control(CStdNote::kCtrlMeter2)->IsEnabled());
    EXPECT_EQ(note->GetOptions(), 0u);
    // Compares the whole text, which shows that the time signature is gone and that the clef and
    // the music stay as they were.
    EXPECT_EQ(EngravedText(note), "{[\\clef<\"treble\">do re]}");
}

TEST(NoteEngraving, TheEngraverIsGivenTheSettingsBeforeTheMusic) {
    // A description, the settings given as dictionary words, and the exact text the engraver
    // should receive.
    struct Case {
        const char* description;
        std::vector<std::pair<const char*, const char*>> settings;
        const char* text;
    };
    // The tags come in the order clef, key, meter. A plain description is wrapped as one voice
    // with the tags inside it; one that opens with a brace after its blanks is left as it is, and
    // the tags go in front. The key tag counts sharps upward and flats downward: index 9 gives 9 -
    // 7 = 2 and "7b" gives -7. Signature 0 writes no key tag, while the clef "None" is still
    // written out.
    const Case cases[] = {
        {"", {}, "{[\\clef<\"treble\">]}"},
        {"do", {{"Clef", "Bass"}, {"Signature", "2#"}}, "{[\\clef<\"bass\">\\key<2>do]}"},
        {" {\t[do], [re]}", {{"Clef", "None"}}, "\\clef<\"none\"> {\t[do], [re]}"},
        {"re",
         {{"Options", "Measure"}, {"Meter1", "3"}, {"Meter2", "8"}},
         "{[\\clef<\"treble\">\\meter<\"3/8\">re]}"},
        {"mi", {{"Clef", "Double Treble"}, {"Signature", "7b"}}, "{[\\clef<\"gg\">\\key<-7>mi]}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        CStdNote* note = NoteWith(c.description);
        ObjectGuard guard(note);
        ASSERT_NE(note, nullptr);
        SetNote(note, c.settings);
        EXPECT_EQ(EngravedText(note), c.text);
    }
}

TEST(NoteEngraving, NearlyTransparentNoteDrawsNothingAndBuildsNothing) {
    CStdNote* note = NoteWith("do re mi");
    ObjectGuard guard(note);
    ASSERT_NE(note, nullptr);
    DrawingProbe probe(100, 100);
    // The alpha is set on the context and not on the note, so the note has to look at the context
    // before it starts to engrave. Drawing nothing counts as success here, hence the result 0.
    probe.ctx.alpha = 0.002;
    EXPECT_EQ(DrawNote(note, &probe, ZGRect{0, 0, 100, 100}, 0.0), 0);
    EXPECT_TRUE(probe.IsBlank());
    EXPECT_EQ(note->GetCachedPath(), nullptr);
    // Nor without brush and pen.
    DrawingProbe clear(100, 100);
    // This probe keeps its usual alpha, so the missing brush and pen are the sole reason left for
    // not building a path. The note is the one from above, whose path has not been built yet.
    EXPECT_EQ(DrawContent(note, &clear, ZGRect{0, 0, 100, 100}, 0.0, kZGNullBrush, kZGNullPen), 0);
    EXPECT_EQ(note->GetCachedPath(), nullptr);
}

TEST(NoteEngraving, BiggerFontSizeGivesProportionallyBiggerMusic) {
    CStdNote* note = NoteWith("do re mi");
    ObjectGuard guard(note);
    ASSERT_NE(note, nullptr);
    DrawingProbe probe(100, 100);
    ASSERT_EQ(DrawNote(note, &probe, ZGRect{0, 0, 100, 100}, 0.0), 0);
    ASSERT_NE(note->GetCachedPath(), nullptr);
    // The box is kept by value, because the change of size below drops the path it was measured
    // on.
    const ZGRect small = note->GetCachedPath()->GetBoundingBox();
    // From the default 36 to 72 is a factor of two. The change drops the path, so the next draw
    // has to engrave again at the new size.
    SetNote(note, {{"FontSize", "72"}});
    ASSERT_EQ(DrawNote(note, &probe, ZGRect{0, 0, 100, 100}, 0.0), 0);
    ASSERT_NE(note->GetCachedPath(), nullptr);
    const ZGRect big = note->GetCachedPath()->GetBoundingBox();
    // The measure is the engraved path and not the ink on the probe. The tolerance is a millionth
    // of the larger box, so it scales with the music.
    EXPECT_NEAR(big.Width(), 2 * small.Width(), 1e-6 * big.Width());
    EXPECT_NEAR(big.Height(), 2 * small.Height(), 1e-6 * big.Height());
}

}  // namespace
