/*
 * Implements a marker as one map point, a weight and two option bits that say whether the point's
 * Y and the weight count. DeclareSlots binds the zkm methods to the class slots when
 * pluginMain_ZKObjectMarker registers the class. New positions pass through LowClampPosition, or
 * through LowHoldPosition where the sound's duration must bound the time too. DrawShape works from
 * the event's rectangle, while HitTest and GetMapBounds work from fPosition. BuildInspectorGUIDesc
 * lays out the panel; zkmInspector fills it on open, then applies edits and shows the corrected
 * values.
 */
#include "objects/shapes/ZKObjectMarker.h"

#include <algorithm>
#include <cmath>

#include "graphics/drawing/ZGContext.h"
#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/geometry/ZGGeometry.h"
#include "graphics/paths/ZGPath.h"
#include "kernel/containers/ZKArgs.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileChunk.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/text/ZKStringForms.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/context/ZKContextObject.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/draw/ZKDrawStyles.h"
#include "objects/plugin/WKServices.h"
#include "objects/plugin/ZKClassEntry.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "objects/plugin/ZKGUIEvent.h"
#include "sound/descriptions/WKAudioInfo.h"

namespace {

// zkmInitFromFile skips as many bytes as zkmWriteToFile pads with zeros; if the two counts
// differed, whatever follows in the record would be read from the wrong place.
constexpr unsigned int kReservedBytes = 8;
// The half width of the frequency tick, in pixels.
constexpr double kTickHalfWidth = 4.0;
// The widths of the body line and of the selection line under it, in pixels.
constexpr double kBodyWidth = 1.0;
// Two pixels more than the body line, so one pixel of the selection colour shows on either side of
// it.
constexpr double kSelectionWidth = 3.0;

// Shared by the property setter and getter, so that a dictionary filled by one can be applied by
// the other.
const ZKString kKeyPosition("Position");
const ZKString kKeyWeight("Weight");
const ZKString kKeyOptions("Options");

// Maps option bits to names in both directions: zkmSetObjectProperties reads flags with it and
// zkmGetObjectProperties writes them. The entry with value 0 closes the table, so a new option
// goes before it.
const ZKValueEnums kOptionNames[] = {
    {ZKObjectMarker::kOptionFrequency, ZKString("Frequency")},
    {ZKObjectMarker::kOptionWeight, ZKString("Weight")},
    {0, ZKString()},
};

// The controls of the inspector panels beyond the name row.
enum : unsigned int {
    // Numbering starts at 3 because ZKObjectShape uses 1 for the name field and 2 for Renumber.
    // The time control is created for panel kind 1 only.
    kTimeControl = 3,
    kFrequencyCheck = 4,
    kFrequencyControl = 5,
    kWeightCheck = 6,
    kWeightControl = 7,
    kWeightSlider = 8,
};

ZKClass* sClass = nullptr;

// The class does not declare these methods virtual; this binding is what ties them to their slots,
// so a new zkm method needs a line here as well.
void DeclareSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotInitWithArgs>(cls, &ZKObjectMarker::zkmInitWithArgs);
    ZKDeclareSlot<kZKSlotInitFromFile>(cls, &ZKObjectMarker::zkmInitFromFile);
    ZKDeclareSlot<kZKSlotWriteToFile>(cls, &ZKObjectMarker::zkmWriteToFile);
    ZKDeclareSlot<kZKSlotDelete>(cls, &ZKObjectMarker::zkmDelete);
    ZKDeclareSlot<kZKSlotSetName>(cls, &ZKObjectMarker::zkmSetName);
    ZKDeclareSlot<kZKSlotSetObjectProperties>(cls, &ZKObjectMarker::zkmSetObjectProperties);
    ZKDeclareSlot<kZKSlotGetObjectProperties>(cls, &ZKObjectMarker::zkmGetObjectProperties);
    ZKDeclareSlot<kZKSlotInspector>(cls, &ZKObjectMarker::zkmInspector);
}

// The frequency and weight controls are usable only with their options.
void EnableOptionControls(ZKGUIDesc& description, uint32_t options) {
    // Runs on open and again after a check box changes. With options = 2, for example, the
    // frequency field is disabled and both weight controls are enabled.
    const bool frequency = (options & ZKObjectMarker::kOptionFrequency) != 0;
    const bool weight = (options & ZKObjectMarker::kOptionWeight) != 0;
    description.SetEnable(kFrequencyControl, frequency);
    description.SetEnable(kWeightControl, weight);
    description.SetEnable(kWeightSlider, weight);
}

// The one place that sets the weight range for arguments, properties and the inspector.
double ClampWeight(double w) {
    return ZGClampUnit(w);
}

}  // namespace

int pluginMain_ZKObjectMarker(void* record) {
    return ZKClassEntry<ZKObjectMarker, ZKObjectShape>(
        record, &sClass, {"ZKObjectMarker", "Application", "Marker"}, &DeclareSlots);
}

// The finite test comes before the lower bound because max alone would let plus infinity through:
// (-3, infinity) becomes (0, 0). There is no upper bound here.
ZGPoint ZKObjectMarker::LowClampPosition(const ZGPoint& p) {
    return ZGPoint{std::max(0.0, ZKShapeFiniteOrZero(p.x)),
                   std::max(0.0, ZKShapeFiniteOrZero(p.y))};
}

// With map units of 0.01 s and a sound of 60 s, the bound is 6000: an X of 7500 comes back as 6000
// and an X of 200 is unchanged. Y has no upper bound.
ZGPoint ZKObjectMarker::LowHoldPosition(const ZGPoint& p) const {
    ZGPoint held = LowClampPosition(p);
    const ZKContextObject* context = Context();
    // Without a document context there is no Score sound to measure against, so the clamped
    // position is the result.
    if (context == nullptr || !context->IsDocumentContext()) return held;
    const WKAudioInfo& sound = context->GetScoreCurrSoundInfo();
    // The duration is used only when the sound information is marked valid; otherwise X stays
    // unbounded above.
    if (sound.valid != 0) held.x = std::min(held.x, sound.duration * kZGSecondToMapUnit);
    return held;
}

// Only the middle of the rectangle matters, so its size is ignored and swapped corners give the
// same result. For x from 10 to 20 and y from 5 to 15, X becomes 15, and Y becomes 10 if the
// Frequency option is set.
void ZKObjectMarker::SetMapBounds(const ZGRect& r) {
    ZGPoint p{(r.x0 + r.x1) / 2.0, fPosition.y};
    if (HasFrequency()) p.y = (r.y0 + r.y1) / 2.0;
    fPosition = LowHoldPosition(p);
}

// The rectangle is centred so that passing it back to SetMapBounds gives the same position, apart
// from rounding and the hold. Without the Frequency option its middle is at Y 0, which does no
// harm because SetMapBounds then keeps the old Y.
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

// The pointer is borrowed and may outlive the layer, so read it through GetLayerLink rather than
// from the field.
void ZKObjectMarker::SynchronizeFLFastLinks(const ZKObjectLayerMarker* layer) {
    fLayer = layer;
}

int ZKObjectMarker::DrawShape(const ZGContext& ctx, const ZKDrawEvent& event) const {
    const bool selected = IsSelectedFor(event.client);
    const bool body = ZKDrawEventShowsBody(event.flags, selected);
    const bool edges = ZKDrawEventShowsEdges(event.flags, selected);
    // Having nothing to show is a success, not an error.
    if (!body && !edges) return 0;
    // The caller decides where the marker appears through the event's rectangle; fPosition is not
    // consulted here.
    const ZGPoint p{(event.rect.x0 + event.rect.x1) / 2.0, (event.rect.y0 + event.rect.y1) / 2.0};
    const ZGColor colour = DrawingColour();
    if (edges) {
        // The body line is drawn over the selection line even when no body is asked for: a
        // selected marker must still show its own colour.
        LowDrawMarker(ctx, p, kSelectionWidth, kZGColorSelected, 1.0, false);
        // Drawn second, since the wider selection line would otherwise cover it. Both lines use
        // full alpha, whatever the context's alpha.
        LowDrawMarker(ctx, p, kBodyWidth, colour, 1.0, false);
    } else {
        LowDrawMarker(ctx, p, kBodyWidth, colour, ctx.alpha, false);
    }
    return 0;
}

void ZKObjectMarker::LowDrawMarker(const ZGContext& ctx, const ZGPoint& p, double width,
                                   ZGColor colour, double alpha, bool) const {
    // The transform is applied by hand so that the result can be rounded to whole pixels: 10.4
    // gives 10 and 10.5 gives 11. The path built below is therefore already in device coordinates.
    const ZGPoint q = ZGAffineTransformApply(ctx.transform, p);
    const double x = std::floor(q.x + 0.5);
    const double y = std::floor(q.y + 0.5);
    ZGPath path;
    // Runs from 0 to the context's height whatever p.y is; only the tick uses y.
    path.AddSegment(ZGPoint{x, 0.0}, ZGPoint{x, ctx.height});
    if (HasFrequency())
        path.AddSegment(ZGPoint{x - kTickHalfWidth, y}, ZGPoint{x + kTickHalfWidth, y});
    // Works on a copy, so the caller's transform, pen and flags stay as they were.
    ZGContext device(ctx);
    // Must precede the settings below, so that it cannot undo them.
    device.ResetAll();
    device.flags &= ~kZGContextFlagAntialias;
    device.alpha = ZGClampUnit(alpha);
    device.brush = kZGNullBrush;
    device.pen.SetStyleSolid(colour, width, kZGPenSizeModeAbsolute);
    device.DrawPath(path);
}

bool ZKObjectMarker::HitTest(const ZGPoint& point, const ZGAffineTransform& mapToView,
                             double tolerance, ZKFindZone* zone) const {
    // Both points go through the transform because the tolerance is measured in view units.
    const ZGPoint p = ZGAffineTransformApply(mapToView, point);
    const ZGPoint m = ZGAffineTransformApply(mapToView, fPosition);
    // Written as a negated test so that a distance that is not a number counts as a miss. With a
    // tolerance of 4, a distance of 3 hits and 5 misses; the vertical distance never rejects a
    // hit.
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
        // Tested after clamping: "-pos:(5;-20)" gives Y 0 and leaves the option off.
        if (fPosition.y > 0.0) fOptions |= kOptionFrequency;
    }
    double weight = 0.0;
    if (strGetasFloat64(args.GetParam("-weight:").c_str(), &weight, 0.0)) {
        // A weight outside the range still sets the option: "-weight:1.7" stores 1 and marks the
        // weight as meaningful.
        fWeight = ClampWeight(weight);
        fOptions |= kOptionWeight;
    }
    return 0;
}

int ZKObjectMarker::zkmInitFromFile(const ZKFile& file, unsigned int) {
    // The order must match zkmWriteToFile. After a failure the remaining reads are skipped, but
    // the finite check below still runs, so even a partly read marker can be sorted.
    int err = ZKFileReadZGPoint(file, &fPosition);
    if (err == 0) err = ZKFileReadFloat32(file, &fWeight);
    if (err == 0) err = ZKFileReadUInt32(file, &fOptions);
    if (err == 0) err = file.Skip(kReservedBytes);
    // The layers sort their markers by X: a coordinate that is not a number would make the order
    // inconsistent.
    fPosition = ZGPoint{ZKShapeFiniteOrZero(fPosition.x), ZKShapeFiniteOrZero(fPosition.y)};
    return err;
}

// The weight is a double in memory but is stored as a 32-bit float, so a value such as 0.1 comes
// back slightly different.
int ZKObjectMarker::zkmWriteToFile(ZKFile& file) const {
    if (int err = ZKFileWriteZGPoint(file, fPosition)) return err;
    if (int err = ZKFileWriteFloat32(file, fWeight)) return err;
    if (int err = ZKFileWriteUInt32(file, fOptions)) return err;
    return ZKFileWriteZeros(file, kReservedBytes);
}

// Nothing to release: the marker holds plain values and a borrowed layer pointer.
void ZKObjectMarker::zkmDelete() {}

bool ZKObjectMarker::zkmSetName(const ZKString& name, bool onlyIfEmpty) {
    if (onlyIfEmpty) return false;
    return ZKObject::zkmSetName(name, false);
}

int ZKObjectMarker::zkmSetObjectProperties(const ZKDictionary& dictionary) {
    ZGPoint p;
    if (ZKValueGetasZGPoint(dictionary.GetValue(kKeyPosition), &p, true)) {
        // Unlike "-pos:", setting a position or a weight here leaves the option bits alone; only
        // the "Options" key changes them.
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
    // Position and weight are written even when their options are off, so the values survive a
    // round trip. The first failure ends the writing.
    if (int err = dictionary->SetValue(kKeyPosition, ZKValueSetasZGPoint(fPosition))) return err;
    if (int err = dictionary->SetValue(kKeyWeight, ZKValueSetasFloat64(fWeight))) return err;
    return dictionary->SetValue(kKeyOptions, ZKValueSetasFlags(fOptions, kOptionNames));
}

ZKGUIDesc* ZKObjectMarker::BuildInspectorGUIDesc(unsigned int kind) {
    int top = 0;
    ZKGUIDesc* description = LowBuildNamePanel(kind, &top);
    int row = top;
    // The time row exists for a single marker only and moves the rest down by 26. Kind 1 starts at
    // top 28, so row is 54 and the panel height 106; other kinds start at 60 and end at 112.
    if (kind == 1) {
        description->NewController(
            "-id:%d -type:StaticText  -pos:(028;%d) -dim:(068;016) -title:\"%s\"", 0, top + 5,
            WKLocaleGetString("Time (HMS)"));
        description->NewController("-id:%d -type:EditNum     -pos:(100;%d) -dim:(068;022) -prec:2",
                                   kTimeControl, top);
        row = top + 26;
    }
    description->NewController(
        "-id:%d -type:CheckBox    -pos:(010;%d) -dim:(084;016) -title:\"%s\"", kFrequencyCheck,
        row + 3, WKLocaleGetString("Freq (Hz)"));
    description->NewController("-id:%d -type:EditNum     -pos:(100;%d) -dim:(068;022) -prec:0",
                               kFrequencyControl, row);
    description->NewController(
        "-id:%d -type:CheckBox    -pos:(010;%d) -dim:(084;016) -title:\"%s\"", kWeightCheck,
        row + 29, WKLocaleGetString("Weight"));
    description->NewController("-id:%d -type:EditNum     -pos:(100;%d) -dim:(048;022) -prec:3",
                               kWeightControl, row + 26);
    // Starts at 148, where the 48-wide number field at 100 ends, so the two read as one control.
    description->NewController("-id:%d -type:Slider      -pos:(148;%d) -dim:(080;020) -range:(0;1)",
                               kWeightSlider, row + 26);
    description->SetPanelSize(0, row + 52);
    return description;
}

int ZKObjectMarker::zkmInspector(ZKGUIDesc& description, ZKGUIEvent& event) {
    if (event.signal == kZKGUISignalOpen) {
        EnableOptionControls(description, fOptions);
        description.SetValueAsString(kNameControl, kallGetName());
        description.SetValueAsTimeHMS(kTimeControl, fPosition.x * kZGMapUnitToSecond);
        description.SetValueAsBool(kFrequencyCheck, HasFrequency());
        description.SetValueAsFloat64(kFrequencyControl, fPosition.y * kZGMapUnitToHertz);
        description.SetValueAsBool(kWeightCheck, HasWeight());
        description.SetValueAsFloat64(kWeightControl, fWeight);
        description.SetValueAsFloat64(kWeightSlider, fWeight);
        return 0;
    }
    // Signals other than open and change are accepted and ignored.
    if (event.signal != kZKGUISignalChange) return 0;
    if (LowApplyNameControl(description, event, "Change Marker Name")) return 0;
    switch (event.controlID) {
        case kTimeControl:
            // The typed time is the one position edit here that is held within the sound. With a
            // sound of 60 s, typing 75 s stores 6000 map units, and the line below puts 60 s back
            // in the field.
            fPosition = LowHoldPosition(ZGPoint{
                description.GetValueAsTimeHMS(kTimeControl) * kZGSecondToMapUnit, fPosition.y});
            description.SetValueAsTimeHMS(kTimeControl, fPosition.x * kZGMapUnitToSecond);
            event.actionName = "Change Marker Position";
            break;
        case kFrequencyCheck:
        case kWeightCheck: {
            const bool frequency = event.controlID == kFrequencyCheck;
            const uint32_t option = frequency ? kOptionFrequency : kOptionWeight;
            // Only the bit changes; fPosition.y and fWeight are kept, so checking the box again
            // brings the old value back. Options 3 with the weight box cleared becomes 1.
            fOptions = description.GetValueAsBool(event.controlID) ? fOptions | option
                                                                   : fOptions & ~option;
            EnableOptionControls(description, fOptions);
            event.actionName = frequency ? "Change Marker Frequency" : "Change Marker Weight";
            break;
        }
        case kFrequencyControl:
            // At 50 Hz per map unit, 440 Hz is stored as 8.8. A negative entry is stored as 0, and
            // the field is rewritten to show it.
            fPosition = LowClampPosition(ZGPoint{
                fPosition.x, description.GetValueAsFloat64(kFrequencyControl) * kZGHertzToMapUnit});
            description.SetValueAsFloat64(kFrequencyControl, fPosition.y * kZGMapUnitToHertz);
            event.actionName = "Change Marker Position";
            break;
        case kWeightControl:
        case kWeightSlider:
            // The control that changed supplies the value; both are then rewritten so that the
            // field and the slider agree after clamping.
            fWeight = ClampWeight(description.GetValueAsFloat64(event.controlID));
            description.SetValueAsFloat64(kWeightControl, fWeight);
            description.SetValueAsFloat64(kWeightSlider, fWeight);
            event.actionName = "Change Marker Weight";
            break;
        default:
            break;
    }
    return 0;
}
