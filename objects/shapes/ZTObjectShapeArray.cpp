#include "objects/shapes/ZTObjectShapeArray.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectShape.h"
#include "objects/shapes/ZKObjectSymbol.h"

namespace {

// The reference X as a sort key: a value that is not a number comes before every other.
double SortKey(const ZKObjectShape* shape) {
    const double x = ZKObjectShape::GetReferenceMapPosX(shape);
    return std::isnan(x) ? -std::numeric_limits<double>::infinity() : x;
}

double R(const ZKObjectShape* shape) {
    return ZKObjectShape::GetReferenceMapPosX(shape);
}

}  // namespace

bool _CompareShapeByMapPosX(const ZKObjectShape* a, const ZKObjectShape* b) {
    return SortKey(a) < SortKey(b);
}

template <class T>
void ZTObjectShapeArray_SortByMapPosX(ZTObjectShapeArray<T>& array) {
    std::sort(array.begin(), array.end(),
              [](const T* a, const T* b) { return _CompareShapeByMapPosX(a, b); });
}

template <class T>
bool ZTObjectShapeArray_BSearchShapeByMapPosX(const ZTObjectShapeArray<T>& array, double x,
                                              int32_t mode, uint32_t* index) {
    const uint32_t n = static_cast<uint32_t>(array.size());
    if (n == 0) return false;
    uint32_t result = 0;
    if (x <= R(array[0])) {
        result = 0;
    } else if (x >= R(array[n - 1])) {
        result = n - 1;
    } else {
        uint32_t lo = 0;
        uint32_t hi = n - 1;
        while (lo + 1 < hi) {
            const uint32_t mid = lo + (hi - lo) / 2;
            if (x < R(array[mid])) {
                hi = mid;
            } else {
                lo = mid;
            }
        }
        const uint32_t next = lo + 1 < n ? lo + 1 : lo;
        if (mode < 0) {
            result = lo;
        } else if (mode > 0) {
            result = next;
        } else {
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
    const size_t n = std::min(array.size(), rects.size());
    for (size_t i = 0; i < n; ++i) ZKObjectShape::SetMapBounds(array[i], rects[i]);
}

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
    for (const T* shape : array) {
        rects->push_back(ZKCallSlot<kZKSlotGetNaturalBounds>(
            shape, shape->Class()->ResolvedSlot(kZKSlotGetNaturalBounds)));
    }
}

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

#define ZK_SHAPE_ARRAY_INSTANCES(T)                                                              \
    template void ZTObjectShapeArray_SortByMapPosX(ZTObjectShapeArray<T>&);                      \
    template bool ZTObjectShapeArray_BSearchShapeByMapPosX(const ZTObjectShapeArray<T>&, double, \
                                                           int32_t, uint32_t*);                  \
    template void ZTObjectShapeArray_SetShapesMapBounds(ZTObjectShapeArray<T>&, const ZGRect&);  \
    template void ZTObjectShapeArray_SetShapesMapBounds(ZTObjectShapeArray<T>&,                  \
                                                        const ZGRectArray&);                     \
    template void ZTObjectShapeArray_GetShapesMapBounds(const ZTObjectShapeArray<T>&,            \
                                                        ZGRectArray*);                           \
    template void ZTObjectShapeArray_GetShapesNaturalBounds(const ZTObjectShapeArray<T>&,        \
                                                            ZGRectArray*);                       \
    template void ZTObjectShapeArray_ApplyTransformOnShapesMapBounds(ZTObjectShapeArray<T>&,     \
                                                                     const ZGAffineTransform&);
ZK_SHAPE_ARRAY_INSTANCES(ZKObjectShape)
ZK_SHAPE_ARRAY_INSTANCES(ZKObjectSymbol)
ZK_SHAPE_ARRAY_INSTANCES(ZKObjectMarker)
#undef ZK_SHAPE_ARRAY_INSTANCES
