// The score box's layer view at 1920 × 1080 over a Score of 10^4 vector symbols and 10^3 markers,
// each case beside its bare reference:
// - a full redraw of the view beside the master layer drawing its back and fore layers with the
//   same draw event on one bare bitmap context (expect within 1.15×);
// - a playback tick that moves the cursor 4 pixels, the view following the player and painting,
//   beside a bare Cairo copy of the frame (expect within 1.3×);
// - a continuous-scroll tick of 4 pixels, the page following the player, beside a full redraw
//   (expect 0.1× or less);
// - a paint of the layer column's 500 rows beside their names drawn alone (no goal: the rows'
//   icons and borders are the difference).
// Before anything is measured, the view's picture is checked to hold the drawing (a view that
// painted nothing would be fast for nothing) and the column to list its 500 rows. A program of
// its own main: it starts JUCE's GUI for the views (run it under xvfb-run).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/CAppResources.h"
#include "bench/app/BenchApplication.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentTypeMgr.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKDocPrefs.h"
#include "engine/prefs/WKPrefs.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/images/ZGBitmap.h"
#include "graphics/manager/ZGGraphicsMgr.h"
#include "graphics/offscreen/ZGOffScreen.h"
#include "graphics/text/ZGFont.h"
#include "kernel/containers/ZTObjectArray.h"
#include "kernel/text/ZKStringArray.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/host/ZKClassBuilder.h"
#include "objects/host/ZKClassMgr.h"
#include "objects/host/ZKHostTables.h"
#include "objects/layers/ZKObjectLayerMarker.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/layers/ZKObjectMasterLayer.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectShape.h"
#include "plugins/shapes/rectangle/CStdRect.h"
#include "sound/player/WKAudioSource.h"
#include "sound/player/WKSoundPlayer.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/selections/ZKTreeSel.h"
#include "views/base/CBRendItem.h"
#include "views/score/CSRendCtrl.h"
#include "views/score/CSRendLayer.h"

namespace {

constexpr unsigned int kScoreType = 2;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kSymbols = 10000;
constexpr int kMarkers = 1000;
constexpr int kRows = 500;
constexpr int kColumnWidth = 220;
// One map unit a pixel across (100 a second); 2.5 pixels a unit up, so that the 1080 pixels
// show 432 of the 441 units (0 to 22050 Hz) a Score without sound spans.
constexpr double kZoomX = 1.0;
constexpr double kZoomY = 2.5;
// A tick of playback moves the time by 4 pixels.
constexpr double kTickSeconds = 0.04;
constexpr ZGColor kBlack{0, 0, 0, 255};

[[noreturn]] void BenchFail(const char* what) {
    std::fprintf(stderr, "bench_layer_view: %s\n", what);
    std::abort();
}

// The built-in classes and the rectangle plug-in's symbol, a symbol that draws: a rounded
// rectangle, filled and stroked.
void RegisterClasses() {
    ZKHostTables::Install();
    if (ZKClassMgr::sShared.RegisterBegin() != 0 || ZKClassBuilder::BuildInternalClasses() != 0 ||
        ZKClassBuilder::CreateClassWithEntryProc(&CStdRect::pluginMain, "CStdRect", true) != 0 ||
        ZKClassMgr::sShared.RegisterComplete(nullptr) != 0)
        BenchFail("class registration");
}

ZKNode* FirstOfKind(ZKTree& tree, ZKClassQCast kind) {
    for (const ZKNode* node : tree.Nodes())
        if (node->Object() != nullptr && node->Object()->IsKindOf(kind))
            return const_cast<ZKNode*>(node);
    return nullptr;
}

WKDocument* NewScore() {
    WKDocument* document = new WKDocument(kScoreType, kWKDocumentFlagNotRegistered);
    if (document->OnDocumentNew("Bench", 0, true) != 0) BenchFail("no Score");
    return document;
}

// Through the document's tree handler, as an edit adds them: the layers learn of their new
// children only from its notices (a tree edited directly leaves them listing none, and the view
// drawing nothing).
void AddAll(WKDocument* document, ZKNode* parent, ZTObjectArray<ZKObject> objects) {
    if (document->TreeHandler().DoEasyAddNewObjects(&objects, parent->Object(),
                                                    kZKLinkModeLastChild) != 0)
        BenchFail("the objects are not added");
}

int64_t CountPixelsOtherThan(const ZGBitmap& bitmap, ZGColor colour) {
    int64_t count = 0;
    for (uint32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (uint32_t x = 0; x < bitmap.GetWidth(); ++x)
            if (bitmap.GetPixelColor(x, y) != colour) ++count;
    return count;
}

int64_t CountDifferences(const ZGBitmap& a, const ZGBitmap& b) {
    int64_t count = 0;
    for (uint32_t y = 0; y < a.GetHeight(); ++y)
        for (uint32_t x = 0; x < a.GetWidth(); ++x)
            if (a.GetPixelColor(x, y) != b.GetPixelColor(x, y)) ++count;
    return count;
}

// A Score whose first symbol layer holds the symbols on a grid over the view, and whose marker
// layer holds the markers spread across it, shown in a layer view linked to its column.
struct Scene {
    Scene() : picture(kWidth, kHeight, kZGBitmapOptionZeroFill) {
        document = NewScore();
        ZKTree& tree = *document->Tree();
        ZKNode* symbols = FirstOfKind(tree, ZKObjectLayerSymbol::_ClassQCastFlag());
        ZKNode* markers = FirstOfKind(tree, ZKObjectLayerMarker::_ClassQCastFlag());
        if (symbols == nullptr || markers == nullptr) BenchFail("no symbol or marker layer");
        // 125 columns of 80 symbols, 12 × 4 units each; the last column reaches past the view's
        // right edge, so that the page can scroll.
        ZTObjectArray<ZKObject> made;
        for (int k = 0; k < kSymbols; ++k) {
            ZKObject* symbol = ZKNew<CStdRect>("-default");
            if (symbol == nullptr) BenchFail("no symbol");
            const double x = 10.0 + (k % 125) * 15.5;
            const double y = 4.0 + (k / 125) * 5.3;
            ZKObjectShape::SetMapBounds(symbol, {x, y, x + 12.0, y + 4.0});
            made.push_back(symbol);
        }
        AddAll(document, symbols, std::move(made));
        ZTObjectArray<ZKObject> lines;
        for (int k = 0; k < kMarkers; ++k) {
            ZKObject* marker = ZKNew<ZKObjectMarker>("-pos:(%g;0)", 1.0 + k * 1.9);
            if (marker == nullptr) BenchFail("no marker");
            lines.push_back(marker);
        }
        AddAll(document, markers, std::move(lines));

        column = std::make_unique<CSRendCtrl>(document, nullptr);
        view = std::make_unique<CSRendLayer>(document, nullptr);
        column->SetRendLayer(view.get());
        view->SetRendCtrl(column.get());
        view->setSize(kWidth, kHeight);
        column->nativeViewResized({kColumnWidth, static_cast<double>(kHeight)});
        view->nativeViewResized({static_cast<double>(kWidth), static_cast<double>(kHeight)});
        column->RefreshIfNeeded();
        view->ShouldRecalcLayerVisibilityState(true);
        view->RefreshIfNeeded();
        view->GetScale().SetCurrentZoomRatio({kZoomX, kZoomY});
        view->GetScale().SetCurrentMapOrigin({0.0, 0.0}, nullptr);
        view->ImmediateRefresh(kCBRendStateAllBuffers, false);
        Paint();
        const ZGPoint zoom = view->GetScale().GetCurrentZoomRatio();
        if (zoom.x != kZoomX || zoom.y != kZoomY) BenchFail("the zoom is not taken");
        const ZGRect global = view->GetScale().GetGlobalMapBounds();
        const ZGRect visible = view->GetScale().GetCurrentMapBounds();
        std::fprintf(stderr, "view: the Score spans %g × %g map units, the view shows %g × %g\n",
                     global.Width(), global.Height(), visible.Width(), visible.Height());
        if (global.x1 < visible.x1 + 8.0) BenchFail("the Score is no wider than the view");
        CheckPainting();
    }
    ~Scene() {
        view.reset();
        column.reset();
        document->Delete();
    }

    void Paint() { view->nativeViewPaint(picture.GetContextOfBitmap()); }

    // What the master layer draws on a bare context over the bitmap, with the view's event.
    void DrawBare(ZGBitmap& bitmap, const ZKDrawEvent& event) const {
        ZGContext context = bitmap.GetContextOfBitmap();
        context.ClearPixels(kBlack);
        context.transform =
            ZGAffineTransformConcat(view->GetMapToCtxTransform(), context.transform);
        const ZKObjectMasterLayer* master = document->TreeHandler().GetObjectMasterLayer();
        master->DrawBackLayers(context, event);
        master->DrawForeLayers(context, event);
    }

    ZKDrawEvent ViewEvent() const {
        ZKDrawEvent event;
        view->FillDrawEvent(&event, view->GetScale().GetCurrentMapBounds(), 0);
        return event;
    }

    // The view must hold the drawing: most of its pixels drawn over the black background, and
    // the same picture as the bare drawing but for the cursor's column, which it alone draws.
    void CheckPainting() {
        ZGBitmap bare(kWidth, kHeight, kZGBitmapOptionZeroFill);
        DrawBare(bare, ViewEvent());
        const int64_t drawn = CountPixelsOtherThan(picture, kBlack);
        const int64_t drawnBare = CountPixelsOtherThan(bare, kBlack);
        const int64_t differ = CountDifferences(picture, bare);
        std::fprintf(stderr,
                     "view: %lld of %d pixels drawn over the background, bare drawing %lld, "
                     "%lld differ\n",
                     static_cast<long long>(drawn), kWidth * kHeight,
                     static_cast<long long>(drawnBare), static_cast<long long>(differ));
        if (drawn < kWidth * kHeight / 10) BenchFail("the view paints next to nothing");
        if (differ > 2 * kHeight) BenchFail("the view's picture is not the master layer's");
    }

    WKDocument* document = nullptr;
    std::unique_ptr<CSRendCtrl> column;
    std::unique_ptr<CSRendLayer> view;
    ZGBitmap picture;
};

// Made by the first benchmark, let go before JUCE and the graphics library stop.
std::unique_ptr<Scene> sScene;

Scene& TheScene() {
    if (sScene == nullptr) sScene = std::make_unique<Scene>();
    WKDocPrefs& prefs = sScene->document->Prefs();
    prefs.Player_ContinuousScroll = false;
    sScene->view->ImmediateRefreshScrollTo({0.0, 0.0}, false);
    sScene->Paint();
    return *sScene;
}

void BM_ViewRedraw(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) {
        scene.view->ImmediateRefresh(kCBRendStateAllBuffers, false);
        scene.Paint();
        benchmark::DoNotOptimize(scene.picture.GetPixels());
    }
}
BENCHMARK(BM_ViewRedraw)->Unit(benchmark::kMillisecond);

void BM_MasterLayerBare(benchmark::State& state) {
    Scene& scene = TheScene();
    ZGBitmap bitmap(kWidth, kHeight, kZGBitmapOptionZeroFill);
    const ZKDrawEvent event = scene.ViewEvent();
    for (auto _ : state) {
        scene.DrawBare(bitmap, event);
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
}
BENCHMARK(BM_MasterLayerBare)->Unit(benchmark::kMillisecond);

// The player's time and the view following it, then the paint, as each tick of playback does.
void Tick(Scene& scene, double seconds) {
    scene.document->AudioSource()->Player().SetUserTime(seconds);
    scene.view->UpdatePlayingCursor(seconds);
    scene.Paint();
}

void BM_PlaybackTick(benchmark::State& state) {
    Scene& scene = TheScene();
    const ZGPoint origin = scene.view->GetScale().GetCurrentMapOrigin();
    double seconds = 5.0;
    double step = kTickSeconds;
    for (auto _ : state) {
        seconds += step;
        step = -step;
        Tick(scene, seconds);
        benchmark::DoNotOptimize(scene.picture.GetPixels());
    }
    const ZGPoint after = scene.view->GetScale().GetCurrentMapOrigin();
    if (after.x != origin.x || after.y != origin.y) BenchFail("the page moved in a plain tick");
    // The cursor is drawn: a column of its colour at 5 s or 5.04 s.
    const ZGColor cursor = scene.document->Prefs().Player_CursorColor;
    if (scene.picture.GetPixelColor(500, kHeight / 2) != cursor &&
        scene.picture.GetPixelColor(504, kHeight / 2) != cursor)
        BenchFail("no cursor");
}
BENCHMARK(BM_PlaybackTick)->Unit(benchmark::kMicrosecond);

cairo_surface_t* SurfaceOf(const ZGBitmap& bitmap) {
    return cairo_image_surface_create_for_data(
        bitmap.GetPixels(), CAIRO_FORMAT_ARGB32, static_cast<int>(bitmap.GetWidth()),
        static_cast<int>(bitmap.GetHeight()), static_cast<int>(bitmap.GetBytesPerRow()));
}

// The frame copied whole, as the least a paint of a ready picture can do.
void BM_BareFrameBlit(benchmark::State& state) {
    Scene& scene = TheScene();
    ZGBitmap target(kWidth, kHeight, kZGBitmapOptionZeroFill);
    cairo_surface_t* source = SurfaceOf(scene.picture);
    cairo_surface_t* surface = SurfaceOf(target);
    cairo_t* cr = cairo_create(surface);
    for (auto _ : state) {
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, source, 0.0, 0.0);
        cairo_paint(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(target.GetPixels());
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    cairo_surface_destroy(source);
}
BENCHMARK(BM_BareFrameBlit)->Unit(benchmark::kMicrosecond);

// With continuous scrolling the page keeps the cursor in its middle: at 9.6 s the origin is 0,
// 4 pixels later 4.
void BM_ContinuousScrollTick(benchmark::State& state) {
    Scene& scene = TheScene();
    scene.document->Prefs().Player_ContinuousScroll = true;
    const double middle = kWidth / 2.0 / kZoomX / 100.0;
    double seconds = middle;
    double step = kTickSeconds;
    Tick(scene, seconds);
    for (auto _ : state) {
        seconds += step;
        step = -step;
        Tick(scene, seconds);
        benchmark::DoNotOptimize(scene.picture.GetPixels());
    }
    const double x0 = scene.view->GetScale().GetCurrentMapOrigin().x;
    if (x0 != 0.0 && x0 != 4.0) BenchFail("the page did not follow the player");
    scene.document->Prefs().Player_ContinuousScroll = false;
}
BENCHMARK(BM_ContinuousScrollTick)->Unit(benchmark::kMicrosecond);

// A Score of one symbol layer per row (with the groups' rows, 500 in all), in a column tall
// enough to show every row.
struct Rows {
    Rows() {
        document = NewScore();
        ZKTree& tree = *document->Tree();
        ZKNode* first = FirstOfKind(tree, ZKObjectLayerSymbol::_ClassQCastFlag());
        if (first == nullptr) BenchFail("no symbol layer");
        column = std::make_unique<CSRendCtrl>(document, nullptr);
        column->nativeViewResized({kColumnWidth, 100.0});
        column->RefreshIfNeeded();
        const int present = static_cast<int>(column->GetItems().size());
        ZTObjectArray<ZKObject> layers;
        for (int k = present; k < kRows; ++k) {
            ZKObject* layer = ZKNew<ZKObjectLayerSymbol>(nullptr);
            if (layer == nullptr) BenchFail("no layer");
            char name[32];
            std::snprintf(name, sizeof name, "Symbols %d", k);
            layer->kallSetName(name, false);
            layers.push_back(layer);
        }
        AddAll(document, first->Parent(), std::move(layers));
        column->ImmediateRefresh(kCBRendStateItems, false);
        if (column->GetItems().size() != static_cast<size_t>(kRows))
            BenchFail("the column does not list every row");
        height = static_cast<int>((kRows + 1) * CSRendCtrl::kRowHeight + 8.0);
        picture = std::make_unique<ZGBitmap>(kColumnWidth, height, kZGBitmapOptionZeroFill);
        column->nativeViewResized({kColumnWidth, static_cast<double>(height)});
        column->ImmediateRefresh(kCBRendStateItems, false);
        Paint();
        // The names and their places, as the rows give them.
        ZGBitmap scratch(kColumnWidth, height, kZGBitmapOptionZeroFill);
        ZGContext context = scratch.GetContextOfBitmap();
        context.transform =
            ZGAffineTransformConcat(column->GetMapToCtxTransform(), context.transform);
        for (const CBRendItem* item : column->GetItems()) {
            ZKString name;
            ZGPoint position;
            item->DrawItem(context, &name, &position);
            if (name.IsEmpty()) continue;
            names.push_back(name);
            positions.push_back(position);
        }
        if (names.size() != static_cast<size_t>(kRows)) BenchFail("rows without names");
        // Each row's icons, borders and name: a few hundred pixels a row at least.
        const int64_t drawn = CountPixelsOtherThan(*picture, CSRendCtrl::kColorBackground);
        std::fprintf(stderr, "column: %lld pixels drawn over the background for %d rows\n",
                     static_cast<long long>(drawn), kRows);
        if (drawn < kRows * 200) BenchFail("the column paints next to nothing");
    }
    ~Rows() {
        column.reset();
        document->Delete();
    }
    void Paint() { column->nativeViewPaint(picture->GetContextOfBitmap()); }

    WKDocument* document = nullptr;
    std::unique_ptr<CSRendCtrl> column;
    int height = 0;
    std::unique_ptr<ZGBitmap> picture;
    ZKStringArray names;
    ZGPointArray positions;
};

void BM_ColumnRows(benchmark::State& state) {
    Rows rows;
    for (auto _ : state) {
        rows.Paint();
        benchmark::DoNotOptimize(rows.picture->GetPixels());
    }
}
BENCHMARK(BM_ColumnRows)->Unit(benchmark::kMicrosecond);

void BM_ColumnNamesAlone(benchmark::State& state) {
    Rows rows;
    const ZGFont font("Arial", 12.0, 0);
    ZGBitmap bitmap(kColumnWidth, static_cast<uint32_t>(rows.height), kZGBitmapOptionZeroFill);
    for (auto _ : state) {
        ZGContext context = bitmap.GetContextOfBitmap();
        context.ClearPixels(CSRendCtrl::kColorBackground);
        context.transform =
            ZGAffineTransformConcat(rows.column->GetMapToCtxTransform(), context.transform);
        context.brush.SetStyleSolid(CSRendCtrl::kColorItemText);
        context.DrawStrings(rows.names, font, rows.positions, kZGAffineTransformIdentity,
                            kZGTextAlignmentLeft);
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
}
BENCHMARK(BM_ColumnNamesAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    BenchApplicationOptions options;
    // The program's pictures: the rows' icons.
    options.appFolder = ZONO_BENCH_APP_DIR;
    options.prepare = [] {
        RegisterClasses();
        WKDocumentTypeMgr::RegisterEngineDocumentTypes();
        return true;
    };
    options.release = [] { sScene.reset(); };
    return BenchRunInApplication(argc, argv, options);
}
