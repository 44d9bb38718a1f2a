#pragma once

#include <cstdint>

#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "views/base/CBRendTracker.h"

class CBRendScale;
class CSRendLayer;
class WKGandler;
class WKGandlerParam;
class ZGContext;
class ZKNode;
class ZKObject;

// What the layer view draws of its content while a tracker runs (ORed into its draw events'
// flags): no selection frames; no selection frames and no selected shapes.
inline constexpr unsigned int kCSDrawModeNormal = 0;
inline constexpr unsigned int kCSDrawModeNoFrames = 0x4000;
inline constexpr unsigned int kCSDrawModeNoSelected = 0x4200;

// How a tracker draws the shapes it tracks: body and frame, quickly; the frame alone. Both draw
// the frame whatever the shape's selection state and carry the layer view's own flag.
inline constexpr uint32_t kCSTrackerDrawShape = 0x3012;
inline constexpr uint32_t kCSTrackerDrawFrame = 0x3402;

// The base of the trackers of a score's layer view. It reads the view's scale at every event, so
// a scroll or a zoom during the gesture counts at once, and it tells apart the left button's
// press, drag and release, the only events the score trackers react to.
class CSRendTracker : public CBRendTracker {
public:
    CSRendTracker(CSRendLayer* layer, unsigned int message, unsigned int options);
    ~CSRendTracker() override;

    CSRendLayer* GetRendLayer() const { return fLayer; }
    CBRendScale* GetRendScale() const { return fScale; }

    // The map point of a view pixel (y upward), from the scale as it is now.
    ZGPoint PixelToMap(const ZGPoint& pixel) const;
    // The normalised map rectangle between the map points of two view pixels.
    ZGRect MapRectBetween(const ZGPoint& a, const ZGPoint& b) const;
    // The visible map rectangle.
    ZGRect GetVisibleMapRect() const;

    static bool IsLeftPress(const CBMouseEvent& event);
    static bool IsLeftDrag(const CBMouseEvent& event);
    static bool IsLeftRelease(const CBMouseEvent& event);
    // The event's key modifiers (JUCE's shift, ctrl, alt and command bits), buttons left out.
    static unsigned int EventKeys(const CBMouseEvent& event);
    // Whether the keys held on the keyboard now are exactly those (JUCE's bits; 0 for none).
    static bool AreCurrentKeysExactly(unsigned int keys);

    // Whether two boxes overlap by a positive width and height (touching edges do not count).
    static bool BoxesOverlap(const ZGRect& a, const ZGRect& b);
    // Whether a shape with that bounds box, bounds and rotation overlaps the unrotated area.
    static bool ShapeMeetsArea(const ZGRect& box, const ZGRect& bounds, double angle,
                               const ZGRect& area);

    // Runs the gesture's one engine command; the view hears its own tracker's command without
    // ending the gesture. True when the edit took place.
    bool IssueCommand(int (WKGandler::*command)(WKGandlerParam&), WKGandlerParam& param) const;

protected:
    // The node's object when it is a shape, else null: what the shape gestures act on.
    static const ZKObject* ShapeOf(const ZKNode* node);

    // Draws the shape object at the map bounds and rotation with the flags, for this view.
    void DrawShapeAt(const ZGContext& context, const ZKObject* shape, const ZGRect& bounds,
                     double angle, uint32_t flags) const;

private:
    CSRendLayer* fLayer;
    CBRendScale* fScale;
};
