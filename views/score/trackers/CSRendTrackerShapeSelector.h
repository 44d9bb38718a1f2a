#pragma once

#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "tree/selections/ZKTreeSel.h"
#include "views/score/trackers/CSRendTracker.h"

class ZKNode;

// Selects with a rubber band the shapes of the edited layer that it touches. A shape changes
// state only when the band reaches it or leaves it, so a shape selected before the gesture is
// deselected under the band and selected again once the band is pulled away. The view's
// content is drawn without frames meanwhile: the tracker draws those of the selected shapes.
class CSRendTrackerShapeSelector : public CSRendTracker {
public:
    // selection: the view's current selection; layer: the edited layer whose shapes the band
    // selects; start: the pixel of the drag that starts the gesture.
    CSRendTrackerShapeSelector(CSRendLayer* rendLayer, const ZKTreeSel& selection, ZKNode* layer,
                               const ZGPoint& start);

    void OnTrackerMouse(const CBMouseEvent& event, bool first) override;
    void OnTrackerDraw(const ZGContext& context) const override;

    // Toggles, for this view, the shapes of the edited layer that are in one band and not in the
    // other (map rectangles).
    void ComputeEnclosingSelection(const ZGRect& previous, const ZGRect& current);

    const ZGRect& GetBandRect() const { return fBandRect; }
    const ZKTreeSel& GetStartSelection() const { return fSelection; }

private:
    ZKTreeSel fSelection;
    ZKNode* fLayer;
    ZGPoint fStart;
    ZGPoint fLast;
    unsigned int fLastKeys = 0;
    ZGRect fBandRect = kZGNullRect;
    bool fHasBand = false;
};
