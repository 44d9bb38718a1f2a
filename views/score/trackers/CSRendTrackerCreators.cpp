/*
 * Runs the two gestures that create a marker or a symbol from a model. Mouse events update fLast,
 * fLastModifiers and fDrawRect and ask for a redraw, and OnTrackerDraw shows the model at
 * fDrawRect. On release DoAction stores the final rectangle in fNewBounds and issues the command
 * with the tracker itself as post-treatment client. While the command runs,
 * ApplyTreeActionPostTreatment receives the created selection, and PlaceCreatedShape gives the
 * copy those bounds. The tracker therefore has to stay alive until the command returns.
 */
#include "views/score/trackers/CSRendTrackerCreators.h"

#include <cmath>

#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "objects/draw/ZGBoundsFromFindZone.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectShape.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "tree/nodes/ZKNode.h"
#include "views/base/CBMouseEvent.h"
#include "views/score/CSRendLayer.h"

namespace {

// The keys of JUCE's encoding that the gestures look at on the keyboard.
constexpr unsigned int kKeyShift = juce::ModifierKeys::shiftModifier;
constexpr unsigned int kKeyAlt = juce::ModifierKeys::altModifier;
// The handles a symbol drag moves: its right and its lower edges.
constexpr ZKFindZone kDragZone = kZKFindZoneRight | kZKFindZoneBottom;

// The object of the selection's only node when it is of the class, else null.
const ZKObject* SingleObjectOfKind(const ZKTreeSel& selection, ZKClassQCast kind) {
    // An empty or multiple selection gives null, which the callers take as nothing to draw or to
    // place.
    if (selection.Nodes().size() != 1) return nullptr;
    const ZKNode* node = selection.Nodes().front();
    const ZKObject* object = node != nullptr ? node->Object() : nullptr;
    return object != nullptr && object->IsKindOf(kind) ? object : nullptr;
}

// The model copied into the edited layer as its last child, the tracker placing it before the
// copy is recorded; true when the command created something.
template <class Command>
bool IssueNewFromModel(const CSRendTracker& tracker, ZKNode* layerNode, const ZKTreeSel& model,
                       const ZKTreeActionPostTreatmentClient* client, Command command) {
    WKGandlerParam param(tracker.GetRenderer()->GetDocument());
    param.Action()
        .WithFarTreeSel(model)
        .WithTargetNode(layerNode, kZKLinkModeLastChild)
        .WithPostTreatmentClient(client);
    return tracker.IssueCommand(command, param);
}

// Gives the one created shape the bounds; every other outcome is left as the command made it.
int PlaceCreatedShape(int commandID, int expectedID, const ZKTreeSel& created,
                      const ZGRect& bounds) {
    // The bounds belong to one creation command, so a call for another command ID changes nothing.
    if (commandID != expectedID) return 0;
    const ZKObject* shape = SingleObjectOfKind(created, ZKObjectShape::_ClassQCastFlag());
    if (shape != nullptr) ZKObjectShape::SetMapBounds(const_cast<ZKObject*>(shape), bounds);
    return 0;
}

}  // namespace

// --- Markers ------------------------------------------------------------------------------------

CSRendTrackerMarkerCreator::CSRendTrackerMarkerCreator(CSRendLayer* layer, ZKNode* layerNode,
                                                       const ZKTreeSel& model, const ZGPoint& start)
    : CSRendTracker(layer, 0, kCBTrackerEditsTree),
      fLayerNode(layerNode),
      fModel(model),
      fStart(start),
      fLast(start) {}

// A marker is a point, so both corners of the rectangle are the same map position. With the press
// at pixel x 100 and the pointer at (140, 60), the converted pixel is (140, 60), or (100, 60)
// while exactly Alt is held.
ZGRect CSRendTrackerMarkerCreator::RectOf(const CBMouseEvent& event) const {
    const bool keepTime = AreCurrentKeysExactly(kKeyAlt);
    const ZGPoint pixel{keepTime ? fStart.x : event.ctxPoint.x, event.ctxPoint.y};
    const ZGPoint map = PixelToMap(pixel);
    return {map.x, map.y, map.x, map.y};
}

void CSRendTrackerMarkerCreator::OnTrackerMouse(const CBMouseEvent& event, bool first) {
    const ZGRect rect = RectOf(event);
    const unsigned int keys = EventKeys(event);
    // A gesture started by a drag has its marker under the pointer from its first event too.
    if (IsLeftPress(event) || (first && IsLeftDrag(event)) ||
        (IsLeftDrag(event) && (!(event.ctxPoint == fLast) || keys != fLastModifiers))) {
        // The pixel and the keys are kept so that a later drag event that changes neither asks for
        // no redraw, while a key pressed with the pointer at rest does.
        fLast = event.ctxPoint;
        fLastModifiers = keys;
        fDrawRect = rect;
        GetRenderer()->NeedsRefresh(kCBRendStateHilite, false);
    } else if (IsLeftRelease(event)) {
        if (!DoAction(rect)) GetRenderer()->NeedsRefresh(kCBRendStateLastBuffer, false);
        SetFinished();
    }
}

bool CSRendTrackerMarkerCreator::DoAction(const ZGRect& bounds) {
    // Stored before the command is issued, because the post-treatment reads it while
    // IssueNewFromModel is still running.
    fNewBounds = bounds;
    return IssueNewFromModel(*this, fLayerNode, fModel, this, &WKGandler::DoCmd_MarkerNewFromModel);
}

int CSRendTrackerMarkerCreator::ApplyTreeActionPostTreatment(int commandID,
                                                             const ZKTreeSel& selection) const {
    return PlaceCreatedShape(commandID, kWKCmdID_MarkerNewFromModel, selection, fNewBounds);
}

void CSRendTrackerMarkerCreator::OnTrackerDraw(const ZGContext& context) const {
    const ZKObject* model = SingleObjectOfKind(fModel, ZKObjectMarker::_ClassQCastFlag());
    if (model == nullptr) return;
    DrawShapeAt(context, model, fDrawRect, 0.0, kCSTrackerDrawShape);
}

// --- Symbols ------------------------------------------------------------------------------------

CSRendTrackerSymbolCreator::CSRendTrackerSymbolCreator(CSRendLayer* layer, ZKNode* layerNode,
                                                       const ZKTreeSel& model, const ZGPoint& start)
    : CSRendTracker(layer, 0, kCBTrackerEditsTree),
      fLayerNode(layerNode),
      fModel(model),
      fStart(start),
      fLast(start) {
    const ZGPoint corner = PixelToMap(start);
    // A press at pixel (100, 50) gives a base square from there to (110, 60), converted to map
    // units once, at the start of the gesture.
    const ZGPoint opposite = PixelToMap({start.x + kBasePixels, start.y + kBasePixels});
    fBaseRect = {corner.x, corner.y, opposite.x, opposite.y};
}

ZGRect CSRendTrackerSymbolCreator::RectOf(const CBMouseEvent& event) const {
    // Each test matches the held keys exactly, so with Shift and Alt both down the single-key
    // tests fail; the pair is tested separately and turns on both constraints.
    const bool both = AreCurrentKeysExactly(kKeyShift | kKeyAlt);
    const bool keepCentre = both || AreCurrentKeysExactly(kKeyAlt);
    const bool keepProportions = both || AreCurrentKeysExactly(kKeyShift);
    return ZGComputeBoundsFromFindZone(fBaseRect, 0.0, PixelToMap(event.ctxPoint), kDragZone,
                                       keepCentre, keepProportions);
}

// Both axes must reach the minimum: a drag of 30 by 3 pixels makes nothing, one of 4 by 4 is
// enough. The distance is measured to fLast, the last drag handled.
bool CSRendTrackerSymbolCreator::IsFarEnough() const {
    return std::fabs(fLast.x - fStart.x) >= kMinDragPixels &&
           std::fabs(fLast.y - fStart.y) >= kMinDragPixels;
}

void CSRendTrackerSymbolCreator::OnTrackerMouse(const CBMouseEvent& event, bool) {
    const unsigned int keys = EventKeys(event);
    if (IsLeftDrag(event) && (!(event.ctxPoint == fLast) || keys != fLastModifiers)) {
        fLast = event.ctxPoint;
        fLastModifiers = keys;
        fDrawRect = RectOf(event);
        GetRenderer()->NeedsRefresh(kCBRendStateHilite, false);
    } else if (IsLeftRelease(event)) {
        // The distance test comes first, so a plain click, where fLast is still the press, does
        // not reach the command.
        if (!IsFarEnough() || !DoAction(RectOf(event)))
            GetRenderer()->NeedsRefresh(kCBRendStateLastBuffer, false);
        SetFinished();
    }
}

bool CSRendTrackerSymbolCreator::DoAction(const ZGRect& bounds) {
    fNewBounds = bounds;
    return IssueNewFromModel(*this, fLayerNode, fModel, this, &WKGandler::DoCmd_SymbolNewFromModel);
}

int CSRendTrackerSymbolCreator::ApplyTreeActionPostTreatment(int commandID,
                                                             const ZKTreeSel& selection) const {
    return PlaceCreatedShape(commandID, kWKCmdID_SymbolNewFromModel, selection, fNewBounds);
}

void CSRendTrackerSymbolCreator::OnTrackerDraw(const ZGContext& context) const {
    const ZKObject* model = SingleObjectOfKind(fModel, ZKObjectSymbol::_ClassQCastFlag());
    // The preview is held back by the same distance test as the creation, so a drag too short to
    // create anything shows no symbol.
    if (model == nullptr || !IsFarEnough()) return;
    DrawShapeAt(context, model, fDrawRect, 0.0, kCSTrackerDrawShape);
}
