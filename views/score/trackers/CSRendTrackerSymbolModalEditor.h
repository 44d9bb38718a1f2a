#pragma once

#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "objects/plugin/ZKEditEvent.h"
#include "views/score/trackers/CSRendTracker.h"

class ZKNode;
class ZKObjectSymbol;

// Hands the pointer and the keyboard to a symbol whose class edits itself, in the view's modal
// loop, until Escape, Return or the symbol's own answer ends it; a symbol that changed itself is
// then recorded as one revision, its new natural size mapped to the map through the scale its
// bounds had when the editing began.
class CSRendTrackerSymbolModalEditor : public CSRendTracker {
public:
    CSRendTrackerSymbolModalEditor(CSRendLayer* layer, ZKNode* symbolNode, ZKNode* layerNode);
    // An editor deleted before it ended (refused by the view, or stopped by an edit made
    // elsewhere) takes its instruction away.
    ~CSRendTrackerSymbolModalEditor() override;

    void OnTrackerMouse(const CBMouseEvent& event, bool first) override;
    void OnTrackerMouseMoved(const CBMouseEvent& event) override;
    bool OnTrackerKeyPressed(const juce::KeyPress& key) override;
    void OnTrackerDraw(const ZGContext& context) const override;

    void CallObjEditMethod(ZKEditSignal signal, ZKMouseState mouseState, unsigned int modifiers,
                           unsigned int reserved, unsigned int keyCode, unsigned int character);
    // Records the change; true when the revision took place.
    bool DoAction();

    // The map-to-view transform of the visible map rectangle; all zeros when it has no extent.
    static ZGAffineTransform MapToViewTransform(const ZGRect& visibleMap, const ZGRect& pixels);
    // The end natural bounds mapped through the scale from the start natural bounds to the start
    // map bounds (all-zero scale when the start natural bounds have no extent), recentred so
    // that the turned symbol keeps its place.
    static ZGRect ComputeNewMapBounds(const ZGRect& startNatural, const ZGRect& startMap,
                                      double rotation, const ZGRect& endNatural);

    bool IsModified() const { return fModified; }
    const ZGRect& GetStartNaturalBounds() const { return fStartNatural; }

private:
    ZKObjectSymbol* Symbol() const;

    ZKNode* fSymbolNode;
    ZKNode* fLayerNode;
    ZGPoint fLast;
    ZGRect fStartNatural;
    ZGRect fStartMapBounds;
    double fRotation = 0.0;
    bool fModified = false;
    bool fEnded = false;
};
