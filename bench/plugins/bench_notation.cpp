// A note redrawn after a change: its music text engraved into a path, beside the outline of a
// 100-character text at the same size, which a text symbol's redraw makes.
#include <benchmark/benchmark.h>

#include <memory>

#include "graphics/paths/ZGPath.h"
#include "graphics/text/ZGFont.h"
#include "plugins/notation/CGuidoPathBuilder.h"

namespace {

constexpr double kFontSize = 36.0;
constexpr unsigned kTreble = 1;
constexpr unsigned kMeasure = 1;

// Two voices of 50 events each: notes of several durations, accidentals, chords and rests.
ZKString HundredEvents() {
    ZKString upper;
    ZKString lower;
    for (int i = 0; i < 10; ++i) {
        upper.Append("do2/8 re mi# {fa, la} sol/4 ");
        lower.Append("do0/4 _/8 sol-1 {do0, mi} re&/4 ");
    }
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
        return;
    }
    const ZKString text = HundredEvents();
    size_t elements = 0;
    for (auto _ : state) {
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
    text.SetMaxLength(100);
    size_t elements = 0;
    for (auto _ : state) {
        ZGPath path;
        path.AddText(text, font, ZGPoint{0.0, 0.0}, kZGTextAlignmentLeft);
        elements = path.NativePath().Elements().size();
        benchmark::DoNotOptimize(path.NativePath().Elements().data());
    }
    state.counters["elements"] = static_cast<double>(elements);
}
BENCHMARK(BM_TextOutline100Characters)->Unit(benchmark::kMicrosecond);

}  // namespace
