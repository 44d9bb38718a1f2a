// Drawing and hit-testing the shapes of a busy score. Symbol layers of 10^3, 10^4 and 10^5 turned
// rectangles at the same density (the score grows in time with the count: 10^4 symbols cover
// 60 s by 11 kHz) are drawn through the layer into a 1920 × 1080 bitmap showing the whole layer,
// beside the same turned rectangles filled by plain Cairo calls on a surface of the same size,
// and clicked at with the view's scale of 60 s per screen width ("click_time" is the time per
// click): through the layer's FindShape, through the plain scan of every child it replaces, right
// after a symbol moved, right after a symbol was made elsewhere, and right after a symbol was
// drawn into the layer or deleted from it, beside a click on the layer unchanged. 10^4 markers are
// drawn and hit-tested as the marker layers do: the nearest one by binary search, then its hit
// test. Plain Cairo draws the same bodies, frames and handles, and markers, as the references of
// the drawing. The kind tests made of every node go through the classes' accessors, beside the
// same tests with the class bits held by the caller.
//
// This program calls Cairo directly for its reference measurements; the library itself reaches
// Cairo only through graphics/cairo/.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include "graphics/drawing/ZGContext.h"
#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/images/ZGBitmap.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/draw/ZKDrawStyles.h"
#include "objects/draw/ZKFindParam.h"
#include "objects/host/ZKClassBuilder.h"
#include "objects/host/ZKClassMgr.h"
#include "objects/host/ZKHostTables.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "objects/shapes/ZTObjectShapeArray.h"
#include "tests/objects/TestClasses.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeAllocator.h"
#include "tree/nodes/ZKNodeArray.h"

namespace {

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;
constexpr int kMarkerCount = 10000;
// The map height of every layer (11 kHz), and the map width that 10^4 symbols cover (60 s).
constexpr double kMapHeight = 220.0;
constexpr double kMapWidthPer10k = 6000.0;
// The view of the clicks shows 60 s by 11 kHz: map units to pixels.
const ZGAffineTransform kMapToView =
    ZGAffineTransformMakeScale(kWidth / kMapWidthPer10k, kHeight / kMapHeight);
constexpr double kTolerance = 3.0;
// One symbol in a hundred is selected for the view, so that the selected passes find some.
constexpr int kSelectedEvery = 100;
constexpr int kClickCount = 1024;
const ZKNSClientID kView = ZKNSClientIDMake(2);

void Fail(const char* what) {
    std::fprintf(stderr, "bench_shapes: %s\n", what);
    std::abort();
}

// The same numbers every run: a small linear congruential walk in [0, 1).
class Walk {
public:
    double Next() {
        fState = fState * 1664525u + 1013904223u;
        return (fState >> 8) / static_cast<double>(1u << 24);
    }

private:
    uint32_t fState = 12345;
};

void RegisterOnce() {
    static const bool sDone = [] {
        ZKHostTables::Install();
        if (ZKClassMgr::sShared.RegisterBegin() != 0 ||
            ZKClassBuilder::BuildInternalClasses() != 0 ||
            ZKClassBuilder::CreateClassWithEntryProc(&CTestSymbol::pluginMain, "CTestSymbol",
                                                     true) != 0 ||
            ZKClassMgr::sShared.RegisterComplete(nullptr) != 0) {
            Fail("class registration failed");
        }
        return true;
    }();
    (void)sDone;
}

// A symbol as plain Cairo draws it: the map bounds, the rotation and whether the view selects it.
struct Turned {
    ZGRect bounds;
    double rotation;
    bool selected;
};

// A symbol layer's node with n symbol nodes as its children, kept for the whole run, and the
// points clicked at over its map.
struct SymbolLayer {
    explicit SymbolLayer(int n) : width(kMapWidthPer10k * n / 10000.0) {
        RegisterOnce();
        ZKNode* top = Make(ZKNew<ZKObjectLayerSymbol>(nullptr));
        layer = static_cast<ZKObjectLayerSymbol*>(top->Object());
        Walk walk;
        ZKNode* last = nullptr;
        for (int i = 0; i < n; ++i) {
            const double x = walk.Next() * width;
            const double y = walk.Next() * kMapHeight;
            const ZGRect bounds{x, y, x + 20 + walk.Next() * 60, y + 1 + walk.Next() * 6};
            const double rotation = walk.Next() < 0.3 ? walk.Next() * 6 : 0.0;
            ZKNode* node =
                Make(ZKNew<CTestSymbol>("-bounds:(%.17g;%.17g;%.17g;%.17g) -rotation:%.17g",
                                        bounds.x0, bounds.y0, bounds.x1, bounds.y1, rotation));
            // Linked after the previous one: a last-child link would walk every brother.
            if (last == nullptr) {
                top->Link(node, kZKLinkModeFirstChild);
            } else {
                last->Link(node, kZKLinkModeAfter);
            }
            last = node;
            const bool selected = i % kSelectedEvery == 0;
            if (selected) node->NState().SetSelected(kView, true, false);
            const auto* symbol = static_cast<const ZKObjectSymbol*>(node->Object());
            turned.push_back({symbol->GetMapBounds(), symbol->GetRotation(), selected});
        }
        for (int i = 0; i < kClickCount; ++i)
            clicks.push_back(ZGPoint{walk.Next() * width, walk.Next() * kMapHeight});
    }

    ZKNode* Make(ZKObject* object) {
        if (object == nullptr) Fail("object creation failed");
        ZKNode* node = ZKNode::NewNodeWithObject(allocator, nullptr,
                                                 static_cast<ZKNodeID>(nodes.size() + 1), object);
        if (node == nullptr) Fail("node creation failed");
        nodes.push_back(node);
        return node;
    }

    // The map of the whole layer onto the bitmap.
    ZGAffineTransform FittedView() const {
        return ZGAffineTransformMakeScale(kWidth / width, kHeight / kMapHeight);
    }

    double width;
    ZKNodeAllocator allocator;
    ZKNodeArray nodes;
    ZKObjectLayerSymbol* layer = nullptr;
    std::vector<Turned> turned;
    std::vector<ZGPoint> clicks;
};

const SymbolLayer& LayerOf(int64_t n) {
    static std::map<int64_t, std::unique_ptr<SymbolLayer>> sLayers;
    std::unique_ptr<SymbolLayer>& layer = sLayers[n];
    if (!layer) layer = std::make_unique<SymbolLayer>(static_cast<int>(n));
    return *layer;
}

using FindFunction = bool (ZKObjectLayerSymbol::*)(ZKFindParam&, const ZGAffineTransform&) const;

// A click at the point of the view in the mode, by the find function; whether it found a symbol.
bool Click(const ZKObjectLayerSymbol* layer, const ZGPoint& point, int32_t mode,
           FindFunction find) {
    ZKFindParam params;
    params.point = point;
    params.tolerance = kTolerance;
    params.mode = mode;
    params.client = kView;
    return (layer->*find)(params, kMapToView);
}

// One click per iteration on the layer of range(0) symbols in the mode, each after the step, by
// the find function (FindShape or FindShapeByScan); a first click outside the timing lets the
// layer prepare. "click_time" is the time per click.
template <class Step>
void Clicks(benchmark::State& state, int32_t mode, Step step, FindFunction find) {
    const SymbolLayer& s = LayerOf(state.range(0));
    const auto click = [&](const ZGPoint& point) { return Click(s.layer, point, mode, find); };
    click(s.clicks[0]);
    size_t i = 0;
    for (auto _ : state) {
        step(s);
        benchmark::DoNotOptimize(click(s.clicks[i++ % s.clicks.size()]));
    }
    state.counters["click_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void NoStep(const SymbolLayer&) {}

void BM_FindSymbol(benchmark::State& state) {
    Clicks(state, static_cast<int32_t>(state.range(1)), &NoStep, &ZKObjectLayerSymbol::FindShape);
}

// The same clicks through the plain scan of every child from the last one.
void BM_FindSymbolByScan(benchmark::State& state) {
    Clicks(state, static_cast<int32_t>(state.range(1)), &NoStep,
           &ZKObjectLayerSymbol::FindShapeByScan);
}

// A click right after a symbol of the layer was moved, as when hovering while dragging.
void BM_FindSymbolAfterMove(benchmark::State& state) {
    Clicks(
        state, kZKFindModeAll,
        [](const SymbolLayer& s) {
            auto* moved = static_cast<ZKObjectSymbol*>(s.nodes[1]->Object());
            moved->SetMapBounds(moved->GetMapBounds());
        },
        &ZKObjectLayerSymbol::FindShape);
}

// A click right after a symbol was made and deleted elsewhere, as after a relink of the
// layer's children: the layer indexes its symbols anew first.
void BM_FindSymbolAfterMaking(benchmark::State& state) {
    Clicks(
        state, kZKFindModeAll,
        [](const SymbolLayer&) { ZKClass::DeleteObject(ZKNew<CTestSymbol>(nullptr)); },
        &ZKObjectLayerSymbol::FindShape);
}

// The sizes, and the find modes where they matter: all, and selected handles first.
void ClickModes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"symbols", "mode"})
        ->ArgsProduct({{1000, 10000, 100000}, {kZKFindModeAll, kZKFindModeSelectedHandlesFirst}})
        ->Unit(benchmark::kMicrosecond);
}

void ClickSizes(benchmark::internal::Benchmark* b) {
    b->ArgName("symbols")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_FindSymbol)->Apply(ClickModes);
BENCHMARK(BM_FindSymbolByScan)->Apply(ClickModes);
BENCHMARK(BM_FindSymbolAfterMove)->Apply(ClickSizes);
BENCHMARK(BM_FindSymbolAfterMaking)->Apply(ClickSizes);

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// A symbol drawn into the layer of range(0) symbols (a new last child at a random place of its
// map) or one of its symbols deleted (unlinked, then its node and symbol deleted), then a click:
// the layer's index follows the change first. Beside it, interleaved, a second click on the
// layer unchanged since the first. The manual time is the click after the change; the counters
// give both means in microseconds and their ratio (expect within 3×). The layer is the
// benchmark's own: 3 × 10^4 iterations change a third of it and cross the rebuild at a quarter
// at least once, whose cost the means share.
void FindAfterChange(benchmark::State& state, bool draw) {
    SymbolLayer s(static_cast<int>(state.range(0)));
    ZKNode* const top = s.nodes[0];
    std::vector<ZKNode*> live(s.nodes.begin() + 1, s.nodes.end());
    Walk walk;
    const auto click = [&](const ZGPoint& point) {
        return Click(s.layer, point, kZKFindModeAll, &ZKObjectLayerSymbol::FindShape);
    };
    click(s.clicks[0]);
    size_t i = 0;
    double afterChange = 0.0;
    double unchanged = 0.0;
    for (auto _ : state) {
        if (draw) {
            const double x = walk.Next() * s.width;
            const double y = walk.Next() * kMapHeight;
            ZKNode* node = s.Make(
                ZKNew<CTestSymbol>("-bounds:(%.17g;%.17g;%.17g;%.17g)", x, y, x + 40, y + 4));
            top->Link(node, kZKLinkModeLastChild);
        } else {
            const size_t at = static_cast<size_t>(walk.Next() * static_cast<double>(live.size()));
            ZKNode* node = live[at];
            live[at] = live.back();
            live.pop_back();
            node->Unlink();
            ZKClass::DeleteObject(node->DetachOwnedObject());
            delete node;
        }
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(click(s.clicks[i++ % s.clicks.size()]));
        const double one = Seconds(start);
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(click(s.clicks[i++ % s.clicks.size()]));
        unchanged += Seconds(start);
        afterChange += one;
        state.SetIterationTime(one);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["click_after_change_us"] = 1e6 * afterChange / n;
    state.counters["click_unchanged_us"] = 1e6 * unchanged / n;
    state.counters["ratio"] = unchanged > 0.0 ? afterChange / unchanged : 0.0;
    // The layer goes with the benchmark: the symbols that are left and their nodes, then the
    // layer.
    if (draw) live.assign(s.nodes.begin() + 1, s.nodes.end());
    for (ZKNode* node : live) {
        ZKClass::DeleteObject(node->DetachOwnedObject());
        delete node;
    }
    ZKClass::DeleteObject(top->DetachOwnedObject());
    delete top;
}

void BM_FindSymbolAfterDrawing(benchmark::State& state) {
    FindAfterChange(state, true);
}

void BM_FindSymbolAfterDeleting(benchmark::State& state) {
    FindAfterChange(state, false);
}

void ChangeSizes(benchmark::internal::Benchmark* b) {
    b->ArgName("symbols")->Arg(100000)->UseManualTime()->Iterations(30000)->Unit(
        benchmark::kMicrosecond);
}

BENCHMARK(BM_FindSymbolAfterDrawing)->Apply(ChangeSizes);
BENCHMARK(BM_FindSymbolAfterDeleting)->Apply(ChangeSizes);

// Every symbol of the layer in a view of the whole layer: bodies only; bodies with the frames
// and handles of unselected symbols.
void BM_DrawSymbolLayer(benchmark::State& state) {
    const SymbolLayer& s = LayerOf(state.range(0));
    ZGBitmap bitmap(kWidth, kHeight, kZGBitmapOptionZeroFill);
    ZGContext ctx = bitmap.GetContextOfBitmap();
    ctx.transform = s.FittedView();
    ZKDrawEvent event;
    event.rect = ZGRect{0, 0, s.width, kMapHeight};
    event.flags = static_cast<uint32_t>(state.range(1));
    event.client = kView;
    for (auto _ : state) {
        ctx.ClearPixels();
        benchmark::DoNotOptimize(s.layer->DrawShapes(ctx, event));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DrawSymbolLayer)
    ->ArgNames({"symbols", "flags"})
    ->ArgsProduct({{1000, 10000, 100000}, {0, kZKDrawFlagEdgesUnselected}})
    ->Unit(benchmark::kMillisecond);

// The same turned rectangles filled in the symbols' colour by plain Cairo calls, under the same
// y-up map-to-device matrix: the floor of the layer's bodies. With range(1) set to the layer's
// edge flag, each unselected symbol also gets what the layer draws for its edges: the turned
// frame stroked 1 pixel wide in the selection colour, then its eight handles (corners and
// middles of the sides) as circles of 3 pixels around the points in device space, filled white
// and stroked in the selection colour, all in one path.
constexpr std::pair<double, double> kHandles[8] = {{-0.5, -0.5}, {0.0, -0.5}, {0.5, -0.5},
                                                   {-0.5, 0.0},  {0.5, 0.0},  {-0.5, 0.5},
                                                   {0.0, 0.5},   {0.5, 0.5}};

void BM_PlainCairoSymbols(benchmark::State& state) {
    const SymbolLayer& s = LayerOf(state.range(0));
    const bool edges = state.range(1) != 0;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_matrix_t view;
    cairo_matrix_init(&view, kWidth / s.width, 0, 0, -(kHeight / kMapHeight), 0, kHeight);
    const ZGColor colour = CTestSymbol::kBodyColour;
    const auto source = [cr](ZGColor c) {
        cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
    };
    const double half = std::floor(kZGHandleSize / 2.0);
    for (auto _ : state) {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
        for (const Turned& t : s.turned) {
            const ZGRect& r = t.bounds;
            const double w = r.x1 - r.x0, h = r.y1 - r.y0;
            cairo_matrix_t m = view;
            cairo_matrix_translate(&m, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
            cairo_matrix_rotate(&m, t.rotation);
            cairo_set_matrix(cr, &m);
            cairo_rectangle(cr, -w / 2, -h / 2, w, h);
            source(colour);
            if (!edges || t.selected) {
                cairo_fill(cr);
                continue;
            }
            cairo_fill_preserve(cr);
            // The frame's pen is 1 device pixel: the path is stroked under the identity.
            cairo_identity_matrix(cr);
            cairo_set_line_width(cr, 1.0);
            source(kZGColorSelected);
            cairo_stroke(cr);
            for (const auto& [fx, fy] : kHandles) {
                double x = fx * w, y = fy * h;
                cairo_matrix_transform_point(&m, &x, &y);
                cairo_new_sub_path(cr);
                cairo_arc(cr, x, y, half, 0, 2 * std::numbers::pi);
            }
            source(kZGColorWhite);
            cairo_fill_preserve(cr);
            source(kZGColorSelected);
            cairo_stroke(cr);
        }
        cairo_surface_flush(surface);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainCairoSymbols)
    ->ArgNames({"symbols", "flags"})
    ->ArgsProduct({{1000, 10000, 100000}, {0, kZKDrawFlagEdgesUnselected}})
    ->Unit(benchmark::kMillisecond);

// 10^4 markers over the view of 60 s, with as many points to look for.
struct Markers {
    Markers() {
        RegisterOnce();
        Walk walk;
        for (int i = 0; i < kMarkerCount; ++i) {
            markers.push_back(ZKNew<ZKObjectMarker>("-pos:(%f;%f)", walk.Next() * kMapWidthPer10k,
                                                    walk.Next() < 0.5 ? walk.Next() * 220 : 0.0));
            points.push_back(ZGPoint{walk.Next() * kMapWidthPer10k, walk.Next() * kMapHeight});
        }
        ZTObjectShapeArray_SortByMapPosX(markers);
    }
    ZTObjectShapeArray<ZKObjectMarker> markers;
    std::vector<ZGPoint> points;
};

const Markers& TheMarkers() {
    static const Markers markers;
    return markers;
}

void BM_DrawMarkers(benchmark::State& state) {
    const Markers& m = TheMarkers();
    ZGBitmap bitmap(kWidth, kHeight, kZGBitmapOptionZeroFill);
    ZGContext ctx = bitmap.GetContextOfBitmap();
    ctx.transform = kMapToView;
    for (auto _ : state) {
        ctx.ClearPixels();
        for (const ZKObjectMarker* marker : m.markers) {
            const ZGPoint p = marker->GetPosition();
            ZKDrawEvent event;
            event.rect = ZGRect{p.x, p.y, p.x, p.y};
            benchmark::DoNotOptimize(marker->DrawShape(ctx, event));
        }
    }
    state.SetItemsProcessed(state.iterations() * kMarkerCount);
}
BENCHMARK(BM_DrawMarkers)->Unit(benchmark::kMillisecond);

// The same markers as plain Cairo lines: for each, its position mapped to the device and rounded
// to a whole pixel, a 1-pixel line across the height and, with a frequency, the 8-pixel tick,
// stroked without antialiasing in the marker's colour under the y-up device matrix.
void BM_PlainCairoMarkers(benchmark::State& state) {
    const Markers& m = TheMarkers();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_matrix_t device;
    cairo_matrix_init(&device, 1, 0, 0, -1, 0, kHeight);
    cairo_set_matrix(cr, &device);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1.0);
    for (auto _ : state) {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
        for (const ZKObjectMarker* marker : m.markers) {
            const ZGPoint q = ZGAffineTransformApply(kMapToView, marker->GetPosition());
            const double x = std::floor(q.x + 0.5), y = std::floor(q.y + 0.5);
            cairo_move_to(cr, x, 0.0);
            cairo_line_to(cr, x, kHeight);
            if (marker->HasFrequency()) {
                cairo_move_to(cr, x - 4.0, y);
                cairo_line_to(cr, x + 4.0, y);
            }
            const ZGColor c = marker->DrawingColour();
            cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0,
                                  c.alpha / 255.0);
            cairo_stroke(cr);
        }
        cairo_surface_flush(surface);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.SetItemsProcessed(state.iterations() * kMarkerCount);
}
BENCHMARK(BM_PlainCairoMarkers)->Unit(benchmark::kMillisecond);

void BM_HitTestMarkers(benchmark::State& state) {
    const Markers& m = TheMarkers();
    for (auto _ : state) {
        int hits = 0;
        for (const ZGPoint& p : m.points) {
            uint32_t index = 0;
            if (!ZTObjectShapeArray_BSearchShapeByMapPosX(m.markers, p.x, 0, &index)) continue;
            ZKFindZone zone = 0;
            hits += m.markers[index]->HitTest(p, kMapToView, kTolerance, &zone);
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kMarkerCount);
}
BENCHMARK(BM_HitTestMarkers)->Unit(benchmark::kMicrosecond);

// The kind tests that the drawing and the layer views make of each node, 10^4 of them over a
// symbol layer and its children: through the classes' accessors, which look a class up until it is
// registered and then answer what they kept, beside the same tests with bits the caller holds.
void BM_KindTestsThroughTheAccessors(benchmark::State& state) {
    const SymbolLayer& layer = LayerOf(10000);
    for (auto _ : state) {
        int kinds = 0;
        for (const ZKNode* node : layer.nodes) {
            const ZKObject* object = node->Object();
            kinds += object->IsKindOf(ZKObjectSymbol::_ClassQCastFlag()) +
                     object->IsKindOf(ZKObjectLayerSymbol::_ClassQCastFlag()) +
                     object->IsKindOf(ZKObjectMarker::_ClassQCastFlag());
        }
        benchmark::DoNotOptimize(kinds);
    }
    state.SetItemsProcessed(state.iterations() * 3 * static_cast<int64_t>(layer.nodes.size()));
}
BENCHMARK(BM_KindTestsThroughTheAccessors)->Unit(benchmark::kMicrosecond);

void BM_KindTestsWithHeldBits(benchmark::State& state) {
    const SymbolLayer& layer = LayerOf(10000);
    const ZKClassQCast symbol = ZKObjectSymbol::_ClassQCastFlag();
    const ZKClassQCast symbolLayer = ZKObjectLayerSymbol::_ClassQCastFlag();
    const ZKClassQCast marker = ZKObjectMarker::_ClassQCastFlag();
    for (auto _ : state) {
        int kinds = 0;
        for (const ZKNode* node : layer.nodes) {
            const ZKObject* object = node->Object();
            benchmark::DoNotOptimize(object);
            kinds +=
                object->IsKindOf(symbol) + object->IsKindOf(symbolLayer) + object->IsKindOf(marker);
        }
        benchmark::DoNotOptimize(kinds);
    }
    state.SetItemsProcessed(state.iterations() * 3 * static_cast<int64_t>(layer.nodes.size()));
}
BENCHMARK(BM_KindTestsWithHeldBits)->Unit(benchmark::kMicrosecond);

}  // namespace
