/*
 * Implements the part common to all symbols: bounds, rotation and opacity, with their storage,
 * drawing, hit testing and inspector. Setters normalise their input, and those that change
 * geometry call UpdateBoundsBox, which refreshes the derived box and logs the change. DrawShape
 * prepares a new event and a faded context, calls the class's draw slot, then adds error marks and
 * selection edges. Two atomic counters with ring logs let caches ask which symbols were created,
 * deleted or moved since a count they remember.
 */
#include "objects/shapes/ZKObjectSymbol.h"

#include <atomic>
#include <cmath>
#include <utility>

#include "graphics/drawing/ZGContext.h"
#include "graphics/geometry/ZGGeometry.h"
#include "graphics/geometry/ZGRectRotated.h"
#include "graphics/paths/ZGPath.h"
#include "kernel/containers/ZKArgs.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileChunk.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/text/ZKStringForms.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/draw/ZKDrawStyles.h"
#include "objects/draw/ZKFindParam.h"
#include "objects/plugin/WKServices.h"
#include "objects/plugin/ZKClassEntry.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "objects/plugin/ZKGUIEvent.h"
#include "objects/shapes/ZKObjectSymbolVect.h"
#include "objects/shapes/ZKSymbolLifeLog.h"

namespace {

// Skipped on reading and written as zeros; both sides must keep the same count.
constexpr unsigned int kReservedBytes = 24;
// Both the starting bounds of a new symbol and the default natural bounds.
constexpr ZGRect kUnitRect{0.0, 0.0, 1.0, 1.0};

// Bounds, opacity and rotation can be read and set through a dictionary. The box and the natural
// bounds are derived, so only zkmGetInstantProperty gives them out.
const ZKString kKeyBounds("Bounds");
const ZKString kKeyBoundsBox("BoundsBox");
const ZKString kKeyNaturalBounds("NaturalBounds");
const ZKString kKeyOpacity("Opacity");
const ZKString kKeyRotation("Rotation");

// Aliases frame in their own colour and aliases and groups title their panel. Looked up by ID,
// since they register after this class.
constexpr ZKClassID kAliasClassID = ZKClassIDMake("_syAlis");
constexpr ZKClassID kGroupClassID = ZKClassIDMake("_syGrup");

// The controls of the inspector panels beyond the name row.
enum : unsigned int {
    // 1 and 2 belong to the name row. The two time controls must keep lower numbers than the two
    // frequency controls, because zkmInspector tells the axes apart with one comparison.
    kOpacityControl = 3,
    kOpacitySlider = 4,
    kTimeBeginControl = 7,
    kTimeEndControl = 8,
    kFrequencyLowControl = 9,
    kFrequencyHighControl = 10,
};
// Opacity is shown in percent.
constexpr double kPercent = 100.0;

// One axis of the map bounds as a pair of controls: the time extent in seconds, or the frequency
// extent in hertz.
struct ExtentControls {
    // The two control numbers of the axis; time selects the unit and the accessor, true for
    // seconds in HMS form and false for hertz.
    unsigned int low;
    unsigned int high;
    bool time;
};
constexpr ExtentControls kTimeExtent{kTimeBeginControl, kTimeEndControl, true};
constexpr ExtentControls kFrequencyExtent{kFrequencyLowControl, kFrequencyHighControl, false};

// The control's value in map units.
double ReadExtent(const ZKGUIDesc& description, const ExtentControls& axis, unsigned int id) {
    // With map units of 0.01 s and 50 Hz, 2.5 s gives 250 and 1000 Hz gives 20. ShowExtent is the
    // inverse.
    return axis.time ? description.GetValueAsTimeHMS(id) * kZGSecondToMapUnit
                     : description.GetValueAsFloat64(id) * kZGHertzToMapUnit;
}

// Shows the axis's two ends, given in map units.
void ShowExtent(ZKGUIDesc& description, const ExtentControls& axis, double low, double high) {
    if (axis.time) {
        description.SetValueAsTimeHMS(axis.low, low * kZGMapUnitToSecond);
        description.SetValueAsTimeHMS(axis.high, high * kZGMapUnitToSecond);
    } else {
        description.SetValueAsFloat64(axis.low, low * kZGMapUnitToHertz);
        description.SetValueAsFloat64(axis.high, high * kZGMapUnitToHertz);
    }
}

ZKClass* sClass = nullptr;
// Symbols may be read on a worker thread while a view asks for the counts.
std::atomic<uint64_t> sLifeChanges{0};
// Counts changes since the start and never goes down, so its value is also the number the next
// change will get.
std::atomic<uint64_t> sGeometryChanges{0};
// The symbol of geometry change n is at n modulo the size.
std::atomic<const ZKObjectSymbol*> sGeometryLog[ZKObjectSymbol::kGeometryLogSize];

// The symbol of life change n, its lowest bit set for a deletion (symbols are aligned), is at n
// modulo the size.
static_assert(alignof(ZKObjectSymbol) >= 2);
// Entries are addresses kept for identity; one may belong to a symbol that has since been deleted.
std::atomic<uintptr_t> sLifeLog[kZKSymbolLifeLogSize];

void CountLifeChange(const ZKObjectSymbol* symbol, bool deleted) {
    // fetch_add returns the count before the addition, so the first change is number 0, and two
    // threads adding at once get different numbers and so do not share a change.
    const uint64_t change = sLifeChanges.fetch_add(1, std::memory_order_relaxed);
    sLifeLog[change % kZKSymbolLifeLogSize].store(
        reinterpret_cast<uintptr_t>(symbol) | (deleted ? 1u : 0u), std::memory_order_relaxed);
}

// The draw slot, which DrawShape calls, is not bound at this level.
void DeclareSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotInitWithArgs>(cls, &ZKObjectSymbol::zkmInitWithArgs);
    ZKDeclareSlot<kZKSlotInitFromFile>(cls, &ZKObjectSymbol::zkmInitFromFile);
    ZKDeclareSlot<kZKSlotWriteToFile>(cls, &ZKObjectSymbol::zkmWriteToFile);
    ZKDeclareSlot<kZKSlotDelete>(cls, &ZKObjectSymbol::zkmDelete);
    ZKDeclareSlot<kZKSlotSetObjectProperties>(cls, &ZKObjectSymbol::zkmSetObjectProperties);
    ZKDeclareSlot<kZKSlotGetObjectProperties>(cls, &ZKObjectSymbol::zkmGetObjectProperties);
    ZKDeclareSlot<kZKSlotGetInstantProperty>(cls, &ZKObjectSymbol::zkmGetInstantProperty);
    ZKDeclareSlot<kZKSlotGetNaturalBounds>(cls, &ZKObjectSymbol::zkmGetNaturalBounds);
    ZKDeclareSlot<kZKSlotInspector>(cls, &ZKObjectSymbol::zkmInspector);
}

// One axis of _ClampMapBounds: ordered, then at least kMinExtent long about its middle.
void ClampAxis(double* low, double* high) {
    *low = ZKShapeFiniteOrZero(*low);
    *high = ZKShapeFiniteOrZero(*high);
    // Ordering comes before the length test, since a reversed pair has a negative length and would
    // be taken for too short.
    if (*low > *high) std::swap(*low, *high);
    // For low = high = 5 the result runs from 5 - kMinExtent / 2 to 5 + kMinExtent / 2, so bounds
    // set this way do not have a zero length to divide by.
    if (*high - *low < ZKObjectSymbol::kMinExtent) {
        *low = (*low + *high - ZKObjectSymbol::kMinExtent) / 2.0;
        *high = *low + ZKObjectSymbol::kMinExtent;
    }
    // Moves an extent that lies wholly below 0 up until it touches 0, keeping its length: -30..-10
    // becomes -20..0. An extent that crosses 0, such as -5..10, stays where it is.
    if (*high < 0.0) {
        *low -= *high;
        *high = 0.0;
    }
}

// A copy of the context turned with the event, at full alpha, with a 1-pixel pen of the colour
// and no brush: the context of the marks drawn around a symbol.
ZGContext MarkContext(const ZGContext& ctx, const ZKDrawEvent& event, ZGColor colour) {
    // A copy, so the rotation, pen and brush set here do not leak into the caller's context. Full
    // alpha keeps the marks visible around a faint symbol.
    ZGContext marks(ctx);
    event.SetupContextRotation(&marks);
    marks.alpha = 1.0;
    marks.brush = kZGNullBrush;
    marks.pen.SetStyleSolid(colour, 1.0, kZGPenSizeModeAbsolute);
    return marks;
}

bool IsKindOfID(const ZKObject* object, ZKClassID id) {
    return object != nullptr && object->IsKindOf(ZKClassOfID(id));
}

}  // namespace

int pluginMain_ZKObjectSymbol(void* record) {
    return ZKClassEntry<ZKObjectSymbol, ZKObjectShape>(
        record, &sClass, {"ZKObjectSymbol", "Application", "Symbol"}, &DeclareSlots);
}

// Chooses brush and pen for vector symbols only; for others the event is left as it is. Editing
// takes precedence over quick drawing, and both over the symbol's own styles.
void ZKDrawEventSetupForSymbol(ZKDrawEvent& event, const ZKObjectSymbol* symbol) {
    if (symbol == nullptr || !symbol->IsKindOf(ZKObjectSymbolVect::_ClassQCastFlag())) return;
    if ((event.flags & kZKDrawFlagEditing) != 0) {
        event.brush = &kZGBrushEditing;
        event.pen = &kZGPenEditing;
    } else if ((event.flags & kZKDrawFlagQuick) != 0) {
        event.brush = &kZGBrushQuick;
        event.pen = &kZGPenQuick;
    } else {
        const auto* vect = static_cast<const ZKObjectSymbolVect*>(symbol);
        // The event keeps pointers into the symbol, so the symbol must outlive the event.
        event.brush = &vect->GetBrush();
        event.pen = &vect->GetPen();
    }
}

// The axes are handled separately. For x0 = 20, x1 = 10 and y0 = -30, y1 = -10, with both extents
// longer than kMinExtent, the result is x 10..20 and y -20..0.
ZGRect ZKObjectSymbol::_ClampMapBounds(const ZGRect& r) {
    ZGRect out = r;
    ClampAxis(&out.x0, &out.x1);
    ClampAxis(&out.y0, &out.y1);
    return out;
}

double ZKObjectSymbol::LowNormalizeRotation(double r) {
    if (!std::isfinite(r)) return 0.0;
    // Negative angles are turned into the equivalent positive one: -π/2 becomes 2π - π/2 = 3π/2.
    const double a = r >= 0.0 ? std::fmod(r, k2Pi) : k2Pi - std::fmod(-r, k2Pi);
    // Snaps angles close to a full turn to 0 as well. This also catches -2π, for which the line
    // above gives exactly 2π, so the result stays below a full turn.
    return a < kRotationEpsilon || a > k2Pi - kRotationEpsilon ? 0.0 : a;
}

void ZKObjectSymbol::SetMapBounds(const ZGRect& r) {
    // The box depends on both the bounds and the rotation, so any code that assigns either field
    // must call UpdateBoundsBox afterwards, as here.
    fMapBounds = _ClampMapBounds(r);
    UpdateBoundsBox();
}

void ZKObjectSymbol::SetRotation(double r) {
    fRotation = LowNormalizeRotation(r);
    UpdateBoundsBox();
}

void ZKObjectSymbol::SetOpacity(double o) {
    // Opacity does not affect the box, so no geometry change is logged.
    fOpacity = ZGClampUnit(o);
}

void ZKObjectSymbol::UpdateBoundsBox() {
    // Recomputed and logged on every call, even if the values are the same as before; a reader of
    // the log may therefore see symbols that did not move.
    fBoundsBox = ZGRectRotatedGetBoundsBox(fMapBounds, fRotation);
    const uint64_t change = sGeometryChanges.fetch_add(1, std::memory_order_relaxed);
    sGeometryLog[change % kGeometryLogSize].store(this, std::memory_order_relaxed);
}

uint64_t ZKObjectSymbol::GetLifeChangeCount() {
    return sLifeChanges.load(std::memory_order_relaxed);
}

uint64_t ZKObjectSymbol::GetGeometryChangeCount() {
    return sGeometryChanges.load(std::memory_order_relaxed);
}

bool ZKObjectSymbol::GetGeometryChanges(uint64_t first, uint64_t last,
                                        std::vector<const ZKObjectSymbol*>* symbols) {
    // Change n's entry holds until change n + kGeometryLogSize is logged over it.
    const uint64_t now = GetGeometryChangeCount();
    // The first two tests ensure first <= last <= now, so the unsigned subtraction cannot wrap. On
    // false nothing has been appended, and the caller must assume that any symbol may have
    // changed.
    if (first > last || last > now || now - first > kGeometryLogSize) return false;
    // The range excludes last: 10 to 13 gives changes 10, 11 and 12. Entries are appended to what
    // the vector holds, and a symbol that changed twice appears twice.
    for (uint64_t change = first; change < last; ++change)
        symbols->push_back(sGeometryLog[change % kGeometryLogSize].load(std::memory_order_relaxed));
    return true;
}

bool ZKSymbolGetLifeChanges(uint64_t first, uint64_t last,
                            std::vector<ZKSymbolLifeChange>* changes) {
    const uint64_t now = ZKObjectSymbol::GetLifeChangeCount();
    // The same conditions as for the geometry log: a range that is reversed, lies in the future or
    // may have been overwritten is refused before anything is appended.
    if (first > last || last > now || now - first > kZKSymbolLifeLogSize) return false;
    for (uint64_t change = first; change < last; ++change) {
        // The lowest bit is the deletion mark and is cleared to recover the address. When the mark
        // is set, use the address only to find the symbol in a cache, not to reach the object.
        const uintptr_t entry =
            sLifeLog[change % kZKSymbolLifeLogSize].load(std::memory_order_relaxed);
        changes->push_back(ZKSymbolLifeChange{
            reinterpret_cast<const ZKObjectSymbol*>(entry & ~uintptr_t{1}), (entry & 1u) != 0});
    }
    return true;
}

ZGRect ZKObjectSymbol::LowFitToNaturalAspect(const ZGRect& r) const {
    // Asked through the slot, so a subclass with natural bounds of its own is respected.
    const ZGRect n =
        ZKCallSlot<kZKSlotGetNaturalBounds>(this, Class()->ResolvedSlot(kZKSlotGetNaturalBounds));
    // Zero natural width gives aspect 0 instead of a division by zero; ZKShapeFitToAspect then
    // flattens the height to 0.
    return ZKShapeFitToAspect(r, n.x1 == n.x0 ? 0.0 : (n.y1 - n.y0) / (n.x1 - n.x0));
}

// Keeps the centre and one dimension of r and recomputes the other. For r 100 wide and 50 high,
// aspect 1 gives 50 by 50 and aspect 0.25 gives 100 by 25.
ZGRect ZKShapeFitToAspect(const ZGRect& r, double aspect) {
    const double ar = r.x1 == r.x0 ? 0.0 : (r.y1 - r.y0) / (r.x1 - r.x0);
    // The sign of r's own ratio is carried into the new half length, so a rectangle with one axis
    // reversed, as in a flipped view, keeps its direction.
    const double s = ar < 0.0 ? -1.0 : 1.0;
    ZGRect out = r;
    // The wanted shape is relatively taller than r, so the height stays and the width follows. The
    // division is possible because |aspect| exceeds a value that is at least 0. A zero-width r
    // with a non-zero aspect also comes here and gets a width from its height.
    if (std::fabs(aspect) > std::fabs(ar)) {
        const double cx = (r.x0 + r.x1) / 2.0;
        const double h = (r.y1 - r.y0) / 2.0 * s / aspect;
        out.x0 = cx - h;
        out.x1 = cx + h;
    } else {
        const double cy = (r.y0 + r.y1) / 2.0;
        const double h = (r.x1 - r.x0) / 2.0 * s * aspect;
        out.y0 = cy - h;
        out.y1 = cy + h;
    }
    return out;
}

int ZKObjectSymbol::DrawShape(const ZGContext& ctx, const ZKDrawEvent& event) const {
    const bool selected = IsSelectedFor(event.client);
    const bool body = ZKDrawEventShowsBody(event.flags, selected);
    const bool edges = ZKDrawEventShowsEdges(event.flags, selected);
    if (!body && !edges) return 0;

    // A fresh event, because the rectangle, brush and pen may differ from the caller's. The
    // caller's brush and pen are not carried over.
    ZKDrawEvent e;
    e.rect = (event.flags & kZKDrawFlagNaturalAspect) != 0 ? LowFitToNaturalAspect(event.rect)
                                                           : event.rect;
    e.angle = event.angle;
    e.flags = event.flags;
    e.client = event.client;
    // Must follow the copy of the flags, which decide between the editing, quick and own styles.
    ZKDrawEventSetupForSymbol(e, this);

    int status = 0;
    if (body) {
        // Fades a copy only, since the error mark and the edges below are drawn with the caller's
        // context. A context alpha of 0.5 and an opacity of 0.5 give 0.25.
        ZGContext faded(ctx);
        faded.alpha = ZGClampUnit(ctx.alpha * fOpacity);
        // The slot is resolved from the object's actual class, so the subclass's drawing runs.
        status = ZKCallSlot<kZKSlotDraw>(this, Class()->ResolvedSlot(kZKSlotDraw), faded, e);
        if (status != 0) {
            // The flag suppresses the error mark only when no edges are wanted. In either case the
            // failing status reaches the caller.
            if (!edges && (event.flags & kZKDrawFlagNoErrorMark) != 0) return status;
            LowDrawError(ctx, e);
        }
    }
    // Last, so that the frame and handles lie over the body or the error mark.
    if (edges) LowDrawEdges(ctx, e);
    return status;
}

// Draws both diagonals and the outline of the rectangle, turned with the event like the symbol
// itself.
void ZKObjectSymbol::LowDrawError(const ZGContext& ctx, const ZKDrawEvent& event) const {
    const ZGRect& r = event.rect;
    ZGPath path;
    path.AddSegment(ZGPoint{r.x0, r.y0}, ZGPoint{r.x1, r.y1});
    path.AddSegment(ZGPoint{r.x1, r.y0}, ZGPoint{r.x0, r.y1});
    path.AddRect(r, false);
    MarkContext(ctx, event, kZGColorSelError).DrawPath(path);
}

void ZKObjectSymbol::LowDrawEdges(const ZGContext& ctx, const ZKDrawEvent& event) const {
    const ZGColor colour = IsKindOfID(this, kAliasClassID) ? kZGColorSelAlias : kZGColorSelected;
    ZGContext marks = MarkContext(ctx, event, colour);
    ZGPath frame;
    frame.AddRect(event.rect, false);
    marks.DrawPath(frame);
    // Set only after the frame is drawn; a brush set earlier would fill the frame and hide the
    // symbol. The handles do need the fill.
    marks.brush.SetStyleSolid(kZGColorWhite);
    ZGDrawStandardPoints(marks, ZKFindZoneHandlePoints(event.rect), 0, 0xFFFFFFFF, kZGHandleSize,
                         true);
}

bool ZKObjectSymbol::HitTest(const ZGPoint& point, const ZGAffineTransform& mapToView,
                             double tolerance, bool selected, ZKFindZone* zone) const {
    const ZGRect& r = fMapBounds;
    const ZGPoint c{(r.x0 + r.x1) / 2.0, (r.y0 + r.y1) / 2.0};
    const double cosA = std::cos(fRotation);
    const double sinA = std::sin(fRotation);
    // Turns the point back by the rotation about the centre instead of turning the rectangle, so a
    // plain box test is enough. With the centre at (0, 0) and a rotation of π/2, the point (0, 5)
    // becomes (5, 0).
    const ZGPoint local{cosA * (point.x - c.x) + sinA * (point.y - c.y) + c.x,
                        -sinA * (point.x - c.x) + cosA * (point.y - c.y) + c.y};
    // Converted after the turn, so that the tolerance counts in view units at any zoom.
    const ZGPoint p = ZGAffineTransformApply(mapToView, local);
    const ZGPoint corner0 = ZGAffineTransformApply(mapToView, ZGPoint{r.x0, r.y0});
    const ZGPoint corner1 = ZGAffineTransformApply(mapToView, ZGPoint{r.x1, r.y1});
    const ZGRect view{corner0.x, corner0.y, corner1.x, corner1.y};
    // The transform may flip an axis, and bounds read from a file may be reversed, so the box test
    // needs ordered edges. The zone lookup below gets the unordered rectangle, which keeps track
    // of which corner is which.
    const ZGRect reach = view.Normalized();
    // Negated, so that a coordinate that is not a number is a miss.
    if (!(p.x >= reach.x0 - tolerance && p.x <= reach.x1 + tolerance &&
          p.y >= reach.y0 - tolerance && p.y <= reach.y1 + tolerance)) {
        return false;
    }
    // Zones other than the body are reported for a selected symbol only, the one whose handles are
    // shown.
    if (zone != nullptr) *zone = selected ? ZKFindZoneOfPoint(p, view, tolerance) : kZKFindZoneBody;
    return true;
}

int ZKObjectSymbol::zkmInitWithArgs(const ZKArgs& args) {
    // Counted here and in zkmInitFromFile, the two ways a symbol starts its life; zkmDelete logs
    // the end.
    CountLifeChange(this, false);
    fMapBounds = kUnitRect;
    fRotation = 0.0;
    fOpacity = 1.0;
    ZGRect bounds;
    if (strGetasZGRect(args.GetParam("-bounds:").c_str(), &bounds, kZGNullRect)) {
        // Bounds and rotation are assigned directly rather than through their setters, so the box
        // is computed and logged once, at the end.
        fMapBounds = _ClampMapBounds(bounds);
    }
    double rotation = 0.0;
    if (strGetasFloat64(args.GetParam("-rotation:").c_str(), &rotation, 0.0)) {
        fRotation = LowNormalizeRotation(rotation);
    }
    double opacity = 0.0;
    if (strGetasFloat64(args.GetParam("-opacity:").c_str(), &opacity, 0.0)) SetOpacity(opacity);
    UpdateBoundsBox();
    return 0;
}

int ZKObjectSymbol::zkmInitFromFile(const ZKFile& file, unsigned int) {
    CountLifeChange(this, false);
    // The order must match zkmWriteToFile, with opacity before rotation. A failure skips the
    // remaining reads, but the finite checks and the box update still run, so the box agrees with
    // the fields.
    int err = ZKFileReadZGRect(file, &fMapBounds);
    if (err == 0) err = ZKFileReadFloat32(file, &fOpacity);
    if (err == 0) err = ZKFileReadFloat32(file, &fRotation);
    if (err == 0) err = file.Skip(kReservedBytes);
    // The layers sort, cull and search their symbols by these numbers: one that is not a number
    // would make every comparison with it false.
    fMapBounds = ZGRect{ZKShapeFiniteOrZero(fMapBounds.x0), ZKShapeFiniteOrZero(fMapBounds.y0),
                        ZKShapeFiniteOrZero(fMapBounds.x1), ZKShapeFiniteOrZero(fMapBounds.y1)};
    // Values from a file are made finite but not ordered, enlarged or brought into one turn, as
    // SetMapBounds and SetRotation would do.
    fRotation = ZKShapeFiniteOrZero(fRotation);
    UpdateBoundsBox();
    return err;
}

// The box is not stored, since reading computes it again from the bounds and the rotation.
int ZKObjectSymbol::zkmWriteToFile(ZKFile& file) const {
    if (int err = ZKFileWriteZGRect(file, fMapBounds)) return err;
    if (int err = ZKFileWriteFloat32(file, fOpacity)) return err;
    if (int err = ZKFileWriteFloat32(file, fRotation)) return err;
    return ZKFileWriteZeros(file, kReservedBytes);
}

void ZKObjectSymbol::zkmDelete() {
    // A cache may still point to the symbol.
    CountLifeChange(this, true);
}

int ZKObjectSymbol::zkmSetObjectProperties(const ZKDictionary& dictionary) {
    ZGRect bounds;
    if (ZKValueGetasZGRect(dictionary.GetValue(kKeyBounds), &bounds, true)) {
        // Each key applies on its own. If both bounds and rotation are present, the box is updated
        // twice and two geometry changes are logged.
        fMapBounds = _ClampMapBounds(bounds);
        UpdateBoundsBox();
    }
    double opacity = 0.0;
    if (ZKValueGetasFloat64(dictionary.GetValue(kKeyOpacity), &opacity, true)) {
        SetOpacity(opacity);
    }
    double rotation = 0.0;
    if (ZKValueGetasFloat64(dictionary.GetValue(kKeyRotation), &rotation, true)) {
        SetRotation(rotation);
    }
    return 0;
}

int ZKObjectSymbol::zkmGetObjectProperties(ZKDictionary* dictionary) const {
    // The first failure ends the writing and is returned, so the dictionary may then hold only
    // some of the keys.
    if (int err = dictionary->SetValue(kKeyBounds, ZKValueSetasZGRect(fMapBounds))) return err;
    if (int err = dictionary->SetValue(kKeyOpacity, ZKValueSetasFloat64(fOpacity))) return err;
    return dictionary->SetValue(kKeyRotation, ZKValueSetasFloat64(fRotation));
}

// An unknown key leaves *value as it was and still returns 0, so the status does not tell whether
// the key was recognised.
int ZKObjectSymbol::zkmGetInstantProperty(const ZKString& key, ZKValue* value) const {
    if (key == kKeyBounds) {
        ZKValueSetasZGRect(value, fMapBounds);
    } else if (key == kKeyBoundsBox) {
        ZKValueSetasZGRect(value, fBoundsBox);
    } else if (key == kKeyNaturalBounds) {
        ZKValueSetasZGRect(value, ZKCallSlot<kZKSlotGetNaturalBounds>(
                                      this, Class()->ResolvedSlot(kZKSlotGetNaturalBounds)));
    }
    return 0;
}

ZGRect ZKObjectSymbol::zkmGetNaturalBounds() const {
    // A unit square means an aspect of 1 for a class that does not bind this slot itself.
    return kUnitRect;
}

ZKGUIDesc* ZKObjectSymbol::BuildInspectorGUIDesc(unsigned int kind) {
    constexpr const char* kLabel =
        "-id:%d -type:StaticText  -pos:(010;%d) -dim:(068;016) -title:\"%s\"";
    int top = 0;
    ZKGUIDesc* description = LowBuildNamePanel(kind, &top);
    // Rows are relative to top, which is 28 for a single symbol and 60 under the Renumber button.
    // The label sits 5 lower than its field to line up with the text.
    description->NewController(kLabel, 0, top + 5, WKLocaleGetString("Opacity"));
    description->NewController("-id:%d -type:EditNum     -pos:(082;%d) -dim:(048;022) -prec:0",
                               kOpacityControl, top);
    description->NewController(
        "-id:%d -type:Slider      -pos:(130;%d) -dim:(098;020) -range:(0;100)", kOpacitySlider,
        top);
    int bottom = top + 26;
    // Time and frequency are offered for a single symbol only, adding two rows of 26: the panel
    // then ends at 28 + 78 = 106, against 60 + 26 = 86 for several.
    if (kind == 1) {
        description->NewController(kLabel, 0, top + 31, WKLocaleGetString("Time (HMS)"));
        description->NewController("-id:%d -type:EditNum     -pos:(082;%d) -dim:(072;022) -prec:2",
                                   kTimeBeginControl, top + 26);
        description->NewController("-id:%d -type:EditNum     -pos:(162;%d) -dim:(072;022) -prec:2",
                                   kTimeEndControl, top + 26);
        description->NewController(kLabel, 0, top + 57, WKLocaleGetString("Freq (Hz)"));
        description->NewController("-id:%d -type:EditNum     -pos:(082;%d) -dim:(072;022) -prec:0",
                                   kFrequencyLowControl, top + 52);
        description->NewController("-id:%d -type:EditNum     -pos:(162;%d) -dim:(072;022) -prec:0",
                                   kFrequencyHighControl, top + 52);
        bottom = top + 78;
    }
    description->SetPanelSize(0, bottom);
    return description;
}

int ZKObjectSymbol::zkmInspector(ZKGUIDesc& description, ZKGUIEvent& event) {
    if (event.signal == kZKGUISignalOpen) {
        const bool alias = IsKindOfID(this, kAliasClassID);
        ZKString title(WKLocaleGetString("Symbol"));
        // With several symbols edited the plain title stays, since their classes may differ.
        if (event.objectCount < 2) {
            if (alias) {
                title = WKLocaleGetString("Symbol (Alias)");
            } else if (IsKindOfID(this, kGroupClassID)) {
                title = WKLocaleGetString("Symbol (Group)");
            } else {
                // The translated form comes from a language file: filled in, never used as a
                // printf format.
                title = WKLocaleGetString("Symbol (%s)");
                title.ReplaceAll("%s", Class()->UserName());
            }
        }
        description.SetPanelTitle(title);
        // The name of an alias cannot be edited from its panel.
        description.SetEnable(kNameControl, !alias);
        description.SetValueAsString(kNameControl, kallGetName());
        description.SetValueAsFloat64(kOpacityControl, fOpacity * kPercent);
        description.SetValueAsFloat64(kOpacitySlider, fOpacity * kPercent);
        ShowExtent(description, kTimeExtent, fMapBounds.x0, fMapBounds.x1);
        ShowExtent(description, kFrequencyExtent, fMapBounds.y0, fMapBounds.y1);
        return 0;
    }
    if (event.signal != kZKGUISignalChange) return 0;
    // Takes the name and Renumber controls first; the switch below handles the rest.
    if (LowApplyNameControl(description, event, "Change Symbol Name")) return 0;
    switch (event.controlID) {
        case kOpacityControl:
        case kOpacitySlider:
            // An entry of 45 stores 0.45. An entry of 150 is clamped to 1, and both controls are
            // then set to 100.
            SetOpacity(description.GetValueAsFloat64(event.controlID) / kPercent);
            description.SetValueAsFloat64(kOpacityControl, fOpacity * kPercent);
            description.SetValueAsFloat64(kOpacitySlider, fOpacity * kPercent);
            event.actionName = "Change Symbol Opacity";
            break;
        case kTimeBeginControl:
        case kTimeEndControl:
        case kFrequencyLowControl:
        case kFrequencyHighControl: {
            // Controls 7 and 8 select time, 9 and 10 frequency.
            const ExtentControls& axis =
                event.controlID <= kTimeEndControl ? kTimeExtent : kFrequencyExtent;
            // Works on a copy, so the other axis keeps its values and the members change only
            // through SetMapBounds. The references below point into this copy.
            ZGRect r = fMapBounds;
            double& low = axis.time ? r.x0 : r.y0;
            double& high = axis.time ? r.x1 : r.y1;
            // Both ends are read from the panel, although only one was edited.
            low = ReadExtent(description, axis, axis.low);
            high = ReadExtent(description, axis, axis.high);
            SetMapBounds(r);
            // Shows the stored values, not the typed ones, because clamping may have changed them:
            // a begin of 12 s with an end of 10 s is stored and shown as 10 s to 12 s.
            ShowExtent(description, axis, axis.time ? fMapBounds.x0 : fMapBounds.y0,
                       axis.time ? fMapBounds.x1 : fMapBounds.y1);
            event.actionName = "Change Symbol Position";
            break;
        }
        default:
            break;
    }
    return 0;
}
