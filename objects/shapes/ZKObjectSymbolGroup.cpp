/*
 * Holds child symbols as fractions of one rectangle and converts between that relative form and
 * map coordinates. Grouping measures an enclosing rectangle from the symbols' turned corners and
 * then rewrites each child against it; drawing and ungrouping run the opposite mapping through one
 * shared function, so symbols are restored where they were shown. The relative form replaces the
 * child's own bounds and rotation, so each conversion has to run exactly once for each grouping or
 * ungrouping.
 */
#include "objects/shapes/ZKObjectSymbolGroup.h"

#include <cmath>
#include <numbers>

#include "graphics/drawing/ZGContext.h"
#include "graphics/geometry/ZGGeometry.h"
#include "graphics/geometry/ZGRectRotated.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileChunk.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/plugin/ZKClassEntry.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeArray.h"

namespace {

constexpr unsigned int kReservedBytes = 8;
constexpr uint32_t kOptionProportional = 2;
constexpr unsigned int kCtrlAspect = 1;
// Symbols whose directions differ by less than this (modulo π) count as parallel.
constexpr double kParallelTolerance = 0.001;
constexpr double kSearchStep = std::numbers::pi / 360.0;
// A quarter turn is enough: turning the box a further quarter only exchanges its width and height,
// and the area stays the same.
constexpr double kSearchEnd = std::numbers::pi / 2.0;

const ZKString kKeyProportional("Proportional");
const ZKString kKeyAspectRatio("AspectRatio");

ZKClass* sClass = nullptr;

void DeclareSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotInitWithArgs>(cls, &ZKObjectSymbolGroup::zkmInitWithArgs);
    ZKDeclareSlot<kZKSlotInitFromFile>(cls, &ZKObjectSymbolGroup::zkmInitFromFile);
    ZKDeclareSlot<kZKSlotWriteToFile>(cls, &ZKObjectSymbolGroup::zkmWriteToFile);
    ZKDeclareSlot<kZKSlotDelete>(cls, &ZKObjectSymbolGroup::zkmDelete);
    ZKDeclareSlot<kZKSlotGetAuthoChildClasses>(cls, &ZKObjectSymbolGroup::zkmGetAuthoChildClasses);
    ZKDeclareSlot<kZKSlotSetObjectProperties>(cls, &ZKObjectSymbolGroup::zkmSetObjectProperties);
    ZKDeclareSlot<kZKSlotGetObjectProperties>(cls, &ZKObjectSymbolGroup::zkmGetObjectProperties);
    ZKDeclareSlot<kZKSlotDraw>(cls, &ZKObjectSymbolGroup::zkmDraw);
    ZKDeclareSlot<kZKSlotInspector>(cls, &ZKObjectSymbolGroup::zkmInspector);
}

// |height / width|, or 0 for a rectangle without width.
double AspectOf(const ZGRect& r) {
    // A rectangle 200 wide and 100 high gives 0.5; a flat one gives 0, which counts as no ratio.
    return r.x1 == r.x0 ? 0.0 : std::fabs((r.y1 - r.y0) / (r.x1 - r.x0));
}

// An angle brought into [0, π]: the direction of a symbol, whose rectangle is the same turned by
// half a turn.
double ReduceModPi(double a) {
    constexpr double pi = std::numbers::pi;
    // fmod keeps the sign of its first operand, so negative angles are folded by hand: −0.5 gives
    // π − 0.5. An exact −π gives π rather than 0, which is why both ends of the range have to
    // count as the same direction.
    return a >= 0.0 ? std::fmod(a, pi) : pi - std::fmod(-a, pi);
}

ZGPoint CentreOf(const ZGRect& r) {
    return ZGPoint{(r.x0 + r.x1) / 2.0, (r.y0 + r.y1) / 2.0};
}

ZKObjectSymbol* SymbolOf(const ZKNode* node) {
    ZKObject* object = node->Object();
    if (object == nullptr || !object->IsKindOf(ZKObjectSymbol::_ClassQCastFlag())) return nullptr;
    return static_cast<ZKObjectSymbol*>(object);
}

// Calls f with every child symbol of the object's node, first child first.
template <class F>
void ForEachChildSymbol(const ZKObject* group, F&& f) {
    if (group->Node() == nullptr) return;
    // The next sibling is read after f returns, so f may change the symbol but must not unlink its
    // node.
    for (const ZKNode* child = group->Node()->Sub(); child != nullptr; child = child->Next()) {
        if (ZKObjectSymbol* symbol = SymbolOf(child)) f(symbol);
    }
}

}  // namespace

int pluginMain_ZKObjectSymbolGroup(void* record) {
    return ZKClassEntry<ZKObjectSymbolGroup, ZKObjectSymbol>(
        record, &sClass, {"ZKObjectSymbolGroup", "Application", "Symbols Group"}, &DeclareSlots);
}

void ZKObjectSymbolGroup::SetAspectRatio(double ratio) {
    // An infinite aspect would fit the children into a line; like a negative one it is no ratio.
    fAspectRatio = ratio > 0.0 && std::isfinite(ratio) ? ratio : 0.0;
}

ZGRect ZKObjectSymbolGroup::_LowComputeSubSymbolBoundsFromGroupToMap(const ZGRect& child,
                                                                     const ZGRect& group,
                                                                     double angle) {
    const double w = group.x1 - group.x0;
    const double h = group.y1 - group.y0;
    // A child {0.5, 0, 1, 0.5} in a group {100, 100, 300, 200} lands at {200, 100, 300, 150}. This
    // is its place in the unturned group; the rotation comes after, about the group's centre,
    // because the fractions are measured along the group's own sides.
    const ZGRect m{group.x0 + child.x0 * w, group.y0 + child.y0 * h, group.x0 + child.x1 * w,
                   group.y0 + child.y1 * h};
    return ZGRectRotatedRecenter(m, CentreOf(group), angle);
}

ZGRect ZKObjectSymbolGroup::_LowComputeRotatedPointsBoundingBox(const ZGPointArray& points,
                                                                const ZGPoint& centre,
                                                                double angle) {
    const double cosA = std::cos(angle);
    const double sinA = std::sin(angle);
    ZGPointArray turned;
    turned.reserve(points.size());
    for (const ZGPoint& p : points) {
        const double dx = p.x - centre.x;
        const double dy = p.y - centre.y;
        // For an angle of π/2, a point one unit along +x from the centre goes to one unit along
        // −y. A symbol turned by the same angle ends up with its sides parallel to the axes, so a
        // plain bounding box fits it tightly.
        turned.push_back(
            ZGPoint{centre.x + cosA * dx + sinA * dy, centre.y - sinA * dx + cosA * dy});
    }
    return ZGGeometry::GetBoundingBox(turned);
}

ZGRect ZKObjectSymbolGroup::LowChildrenFrame() const {
    if (fKeepProportions != 0 && fAspectRatio > 0.0) {
        return ZKShapeFitToAspect(GetMapBounds(), fAspectRatio);
    }
    return GetMapBounds();
}

void ZKObjectSymbolGroup::InitSelfBoundsWithSubSymbols(const ZKNodeArray& nodes) {
    ZGPointArray corners;
    bool parallel = true;
    bool first = true;
    double direction = 0.0;
    for (const ZKNode* node : nodes) {
        const ZKObjectSymbol* symbol = node != nullptr ? SymbolOf(node) : nullptr;
        if (symbol == nullptr) continue;
        ZGPoint trapezoid[4];
        // The corners as turned are collected, not the unturned bounds, so that the group encloses
        // the whole of a rotated symbol.
        ZGRectRotatedGetTrapezoid(symbol->GetMapBounds(), symbol->GetRotation(), trapezoid);
        corners.insert(corners.end(), trapezoid, trapezoid + 4);
        if (first) {
            direction = ReduceModPi(symbol->GetRotation());
            first = false;
            continue;
        }
        // Directions half a turn apart count as one, so differences close to 0 and close to π both
        // pass. With a direction of 0.1 and a rotation of 0.1 + π the difference is −π, which
        // reduces to an end of the range and stays parallel.
        const double d = ReduceModPi(direction - symbol->GetRotation());
        if (d > kParallelTolerance && d < std::numbers::pi - kParallelTolerance) parallel = false;
    }
    if (corners.empty()) {
        SetMapBounds(ZGRect{0.0, 0.0, 0.0, 0.0});
        SetRotation(0.0);
        return;
    }
    const ZGPoint centre = CentreOf(ZGGeometry::GetBoundingBox(corners));
    ZGRect box = _LowComputeRotatedPointsBoundingBox(corners, centre, direction);
    double angle = direction;
    if (!parallel) {
        // Starts above the area of ordinary candidates so that the first one is taken. On an exact
        // tie the later and larger angle wins, because the comparison accepts equality.
        double smallest = 1e30;
        for (double theta = 0.0; theta <= kSearchEnd; theta += kSearchStep) {
            const ZGRect candidate = _LowComputeRotatedPointsBoundingBox(corners, centre, theta);
            const double area = std::fabs(candidate.Width() * candidate.Height());
            if (area <= smallest) {
                smallest = area;
                box = candidate;
                angle = theta;
            }
        }
    }
    // The box was measured in a frame turned back by the angle; turning its centre forward about
    // the same pivot puts it into map coordinates, and SetRotation supplies the turn of its sides.
    SetMapBounds(ZGRectRotatedRecenter(box, centre, angle));
    SetRotation(angle);
}

void ZKObjectSymbolGroup::ComputeSubSymbolsBoundsAfterGroup() {
    const ZGRect& g = GetMapBounds();
    SetAspectRatio(AspectOf(g));
    const double w = g.x1 - g.x0;
    const double h = g.y1 - g.y0;
    const ZGPoint centre = CentreOf(g);
    const double rotation = GetRotation();
    ForEachChildSymbol(this, [&](ZKObjectSymbol* child) {
        // Undoes the group's turn first, since the fractions are taken along its unturned sides.
        // For an unturned group {100, 100, 300, 200}, a child {200, 100, 300, 150} becomes {0.5,
        // 0, 1, 0.5}. A second call would take these fractions for map coordinates.
        const ZGRect q = ZGRectRotatedRecenter(child->GetMapBounds(), centre, -rotation);
        if (w != 0.0 && h != 0.0) {
            child->SetMapBounds(
                ZGRect{(q.x0 - g.x0) / w, (q.y0 - g.y0) / h, (q.x1 - g.x0) / w, (q.y1 - g.y0) / h});
        } else {
            child->SetMapBounds(ZGRect{0.0, 0.0, 0.0, 0.0});
        }
        child->SetRotation(child->GetRotation() - rotation);
    });
}

void ZKObjectSymbolGroup::RestoreSubSymbolsBoundsBeforeUngroup() {
    // The fitted frame is used, not the raw bounds: a proportional group draws its children there,
    // and the full rectangle would make them jump on ungrouping. The children are found through
    // the group's node, so they must still be under it.
    const ZGRect frame = LowChildrenFrame();
    const double rotation = GetRotation();
    ForEachChildSymbol(this, [&](ZKObjectSymbol* child) {
        child->SetMapBounds(
            _LowComputeSubSymbolBoundsFromGroupToMap(child->GetMapBounds(), frame, rotation));
        child->SetRotation(child->GetRotation() + rotation);
    });
}

int ZKObjectSymbolGroup::zkmInitWithArgs(const ZKArgs&) {
    return 0;
}

int ZKObjectSymbolGroup::zkmInitFromFile(const ZKFile& file, unsigned int mode) {
    int err = 0;
    if (file.GetDocumentVersion() == kDocumentVersionWithoutGroupData) {
        err = file.Skip(4 + 4 + kReservedBytes);
    } else {
        uint32_t options = 0;
        double aspect = 0.0;
        err = ZKFileReadUInt32(file, &options);
        if (err == 0) err = ZKFileReadFloat32(file, &aspect);
        if (err == 0) err = file.Skip(kReservedBytes);
        if (err == 0) {
            fKeepProportions = (options & kOptionProportional) != 0 ? 1 : 0;
            // A stored aspect that is no ratio counts as unrecorded.
            SetAspectRatio(aspect);
        }
    }
    // Relies on the map bounds being set by now. A group of no width still ends without a ratio.
    if (mode != 0 && err == 0 && fAspectRatio == 0.0) SetAspectRatio(AspectOf(GetMapBounds()));
    return err;
}

int ZKObjectSymbolGroup::zkmWriteToFile(ZKFile& file) const {
    if (int err = ZKFileWriteUInt32(file, fKeepProportions != 0 ? kOptionProportional : 0)) {
        return err;
    }
    if (int err = ZKFileWriteFloat32(file, fAspectRatio)) return err;
    return ZKFileWriteZeros(file, kReservedBytes);
}

void ZKObjectSymbolGroup::zkmDelete() {}

const ZKClass* const* ZKObjectSymbolGroup::zkmGetAuthoChildClasses() const {
    return ZKClassListOf<ZKObjectSymbol>();
}

int ZKObjectSymbolGroup::zkmSetObjectProperties(const ZKDictionary& dictionary) {
    bool proportional = false;
    if (ZKValueGetasBool(dictionary.GetValue(kKeyProportional), &proportional, true)) {
        SetKeepProportions(proportional);
    }
    double ratio = 0.0;
    if (ZKValueGetasFloat64(dictionary.GetValue(kKeyAspectRatio), &ratio, true)) {
        SetAspectRatio(ratio);
    }
    return 0;
}

int ZKObjectSymbolGroup::zkmGetObjectProperties(ZKDictionary* dictionary) const {
    if (int err = dictionary->SetValue(kKeyProportional, ZKValueSetasBool(fKeepProportions != 0))) {
        return err;
    }
    return dictionary->SetValue(kKeyAspectRatio, ZKValueSetasFloat64(fAspectRatio));
}

int ZKObjectSymbolGroup::zkmDraw(const ZGContext& ctx, const ZKDrawEvent& event) const {
    // Works from the event's rectangle and angle, not from the group's own bounds, because a group
    // nested in another is handed a place computed by its parent.
    ZGRect frame = event.rect;
    if (fKeepProportions != 0 && fAspectRatio > 0.0) {
        frame = ZKShapeFitToAspect(frame, fAspectRatio);
    }
    ZGContext faded(ctx);
    ForEachChildSymbol(this, [&](const ZKObjectSymbol* child) {
        ZKDrawEvent e;
        e.rect =
            _LowComputeSubSymbolBoundsFromGroupToMap(child->GetMapBounds(), frame, event.angle);
        e.angle = child->GetRotation() + event.angle;
        // kZKDrawFlagNoErrorMark is not passed down, kZKDrawFlagInGroup is set for the child, and
        // the other flags go through unchanged.
        e.flags =
            (event.flags & ~(kZKDrawFlagNoErrorMark | kZKDrawFlagInGroup)) | kZKDrawFlagInGroup;
        e.client = event.client;
        ZKDrawEventSetupForSymbol(e, child);
        // Computed afresh from the caller's alpha for each child, so fading does not build up:
        // under an alpha of 0.5, a child of opacity 0.5 draws at 0.25 and a following opaque one
        // at 0.5.
        faded.alpha = ZGClampUnit(ctx.alpha * child->GetOpacity());
        ZKCallSlot<kZKSlotDraw>(child, child->Class()->ResolvedSlot(kZKSlotDraw), faded, e);
    });
    return 0;
}

ZKGUIDesc* ZKObjectSymbolGroup::BuildInspectorGUIDesc() {
    WKLocaleSetDomain("Application");
    auto* desc = new ZKGUIDesc("-multisel:1");
    desc->NewController("-id:%d -type:StaticText  -pos:(010;%d) -dim:(068;016) -title:\"%s\"", 0, 7,
                        WKLocaleGetString("Aspect"));
    desc->NewController("-id:%d -type:PopupMenu   -pos:(082;%d) -dim:(144;017)", kCtrlAspect, 5);
    desc->SetPanelSize(0, 28);
    // The order matters: zkmInspector takes index 0 as scaled and 1 as proportional.
    desc->SetMenuItemList(kCtrlAspect, ZKString(WKLocaleGetString("Scaled, Proportional")));
    return desc;
}

int ZKObjectSymbolGroup::zkmInspector(ZKGUIDesc& desc, ZKGUIEvent& event) {
    if (event.signal == kZKGUISignalOpen) {
        desc.SetMenuIndex(kCtrlAspect, fKeepProportions != 0 ? 1 : 0);
    } else if (event.signal == kZKGUISignalChange && event.controlID == kCtrlAspect) {
        SetKeepProportions(desc.GetMenuIndex(kCtrlAspect) == 1);
        event.actionName = "Change Group Aspect";
    }
    return 0;
}
