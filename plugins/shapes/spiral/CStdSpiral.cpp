/*
 * Draws a spiral that runs from the outside inwards, as a curve through points computed from
 * whorl, step, phase and curvature. The points live in the spiral's own coordinates; fNatBounds
 * holds the box of the curve there, and drawing maps that box onto the event's rectangle. The box
 * is cached: the setters do not refresh it, so code that changes a value shaping the curve calls
 * LowComputeNaturalBounds afterwards. Reading a record is the exception, since the record brings
 * its own box, recomputed only when it is not finite.
 */
#include "plugins/shapes/spiral/CStdSpiral.h"

#include <cmath>
#include <numbers>

#include "graphics/drawing/ZGContext.h"
#include "graphics/geometry/ZGGeometry.h"
#include "graphics/paths/ZGPath.h"
#include "kernel/containers/ZKArgs.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/system/ZKSys.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/plugin/WKServices.h"
#include "objects/plugin/ZKClassEntry.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "objects/plugin/ZKGUIEvent.h"
#include "plugins/shapes/StdShapeSupport.h"

namespace {

constexpr const char* kDomain = "StdSpiral";
constexpr const char* kKey_IsKeepProp = "Proportional";
constexpr const char* kKey_IsClosed = "Closed";
constexpr const char* kKey_Whorl = "Whorl";
constexpr const char* kKey_Step = "Step";
constexpr const char* kKey_Phase = "Phase";
constexpr const char* kKey_Curvature = "Curvature";
constexpr unsigned int kReservedBytes = 12;
// Kept points lie about this many device units apart.
constexpr double kResampleStep = 2.0;

ZKClass* sClass = nullptr;

void DeclareSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotInitWithArgs>(cls, &CStdSpiral::zkmInitWithArgs);
    ZKDeclareSlot<kZKSlotInitFromFile>(cls, &CStdSpiral::zkmInitFromFile);
    ZKDeclareSlot<kZKSlotWriteToFile>(cls, &CStdSpiral::zkmWriteToFile);
    ZKDeclareSlot<kZKSlotDelete>(cls, &CStdSpiral::zkmDelete);
    ZKDeclareSlot<kZKSlotSetObjectProperties>(cls, &CStdSpiral::zkmSetObjectProperties);
    ZKDeclareSlot<kZKSlotGetObjectProperties>(cls, &CStdSpiral::zkmGetObjectProperties);
    ZKDeclareSlot<kZKSlotRandomize>(cls, &CStdSpiral::zkmRandomize);
    ZKDeclareSlot<kZKSlotDraw>(cls, &CStdSpiral::zkmDraw);
    ZKDeclareSlot<kZKSlotGetNaturalBounds>(cls, &CStdSpiral::zkmGetNaturalBounds);
    ZKDeclareSlot<kZKSlotInspector>(cls, &CStdSpiral::zkmInspector);
}

bool IsFinite(const ZGRect& r) {
    return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) &&
           std::isfinite(r.y1);
}

bool IsFinite(const ZGAffineTransform& t) {
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
           std::isfinite(t.tx) && std::isfinite(t.ty);
}

// The interval (low, high), or one kMinNaturalExtent wide about its middle when it is narrower.
void WidenToMinimum(double* low, double* high) {
    // The middle stays in place: with both ends at 4 and a minimum of m, low becomes 4 - m / 2 and
    // high 4 + m / 2. The first line needs the old high and the second the new low, so their order
    // matters.
    if (*high - *low >= CStdSpiral::kMinNaturalExtent) return;
    *low = (*low + *high - CStdSpiral::kMinNaturalExtent) / 2.0;
    *high = *low + CStdSpiral::kMinNaturalExtent;
}

// Height over width, signed: negative when the rectangle runs backwards along one axis, positive
// again when it does along both. A zero width gives 0 instead of a division by zero.
double AspectOf(const ZGRect& r) {
    const double width = r.x1 - r.x0;
    return width == 0.0 ? 0.0 : (r.y1 - r.y0) / width;
}

// Where a proportional spiral goes: the event's rectangle narrowed about its centre to the
// natural aspect, along the axis that has room to spare.
ZGRect ProportionalTarget(const ZGRect& rect, const ZGRect& natural) {
    const double a = AspectOf(rect);
    const double b = AspectOf(natural);
    // The sign lets the new half extent follow the direction of the axis it replaces, so a
    // mirrored rectangle stays mirrored. With x from 0 to 10, y from 20 to 0 and b = 4, a is -2
    // and halfWidth is -10 × -1 / 4 = 2.5, so x still runs upwards, from 2.5 to 7.5.
    const double sign = a < 0.0 ? -1.0 : 1.0;
    ZGRect target = rect;
    // The natural shape is taller in proportion than the rectangle, so the height is kept and the
    // width shrinks: a rectangle from 0,0 to 200,100 with b = 1 gives halfWidth 50 and x from 50
    // to 150. b cannot be 0 here, as its magnitude exceeds that of a.
    if (std::fabs(b) > std::fabs(a)) {
        const double halfWidth = (rect.y1 - rect.y0) / 2.0 * sign / b;
        const double cx = (rect.x0 + rect.x1) / 2.0;
        target.x0 = cx - halfWidth;
        target.x1 = cx + halfWidth;
    } else {
        const double halfHeight = b * ((rect.x1 - rect.x0) / 2.0) * sign;
        const double cy = (rect.y0 + rect.y1) / 2.0;
        target.y0 = cy - halfHeight;
        target.y1 = cy + halfHeight;
    }
    return target;
}

// Scales and moves the natural bounds onto the target; all zeros for natural bounds without
// width or height.
ZGAffineTransform PlacementOf(const ZGRect& natural, const ZGRect& target) {
    const double width = natural.x1 - natural.x0;
    const double height = natural.y1 - natural.y0;
    if (width == 0.0 || height == 0.0) return kZGNullAffineTransform;
    const double sx = (target.x1 - target.x0) / width;
    const double sy = (target.y1 - target.y0) / height;
    // The offsets send the natural corner x0, y0 to the target's. Natural x from -2 to 2 onto 0 to
    // 100 gives a scale of 25 and an offset of 0 + 2 × 25 = 50, so -2 lands on 0 and 2 on 100. A
    // target that runs backwards gives a negative scale and mirrors the spiral.
    return ZGAffineTransform{sx, 0.0, 0.0, sy, target.x0 - natural.x0 * sx,
                             target.y0 - natural.y0 * sy};
}

}  // namespace

int CStdSpiral::pluginMain(void* record) {
    return ZKClassEntry<CStdSpiral, ZKObjectSymbolVect>(
        record, &sClass, {"CStdSpiral", kDomain, "Spiral"}, &DeclareSlots);
}

void CStdSpiral::SetWhorl(double whorl) {
    // Like the other three setters, this only clamps; the natural bounds are left to the caller,
    // so that several values can be changed for one recomputation.
    fWhorl = StdShapeClamp(whorl, kWhorlMin, kWhorlMax, kWhorlDefault);
}

void CStdSpiral::SetStep(double step) {
    fStep = StdShapeClamp(step, kStepMin, kStepMax, kStepDefault);
}

void CStdSpiral::SetPhase(double phase) {
    fPhase = StdShapeClamp(phase, kPhaseMin, kPhaseMax, kPhaseDefault);
}

void CStdSpiral::SetCurvature(double curvature) {
    fCurvature = StdShapeClamp(curvature, kCurvatureMin, kCurvatureMax, kCurvatureDefault);
}

// Angle and radius move in equal steps of delta, one up and one down, so the radius shrinks by 2π
// per turn and the turns are evenly spaced. Whorl 3 with step 30 gives 12 points per turn, 36 in
// all, and a delta of π/6: the radius starts at 6π, about 18.85, and the last point lies one
// delta, about 0.52, from the centre.
void CStdSpiral::LowComputeNaturalPoints(ZGPointArray* points) const {
    points->clear();
    // A step below 1 (or one that is not a number) counts as 1: never more than 360 points per
    // turn, and with at most kWhorlMax turns never more than kMaxPoints.
    const double step = fStep >= kStepMin ? fStep : kStepMin;
    const double perTurn = 360.0 / step;
    const double total = fWhorl * perTurn;
    // Written as a negation so that NaN leaves here too. Whorl 0.1 with step 180 makes 0.2 of a
    // point, so the array stays empty.
    if (!(total >= 1.0)) return;
    // The limit is applied while the count is still a double, because converting one too large for
    // an unsigned int is undefined. A fraction of a point is dropped.
    const auto n = static_cast<unsigned int>(total < kMaxPoints ? total : kMaxPoints);
    const double delta = 2.0 * std::numbers::pi / perTurn;
    double angle = fPhase * std::numbers::pi / 180.0;
    double radius = n * delta;
    points->resize(n);
    for (ZGPoint& p : *points) {
        p = ZGPoint{std::cos(angle) * radius, std::sin(angle) * radius};
        angle += delta;
        radius -= delta;
    }
}

// Measures the flattened curve rather than the points, as a spline can reach beyond them. It uses
// the same curvature and closing as zkmDraw, so that the box fits what is drawn.
void CStdSpiral::LowComputeNaturalBounds() {
    ZGPointArray points;
    LowComputeNaturalPoints(&points);
    ZGPath path;
    path.AddSplineCurves(points, fCurvature, fClosed);
    ZGRect box = path.GetFlattenedBoundingBox();
    WidenToMinimum(&box.x0, &box.x1);
    WidenToMinimum(&box.y0, &box.y1);
    fNatBounds = box;
}

int CStdSpiral::zkmInitWithArgs(const ZKArgs& args) {
    if (!args.IsParam("-default")) return 0;
    fProportional = false;
    fClosed = false;
    fWhorl = kWhorlDefault;
    fStep = kStepDefault;
    fPhase = kPhaseDefault;
    fCurvature = kCurvatureDefault;
    LowComputeNaturalBounds();
    return 0;
}

int CStdSpiral::zkmInitFromFile(const ZKFile& file, unsigned int) {
    ZGRect bounds;
    uint32_t flags = 0;
    double curvature = 0.0;
    double whorl = 0.0;
    double step = 0.0;
    double phase = 0.0;
    if (int err = ZKFileReadZGRect(file, &bounds)) return err;
    if (int err = ZKFileReadUInt32(file, &flags)) return err;
    if (int err = ZKFileReadFloat32(file, &curvature)) return err;
    if (int err = ZKFileReadFloat32(file, &whorl)) return err;
    // One document version stores step and phase as whole numbers. Both forms take eight bytes, so
    // the reserved bytes start at the same place either way.
    if (file.GetDocumentVersion() == kDocumentVersionIntegerAngles) {
        uint32_t wholeStep = 0;
        uint32_t wholePhase = 0;
        if (int err = ZKFileReadUInt32(file, &wholeStep)) return err;
        if (int err = ZKFileReadUInt32(file, &wholePhase)) return err;
        step = wholeStep;
        phase = wholePhase;
    } else {
        if (int err = ZKFileReadFloat32(file, &step)) return err;
        if (int err = ZKFileReadFloat32(file, &phase)) return err;
    }
    if (int err = ZKFileSkipBytes(file, kReservedBytes)) return err;

    // A record may come from anywhere: the point count follows from whorl and step, so neither
    // may be huge or not a number. A finite step below 1, which older writers stored, is kept and
    // counts as 1.
    fProportional = (flags & kFlagProportional) != 0;
    fClosed = (flags & kFlagClosed) != 0;
    // StdShapeFinite comes first because the setter alone would turn an infinity into an end of
    // the range; here it becomes the default.
    SetCurvature(StdShapeFinite(curvature, kCurvatureDefault));
    SetWhorl(StdShapeFinite(whorl, kWhorlDefault));
    SetPhase(StdShapeFinite(phase, kPhaseDefault));
    // SetStep is passed by because it would raise a step of 0.5 to the minimum. The value is
    // written back as 0.5, while LowComputeNaturalPoints counts it as 1. A large step needs no
    // limit, as it only lowers the number of points.
    fStep = StdShapeFinite(step, kStepDefault);
    fNatBounds = bounds;
    // Comes last, since the computation reads the values set above. A finite stored box is kept as
    // read.
    if (!IsFinite(fNatBounds)) LowComputeNaturalBounds();
    return 0;
}

int CStdSpiral::zkmWriteToFile(ZKFile& file) const {
    const uint32_t flags = (fProportional ? kFlagProportional : 0) | (fClosed ? kFlagClosed : 0);
    if (int err = ZKFileWriteZGRect(file, fNatBounds)) return err;
    if (int err = ZKFileWriteUInt32(file, flags)) return err;
    if (int err = ZKFileWriteFloat32(file, fCurvature)) return err;
    if (int err = ZKFileWriteFloat32(file, fWhorl)) return err;
    if (int err = ZKFileWriteFloat32(file, fStep)) return err;
    if (int err = ZKFileWriteFloat32(file, fPhase)) return err;
    for (unsigned int i = 0; i < kReservedBytes / 4; ++i) {
        if (int err = ZKFileWriteUInt32(file, 0)) return err;
    }
    return 0;
}

int CStdSpiral::zkmSetObjectProperties(const ZKDictionary& dictionary) {
    bool read = false;
    bool flag = false;
    double number = 0.0;
    if (ZKValueGetasBool(dictionary.GetValue(kKey_IsKeepProp), &flag, true)) {
        fProportional = flag;
        read = true;
    }
    if (ZKValueGetasBool(dictionary.GetValue(kKey_IsClosed), &flag, true)) {
        fClosed = flag;
        read = true;
    }
    if (ZKValueGetasFloat64(dictionary.GetValue(kKey_Whorl), &number, true)) {
        SetWhorl(number);
        read = true;
    }
    if (ZKValueGetasFloat64(dictionary.GetValue(kKey_Step), &number, true)) {
        SetStep(number);
        read = true;
    }
    if (ZKValueGetasFloat64(dictionary.GetValue(kKey_Phase), &number, true)) {
        SetPhase(number);
        read = true;
    }
    if (ZKValueGetasFloat64(dictionary.GetValue(kKey_Curvature), &number, true)) {
        SetCurvature(number);
        read = true;
    }
    // One recomputation serves however many keys were found. With none found the present box
    // stays, which matters when it came from a record.
    if (read) LowComputeNaturalBounds();
    return 0;
}

int CStdSpiral::zkmGetObjectProperties(ZKDictionary* dictionary) const {
    if (int err = dictionary->SetValue(kKey_IsKeepProp, ZKValueSetasBool(fProportional))) {
        return err;
    }
    if (int err = dictionary->SetValue(kKey_IsClosed, ZKValueSetasBool(fClosed))) return err;
    if (int err = dictionary->SetValue(kKey_Whorl, ZKValueSetasFloat64(fWhorl))) return err;
    if (int err = dictionary->SetValue(kKey_Step, ZKValueSetasFloat64(fStep))) return err;
    if (int err = dictionary->SetValue(kKey_Phase, ZKValueSetasFloat64(fPhase))) return err;
    return dictionary->SetValue(kKey_Curvature, ZKValueSetasFloat64(fCurvature));
}

// The numbers are drawn around their present values, each within its own range, and pass through
// their setters. The closed flag is redrawn only for an amount above 0.5, and the proportional
// flag is left alone.
int CStdSpiral::zkmRandomize(double amount) {
    // A centre outside the range makes the draw uniform over it.
    if (amount > 0.5) fClosed = arh::_lowRandom(-1.0, 0.0, 1.0, 0.0) > 0.5;
    SetWhorl(arh::_lowRandom(fWhorl, kWhorlMin, kWhorlMax, amount));
    SetStep(arh::_lowRandom(fStep, kStepMin, kStepMax, amount));
    SetPhase(arh::_lowRandom(fPhase, kPhaseMin, kPhaseMax, amount));
    SetCurvature(arh::_lowRandom(fCurvature, kCurvatureMin, kCurvatureMax, amount));
    LowComputeNaturalBounds();
    return 0;
}

int CStdSpiral::zkmDraw(const ZGContext& ctx, const ZKDrawEvent& event) const {
    ZGContext body(ctx);
    event.SetupContextWithRecommendedBrushAndPen(&body);
    body.pen.SetLineJoin(kZGPenLineJoinRound);
    if (body.alpha < kZGContextMinAlpha || (!body.brush.Appears() && !body.pen.Appears())) {
        return 0;
    }
    const ZGRect target = fProportional ? ProportionalTarget(event.rect, fNatBounds) : event.rect;
    // Natural box to target first, then the turn. The turn uses the event's rectangle, whose
    // centre ProportionalTarget keeps, so a proportional spiral turns about the middle of its own
    // box too.
    const ZGAffineTransform transform = ZGAffineTransformConcat(
        PlacementOf(fNatBounds, target), StdShapeRotationAbout(event.rect, event.angle));
    // Natural bounds read as stored may be all but empty: a scale past the doubles draws nothing.
    if (!IsFinite(transform)) return 0;

    ZGPointArray points;
    LowComputeNaturalPoints(&points);
    // The context's transform is included only to measure distances in device units, so a spiral
    // shown small keeps fewer points. The points stay in natural coordinates, and DrawPath is
    // given transform without it.
    const ZGAffineTransform toDevice = ZGAffineTransformConcat(transform, body.transform);
    ZGGeometry::ResamplePoints(&points, kResampleStep, &toDevice);
    ZGPath path;
    path.AddSplineCurves(points, fCurvature, fClosed);
    body.DrawPath(path, transform);
    return 0;
}

int CStdSpiral::zkmInspector(ZKGUIDesc& desc, ZKGUIEvent& event) {
    WKLocaleSetDomain(kDomain);
    const auto showPair = [&desc](unsigned int number, unsigned int slider, double value) {
        desc.SetValueAsFloat64(number, value);
        desc.SetValueAsFloat64(slider, value);
    };
    if (event.signal == kZKGUISignalOpen) {
        desc.SetMenuIndex(kCtrlAspect, fProportional ? 1 : 0);
        desc.SetMenuIndex(kCtrlStyle, fClosed ? 1 : 0);
        showPair(kCtrlWhorlNumber, kCtrlWhorlSlider, fWhorl);
        showPair(kCtrlStepNumber, kCtrlStepSlider, fStep);
        showPair(kCtrlPhaseNumber, kCtrlPhaseSlider, fPhase);
        showPair(kCtrlCurvatureNumber, kCtrlCurvatureSlider, fCurvature);
        return 0;
    }
    if (event.signal != kZKGUISignalChange) return 0;
    const double value = desc.GetValueAsFloat64(event.controlID);
    switch (event.controlID) {
        case kCtrlAspect:
            fProportional = desc.GetMenuIndex(kCtrlAspect) != 0;
            event.actionName = WKLocaleGetString("Change Spiral Aspect");
            break;
        case kCtrlStyle:
            fClosed = desc.GetMenuIndex(kCtrlStyle) != 0;
            event.actionName = WKLocaleGetString("Change Spiral Style");
            break;
        case kCtrlWhorlNumber:
        case kCtrlWhorlSlider:
            SetWhorl(value);
            showPair(kCtrlWhorlNumber, kCtrlWhorlSlider, fWhorl);
            event.actionName = WKLocaleGetString("Change Spiral Whorl");
            break;
        case kCtrlStepNumber:
        case kCtrlStepSlider:
            SetStep(value);
            showPair(kCtrlStepNumber, kCtrlStepSlider, fStep);
            event.actionName = WKLocaleGetString("Change Spiral Step");
            break;
        case kCtrlPhaseNumber:
        case kCtrlPhaseSlider:
            SetPhase(value);
            showPair(kCtrlPhaseNumber, kCtrlPhaseSlider, fPhase);
            event.actionName = WKLocaleGetString("Change Spiral Phase");
            break;
        case kCtrlCurvatureNumber:
        case kCtrlCurvatureSlider:
            SetCurvature(value);
            showPair(kCtrlCurvatureNumber, kCtrlCurvatureSlider, fCurvature);
            event.actionName = WKLocaleGetString("Change Spiral Curvature");
            break;
        default:
            break;
    }
    // The cases that change a field set an action name, so the name doubles as the mark of a
    // change; a new case needs one to have the bounds recomputed.
    if (!event.actionName.IsEmpty()) LowComputeNaturalBounds();
    return 0;
}

ZKGUIDesc* CStdSpiral::BuildInspectorGUIDesc() {
    WKLocaleSetDomain(kDomain);
    auto* desc = new ZKGUIDesc("-multisel:1");
    const auto label = [desc](int y, const char* title) {
        desc->NewController("-id:%d -type:StaticText  -pos:(010;%d) -dim:(068;016) -title:\"%s\"",
                            0, y, WKLocaleGetString(title));
    };
    const auto pair = [desc](unsigned int number, unsigned int slider, int y, int precision,
                             const char* range) {
        desc->NewController("-id:%d -type:EditNum     -pos:(082;%d) -dim:(048;022) -prec:%d",
                            number, y, precision);
        desc->NewController("-id:%d -type:Slider      -pos:(130;%d) -dim:(098;020) -range:%s",
                            slider, y, range);
    };
    // Rows are 26 apart, with labels 2 below the top of their menus and 5 below that of their
    // number fields; the last pair at 132 plus 26 gives the panel height of 158.
    label(7, "Aspect");
    desc->NewController("-id:%d -type:PopupMenu   -pos:(082;%d) -dim:(144;017)", kCtrlAspect, 5);
    label(33, "Style");
    desc->NewController("-id:%d -type:PopupMenu   -pos:(082;%d) -dim:(144;017)", kCtrlStyle, 31);
    label(59, "Whorl");
    pair(kCtrlWhorlNumber, kCtrlWhorlSlider, 54, 2, "(.1;10)");
    label(85, "Step");
    pair(kCtrlStepNumber, kCtrlStepSlider, 80, 0, "(1;180)");
    label(111, "Phase");
    pair(kCtrlPhaseNumber, kCtrlPhaseSlider, 106, 0, "(0;360)");
    label(137, "Curvature");
    pair(kCtrlCurvatureNumber, kCtrlCurvatureSlider, 132, 2, "(0;1)");
    desc->SetPanelSize(0, 158);
    // The order of the items gives the menu index its meaning: zkmInspector takes 0 as scaled or
    // unclosed and 1 as proportional or closed, so a translation has to keep the order.
    desc->SetMenuItemList(kCtrlAspect, ZKString(WKLocaleGetString("Scaled, Proportional")));
    desc->SetMenuItemList(kCtrlStyle, ZKString(WKLocaleGetString("Unclosed, Closed")));
    return desc;
}
