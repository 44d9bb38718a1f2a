#pragma once

#include <cstdint>

#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "kernel/containers/ZTArray.h"

class ZGContext;

// Kinds of a magnetic line: which edge of a dragged rectangle may snap to it. Horizontal lines
// take the first three, vertical lines the next three; kZKMagneticUnbounded marks a line without
// an extent to compare with.
inline constexpr uint32_t kZKMagneticMinY = 0x1;
inline constexpr uint32_t kZKMagneticCenterY = 0x2;
inline constexpr uint32_t kZKMagneticMaxY = 0x4;
inline constexpr uint32_t kZKMagneticMinX = 0x10;
inline constexpr uint32_t kZKMagneticCenterX = 0x20;
inline constexpr uint32_t kZKMagneticMaxX = 0x40;
inline constexpr uint32_t kZKMagneticUnbounded = 0x100;

// Snaps a dragged shape to the edges and centres of the other shapes of a view. The view builds
// one grid per drag from its map-to-device transform, the layers add the lines of the shapes they
// show, and at every mouse move the grid corrects the drag offset. Everything is decided in device
// units, so the reach of a snap is the same at every zoom: an edge snaps to a line within 5 units,
// and the line snapped last counts at half its distance, so a snap holds until the edge is twice
// as far from it as from a competing line. Among several lines within 3 units, the one whose
// owner lies nearest along the line wins. The grid remembers its last snap between moves (the
// snapping operations are const: the memory is not part of the grid's value).
class ZKMagneticGrid {
public:
    // A candidate line, in device units.
    struct ZKLine {
        uint32_t kinds = 0;     // the edges that may snap to it (kZKMagnetic… bits)
        uint8_t vertical = 0;   // 0 horizontal, 1 vertical
        uint8_t unbounded = 0;  // 1: its extent distance is always 0
        double position = 0;    // device y of a horizontal line, device x of a vertical one
        ZGRect extent;          // device rectangle of the owning shape, normalised
    };
    // A line found within reach during one snap attempt.
    struct ZKFoundLine {
        uint32_t index = 0;         // into the lines
        double offset = 0;          // whole device units from the dragged edge to the line
        double distance = 0;        // |offset|, halved for the line snapped last
        double extentDistance = 0;  // how far the owner lies from the dragged shape along it
    };

    // The colour of the snapped lines.
    static constexpr ZGColor kGridColor{255, 0, 0, 255};
    // The reach of a snap, in device units.
    static constexpr double kSnapReach = 5;
    // Within this distance several lines compete by their owners' extents.
    static constexpr double kCloseReach = 3;

    // A grid without lines over the map-to-device transform t; its inverse is all zero when t is
    // singular.
    explicit ZKMagneticGrid(const ZGAffineTransform& t);

    // Adds a horizontal line at map y with the horizontal kinds of kinds (bits 0xF) and the
    // unbounded bit; its extent is the map rectangle mapped to device units. Nothing when kinds
    // holds no horizontal kind.
    void AddHorizontalLine(const ZGRect& extent, double mapY, uint32_t kinds);
    // The same for a vertical line at map x with the vertical kinds (bits 0xF0).
    void AddVerticalLine(const ZGRect& extent, double mapX, uint32_t kinds);

    // rect is the dragged shape's map rectangle before the move and *offset the drag offset in
    // map units. Tries the dragged rectangle's smaller edge, larger edge and centre against the
    // lines of each direction; on a snap in either direction, corrects *offset by the snap (mapped
    // back through the inverse's linear part), remembers it and returns true. False, and the
    // memory of the last snap cleared, when enabled is false, there is no line, offset is null or
    // nothing is within reach.
    bool AttemptToSnapOnCurrentGrid(ZGPoint* offset, const ZGRect& rect, bool enabled) const;

    // Draws the lines of the last snap into ctx as dotted red segments running past both the
    // dragged rectangle and the owner's extent by 20 units, with the owner's extent framed. ctx
    // is taken in the grid's device units, moved by any change of its translation since the grid
    // was made (scrolling). Nothing when there is no line or no snap.
    void DrawCurrentSnappingLines(const ZGContext& ctx) const;

    // The candidate lines, in the order added.
    const ZTArray<ZKLine>& GetLines() const { return fLines; }
    const ZGAffineTransform& GetTransform() const { return fTransform; }
    const ZGAffineTransform& GetInverse() const { return fInverse; }
    // The dragged rectangle in device units after the last snap; kZGNullRect when not snapped.
    const ZGRect& GetSnappedRect() const { return fSnappedRect; }
    // The line snapped last in each direction; kZKNotFound when none.
    uint32_t GetLastHorizontalLine() const { return fLastHorizontal; }
    uint32_t GetLastVerticalLine() const { return fLastVertical; }

private:
    // Appends to found the horizontal (vertical) lines of the given kind within reach of the edge
    // coordinate v of the dragged device rectangle d.
    static void LowFindHorLines(ZTArray<ZKFoundLine>* found, const ZTArray<ZKLine>& lines,
                                uint32_t last, const ZGRect& d, double v, uint32_t kind);
    static void LowFindVerLines(ZTArray<ZKFoundLine>* found, const ZTArray<ZKLine>& lines,
                                uint32_t last, const ZGRect& d, double v, uint32_t kind);
    // The winner among found: false, *index kZKNotFound and *offset 0 when none.
    static bool LowFindNearestLine(const ZTArray<ZKFoundLine>& found, uint32_t* index,
                                   double* offset);

    // Forgets the last snap.
    void ClearSnap() const;
    // Appends a line with the edge kinds and the unbounded bit of kinds.
    void AppendLine(const ZGRect& extent, double position, uint32_t kinds, bool vertical);

    ZTArray<ZKLine> fLines;
    ZGAffineTransform fTransform;
    ZGAffineTransform fInverse;
    mutable ZGRect fSnappedRect;
    mutable uint32_t fLastHorizontal;
    mutable uint32_t fLastVertical;
};
