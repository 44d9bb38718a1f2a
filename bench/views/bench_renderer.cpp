// The renderer's layered drawing at 1920 × 1080 with 10^4 rectangles over two buffers: an
// overlay-only paint beside a bare Cairo blit of the same buffer (expect within 1.3×; the blit is
// also measured composited, as a paint must composite a buffer with see-through pixels; this
// one's buffers are opaque, so the paint copies), a 100-px scroll beside a full
// redraw (expect 0.25× or less), and a full redraw beside the same rectangles drawn by the
// graphics library alone on one bitmap (expect within 1.2×). Everything draws into contexts over
// bitmaps, not through JUCE. A program of its own main: it starts JUCE's GUI for the components
// (run it under xvfb-run).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <random>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/drawing/ZGContext.h"
#include "graphics/images/ZGBitmap.h"
#include "graphics/manager/ZGGraphicsMgr.h"
#include "graphics/offscreen/ZGOffScreen.h"
#include "views/base/CBRenderer.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kItems = 10000;
// The map is the view and the 100 pixels a scroll uncovers, so that the rectangles are in
// view: a map many views wide leaves a redraw a few hundred of them to draw, and every case
// then measures little but the copying of buffers.
constexpr double kMapWidth = kWidth + 100.0;
constexpr double kMapHeight = kHeight;

struct Item {
    ZGRect map;
    ZGColor colour;
};

std::vector<Item> MakeItems() {
    std::mt19937 random(3);
    std::uniform_real_distribution<double> x(0.0, kMapWidth - 60.0);
    std::uniform_real_distribution<double> y(0.0, kMapHeight - 60.0);
    std::uniform_real_distribution<double> side(4.0, 60.0);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<Item> items;
    for (int i = 0; i < kItems; ++i) {
        const double x0 = x(random);
        const double y0 = y(random);
        items.push_back({{x0, y0, x0 + side(random), y0 + side(random)},
                         {static_cast<uint8_t>(byte(random)), static_cast<uint8_t>(byte(random)),
                          static_cast<uint8_t>(byte(random)), 255}});
    }
    return items;
}

// Draws the items of one buffer (even ones in 0, odd ones in 1) that meet the rectangle, each at
// its pixel rectangle.
void DrawItems(const ZGContext& context, const std::vector<Item>& items, const ZGRect& dirty,
               const CBRendScale& scale, int buffer, int bufferCount) {
    ZGContext drawing(context);
    drawing.pen = ZGPen();
    for (size_t i = 0; i < items.size(); ++i) {
        if (bufferCount > 1 && static_cast<int>(i % 2) != buffer) continue;
        const ZGRect r = scale.MapToCtxRect(items[i].map);
        if (r.x1 < dirty.x0 || r.x0 > dirty.x1 || r.y1 < dirty.y0 || r.y0 > dirty.y1) continue;
        drawing.brush.SetStyleSolid(items[i].colour);
        drawing.DrawRect(r);
    }
}

class BenchRenderer : public CBRenderer {
public:
    explicit BenchRenderer(const std::vector<Item>& items)
        : CBRenderer(nullptr, nullptr, kCBScaleZoomable | kCBRendClearBeforeDrawing, 2),
          fItems(items) {
        SetBackgroundColor({255, 255, 255, 255});
    }
    void OnRendStateUpdateItems() override {}
    void OnRendStateUpdateBounds(bool) override {
        GetScale().SetGlobalMapBounds({0.0, 0.0, kMapWidth, kMapHeight}, true);
    }
    void OnRendStateRedrawItems(const ZGContext& context, const ZGRect& dirty, unsigned int buffer,
                                unsigned int) override {
        DrawItems(context, fItems, dirty, GetScale(), static_cast<int>(buffer), 2);
    }
    int ApplyTreeActionPostTreatment(int, const ZKTreeSel&) const override { return 0; }

private:
    const std::vector<Item>& fItems;
};

const std::vector<Item>& Items() {
    static const std::vector<Item> items = MakeItems();
    return items;
}

// A view's picture and a renderer painted once into it.
struct Scene {
    Scene() : view(kWidth, kHeight, kZGBitmapOptionZeroFill), renderer(Items()) {
        renderer.nativeViewResized({kWidth, kHeight});
        Paint();
    }
    void Paint() { renderer.nativeViewPaint(view.GetContextOfBitmap()); }
    ZGBitmap view;
    BenchRenderer renderer;
};

void BM_OverlayPaint(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.renderer.RefreshHiliteness(false);
        scene.Paint();
        benchmark::DoNotOptimize(scene.view.GetPixels());
    }
}
BENCHMARK(BM_OverlayPaint)->Unit(benchmark::kMicrosecond);

cairo_surface_t* SurfaceOf(const ZGBitmap& bitmap) {
    return cairo_image_surface_create_for_data(
        bitmap.GetPixels(), CAIRO_FORMAT_ARGB32, static_cast<int>(bitmap.GetWidth()),
        static_cast<int>(bitmap.GetHeight()), static_cast<int>(bitmap.GetBytesPerRow()));
}

void BM_BareCairoBlit(benchmark::State& state) {
    Scene scene;
    cairo_surface_t* source = SurfaceOf(scene.renderer.GetOffScreen(1)->GetBitmap());
    cairo_surface_t* target = SurfaceOf(scene.view);
    cairo_t* cr = cairo_create(target);
    for (auto _ : state) {
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, source, 0.0, 0.0);
        cairo_paint(cr);
        cairo_surface_flush(target);
        benchmark::DoNotOptimize(scene.view.GetPixels());
    }
    cairo_destroy(cr);
    cairo_surface_destroy(target);
    cairo_surface_destroy(source);
}
BENCHMARK(BM_BareCairoBlit)->Unit(benchmark::kMicrosecond);

// The same blit composited over the view, as a buffer that may hold transparent pixels must be.
void BM_BareCairoBlitOver(benchmark::State& state) {
    Scene scene;
    cairo_surface_t* source = SurfaceOf(scene.renderer.GetOffScreen(1)->GetBitmap());
    cairo_surface_t* target = SurfaceOf(scene.view);
    cairo_t* cr = cairo_create(target);
    for (auto _ : state) {
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_source_surface(cr, source, 0.0, 0.0);
        cairo_paint(cr);
        cairo_surface_flush(target);
        benchmark::DoNotOptimize(scene.view.GetPixels());
    }
    cairo_destroy(cr);
    cairo_surface_destroy(target);
    cairo_surface_destroy(source);
}
BENCHMARK(BM_BareCairoBlitOver)->Unit(benchmark::kMicrosecond);

void BM_Scroll100(benchmark::State& state) {
    Scene scene;
    double step = 100.0;
    for (auto _ : state) {
        ZGPoint origin = scene.renderer.GetScale().GetCurrentMapOrigin();
        origin.x += step;
        step = -step;
        scene.renderer.NeedsRefreshScrollTo(origin, false);
        scene.Paint();
        benchmark::DoNotOptimize(scene.view.GetPixels());
    }
}
BENCHMARK(BM_Scroll100)->Unit(benchmark::kMicrosecond);

void BM_FullRedraw(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.renderer.NeedsRefresh(kCBRendStateAllBuffers, false);
        scene.Paint();
        benchmark::DoNotOptimize(scene.view.GetPixels());
    }
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond);

void BM_GraphicsAlone(benchmark::State& state) {
    Scene scene;
    ZGBitmap bitmap(kWidth, kHeight, kZGBitmapOptionZeroFill);
    const ZGRect full{0.0, 0.0, kWidth, kHeight};
    for (auto _ : state) {
        const ZGContext context = bitmap.GetContextOfBitmap();
        context.ClearPixels(ZGColor{255, 255, 255, 255});
        DrawItems(context, Items(), full, scene.renderer.GetScale(), 0, 1);
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
}
BENCHMARK(BM_GraphicsAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    juce::ScopedJuceInitialiser_GUI gui;
    ZGGraphicsMgr::Initialize(ZGGraphicsMgr::kApplicationOptions);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ZGGraphicsMgr::Terminate();
    return 0;
}
