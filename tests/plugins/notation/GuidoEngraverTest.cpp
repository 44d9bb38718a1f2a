#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kernel/LogCapture.h"
#include "plugins/notation/CGuidoPathBuilder.h"
#include "plugins/notation/NotationTestSupport.h"
#include "plugins/notation/engraver/GuidoEngine.h"
#include "plugins/notation/engraver/GuidoGlyphs.h"
#include "plugins/notation/engraver/GuidoMusic.h"

namespace {

constexpr unsigned kNone = 0;
constexpr unsigned kTreble = 1;
constexpr unsigned kBass = 2;
constexpr unsigned kAlto = 3;
constexpr unsigned kTenor = 4;
constexpr unsigned kDoubleTreble = 5;
constexpr unsigned kMeasure = 1;

class GuidoEngraver : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CGuidoPathBuilder::Initialize()); }

    // The engraver's own graphic representation of a text, freed with the fixture.
    const GRMusic* Layout(const std::string& text) {
        ARHandler ar = nullptr;
        if (GuidoParseBuffer(text.data(), text.size(), &ar) != kGuidoNoErr) return nullptr;
        GRHandler gr = nullptr;
        const int code = GuidoAR2GR(ar, nullptr, &gr);
        GuidoFreeAR(ar);
        if (code != kGuidoNoErr) return nullptr;
        fGraphic.reset(gr);
        return gr;
    }

    struct FreeGR {
        void operator()(GRMusic* gr) const { GuidoFreeGR(gr); }
    };
    std::unique_ptr<GRMusic, FreeGR> fGraphic;
};

struct Case {
    const char* name;  // of the picture too
    const char* description;
    unsigned clef;
    unsigned signature;
    unsigned options;
    unsigned meter1;
    unsigned meter2;
    const char* dump;
};

const Case kCases[] = {
    // The note's help examples.
    {"help-octave", "la+1", kTreble, 0, 0, 0, 0,
     "staves 1\n0: clef treble, head black@-1, stem up"},
    {"help-quarter", "la/4", kTreble, 0, 0, 0, 0,
     "staves 1\n0: clef treble, head black@-1, stem up"},
    {"help-chord", "{ do, mi, la }", kTreble, 0, 0, 0, 0,
     "staves 1\n0: clef treble, head black@-6, head black@-4, head black@-1, ledger@-6, stem up"},
    {"help-system", "{ [do re], [sol si] }", kTreble, 0, 0, 0, 0,
     "staves 2 joined\n0: clef treble, head black@-6, ledger@-6, stem up, head black@-5, stem up"
     "\n1: clef treble, head black@-2, stem up, head black@0, stem down"},
    // Middle C by clef.
    {"do-treble", "do", kTreble, 0, 0, 0, 0,
     "staves 1\n0: clef treble, head black@-6, ledger@-6, stem up"},
    {"do-bass", "do", kBass, 0, 0, 0, 0,
     "staves 1\n0: clef bass, head black@6, ledger@6, stem down"},
    {"do-alto", "do", kAlto, 0, 0, 0, 0, "staves 1\n0: clef alto, head black@0, stem down"},
    {"do-tenor-3-flats", "do", kTenor, 3, 0, 0, 0,
     "staves 1\n0: clef tenor, key b@1, key b@4, key b@0, head black@2, stem down"},
    {"sol-double-treble", "sol", kDoubleTreble, 0, 0, 0, 0,
     "staves 1\n0: clef gg, clef gg, head black@-2, stem up"},
    {"sol-no-clef", "sol", kNone, 0, 0, 0, 0, "staves 1\n0: head black@-2, stem up"},
    // Durations.
    {"eighths", "do/8 re mi", kTreble, 0, 0, 0, 0,
     "staves 1\n0: clef treble, head black@-6, ledger@-6, stem up, flags 1, head black@-5, "
     "stem up, flags 1, head black@-4, stem up, flags 1"},
    {"flags", "do2/16 re/32 mi/64", kTreble, 0, 0, 0, 0,
     "staves 1\n0: clef treble, head black@1, stem down, flags 2, head black@2, stem down, "
     "flags 3, head black@3, stem down, flags 4"},
    {"heads", "sol/1 la/2 si/4", kTreble, 0, 0, 0, 0,
     "staves 1\n0: clef treble, head whole@-2, head hollow@-1, stem up, head black@0, stem down"},
    {"rests", "_/4 _/8 _/2 _*1 _/16 _/32 _/64", kTreble, 0, 0, 0, 0,
     "staves 1\n0: clef treble, rest quarter, rest 8th, rest half, rest whole, rest 16th, "
     "rest 32nd, rest 64th"},
    {"dots", "la/4. si/2. _/4.", kTreble, 0, 0, 0, 0,
     "staves 1\n0: clef treble, head black@-1, stem up, dot@-1, head hollow@0, stem down, dot@1, "
     "rest quarter, dot@1"},
    // Written as fractions: dotted values with their dots, beside the same values written with
    // dots; a tuplet's value as the plain value it shortens; a value no dots make as the longest
    // plain value it holds.
    {"fraction-dots", "sol*3/4 sol*7/8 sol/2. sol/2..", kTreble, 0, 0, 0, 0,
     "staves 1\n0: clef treble, head hollow@-2, stem up, dot@-1, head hollow@-2, stem up, dot@-1, "
     "dot@-1, head hollow@-2, stem up, dot@-1, head hollow@-2, stem up, dot@-1, dot@-1"},
    {"fraction-others", "sol*1/12 sol*1/6 _*1/20 sol*5/8 sol*9/16 _*5/4", kTreble, 0, 0, 0, 0,
     "staves 1\n0: clef treble, head black@-2, stem up, flags 1, head black@-2, stem up, "
     "rest 16th, head hollow@-2, stem up, head hollow@-2, stem up, rest whole"},
    {"ledgers", "do3 la0", kTreble, 0, 0, 0, 0,
     "staves 1\n0: clef treble, head black@8, ledger@6, ledger@8, stem down, head black@-8, "
     "ledger@-6, ledger@-8, stem up"},
    // Bars.
    {"meter-2-4", "do re mi fa", kTreble, 0, kMeasure, 1, 2,
     "staves 1\n0: clef treble, meter 2/4, head black@-6, ledger@-6, stem up, head black@-5, "
     "stem up, bar, head black@-4, stem up, head black@-3, stem up"},
    {"written-bars", "do | re \\bar mi", kTreble, 0, 0, 0, 0,
     "staves 1\n0: clef treble, head black@-6, ledger@-6, stem up, bar, head black@-5, stem up, "
     "bar, head black@-4, stem up"},
    // Accidentals by key and measure.
    {"key-2-f", "f", kTreble, 9, 0, 0, 0,
     "staves 1\n0: clef treble, key #@4, key #@1, acc n@-3, head black@-3, stem up"},
    {"key-2-f-sharp", "f#", kTreble, 9, 0, 0, 0,
     "staves 1\n0: clef treble, key #@4, key #@1, head black@-3, stem up"},
    {"measure-accidentals", "fa# fa fa2 | fa1 si&& si## si&", kTreble, 0, 0, 0, 0,
     "staves 1\n0: clef treble, acc #@-3, head black@-3, stem up, acc n@-3, head black@-3, "
     "stem up, head black@4, stem down, bar, head black@-3, stem up, acc bb@0, head black@0, "
     "stem down, acc ##@0, head black@0, stem down, acc b@0, head black@0, stem down"},
    // Chords.
    {"chord-second-up", "{ do/2, re }", kTreble, 0, 0, 0, 0,
     "staves 1\n0: clef treble, head hollow@-6, head hollow@-5 beside, ledger@-6, stem up"},
    {"chord-second-down", "{ sol2, la2 }", kTreble, 0, 0, 0, 0,
     "staves 1\n0: clef treble, head black@5 beside, head black@6, ledger@6, stem down"},
    {"chord-accidentals", "{ do#, mi&, sol# }", kTreble, 0, 0, 0, 0,
     "staves 1\n0: clef treble, acc #@-2, acc b@-4, acc #@-6, head black@-6, head black@-4, "
     "head black@-2, ledger@-6, stem up"},
    // Voices and changes.
    {"two-voices", "{ [do/2 re/4 mi], [sol/4 la sol/2] }", kTreble, 0, kMeasure, 3, 2,
     "staves 2 joined\n0: clef treble, meter 4/4, head hollow@-6, ledger@-6, stem up, "
     "head black@-5, stem up, head black@-4, stem up\n1: clef treble, meter 4/4, head black@-2, "
     "stem up, head black@-1, stem up, head hollow@-2, stem up"},
    {"clef-change", "do \\clef<\"bass\"> do", kTreble, 0, 0, 0, 0,
     "staves 1\n0: clef treble, head black@-6, ledger@-6, stem up, clef bass, head black@6, "
     "ledger@6, stem down"},
    {"empty", "", kTreble, 0, 0, 0, 0, "staves 1\n0: clef treble"},
    {"skipped-tag", "\\tempo<\"Allegro\">(la)", kTreble, 0, 0, 0, 0,
     "staves 1\n0: clef treble, head black@-1, stem up"},
};

TEST_F(GuidoEngraver, LaysTextsOutAsAMusicianReadsThem) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const ZKString text = CGuidoPathBuilder::MakeText(ZKString(c.description), c.options,
                                                          c.clef, c.signature, c.meter1, c.meter2);
        EXPECT_EQ(LayoutDump(text.c_str()), c.dump);
        std::unique_ptr<ZGPath> path(CGuidoPathBuilder::Build(
            ZKString(c.description), 200, c.options, c.clef, c.signature, c.meter1, c.meter2));
        ASSERT_NE(path, nullptr);
        const FilledPath filled = FillPath(*path, kZGBrushFillModeWinding, true);
        EXPECT_TRUE(SaveScreenshot(*filled.bitmap, std::string("engraver-") + c.name));
    }
}

// Every element of the layout of a text with its place, one line each.
std::vector<std::string> PlacedElements(const GRMusic& gr) {
    std::vector<std::string> lines;
    for (const GRElement& e : gr.elements) {
        char line[200];
        std::snprintf(line, sizeof(line),
                      "kind %d staff %d glyph %u step %d value %d/%d at (%.3f, %.3f)-(%.3f, %.3f)",
                      static_cast<int>(e.kind), e.staff, static_cast<unsigned>(e.glyph), e.step,
                      e.value, e.value2, e.x, e.y, e.x2, e.y2);
        lines.emplace_back(line);
    }
    return lines;
}

// A duration written as a fraction that one or two dots make (3 or 7 over a power of two) draws
// the very symbols, at the same places, as its value written with its dots; in chords and rests
// too, and carried to the next event.
TEST_F(GuidoEngraver, DrawsDottedFractionsAsTheirValuesWrittenWithDots) {
    const std::pair<const char*, const char*> pairs[] = {
        {"{[g*3/4 g*7/8]}", "{[g/2. g/2..]}"},
        {"{[do*3/8 re*7/16 mi*6/8 fa*3/2 sol*7/4]}", "{[do/4. re/4.. mi/2. fa/1. sol/1..]}"},
        {"{[_*3/8 _*7/32 {do*3/4, mi, sol} la]}", "{[_/4. _/8.. {do/2., mi, sol} la]}"},
    };
    for (const auto& [fraction, dotted] : pairs) {
        SCOPED_TRACE(fraction);
        const GRMusic* gr = Layout(fraction);
        ASSERT_NE(gr, nullptr);
        const std::vector<std::string> drawn = PlacedElements(*gr);
        gr = Layout(dotted);
        ASSERT_NE(gr, nullptr);
        EXPECT_EQ(drawn, PlacedElements(*gr));
    }
}

TEST_F(GuidoEngraver, SetsTheVoicesOnOneTimeGrid) {
    const GRMusic* gr = Layout("{ [do/2 re/4 mi], [sol/4 la sol/2], [_/8 _ _/4 _/2] }");
    ASSERT_NE(gr, nullptr);
    std::vector<float> heads[3];
    for (const GRElement& e : gr->elements) {
        if (e.kind == GRKind::kHead || e.kind == GRKind::kRest) heads[e.staff].push_back(e.x);
    }
    ASSERT_EQ(heads[0].size(), 3u);
    ASSERT_EQ(heads[1].size(), 3u);
    ASSERT_EQ(heads[2].size(), 4u);
    // Onsets 0 and 1/2 are shared by the three voices, 1/4 by the last two.
    EXPECT_EQ(heads[0][0], heads[1][0]);
    EXPECT_EQ(heads[0][1], heads[1][2]);
    EXPECT_EQ(heads[0][1], heads[2][3]);
    EXPECT_EQ(heads[1][1], heads[2][2]);
    // The eighths split the first quarter: each advances 150 / 1.4.
    EXPECT_NEAR(heads[2][1] - heads[2][0], 150.0 / 1.4, 0.01);
    EXPECT_NEAR(heads[2][2] - heads[2][1], 150.0 / 1.4, 0.01);
    // From 1/4, the quarters sound shortest: 150 each.
    EXPECT_NEAR(heads[1][2] - heads[1][1], 150.0, 0.01);
    // From 1/2 a quarter and two halves sound: the quarter sets the step.
    EXPECT_NEAR(heads[0][2] - heads[0][1], 150.0, 0.01);
}

TEST_F(GuidoEngraver, AdvancesAQuarterBy150AndGrowsByDoubling) {
    for (const auto& [text, step] :
         {std::pair{"{[do/4 re]}", 150.0}, std::pair{"{[do/2 re]}", 150.0 * 1.4},
          std::pair{"{[do/1 re]}", 150.0 * 1.4 * 1.4},
          std::pair{"{[do/16 re]}", 150.0 / 1.4 / 1.4}}) {
        SCOPED_TRACE(text);
        const GRMusic* gr = Layout(text);
        ASSERT_NE(gr, nullptr);
        std::vector<float> xs;
        for (const GRElement& e : gr->elements) {
            if (e.kind == GRKind::kHead) xs.push_back(e.x);
        }
        ASSERT_EQ(xs.size(), 2u);
        // Short notes take more where their flags need it, never less.
        EXPECT_GE(xs[1] - xs[0], step - 0.01);
        if (step >= 150.0) {
            EXPECT_NEAR(xs[1] - xs[0], step, 0.01);
        }
    }
}

TEST_F(GuidoEngraver, GivesAnEmptyVoiceAStaff300Long) {
    const GRMusic* gr = Layout("{[]}");
    ASSERT_NE(gr, nullptr);
    ASSERT_FALSE(gr->elements.empty());
    const GRElement& staff = gr->elements[0];
    ASSERT_EQ(staff.kind, GRKind::kStaff);
    EXPECT_NEAR(staff.x2 - staff.x, 300.0, 50.0);
    EXPECT_GE(staff.x2 - staff.x, 300.0);
}

TEST_F(GuidoEngraver, RefusesWhatItDoesNotCover) {
    const char* texts[] = {
        "{[do]",
        "{[do]} x",
        "[do]",
        "{}",
        "{[do] [re]}",
        "{[do]],}",
        "{[la/0]}",
        "{[la*0]}",
        "{[la*99999999999]}",
        "{[la/2000]}",
        "{[la...]}",
        "{[la#&]}",
        "{[la###]}",
        "{[la8]}",
        "{[la-5]}",
        "{[{}]}",
        "{[{do, _}]}",
        "{[{do, {re}}]}",
        "{[x]}",
        "{[C]}",
        "{[\\clef<\"g2\">]}",
        "{[\\key<8>]}",
        "{[\\key<\"D\">]}",
        "{[\\meter<\"C\">]}",
        "{[\\meter<\"100/4\">]}",
        "{[\\meter<\"4/65\">]}",
        "{[\\bar<1>]}",
        "{[\\tag<1.5>]}",
        "{[\\tag<\"open>]}",
        "\\tag(do){[do]}",
        "{[do (* never closed]}",
        "{[[],[],[],[],[],[],[],[],[],[],[],[],[],[],[],[],[]]}",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        ARHandler ar = reinterpret_cast<ARHandler>(1);
        EXPECT_EQ(GuidoParseBuffer(text, std::strlen(text), &ar), kGuidoErrParse);
        EXPECT_EQ(ar, nullptr);
    }
    // Sixteen staves are the most.
    const char* most = "{[],[],[],[],[],[],[],[],[],[],[],[],[],[],[],[]}";
    const GRMusic* gr = Layout(most);
    ASSERT_NE(gr, nullptr);
    EXPECT_EQ(gr->staves, 16);
}

TEST_F(GuidoEngraver, ReadsCommentsBlanksAndEveryNoteSpelling) {
    EXPECT_EQ(LayoutDump("(* a *)\\key<-1> (* b *){\r\n[\tc d e f g a b h (* c *)]}"),
              LayoutDump("{[\\key<-1> do re mi fa sol la si si]}"));
    EXPECT_EQ(LayoutDump("{[do re mi fa sol la si ti]}"), LayoutDump("{[c d e f g a h b]}"));
    // Durations carry, and so do octaves; *n/d, *n and /d are the same values.
    EXPECT_EQ(LayoutDump("{[do2*1/8 re mi/4 fa*1]}"), LayoutDump("{[do2/8 re2/8 mi2/4 fa2/1]}"));
    // Tags before a segment reach every voice.
    EXPECT_EQ(LayoutDump("\\clef<\"bass\">\\key<3>{[do],[re]}"),
              LayoutDump("{[\\clef<\"bass\">\\key<3>do],[\\clef<\"bass\">\\key<3>re]}"));
}

TEST_F(GuidoEngraver, SkipsOtherTagsLoggingEachNameOnce) {
    // A fresh start forgets the names logged before.
    CGuidoPathBuilder::Terminate();
    ASSERT_TRUE(CGuidoPathBuilder::Initialize());
    LogCapture log;
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<ZGPath> path(CGuidoPathBuilder::Build(
            ZKString("\\tempo<\"Allegro\">(la) \\slur(do re) \\tempo<\"Lento\",1>"), 36, 0, kTreble,
            0, 0, 0));
        ASSERT_NE(path, nullptr);
    }
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("\\tempo"), std::string::npos);
    EXPECT_NE(lines[1].find("\\slur"), std::string::npos);
}

TEST_F(GuidoEngraver, FillsHeadsAcrossStaffLinesWithoutHoles) {
    const ZKString text = CGuidoPathBuilder::MakeText(ZKString("si"), 0, kTreble, 0, 0, 0);
    const GRMusic* gr = Layout(text.c_str());
    ASSERT_NE(gr, nullptr);
    const GRElement* head = nullptr;
    for (const GRElement& e : gr->elements) {
        if (e.kind == GRKind::kHead) head = &e;
    }
    ASSERT_NE(head, nullptr);
    ASSERT_EQ(head->step, 0);
    const GuidoGlyph* glyph = GuidoGetGlyph(head->glyph);
    ASSERT_NE(glyph, nullptr);
    std::unique_ptr<ZGPath> path(
        CGuidoPathBuilder::Build(ZKString("si"), 200, 0, kTreble, 0, 0, 0));
    ASSERT_NE(path, nullptr);
    // The middle line lies at 100 below the top line, 98 to 102; the path's y is turned upward.
    auto holes = [&](ZGBrushFillMode mode) {
        const FilledPath filled = FillPath(*path, mode, false);
        int count = 0;
        for (double x = head->x + 6; x < head->x + glyph->width - 6; x += 1.0) {
            for (double y = 98.5; y < 102.0; y += 1.0) count += filled.IsInkAt(x, -y) ? 0 : 1;
        }
        return count;
    };
    EXPECT_EQ(holes(kZGBrushFillModeWinding), 0);
    // Even-odd filling opens the overlap: the check can tell.
    EXPECT_GT(holes(kZGBrushFillModeEvenOdd), 0);
}

// The distance from p to the nearest edge of the closed polygon.
double DistanceToOutline(const GuidoPoint& p, const std::vector<GuidoPoint>& polygon) {
    double nearest = 1e30;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const GuidoPoint& a = polygon[i];
        const GuidoPoint& b = polygon[(i + 1) % polygon.size()];
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double length2 = dx * dx + dy * dy;
        const double t = length2 > 0
                             ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0)
                             : 0.0;
        nearest = std::min(nearest, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
    }
    return nearest;
}

// The farthest any corner or edge middle of from lies from the nearest outline of to.
double FarthestFrom(const GuidoGlyph& from, const GuidoGlyph& to) {
    double farthest = 0.0;
    for (const auto& contour : from.contours) {
        for (size_t i = 0; i < contour.size(); ++i) {
            const GuidoPoint& a = contour[i];
            const GuidoPoint& b = contour[(i + 1) % contour.size()];
            for (int k = 0; k < 2; ++k) {
                const float t = static_cast<float>(k) / 2.0f;
                const GuidoPoint p{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
                double nearest = 1e30;
                for (const auto& other : to.contours) {
                    nearest = std::min(nearest, DistanceToOutline(p, other));
                }
                farthest = std::max(farthest, nearest);
            }
        }
    }
    return farthest;
}

// Every symbol's polygons, which drop the points the tolerance can spare, stay within it of the
// outline flattened finely, both ways: no corner cut off, no bulge added, the ink box kept. At
// 200 points a page unit is a pixel, so this keeps every symbol within about half a pixel of its
// outline there.
TEST_F(GuidoEngraver, KeepsSymbolsWithinTheFlatnessOfTheirOutline) {
    // In page units: the flatness, plus a little for the fine flattening's own error and the
    // sampled edges.
    constexpr double kBound = 0.53;
    std::vector<char32_t> codes = {kGlyphClefG,       kGlyphClefF,      kGlyphClefC,
                                   kGlyphHeadBlack,   kGlyphHeadHollow, kGlyphHeadWhole,
                                   kGlyphSharp,       kGlyphFlat,       kGlyphNatural,
                                   kGlyphDoubleSharp, kGlyphDoubleFlat};
    for (char32_t rest = 0; rest < 7; ++rest) codes.push_back(kGlyphRestWhole + rest);
    for (char32_t code : codes) {
        SCOPED_TRACE(static_cast<unsigned>(code));
        const GuidoGlyph* glyph = GuidoGetGlyph(code);
        const std::unique_ptr<GuidoGlyph> fine = GuidoMakeGlyph(code, 0.02);
        ASSERT_NE(glyph, nullptr);
        ASSERT_NE(fine, nullptr);
        EXPECT_LE(FarthestFrom(*fine, *glyph), kBound);
        EXPECT_LE(FarthestFrom(*glyph, *fine), kBound);
    }
    // A curved symbol takes far fewer points than a fine flattening, and a looser flattening
    // strays farther than the bound, so the check can tell.
    const GuidoGlyph* head = GuidoGetGlyph(kGlyphHeadBlack);
    const std::unique_ptr<GuidoGlyph> coarse = GuidoMakeGlyph(kGlyphHeadBlack, 2.0);
    const std::unique_ptr<GuidoGlyph> fine = GuidoMakeGlyph(kGlyphHeadBlack, 0.02);
    ASSERT_NE(coarse, nullptr);
    ASSERT_NE(fine, nullptr);
    size_t points = 0;
    size_t finePoints = 0;
    for (const auto& c : head->contours) points += c.size();
    for (const auto& c : fine->contours) finePoints += c.size();
    EXPECT_LT(points * 3, finePoints);
    EXPECT_GT(std::max(FarthestFrom(*fine, *coarse), FarthestFrom(*coarse, *fine)), kBound);
}

}  // namespace
