#pragma once

#include <cstdint>

#include "graphics/drawing/ZGBrush.h"
#include "graphics/drawing/ZGPen.h"
#include "graphics/geometry/ZGRect.h"
#include "objects/plugin/ZKClassID.h"

class ZGContext;

// Bits of ZKDrawEvent::flags that the object model reads or sets; the views set others, which are
// passed on unchanged.
inline constexpr uint32_t kZKDrawFlagInGroup = 0x4;         // a symbol drawn inside a group
inline constexpr uint32_t kZKDrawFlagAliased = 0x8;         // the symbol an alias refers to
inline constexpr uint32_t kZKDrawFlagQuick = 0x10;          // quick brush and pen, alpha 1
inline constexpr uint32_t kZKDrawFlagEditing = 0x20;        // editing brush and pen, alpha 1
inline constexpr uint32_t kZKDrawFlagBodySelected = 0x100;  // bodies of selected shapes
inline constexpr uint32_t kZKDrawFlagBodyUnselected = 0x200;
inline constexpr uint32_t kZKDrawFlagNoBody = 0x400;
inline constexpr uint32_t kZKDrawFlagEdgesSelected = 0x1000;  // frames and handles
inline constexpr uint32_t kZKDrawFlagEdgesUnselected = 0x2000;
inline constexpr uint32_t kZKDrawFlagNoEdges = 0x4000;
inline constexpr uint32_t kZKDrawFlagNaturalAspect = 0x10000;  // symbols fitted to their aspect
// When a symbol's draw operation fails and its edges are not drawn, no error cross replaces it.
inline constexpr uint32_t kZKDrawFlagNoErrorMark = 0x20000;

// The record a layer hands to each shape it draws, and that a shape hands to its class's draw
// operation. Crosses into plug-ins by reference: its layout is fixed.
struct ZKDrawEvent {
    // Where to draw, in map units: a symbol's map bounds (unrotated), a marker's {X, Y, X, Y}, or
    // for a layer the visible map rectangle.
    ZGRect rect;
    // Radians: the shape is turned counter-clockwise by it about the rectangle's centre.
    double angle = 0.0;
    // The fill and the stroke a vector symbol's content should use; not owned.
    const ZGBrush* brush = &kZGNullBrush;
    const ZGPen* pen = &kZGNullPen;
    uint32_t flags = 0;
    // The view whose selection state counts.
    ZKNSClientID client = kZKNullNSClientID;

    // Prepares a context to draw a vector symbol's content: nothing for a null context; under the
    // quick or the editing flag its alpha becomes 1; then its brush and pen become copies of the
    // recommended ones.
    void SetupContextWithRecommendedBrushAndPen(ZGContext* ctx) const;
    // Turns a context with the shape: its transform becomes the rotation by the angle about the
    // rectangle's centre, followed by the transform it had. Nothing for a null context.
    void SetupContextRotation(ZGContext* ctx) const;
};
static_assert(sizeof(ZKDrawEvent) == 72);

// Whether a shape draws its body and its edges (selection frame and handles) under the flags,
// given whether it is selected for the event's view. The body: never with 0x400; with 0x100 or
// 0x200 alone only when selected or unselected; otherwise always. The edges: never with 0x4000;
// with 0x1000 or 0x2000 alone only when selected or unselected; with both always; with none of
// the three never.
bool ZKDrawEventShowsBody(uint32_t flags, bool selected);
bool ZKDrawEventShowsEdges(uint32_t flags, bool selected);
