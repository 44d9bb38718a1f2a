// A note redrawn after a change: its music text engraved into a path, beside the outline of a
// 100-character text at the same size, which a text symbol's redraw makes. And 10^3 notes whose
// music is cached drawn through their class into 1920 × 1080, beside the graphics library
// filling the same paths under the same transforms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "graphics/drawing/ZGContext.h"
#include "graphics/geometry/ZGGeometry.h"
#include "graphics/images/ZGBitmap.h"
#include "graphics/low/ZGBrushFillMode.h"
#include "graphics/paths/ZGPath.h"
#include "graphics/text/ZGFont.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/host/ZKClassBuilder.h"
#include "objects/host/ZKClassMgr.h"
#include "objects/host/ZKHostTables.h"
#include "objects/plugin/ZKMethodSlots.h"
#include "plugins/notation/CGuidoPathBuilder.h"
#include "plugins/notation/CStdNote.h"

namespace {

// Both the engraved music and the plain text outline use this size, so that their build times can
// be compared.
constexpr double kFontSize = 36.0;
constexpr unsigned kTreble = 1;
constexpr unsigned kMeasure = 1;

// Two voices of 50 events each: notes of several durations, accidentals, chords and rests.
ZKString HundredEvents() {
    ZKString upper;
    ZKString lower;
    // Each pass adds five events to each voice, a chord in braces counting as one: ten passes give
    // 50 in each and 100 in all. The trailing space in each piece keeps the last note of one pass
    // apart from the first of the next.
    for (int i = 0; i < 10; ++i) {
        upper.Append("do2/8 re mi# {fa, la} sol/4 ");
        lower.Append("do0/4 _/8 sol-1 {do0, mi} re&/4 ");
    }
    // The outer braces join the two bracketed voices into one score. The clef tag stands inside
    // the second pair of brackets, so it belongs to the lower voice.
    ZKString text("{[");
    text.Append(upper);
    text.Append("], [\\clef<\"bass\">");
    text.Append(lower);
    text.Append("]}");
    return text;
}

void BM_NotationBuild100Events(benchmark::State& state) {
    if (!CGuidoPathBuilder::Initialize()) {
        state.SkipWithError("the music font is missing");
        // SkipWithError only marks the run as failed and does not leave the function, so the
        // return is what keeps the code below from running.
        return;
    }
    const ZKString text = HundredEvents();
    size_t elements = 0;
    for (auto _ : state) {
        // The path is owned by the iteration and freed at its end, so the time includes its
        // release as well as the engraving. The text is made once, outside the timing.
        std::unique_ptr<ZGPath> path(
            CGuidoPathBuilder::Build(text, kFontSize, kMeasure, kTreble, 0, 3, 2));
        if (path == nullptr) {
            state.SkipWithError("the text did not engrave");
            return;
        }
        elements = path->NativePath().Elements().size();
        benchmark::DoNotOptimize(path->NativePath().Elements().data());
    }
    state.counters["elements"] = static_cast<double>(elements);
}
BENCHMARK(BM_NotationBuild100Events)->Unit(benchmark::kMicrosecond);

void BM_TextOutline100Characters(benchmark::State& state) {
    const ZGFont font("Lucida Grande", kFontSize, kZGFontStyleRegular);
    ZKString text;
    while (text.Length() < 100) text.Append("Zonoscribe ");
    // The piece has 11 characters, so the loop stops at 110 after ten appends, and the cut brings
    // the text to exactly 100.
    text.SetMaxLength(100);
    size_t elements = 0;
    for (auto _ : state) {
        // A fresh path each time keeps the outlines of earlier iterations from piling up in it and
        // in the element count.
        ZGPath path;
        path.AddText(text, font, ZGPoint{0.0, 0.0}, kZGTextAlignmentLeft);
        elements = path.NativePath().Elements().size();
        benchmark::DoNotOptimize(path.NativePath().Elements().data());
    }
    state.counters["elements"] = static_cast<double>(elements);
}
BENCHMARK(BM_TextOutline100Characters)->Unit(benchmark::kMicrosecond);

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;
constexpr int kNoteCount = 1000;

void Fail(const char* what) {
    std::fprintf(stderr, "bench_notation: %s\n", what);
    std::abort();
}

void RegisterClasses() {
    // Both note benchmarks construct Notes in the same process, and the classes may be registered
    // only once between them. A failed registration aborts, so a set flag never hides one from a
    // later caller.
    static bool sDone = false;
    if (sDone) return;
    sDone = true;
    ZKHostTables::Install();
    // The steps depend on this order, and the first one to return a nonzero code stops the rest.
    if (ZKClassMgr::sShared.RegisterBegin() != 0 || ZKClassBuilder::BuildInternalClasses() != 0 ||
        ZKClassBuilder::CreateClassWithEntryProc(&CStdNote::pluginMain, "CStdNote", true) != 0 ||
        ZKClassMgr::sShared.RegisterComplete(nullptr) != 0) {
        Fail("registration");
    }
}

// The i-th note's rectangle: a grid of 40 × 25 cells over the picture.
ZGRect CellOf(int i) {
    // A cell is 48 × 43.2 pixels, less a margin of 2 on each side. Note 41 falls in column 1, row
    // 1, and gets the rectangle from (50, 45.2) to (94, 84.4). Indices 0 to 999 fill the grid
    // exactly.
    const double w = kWidth / 40.0;
    const double h = kHeight / 25.0;
    const double x = (i % 40) * w;
    const double y = (i / 40) * h;
    return ZGRect{x + 2, y + 2, x + w - 2, y + h - 2};
}

// 10^3 notes of a bar of music each, alternately centred and stretched, every one drawn once so
// that its music is cached.
struct Notes {
    // The notes belong to this struct, whose destructor deletes them.
    std::vector<CStdNote*> objects;
    ZGBrush brush;
    ZGPen pen;

    Notes() {
        RegisterClasses();
        brush.SetStyleSolid(ZGColor{20, 20, 60, 255});
        pen.SetStyleNone();
        // The warming draws go to a bitmap of their own, dropped when the constructor ends.
        ZGBitmap scratch(kWidth, kHeight, kZGBitmapOptionZeroFill);
        const ZGContext ctx = scratch.GetContextOfBitmap();
        for (int i = 0; i < kNoteCount; ++i) {
            auto* note = ZKNew<CStdNote>("-default");
            ZKDictionary properties;
            properties.SetValue("Description", ZKValueSetasZKString("do/8 re mi# {fa, la} sol/4"));
            properties.SetValue("Proportional", ZKValueSetasBool(i % 2 == 0));
            properties.SetValue("Options", ZKValueSetasZKString("Measure"));
            if (note == nullptr || note->kalcSetObjectProperties(properties) != 0) Fail("note");
            objects.push_back(note);
            // The path is checked here because the direct benchmark dereferences it for every note
            // without a further test.
            if (note->zkmDraw(ctx, EventOf(i)) != 0 || note->GetCachedPath() == nullptr) {
                Fail("the music did not engrave");
            }
        }
    }
    ~Notes() {
        for (CStdNote* note : objects) ZKClass::DeleteObject(note);
    }
    ZKDrawEvent EventOf(int i) const {
        ZKDrawEvent event;
        event.rect = CellOf(i);
        // The event holds pointers into this struct, so it must not outlive it.
        event.brush = &brush;
        event.pen = &pen;
        return event;
    }
};

void BM_CachedNotesThroughTheirClass(benchmark::State& state) {
    if (!CGuidoPathBuilder::Initialize()) {
        state.SkipWithError("the music font is missing");
        return;
    }
    Notes notes;
    ZGBitmap bitmap(kWidth, kHeight, kZGBitmapOptionZeroFill);
    ZGContext ctx = bitmap.GetContextOfBitmap();
    // The slot is looked up once, ahead of the loop, so that the timing covers the calls and not
    // the search for the method.
    const ZKMethod& draw = CStdNote::_Class()->ResolvedSlot(kZKSlotDraw);
    for (auto _ : state) {
        for (int i = 0; i < kNoteCount; ++i) {
            ZKCallSlot<kZKSlotDraw>(notes.objects[i], draw, ctx, notes.EventOf(i));
        }
        // The bitmap is not cleared between iterations: each one paints over the last, here and in
        // the direct benchmark alike.
        benchmark::DoNotOptimize(bitmap.GetPixels()[0]);
    }
    state.SetItemsProcessed(state.iterations() * kNoteCount);
}
BENCHMARK(BM_CachedNotesThroughTheirClass)->Unit(benchmark::kMillisecond);

void BM_SamePathsFilledDirectly(benchmark::State& state) {
    if (!CGuidoPathBuilder::Initialize()) {
        state.SkipWithError("the music font is missing");
        return;
    }
    Notes notes;
    // The notes' own paths under the transforms their draws compute, placed once.
    std::vector<ZGAffineTransform> transforms;
    for (int i = 0; i < kNoteCount; ++i) {
        const CStdNote* note = notes.objects[i];
        // The flag must follow the note's own Proportional setting, true for even indices, or the
        // two benchmarks would fill shapes of different sizes.
        transforms.push_back(ZGGeometry::GetPlacementAFT(
            note->GetCachedPath()->GetBoundingBox(), CellOf(i),
            note->IsProportional() ? 0x11 : 0x44));
    }
    ZGBitmap bitmap(kWidth, kHeight, kZGBitmapOptionZeroFill);
    ZGContext ctx = bitmap.GetContextOfBitmap();
    ctx.brush = notes.brush;
    // The fill mode is set after the brush is assigned, as the assignment would overwrite it.
    // Under the winding rule, overlapping outlines that run the same way stay filled where they
    // cross.
    ctx.brush.SetFillMode(kZGBrushFillModeWinding);
    ctx.pen = notes.pen;
    for (auto _ : state) {
        for (int i = 0; i < kNoteCount; ++i) {
            ctx.DrawPath(*notes.objects[i]->GetCachedPath(), transforms[i]);
        }
        benchmark::DoNotOptimize(bitmap.GetPixels()[0]);
    }
    state.SetItemsProcessed(state.iterations() * kNoteCount);
}
BENCHMARK(BM_SamePathsFilledDirectly)->Unit(benchmark::kMillisecond);

}  // namespace
