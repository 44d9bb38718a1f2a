#pragma once

#include "graphics/geometry/ZGPoint.h"
#include "views/score/trackers/CSRendTracker.h"

// Scrolls the layer view with the pointer: the map point under the pointer at the start stays
// under it.
class CSRendTrackerLayerHand : public CSRendTracker {
public:
    // start: the pixel of the drag that starts the gesture.
    CSRendTrackerLayerHand(CSRendLayer* layer, const ZGPoint& start);

    void OnTrackerMouse(const CBMouseEvent& event, bool first) override;

    const ZGPoint& GetStartOrigin() const { return fStartOrigin; }

private:
    ZGPoint fStartOrigin;
    ZGPoint fStart;
    ZGPoint fLast;
};
