/*
 * Fills arrays of shape pointers from document nodes, sorts and searches them by reference X,
 * reads and changes the map bounds of their shapes, and answers questions about the selection. The
 * search gives a meaningful index only on a sorted array, and the functions that change bounds
 * leave the order as it was, so a caller that searches afterwards has to sort again. The selection
 * lives in the shapes' owner nodes, per view client, so two arrays that hold the same shape agree
 * on it. The next-shape and time-interval functions start from the first and last selected index,
 * so their results depend on the array's order.
 */
#include "objects/shapes/ZTObjectShapeArray.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "graphics/geometry/ZGGeometry.h"

#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectShape.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeArray.h"

namespace {

// The reference X as a sort key: a value that is not a number comes before every other.
double SortKey(const ZKObjectShape* shape) {
    // std::sort needs a strict weak order, and a raw NaN would break it because it compares false
    // with everything. Minus infinity gives such shapes one common key at the front.
    const double x = ZKObjectShape::GetReferenceMapPosX(shape);
    return std::isnan(x) ? -std::numeric_limits<double>::infinity() : x;
}

double R(const ZKObjectShape* shape) {
    return ZKObjectShape::GetReferenceMapPosX(shape);
}

// The object as a shape when it is one and passes the mask; null otherwise.
ZKObjectShape* ShapePassing(ZKObject* object, ZKClassQCast mask) {
    // The class test must come before the static_cast below, which checks nothing itself. Null is
    // accepted, so callers can pass a node's object without testing it.
    if (object == nullptr || !object->IsKindOf(ZKObjectShape::_ClassQCastFlag())) return nullptr;
    // All bits of the mask have to be present, not just one of them; a mask of 0 lets every shape
    // through.
    if ((object->QCastMask() & mask) != mask) return nullptr;
    return static_cast<ZKObjectShape*>(object);
}

// The initial capacity for a parent's children.
constexpr size_t kSubShapesReserve = 30;

}  // namespace

bool _CompareShapeByMapPosX(const ZKObjectShape* a, const ZKObjectShape* b) {
    return SortKey(a) < SortKey(b);
}

template <class T>
void ZTObjectShapeArray_SortByMapPosX(ZTObjectShapeArray<T>& array) {
    std::sort(array.begin(), array.end(),
              [](const T* a, const T* b) { return _CompareShapeByMapPosX(a, b); });
}

// Handles both ends first, then halves the range between them. With reference X values 10, 20, 30,
// 40 and x = 27, lo and hi go from 0 and 3 to 1 and 3, then to 1 and 2. Mode -1 gives 1, mode 1
// gives 2, and mode 0 gives 2 because 30 is 3 away and 20 is 7 away.
template <class T>
bool ZTObjectShapeArray_BSearchShapeByMapPosX(const ZTObjectShapeArray<T>& array, double x,
                                              int32_t mode, uint32_t* index) {
    const uint32_t n = static_cast<uint32_t>(array.size());
    if (n == 0) return false;
    uint32_t result = 0;
    // At and beyond the ends the mode is ignored: x = 5 before a first shape at 10 gives 0 even
    // for mode < 0, so a true result does not prove that the shape lies on the side asked for.
    if (x <= R(array[0])) {
        result = 0;
    } else if (x >= R(array[n - 1])) {
        result = n - 1;
    } else {
        uint32_t lo = 0;
        uint32_t hi = n - 1;
        // The loop keeps shape lo at or before x and shape hi after it, and stops when they are
        // neighbours. Among shapes with equal reference X it therefore ends on the last of them.
        while (lo + 1 < hi) {
            const uint32_t mid = lo + (hi - lo) / 2;
            // A NaN reference X makes this test false and moves lo past the shape, which agrees
            // with the sort order that puts such shapes first.
            if (x < R(array[mid])) {
                hi = mid;
            } else {
                lo = mid;
            }
        }
        // The guard matters for a single shape whose reference X is NaN: both end tests fail, lo
        // stays 0, and lo + 1 would be outside the array.
        const uint32_t next = lo + 1 < n ? lo + 1 : lo;
        if (mode < 0) {
            result = lo;
        } else if (mode > 0) {
            result = next;
        } else {
            // The strict comparison decides ties: for x = 25 between 20 and 30 both distances are
            // 5, so the later shape is taken.
            result = std::fabs(R(array[next]) - x) > std::fabs(R(array[lo]) - x) ? lo : next;
        }
    }
    if (index != nullptr) *index = result;
    return true;
}

template <class T>
void ZTObjectShapeArray_SetShapesMapBounds(ZTObjectShapeArray<T>& array, const ZGRect& r) {
    for (T* shape : array) ZKObjectShape::SetMapBounds(shape, r);
}

template <class T>
void ZTObjectShapeArray_SetShapesMapBounds(ZTObjectShapeArray<T>& array, const ZGRectArray& rects) {
    // Surplus shapes keep their bounds and surplus rectangles are ignored, so the two counts need
    // not match.
    const size_t n = std::min(array.size(), rects.size());
    for (size_t i = 0; i < n; ++i) ZKObjectShape::SetMapBounds(array[i], rects[i]);
}

// Rectangle i belongs to shape i, so the output can be handed back to
// ZTObjectShapeArray_SetShapesMapBounds to restore the bounds, provided the array has kept its
// order in between.
template <class T>
void ZTObjectShapeArray_GetShapesMapBounds(const ZTObjectShapeArray<T>& array, ZGRectArray* rects) {
    rects->clear();
    rects->reserve(array.size());
    for (const T* shape : array) rects->push_back(ZKObjectShape::GetMapBounds(shape));
}

template <class T>
void ZTObjectShapeArray_GetShapesNaturalBounds(const ZTObjectShapeArray<T>& array,
                                               ZGRectArray* rects) {
    rects->clear();
    rects->reserve(array.size());
    // The slot is looked up in the class of each shape rather than in T, so one array can mix
    // shapes whose classes compute their natural bounds differently.
    for (const T* shape : array) {
        rects->push_back(ZKCallSlot<kZKSlotGetNaturalBounds>(
            shape, shape->Class()->ResolvedSlot(kZKSlotGetNaturalBounds)));
    }
}

// Two opposite corners describe the mapped rectangle when t keeps its edges parallel to the axes,
// as moves, scalings and mirrorings do. A mirroring swaps the edges: with x scaled by -1, a
// rectangle from 10 to 30 is passed on as -10 to -30, and the setter puts the edges in order.
template <class T>
void ZTObjectShapeArray_ApplyTransformOnShapesMapBounds(ZTObjectShapeArray<T>& array,
                                                        const ZGAffineTransform& t) {
    for (T* shape : array) {
        const ZGRect r = ZKObjectShape::GetMapBounds(shape);
        const ZGPoint p0 = ZGAffineTransformApply(t, ZGPoint{r.x0, r.y0});
        const ZGPoint p1 = ZGAffineTransformApply(t, ZGPoint{r.x1, r.y1});
        ZKObjectShape::SetMapBounds(shape, ZGRect{p0.x, p0.y, p1.x, p1.y});
    }
}

void ZTObjectShapeArray_FillWithShapesOfNodes(ZTObjectShapeArray<ZKObjectShape>& array,
                                              const ZKNodeArray& nodes, ZKClassQCast mask) {
    array.clear();
    // The node count is an upper limit, since a node adds at most one shape.
    array.reserve(nodes.size());
    for (const ZKNode* node : nodes) {
        if (ZKObjectShape* shape = ShapePassing(node->Object(), mask)) array.push_back(shape);
    }
}

void ZTObjectShapeArray_FillWithSubShapes(ZTObjectShapeArray<ZKObjectShape>& array,
                                          const ZKObject* parent, ZKClassQCast mask) {
    // Clearing comes before the early return, so a parent without children leaves an empty array
    // and not the previous content.
    array.clear();
    if (parent == nullptr || parent->Node() == nullptr || parent->Node()->Sub() == nullptr) return;
    array.reserve(kSubShapesReserve);
    // Walks the direct children only; shapes deeper in the tree are not collected. The children
    // form a linked list whose length is not known beforehand, hence the fixed initial capacity,
    // which is no limit.
    for (const ZKNode* child = parent->Node()->Sub(); child != nullptr; child = child->Next()) {
        if (ZKObjectShape* shape = ShapePassing(child->Object(), mask)) array.push_back(shape);
    }
}

template <class T>
void ZTObjectShapeArray_SetSelected(ZTObjectShapeArray<T>& array, uint32_t i, ZKNSClientID client,
                                    bool select) {
    // The index test has to come first, because the second half reads array[i].
    if (i >= array.size() || array[i]->Node() == nullptr) return;
    array[i]->Node()->NState().SetSelected(client, select, false);
}

template <class T>
bool ZTObjectShapeArray_IsSelected(const ZTObjectShapeArray<T>& array, uint32_t i,
                                   ZKNSClientID client) {
    return i < array.size() && array[i]->IsSelectedFor(client);
}

template <class T>
bool ZTObjectShapeArray_GetFirstSelected(const ZTObjectShapeArray<T>& array, ZKNSClientID client,
                                         uint32_t* index) {
    for (uint32_t i = 0; i < array.size(); ++i) {
        if (!array[i]->IsSelectedFor(client)) continue;
        if (index != nullptr) *index = i;
        return true;
    }
    return false;
}

template <class T>
bool ZTObjectShapeArray_GetLastSelected(const ZTObjectShapeArray<T>& array, ZKNSClientID client,
                                        uint32_t* index) {
    // The counter runs one above the index it tests, because an unsigned counter could not go
    // below 0 to end the loop. An empty array skips the loop.
    for (uint32_t i = static_cast<uint32_t>(array.size()); i > 0; --i) {
        if (!array[i - 1]->IsSelectedFor(client)) continue;
        if (index != nullptr) *index = i - 1;
        return true;
    }
    return false;
}

// Only computes the index and leaves the selection alone. With five shapes of which 1 and 3 are
// selected, backward gives 0 and forward gives 4; a direction of 0 counts as forward.
template <class T>
bool ZTObjectShapeArray_FindNextSelectedShape(const ZTObjectShapeArray<T>& array, int32_t direction,
                                              ZKNSClientID client, uint32_t* index) {
    const uint32_t n = static_cast<uint32_t>(array.size());
    if (n == 0) return false;
    uint32_t result = 0;
    uint32_t selected = 0;
    if (direction < 0) {
        const bool any = ZTObjectShapeArray_GetFirstSelected(array, client, &selected);
        // The test for 0 keeps the unsigned subtraction from wrapping round to a huge index.
        result = !any ? n - 1 : (selected == 0 ? 0 : selected - 1);
    } else {
        const bool any = ZTObjectShapeArray_GetLastSelected(array, client, &selected);
        result = !any ? 0 : std::min(selected + 1, n - 1);
    }
    if (index != nullptr) *index = result;
    return true;
}

template <class T>
bool ZTObjectShapeArray_FindTimeSelectionFromShapeSelection(const ZTObjectShapeArray<T>& array,
                                                            ZKNSClientID client,
                                                            ZGInterval* interval) {
    uint32_t f = 0;
    uint32_t l = 0;
    // Once a first selected shape is found the second call finds one too, possibly the same, so f
    // <= l holds below.
    if (!ZTObjectShapeArray_GetFirstSelected(array, client, &f) ||
        !ZTObjectShapeArray_GetLastSelected(array, client, &l)) {
        return false;
    }
    // The cast goes up to ZKObject and down again so that the same text compiles for each T,
    // related to ZKObjectSymbol or not. IsKindOf is what makes the downward step valid.
    const auto symbol = [&array](uint32_t i) -> const ZKObjectSymbol* {
        return array[i]->IsKindOf(ZKObjectSymbol::_ClassQCastFlag())
                   ? static_cast<const ZKObjectSymbol*>(static_cast<const ZKObject*>(array[i]))
                   : nullptr;
    };
    const auto marker = [&array](uint32_t i) -> const ZKObjectMarker* {
        return array[i]->IsKindOf(ZKObjectMarker::_ClassQCastFlag())
                   ? static_cast<const ZKObjectMarker*>(static_cast<const ZKObject*>(array[i]))
                   : nullptr;
    };
    double start = 0.0;
    double end = 0.0;
    const ZKObjectSymbol* first = symbol(f);
    const ZKObjectSymbol* last = symbol(l);
    // Only the two end shapes count, not those between them. Symbols with boxes from 100 to 200
    // and from 300 to 450 give 100 to 450; a single selected symbol gives its own box.
    if (first != nullptr && last != nullptr &&
        first->GetMapBoundsBox().x0 < last->GetMapBoundsBox().x1) {
        start = first->GetMapBoundsBox().x0;
        end = last->GetMapBoundsBox().x1;
    } else {
        const ZKObjectMarker* from = marker(f);
        // For a single marker the end is its neighbour in the array, selected or not: with markers
        // at 10, 40 and 90 and only the second selected, the span is 40 to 90. The last marker has
        // no neighbour and yields null, hence false.
        const ZKObjectMarker* to =
            f != l ? marker(l) : (l + 1 < array.size() ? marker(l + 1) : nullptr);
        if (from == nullptr || to == nullptr) return false;
        start = from->GetPosition().x;
        end = to->GetPosition().x;
        if (start >= end) return false;
    }
    // The comparisons above work in map units; the conversion to seconds happens only here.
    if (interval != nullptr) {
        *interval = ZGInterval{start * kZGMapUnitToSecond, end * kZGMapUnitToSecond};
    }
    return true;
}

// The template bodies are in this source file and the header only declares them, so other sources
// can link only against the instances listed here. A new function template needs a line in this
// list, and a new shape class needs a use of the macro below.
#define ZK_SHAPE_ARRAY_INSTANCES(T)                                                               \
    template void ZTObjectShapeArray_SortByMapPosX(ZTObjectShapeArray<T>&);                       \
    template bool ZTObjectShapeArray_BSearchShapeByMapPosX(const ZTObjectShapeArray<T>&, double,  \
                                                           int32_t, uint32_t*);                   \
    template void ZTObjectShapeArray_SetShapesMapBounds(ZTObjectShapeArray<T>&, const ZGRect&);   \
    template void ZTObjectShapeArray_SetShapesMapBounds(ZTObjectShapeArray<T>&,                   \
                                                        const ZGRectArray&);                      \
    template void ZTObjectShapeArray_GetShapesMapBounds(const ZTObjectShapeArray<T>&,             \
                                                        ZGRectArray*);                            \
    template void ZTObjectShapeArray_GetShapesNaturalBounds(const ZTObjectShapeArray<T>&,         \
                                                            ZGRectArray*);                        \
    template void ZTObjectShapeArray_ApplyTransformOnShapesMapBounds(ZTObjectShapeArray<T>&,      \
                                                                     const ZGAffineTransform&);   \
    template void ZTObjectShapeArray_SetSelected(ZTObjectShapeArray<T>&, uint32_t, ZKNSClientID,  \
                                                 bool);                                           \
    template bool ZTObjectShapeArray_IsSelected(const ZTObjectShapeArray<T>&, uint32_t,           \
                                                ZKNSClientID);                                    \
    template bool ZTObjectShapeArray_GetFirstSelected(const ZTObjectShapeArray<T>&, ZKNSClientID, \
                                                      uint32_t*);                                 \
    template bool ZTObjectShapeArray_GetLastSelected(const ZTObjectShapeArray<T>&, ZKNSClientID,  \
                                                     uint32_t*);                                  \
    template bool ZTObjectShapeArray_FindNextSelectedShape(const ZTObjectShapeArray<T>&, int32_t, \
                                                           ZKNSClientID, uint32_t*);              \
    template bool ZTObjectShapeArray_FindTimeSelectionFromShapeSelection(                         \
        const ZTObjectShapeArray<T>&, ZKNSClientID, ZGInterval*);
ZK_SHAPE_ARRAY_INSTANCES(ZKObjectShape)
ZK_SHAPE_ARRAY_INSTANCES(ZKObjectSymbol)
ZK_SHAPE_ARRAY_INSTANCES(ZKObjectMarker)
#undef ZK_SHAPE_ARRAY_INSTANCES
