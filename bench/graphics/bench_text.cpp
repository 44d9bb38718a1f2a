// Text and rulers as a redraw meets them: a 20-character line turned into glyph outlines,
// measured and drawn, and a ruler as wide as a screen, its ticks chosen and the whole ruler drawn.
#include <benchmark/benchmark.h>

#include "graphics/drawing/ZGContext.h"
#include "graphics/images/ZGBitmap.h"
#include "graphics/paths/ZGPath.h"
#include "graphics/rulebar/ZGRulebarRender.h"
#include "graphics/text/ZGFont.h"

namespace {

// 20 characters, as a label or a symbol's text.
const ZKString kLine("Zonoscribe 1:23.456");

// The font is made before the loop, so its setup stays out of the time. The path is made anew in
// each pass: a path kept across passes would gather the outlines of the earlier ones, and the work
// would grow with the iteration count.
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

void BM_TextDrawLine(benchmark::State& state) {
    const ZGFont font("Lucida Grande", 24.0, kZGFontStyleRegular);
    // The anchor's x of 200 is half the 400-pixel width. The bitmap is not cleared between passes,
    // so clearing stays out of the time and a pass draws over the pixels of the one before.
    ZGBitmap bitmap(400, 40, kZGBitmapOptionZeroFill);
    ZGContext ctx = bitmap.GetContextOfBitmap();
    ctx.brush.SetStyleSolid(kZGColorBlack);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ctx.DrawText(kLine, font, ZGPoint{200.0, 12.0},
                                              kZGAffineTransformIdentity, kZGTextAlignmentCenter));
    }
}
BENCHMARK(BM_TextDrawLine)->Unit(benchmark::kMicrosecond);

void BM_RulerTicks(benchmark::State& state) {
    ZTArray<ZGRulebarRender::LRulerTick> ticks;
    for (auto _ : state) {
        // The interval and the 1920 width match BM_RulerRedraw1920, so this time can be held
        // against that of the whole redraw. 36000 units over 1920 pixels make 18.75 units per
        // pixel.
        ZGRulebarRender::ComputeTicks(kZGRulebarStyle_TimeHMS, 1920.0, 20.0,
                                      ZGInterval{0.0, 36000.0}, kZGRulebarTextFontDefault, &ticks);
        benchmark::DoNotOptimize(ticks.data());
    }
    // Read after the loop, so the counter gives the size the array has after the last pass.
    state.counters["ticks"] = static_cast<double>(ticks.size());
}
BENCHMARK(BM_RulerTicks)->Unit(benchmark::kMicrosecond);

void BM_RulerRedraw1920(benchmark::State& state) {
    // The bitmap has the size of the rectangle passed below, 1920 by 24; change both together.
    ZGBitmap bitmap(1920, 24, kZGBitmapOptionZeroFill);
    const ZGContext ctx = bitmap.GetContextOfBitmap();
    for (auto _ : state) {
        ZGRulebarRender::DrawHorizontalRulebar(
            ctx, kZGRulebarStyle_TimeHMS, ZGRect{0.0, 0.0, 1920.0, 24.0}, ZGInterval{0.0, 36000.0},
            ZGInterval{3000.0, 9000.0}, 0, kZGRulebarTextFontDefault, kZGRulebarColorsDefault);
    }
}
BENCHMARK(BM_RulerRedraw1920)->Unit(benchmark::kMicrosecond);

}  // namespace
