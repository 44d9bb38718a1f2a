/*
 * Lets a symbol edit its own graphic inside the score. Mouse and key input goes through
 * CallObjEditMethod, which packs it into a ZKEditEvent and calls the symbol's edit slot; the
 * symbol can answer through the event's signal and its modified flag. The answer decides between a
 * redraw, going on, and ending. At the end, if some event reported a change, DoAction turns the
 * change of natural bounds into new map bounds and issues one command. The first mouse event opens
 * the dialogue, as it sends the begin signal.
 */
#include "views/score/trackers/CSRendTrackerSymbolModalEditor.h"

#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "graphics/geometry/ZGRectRotated.h"
#include "objects/plugin/WKServices.h"
#include "objects/plugin/ZKMethodSlots.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "tree/nodes/ZKNode.h"
#include "views/base/CBMouseEvent.h"
#include "views/score/CSRendLayer.h"
#include "widgets/controller/JCModifiers.h"

namespace {

// The widgets' conversions give the object model's own mouse states.
static_assert(kJCKernelMouseNone == kZKMouseStateNone);
static_assert(kJCKernelMouseMoved == kZKMouseStateMoved);
static_assert(kJCKernelMousePressed == kZKMouseStatePressed);
static_assert(kJCKernelMouseDragged == kZKMouseStateDragged);
static_assert(kJCKernelMouseReleased == kZKMouseStateReleased);
static_assert(kJCKernelMouseDoubleClick == kZKMouseStateDoubleClick);

// Quick drawing in the editing mode, without the selection frame, which the object's own
// handles replace.
constexpr unsigned int kEditDrawFlags = 0x4032;

ZGRect NaturalBoundsOf(const ZKObject* object) {
    if (object == nullptr) return ZGRect{};
    return ZKCallSlot<kZKSlotGetNaturalBounds>(
        object, object->Class()->ResolvedSlot(kZKSlotGetNaturalBounds));
}

ZKString CompleteText() {
    WKLocaleSetDomain("Application");
    return ZKString(WKLocaleGetString("Press <Esc> To Complete"));
}

// Clamps so that a negative code becomes 0, which the key handler takes as no key, instead of
// wrapping: -1 would turn into a huge unsigned number.
unsigned int NonNegative(int value) {
    return value < 0 ? 0u : static_cast<unsigned int>(value);
}

}  // namespace

CSRendTrackerSymbolModalEditor::CSRendTrackerSymbolModalEditor(CSRendLayer* layer,
                                                               ZKNode* symbolNode,
                                                               ZKNode* layerNode)
    : CSRendTracker(layer, 0, kCBTrackerEditsTree | kCBTrackerModal),
      fSymbolNode(symbolNode),
      fLayerNode(layerNode) {
    // The natural and map bounds are recorded before the symbol can be edited, since DoAction
    // derives the scale from this pair.
    if (const ZKObjectSymbol* symbol = Symbol()) {
        fStartNatural = NaturalBoundsOf(symbol);
        fStartMapBounds = symbol->GetMapBounds();
        fRotation = symbol->GetRotation();
    }
    if (layer != nullptr) layer->SetDisplayedInfo(CompleteText(), true, false);
}

CSRendTrackerSymbolModalEditor::~CSRendTrackerSymbolModalEditor() {
    CSRendLayer* layer = GetRendLayer();
    // The hint is cleared here when the edit did not end normally, and then just while the layer
    // still shows this text, so that another message put there since is kept.
    if (!fEnded && layer != nullptr && layer->GetDisplayedInfo() == CompleteText())
        layer->ClearDisplayedInfo(false);
}

ZKObjectSymbol* CSRendTrackerSymbolModalEditor::Symbol() const {
    ZKObject* object = fSymbolNode != nullptr ? fSymbolNode->Object() : nullptr;
    if (object == nullptr || !object->IsKindOf(ZKObjectSymbol::_ClassQCastFlag())) return nullptr;
    return static_cast<ZKObjectSymbol*>(object);
}

void CSRendTrackerSymbolModalEditor::OnTrackerMouse(const CBMouseEvent& event, bool first) {
    // Stored before the call, because CallObjEditMethod takes the position from fLast; a key event
    // reuses the last mouse position the same way.
    fLast = event.ctxPoint;
    CallObjEditMethod(first ? kZKEditSignalBegin : kZKEditSignalMouse, JC2ZKMouseState(event),
                      JC2ZKModifiers(event), 0, 0, 0);
}

void CSRendTrackerSymbolModalEditor::OnTrackerMouseMoved(const CBMouseEvent& event) {
    fLast = event.ctxPoint;
    CallObjEditMethod(kZKEditSignalMouse, JC2ZKMouseState(event), JC2ZKModifiers(event), 0, 0, 0);
}

bool CSRendTrackerSymbolModalEditor::OnTrackerKeyPressed(const juce::KeyPress& key) {
    const unsigned int code = NonNegative(key.getKeyCode());
    const unsigned int character = NonNegative(static_cast<int>(key.getTextCharacter()));
    // A press with neither a code nor a character is reported as not handled; the others are
    // consumed, whatever the symbol does with them.
    if (code == 0 && character == 0) return false;
    const bool ends = key.getKeyCode() == juce::KeyPress::escapeKey ||
                      key.getKeyCode() == juce::KeyPress::returnKey;
    // Escape and Return both send the end signal, so Escape completes the edit and does not undo
    // it.
    CallObjEditMethod(ends ? kZKEditSignalEnd : kZKEditSignalKey, kZKMouseStateNone,
                      JC2ZKModifiers(key), 0, code, character);
    return true;
}

ZGAffineTransform CSRendTrackerSymbolModalEditor::MapToViewTransform(const ZGRect& visibleMap,
                                                                     const ZGRect& pixels) {
    if (visibleMap.Width() == 0.0 || visibleMap.Height() == 0.0) return kZGNullAffineTransform;
    const double a = pixels.Width() / visibleMap.Width();
    const double d = pixels.Height() / visibleMap.Height();
    // The offsets make the visible area's corner land on the pixel area's corner. For map x from
    // 100 to 200 shown on pixels 0 to 500, a is 5 and the x offset -500, so map 120 falls on pixel
    // 100.
    return {a, 0.0, 0.0, d, pixels.x0 - a * visibleMap.x0, pixels.y0 - d * visibleMap.y0};
}

void CSRendTrackerSymbolModalEditor::CallObjEditMethod(ZKEditSignal signal, ZKMouseState mouseState,
                                                       unsigned int modifiers,
                                                       unsigned int reserved, unsigned int keyCode,
                                                       unsigned int character) {
    ZKObjectSymbol* symbol = Symbol();
    if (symbol == nullptr) return;
    CBRenderer* renderer = GetRenderer();
    ZKEditEvent event{};
    event.signal = signal;
    event.mouseState = mouseState;
    event.viewPosition = fLast;
    event.mapPosition = PixelToMap(fLast);
    event.modifiers = modifiers;
    event.reserved = reserved;
    event.keyCode = keyCode;
    event.character = character;
    // Each event carries the start bounds, which OnTrackerDraw uses too, so the symbol sees one
    // fixed frame throughout the edit.
    event.bounds = fStartMapBounds;
    event.rotation = fRotation;
    event.client = renderer->GetNSClient();
    event.modified = false;
    const ZGAffineTransform transform =
        MapToViewTransform(GetVisibleMapRect(), GetRendScale()->GetCurrentCtxBounds());
    ZKCallSlot<kZKSlotEdit>(static_cast<ZKObject*>(symbol),
                            symbol->Class()->ResolvedSlot(kZKSlotEdit), transform, event);
    // event.modified starts false for each call, so the flag is accumulated: one reported change
    // is enough for the whole edit.
    fModified = fModified || event.modified;

    if (signal == kZKEditSignalBegin) {
        renderer->SetRendDrawMode(kCSDrawModeNoFrames);
        renderer->NeedsRefresh(kCBRendStateLastBuffer, false);
        return;
    }
    switch (event.signal) {
        case kZKEditSignalRedrawOverlay:
            renderer->NeedsRefresh(kCBRendStateHilite, false);
            return;
        case kZKEditSignalRedrawLayer:
            renderer->SetRendDrawMode(kCSDrawModeNoFrames);
            renderer->NeedsRefresh(kCBRendStateLastBuffer, false);
            return;
        default:
            break;
    }
    // There are two ways to end: the tracker sent the end signal, or the symbol answered another
    // signal with it.
    if (signal != kZKEditSignalEnd && event.signal != kZKEditSignalEnd) return;
    if (!fModified || !DoAction()) {
        renderer->SetRendDrawMode(kCSDrawModeNoFrames);
        renderer->NeedsRefresh(kCBRendStateLastBuffer, false);
    }
    GetRendLayer()->ClearDisplayedInfo(false);
    renderer->SetRendDrawMode(kCSDrawModeNormal);
    fEnded = true;
    SetFinished();
}

ZGRect CSRendTrackerSymbolModalEditor::ComputeNewMapBounds(const ZGRect& startNatural,
                                                           const ZGRect& startMap, double rotation,
                                                           const ZGRect& endNatural) {
    double sx = 0.0, sy = 0.0, tx = 0.0, ty = 0.0;
    // The start pair fixes the scale: natural x 0 to 10 shown on map 100 to 120 gives sx 2 and tx
    // 100, so a natural right edge grown to 15 maps to 130. A zero natural width or height skips
    // the division and leaves the factors at 0.
    if (startNatural.Width() != 0.0 && startNatural.Height() != 0.0) {
        sx = startMap.Width() / startNatural.Width();
        sy = startMap.Height() / startNatural.Height();
        tx = startMap.x0 - startNatural.x0 * sx;
        ty = startMap.y0 - startNatural.y0 * sy;
    }
    const ZGRect mapped{endNatural.x0 * sx + tx, endNatural.y0 * sy + ty, endNatural.x1 * sx + tx,
                        endNatural.y1 * sy + ty};
    // The edited rectangle may have another centre than the start bounds, so the old centre goes
    // along with the angle.
    const ZGPoint centre{(startMap.x0 + startMap.x1) / 2.0, (startMap.y0 + startMap.y1) / 2.0};
    return ZGRectRotatedRecenter(mapped, centre, rotation);
}

bool CSRendTrackerSymbolModalEditor::DoAction() {
    ZKObjectSymbol* symbol = Symbol();
    if (symbol == nullptr) return false;
    symbol->SetMapBounds(
        ComputeNewMapBounds(fStartNatural, fStartMapBounds, fRotation, NaturalBoundsOf(symbol)));
    CBRenderer* renderer = GetRenderer();
    WKGandlerParam param(renderer->GetDocument());
    param.Action().WithTreeNode(fSymbolNode).SetActionName(kWKCmd_SymbolGraphicEdit);
    return IssueCommand(&WKGandler::DoCmd_EditRevise, param);
}

void CSRendTrackerSymbolModalEditor::OnTrackerDraw(const ZGContext& context) const {
    const ZKObjectSymbol* symbol = Symbol();
    if (symbol == nullptr) return;
    DrawShapeAt(context, symbol, fStartMapBounds, fRotation, kEditDrawFlags);
}
