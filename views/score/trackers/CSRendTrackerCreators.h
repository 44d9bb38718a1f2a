#pragma once

#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "tree/selections/ZKTreeSel.h"
#include "views/score/trackers/CSRendTracker.h"

class ZKNode;

// The create tool's gestures: each copies the libraries' chosen model into the edited layer with
// one command, then gives the copy the place the gesture drew, from inside that command, so that
// the copy and its place are one step of the undo history.

// Places a marker where the left button is released; exactly alt held keeps it at the press's
// time while the pointer still sets its height.
class CSRendTrackerMarkerCreator : public CSRendTracker, public ZKTreeActionPostTreatmentClient {
public:
    CSRendTrackerMarkerCreator(CSRendLayer* layer, ZKNode* layerNode, const ZKTreeSel& model,
                               const ZGPoint& start);

    void OnTrackerMouse(const CBMouseEvent& event, bool first) override;
    void OnTrackerDraw(const ZGContext& context) const override;
    int ApplyTreeActionPostTreatment(int commandID, const ZKTreeSel& selection) const override;

    // Issues the creation with the bounds; true when it took place.
    bool DoAction(const ZGRect& bounds);

    const ZGRect& GetDrawRect() const { return fDrawRect; }

private:
    ZGRect RectOf(const CBMouseEvent& event) const;

    ZKNode* fLayerNode;
    ZKTreeSel fModel;
    ZGPoint fStart;
    ZGPoint fLast;
    unsigned int fLastModifiers = 0;
    ZGRect fNewBounds;
    ZGRect fDrawRect;
};

// Draws a symbol out from the press: the right and lower edges follow the pointer from a
// 10 × 10 pixel square whose lower left corner is the press; exactly shift keeps the square's
// proportions, exactly alt its centre.
class CSRendTrackerSymbolCreator : public CSRendTracker, public ZKTreeActionPostTreatmentClient {
public:
    // Below this many pixels on either axis the drag makes nothing.
    static constexpr double kMinDragPixels = 4.0;
    // The side of the square the drag starts from, in pixels.
    static constexpr double kBasePixels = 10.0;

    CSRendTrackerSymbolCreator(CSRendLayer* layer, ZKNode* layerNode, const ZKTreeSel& model,
                               const ZGPoint& start);

    void OnTrackerMouse(const CBMouseEvent& event, bool first) override;
    void OnTrackerDraw(const ZGContext& context) const override;
    int ApplyTreeActionPostTreatment(int commandID, const ZKTreeSel& selection) const override;

    bool DoAction(const ZGRect& bounds);

    const ZGRect& GetBaseRect() const { return fBaseRect; }
    const ZGRect& GetDrawRect() const { return fDrawRect; }

private:
    ZGRect RectOf(const CBMouseEvent& event) const;
    bool IsFarEnough() const;

    ZKNode* fLayerNode;
    ZKTreeSel fModel;
    ZGPoint fStart;
    ZGPoint fLast;
    unsigned int fLastModifiers = 0;
    ZGRect fBaseRect;
    ZGRect fNewBounds;
    ZGRect fDrawRect;
};
