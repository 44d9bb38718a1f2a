#pragma once

#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "objects/draw/ZKFindParam.h"
#include "views/score/trackers/CSRendTracker.h"

class ZKNode;

// Drags one handle of one shape and ends with one resize command. Alt alone keeps the centre,
// Shift alone the proportions, Shift and Alt together both; on a marker's frequency handle Alt
// alone changes the frequency only. The view hides the selected shapes meanwhile and the
// tracker draws the shape at its new bounds.
class CSRendTrackerShapeResizer : public CSRendTracker {
public:
    // shape: the node of the shape; layer: the edited layer; start: the pixel of the drag that
    // starts the gesture; zone: the handle under it (not the body).
    CSRendTrackerShapeResizer(CSRendLayer* rendLayer, ZKNode* shape, ZKNode* layer,
                              const ZGPoint& start, ZKFindZone zone);

    void OnTrackerMouse(const CBMouseEvent& event, bool first) override;
    void OnTrackerDraw(const ZGContext& context) const override;

    // Issues the resize of the shape to the map bounds: true when the edit took place.
    bool DoAction(const ZGRect& bounds);

    // The bounds the handle dragged to the pixel gives, with the keys held now.
    ZGRect ComputeNewBounds(const ZGPoint& pixel) const;

    const ZGRect& GetStartBounds() const { return fStartBounds; }
    const ZGRect& GetCurrentBounds() const { return fCurrentBounds; }
    ZKFindZone GetFindZone() const { return fZone; }

private:
    ZKNode* fShape;
    ZKNode* fLayer;
    ZGPoint fStart;
    ZGPoint fLast;
    unsigned int fLastKeys = 0;
    ZGRect fStartBounds = kZGNullRect;
    double fRotation = 0.0;
    ZKFindZone fZone;
    ZGRect fCurrentBounds = kZGNullRect;
    bool fDragged = false;
};
