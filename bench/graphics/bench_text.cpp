// Text and rulers as a redraw meets them: a 20-character line turned into glyph outlines and
// measured, and the choice of ticks along a ruler as wide as a screen.
#include <benchmark/benchmark.h>

#include "graphics/paths/ZGPath.h"
#include "graphics/rulebar/ZGRulebarRender.h"
#include "graphics/text/ZGFont.h"

namespace {

// 20 characters, as a label or a symbol's text.
const ZKString kLine("Zonoscribe 1:23.456");

void BM_TextOutlineLine(benchmark::State& state) {
    const ZGFont font("Lucida Grande", 24.0, kZGFontStyleRegular);
    for (auto _ : state) {
        ZGPath path;
        path.AddText(kLine, font, ZGPoint{10.0, 20.0}, kZGTextAlignmentCenter);
        benchmark::DoNotOptimize(path.NativePath().Elements().data());
    }
}
BENCHMARK(BM_TextOutlineLine)->Unit(benchmark::kMicrosecond);

void BM_TextExtentLine(benchmark::State& state) {
    const ZGFont font("Lucida Grande", 24.0, kZGFontStyleRegular);
    for (auto _ : state) benchmark::DoNotOptimize(font.GetTextExtent(kLine));
}
BENCHMARK(BM_TextExtentLine)->Unit(benchmark::kMicrosecond);

void BM_RulerTicks(benchmark::State& state) {
    ZTArray<ZGRulebarRender::LRulerTick> ticks;
    for (auto _ : state) {
        ZGRulebarRender::ComputeTicks(kZGRulebarStyle_TimeHMS, 1920.0, 20.0,
                                      ZGInterval{0.0, 36000.0}, kZGRulebarTextFontDefault, &ticks);
        benchmark::DoNotOptimize(ticks.data());
    }
    state.counters["ticks"] = static_cast<double>(ticks.size());
}
BENCHMARK(BM_RulerTicks)->Unit(benchmark::kMicrosecond);

}  // namespace
