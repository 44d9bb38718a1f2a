// The measurements that run on every click and every redraw of a shape: sampling a curve into
// points, and a path's hit tests and boxes, on an outline of many curves as symbols have.
#include <benchmark/benchmark.h>

#include <cmath>

#include "graphics/curves/ZGBezier.h"
#include "graphics/geometry/ZGGeometry.h"
#include "graphics/low/ZGGraphicsLow.h"
#include "graphics/paths/ZGPath.h"

namespace {

// A closed wavy ring of n points, drawn as a spline (one cubic per point).
ZGPath MakeOutline(int n) {
    ZGPointArray points;
    for (int i = 0; i < n; ++i) {
        const double angle = k2Pi * i / n;
        const double radius = 100.0 + 10.0 * std::sin(7.0 * angle);
        points.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    ZGPath path;
    path.AddSplineCurves(points, 0.5, true);
    return path;
}

void BM_CubicAdaptiveSampling(benchmark::State& state) {
    const double precision = static_cast<double>(state.range(0));
    ZGPointArray points;
    for (auto _ : state) {
        points.clear();
        ZGBezierCubicAppendResampledAdaptive(&points, {0, 0}, {40, 60}, {-20, 60}, {30, 0},
                                             precision, true);
        benchmark::DoNotOptimize(points.data());
    }
    state.counters["points"] = static_cast<double>(points.size());
}
BENCHMARK(BM_CubicAdaptiveSampling)->Arg(1)->Arg(4)->Arg(16);

void BM_PathIsPointOnPath(benchmark::State& state) {
    const ZGPath path = MakeOutline(static_cast<int>(state.range(0)));
    // A point near no part of the outline, so that every segment is measured.
    const ZGAffineTransform toPixels = ZGAffineTransformMakeScale(4.0, 4.0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(path.IsPointOnPath({0, 0}, 3.0, &toPixels));
    }
}
BENCHMARK(BM_PathIsPointOnPath)->Arg(16)->Arg(256);

void BM_PathIsPointInPath(benchmark::State& state) {
    const ZGPath path = MakeOutline(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(path.IsPointInPath({5, 5}, kZGBrushFillModeWinding));
    }
}
BENCHMARK(BM_PathIsPointInPath)->Arg(16)->Arg(256);

void BM_PathFlattenedBoundingBox(benchmark::State& state) {
    const ZGPath path = MakeOutline(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZGGraphicsLow::ZGPathGetBoundingBox(path, true));
    }
}
BENCHMARK(BM_PathFlattenedBoundingBox)->Arg(16)->Arg(256);

}  // namespace
