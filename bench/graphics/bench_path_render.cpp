// Filling and stroking many shapes into a full-screen bitmap, as a redraw of a busy score does:
// 10^4 ellipses with a solid, a pattern or a gradient brush and a solid pen, through the
// library's context, beside the same ellipses drawn by plain Cairo calls on a surface of the same
// size (the floor that the library's own state handling and tests add to).
//
// This program calls Cairo directly for its reference measurements; the library itself reaches
// Cairo only through graphics/cairo/.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <vector>

#include "graphics/drawing/ZGContext.h"
#include "graphics/geometry/ZGGeometry.h"
#include "graphics/images/ZGBitmap.h"
#include "graphics/paths/ZGPath.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kShapeCount = 10000;

struct Shape {
    double cx, cy, rx, ry;
};

// The same shapes every run: a small linear congruential walk over the screen.
const std::vector<Shape>& Shapes() {
    static const std::vector<Shape> shapes = [] {
        std::vector<Shape> s;
        uint32_t state = 12345;
        const auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return (state >> 8) / static_cast<double>(1u << 24);
        };
        for (int i = 0; i < kShapeCount; ++i) {
            s.push_back({next() * kWidth, next() * kHeight, 4 + next() * 36, 4 + next() * 36});
        }
        return s;
    }();
    return shapes;
}

enum Fill { kSolid, kPattern, kGradient };

void BM_ContextFillAndStroke(benchmark::State& state) {
    ZGBitmap bitmap(static_cast<uint32_t>(kWidth), static_cast<uint32_t>(kHeight),
                    kZGBitmapOptionZeroFill);
    ZGContext ctx = bitmap.GetContextOfBitmap();
    switch (static_cast<Fill>(state.range(0))) {
        case kSolid:
            ctx.brush.SetStyleSolid({200, 40, 40, 255});
            break;
        case kPattern:
            ctx.brush.SetStylePattern({200, 40, 40, 255}, {255, 255, 255, 255}, 13);
            break;
        case kGradient:
            ctx.brush.SetStyleLinearGradient({200, 40, 40, 255}, {40, 40, 200, 255}, 0.5, 0.7);
            break;
    }
    ctx.pen.SetStyleSolid({0, 0, 0, 255}, 1.5, kZGPenSizeModeAbsolute);
    for (auto _ : state) {
        for (const Shape& s : Shapes()) {
            ctx.DrawEllipseInRect({s.cx - s.rx, s.cy - s.ry, s.cx + s.rx, s.cy + s.ry});
        }
    }
    state.SetItemsProcessed(state.iterations() * kShapeCount);
}
BENCHMARK(BM_ContextFillAndStroke)
    ->ArgName("solid0_pattern1_gradient2")
    ->Arg(kSolid)
    ->Arg(kPattern)
    ->Arg(kGradient)
    ->Unit(benchmark::kMillisecond);

// The ellipse as four cubic quarter arcs, as the library's path holds it.
void CairoEllipse(cairo_t* cr, const Shape& s) {
    constexpr double k = 0.5522847498307936;
    cairo_move_to(cr, s.cx + s.rx, s.cy);
    cairo_curve_to(cr, s.cx + s.rx, s.cy + k * s.ry, s.cx + k * s.rx, s.cy + s.ry, s.cx,
                   s.cy + s.ry);
    cairo_curve_to(cr, s.cx - k * s.rx, s.cy + s.ry, s.cx - s.rx, s.cy + k * s.ry, s.cx - s.rx,
                   s.cy);
    cairo_curve_to(cr, s.cx - s.rx, s.cy - k * s.ry, s.cx - k * s.rx, s.cy - s.ry, s.cx,
                   s.cy - s.ry);
    cairo_curve_to(cr, s.cx + k * s.rx, s.cy - s.ry, s.cx + s.rx, s.cy - k * s.ry, s.cx + s.rx,
                   s.cy);
    cairo_close_path(cr);
}

cairo_pattern_t* CairoFillSource(Fill fill) {
    switch (fill) {
        case kSolid:
            return cairo_pattern_create_rgb(200 / 255.0, 40 / 255.0, 40 / 255.0);
        case kPattern: {
            cairo_surface_t* cell = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
            cairo_t* cr = cairo_create(cell);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
            cairo_set_source_rgb(cr, 200 / 255.0, 40 / 255.0, 40 / 255.0);
            for (int y = 0; y < 8; ++y) {
                for (int x = y % 2; x < 8; x += 2) cairo_rectangle(cr, x, y, 1, 1);
            }
            cairo_fill(cr);
            cairo_destroy(cr);
            cairo_pattern_t* pattern = cairo_pattern_create_for_surface(cell);
            cairo_surface_destroy(cell);
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
            cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
            return pattern;
        }
        case kGradient:
            break;
    }
    return nullptr;
}

void BM_PlainCairoFillAndStroke(benchmark::State& state) {
    const Fill fill = static_cast<Fill>(state.range(0));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_pattern_t* source = CairoFillSource(fill);
    cairo_set_line_width(cr, 1.5);
    for (auto _ : state) {
        for (const Shape& s : Shapes()) {
            CairoEllipse(cr, s);
            if (fill == kGradient) {
                // A gradient across each shape's box, as the library makes one per fill.
                cairo_pattern_t* g =
                    cairo_pattern_create_linear(s.cx - s.rx, s.cy, s.cx + s.rx, s.cy);
                cairo_pattern_add_color_stop_rgb(g, 0, 200 / 255.0, 40 / 255.0, 40 / 255.0);
                cairo_pattern_add_color_stop_rgb(g, 1, 40 / 255.0, 40 / 255.0, 200 / 255.0);
                cairo_set_source(cr, g);
                cairo_pattern_destroy(g);
            } else {
                cairo_set_source(cr, source);
            }
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_stroke(cr);
        }
        cairo_surface_flush(surface);
    }
    if (source != nullptr) cairo_pattern_destroy(source);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.SetItemsProcessed(state.iterations() * kShapeCount);
}
BENCHMARK(BM_PlainCairoFillAndStroke)
    ->ArgName("solid0_pattern1_gradient2")
    ->Arg(kSolid)
    ->Arg(kPattern)
    ->Arg(kGradient)
    ->Unit(benchmark::kMillisecond);

}  // namespace
