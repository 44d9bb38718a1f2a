#pragma once

#include <memory>

#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "tree/selections/ZKTreeSel.h"
#include "views/score/trackers/CSRendTracker.h"

class ZKMagneticGrid;
class ZKNode;

// Moves the selected shapes by the pointer's offset and ends with one translation command. A
// drag that starts on a symbol snaps the symbol's box to the grid's lines, unless Ctrl (the
// command key) alone is held at that event; markers move in time only and never snap. The view
// hides the selected shapes meanwhile and the tracker draws them at their moved places.
class CSRendTrackerShapeMover : public CSRendTracker {
public:
    // selection: the shapes to move (the view's current selection); hit: the shape under the
    // pointer at the start; layer: the edited layer; grid: owned from here on, null without
    // magnetism; start: the pixel of the drag that starts the gesture.
    CSRendTrackerShapeMover(CSRendLayer* rendLayer, const ZKTreeSel& selection, ZKNode* hit,
                            ZKNode* layer, ZKMagneticGrid* grid, const ZGPoint& start);
    ~CSRendTrackerShapeMover() override;

    void OnTrackerMouse(const CBMouseEvent& event, bool first) override;
    void OnTrackerDraw(const ZGContext& context) const override;

    // Issues the translation of the selection by the map offset: true when the edit took place.
    bool DoAction(const ZGPoint& offset);

    const ZGPoint& GetCurrentOffset() const { return fOffset; }
    const ZKMagneticGrid* GetGrid() const { return fGrid.get(); }

private:
    // The map offset from the start to the pixel, snapped when the grid and the keys allow.
    ZGPoint ComputeOffset(const ZGPoint& pixel) const;

    ZKTreeSel fSelection;
    ZKNode* fHit;
    ZKNode* fLayer;
    std::unique_ptr<ZKMagneticGrid> fGrid;
    ZGPoint fStart;
    ZGPoint fLast;
    unsigned int fLastKeys = 0;
    ZGPoint fOffset;
};
