#pragma once

#include <cstdint>

#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/geometry/ZGInterval.h"
#include "graphics/geometry/ZGRect.h"
#include "kernel/containers/ZTObjectArray.h"
#include "objects/plugin/ZKClassID.h"

class ZKNodeArray;
class ZKObject;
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

// Empties the array, then appends in node order the object of every node that has one which is a
// shape passing the mask (the mask AND the object's quick-cast mask equals the mask).
void ZTObjectShapeArray_FillWithShapesOfNodes(ZTObjectShapeArray<ZKObjectShape>& array,
                                              const ZKNodeArray& nodes, ZKClassQCast mask);
// Empties the array; when the parent has an owner node with children, appends from the first
// child to the last every child object that is a shape passing the mask.
void ZTObjectShapeArray_FillWithSubShapes(ZTObjectShapeArray<ZKObjectShape>& array,
                                          const ZKObject* parent, ZKClassQCast mask);

// "Selected" below is the shape's owner node's selected bit for the view client; a shape outside
// a tree is never selected.
//
// Selects or deselects shape i for the client (its descendants untouched); nothing when i is out
// of range or the shape has no owner node.
template <class T>
void ZTObjectShapeArray_SetSelected(ZTObjectShapeArray<T>& array, uint32_t i, ZKNSClientID client,
                                    bool select);
// False when i is out of range.
template <class T>
bool ZTObjectShapeArray_IsSelected(const ZTObjectShapeArray<T>& array, uint32_t i,
                                   ZKNSClientID client);
// The lowest (highest) selected index, written to index when it is not null; false when none.
template <class T>
bool ZTObjectShapeArray_GetFirstSelected(const ZTObjectShapeArray<T>& array, ZKNSClientID client,
                                         uint32_t* index);
template <class T>
bool ZTObjectShapeArray_GetLastSelected(const ZTObjectShapeArray<T>& array, ZKNSClientID client,
                                        uint32_t* index);
// The shape to go to from the selection: backward (direction < 0) the one before the first
// selected (0 when that is the first; the last when none is selected), forward the one after the
// last selected (staying on the last; the first when none is selected). False for an empty
// array; index may be null.
template <class T>
bool ZTObjectShapeArray_FindNextSelectedShape(const ZTObjectShapeArray<T>& array, int32_t direction,
                                              ZKNSClientID client, uint32_t* index);
// The time interval in seconds that the selection spans: from the first selected symbol's box
// left edge to the last selected symbol's box right edge (when the first is left of the second),
// or between the first and the last selected markers (a single selected marker: to the marker
// after it). False for no selection, a selection that mixes kinds or spans no time; the interval
// is written only when the pointer is not null.
template <class T>
bool ZTObjectShapeArray_FindTimeSelectionFromShapeSelection(const ZTObjectShapeArray<T>& array,
                                                            ZKNSClientID client,
                                                            ZGInterval* interval);
