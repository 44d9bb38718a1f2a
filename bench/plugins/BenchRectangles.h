#pragma once

// Symbols that draw, for the benchmarks whose Scores must paint something: the rounded rectangles
// of the rectangle plug-in, filled and stroked (the tree's test symbols draw nothing). The class
// joins the tree benchmarks' registration through its entry procedure.
#include "bench/tree/BenchTrees.h"
#include "graphics/geometry/ZGRect.h"
#include "objects/shapes/ZKObjectShape.h"
#include "plugins/shapes/rectangle/CStdRect.h"

inline constexpr BenchClassEntry kBenchRectangleClass{&CStdRect::pluginMain, "CStdRect"};

// A new rectangle over the map bounds, owned by no node yet.
inline ZKObject* BenchNewRectangle(const ZGRect& bounds) {
    ZKObject* symbol = ZKNew<CStdRect>("-default");
    if (symbol == nullptr) BenchFail("no rectangle");
    ZKObjectShape::SetMapBounds(symbol, bounds);
    return symbol;
}
