#pragma once

#include <cstdint>

#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/geometry/ZGRect.h"
#include "kernel/containers/ZTObjectArray.h"

class ZKObjectShape;

// An ordered array of pointers to shapes of class T (ZKObjectShape, ZKObjectSymbol or
// ZKObjectMarker). It does not own the shapes: the document tree does. The fore layers keep it
// sorted by reference map X (ZTObjectShapeArray_SortByMapPosX).
template <class T>
class ZTObjectShapeArray : public ZTObjectArray<T> {
public:
    using ZTObjectArray<T>::ZTObjectArray;
};

// The sort order of the arrays: ascending reference map X (ZKObjectShape::GetReferenceMapPosX).
// A reference X that is not a number sorts first, so that the order stays a strict weak order
// whatever the shapes hold.
bool _CompareShapeByMapPosX(const ZKObjectShape* a, const ZKObjectShape* b);

// Sorts the array by _CompareShapeByMapPosX; shapes with equal reference X keep no particular
// order.
template <class T>
void ZTObjectShapeArray_SortByMapPosX(ZTObjectShapeArray<T>& array);

// The index of a shape by reference X in an array sorted by it, R(i) being shape i's reference X:
// 0 when x ≤ R(0), the last index when x ≥ R(last); otherwise, with lo the last index whose
// R(lo) ≤ x, lo for mode < 0, lo + 1 for mode > 0, and for mode 0 the nearer of the two (a tie
// goes to lo + 1). False (index untouched) for an empty array; index may be null.
template <class T>
bool ZTObjectShapeArray_BSearchShapeByMapPosX(const ZTObjectShapeArray<T>& array, double x,
                                              int32_t mode, uint32_t* index);

// SetMapBounds with the rectangle on every shape.
template <class T>
void ZTObjectShapeArray_SetShapesMapBounds(ZTObjectShapeArray<T>& array, const ZGRect& r);
// SetMapBounds of shape i with rectangle i, for i below the smaller count.
template <class T>
void ZTObjectShapeArray_SetShapesMapBounds(ZTObjectShapeArray<T>& array, const ZGRectArray& rects);
// Empties the output, then appends GetMapBounds of each shape in order.
template <class T>
void ZTObjectShapeArray_GetShapesMapBounds(const ZTObjectShapeArray<T>& array, ZGRectArray* rects);
// The same with each shape's natural bounds (slot 13 through its own class).
template <class T>
void ZTObjectShapeArray_GetShapesNaturalBounds(const ZTObjectShapeArray<T>& array,
                                               ZGRectArray* rects);
// For each shape: the corners (x0, y0) and (x1, y1) of its map bounds mapped through t become
// its new map bounds (which the shape's own setter normalises).
template <class T>
void ZTObjectShapeArray_ApplyTransformOnShapesMapBounds(ZTObjectShapeArray<T>& array,
                                                        const ZGAffineTransform& t);
