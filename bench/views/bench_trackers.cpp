// The score view's trackers over a symbol layer of 10^4 symbols, each beside the bare work it
// stands on:
// - a rubber band's drag event, routed by the view to its tracker, beside the same overlap and
//   rotated-rectangle tests in a plain loop over the shapes' rectangles (expect within 1.5×);
// - a move's overlay paint of 10^3 selected symbols beside their DrawShape calls on a bare
//   context over the same bitmap (expect within 1.2×);
// - a press's hit test, the find parameter made from the event as the view makes it, beside the
//   layer's FindShape alone with a parameter made once (expect within 1.1×).
// A program of its own main: it starts JUCE's GUI for the view (run it under xvfb-run).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "bench/plugins/BenchRectangles.h"
#include "bench/tree/BenchTrees.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentTypeMgr.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/geometry/ZGRectRotated.h"
#include "graphics/images/ZGBitmap.h"
#include "graphics/manager/ZGGraphicsMgr.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/draw/ZKFindParam.h"
#include "objects/layers/ZKObjectLayerFore.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/shapes/ZKObjectShape.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/selections/ZKTreeSel.h"
#include "tree/states/ZKNodeNState.h"
#include "views/base/CBMouseEvent.h"
#include "views/score/CSRendCtrl.h"
#include "views/score/CSRendLayer.h"
#include "views/score/trackers/CSRendTrackerShapeMover.h"
#include "views/score/trackers/CSRendTrackerShapeSelector.h"
#include "widgets/controller/JCController.h"

namespace {

constexpr unsigned int kScoreType = 2;
constexpr int kSymbols = 10000;
constexpr int kMoved = 1000;
constexpr int kWidth = 800;
constexpr int kHeight = 600;
// The symbols spread over 0..106 × 0..102 map units: 7 pixels a unit show them all.
constexpr double kZoom = 7.0;

const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);

// A Score whose symbol layer holds the symbols, shown in a layer view with its column.
struct Scene {
    Scene() {
        BenchRegisterTreeClasses({kBenchRectangleClass});
        WKDocumentTypeMgr::RegisterEngineDocumentTypes();
        document = new WKDocument(kScoreType, kWKDocumentFlagNotRegistered);
        if (document->OnDocumentNew("Bench", 0, true) != 0) BenchFail("no Score");
        ZKTree& tree = *document->Tree();
        for (const ZKNode* node : tree.Nodes()) {
            if (layer == nullptr && node->Object()->IsKindOf(ZKObjectLayerSymbol::_Class()))
                layer = const_cast<ZKNode*>(node);
        }
        if (layer == nullptr) BenchFail("no symbol layer");
        // Rectangles, which draw, on the grid of the tree benchmarks' symbols.
        ZTObjectArray<ZKObject> made;
        for (int k = 0; k < kSymbols; ++k) {
            const double x = k % 100;
            const double y = k / 100;
            made.push_back(BenchNewRectangle({x, y, x + 1 + k % 7, y + 1 + k % 3}));
        }
        ZKTreeSel added;
        if (tree.DoTreeSelAddNewObjects(&added, nullptr, layer, kZKLinkModeLastChild, made) != 0)
            BenchFail("the symbols are not added");
        column = std::make_unique<CSRendCtrl>(document, nullptr);
        view = std::make_unique<CSRendLayer>(document, nullptr);
        column->SetRendLayer(view.get());
        view->SetRendCtrl(column.get());
        view->setSize(kWidth, kHeight);
        column->nativeViewResized({200.0, static_cast<double>(kHeight)});
        view->nativeViewResized({static_cast<double>(kWidth), static_cast<double>(kHeight)});
        column->RefreshIfNeeded();
        view->ShouldRecalcLayerVisibilityState(true);
        view->RefreshIfNeeded();
        view->GetScale().SetCurrentZoomRatio({kZoom, kZoom});
        view->GetScale().SetCurrentMapOrigin({0.0, 0.0}, nullptr);
        view->RefreshIfNeeded();
        for (ZKNode* node = layer->Sub(); node != nullptr; node = node->Next()) shapes.push_back(node);
        if (shapes.size() != static_cast<size_t>(kSymbols)) BenchFail("not every symbol added");
        // The moved symbols stay selected, whichever benchmark runs first.
        for (int i = 0; i < kMoved; ++i)
            shapes[i]->NState().SetSelected(view->GetNSClient(), true, false);
        view->ImmediateRefresh(kCBRendStateLastBuffer, true);
    }
    ~Scene() {
        view.reset();
        column.reset();
        document->Delete();
    }

    // A left drag (or press) at the view pixel (y upward), through the view's routing.
    void Mouse(int kind, const ZGPoint& pixel) {
        const juce::Point<float> at(static_cast<float>(pixel.x),
                                    static_cast<float>(kHeight - pixel.y));
        const juce::Time now = juce::Time::getCurrentTime();
        const juce::MouseEvent event(juce::Desktop::getInstance().getMainMouseSource(), at, kLeft,
                                     juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f,
                                     0.0f, view.get(), view.get(), now, at, now, 1, false);
        view->mouseEvent(JCMouseEvent(event, kind));
    }

    // A context over the bitmap drawing in map units, as the view's overlay does.
    ZGContext MapContext(ZGBitmap& bitmap) const {
        ZGContext context = bitmap.GetContextOfBitmap();
        context.transform = ZGAffineTransformConcat(view->GetMapToCtxTransform(), context.transform);
        return context;
    }

    WKDocument* document = nullptr;
    ZKNode* layer = nullptr;
    std::vector<ZKNode*> shapes;
    std::unique_ptr<CSRendCtrl> column;
    std::unique_ptr<CSRendLayer> view;
};

// Made by the first benchmark, let go before JUCE and the graphics library stop.
std::unique_ptr<Scene> sScene;

Scene& TheScene() {
    if (sScene == nullptr) sScene = std::make_unique<Scene>();
    return *sScene;
}

// The band runs from the upper right corner to one of two points a few symbols apart, so that
// every event moves its edge over some of them.
constexpr ZGPoint kBandStart{kWidth - 10.0, kHeight - 10.0};
constexpr ZGPoint kBandEnds[2] = {{200.0, 150.0}, {215.0, 160.0}};

void BM_BandDragEvent(benchmark::State& state) {
    Scene& scene = TheScene();
    scene.view->AttachRendTracker(new CSRendTrackerShapeSelector(
        scene.view.get(), scene.view->GetCurrentTreeSelForInspector(), scene.layer, kBandStart));
    scene.Mouse(kJCMouseDrag, kBandStart);
    int flip = 0;
    for (auto _ : state) {
        flip ^= 1;
        scene.Mouse(kJCMouseDrag, kBandEnds[flip]);
    }
    scene.Mouse(kJCMouseUp, kBandEnds[flip]);
    if (scene.view->IsRendTrackerRunning()) BenchFail("the band did not end");
    int selected = 0;
    for (const ZKNode* node : scene.shapes)
        if (node->NState().IsSelected(scene.view->GetNSClient())) ++selected;
    if (selected <= kMoved) BenchFail("the band selected nothing");
}
BENCHMARK(BM_BandDragEvent)->Unit(benchmark::kMicrosecond);

void BM_BandTestsPlainLoop(benchmark::State& state) {
    Scene& scene = TheScene();
    struct Shape {
        ZGRect box;
        ZGRect bounds;
        double angle;
        bool selected;
    };
    std::vector<Shape> shapes;
    for (const ZKNode* node : scene.shapes) {
        const ZKObject* object = node->Object();
        shapes.push_back({ZKObjectShape::GetMapBoundsBox(object),
                          ZKObjectShape::GetMapBounds(object), ZKObjectShape::GetRotation(object),
                          false});
    }
    // The bands in map units, as the tracker computes them from the same pixels.
    const auto band = [&scene](const ZGPoint& end) {
        const ZGRect& map = scene.view->GetScale().GetCurrentMapBounds();
        const ZGPoint& units = scene.view->GetScale().GetMapUnitsPerPixel();
        return ZGRect{map.x0 + units.x * kBandStart.x, map.y0 + units.y * kBandStart.y,
                      map.x0 + units.x * end.x, map.y0 + units.y * end.y}
            .Normalized();
    };
    const ZGRect bands[2] = {band(kBandEnds[0]), band(kBandEnds[1])};
    const auto in = [](const Shape& s, const ZGRect& b) {
        return std::min(s.box.x1, b.x1) - std::max(s.box.x0, b.x0) > 0.0 &&
               std::min(s.box.y1, b.y1) - std::max(s.box.y0, b.y0) > 0.0 &&
               ZGRectRotatedIsSect(b, 0.0, s.bounds, s.angle);
    };
    int flip = 0;
    for (auto _ : state) {
        const ZGRect& previous = bands[flip];
        flip ^= 1;
        const ZGRect& current = bands[flip];
        for (Shape& s : shapes)
            if (in(s, previous) != in(s, current)) s.selected = !s.selected;
        benchmark::DoNotOptimize(shapes.data());
    }
}
BENCHMARK(BM_BandTestsPlainLoop)->Unit(benchmark::kMicrosecond);

// The first 10^3 symbols selected and dragged 3 pixels right and 2 up.
struct Move {
    Move() : scene(TheScene()), bitmap(kWidth, kHeight, kZGBitmapOptionZeroFill) {
        const ZKNSClientID client = scene.view->GetNSClient();
        for (ZKNode* node : scene.shapes) node->NState().SetSelected(client, false, false);
        for (int i = 0; i < kMoved; ++i) scene.shapes[i]->NState().SetSelected(client, true, false);
        scene.view->ImmediateRefresh(kCBRendStateLastBuffer, true);
        selection = scene.view->GetCurrentTreeSelForInspector();
        if (selection.Nodes().size() != static_cast<size_t>(kMoved))
            BenchFail("the selection is not the moved symbols");
        const ZGPoint start{100.0, 100.0};
        mover = new CSRendTrackerShapeMover(scene.view.get(), selection, scene.shapes[0],
                                            scene.layer, nullptr, start);
        if (!scene.view->AttachRendTracker(mover)) BenchFail("the move is refused");
        scene.Mouse(kJCMouseDrag, start);
        scene.Mouse(kJCMouseDrag, {start.x + 3.0, start.y + 2.0});
    }
    // Ends the program unless the moved symbols left some pixels in the bitmap: a benchmark of
    // symbols that draw nothing would measure nothing.
    void FailUnlessDrawn() const {
        for (uint32_t y = 0; y < bitmap.GetHeight(); ++y)
            for (uint32_t x = 0; x < bitmap.GetWidth(); ++x)
                if (bitmap.GetPixelColor(x, y).alpha != 0) return;
        BenchFail("the moved symbols drew nothing");
    }
    ~Move() {
        // Back where it started: no command.
        scene.Mouse(kJCMouseDrag, {100.0, 100.0});
        scene.view->DeleteRendTracker();
        scene.view->SetRendDrawMode(0);
    }

    Scene& scene;
    ZGBitmap bitmap;
    ZKTreeSel selection;
    CSRendTrackerShapeMover* mover = nullptr;
};

void BM_MoveOverlayPaint(benchmark::State& state) {
    Move move;
    const ZGContext context = move.scene.MapContext(move.bitmap);
    for (auto _ : state) {
        move.mover->OnTrackerDraw(context);
        benchmark::DoNotOptimize(move.bitmap.GetPixels());
    }
    move.FailUnlessDrawn();
}
BENCHMARK(BM_MoveOverlayPaint)->Unit(benchmark::kMicrosecond);

void BM_MoveDrawShapeBare(benchmark::State& state) {
    Move move;
    const ZGContext context = move.scene.MapContext(move.bitmap);
    const ZGPoint offset = move.mover->GetCurrentOffset();
    std::vector<std::pair<const ZKObject*, ZKDrawEvent>> calls;
    for (const ZKNode* node : move.selection.Nodes()) {
        ZKDrawEvent event;
        const ZGRect b = ZKObjectShape::GetMapBounds(node->Object());
        event.rect = {b.x0 + offset.x, b.y0 + offset.y, b.x1 + offset.x, b.y1 + offset.y};
        event.angle = ZKObjectShape::GetRotation(node->Object());
        event.flags = 0x3012;
        event.client = move.scene.view->GetNSClient();
        calls.emplace_back(node->Object(), event);
    }
    for (auto _ : state) {
        for (const auto& [shape, event] : calls) ZKObjectShape::DrawShape(shape, context, event);
        benchmark::DoNotOptimize(move.bitmap.GetPixels());
    }
    move.FailUnlessDrawn();
}
BENCHMARK(BM_MoveDrawShapeBare)->Unit(benchmark::kMicrosecond);

// A press on the right handle of a selected symbol among its neighbours: the one at
// (5;5;7;7), whose handle (7;6) is at 7 pixels a unit (49;42).
constexpr ZGPoint kPress{49.0, 42.0};

const ZKObjectLayerFore* ForeLayer(const Scene& scene) {
    return static_cast<const ZKObjectLayerFore*>(scene.layer->Object());
}

void BM_PressHitTest(benchmark::State& state) {
    Scene& scene = TheScene();
    const CSRendLayer& view = *scene.view;
    const CBRendScale& scale = view.GetScale();
    for (auto _ : state) {
        // The press's map point from the scale, then the find parameter as the view makes it:
        // handles of the selected shapes first, 3 pixels of reach, this view's states.
        const ZGRect& map = scale.GetCurrentMapBounds();
        const ZGPoint& units = scale.GetMapUnitsPerPixel();
        ZKFindParam param;
        param.point = {map.x0 + units.x * kPress.x, map.y0 + units.y * kPress.y};
        param.tolerance = 3.0;
        param.mode = kZKFindModeSelectedHandlesFirst;
        param.client = view.GetNSClient();
        ForeLayer(scene)->FindShape(param, view.GetMapToCtxTransform());
        benchmark::DoNotOptimize(param.node);
    }
}
BENCHMARK(BM_PressHitTest);

void BM_FindShapeAlone(benchmark::State& state) {
    Scene& scene = TheScene();
    const CSRendLayer& view = *scene.view;
    const ZGRect& map = view.GetScale().GetCurrentMapBounds();
    const ZGPoint& units = view.GetScale().GetMapUnitsPerPixel();
    ZKFindParam param;
    param.point = {map.x0 + units.x * kPress.x, map.y0 + units.y * kPress.y};
    param.tolerance = 3.0;
    param.mode = kZKFindModeSelectedHandlesFirst;
    param.client = view.GetNSClient();
    const ZGAffineTransform toPixels = view.GetMapToCtxTransform();
    for (auto _ : state) {
        ForeLayer(scene)->FindShape(param, toPixels);
        benchmark::DoNotOptimize(param.node);
    }
    if (param.node == nullptr) BenchFail("the press hits nothing");
}
BENCHMARK(BM_FindShapeAlone);

}  // namespace

int main(int argc, char** argv) {
    juce::ScopedJuceInitialiser_GUI gui;
    ZGGraphicsMgr::Initialize(ZGGraphicsMgr::kApplicationOptions);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sScene.reset();
    ZGGraphicsMgr::Terminate();
    return 0;
}
