/*
 * Provides the shape operations that work on an object of unknown kind, together with the name row
 * that symbol and marker inspectors share. Each static operation tries AsSymbol, then AsMarker
 * where markers support it, and falls back to a neutral result, or an error for drawing.
 * LowBuildNamePanel starts a panel, which the subclass then extends below the returned row.
 * LowApplyNameControl must see a change event first, since its false result tells the subclass to
 * handle the control itself.
 */
#include "objects/shapes/ZKObjectShape.h"

#include <cmath>

#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileChunk.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/text/ZKStringUtils.h"
#include "objects/plugin/WKServices.h"
#include "objects/plugin/ZKClassEntry.h"
#include "objects/plugin/ZKGUIConstants.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "objects/plugin/ZKGUIEvent.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "tree/nodes/ZKNode.h"

namespace {

// Used for both skipping and writing, so the two stay in step.
constexpr unsigned int kReservedBytes = 16;

ZKClass* sClass = nullptr;

// Drawing is not among these slots: it goes through the static DrawShape below.
void DeclareSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotInitWithArgs>(cls, &ZKObjectShape::zkmInitWithArgs);
    ZKDeclareSlot<kZKSlotInitFromFile>(cls, &ZKObjectShape::zkmInitFromFile);
    ZKDeclareSlot<kZKSlotWriteToFile>(cls, &ZKObjectShape::zkmWriteToFile);
    ZKDeclareSlot<kZKSlotDelete>(cls, &ZKObjectShape::zkmDelete);
}

// The shape as a symbol or a marker, or null when it is neither (or null).
const ZKObjectSymbol* AsSymbol(const ZKObject* shape) {
    // The kind test must come before the static_cast, which checks nothing at run time; the null
    // test must come before the kind test.
    return shape != nullptr && shape->IsKindOf(ZKObjectSymbol::_ClassQCastFlag())
               ? static_cast<const ZKObjectSymbol*>(shape)
               : nullptr;
}

const ZKObjectMarker* AsMarker(const ZKObject* shape) {
    return shape != nullptr && shape->IsKindOf(ZKObjectMarker::_ClassQCastFlag())
               ? static_cast<const ZKObjectMarker*>(shape)
               : nullptr;
}

ZKObjectSymbol* AsSymbol(ZKObject* shape) {
    // The inner cast selects the const overload; without it this function would call itself
    // without end. Removing const afterwards is sound because the caller passed a non-const
    // object.
    return const_cast<ZKObjectSymbol*>(AsSymbol(static_cast<const ZKObject*>(shape)));
}

ZKObjectMarker* AsMarker(ZKObject* shape) {
    return const_cast<ZKObjectMarker*>(AsMarker(static_cast<const ZKObject*>(shape)));
}

}  // namespace

int pluginMain_ZKObjectShape(void* record) {
    return ZKClassEntry<ZKObjectShape, ZKObject>(
        record, &sClass, {"ZKObjectShape", "Application", "Shape"}, &DeclareSlots);
}

double ZKShapeFiniteOrZero(double v) {
    // Catches NaN and both infinities; finite values, including negative ones, pass through
    // unchanged.
    return std::isfinite(v) ? v : 0.0;
}

double ZKObjectShape::GetReferenceMapPosX(const ZKObject* shape) {
    // Uses the bounds box rather than the stored bounds, so a rotated symbol is placed by its
    // visible left edge. A marker gives its exact X, not the edge of its bounds, which lies half a
    // marker width to the left.
    if (const ZKObjectSymbol* symbol = AsSymbol(shape)) return symbol->GetMapBoundsBox().x0;
    if (const ZKObjectMarker* marker = AsMarker(shape)) return marker->GetPosition().x;
    return 0.0;
}

void ZKObjectShape::SetMapBounds(ZKObject* shape, const ZGRect& r) {
    if (ZKObjectSymbol* symbol = AsSymbol(shape)) {
        // Calls the symbol's own one-argument method, which hides this static function of the same
        // name.
        symbol->SetMapBounds(r);
    } else if (ZKObjectMarker* marker = AsMarker(shape)) {
        marker->SetMapBounds(r);
    }
}

ZGRect ZKObjectShape::GetMapBounds(const ZKObject* shape) {
    if (const ZKObjectSymbol* symbol = AsSymbol(shape)) return symbol->GetMapBounds();
    if (const ZKObjectMarker* marker = AsMarker(shape)) return marker->GetMapBounds();
    return kZGNullRect;
}

ZGRect ZKObjectShape::GetMapBoundsBox(const ZKObject* shape) {
    if (const ZKObjectSymbol* symbol = AsSymbol(shape)) return symbol->GetMapBoundsBox();
    // A marker has no rotation, so its box and its bounds are the same rectangle.
    if (const ZKObjectMarker* marker = AsMarker(shape)) return marker->GetMapBounds();
    return kZGNullRect;
}

void ZKObjectShape::SetRotation(ZKObject* shape, double radians) {
    if (ZKObjectSymbol* symbol = AsSymbol(shape)) symbol->SetRotation(radians);
}

double ZKObjectShape::GetRotation(const ZKObject* shape) {
    const ZKObjectSymbol* symbol = AsSymbol(shape);
    return symbol != nullptr ? symbol->GetRotation() : 0.0;
}

void ZKObjectShape::SetOpacity(ZKObject* shape, double opacity) {
    if (ZKObjectSymbol* symbol = AsSymbol(shape)) symbol->SetOpacity(opacity);
}

double ZKObjectShape::GetOpacity(const ZKObject* shape) {
    const ZKObjectSymbol* symbol = AsSymbol(shape);
    // 1 is full opacity, so a caller that multiplies by the result changes nothing for a marker or
    // a null shape.
    return symbol != nullptr ? symbol->GetOpacity() : 1.0;
}

int ZKObjectShape::DrawShape(const ZKObject* shape, const ZGContext& ctx,
                             const ZKDrawEvent& event) {
    if (const ZKObjectSymbol* symbol = AsSymbol(shape)) return symbol->DrawShape(ctx, event);
    if (const ZKObjectMarker* marker = AsMarker(shape)) return marker->DrawShape(ctx, event);
    // Distinguishes an object that cannot be drawn from a shape that had nothing to show, which
    // returns 0.
    return kZKErrGeneric;
}

bool ZKObjectShape::IsSelectedFor(ZKNSClientID client) const {
    // A shape that is not in a tree has no node, and selection is held by the node.
    return Node() != nullptr && Node()->NState().IsSelected(client);
}

int ZKObjectShape::zkmInitWithArgs(const ZKArgs&) {
    return 0;
}

int ZKObjectShape::zkmInitFromFile(const ZKFile& file, unsigned int) {
    return file.Skip(kReservedBytes);
}

int ZKObjectShape::zkmWriteToFile(ZKFile& file) const {
    return ZKFileWriteZeros(file, kReservedBytes);
}

void ZKObjectShape::zkmDelete() {}

ZKGUIDesc* ZKObjectShape::LowBuildNamePanel(unsigned int kind, int* top) {
    // Set before the first label is looked up. The subclasses add their own labels after this call
    // without setting the domain again.
    WKLocaleSetDomain("Application");
    // The panel is allocated here and returned as a plain pointer; this function keeps no
    // reference to it.
    auto* description = kind == 1 ? new ZKGUIDesc("-id:%d -monosel:1 -multisel:0", 1)
                                  : new ZKGUIDesc("-id:%d -monosel:0 -multisel:1", 2);
    description->NewController(
        "-id:%d -type:StaticText  -pos:(010;%d) -dim:(042;016) -title:\"%s\"", 0, 7,
        WKLocaleGetString("Name"));
    description->NewController("-id:%d -type:EditText    -pos:(056;%d) -dim:(178;022)",
                               kNameControl, 2);
    *top = 28;
    // The button covers rows 32 to 52, so the first free row moves from 28 to 60. Subclasses place
    // their controls relative to this value, not at fixed heights.
    if (kind != 1) {
        description->NewController(
            "-id:%d -type:Button      -pos:(106;%d) -dim:(120;020) -title:\"%s\"", kRenumberControl,
            32, WKLocaleGetString("Renumber"));
        *top = 60;
    }
    description->SetFlag(kNameControl, kZKGUICtrlLiveEdit, true);
    return description;
}

bool ZKObjectShape::LowApplyNameControl(ZKGUIDesc& description, ZKGUIEvent& event,
                                        const char* actionName) {
    if (event.controlID == kNameControl) {
        kallSetName(description.GetValueAsString(kNameControl), false);
    } else if (event.controlID == kRenumberControl) {
        // Every shape must start from the same field text, so the field is left alone until the
        // last one. For "Take 5" and three shapes, the indices 0, 1 and 2 give the numbers 5, 6
        // and 7.
        const ZKString text = description.GetValueAsString(kNameControl);
        ZKString name = text;
        ZKStringSuffixNumberAdd(&name, event.objectIndex, 1, true);
        kallSetName(name, false);
        // True for the last shape only: index 2 of 3. The field then shows the text numbered with
        // index 0, as the first shape has it.
        if (event.objectIndex + 1 == event.objectCount) {
            ZKString field = text;
            ZKStringSuffixNumberAdd(&field, 0, 1, true);
            description.SetValueAsString(kNameControl, field);
        }
    } else {
        // Leaves before actionName is assigned, so the event is untouched for the subclass.
        return false;
    }
    event.actionName = actionName;
    return true;
}
