// Drawing the shape plug-ins' symbols. 10^3 spirals of 10 turns at the finest step (3600 natural
// points each) are drawn through their class into a 1920 × 1080 bitmap, beside the graphics
// library filling and stroking the same spline paths, built once. A symbol showing a
// 12-megapixel JPEG in 300 × 200 is redrawn at that size beside drawing a 300 × 200 copy of the
// picture, and drawn at that size for the first time beside the picture drawn directly; each pair
// is timed in one run, its sides interleaved (their ratio is the counter "ratio").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/drawing/ZGContext.h"
#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/geometry/ZGGeometry.h"
#include "graphics/images/ZGBitmap.h"
#include "graphics/images/ZGImage.h"
#include "graphics/images/ZGImageFile.h"
#include "graphics/images/ZGScaledImageCache.h"
#include "graphics/paths/ZGPath.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/host/ZKClassBuilder.h"
#include "objects/host/ZKClassMgr.h"
#include "objects/host/ZKHostTables.h"
#include "plugins/shapes/image/CStdImage.h"
#include "plugins/shapes/rectangle/CStdRect.h"
#include "plugins/shapes/spiral/CStdSpiral.h"

namespace {

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;
constexpr int kSpiralCount = 1000;
constexpr uint32_t kPictureWidth = 4000;
constexpr uint32_t kPictureHeight = 3000;
constexpr uint32_t kThumbWidth = 300;
constexpr uint32_t kThumbHeight = 200;

void Fail(const char* what) {
    std::fprintf(stderr, "bench_shape_symbols: %s\n", what);
    std::abort();
}

void RegisterClasses() {
    static bool sDone = false;
    if (sDone) return;
    sDone = true;
    ZKHostTables::Install();
    if (ZKClassMgr::sShared.RegisterBegin() != 0 || ZKClassBuilder::BuildInternalClasses() != 0 ||
        ZKClassBuilder::CreateClassWithEntryProc(&CStdRect::pluginMain, "CStdRect", true) != 0 ||
        ZKClassBuilder::CreateClassWithEntryProc(&CStdSpiral::pluginMain, "CStdSpiral", true) !=
            0 ||
        ZKClassBuilder::CreateClassWithEntryProc(&CStdImage::pluginMain, "CStdImage", true) != 0 ||
        ZKClassMgr::sShared.RegisterComplete(nullptr) != 0) {
        Fail("registration");
    }
}

// The i-th spiral's rectangle: a grid of 40 × 25 cells over the picture.
ZGRect CellOf(int i) {
    const double w = kWidth / 40.0;
    const double h = kHeight / 25.0;
    const double x = (i % 40) * w;
    const double y = (i / 40) * h;
    return ZGRect{x + 2, y + 2, x + w - 2, y + h - 2};
}

struct Spirals {
    std::vector<CStdSpiral*> objects;
    ZGBrush brush;
    ZGPen pen;

    Spirals() {
        RegisterClasses();
        brush.SetStyleSolid(ZGColor{40, 80, 160, 255});
        ZGBrush ink;
        ink.SetStyleSolid(ZGColor{0, 0, 0, 255});
        pen.SetBrush(ink);
        pen.SetSize(1.0);
        ZKDictionary properties;
        properties.SetValue("Whorl", ZKValueSetasFloat64(10));
        properties.SetValue("Step", ZKValueSetasFloat64(1));
        properties.SetValue("Curvature", ZKValueSetasFloat64(0.5));
        for (int i = 0; i < kSpiralCount; ++i) {
            auto* spiral = ZKNew<CStdSpiral>("-default");
            if (spiral == nullptr || spiral->kalcSetObjectProperties(properties) != 0) {
                Fail("spiral");
            }
            objects.push_back(spiral);
        }
    }
    ~Spirals() {
        for (CStdSpiral* spiral : objects) ZKClass::DeleteObject(spiral);
    }
    ZKDrawEvent EventOf(int i) const {
        ZKDrawEvent event;
        event.rect = CellOf(i);
        event.brush = &brush;
        event.pen = &pen;
        return event;
    }
};

void BM_SpiralsThroughTheirClass(benchmark::State& state) {
    Spirals spirals;
    ZGBitmap bitmap(kWidth, kHeight, kZGBitmapOptionZeroFill);
    ZGContext ctx = bitmap.GetContextOfBitmap();
    const ZKMethod& draw = CStdSpiral::_Class()->ResolvedSlot(kZKSlotDraw);
    for (auto _ : state) {
        for (int i = 0; i < kSpiralCount; ++i) {
            ZKCallSlot<kZKSlotDraw>(spirals.objects[i], draw, ctx, spirals.EventOf(i));
        }
        benchmark::DoNotOptimize(bitmap.GetPixels()[0]);
    }
    state.SetItemsProcessed(state.iterations() * kSpiralCount);
}
BENCHMARK(BM_SpiralsThroughTheirClass)->Unit(benchmark::kMillisecond);

void BM_SpiralPathsBuiltOnce(benchmark::State& state) {
    Spirals spirals;
    // The same spline paths, placed once: what the class draws, with nothing computed per draw.
    std::vector<ZGPath> paths(kSpiralCount);
    for (int i = 0; i < kSpiralCount; ++i) {
        const CStdSpiral* spiral = spirals.objects[i];
        ZGPointArray points;
        spiral->LowComputeNaturalPoints(&points);
        const ZGRect natural = spiral->zkmGetNaturalBounds();
        const ZGRect cell = CellOf(i);
        const double sx = cell.Width() / natural.Width();
        const double sy = cell.Height() / natural.Height();
        const ZGAffineTransform place{
            sx, 0, 0, sy, cell.x0 - natural.x0 * sx, cell.y0 - natural.y0 * sy};
        ZGGeometry::ResamplePoints(&points, 2.0, &place);
        for (ZGPoint& p : points) p = ZGAffineTransformApply(place, p);
        paths[i].AddSplineCurves(points, spiral->GetCurvature(), spiral->IsClosed());
    }
    ZGBitmap bitmap(kWidth, kHeight, kZGBitmapOptionZeroFill);
    ZGContext ctx = bitmap.GetContextOfBitmap();
    ctx.brush = spirals.brush;
    ctx.pen = spirals.pen;
    ctx.pen.SetLineJoin(kZGPenLineJoinRound);
    for (auto _ : state) {
        for (const ZGPath& path : paths) ctx.DrawPath(path);
        benchmark::DoNotOptimize(bitmap.GetPixels()[0]);
    }
    state.SetItemsProcessed(state.iterations() * kSpiralCount);
}
BENCHMARK(BM_SpiralPathsBuiltOnce)->Unit(benchmark::kMillisecond);

// A 12-megapixel JPEG of smooth colours in a temporary folder, written once.
const std::string& PicturePath() {
    static const std::string path = [] {
        const std::string folder =
            (std::filesystem::temp_directory_path() / "bench_shape_symbols").string();
        std::filesystem::create_directories(folder);
        const std::string file = folder + "/picture.jpg";
        ZGBitmap bitmap(kPictureWidth, kPictureHeight, kZGBitmapOptionZeroFill);
        for (uint32_t y = 0; y < kPictureHeight; ++y) {
            for (uint32_t x = 0; x < kPictureWidth; ++x) {
                bitmap.SetPixelColor(
                    x, y,
                    ZGColor{static_cast<uint8_t>(x / 16), static_cast<uint8_t>(y / 12),
                            static_cast<uint8_t>((x + y) / 28), 255});
            }
        }
        if (!ZGImage(bitmap).SaveToFile(ZKFilePath(file), kZGImageFileJPEG, 0.8, false)) {
            Fail("picture");
        }
        return file;
    }();
    return path;
}

// The photo symbol over the picture, drawn into a 300 × 200 bitmap for its whole rectangle.
struct PictureScene {
    PictureScene()
        : bitmap(kThumbWidth, kThumbHeight, kZGBitmapOptionZeroFill),
          ctx(bitmap.GetContextOfBitmap()) {
        RegisterClasses();
        ZKDictionary properties;
        properties.SetValue("Path", ZKValueSetasZKFilePath(ZKFilePath(PicturePath())));
        symbol = ZKNew<CStdImage>("-default");
        if (symbol == nullptr || symbol->kalcSetObjectProperties(properties) != 0 ||
            symbol->GetImage().GetWidth() != kPictureWidth) {
            Fail("picture symbol");
        }
        event.rect = ZGRect{0, 0, kThumbWidth, kThumbHeight};
    }
    ~PictureScene() { ZKClass::DeleteObject(symbol); }

    // The symbol's draw through its class, as a layer draws it.
    void DrawSymbol() const {
        ZKCallSlot<kZKSlotDraw>(symbol, CStdImage::_Class()->ResolvedSlot(kZKSlotDraw), ctx, event);
        benchmark::DoNotOptimize(bitmap.GetPixels()[0]);
    }

    CStdImage* symbol = nullptr;
    ZGBitmap bitmap;
    ZGContext ctx;
    ZKDrawEvent event;
};

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Each iteration prepares (untimed), then times one draw of each side, the subject first; the
// manual time is the subject's, and the counters give both means and their ratio.
template <class Prepare, class Subject, class Reference>
void Paired(benchmark::State& state, const Prepare& prepare, const Subject& subject,
            const Reference& reference, const char* subjectName, const char* referenceName) {
    double subjectSeconds = 0.0;
    double referenceSeconds = 0.0;
    for (auto _ : state) {
        prepare();
        auto start = std::chrono::steady_clock::now();
        subject();
        const double one = Seconds(start);
        start = std::chrono::steady_clock::now();
        reference();
        referenceSeconds += Seconds(start);
        subjectSeconds += one;
        state.SetIterationTime(one);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters[subjectName] = 1e6 * subjectSeconds / n;
    state.counters[referenceName] = 1e6 * referenceSeconds / n;
    state.counters["ratio"] = referenceSeconds > 0.0 ? subjectSeconds / referenceSeconds : 0.0;
}

// The photo symbol redrawn at an unchanged size, its scaled copy made by a first draw, beside a
// 300 × 200 copy of the picture made once and drawn into the same bitmap (expect within 2×;
// the symbol draws its copy of the 267 × 200 pixels that the picture covers, the reference the
// whole bitmap).
void BM_PictureSymbolRedrawn(benchmark::State& state) {
    const PictureScene scene;
    ZGImage picture;
    if (!picture.SetupFromFile(ZKFilePath(PicturePath()))) Fail("picture");
    ZGBitmap thumb(kThumbWidth, kThumbHeight, kZGBitmapOptionZeroFill);
    thumb.GetContextOfBitmap().DrawImage(picture, ZGRect{0, 0, kThumbWidth, kThumbHeight}, true,
                                         kZGImageQualityHigh);
    const ZGImage copy(thumb);
    ZGBitmap bitmap(kThumbWidth, kThumbHeight, kZGBitmapOptionZeroFill);
    const ZGContext ctx = bitmap.GetContextOfBitmap();
    const uint64_t made = ZGScaledImageCache::sShared.GetMadeCount();
    scene.DrawSymbol();
    Paired(
        state, [] {}, [&] { scene.DrawSymbol(); },
        [&] {
            ctx.DrawImage(copy, ZGPoint{0, 0}, kZGAffineTransformIdentity, kZGImageQualityHigh);
            benchmark::DoNotOptimize(bitmap.GetPixels()[0]);
        },
        "redraw_us", "copy_us");
    if (ZGScaledImageCache::sShared.GetMadeCount() != made + 1) {
        state.SkipWithError("the symbol did not draw one copy again and again");
    }
}
BENCHMARK(BM_PictureSymbolRedrawn)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The photo symbol's first draw at a size, its copies dropped before (it scales the picture
// into a new copy, then draws the copy), beside the picture scaled directly into the same
// bitmap as the symbol drew it before it kept copies (expect within 1.2×).
void BM_PictureSymbolFirstDraw(benchmark::State& state) {
    const PictureScene scene;
    ZGBitmap bitmap(kThumbWidth, kThumbHeight, kZGBitmapOptionZeroFill);
    const ZGContext ctx = bitmap.GetContextOfBitmap();
    const uint64_t made = ZGScaledImageCache::sShared.GetMadeCount();
    const size_t budget = ZGScaledImageCache::sShared.GetBudget();
    Paired(
        state,
        [&] {
            ZGScaledImageCache::sShared.SetBudget(0);
            ZGScaledImageCache::sShared.SetBudget(budget);
        },
        [&] { scene.DrawSymbol(); },
        [&] {
            DrawStdImage(ctx, scene.event.rect, kZGAffineTransformIdentity,
                         scene.symbol->GetImage(), true, scene.symbol->GetPlacement());
            benchmark::DoNotOptimize(bitmap.GetPixels()[0]);
        },
        "first_draw_us", "direct_us");
    if (ZGScaledImageCache::sShared.GetMadeCount() != made + state.iterations()) {
        state.SkipWithError("the symbol did not make a copy at every first draw");
    }
}
BENCHMARK(BM_PictureSymbolFirstDraw)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
