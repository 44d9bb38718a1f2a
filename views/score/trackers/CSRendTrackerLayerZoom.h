#pragma once

#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "views/score/trackers/CSRendTracker.h"

// Zooms the layer view to a dragged box, or one step in on both axes on a click. A box counts
// once the pointer went 4 pixels away from the start on both axes; a box pulled back within 4
// pixels of the start on either axis before the release zooms nowhere.
class CSRendTrackerLayerZoom : public CSRendTracker {
public:
    // Pixels the pointer must move on both axes for a box.
    static constexpr double kMinBoxPixels = 4.0;

    // start: the pixel of the press or drag that starts the gesture.
    CSRendTrackerLayerZoom(CSRendLayer* layer, const ZGPoint& start);

    void OnTrackerMouse(const CBMouseEvent& event, bool first) override;
    void OnTrackerDraw(const ZGContext& context) const override;

    bool HasMovedFar() const { return fMovedFar; }
    const ZGRect& GetZoomRect() const { return fZoomRect; }

private:
    bool IsFarFromStart(const ZGPoint& pixel) const;

    ZGPoint fStart;
    ZGPoint fLast;
    bool fMovedFar = false;
    ZGRect fZoomRect = kZGNullRect;
};
