// Drawing and hit-testing the shapes of a busy score on a full screen: 10^4 symbols (bodies, or
// bodies with their frames and handles) and 10^4 markers drawn into a 1920 × 1080 bitmap, and
// 10^4 points looked for among them as the layers look: the nearest marker by binary search
// then its hit test, and the symbols from the topmost down until one is hit.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/drawing/ZGContext.h"
#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/images/ZGBitmap.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/host/ZKClassBuilder.h"
#include "objects/host/ZKClassMgr.h"
#include "objects/host/ZKHostTables.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZTObjectShapeArray.h"
#include "tests/objects/TestClasses.h"

namespace {

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;
constexpr int kCount = 10000;
// The view shows 60 s by 11 kHz: map units to pixels.
const ZGAffineTransform kMapToView = ZGAffineTransformMakeScale(kWidth / 6000.0, kHeight / 220.0);
constexpr double kTolerance = 3.0;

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

// The class system with the test symbol, and the shapes over the visible map, built once.
struct Score {
    Score() {
        ZKHostTables::Install();
        if (ZKClassMgr::sShared.RegisterBegin() != 0 ||
            ZKClassBuilder::BuildInternalClasses() != 0 ||
            ZKClassBuilder::CreateClassWithEntryProc(&CTestSymbol::pluginMain, "CTestSymbol",
                                                     true) != 0 ||
            ZKClassMgr::sShared.RegisterComplete(nullptr) != 0) {
            std::abort();
        }
        Walk walk;
        for (int i = 0; i < kCount; ++i) {
            const double x = walk.Next() * 6000;
            const double y = walk.Next() * 220;
            symbols.push_back(ZKNew<CTestSymbol>("-bounds:(%f;%f;%f;%f) -rotation:%f", x, y,
                                                 x + 20 + walk.Next() * 60, y + 1 + walk.Next() * 6,
                                                 walk.Next() < 0.3 ? walk.Next() * 6 : 0.0));
            markers.push_back(ZKNew<ZKObjectMarker>("-pos:(%f;%f)", walk.Next() * 6000,
                                                    walk.Next() < 0.5 ? walk.Next() * 220 : 0.0));
            points.push_back(ZGPoint{walk.Next() * 6000, walk.Next() * 220});
        }
        ZTObjectShapeArray_SortByMapPosX(markers);
    }
    ZTObjectShapeArray<ZKObjectSymbol> symbols;
    ZTObjectShapeArray<ZKObjectMarker> markers;
    std::vector<ZGPoint> points;
};

const Score& TheScore() {
    static const Score score;
    return score;
}

void BM_DrawSymbols(benchmark::State& state) {
    const Score& score = TheScore();
    ZGBitmap bitmap(kWidth, kHeight, kZGBitmapOptionZeroFill);
    ZGContext ctx = bitmap.GetContextOfBitmap();
    ctx.transform = kMapToView;
    const uint32_t flags = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        ctx.ClearPixels();
        for (const ZKObjectSymbol* symbol : score.symbols) {
            ZKDrawEvent event;
            event.rect = symbol->GetMapBounds();
            event.angle = symbol->GetRotation();
            event.flags = flags;
            benchmark::DoNotOptimize(symbol->DrawShape(ctx, event));
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
// Bodies only; bodies with frames and handles.
BENCHMARK(BM_DrawSymbols)->Arg(0)->Arg(0x2000)->Unit(benchmark::kMillisecond);

void BM_DrawMarkers(benchmark::State& state) {
    const Score& score = TheScore();
    ZGBitmap bitmap(kWidth, kHeight, kZGBitmapOptionZeroFill);
    ZGContext ctx = bitmap.GetContextOfBitmap();
    ctx.transform = kMapToView;
    for (auto _ : state) {
        ctx.ClearPixels();
        for (const ZKObjectMarker* marker : score.markers) {
            const ZGPoint p = marker->GetPosition();
            ZKDrawEvent event;
            event.rect = ZGRect{p.x, p.y, p.x, p.y};
            benchmark::DoNotOptimize(marker->DrawShape(ctx, event));
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_DrawMarkers)->Unit(benchmark::kMillisecond);

void BM_HitTestMarkers(benchmark::State& state) {
    const Score& score = TheScore();
    for (auto _ : state) {
        int hits = 0;
        for (const ZGPoint& p : score.points) {
            uint32_t index = 0;
            if (!ZTObjectShapeArray_BSearchShapeByMapPosX(score.markers, p.x, 0, &index)) continue;
            ZKFindZone zone = 0;
            hits += score.markers[index]->HitTest(p, kMapToView, kTolerance, &zone);
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_HitTestMarkers)->Unit(benchmark::kMicrosecond);

void BM_HitTestSymbols(benchmark::State& state) {
    const Score& score = TheScore();
    for (auto _ : state) {
        int hits = 0;
        for (const ZGPoint& p : score.points) {
            for (size_t i = score.symbols.size(); i > 0; --i) {
                ZKFindZone zone = 0;
                if (score.symbols[i - 1]->HitTest(p, kMapToView, kTolerance, true, &zone)) {
                    ++hits;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_HitTestSymbols)->Unit(benchmark::kMillisecond);

}  // namespace
