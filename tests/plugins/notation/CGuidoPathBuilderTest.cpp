/*
 * Checks the builder that turns a note description with its clef, key and meter settings into a
 * path. The settings become commands joined to the description, the engraver parses that text and
 * draws on one shared device, and the caller gets a path scaled by font size, or null. Builder,
 * device and engraver settings are shared by the whole program, so Initialize has to succeed
 * before a build, and a test that changes them must put them back for the next.
 */
#include "plugins/notation/CGuidoPathBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "kernel/LogCapture.h"
#include "plugins/notation/CGuidoDevice.h"
#include "plugins/notation/engraver/GuidoEngine.h"

namespace {

// An index, not a clef name: in the cases below 0 writes none, 1 treble, 2 bass and 3 alto.
constexpr unsigned kTreble = 1;
// The option bit that lets the meter command be written.
constexpr unsigned kMeasure = 1;

// Brings the builder up for each test and has the engraver record its input. Recording is a global
// switch, so TearDown turns it off again.
class GuidoPathBuilder : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CGuidoPathBuilder::Initialize());
        GuidoSetRecordParsedText(true);
    }
    void TearDown() override { GuidoSetRecordParsedText(false); }

    // The text the engraver was given when Build ran with these settings, and whether a path
    // came back.
    static std::string ParsedText(const char* description, unsigned options, unsigned clef,
                                  unsigned signature, unsigned meter1, unsigned meter2,
                                  bool* built = nullptr) {
        // Build hands over ownership of the path, so it is held here even when just the text is
        // wanted.
        std::unique_ptr<ZGPath> path(CGuidoPathBuilder::Build(ZKString(description), 36, options,
                                                              clef, signature, meter1, meter2));
        if (built != nullptr) *built = path != nullptr;
        return GuidoGetLastParsedText();
    }
};

TEST_F(GuidoPathBuilder, WritesTheCommandsBeforeTheMusic) {
    struct Case {
        const char* description;
        unsigned options;
        unsigned clef;
        unsigned signature;
        unsigned meter1;
        unsigned meter2;
        const char* text;
    };
    // Signature indices are not the key number itself: index 3 writes -3, index 8 writes 1, and
    // index 0 writes no key command.
    const Case cases[] = {
        // The default settings with an empty description.
        {"", 0, kTreble, 0, 3, 2, "{[\\clef<\"treble\">]}"},
        // Indices beyond the tables take their last entries.
        {"", kMeasure, 9, 20, 40, 40, "{[\\clef<\"gg\">\\key<7>\\meter<\"16/16\">]}"},
        // Without the Measure option no meter, whatever the indices.
        {"do", 0, 2, 3, 40, 40, "{[\\clef<\"bass\">\\key<-3>do]}"},
        {"do", kMeasure, 0, 8, 5, 3, "{[\\clef<\"none\">\\key<1>\\meter<\"6/6\">do]}"},
        // An enclosed description gets the commands before its brace.
        {" \t{ \t[do], [re]}", 0, 3, 0, 0, 0, "\\clef<\"alto\"> \t{ \t[do], [re]}"},
        // A line break may come first: the text field of a note is multi-line.
        {"\n{[do re]}", 0, kTreble, 0, 0, 0, "\\clef<\"treble\">\n{[do re]}"},
        {"\r\n{\n[do re]}", 0, kTreble, 0, 0, 0, "\\clef<\"treble\">\r\n{\n[do re]}"},
        // A brace without a bracket is a chord.
        {"{do, mi}", 0, kTreble, 0, 0, 0, "{[\\clef<\"treble\">{do, mi}]}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        bool built = false;
        EXPECT_EQ(
            ParsedText(c.description, c.options, c.clef, c.signature, c.meter1, c.meter2, &built),
            c.text);
        EXPECT_TRUE(built);
        // MakeText has to agree with what Build passed to the engraver, so a change to one must
        // not leave the other behind.
        EXPECT_EQ(CGuidoPathBuilder::MakeText(ZKString(c.description), c.options, c.clef,
                                              c.signature, c.meter1, c.meter2),
                  c.text);
    }
}

TEST_F(GuidoPathBuilder, ScalesByFontSizeOver200WithTheYAxisUp) {
    std::unique_ptr<ZGPath> full(
        CGuidoPathBuilder::Build(ZKString("do re mi"), 200, 0, kTreble, 0, 0, 0));
    std::unique_ptr<ZGPath> half(
        CGuidoPathBuilder::Build(ZKString("do re mi"), 100, 0, kTreble, 0, 0, 0));
    ASSERT_NE(full, nullptr);
    ASSERT_NE(half, nullptr);
    const ZGRect a = full->GetBoundingBox();
    const ZGRect b = half->GetBoundingBox();
    // Font size 100 gives a scale of 100 / 200 = 0.5, against 1 for size 200.
    EXPECT_NEAR(b.x0, a.x0 * 0.5, 1e-6);
    EXPECT_NEAR(b.x1, a.x1 * 0.5, 1e-6);
    EXPECT_NEAR(b.y0, a.y0 * 0.5, 1e-6);
    EXPECT_NEAR(b.y1, a.y1 * 0.5, 1e-6);
    // At 200 one engraver unit is one unit: the staff's five lines, 50 apart from the top line
    // at 0 downward, now lie at 0 … −200, and the staff 4 units thick overall.
    EXPECT_TRUE(full->IsPointInPath(ZGPoint{a.x1 - 1, 0}, kZGBrushFillModeWinding));
    EXPECT_TRUE(full->IsPointInPath(ZGPoint{a.x1 - 1, -200}, kZGBrushFillModeWinding));
    // Halfway between the lines at 0 and -50, so this point is in a gap of the staff.
    EXPECT_FALSE(full->IsPointInPath(ZGPoint{a.x1 - 1, -25}, kZGBrushFillModeWinding));
    // The device is empty between builds.
    EXPECT_TRUE(CGuidoPathBuilder::GetSharedDevice()->GetPath().IsEmpty());
}

TEST_F(GuidoPathBuilder, GivesNullForTextsTheEngraverRefuses) {
    const char* texts[] = {"[do", "la/0", "la*99999999999", "{[[do]]}", "x", "do (* open"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(CGuidoPathBuilder::Build(ZKString(text), 36, 0, kTreble, 0, 0, 0), nullptr);
        // A refused text must leave nothing behind, or it would turn up in the next path.
        EXPECT_TRUE(CGuidoPathBuilder::GetSharedDevice()->GetPath().IsEmpty());
    }
    std::string large;
    while (large.size() <= kGuidoMaxTextBytes) large += "la ";
    EXPECT_EQ(CGuidoPathBuilder::Build(ZKString(large), 36, 0, kTreble, 0, 0, 0), nullptr);
    // 4096 events are the most.
    std::string events;
    for (size_t i = 0; i < kGuidoMaxEvents; ++i) events += "a ";
    std::unique_ptr<ZGPath> most(
        CGuidoPathBuilder::Build(ZKString(events), 36, 0, kTreble, 0, 0, 0));
    EXPECT_NE(most, nullptr);
    // One more byte makes event 4097. The text just accepted was nearly as long, which points to
    // the event limit as the cause.
    events += "a";
    EXPECT_EQ(CGuidoPathBuilder::Build(ZKString(events), 36, 0, kTreble, 0, 0, 0), nullptr);
}

TEST_F(GuidoPathBuilder, BuildsNeverGrowTheDevice) {
    std::unique_ptr<ZGPath> first(
        CGuidoPathBuilder::Build(ZKString("do re mi fa"), 36, kMeasure, kTreble, 0, 3, 2));
    ASSERT_NE(first, nullptr);
    // Counted after the first build, which may create the fonts that later ones reuse.
    const size_t fonts = CGuidoPathBuilder::GetSharedDevice()->GetFontCount();
    EXPECT_GE(fonts, 1u);
    for (int i = 0; i < 1000; ++i) {
        std::unique_ptr<ZGPath> path(
            CGuidoPathBuilder::Build(ZKString("do re mi fa"), 36, kMeasure, kTreble, 0, 3, 2));
        ASSERT_NE(path, nullptr);
    }
    // A single font added per build would show up as 1000 more.
    EXPECT_EQ(CGuidoPathBuilder::GetSharedDevice()->GetFontCount(), fonts);
}

const ZKStringArray& FontsWithoutMusic() {
    // The list is returned by reference, so it has to outlive the call; it is filled once, on
    // first use.
    static const ZKStringArray names = [] {
        ZKStringArray list;
        for (const ZKString& name : ZGFont::GetFontNameList()) {
            if (name != kGuidoMusicFamily) list.push_back(name);
        }
        return list;
    }();
    return names;
}

TEST(GuidoPathBuilderWithoutMusicFont, NeitherStartsNorBuilds) {
    // The builder may still be up from an earlier test, so it is shut down before the font list is
    // swapped.
    CGuidoPathBuilder::Terminate();
    GuidoSetFontListProc(&FontsWithoutMusic);
    // The checks from here to the restoring calls are EXPECTs, so a failure cannot skip them and
    // leave later tests without a music font.
    EXPECT_FALSE(CGuidoPathBuilder::Initialize());
    EXPECT_EQ(CGuidoPathBuilder::GetSharedDevice(), nullptr);
    EXPECT_EQ(CGuidoPathBuilder::Build(ZKString("do"), 36, 0, kTreble, 0, 0, 0), nullptr);
    // The engraver itself refuses to start.
    GuidoInitDesc desc;
    EXPECT_EQ(GuidoInit(&desc), kGuidoErrNoMusicFont);
    ARHandler ar = nullptr;
    EXPECT_EQ(GuidoParseBuffer("{[do]}", 6, &ar), kGuidoErrNotInitialized);
    EXPECT_EQ(ar, nullptr);
    // Null puts the usual font list back; then the builder can start again.
    GuidoSetFontListProc(nullptr);
    EXPECT_TRUE(CGuidoPathBuilder::Initialize());
    std::unique_ptr<ZGPath> path(CGuidoPathBuilder::Build(ZKString("do"), 36, 0, kTreble, 0, 0, 0));
    EXPECT_NE(path, nullptr);
}

TEST(GuidoPathBuilderThreads, GivesNullOffTheMainThreadLoggedOnce) {
    ASSERT_TRUE(CGuidoPathBuilder::Initialize());
    LogCapture log(true);
    // Both start as a non-null marker that is never dereferenced, so a null afterwards must have
    // come from Build.
    ZGPath* results[2] = {reinterpret_cast<ZGPath*>(1), reinterpret_cast<ZGPath*>(1)};
    for (ZGPath*& result : results) {
        std::thread worker([&result] {
            result = CGuidoPathBuilder::Build(ZKString("do"), 36, 0, kTreble, 0, 0, 0);
        });
        // Joining before the next round keeps the calls one after another and makes the result
        // safe to read.
        worker.join();
    }
    EXPECT_EQ(results[0], nullptr);
    EXPECT_EQ(results[1], nullptr);
    const std::vector<std::string> lines = log.Take();
    // Two refused calls, one line. The fatal check also guards the access to lines[0].
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("main thread"), std::string::npos);
    // The main thread still builds.
    std::unique_ptr<ZGPath> path(CGuidoPathBuilder::Build(ZKString("do"), 36, 0, kTreble, 0, 0, 0));
    EXPECT_NE(path, nullptr);
}

}  // namespace
