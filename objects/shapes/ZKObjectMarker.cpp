#include "objects/shapes/ZKObjectMarker.h"

#include <algorithm>
#include <cmath>

#include "graphics/drawing/ZGContext.h"
#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/geometry/ZGGeometry.h"
#include "graphics/paths/ZGPath.h"
#include "kernel/containers/ZKArgs.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/text/ZKStringForms.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/draw/ZKDrawStyles.h"
#include "objects/plugin/ZKClassEntry.h"

namespace {

constexpr unsigned int kReservedBytes = 8;
// The half width of the frequency tick, in pixels.
constexpr double kTickHalfWidth = 4.0;
// The widths of the body line and of the selection line under it, in pixels.
constexpr double kBodyWidth = 1.0;
constexpr double kSelectionWidth = 3.0;

const ZKString kKeyPosition("Position");
const ZKString kKeyWeight("Weight");
const ZKString kKeyOptions("Options");

const ZKValueEnums kOptionNames[] = {
    {ZKObjectMarker::kOptionFrequency, ZKString("Frequency")},
    {ZKObjectMarker::kOptionWeight, ZKString("Weight")},
    {0, ZKString()},
};

ZKClass* sClass = nullptr;

void DeclareSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotInitWithArgs>(cls, &ZKObjectMarker::zkmInitWithArgs);
    ZKDeclareSlot<kZKSlotInitFromFile>(cls, &ZKObjectMarker::zkmInitFromFile);
    ZKDeclareSlot<kZKSlotWriteToFile>(cls, &ZKObjectMarker::zkmWriteToFile);
    ZKDeclareSlot<kZKSlotDelete>(cls, &ZKObjectMarker::zkmDelete);
    ZKDeclareSlot<kZKSlotSetName>(cls, &ZKObjectMarker::zkmSetName);
    ZKDeclareSlot<kZKSlotSetObjectProperties>(cls, &ZKObjectMarker::zkmSetObjectProperties);
    ZKDeclareSlot<kZKSlotGetObjectProperties>(cls, &ZKObjectMarker::zkmGetObjectProperties);
}

double ClampWeight(double w) {
    return ZGClampUnit(w);
}

}  // namespace

int pluginMain_ZKObjectMarker(void* record) {
    return ZKClassEntry<ZKObjectMarker>(
        record, &sClass, {ZKObjectShape::_ClassID(), "ZKObjectMarker", "Application", "Marker"},
        &DeclareSlots);
}

ZGPoint ZKObjectMarker::LowClampPosition(const ZGPoint& p) {
    return ZGPoint{std::max(0.0, ZKShapeFiniteOrZero(p.x)),
                   std::max(0.0, ZKShapeFiniteOrZero(p.y))};
}

void ZKObjectMarker::SetMapBounds(const ZGRect& r) {
    ZGPoint p{(r.x0 + r.x1) / 2.0, fPosition.y};
    if (HasFrequency()) p.y = (r.y0 + r.y1) / 2.0;
    fPosition = LowClampPosition(p);
}

ZGRect ZKObjectMarker::GetMapBounds() const {
    ZGRect r;
    r.x0 = fPosition.x - kMarkerWidth / 2.0;
    r.x1 = r.x0 + kMarkerWidth;
    if (HasFrequency()) {
        r.y0 = fPosition.y - kMarkerHalfHeight;
        r.y1 = r.y0 + 2.0 * kMarkerHalfHeight;
    } else {
        r.y0 = -kMarkerHalfHeight;
        r.y1 = kMarkerHalfHeight;
    }
    return r;
}

void ZKObjectMarker::SynchronizeFLFastLinks(const ZKObjectLayerMarker* layer) {
    fLayer = layer;
}

int ZKObjectMarker::DrawShape(const ZGContext& ctx, const ZKDrawEvent& event) const {
    const bool selected = IsSelectedFor(event.client);
    const bool body = ZKDrawEventShowsBody(event.flags, selected);
    const bool edges = ZKDrawEventShowsEdges(event.flags, selected);
    if (!body && !edges) return 0;
    const ZGPoint p{(event.rect.x0 + event.rect.x1) / 2.0, (event.rect.y0 + event.rect.y1) / 2.0};
    const ZGColor colour = kZGColorWhite;
    if (edges) {
        // The body line is drawn over the selection line even when no body is asked for: a
        // selected marker must still show its own colour.
        LowDrawMarker(ctx, p, kSelectionWidth, kZGColorSelected, 1.0, false);
        LowDrawMarker(ctx, p, kBodyWidth, colour, 1.0, false);
    } else {
        LowDrawMarker(ctx, p, kBodyWidth, colour, ctx.alpha, false);
    }
    return 0;
}

void ZKObjectMarker::LowDrawMarker(const ZGContext& ctx, const ZGPoint& p, double width,
                                   ZGColor colour, double alpha, bool) const {
    const ZGPoint q = ZGAffineTransformApply(ctx.transform, p);
    const double x = std::floor(q.x + 0.5);
    const double y = std::floor(q.y + 0.5);
    ZGPath path;
    path.AddSegment(ZGPoint{x, 0.0}, ZGPoint{x, ctx.height});
    if (HasFrequency())
        path.AddSegment(ZGPoint{x - kTickHalfWidth, y}, ZGPoint{x + kTickHalfWidth, y});
    ZGContext device(ctx);
    device.ResetAll();
    device.flags &= ~kZGContextFlagAntialias;
    device.alpha = ZGClampUnit(alpha);
    device.brush = kZGNullBrush;
    device.pen.SetStyleSolid(colour, width, kZGPenSizeModeAbsolute);
    device.DrawPath(path);
}

bool ZKObjectMarker::HitTest(const ZGPoint& point, const ZGAffineTransform& mapToView,
                             double tolerance, ZKFindZone* zone) const {
    const ZGPoint p = ZGAffineTransformApply(mapToView, point);
    const ZGPoint m = ZGAffineTransformApply(mapToView, fPosition);
    if (!(std::fabs(p.x - m.x) <= tolerance)) return false;
    if (zone != nullptr) {
        *zone = HasFrequency() && std::fabs(p.y - m.y) <= tolerance ? kZKFindZoneFrequency
                                                                    : kZKFindZoneBody;
    }
    return true;
}

int ZKObjectMarker::zkmInitWithArgs(const ZKArgs& args) {
    fPosition = ZGPoint{};
    fWeight = 1.0;
    fOptions = 0;
    ZGPoint p;
    if (strGetasZGPoint(args.GetParam("-pos:").c_str(), &p, kZGNullPoint)) {
        fPosition = LowClampPosition(p);
        if (fPosition.y > 0.0) fOptions |= kOptionFrequency;
    }
    double weight = 0.0;
    if (strGetasFloat64(args.GetParam("-weight:").c_str(), &weight, 0.0)) {
        fWeight = ClampWeight(weight);
        fOptions |= kOptionWeight;
    }
    return 0;
}

int ZKObjectMarker::zkmInitFromFile(const ZKFile& file, unsigned int) {
    int err = ZKFileReadZGPoint(file, &fPosition);
    if (err == 0) err = ZKFileReadFloat32(file, &fWeight);
    if (err == 0) err = ZKFileReadUInt32(file, &fOptions);
    if (err == 0) err = file.Skip(kReservedBytes);
    // The layers sort their markers by X: a coordinate that is not a number would make the order
    // inconsistent.
    fPosition = ZGPoint{ZKShapeFiniteOrZero(fPosition.x), ZKShapeFiniteOrZero(fPosition.y)};
    return err;
}

int ZKObjectMarker::zkmWriteToFile(ZKFile& file) const {
    if (int err = ZKFileWriteZGPoint(file, fPosition)) return err;
    if (int err = ZKFileWriteFloat32(file, fWeight)) return err;
    if (int err = ZKFileWriteUInt32(file, fOptions)) return err;
    const unsigned char reserved[kReservedBytes] = {};
    return file.Write(reserved, sizeof reserved);
}

void ZKObjectMarker::zkmDelete() {}

bool ZKObjectMarker::zkmSetName(const ZKString& name, bool onlyIfEmpty) {
    if (onlyIfEmpty) return false;
    return ZKObject::zkmSetName(name, false);
}

int ZKObjectMarker::zkmSetObjectProperties(const ZKDictionary& dictionary) {
    ZGPoint p;
    if (ZKValueGetasZGPoint(dictionary.GetValue(kKeyPosition), &p, true)) {
        fPosition = LowClampPosition(p);
    }
    double weight = 0.0;
    if (ZKValueGetasFloat64(dictionary.GetValue(kKeyWeight), &weight, true)) {
        fWeight = ClampWeight(weight);
    }
    ZKValueGetasFlags(dictionary.GetValue(kKeyOptions), &fOptions, kOptionNames);
    return 0;
}

int ZKObjectMarker::zkmGetObjectProperties(ZKDictionary* dictionary) const {
    if (int err = dictionary->SetValue(kKeyPosition, ZKValueSetasZGPoint(fPosition))) return err;
    if (int err = dictionary->SetValue(kKeyWeight, ZKValueSetasFloat64(fWeight))) return err;
    return dictionary->SetValue(kKeyOptions, ZKValueSetasFlags(fOptions, kOptionNames));
}
