/*
 * Keeps time markers and the two settings they are drawn with, a weight threshold and a colour.
 * Drawing and snapping call SyncLinksIfStale, take a run of indexes from MarkerRange and walk it
 * with MarkerAt; a hit test looks up a single index instead. These lookups are binary searches, so
 * they depend on the array being sorted by time. The settings also travel through the record, the
 * dictionary and the inspector, and the last two limit the threshold through SetThreshold.
 */
#include "objects/layers/ZKObjectLayerMarker.h"

#include <algorithm>

#include "graphics/drawing/ZGBrush.h"
#include "graphics/drawing/ZGContext.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileChunk.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/draw/ZKFindParam.h"
#include "objects/plugin/ZKClassEntry.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "objects/plugin/ZKGUIEvent.h"
#include "objects/shapes/ZKMagneticGrid.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "tree/nodes/ZKNode.h"

namespace {

// With the 4-byte threshold and the 4-byte colour before them, these bring the level to 32 bytes.
constexpr unsigned int kReservedBytes = 24;
// The lowest control, the number field, starts at 28 and is 22 high, so it ends at 50 and leaves 4
// below it.
constexpr int kPanelHeight = 54;
// The search modes of the array: the marker at or before, the nearer one, the one after.
constexpr int32_t kSearchBefore = -1;
constexpr int32_t kSearchNearest = 0;
constexpr int32_t kSearchAfter = 1;

const ZKString kKeyThreshold("Threshold");
const ZKString kKeyColor("Color");

ZKClass* sClass = nullptr;

void DeclareSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotInitWithArgs>(cls, &ZKObjectLayerMarker::zkmInitWithArgs);
    ZKDeclareSlot<kZKSlotInitFromFile>(cls, &ZKObjectLayerMarker::zkmInitFromFile);
    ZKDeclareSlot<kZKSlotWriteToFile>(cls, &ZKObjectLayerMarker::zkmWriteToFile);
    ZKDeclareSlot<kZKSlotDelete>(cls, &ZKObjectLayerMarker::zkmDelete);
    ZKDeclareSlot<kZKSlotGetAuthoChildClasses>(cls, &ZKObjectLayerMarker::zkmGetAuthoChildClasses);
    ZKDeclareSlot<kZKSlotSetObjectProperties>(cls, &ZKObjectLayerMarker::zkmSetObjectProperties);
    ZKDeclareSlot<kZKSlotGetObjectProperties>(cls, &ZKObjectLayerMarker::zkmGetObjectProperties);
    ZKDeclareSlot<kZKSlotInspector>(cls, &ZKObjectLayerMarker::zkmInspector);
}

}  // namespace

int pluginMain_ZKObjectLayerMarker(void* record) {
    return ZKClassEntry<ZKObjectLayerMarker, ZKObjectLayerFore>(
        record, &sClass, {"ZKObjectLayerMarker", "Application", "Markers Layer"}, &DeclareSlots);
}

// The dictionary and the inspector come through here, but zkmInitFromFile fills the field
// directly, so a stored value outside 0..1 stays until the threshold is next set.
void ZKObjectLayerMarker::SetThreshold(double threshold) {
    fThreshold = ZGClampUnit(threshold);
}

// Neither the index nor the type is checked: the array must exist, i must be below its size, and
// its shapes must be ZKObjectMarker objects, the one child class the layer lists.
ZKObjectMarker* ZKObjectLayerMarker::MarkerAt(uint32_t i) const {
    return static_cast<ZKObjectMarker*>(static_cast<ZKObject*>((*SyncedShapes())[i]));
}

// Reaches one marker beyond the range on each side where there is one. With markers at 1, 3, 5 and
// 8, the range 4 to 6 gives first = 1 (the marker at 3) and last = 3 (the marker at 8).
bool ZKObjectLayerMarker::MarkerRange(double x0, double x1, uint32_t* first, uint32_t* last) const {
    const ShapeArray* shapes = SyncedShapes();
    if (shapes == nullptr || shapes->empty()) return false;
    ZTObjectShapeArray_BSearchShapeByMapPosX(*shapes, x0, kSearchBefore, first);
    ZTObjectShapeArray_BSearchShapeByMapPosX(*shapes, x1, kSearchAfter, last);
    return true;
}

int ZKObjectLayerMarker::DrawShapes(const ZGContext& ctx, const ZKDrawEvent& event) const {
    SyncLinksIfStale();
    uint32_t first = 0;
    uint32_t last = 0;
    if (!MarkerRange(event.rect.x0, event.rect.x1, &first, &last)) return 0;
    const ZGContext faded = FadedContext(ctx);
    // The last index is inclusive; the early return for an empty array is what makes index 0 valid
    // here.
    for (uint32_t i = first; i <= last; ++i) {
        const ZKObjectMarker* marker = MarkerAt(i);
        const ZGPoint& p = marker->GetPosition();
        ZKDrawEvent markerEvent;
        // The marker gets a point, not an area: at x 2.5 and y 440 the rectangle is {2.5, 440,
        // 2.5, 440}. The event is new for each marker, so nothing carries over from the one
        // before.
        markerEvent.rect = ZGRect{p.x, p.y, p.x, p.y};
        markerEvent.flags = event.flags;
        markerEvent.client = event.client;
        marker->DrawShape(faded, markerEvent);
    }
    return 0;
}

bool ZKObjectLayerMarker::FindShape(ZKFindParam& params, const ZGAffineTransform& mapToView) const {
    // Reset before the first return, so that a miss leaves a null node and the body zone instead
    // of an earlier answer.
    params.node = nullptr;
    params.zone = kZKFindZoneBody;
    const ShapeArray* shapes = GetShapes();
    uint32_t nearest = 0;
    if (shapes == nullptr || !ZTObjectShapeArray_BSearchShapeByMapPosX(*shapes, params.point.x,
                                                                       kSearchNearest, &nearest)) {
        return false;
    }
    const ZKObjectMarker* marker = MarkerAt(nearest);
    // A hit is reported as a node, so a marker without one cannot be the answer.
    if (marker->Node() == nullptr) return false;
    const bool selectedOnly =
        params.mode == kZKFindModeSelected || params.mode == kZKFindModeSelectedHandles;
    // The search does not go on to the next nearest marker. With a selected marker at 2.0 and an
    // unselected one at 2.1, a point at 2.09 finds nothing in these modes.
    if (selectedOnly && !marker->IsSelectedFor(params.client)) return false;
    // The zone is kept in a local until the hit is certain, so a failed test cannot disturb the
    // parameters.
    ZKFindZone zone = kZKFindZoneBody;
    if (!marker->HitTest(params.point, mapToView, params.tolerance, &zone)) return false;
    params.node = marker->Node();
    params.zone = zone;
    return true;
}

void ZKObjectLayerMarker::FillMagneticGrid(ZKMagneticGrid* grid, const ZGRect& area,
                                           ZKNSClientID) const {
    if (grid == nullptr || area.y0 >= area.y1 || area.x0 >= area.x1) return;
    SyncLinksIfStale();
    uint32_t first = 0;
    uint32_t last = 0;
    if (!MarkerRange(area.x0, area.x1, &first, &last)) return;
    for (uint32_t i = first; i <= last; ++i) {
        const ZKObjectMarker* marker = MarkerAt(i);
        const ZGRect bounds = marker->GetMapBounds();
        // The frequency is the marker's y; a marker without one offers only its time.
        if (marker->HasFrequency()) {
            grid->AddHorizontalLine(bounds, marker->GetPosition().y,
                                    kZKMagneticMinY | kZKMagneticCenterY | kZKMagneticMaxY);
        }
        // A marker has a single time, so one line carries the minimum, centre and maximum flags
        // together.
        grid->AddVerticalLine(
            bounds, marker->GetPosition().x,
            kZKMagneticMinX | kZKMagneticCenterX | kZKMagneticMaxX | kZKMagneticUnbounded);
    }
}

double ZKObjectLayerMarker::GetMapExtent() const {
    const ShapeArray* shapes = GetShapes();
    if (shapes == nullptr || shapes->empty()) return 0.0;
    // Starts from the first marker and not from 0, so that markers at -3 and -1 give -1. The loop
    // compares all of them and does not rely on the sort order.
    double extent = MarkerAt(0)->GetPosition().x;
    for (uint32_t i = 1; i < shapes->size(); ++i)
        extent = std::max(extent, MarkerAt(i)->GetPosition().x);
    return extent;
}

void ZKObjectLayerMarker::LinkMarkers() const {
    for (uint32_t i = 0; i < SyncedShapes()->size(); ++i) MarkerAt(i)->SynchronizeFLFastLinks(this);
}

// Only lays out the controls; zkmInspector fills in the values when the panel opens and recognises
// the controls by the same IDs. The description is allocated here and no pointer to it is kept, so
// releasing it is up to the receiver.
ZKGUIDesc* ZKObjectLayerMarker::BuildInspectorGUIDesc() {
    auto* description = new ZKGUIDesc("-title:\"%s\"", Translated("Markers"));
    description->SetPanelSize(0, kPanelHeight);
    description->NewController("-id:0 -type:StaticText -pos:(10;7) -dim:(68;16) -title:\"%s\"",
                               Translated("Color"));
    description->NewController("-id:%u -type:ColorRGB -pos:(82;5) -dim:(48;20)", kCtrlColor);
    description->NewController("-id:0 -type:StaticText -pos:(10;33) -dim:(68;16) -title:\"%s\"",
                               Translated("Threshold"));
    description->NewController("-id:%u -type:EditNum -pos:(82;28) -dim:(48;22) -prec:3",
                               kCtrlThresholdNumber);
    description->NewController("-id:%u -type:Slider -pos:(130;28) -dim:(98;20) -range:(0;1)",
                               kCtrlThresholdSlider);
    return description;
}

int ZKObjectLayerMarker::zkmInitWithArgs(const ZKArgs&) {
    fThreshold = 0.0;
    fColor = kZGColorWhite;
    kallSetName(ZKString(Translated("Untitled Layer")), true);
    return 0;
}

// The order of the reads must match zkmWriteToFile. A failure stops at once and undoes nothing: if
// the colour cannot be read, the threshold has already been replaced.
int ZKObjectLayerMarker::zkmInitFromFile(const ZKFile& file, unsigned int mode) {
    if (int err = ZKFileReadFloat32(file, &fThreshold)) return err;
    if (int err = ZKFileReadZGColor(file, &fColor)) return err;
    if (int err = file.Skip(kReservedBytes)) return err;
    // A new layer always draws its markers opaque, whatever alpha was stored.
    if (mode != 0) fColor.alpha = 255;
    return 0;
}

int ZKObjectLayerMarker::zkmWriteToFile(ZKFile& file) const {
    // The threshold is a double in memory but a 32-bit float in the record, so 0.1 comes back as
    // about 0.1000000015.
    if (int err = ZKFileWriteFloat32(file, fThreshold)) return err;
    if (int err = ZKFileWriteZGColor(file, fColor)) return err;
    return ZKFileWriteZeros(file, kReservedBytes);
}

void ZKObjectLayerMarker::zkmDelete() {}

const ZKClass* const* ZKObjectLayerMarker::zkmGetAuthoChildClasses() const {
    return ZKClassListOf<ZKObjectMarker>();
}

// Each key is applied on its own: a dictionary with only "Color" leaves the threshold as it was.
int ZKObjectLayerMarker::zkmSetObjectProperties(const ZKDictionary& dictionary) {
    double threshold = 0.0;
    if (ZKValueGetasFloat64(dictionary.GetValue(kKeyThreshold), &threshold, true))
        SetThreshold(threshold);
    ZGColor color;
    if (ZKValueGetasZGColor(dictionary.GetValue(kKeyColor), &color, true)) fColor = color;
    return 0;
}

int ZKObjectLayerMarker::zkmGetObjectProperties(ZKDictionary* dictionary) const {
    // If this fails, the colour is not set either.
    if (int err = dictionary->SetValue(kKeyThreshold, ZKValueSetasFloat64(fThreshold))) return err;
    return dictionary->SetValue(kKeyColor, ZKValueSetasZGColor(fColor));
}

int ZKObjectLayerMarker::zkmInspector(ZKGUIDesc& description, ZKGUIEvent& event) {
    if (event.signal == kZKGUISignalOpen) {
        description.SetValueAsZGColor(kCtrlColor, fColor);
        description.SetValueAsFloat64(kCtrlThresholdNumber, fThreshold);
        description.SetValueAsFloat64(kCtrlThresholdSlider, fThreshold);
    } else if (event.signal == kZKGUISignalChange) {
        if (event.controlID == kCtrlColor) {
            fColor = description.GetValueAsZGColor(kCtrlColor);
            event.actionName = Translated("Change Markers Color");
        } else if (event.controlID == kCtrlThresholdNumber ||
                   event.controlID == kCtrlThresholdSlider) {
            // Reads whichever control changed, then writes the limited value back to both, the
            // edited one included: 1.5 typed into the number field becomes 1 there and on the
            // slider.
            SetThreshold(description.GetValueAsFloat64(event.controlID));
            description.SetValueAsFloat64(kCtrlThresholdNumber, fThreshold);
            description.SetValueAsFloat64(kCtrlThresholdSlider, fThreshold);
            event.actionName = Translated("Change Markers Threshold");
        }
    }
    return 0;
}
